#pragma once
// A data file of one master row and its detail rows (a recipe and its ingredients, a DRI plan and
// its nutrients): written from the tables, and loaded into them once the file was read and checked
// whole.
#include "datamodule/files/chest_file.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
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
    // Whether a detail row's empty texts and pictures are left out, as values that are not there.
    bool skipEmptyValues = false;
    // What is said, followed by the file, when the master row or a detail row cannot be posted, and
    // when the load fails otherwise (followed by the error too).
    QString masterNotPosted, detailNotPosted, notLoaded;
};

struct MasterDetailDump {
    db::DataSet& master;
    // Puts the master's current row into the buffer, which has the master's columns; a failure is
    // said as "Could not post to dxmemfile." and the master image is saved as the buffer holds it.
    std::function<void()> copyMaster;
    // Every row the detail shows now goes into the detail image.
    db::DataSet& detail;
    // What is said when the master image or the detail image cannot be made.
    QString masterNotSaved, detailNotSaved;
    // Writes the file from the two images; a db::Error it throws is said with the file's name.
    std::function<void(const QByteArray& master, const QByteArray& detail)> write;
};

// The master image and the detail image made in `buffer`, one after the other, then the file
// written. False when it failed (said); the buffer is closed at the end either way.
bool dumpMasterAndDetails(memdata::MemTable& buffer, const QString& fileName, const MasterDetailDump& dump);

// The master row and every detail row go in as one transaction: all of them or none. A failure is
// said once the transaction has taken everything back, with "Nothing was imported." False then.
bool loadMasterAndDetails(db::Connection& connection, const QString& fileName, const MasterDetailLoad& load);

// The items of `keys` made current in `master` one after the other, in that order, and each written
// by `writeCurrent` (true when it was written); a key not found is said as `notFound` and passed
// over. The items written.
int writeEachOf(db::DataSet& master, const QVariantList& keys, const QString& notFound,
                const std::function<bool()>& writeCurrent);

// Sets the pending row's columns from `values`, those the row has.
void fillRow(db::DataSet& row, const files::RowValues& values);

// A message and the file it is about, on a line of its own.
QString aboutFile(const QString& message, const QString& fileName);

} // namespace pelmo::common
