/*
 * Tests the mkdata step that writes the report tables into a program's data folder. It checks
 * three things: production templates come out identical on every call and survive a read and write
 * through the report template code; addReportTables fills only a folder without the rb*.adt tables
 * and leaves a filled one byte for byte; addMissingTemplates restores only rows removed outright.
 * The helpers treat each .adt table file as its own SQLite database, to query it, change it or
 * delete it. Most tests start from a test::TestProgramFolder and first delete its rb*.adt files so
 * the tables get created anew.
 */
#include "platform/report/template.h"
#include "schema/schema.h"
#include "testsupport/test_program_folder.h"
#include "tools/mkdata/report_tables.h"
#include "tools/mkdata/report_templates.h"
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace pelmo;
using namespace pelmo::mkdata;

namespace {

// Every file of a folder with its bytes.
QMap<QString, QByteArray> contents(const QString& folder) {
    // Only plain files are read (QDir::Files), so subfolders play no part in the comparison. A
    // file that cannot be opened fails the test but is still entered, with the empty bytes readAll
    // gives.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        files.insert(name, file.readAll());
    }
    return files;
}

// The rows of a statement over one table file, each row's columns joined by "|".
QStringList rows(const QString& folder, const QString& table, const QString& statement) {
    // Opens read-only, so a query can never change the file it checks. An open failure is reported
    // and gives an empty list.
    sqlite3* db = nullptr;
    QStringList result;
    const QString path = QDir(folder).filePath(table + ".adt");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed on this path
        // too.
        sqlite3_close(db);
        return result;
    }
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // If the prepare failed, stmt stays null and no rows are read; finalizing a null statement
    // does nothing.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        result << cells.join('|');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Runs a changing statement on one table file opened read-write; a failed open ends only this
