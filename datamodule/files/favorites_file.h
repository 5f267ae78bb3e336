#pragma once
// The favorites file: one table image of Favorites rows, every column as stored, in the order the
// table shows them (person, then food).
#include <QString>

namespace db {
class DataSet;
class SqlDataSet;
}
namespace memdata {
class MemTable;
struct ImageLoadResult;
}

namespace pelmo::files {

// The file of every row `favorites` shows; with `everyRowsPerson` given, every row's Person reads
// that name. Null when the table is closed. Throws db::Error.
QByteArray favoritesFileBytes(db::SqlDataSet& favorites, const QString& everyRowsPerson = {});

// Reads a favorites file whole into `buffer`, with the columns of `favorites`: the columns it filled
// and its rows. Throws db::Error with the message to show, `buffer` closed, when the file cannot be
// read, is cut short, or does not name a food and its person's key (a day file names a food and its
// day's key, a people file a person and no food).
memdata::ImageLoadResult readFavoritesFile(const QString& path, const db::DataSet& favorites,
                                           memdata::MemTable& buffer);

} // namespace pelmo::files
