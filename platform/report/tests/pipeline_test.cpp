/*
 * Checks the report pipelines over a master table of person days and a detail table of meals
 * linked to it. It tests that walking them steps through each day's meals, and that every cursor
 * returns to where it stood when a walk ends normally or by an exception. It also tests that SQL
 * data sets on a read-only connection refuse statements that write, and that a cancel check or a
 * time limit stops a statement that never ends. The fixture creates both tables in a temporary
 * directory, opens them through one connection and commits their rows before each test. The tests
 * then add tables or SQL data sets to a Pipelines, find pipelines by name and move them.
 */
#include "platform/report/hooks.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace report;

namespace {

// Three meal days of one person, with two, zero and three meal rows.
class PipelineTest : public ::testing::Test {
protected:
    // Each table is created in the temporary directory with its index before it is opened. Meals
    // is opened with days as its master, so its cursor only sees rows whose PerDayKey matches the
    // current day's AutoIncKey.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        using db::FieldType;
        db::Connection::createTable(dir.path(), db::TableDef{"PersonDay",
                                                             {{"AutoIncKey", FieldType::AutoInc},
                                                              {"PersonKey", FieldType::Integer},
                                                              {"Day", FieldType::Date}},
                                                             {{"PERSONKEY_DAY", {"PersonKey", "Day"}, true}}});
        db::Connection::createTable(dir.path(), db::TableDef{"meals",
                                                             {{"Key_AutoInc", FieldType::AutoInc},
                                                              {"PerDayKey", FieldType::Integer},
                                                              {"Meal", FieldType::String, 20},
                                                              {"Food", FieldType::String, 60},
                                                              {"Protein_g", FieldType::Float}},
                                                             {{"PDK_MEAL_FOOD", {"PerDayKey", "Meal", "Food"}}}});
        connection.setPath(dir.path());
        connection.connect();
        days = std::make_unique<db::Table>(connection, "PersonDays_tbl");
        days->setTableName("PersonDay");
        days->setIndexName("PERSONKEY_DAY");
        days->open();
        meals = std::make_unique<db::Table>(connection, "Meals_tbl");
        meals->setTableName("meals");
        meals->setIndexName("PDK_MEAL_FOOD");
        // The meal rows appended below never set PerDayKey themselves; they rely on this link to
        // tie each one to the day just posted.
        meals->setMaster(days.get(), {"AutoIncKey"}, {"PerDayKey"});
        meals->open();
        // The meal names and protein for each day. The food text is built from the protein, so day
        // three's foods are "Food 8", "Food 41" and "Food 2".
        const std::vector<std::vector<std::pair<QString, double>>> menu{
            {{"Breakfast", 12}, {"Lunch", 30}}, {}, {{"Breakfast", 8}, {"Dinner", 41}, {"Dinner", 2}}};
        for (int d = 0; d < 3; ++d) {
            days->append();
            days->setValue("PersonKey", 1);
            days->setValue("Day", QDate(2024, 5, 1 + d));
            days->post();
            for (const auto& [meal, protein] : menu[size_t(d)]) {
                meals->append();
                meals->setValue("Meal", meal);
                meals->setValue("Food", QStringLiteral("Food %1").arg(protein));
                meals->setValue("Protein_g", protein);
                meals->post();
            }
        }
        // Commits what the appends and posts left pending, so the rows are in the files before a
        // test reads them, including through a second connection.
        connection.commitPending();
    }

