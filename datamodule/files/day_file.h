#pragma once
// The day file: one table image of a day's foods, every column of Meals as stored, in the day's order.
#include <QByteArray>
#include <QString>

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::files {

// The file of the rows `meals` shows (the current day's foods), copied through `buffer`, whose
// columns are built from Meals when it is empty; null when Meals is closed. The table keeps its row.
// Throws db::Error.
QByteArray dayFileBytes(db::DataSet& meals, memdata::MemTable& buffer);

// Reads a day file whole into `buffer`, with the columns of `meals`. Throws db::Error with the message
// to show when the file cannot be read or is not a day file: cut short, or without foods in their
// meals (a favorites file has foods and no meal).
void readDayFile(const QString& path, const db::DataSet& meals, memdata::MemTable& buffer);

} // namespace pelmo::files
