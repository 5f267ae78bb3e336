/*
 * Tests the report data module: date-range filters on dated tables, the chosen-item filter on
 * Vitalog rows, narrowing the person table to one person and back, the set of named pipelines and
 * read-only sources, and the order in which tables are opened. The fixture opens every table and
 * adds one person before each test. The opening test builds its own module over a fresh folder
 * instead, because it must see the opening fail part way.
 */
#include "reports/report_data_module.h"

#include "platform/db/error.h"
#include "testsupport/report_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using pelmo::reports::ReportDataModule;
using pelmo::test::TestProgramFolder;

namespace {

class ReportDataModuleTest : public pelmo::test::ReportFixture {
protected:
    // The base set-up runs first so that dm and its folder exist, then the tables are opened, and
    // only then is a person added into them.
    void SetUp() override {
        ReportFixture::SetUp();
        openTables();
        ann = pelmo::test::addPerson(dm, "Ann Walker");
    }

    // Walks the table from first to eof, so it sees only the rows the current filter lets through.
    // It leaves the table's cursor at eof, and callers must not rely on where the cursor was
    // before.
    QStringList column(db::Table& table, const QString& field) {
        QStringList values;
        for (table.first(); !table.eof(); table.next())
            values << table.fieldByName(field).asString();
        return values;
    }

