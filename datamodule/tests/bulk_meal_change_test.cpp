/*
 * Exercises BulkMealChange, a scoped change over the data module. While a change lives,
 * SuppressTotals is 1, the listed tables have their controls disabled and the registered main
 * window has been told the change began. When it ends, the window hears the end while totals are
 * still suppressed; the totals are then released and rebuilt once, but only if meal rows were
 * written and the rebuild was not left to the caller. The Window subclass counts each notification
 * and reads the fixture module's SuppressTotals. The cases cover nested changes, errors thrown in
 * the body, and finish(), which hands a failing rebuild to its caller.
 */
#include "datamodule/bulk_meal_change.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/error.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/quiet_main_window.h"
#include "testsupport/test_program_folder.h"

#include <QDate>
#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>

using pelmo::mealday::BulkMealChange;

// The destructor is where the end-of-change rebuild runs, including while an exception unwinds. A
// throw from it would terminate the program, so a failing rebuild at scope end is shown in a
// dialog instead, as the last test checks.
static_assert(std::is_nothrow_destructible_v<BulkMealChange>, "nothing may leave the end of a change");

namespace {

// Counts what a bulk change tells the main window, and what it is asked to rebuild.
struct Window : pelmo::test::QuietMainWindow {
    // Plain counters that the tests read directly; tests that loop reset totals themselves.
    int begun = 0, ended = 0, totals = 0, foodCharts = 0;
    // Stays -1 until BulkMealChangeEnds runs, so an end that never arrives shows as -1.
    int suppressSeenAtEnd = -1; // SuppressTotals as the window heard the change end
    bool failTotals = false;
    // Set in SetUp after the window is replaced. Both handlers dereference it, so it must be set
    // before any change begins.
    const DataModule* module = nullptr; // the fixture's, whose SuppressTotals the window reads
    void BulkMealChangeBegins() override { ++begun; }
    void BulkMealChangeEnds() override {
        ++ended;
        suppressSeenAtEnd = module->SuppressTotals;
    }
    void Dototals() override {
        // Calls made while the module suppresses totals are not counted. A counted rebuild is
        // therefore one that ran after SuppressTotals left 1.
        if (module->SuppressTotals == 1) return;
        ++totals;
        // Throws only after counting, so a failing rebuild still counts as one run.
        if (failTotals) throw db::Error("totals failed");
    }
    void CurrentFoodUpdated(const pelmo::NutrientValue&) override { ++foodCharts; }
};

class BulkMealChangeTest : public ::testing::Test {
protected:
    // Gives the Meals table a posted day to hang meal rows under before each test.
    void SetUp() override {
        pelmo::test::addPerson(m, "Ann");
        m.PersonDay.insert();
        m.PersonDay.setValue("Day", QDate(2008, 3, 5));
        m.PersonDay.setValue("Person", "Ann");
        m.PersonDay.post();
        // The window is replaced by a fresh Window, pointed at this fixture's module and only then
        // registered with the meal-day windows. The returned subscription keeps it registered.
        window = Window();
        window.module = &m;
        registration = m.windows.mealDay.add(window);
    }
    void TearDown() override {
        // Unregisters the window explicitly before the module and window members are destroyed.
        registration.reset();
    }
    // Posts one meal row under the current day, always as "1 Breakfast"; only the food differs.
    void addMeal(const QString& food) {
        m.Meals.insert();
        m.Meals.setValue("Meal", "1 Breakfast");
        m.Meals.setValue("Food", food);
        m.Meals.post();
    }

