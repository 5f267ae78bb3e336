#pragma once
#include <QString>

// Building a data folder: every table of the schema, the food table from USDA SR28, the DRI and
// % Daily Value plans, a starter list of meal names and the report explorer's production reports
// and data dictionary; every other table empty.
namespace pelmo::mkdata {

struct BuildOptions {
    // Holds usda-sr28/, dri/ and connection.ini.
    QString referenceFolder;
    // A food table of two foods per food group (50 foods), for tests.
    bool small = false;
    // The report explorer's shipped folder, templates and dictionary; without them its tables
    // are empty.
    bool reports = true;
};

// Builds `folder`, which must not exist yet or be empty: a folder with data is never touched.
// The tables are built aside and moved into place at the end, so a failed build leaves nothing.
// Throws std::runtime_error with a message for the user.
void buildDataFolder(const QString& folder, const BuildOptions& options);

// The reference folder of this source tree.
QString defaultReferenceFolder();

} // namespace pelmo::mkdata