    // Holds -1 until SetUp stores the key of the person the tests add their dated rows for.
    int ann = -1;
};

// Each table gets a row on the day before the range, on each end, and on the day after, so four
// rows per table. The exercise rows sit at 23:59, so a filter that cut the last day at its first
// moment would lose the row dated the 20th.
TEST_F(ReportDataModuleTest, TheDateRangeTakesWholeDaysWithBothEndsIncluded) {
    const QDate from(2026, 3, 10), to(2026, 3, 20);
    for (const QDate& day : {from.addDays(-1), from, to, to.addDays(1)}) {
        pelmo::test::addDated(dm, dm.Weights_Tbl, ann, day, {{"ActualWeight", 150.0}});
        pelmo::test::addDated(dm, dm.Exercise_tbl, ann, day, {}, QTime(23, 59));
    }
    dm.state.RangeFromDate = from;
    dm.state.RangeToDate = to;
    dm.setDateFiltersOn(true);
    // With the range set to March 10 to 20, only the rows on the two ends pass: the 9th and the
    // 21st fall outside.
    for (db::Table* table : {&dm.Weights_Tbl, &dm.Exercise_tbl})
        EXPECT_EQ(column(*table, "Date"), (QStringList{"2026-03-10", "2026-03-20"})) << table->name().toStdString();

    // Turning the filters off must bring back all four weight rows, not keep the narrowed set.
    dm.setDateFiltersOn(false);
    EXPECT_EQ(dm.Weights_Tbl.recordCount(), 4);
}

// Four Vitalog items on one day; which ones pass depends only on the list of chosen items, matched
// as whole names.
TEST_F(ReportDataModuleTest, VitalogRowsPassOnlyForAChosenItemOfTheRange) {
    const QDate day(2026, 5, 1);
    for (const char* item : {"Coffee", "Water", "Tea", "Decaf Coffee"}) {
        pelmo::test::addDated(dm, dm.Vitalog_tbl, ann, day, {{"Field_Name", QString::fromLatin1(item)}});
    }
    dm.state.RangeFromDate = dm.state.RangeToDate = day;
    const struct {
        QStringList chosen;
        QStringList passing;
    } cases[] = {
        {{"Coffee", "Water"}, {"Coffee", "Water"}},
        // A chosen item's name that holds another item's name does not let that one through.
        {{"Decaf Coffee"}, {"Decaf Coffee"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        dm.SelectedVlgItems = c.chosen;
        // The filter is turned on again after each change of SelectedVlgItems so that the new list
        // is applied.
        dm.setDateFiltersOn(true);
        QStringList passing = column(dm.Vitalog_tbl, "Field_Name");
        // The passing rows are sorted because the filter promises no order, only which rows pass.
        passing.sort();
        EXPECT_EQ(passing, c.passing) << c.chosen.join(", ").toStdString();
    }
    // On the next day no row exists, so even a chosen item leaves the table empty.
    dm.state.RangeFromDate = dm.state.RangeToDate = day.addDays(1);
    dm.SelectedVlgItems = {"Coffee"};
    dm.setDateFiltersOn(true);
    EXPECT_TRUE(dm.Vitalog_tbl.isEmpty());
}

// After narrowing to Bob, showEveryPerson must bring back both people, Ann first.
TEST_F(ReportDataModuleTest, OnePersonOnlyAndEveryPersonAgain) {
    const int bob = pelmo::test::addPerson(dm, "Bob Stone");
    dm.filterToPerson(bob);
    EXPECT_EQ(column(dm.Person_Tbl, "Person"), QStringList{"Bob Stone"});
    dm.showEveryPerson();
    EXPECT_EQ(column(dm.Person_Tbl, "Person"), (QStringList{"Ann Walker", "Bob Stone"}));
}

TEST_F(ReportDataModuleTest, EveryPipelineATemplateMayNameIsThere) {
    const char* names[] = {"Person_DB",   "Person2_DB",      "Weights_DB",       "Measurements_DB",
                           "Pictures_DB", "PersonDay_DB",    "Meals_DB",         "Recipe_DB",
                           "Recipe_DB_2", "Recipe_Det_DB",   "Ketosis_DB",       "BloodPressure_DB",
                           "Cholesterol_DB", "Exercise_DB",  "Glucose_DB",       "Medications_DB",
                           "Favorites_DB", "CanUsda_DB",     "ShopList_DB",      "Vitalog_DB",
                           "DailyValue_DB", "DailyValueDetail_DB", "DRI_Plan_DB", "DRI_Plan_Detail_DB",
                           "DXMem_DB",    "Averages_DB"};
    // Since the count must equal the list's 26 names and each name must be found, no pipeline is
    // missing and none is extra.
    EXPECT_EQ(dm.pipelines().all().size(), std::size(names));
    for (const char* name : names)
        EXPECT_NE(dm.pipelines().find(QString::fromLatin1(name)), nullptr) << name;
    // The foods and the shopping list are only read.
    EXPECT_TRUE(ReportDataModule::isReadOnlySource("CanUsda_DS"));
    EXPECT_TRUE(ReportDataModule::isReadOnlySource("ShopList_DS"));
    EXPECT_FALSE(ReportDataModule::isReadOnlySource("Person_DS"));
    // The data source is looked up by this spelling, which differs from the pipeline's name in the
    // list above.
    EXPECT_NE(dm.dataSource("Daily_Value_Detail_DS"), nullptr);
}

// Each table that cannot be opened stops the opening there with its own message; those before it
// stay open and none after it is opened.
TEST(ReportDataModuleOpening, EachMissingTableStopsTheOpeningWithItsMessage) {
    // failingStep is the index, in openOrder, of the table whose file the case removes. For
    // pictures.adt it is 3, so steps 0 to 2 must be open and step 3 and every later one closed.
    const struct {
        const char* file;
        const char* message;
        int failingStep;
    } cases[] = {
        {"Person.adt", "Could not open Person_tbl", 0},
        {"pictures.adt", "Could not open Pictures_Tbl", 3},
        {"meals.adt", "Could not open Meals_Tbl", 6},
        {"Glucose.adt", "Could not open Glucose_Tbl", 12},
        {"canusda.adt", "Could not open canusda_Tbl", 17},
        {"DRI_Plan_Detail.adt", "Could not open DRI_Plan_Detail_Tbl", 23},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so the file removed for one case is back for the next.
        TestProgramFolder folder;
        ASSERT_TRUE(QFile::remove(QDir(folder.dataPath()).filePath(QString::fromLatin1(c.file)))) << c.file;
        ReportDataModule dm;
        dm.connect(folder.dataPath());
        try {
            dm.openTables();
            // Reached only if openTables did not throw for the missing file.
            ADD_FAILURE() << c.file << " opened";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
        const auto& steps = dm.openOrder();
        ASSERT_EQ(steps.size(), 24u);
        // Steps before the failing one stay active after the throw; the failing step and those
        // after it were never opened.
        for (int i = 0; i < int(steps.size()); ++i)
            EXPECT_EQ(steps[size_t(i)].table->active(), i < c.failingStep) << c.file << " step " << i;
    }
}

} // namespace
