/*
 * DRI plan files are chest files carrying DriPlanFileMagic. When a plan is written, the text built
 * from its descriptive columns becomes the header title. Reading hands everything to
 * readChestFileRows and turns each refusal into a message that names the file. Only the plan row's
 * values are returned; its nutrient rows stay in the caller's buffer.
 */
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
    // The path goes on its own line after a carriage return, written with the platform's
    // separators.
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
}

} // namespace

QString planFileDescription(const db::DataSet& plan) {
    auto text = [&plan](QLatin1String column) { return plan.fieldByName(column).asString(); };
    // The columns are joined with spaces, with " to " between the two ages, and the result is made
    // fit for a file name. Through chestFileBytes, only its first 63 ANSI bytes reach the header
    // title.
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
    return readChestFileRows(fileName, DriPlanFileMagic, plans, rows, buffer,
                             [&](ChestRefusal why, const QString& error) {
                                 switch (why) {
                                 case ChestRefusal::Unreadable:
                                     // An unreadable file shows the reader's own reason with the
                                     // path, and no not-a-plan text.
                                     return about(error, fileName);
                                 case ChestRefusal::Damaged:
                                     return damagedChestFileMessage(fileName);
                                 case ChestRefusal::NoImage:
                                     // The image reader's error goes on a third line, after the
                                     // generic message and the path.
                                     return about(NotAPlanFile, fileName) + QStringLiteral("\r") + error;
                                 case ChestRefusal::OtherKind:
                                 // A file of another kind and one whose images hold no plan both
                                 // get the generic message that follows the switch.
                                 case ChestRefusal::NotOurs:
                                     break;
                                 }
                                 return about(NotAPlanFile, fileName);
                             })
        .master;
}

} // namespace pelmo::files
