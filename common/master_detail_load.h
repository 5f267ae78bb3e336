#pragma once
// Loading a data file of one master row and its detail rows (a recipe and its ingredients, a DRI
// plan and its nutrients) into the tables, once the file was read and checked whole.
#include "datamodule/files/chest_file.h"

#include <QString>
#include <functional>

namespace db {
class Connection;
class DataSet;
} // namespace db
namespace memdata {
class MemTable;
}

namespace pelmo::common {

struct MasterDetailLoad {
    db::DataSet& master;
    // Sets the appended master row's columns.
    std::function<void()> fillMaster;
    db::DataSet& detail;
    // The file's detail rows; each goes into a new detail row with the master's Key as its MasterKey.
    memdata::MemTable& details;
    // What is said, followed by the file, when the master row or a detail row cannot be posted, and
    // when the load fails otherwise (followed by the error too).
    QString masterNotPosted, detailNotPosted, notLoaded;
};

// The master row and every detail row go in as one transaction: all of them or none. A failure is
// said once the transaction has taken everything back, with "Nothing was imported." False then.
bool loadMasterAndDetails(db::Connection& connection, const QString& fileName, const MasterDetailLoad& load);

// Sets the pending row's columns from `values`, those the row has.
void fillRow(db::DataSet& row, const files::RowValues& values);

// Drops the row being edited, if any, after a failed post; a failure to drop it is not said.
void cancelQuietly(db::DataSet& ds);

// A message and the file it is about, on a line of its own.
QString aboutFile(const QString& message, const QString& fileName);

} // namespace pelmo::common
