#include "common/master_detail_load.h"

#include "common/data_file_dialog.h"
#include "platform/db/dataset.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QDir>

namespace pelmo::common {

void cancelQuietly(db::DataSet& ds) {
    if (!ds.editing()) return;
    try {
        ds.cancel();
    } catch (const std::exception&) {
        // What follows the failure that led here takes the row back anyway.
    }
}

QString aboutFile(const QString& message, const QString& fileName) {
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
}

void fillRow(db::DataSet& row, const files::RowValues& values) {
    for (const auto& [name, value] : values)
        if (db::Field* field = row.findField(name)) field->setValue(value);
}

bool loadMasterAndDetails(db::Connection& connection, const QString& fileName, const MasterDetailLoad& load) {
    const LoadResult result = loadAsOneTransaction(connection, [&] {
        try {
            load.master.append();
            load.fillMaster();
            load.master.post();
        } catch (const std::exception&) {
            cancelQuietly(load.master);
            throw LoadStop{aboutFile(load.masterNotPosted, fileName)};
        }
        const QVariant key = load.master.value(col::Key);
        for (load.details.first(); !load.details.eof(); load.details.next()) {
            try {
                load.detail.insert();
                fillRow(load.detail, files::rowValues(load.details));
                load.detail.setValue(col::MasterKey, key);
                load.detail.post();
            } catch (const std::exception&) {
                cancelQuietly(load.detail);
                throw LoadStop{aboutFile(load.detailNotPosted, fileName)};
            }
        }
    });
    if (result.committed()) return true;
    QString failure = result.message;
    if (result.outcome == LoadResult::Outcome::Failed)
        failure = aboutFile(load.notLoaded, fileName) + QStringLiteral("\r") + result.message;
    ui::Dialogs::instance().error(failure + nothingImported(connection));
    return false;
}

} // namespace pelmo::common
