#pragma once
// Adding the person of a person-all file with every row of theirs.
#include <QString>

class DataModule;

namespace memdata {
class MemTable;
}
namespace pelmo::files {
class PersonAllFileReader;
}

namespace pelmo::people {

// Adds the person of `file` as `name` (the file names them `headPerson`), then each section's rows
// as theirs, read through `dxMemAll`: days, the meal rows of those days, the tracker tables (older
// exercise and Vitalog layouts too), favorites and pictures; a section of another kind, or a second
// person, is passed over. The new person's name. A refused row throws common::LoadStop with its
// table's message, a damaged section db::Error: run it as one transaction.
QString addPersonAllFile(DataModule& data, memdata::MemTable& dxMemAll, files::PersonAllFileReader& file,
                         const QString& name, const QString& headPerson);

} // namespace pelmo::people
