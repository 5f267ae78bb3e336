#pragma once
// The people file: the table image of one PersonDB row, every column as stored, the key included.
#include <QByteArray>
#include <QString>

namespace db {
class DataSet;
}
namespace memdata {
class MemTable;
}

namespace pelmo::files {

// The file of the person current in `people`; the table keeps its row and shows what it showed.
// Throws db::Error.
QByteArray peopleFileBytes(const db::DataSet& people);

// Reads a people file whole into `buffer`, with the columns of `people`, and stands on its person.
// Throws db::Error with the message to show when the file cannot be read or is not a people file: a
// person row has a name, a sex and a birth date, which no other file's rows have (a favorites file
// also names a person and carries nutrients).
void readPeopleFile(const QString& path, const db::DataSet& people, memdata::MemTable& buffer);

} // namespace pelmo::files
