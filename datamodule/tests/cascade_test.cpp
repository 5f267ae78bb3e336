#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace pelmo;
using pelmo::test::TestProgramFolder;

namespace {

// A master table whose delete takes its detail rows with it: how a new master row and its detail
// rows are written.
struct Cascade {
    const char* what;
    db::Table DataModule::*master;
    db::Table DataModule::*detail;
    const char* masterColumn; // filled with a name of the test's own
    QVariant masterValue;
    const char* detailColumn; // told apart by it
};

class CascadeTest : public ::testing::Test {
protected:

    // Every row the table holds, whatever its master shows.
    int storedRows(db::Table& table) {
        table.setMasterLinkEnabled(false);
        table.cancelRange();
        const int count = table.recordCount();
        table.setMasterLinkEnabled(true);
        return count;
    }
    void addMaster(const Cascade& c, const QVariant& value) {
        db::Table& master = m.*c.master;
        master.insert();
        master.setValue(c.masterColumn, value);
        if (c.master == &DataModule::PersonDay) master.setValue("Person", "Ann");
        master.post();
    }
    void addDetails(const Cascade& c, int count) {
        db::Table& detail = m.*c.detail;
        for (int i = 0; i < count; ++i) {
            detail.insert();
            detail.setValue(c.detailColumn, QStringLiteral("Row %1").arg(i));
            detail.post();
        }
    }

    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    TestProgramFolder folder;
    DataModule m;
};

// A detail delete that fails halfway undoes the detail rows already deleted and keeps the master;
// once nothing fails, the master goes with exactly its own detail rows.
TEST_F(CascadeTest, ADetailDeleteThatFailsHalfwayLeavesEveryRow) {
    pelmo::test::addPerson(m, "Ann");

    const Cascade cascades[] = {
        {"a person day and its foods", &DataModule::PersonDay, &DataModule::Meals, "Day", QDate(2008, 3, 5),
         "Food"},
        {"a recipe and its ingredients", &DataModule::Recipe, &DataModule::RecipeDet, "Recipe_Name", "Soup",
         "Food"},
        {"a % daily value plan and its rows", &DataModule::DailyValue, &DataModule::DailyValueDetail,
         "Description", "Test plan", "Nutrient"},
        {"a DRI plan and its rows", &DataModule::DRI_Plan, &DataModule::DRI_Plan_Detail, "Plan_Name",
         "Test plan", "Nutrient"},
    };
    for (const Cascade& c : cascades) {
        SCOPED_TRACE(c.what);
        db::Table& master = m.*c.master;
        db::Table& detail = m.*c.detail;
        // Another master row with rows of its own, which no delete may touch.
        addMaster(c, c.master == &DataModule::PersonDay ? QVariant(QDate(2008, 3, 6)) : QVariant("Other"));
        addDetails(c, 2);
        addMaster(c, c.masterValue);
        addDetails(c, 5);
        const int masters = storedRows(master);
        const int details = storedRows(detail);
        ASSERT_TRUE(master.locate(c.masterColumn, c.masterValue));
        ASSERT_EQ(detail.recordCount(), 5);

        int deletes = 0;
        db::Subscription failing = detail.on.beforeDelete.subscribe([&](db::DataSet&) {
            if (++deletes == 3) throw db::Error("locked");
        });
        EXPECT_THROW(master.remove(), db::Error);
        EXPECT_EQ(deletes, 3);
        EXPECT_EQ(storedRows(master), masters) << "the master stays";
        EXPECT_EQ(storedRows(detail), details) << "and so does every detail row";
        ASSERT_TRUE(master.locate(c.masterColumn, c.masterValue));
        EXPECT_EQ(detail.recordCount(), 5) << "its rows show again";

        failing.reset();
        master.remove();
        EXPECT_EQ(storedRows(master), masters - 1);
        EXPECT_EQ(storedRows(detail), details - 5) << "the other master's rows stay";
        EXPECT_FALSE(master.locate(c.masterColumn, c.masterValue));
    }
}

} // namespace
