#pragma once
#include <QString>

namespace db {
class Connection;
}

// The report explorer's shipped rows: the folder "Production Reports" with its templates, and the
// data dictionary (the tables of the reporting program's data module, their fields and links).
namespace pelmo::mkdata {

// Writes the rows into the empty explorer tables of `connection`'s folder.
void fillReportTables(db::Connection& connection);

// Gives a data folder made before the reporting program its explorer tables and their rows. A folder
// that has any of them is left as it is, so that reports a user made are never overwritten: false
// then. The tables are built aside and moved in only when whole. Throws std::runtime_error with a
// message for the user.
bool addReportTables(const QString& folder);

// Gives the folder "Production Reports" of a data folder that has the explorer's tables the production
// templates it lacks, by name; a template of that name that is there, also in the recycle bin, is
// left as it is. Returns how many were added. Throws std::runtime_error with a message for the user.
int addMissingTemplates(const QString& folder);

} // namespace pelmo::mkdata