    // Returns the SHA-256 of a file in the table directory, or an empty array when the file can't
    // be opened, so two calls can compare its content without keeping it.
    QByteArray fileBytes(const QString& name) const {
        QFile f(QDir(dir.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Table> days, meals;
};

} // namespace

TEST_F(PipelineTest, DetailsFollowTheirMasterAndTheCursorsComeBack) {
    Pipelines pipelines;
    pipelines.add("PersonDay_DB", *days);
    pipelines.add("Meals_DB", *meals);
    int frozen = 0, thawed = 0;
    // The freeze hook counts each call and returns a null pointer whose deleter counts the thaw,
    // so the test can see when the walk takes the handle and when it lets it go.
    pipelines.addFreeze([&] {
        ++frozen;
        return std::shared_ptr<void>(nullptr, [&](void*) { ++thawed; });
    });
    // The user stands on the third day's second meal row.
    days->last();
    // In index order, day three's meals are Breakfast, Dinner "Food 2" and Dinner "Food 41", so
    // this stands on Dinner "Food 2".
    meals->first();
    meals->next();
    const QVariant standingOn = meals->value("Key_AutoInc");

    // Pipeline names are looked up without regard to case, and so are field names below. An
    // unknown field gives -1.
    Pipeline* dayPipe = pipelines.find("persondAY_db");
    Pipeline* mealPipe = pipelines.find("Meals_DB");
    ASSERT_TRUE(dayPipe && mealPipe);
    const int protein = mealPipe->fieldIndex("protein_g");
    ASSERT_GE(protein, 0);
    EXPECT_EQ(mealPipe->fieldIndex("Fibre_g"), -1);
    QStringList walked;
    {
        // The walk freezes once as it starts, and it thaws only when it goes out of scope at the
        // closing brace.
        Pipelines::Walk walk(pipelines);
        EXPECT_EQ(frozen, 1);
        EXPECT_FALSE(days->controlsDisabled()); // the details must follow as the master moves
        for (dayPipe->first(); !dayPipe->eof(); dayPipe->next()) {
            QStringList rows;
            for (mealPipe->first(); !mealPipe->eof(); mealPipe->next()) rows << mealPipe->value(protein).toString();
            walked << rows.join(u' ');
        }
        EXPECT_EQ(thawed, 0);
    }
    // Day three reads "8 2 41" because "Food 2" sorts before "Food 41" as text. Day two has no
    // meals, so it gives an empty string.
    EXPECT_EQ(walked, QStringList({"12 30", "", "8 2 41"}));
    EXPECT_EQ(thawed, 1);
    // The walk left both cursors at their ends, yet afterwards the master is back on the third day
    // and the detail on the meal it stood on.
    EXPECT_EQ(days->recNo(), 3);
    EXPECT_EQ(meals->value("Key_AutoInc"), standingOn);

    // The catalog a template is checked against holds both, with their fields.
    const Catalog catalog = pipelines.catalog();
    // Catalog lookups also ignore case, and a field belongs only to its own pipeline.
    EXPECT_TRUE(catalog.hasField("meals_db", "FOOD"));
    EXPECT_FALSE(catalog.hasField("PersonDay_DB", "Food"));
}

TEST_F(PipelineTest, TheCursorsComeBackWhenAWalkStopsOnAnError) {
    memdata::MemTable averages("dxAverages");
    averages.setFieldDefs({{"Nutrient", db::FieldType::String, 30}, {"Average", db::FieldType::Float}});
    averages.open();
    for (const char* n : {"Protein_g", "Fat_g", "Sugars_g"}) {
        averages.append();
        averages.setValue("Nutrient", n);
        averages.post();
    }
    // Record numbers start at 1, so record 2 is "Fat_g" in the averages and the second day in
    // days.
    averages.setRecNo(2);
    days->setRecNo(2);
    Pipelines pipelines;
    pipelines.add("PersonDay_DB", *days);
    pipelines.add("Averages_DB", averages);
    // The walk is left by a thrown exception after both cursors were moved; its destructor must
    // still put them back while the stack unwinds.
    try {
        Pipelines::Walk walk(pipelines);
        Pipeline& rows = *pipelines.find("Averages_DB");
        rows.first();
        EXPECT_EQ(rows.value(rows.fieldIndex("Nutrient")).toString(), "Protein_g");
        rows.next();
        rows.next();
        pipelines.find("PersonDay_DB")->first();
        throw std::runtime_error("Cancel");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(averages.value("Nutrient").toString(), "Fat_g");
    EXPECT_EQ(days->recNo(), 2);
}

TEST_F(PipelineTest, TemplateStatementsOnlyRead) {
    meals.reset(); // the detail before its master
    days.reset();
    // Both tables are released first, so only readOnly touches the files. The hashes taken now are
    // what every statement below must leave unchanged.
    const QByteArray mealsBefore = fileBytes("meals.adt"), daysBefore = fileBytes("PersonDay.adt");
    db::Connection readOnly(dir.path());
    readOnly.setReadOnly(true);
    readOnly.connect();
    const char* hostile[] = {
        "DELETE FROM meals",
        "SELECT 1; DELETE FROM meals",
        "SELECT * FROM meals; DELETE FROM meals",
        "WITH gone AS (SELECT Key_AutoInc FROM meals) DELETE FROM meals WHERE Key_AutoInc IN (SELECT * FROM gone)",
        "UPDATE meals SET Protein_g = 0",
        "INSERT INTO meals (Meal) VALUES ('x')",
        "DROP TABLE meals",
        "ATTACH DATABASE 'other.adt' AS meals",
        "DETACH DATABASE meals",
        "PRAGMA query_only=0",
        "PRAGMA meals.query_only=0",
        "PRAGMA query_only=0 -- meals", // names the table, so the statement reaches the file's handle
        "SELECT * FROM meals, PersonDay; DELETE FROM PersonDay",
        "DELETE FROM meals WHERE PerDayKey IN (SELECT AutoIncKey FROM PersonDay)",
        "CREATE TABLE meals2 AS SELECT * FROM meals",
    };
    // Each statement must be refused twice: once as a template's SQL data set and once as a plain
    // query on the read-only connection.
    for (const char* sql : hostile) {
        SCOPED_TRACE(sql);
        ReportDef def;
        def.sqlDataSets.push_back({"Hostile", sql, {}});
        Pipelines pipelines;
        EXPECT_THROW(pipelines.addSqlDataSets(def, readOnly), db::Error);
        db::Query query(readOnly, "q");
        query.setSql({sql});
        EXPECT_THROW(query.execSql(), db::Error);
    }
    EXPECT_EQ(fileBytes("meals.adt"), mealsBefore);
    EXPECT_EQ(fileBytes("PersonDay.adt"), daysBefore);

    // One statement over two tables reads its rows, and holds both files against the packer
    // while it is open.
    ReportDef def;
    // The inner join drops day two, which has no meals. Day one sums 12 + 30 = 42 and day three
    // sums 8 + 41 + 2 = 51, and the trailing semicolon is accepted.
    def.sqlDataSets.push_back({"Totals_SQL",
                               "SELECT d.Day, sum(m.Protein_g) AS Protein FROM PersonDay d "
                               "JOIN meals m ON m.PerDayKey = d.AutoIncKey GROUP BY d.Day ORDER BY d.Day;",
                               {}});
    {
        Pipelines pipelines;
        pipelines.addSqlDataSets(def, readOnly);
        Pipeline* totals = pipelines.find("Totals_SQL");
        ASSERT_TRUE(totals);
        QStringList rows;
        for (totals->first(); !totals->eof(); totals->next())
            rows << QStringLiteral("%1 %2").arg(totals->value(0).toDate().toString(Qt::ISODate), totals->value(1).toString());
        EXPECT_EQ(rows, QStringList({"2024-05-01 42", "2024-05-03 51"}));
        EXPECT_TRUE(pipelines.catalog().hasField("Totals_SQL", "Protein"));

        const QByteArray path = QDir(dir.path()).filePath("PersonDay.adt").toUtf8();
        // An exclusive lock taken without waiting must fail here, because the open statement holds
        // the day file.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the packer could take an attached file";
        ::close(fd);
    }
    // Even the reading statement must leave the meal file exactly as it was.
    EXPECT_EQ(fileBytes("meals.adt"), mealsBefore);
}

TEST_F(PipelineTest, CancelAndTheTimeLimitStopALongStatement) {
    // The recursive WITH never ends, and joining it to meals keeps the count from finishing.
    const QString endless =
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT count(*) FROM n, meals";
    {
        db::Connection readOnly(dir.path());
        readOnly.setReadOnly(true);
        bool cancelled = false;
        int asked = 0;
        // The cancel check answers false twenty times and true on the twenty-first call, and it
        // records that it was the one that stopped the statement.
        readOnly.setCancelCheck([&] { return ++asked > 20 ? (cancelled = true) : false; });
        readOnly.connect();
        db::Query query(readOnly, "q");
        query.setSql({endless});
        EXPECT_THROW(query.open(), db::Error);
        EXPECT_TRUE(cancelled);
    }
    db::Connection readOnly(dir.path());
    readOnly.setReadOnly(true);
    // With no cancel check set, only the time limit can stop the statement, and its error message
    // must say that it was stopped.
    readOnly.setTimeLimit(100);
    readOnly.connect();
    db::Query query(readOnly, "q");
    query.setSql({endless});
    try {
        query.open();
        ADD_FAILURE() << "ran to the end";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("stopped")) << e.message().toStdString();
    }
}