// helper, through the fatal assertion.
void exec(const QString& folder, const QString& table, const QString& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(folder).filePath(table + ".adt").toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Deletes every rb*.adt file so the folder looks like one that never had the report tables.
void removeExplorerTables(const QString& folder) {
    const QDir data(folder);
    for (const QString& file : data.entryList({QStringLiteral("rb*.adt")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(data.filePath(file)));
}

} // namespace

TEST(ReportTables, TheTemplatesComeOutTheSameEveryRunAndReadBackAsWritten) {
    // Two separate calls, compared entry by entry, show the output does not change from run to
    // run.
    const std::vector<ProductionTemplate> first = productionTemplates(), second = productionTemplates();
    ASSERT_EQ(first.size(), second.size());
    QStringList names;
    for (size_t i = 0; i < first.size(); ++i) {
        const QByteArray json = first[i].json();
        EXPECT_EQ(json, second[i].json()) << first[i].name.toStdString();
        // What the store holds is what the reporting program reads.
        EXPECT_EQ(report::writeTemplate(report::readTemplate(json, first[i].name)), json);
        EXPECT_EQ(first[i].def.name, first[i].name);
        names << first[i].name;
    }
    // The names are sorted without regard to case, so the check does not depend on the generator's
    // order; the list below holds 39 names in that order.
    names.sort(Qt::CaseInsensitive);
    // Every template the reporting program loads by name.
    EXPECT_EQ(names, (QStringList{"BloodPressure Production",
                                  "Cholesterol Production",
                                  "Daily Values Plans Production",
                                  "DRI Plans Production",
                                  "Exercise Production",
                                  "Favorites PRAL Production",
                                  "Favorites With Pro Carb Fat chart Production",
                                  "Favorites_All_Nuts Production",
                                  "Favorites_By_Food Production",
                                  "Favorites_by_food_32_nuts Production",
                                  "Favorites_by_food_group Production",
                                  "Favorites_by_food_group_32_nuts Production",
                                  "Favorites_by_person_all_nutrients Production",
                                  "Food DB PRAL Production",
                                  "Food_DB_All_Nuts Production",
                                  "Food_DB_By_Food Production",
                                  "Food_DB_By_Food_32_Nuts Production",
                                  "Food_DB_By_Food_Group Production",
                                  "Food_DB_By_Food_Group_32_Nuts Production",
                                  "Food_DB_Current_Food_All_Nuts Production",
                                  "Glucose Production",
                                  "Ketosis Production",
                                  "Meal Days PRAL Production",
                                  "Meal Days Short",
                                  "Meal List by Day",
                                  "Meal_Days_Totals_more",
                                  "Meal_Food_All_Nuts Production",
                                  "Measurements Production",
                                  "Medications Production",
                                  "Net Calories Production",
                                  "Percent Daily Values Production",
                                  "Pictures Production",
                                  "Recipe_Short_Form Production",
                                  "Recipes_32_nuts Production",
                                  "Recipes_Full_Nutrition Production",
                                  "Shopping_List Production",
                                  "Vitalog by Date Production",
                                  "Vitalog by Item Production",
                                  "Weights Production"}));
}

// First call: the folder already has the tables, so the call returns false and changes nothing.
// After the tables are removed, it returns true, writes them, and a third call is again a no-op.
TEST(ReportTables, AnOldFolderGetsTheTablesAndOneThatHasThemIsLeftByteForByte) {
    test::TestProgramFolder folder;
    const QString data = folder.dataPath();
    // Tables there, even empty ones, may hold what a user made: nothing is touched.
    const QMap<QString, QByteArray> before = contents(data);
    EXPECT_FALSE(addReportTables(data));
    EXPECT_EQ(contents(data), before);

    removeExplorerTables(data);
    ASSERT_TRUE(addReportTables(data));
    // Exactly one folder row is expected, with id 1 and parent -1.
    EXPECT_EQ(rows(data, "rbFolder", "select FolderId, Name, ParentId from rbFolder"),
              QStringList{"1|Production Reports|-1"});
    const std::vector<ProductionTemplate> templates = productionTemplates();
    const QStringList items =
        rows(data, "rbItem", "select FolderId, Name, ItemType, Size, length(Template), Deleted is null from rbItem order by ItemId");
    ASSERT_EQ(items.size(), qsizetype(templates.size()));
    for (size_t i = 0; i < templates.size(); ++i) {
        const qsizetype size = templates[i].json().size();
        // Each item sits in folder 1 with ItemType 1, not deleted, and its Size and stored
        // Template length both equal the JSON size. A 1200-byte template gives
        // "1|Name|1|1200|1200|1".
        EXPECT_EQ(items[qsizetype(i)], QStringLiteral("1|%1|1|%2|%2|1").arg(templates[i].name).arg(size));
    }
    // Nothing of the work is left beside the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"data"});

    // A second run over the filled folder must return false and leave every byte.
    const QMap<QString, QByteArray> filled = contents(data);
    EXPECT_FALSE(addReportTables(data));
    EXPECT_EQ(contents(data), filled);
}

// Checks the dictionary tables: 22 table aliases, one rbField row per PersonDB field, the flags of
// chosen fields, and 16 joins.
TEST(ReportTables, TheDictionaryDescribesTheReportTablesTheirFieldsAndLinks) {
    test::TestProgramFolder folder;
    const QString data = folder.dataPath();
    removeExplorerTables(data);
    ASSERT_TRUE(addReportTables(data));

    const QStringList tables = rows(data, "rbTable", "select TableName, TableAlias from rbTable");
    EXPECT_EQ(tables.size(), 22);
    for (const char* table : {"Person|People", "meals|Meals", "canusda|Food Database", "Glucose|Blood Glucose",
                              "Vitalog|Vitalog", "DRI_Plan_Detail|DRI Plan Nutrients"})
        EXPECT_TRUE(tables.contains(table)) << table;
    // Every column of each table, the stored-only ones of the people table too.
    EXPECT_EQ(rows(data, "rbField", "select count(*) from rbField where TableName = 'Person'"),
              QStringList{QString::number(schema::component("PersonDB").tableDef().fields.size())});
    const struct {
        const char* table;
        const char* field;
        const char* row; // alias, type, selectable, searchable, sortable, auto search, mandatory
    } fields[] = {
        {"meals", "Fat_Total_Lipids_g", "Fat Total Lipids g|Float|1|1|1|0|0"},
        {"Person", "Province/State", "Province/State|String|1|1|1|0|0"},
        {"Person", "Goal_Weight_Amt", "Goal Weight Amt|Float|1|1|1|0|0"},
        {"Recipe", "Instructions", "Instructions|Memo|1|0|0|0|0"},
        {"pictures", "Picture", "Picture|Blob|1|0|0|0|0"},
        {"PersonDay", "AutoIncKey", "AutoIncKey|AutoInc|1|1|1|0|0"},
    };
    // Each query must yield exactly one row. The Memo and Blob fields are selectable only, not
    // searchable or sortable.
    for (const auto& f : fields)
        EXPECT_EQ(rows(data, "rbField",
                       QStringLiteral("select FieldAlias, DataType, Selectable, Searchable, Sortable, AutoSearch, "
                                      "Mandatory from rbField where TableName = '%1' and FieldName = '%2'")
                           .arg(f.table, f.field)),
                  QStringList{f.row})
            << f.table << "." << f.field;
    const QStringList joins =
        rows(data, "rbJoin", "select TableName1, TableName2, FieldNames1, FieldNames2, Operators from rbJoin");
    // A join row reads as TableName1|TableName2|FieldNames1|FieldNames2|Operators; only six of the
    // 16 are checked by content.
    EXPECT_EQ(joins.size(), 16);
    for (const char* join : {"Person|PersonDay|Key|PersonKey|=", "PersonDay|meals|AutoIncKey|PerDayKey|=",
                             "Person|Vitalog|Key|MasterKey|=", "Recipe|RecipeDet|Key|MasterKey|=",
                             "DailyValue|DailyValueDetail|Key|MasterKey|=", "Person|Glucose|Key|PersonKey|="})
        EXPECT_TRUE(joins.contains(join)) << join;
}

// A report counts as present when a row with its name exists. A row in the recycle bin or with a
// changed template is kept, and only the deleted one comes back.
TEST(ReportTables, AFolderWithTheTablesGetsOnlyTheProductionReportsItLacks) {
    test::TestProgramFolder folder;
    const QString data = folder.dataPath();
    removeExplorerTables(data);
    ASSERT_TRUE(addReportTables(data));
    // One report gone for good, one in the recycle bin, one the user changed.
    exec(data, "rbItem", "delete from rbItem where Name = 'Weights Production'");
    exec(data, "rbItem", "update rbItem set Deleted = 46000 where Name = 'Pictures Production'");
    exec(data, "rbItem", "update rbItem set Template = 'mine', Size = 4 where Name = 'Meal List by Day'");
    const QString watched = "select Name, Size, length(Template), Deleted is null, FolderId from rbItem where Name in "
                            "('Weights Production', 'Pictures Production', 'Meal List by Day') order by Name";
    const QStringList before = rows(data, "rbItem", watched);
    // The deleted Weights row is gone, so only two rows remain: "Meal List by Day", then "Pictures
    // Production", in Name order.
    ASSERT_EQ(before.size(), 2);

    // The return value is the number of templates restored.
    EXPECT_EQ(addMissingTemplates(data), 1);
    qsizetype weights = 0;
    for (const ProductionTemplate& t : productionTemplates())
        if (t.name == "Weights Production") weights = t.json().size();
    EXPECT_EQ(rows(data, "rbItem", watched),
              (QStringList{before[0], before[1], QStringLiteral("Weights Production|%1|%1|1|1").arg(weights)}));
    // 38 untouched rows plus the restored one make 39, the full template count.
    EXPECT_EQ(rows(data, "rbItem", "select count(*) from rbItem"), QStringList{"39"});

    // Once nothing is missing, the call adds no row.
    EXPECT_EQ(addMissingTemplates(data), 0);
    EXPECT_EQ(rows(data, "rbItem", "select count(*) from rbItem"), QStringList{"39"});
    // A folder without the tables is for addReportTables.
    removeExplorerTables(data);
    EXPECT_THROW(addMissingTemplates(data), std::runtime_error);
}

// Both calls must throw for an empty folder and for a path that does not exist, and must create
// nothing, not even the "missing" folder.
TEST(ReportTables, AFolderThatIsNoDataFolderIsRefused) {
    QTemporaryDir dir;
    for (const QString& folder : {dir.path(), dir.filePath("missing")}) {
        EXPECT_THROW(addReportTables(folder), std::runtime_error) << folder.toStdString();
        EXPECT_THROW(addMissingTemplates(folder), std::runtime_error) << folder.toStdString();
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}
