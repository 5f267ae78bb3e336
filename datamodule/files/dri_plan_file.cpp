#include "datamodule/files/dri_plan_file.h"

#include "datamodule/files/chest_file.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/filename.h"
#include "schema/columns.h"

#include <QDir>

namespace pelmo::files {

namespace {

const QString NotAPlanFile = QStringLiteral("This is not a valid DRI Plan file. Cannot load this file.");

// A message and the file it is about.
QString about(const QString& message, const QString& fileName) {
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
}

} // namespace

QString planFileDescription(const db::DataSet& plan) {
    auto text = [&plan](QLatin1String column) { return plan.fieldByName(column).asString(); };
    return ui::ConvertToFilename(text(col::Country) + QStringLiteral(" ") + text(col::Plan_Name) +
                                  QStringLiteral(" ") + text(col::Gender) + QStringLiteral(" ") +
                                  text(col::Category) + QStringLiteral(" ") + text(col::Medical_Condition) +
                                  QStringLiteral(" ") + text(col::From_Age) + QStringLiteral(" to ") +
                                  text(col::To_Age));
}

QByteArray driPlanFileBytes(const db::DataSet& plan, const QByteArray& master, const QByteArray& detail) {
    return chestFileBytes(DriPlanFileMagic, planFileDescription(plan), master, detail);
}

RowValues readDriPlanFile(const QString& fileName, const db::DataSet& plans, const db::DataSet& rows,
                          memdata::MemTable& buffer) {
    ChestFile file;
    try {
        file = readChestFile(fileName, DriPlanFileMagic);
    } catch (const db::Error& e) {
        throw db::Error(about(e.message(), fileName));
    }
    if (file.status == ChestFile::Status::WrongMagic) throw db::Error(about(NotAPlanFile, fileName));
    if (file.status == ChestFile::Status::Damaged) throw db::Error(damagedChestFileMessage(fileName));

    // An image the table image reader refuses is no plan's.
    const auto load = [&](const db::DataSet& columns, const QByteArray& image) {
        try {
            buffer.close();
            buffer.copyStructure(columns);
            return buffer.loadImage(image);
        } catch (const db::Error& e) {
            throw db::Error(about(NotAPlanFile, fileName) + QStringLiteral("\r") + e.message());
        }
    };
    const memdata::ImageLoadResult master = load(plans, file.master);
    if (!master.complete) throw db::Error(damagedChestFileMessage(fileName));
    if (master.rows == 0 || !fillsOwnColumn(master)) throw db::Error(about(NotAPlanFile, fileName));
    buffer.first();
    RowValues plan = rowValues(buffer);

    const memdata::ImageLoadResult details = load(rows, file.detail);
    if (!details.complete) throw db::Error(damagedChestFileMessage(fileName));
    if (details.rows > 0 && !fillsOwnColumn(details)) throw db::Error(about(NotAPlanFile, fileName));
    return plan;
}

} // namespace pelmo::files