    // Initialised before the DataModule member, so messages shown while the module is built are
    // already recorded.
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule m;
    Window window;
    db::Subscription registration;
};

TEST_F(BulkMealChangeTest, HoldsEverythingWhileItLastsAndRebuildsOnceAtTheEnd) {
    {
        // Names Meals and dxTotals as the tables whose controls stay disabled for the change's
        // lifetime.
        const BulkMealChange change(m, {m.Meals, m.dxTotals});
        EXPECT_EQ(m.SuppressTotals, 1);
        EXPECT_EQ(window.begun, 1);
        EXPECT_TRUE(m.Meals.controlsDisabled());
        EXPECT_TRUE(m.dxTotals.controlsDisabled());
        for (const char* food : {"Egg", "Toast", "Tea"})
            addMeal(food);
        // Three posted rows make the change report that meal rows were written, which is what
        // later triggers the rebuild.
        EXPECT_TRUE(change.mealRowsWritten());
        EXPECT_EQ(window.totals, 0) << "three foods, no rebuild on the way";
    }
    EXPECT_EQ(window.ended, 1);
    // The window read SuppressTotals as 1 during its end notification, so the windows are told
    // first and suppression drops only afterwards.
    EXPECT_EQ(window.suppressSeenAtEnd, 1) << "the totals are released after the windows";
    EXPECT_EQ(m.SuppressTotals, 0);
    EXPECT_FALSE(m.Meals.controlsDisabled());
    EXPECT_FALSE(m.dxTotals.controlsDisabled());
    // One rebuild for three rows, plus one food chart update at the end.
    EXPECT_EQ(window.totals, 1);
    EXPECT_EQ(window.foodCharts, 1);
}

// Three cases, traced: no row stored gives 0 rebuilds; a row with Rebuild gives 1; a row with
// LeftToCaller gives 0, even though rows changed.
TEST_F(BulkMealChangeTest, RebuildsOnlyWhenRowsChangedAndOnlyWhenAskedTo) {
    struct Case {
        const char* what;
        bool addRow;
        BulkMealChange::Totals totals;
        int rebuilds;
    };
    const Case cases[] = {
        {"nothing stored", false, BulkMealChange::Totals::Rebuild, 0},
        {"a row stored", true, BulkMealChange::Totals::Rebuild, 1},
        {"left to the caller", true, BulkMealChange::Totals::LeftToCaller, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.totals = 0;
        {
            // No tables are named here; the third argument picks who rebuilds.
            const BulkMealChange change(m, {}, c.totals);
            if (c.addRow) addMeal("Egg");
        }
        EXPECT_EQ(window.totals, c.rebuilds);
        // The begin and end counters are not reset between cases, so they must stay equal after
        // every case.
        EXPECT_EQ(window.begun, window.ended);
    }
}

// The outer change names no tables; the inner one names Meals. When the inner change ends,
// suppression stays at 1 and nothing is rebuilt. The outer change's end does the single rebuild
// covering both rows, yet each change notifies the window, so begun and ended are 2.
TEST_F(BulkMealChangeTest, AnInnerChangeLeavesTheRebuildToTheOuterOne) {
    {
        const BulkMealChange outer(m);
        {
            const BulkMealChange inner(m, {m.Meals});
            addMeal("Egg");
        }
        EXPECT_EQ(m.SuppressTotals, 1) << "still held by the outer change";
        EXPECT_EQ(window.totals, 0);
        addMeal("Toast");
    }
    EXPECT_EQ(m.SuppressTotals, 0);
    EXPECT_EQ(window.begun, 2);
    EXPECT_EQ(window.ended, 2);
    EXPECT_EQ(window.totals, 1);
}

TEST_F(BulkMealChangeTest, AnErrorInTheBodyStillReleasesAndRebuildsAndIsTheOneReported) {
    // Runs once with a working rebuild and once with one that throws while the body's own
    // exception is unwinding.
    for (bool totalsFail : {false, true}) {
        SCOPED_TRACE(totalsFail ? "the rebuild fails too" : "the rebuild works");
        window.totals = 0;
        window.failTotals = totalsFail;
        try {
            const BulkMealChange change(m, {m.Meals});
            addMeal("Egg");
            throw std::runtime_error("paste failed");
        } catch (const std::runtime_error& e) {
            // Even when the rebuild throws, the exception that reaches the caller is the body's.
            EXPECT_STREQ(e.what(), "paste failed");
        }
        EXPECT_EQ(m.SuppressTotals, 0);
        EXPECT_FALSE(m.Meals.controlsDisabled());
        EXPECT_EQ(window.begun, window.ended);
        // Dototals counts before it throws, so this is 1 in both rounds.
        EXPECT_EQ(window.totals, 1) << "the rows stored before the error are in the totals";
    }
}

// finish() ends the change early and lets the rebuild's db::Error reach its caller. After that,
// the scope's end must neither rebuild again nor show a message. Without finish(), the end still
// rebuilds, but the failure becomes a dialog text.
TEST_F(BulkMealChangeTest, AFailingRebuildReachesTheCallerOfFinishAndIsSaidWhenTheScopeEndsWithoutIt) {
    window.failTotals = true;
    {
        BulkMealChange change(m);
        addMeal("Egg");
        EXPECT_THROW(change.finish(), db::Error);
        EXPECT_EQ(m.SuppressTotals, 0);
        EXPECT_EQ(window.begun, window.ended);
        // Reset so that any second rebuild at scope end would show up as a nonzero count.
        window.totals = 0;
    }
    EXPECT_EQ(window.totals, 0) << "finished once: the scope's end does nothing more";
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // An early return that skips finish(): the rebuild still runs, and its failure is said, since
    // nothing may leave the end of a scope.
    EXPECT_NO_THROW({
        const BulkMealChange change(m);
        addMeal("Toast");
    });
    // The rebuild ran once from the destructor, and its failure is the single recorded dialog
    // text.
    EXPECT_EQ(window.totals, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"totals failed"});
    EXPECT_EQ(m.SuppressTotals, 0);
    EXPECT_EQ(window.begun, window.ended);
}

} // namespace
