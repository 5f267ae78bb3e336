/*
 * Tests the report menu and its starter without starting any process. SetUp points the program
 * folder at a temporary directory, installs scripted dialogs that log every message, and swaps the
 * launcher for a lambda that records each argument list after checking the program path and
 * working folder. The context gives fixed person and day keys, but the food key becomes 512 only
 * once settlePendingEdit has run, so an argument of 512 proves the pending edit was settled before
 * the keys were read. The tests cover each entry's caption, name and arguments, the refusal while
 * the reporting program holds its lock, and the empty meal table.
 */
#include "common/report_starter.h"

#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/starter.h"

#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelmo::common;
using pelmo::ui::InstanceLock;
using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;
using pelmo::ui::Starter;

namespace {

class ReportStarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
        // The launcher always reports success and ignores the process-id out-parameter, so any
        // refusal seen in these tests comes from the starter's own checks.
        Starter::setLauncher(
            [this](const QString& program, const QStringList& arguments, const QString& folder, qint64*) {
                EXPECT_EQ(program, dir.path() + "/PelmoReports1");
                EXPECT_EQ(folder, dir.path());
                starts << arguments;
                return true;
            });
        context.settlePendingEdit = [this] {
            events << "settle";
            foodKey = 512; // posting the pending row gives it its key
        };
        context.mealsEmpty = [this] { return mealsEmpty; };
        context.personKey = [] { return qint64(3); };
        context.dayKey = [] { return qint64(17); };
        context.foodKey = [this] { return foodKey; };
    }
    // The launcher lambda captures this, so it is cleared here, together with the folder path,
    // before the fixture is destroyed.
    void TearDown() override {
        Starter::setLauncher({});
        ProgramFolder::setPath({});
    }
    // Finds a command by its object name; an unknown name throws, so a misspelt name fails the
    // test instead of running the wrong command.
    const ReportCommand& command(const char* name) {
        for (const ReportCommand& c : mainReportCommands())
            if (QString::fromLatin1(c.name) == QLatin1String(name)) return c;
        throw std::logic_error(name);
    }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    ReportContext context;
    QList<QStringList> starts;
    QStringList events;
    qint64 foodKey = 0;
    bool mealsEmpty = false;
};

// Each entry is triggered on its own with logs cleared and the food key back at 0, so only the
// current-food entry, whose arguments end in "512", depends on the settle step.
TEST_F(ReportStarterTest, EachMenuCommandSendsItsWordAndKeys) {
    QMenu menu;
    pelmo::ui::addEntries(&menu, &menu, reportEntries(context));
    const struct {
        const char* caption;
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"Reporting Module", "ReportingModule1", {}},
        {"Meal List by Day (Current Person)", "MealListbyDay1", {"meal_list_by_day", "3", "17"}},
        {"Meal Days Short Form  (Current Person)",
         "MealReportShortFormcurrentday1",
         {"Meal_Days_Short_Cur", "3", "17"}},
        {"Meal Days Nutrient Averages with Goals", "MealDaysNutrientAverages1", {"nutrientaverages", "3"}},
        {"Meal Day Totals and Goals (Current Person)",
         "MealDayTotalsCurrentDay1",
         {"Meal_Day_Totals_Cur", "3", "17"}},
        {"Meal Day Pct Calories (Current Person)",
         "MealDayPctCaloriesCurrentPersonandDay1",
         {"mealchart1_cur", "3", "17"}},
        {"Meal Day Totals with Weights (Current Person)",
         "MealDayTotalswithWeightsCurrentPerson1",
         {"Meal_Day_Totals_With_Weights_Cur", "3"}},
        {"Meal Days Potential Renal Acid Load",
         "MealDaysPotentialRenalAcidLoad1",
         {"meal_days_pral", "3", "17"}},
        {"Net Calories ", "NetCalories1", {"netcalories", "3"}},
        {"Daily Diabetic", "DailyDiabetic1", {"Diabetic", "3"}},
        {"Current Food - All Nutrients", "PrintCurrentFoodAllNutrients1", {"Meal_Food_All_Nuts", "3", "512"}},
    };
    // A fatal check, because the loop below indexes the menu's actions by the case count.
    ASSERT_EQ(menu.actions().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        QAction* action = menu.actions()[int(i)];
        EXPECT_EQ(action->text(), QString::fromUtf8(cases[i].caption));
        EXPECT_EQ(action->objectName(), QString::fromUtf8(cases[i].name));
        starts.clear();
        events.clear();
        foodKey = 0;
        action->trigger();
        EXPECT_EQ(events, QStringList{"settle"}) << cases[i].name;
        EXPECT_EQ(starts, QList<QStringList>{cases[i].arguments}) << cases[i].name;
    }
    // No entry shows a message when the reporting program is free.
    EXPECT_TRUE(dialogs->log().isEmpty());
}

// While this lock is held, every command must be refused without a start: 9 of the 11 commands
// show the plain message and 2 show the wait variant.
TEST_F(ReportStarterTest, NothingStartsWhileTheReportingProgramHoldsItsLock) {
    InstanceLock running(Starter::lockPath(reportingProgram));
    ASSERT_TRUE(running.tryLock());
    for (const ReportCommand& c : mainReportCommands())
        EXPECT_FALSE(runReportCommand(c, context)) << c.name;
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_EQ(dialogs->texts().count(alreadyRunning), 9);
    EXPECT_EQ(dialogs->texts().count(alreadyRunningWait),
              2); // "Meal Day Totals with Weights", "Daily Diabetic"

    // Other windows' words use the same starter with their own message.
    dialogs->clearLog();
    // The message argument overrides the default text, and that text alone is shown.
    EXPECT_FALSE(startReport({"DRI_Plans"}, "The Pelmo Reporting module is already running."));
    EXPECT_EQ(dialogs->texts(), QStringList{"The Pelmo Reporting module is already running."});

    // Once the lock is released, the same words start with the default message argument.
    running.unlock();
    EXPECT_TRUE(startReport({"DRI_Plans"}));
    EXPECT_EQ(starts, QList<QStringList>{{"DRI_Plans"}});
}

// An empty meal table refuses the current-food report with its own message even while the lock is
// held, so the running message never appears; the pending edit is still settled first.
TEST_F(ReportStarterTest, CurrentFoodOnAnEmptyDayIsRefusedBeforeTheRunningTest) {
    InstanceLock running(Starter::lockPath(reportingProgram));
    ASSERT_TRUE(running.tryLock());
    mealsEmpty = true;
    EXPECT_FALSE(runReportCommand(command("PrintCurrentFoodAllNutrients1"), context));
    EXPECT_EQ(events, QStringList{"settle"});
    EXPECT_EQ(dialogs->texts(), QStringList{"The meal table is empty. There is no food to print."});
    EXPECT_TRUE(starts.isEmpty());
}

} // namespace
