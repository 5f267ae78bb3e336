/*
 * Writes the report explorer's shipped rows into a data folder: one folder, one item per
 * production template with its JSON, and a data dictionary of tables, fields and master-detail
 * links. fillReportTables fills explorer tables that already exist and are empty. addReportTables
 * builds those tables in a temporary folder beside the data folder, fills them in one transaction
 * and then renames their files in. addMissingTemplates opens the folder's existing explorer tables
 * and appends only the templates the folder lacks. Each of them relies on
 * schema::reportExplorerTables() listing the folder, item, dictionary, field and join tables in
 * that order, and turns db::Error into std::runtime_error.
 */
#include "report_tables.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "report_templates.h"
#include "schema/schema.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace pelmo::mkdata {

namespace {

// The single exception type that callers of this file see; [[noreturn]] lets a catch block end
// with it and no return value, as in addMissingTemplates.
[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// The tables the reporting program's data module reads, as the dictionary offers them.
struct DictionaryTable {
    // A schema component name; sqlName looks it up through schema::component.
    const char* component; // of the schema
    // The name the reporting program shows for the table in its dictionary.
    const char* alias;
};
// The order of this array is the order of the dictionary rows and of their field rows.
const DictionaryTable Tables[] = {
    {"PersonDB", "People"},
    {"PersonDay", "Meal Days"},
    {"Meals", "Meals"},
    {"canusda", "Food Database"},
    {"Favorites", "Favorites"},
    {"Recipe", "Recipes"},
    {"RecipeDet", "Recipe Ingredients"},
    {"ShopList", "Shopping Lists"},
    {"Weights", "Weights"},
    {"Measurements", "Measurements"},
    {"Cholesterol", "Cholesterol"},
    {"BloodPress", "Blood Pressure"},
    {"Ketosis", "Ketosis"},
    {"Exercise", "Exercise"},
    {"BloodGlucose", "Blood Glucose"},
    {"Medications", "Medications"},
    {"Vitalog", "Vitalog"},
    {"Pictures", "Pictures"},
    {"DailyValue", "Daily Value Plans"},
    {"DailyValueDetail", "Daily Value Plan Nutrients"},
    {"DRI_Plan", "DRI Plans"},
    {"DRI_Plan_Detail", "DRI Plan Nutrients"},
};

// The data module's master links: each person's rows, a day's meals, a recipe's ingredients and a
// plan's nutrients.
struct DictionaryJoin {
    // Master and detail are schema component names; the field names are column names of those two
    // tables, joined by equality.
    const char* master;
    const char* detail;
    const char* masterField;
    const char* detailField;
};
// Most details point at the person through PersonKey, but Vitalog and the plan and recipe details
// use MasterKey, and Meals reach their day through PerDayKey = AutoIncKey.
const DictionaryJoin Joins[] = {
    {"PersonDB", "PersonDay", "Key", "PersonKey"},
    {"PersonDB", "Weights", "Key", "PersonKey"},
    {"PersonDB", "Measurements", "Key", "PersonKey"},
    {"PersonDB", "Pictures", "Key", "PersonKey"},
    {"PersonDB", "Ketosis", "Key", "PersonKey"},
    {"PersonDB", "BloodPress", "Key", "PersonKey"},
    {"PersonDB", "Cholesterol", "Key", "PersonKey"},
    {"PersonDB", "Exercise", "Key", "PersonKey"},
    {"PersonDB", "BloodGlucose", "Key", "PersonKey"},
    {"PersonDB", "Medications", "Key", "PersonKey"},
    {"PersonDB", "Favorites", "Key", "PersonKey"},
    {"PersonDB", "Vitalog", "Key", "MasterKey"},
    {"PersonDay", "Meals", "AutoIncKey", "PerDayKey"},
    {"Recipe", "RecipeDet", "Key", "MasterKey"},
    {"DailyValue", "DailyValueDetail", "Key", "MasterKey"},
    {"DRI_Plan", "DRI_Plan_Detail", "Key", "MasterKey"},
};

// Produces the SQL table name that the dictionary, field and join rows all use, so that a join's
// TableName1 and TableName2 match the TableName of the dictionary rows.
QString sqlName(const char* component) {
    return db::Connection::tableNameOf(schema::component(QString::fromLatin1(component)).tableName);
}

// Opens the table with the definition's own field list, then disables controls for the bulk
// appends that follow; callers enable them again before they commit.
std::unique_ptr<db::Table> openExplorerTable(db::Connection& connection, const db::TableDef& def) {
    auto table = std::make_unique<db::Table>(connection, def.name);
    table->setTableName(def.name);
    table->setFieldDefs(def.fields);
    table->open();
    table->disableControls();
    return table;
}

// Days since 1899-12-30, as the explorer dates its items.
double explorerDate(const QDateTime& when) {
    // Whole days plus a fraction: for example, 1899-12-31 12:00 gives 1.5.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(when)) / (24.0 * 60 * 60 * 1000);
}

// Appends, sets each named field in list order, and posts at once, so that after the call the
// posted row is current and its generated fields can be read.
void append(db::Table& table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    table.append();
    for (const auto& [name, value] : values)
        table.setValue(QString::fromLatin1(name), value);
    table.post();
}

} // namespace

// Opens one table per explorer definition and takes the first five as folders, items, dictionary,
// fields and joins by position.
void fillReportTables(db::Connection& connection) {
    const std::vector<db::TableDef> defs = schema::reportExplorerTables();
    std::vector<std::unique_ptr<db::Table>> tables;
    for (const db::TableDef& def : defs)
        tables.push_back(openExplorerTable(connection, def));
    db::Table& folders = *tables[0];
    db::Table& items = *tables[1];
    db::Table& dictionary = *tables[2];
    db::Table& fields = *tables[3];
    db::Table& joins = *tables[4];

    // The folder is posted first because each item needs the FolderId that posting it yields,
    // which the next line reads from the current row.
    append(folders, {{"Name", productionFolderName()}, {"ParentId", -1}});
    const int folderId = folders.fieldByName(QStringLiteral("FolderId")).asInteger();
    // Computed once, so every shipped item carries the same modified time.
    const double modified = explorerDate(QDateTime::currentDateTime());
    for (const ProductionTemplate& t : productionTemplates()) {
        // Serialised once, so that Size is the byte length of the Template that is stored.
        const QByteArray json = t.json();
        append(items, {{"FolderId", folderId},
                       {"Name", t.name},
                       {"Size", int(json.size())},
                       {"ItemType", 1},
                       {"Modified", modified},
                       {"Template", json}});
    }

    // For each table there is one dictionary row plus one field row per column of its schema
    // definition. The alias replaces underscores with spaces, so "Food_Group" becomes "Food
    // Group".
    for (const DictionaryTable& t : Tables) {
        const schema::Component& c = schema::component(QString::fromLatin1(t.component));
        const QString table = sqlName(t.component);
        append(dictionary, {{"TableName", table}, {"TableAlias", QString::fromLatin1(t.alias)}});
        for (const db::FieldDef& f : c.tableDef().fields) {
            // Pictures and long texts can be shown but not searched or sorted on.
            const bool plain = f.type != db::FieldType::Blob && f.type != db::FieldType::Memo;
            append(fields, {{"TableName", table},
                            {"FieldName", f.name},
                            {"FieldAlias", QString(f.name).replace(QLatin1Char('_'), QLatin1Char(' '))},
                            {"DataType", db::fieldTypeName(f.type)},
                            {"Selectable", true},
                            {"Searchable", plain},
                            {"Sortable", plain},
                            {"AutoSearch", false},
                            {"Mandatory", false}});
        }
    }
    // Every link is a left outer join on a single field pair, so a master with no details still
    // lists.
    for (const DictionaryJoin& j : Joins)
        append(joins, {{"TableName1", sqlName(j.master)},
                       {"TableName2", sqlName(j.detail)},
                       {"JoinType", QStringLiteral("Left Outer")},
                       {"FieldNames1", QString::fromLatin1(j.masterField)},
                       {"FieldNames2", QString::fromLatin1(j.detailField)},
                       {"Operators", QStringLiteral("=")}});
    // Undoes the disableControls of openExplorerTable.
    for (auto& table : tables)
        table->enableControls();
}

// Checks that the folder holds the Person table and all explorer tables before it connects, so a
// wrong folder fails with a message for the user. Nothing is committed until every template has
// been appended.
int addMissingTemplates(const QString& folder) {
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::vector<db::TableDef> defs = schema::reportExplorerTables();
    try {
        db::Connection connection(target);
        if (!QFileInfo(target).isDir() || connection.tableFile(QStringLiteral("Person")).isEmpty())
            fail(QStringLiteral("%1 is not a data folder").arg(target));
        for (const db::TableDef& def : defs)
            if (connection.tableFile(def.name).isEmpty())
                fail(QStringLiteral("%1 has no report explorer table %2").arg(target, def.name));
        connection.connect();
        std::unique_ptr<db::Table> folders = openExplorerTable(connection, defs[0]);
        std::unique_ptr<db::Table> items = openExplorerTable(connection, defs[1]);
        db::Transaction added(connection);
        // The folder as the reporting program finds it: by its name in any letter case.
        int folderId = -1;
        // Stops at the first folder whose name matches regardless of case; for example,
        // "production reports" counts.
        for (folders->first(); !folders->eof() && folderId < 0; folders->next())
            if (folders->fieldByName(QStringLiteral("Name")).asString().compare(productionFolderName(),
                                                                                 Qt::CaseInsensitive) == 0)
                folderId = folders->fieldByName(QStringLiteral("FolderId")).asInteger();
        // With no such folder, one is created at ParentId -1, as fillReportTables does.
        if (folderId < 0) {
            append(*folders, {{"Name", productionFolderName()}, {"ParentId", -1}});
            folderId = folders->fieldByName(QStringLiteral("FolderId")).asInteger();
        }
        // A template there, also one in the recycle bin, is the user's: only names it lacks are added.
        QSet<QString> present;
        // Template names are compared exactly, letter case included, unlike the folder name.
        for (items->first(); !items->eof(); items->next())
            if (items->fieldByName(QStringLiteral("FolderId")).asInteger() == folderId)
                present.insert(items->fieldByName(QStringLiteral("Name")).asString());
        const double modified = explorerDate(QDateTime::currentDateTime());
        int count = 0;
        for (const ProductionTemplate& t : productionTemplates()) {
            if (present.contains(t.name)) continue;
            const QByteArray json = t.json();
            append(*items, {{"FolderId", folderId},
                            {"Name", t.name},
                            {"Size", int(json.size())},
                            {"ItemType", 1},
                            {"Modified", modified},
                            {"Template", json}});
            ++count;
        }
        // Controls come back on before the commit, as in fillReportTables.
        folders->enableControls();
        items->enableControls();
        added.commit();
        return count;
    } catch (const db::Error& e) {
        // Only db::Error is converted here; the runtime_error from an earlier fail passes through
        // unchanged.
        fail(e.message());
    }
}

// Returns false as soon as any explorer table file exists, so a second call leaves a folder that
// already has them untouched.
bool addReportTables(const QString& folder) {
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::vector<db::TableDef> defs = schema::reportExplorerTables();
    {
        // Used only for file lookups, without connect(); its scope ends before the temporary
        // folder is made.
        const db::Connection existing(target);
        if (!QFileInfo(target).isDir() || existing.tableFile(QStringLiteral("Person")).isEmpty())
            fail(QStringLiteral("%1 is not a data folder").arg(target));
        for (const db::TableDef& def : defs)
            if (!existing.tableFile(def.name).isEmpty()) return false;
    }

    // For a target such as /data/people, the work folder becomes /data/people.reports- followed by
    // six random characters. QTemporaryDir removes it, together with any files left in it, when
    // `work` goes out of scope, on a throw as well.
    QTemporaryDir work(target + QStringLiteral(".reports-XXXXXX"));
    if (!work.isValid()) fail(QStringLiteral("Cannot create a folder beside %1").arg(target));
    try {
        // Creates the tables, then connects and fills them in one transaction, so that a failure
        // here has touched nothing in the target.
        for (const db::TableDef& def : defs)
            db::Connection::createTable(work.path(), def);
        db::Connection connection(work.path());
        connection.connect();
        db::Transaction filled(connection);
        fillReportTables(connection);
        filled.commit();
    } catch (const db::Error& e) {
        fail(e.message());
    }
    // Moved in one by one; a move that fails takes back those before it.
    QStringList moved;
    // `moved` holds target paths. Removing them after a failed rename leaves the target with none
    // of the explorer tables, so a later call passes the check above and can try again.
    for (const db::TableDef& def : defs) {
        const QString name = db::Connection::tableNameOf(def.name) + QStringLiteral(".adt");
        const QString to = QDir(target).filePath(name);
        if (!QFile::rename(QDir(work.path()).filePath(name), to)) {
            for (const QString& file : moved)
                QFile::remove(file);
            fail(QStringLiteral("Cannot move %1 into %2").arg(name, target));
        }
        moved << to;
    }
    return true;
}

} // namespace pelmo::mkdata
