/*
 * Tests TotalsEngine, which sums the current day's meal rows into dxTotals (one row per meal, then
 * DAY TOTALS and GOALS) and fills pie and bar chart series from them. The fixture builds a
 * DataModule, seven charts and a FakeHost; the engine reads panel visibility, macro unit and
 * person key from the host, and the host counts the engine's grid update calls. Helpers append
 * person, day and meal rows and read dxTotals back. Most tests feed rows, call Dototals or
 * RefreshMeals, then check table rows, series values, chart titles, cursors and dialog texts. The
 * last test drives the module's own dayTotals engine through table events instead.
 */
#include "datamodule/totals_engine.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/chart/chart.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace pelmo::mealday;
using pelmo::MacroUnit;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

using Value = std::optional<double>;

// Stands in for the window: the engine reads the four getters and calls the three hooks; tests set
// the public fields and read the counters.
class FakeHost : public TotalsHost {
public:
    bool bottomPanelShown() const override { return bottomShown; }
    bool piesPanelShown() const override { return piesShown; }
    MacroUnit macroUnit() const override { return unit; }
    QString personKeyText() const override { return personKey; }
    void BeginMealGridsUpdate() override { ++begun; }
    void EndMealGridsUpdate() override { ++ended; }
    void AutoSizeTotalsGrid() override { ++autoSized; }

    bool bottomShown = true;
    bool piesShown = true;
    MacroUnit unit = MacroUnit::Kilocalories;
    QString personKey;
    // Counters let tests check that Begin and End pair up and whether the totals grid was
    // autosized.
    int begun = 0, ended = 0, autoSized = 0;
};

// One meal row; a nullopt member leaves that column unset, so the table keeps its default.
struct Food {
    const char* meal;
    Value protein, carbs, fat;
    Value vitaminC;
    Value grams;
};

struct Goals {
    Value protein, carbs, fat;
};

class TotalsEngineTest : public ::testing::Test {
protected:
    // Building the DataModule may request program end through a dialog; the assertion prints any
    // scripted dialog texts. The charts get their macro setup before the engine takes them.
    void SetUp() override {
        pelmo::clearProgramEndRequest();
        module = std::make_unique<DataModule>();
        ASSERT_FALSE(pelmo::programEndRequested()) << dialogs.texts().join('\n').toStdString();
        setUpMacroCharts(charts());
        engine = std::make_unique<TotalsEngine>(TotalsTables::of(*module), charts(), host);
    }
    void TearDown() override {
        // The engine goes first because it was built on the module's tables.
        engine.reset();
        module.reset();
        pelmo::clearProgramEndRequest();
    }

    // Order follows MacroCharts: food, meal, day and goals pies, then food, meal and day bars.
    MacroCharts charts() {
        return {&foodPieChart,  &mealPieChart,  &dayPieChart, &goalsPieChart,
                &foodBarsChart, &mealBarsChart, &dayBarsChart};
    }

    // After posting, the new row's Key goes to the host, which is how the engine is told whose
    // goals to read.
    void addPerson(const QString& name, const Goals& goals = {}) {
        db::Table& people = module->PersonDB;
        people.append();
        people.setValue("Person", name);
        set(people, "Protein_g", goals.protein);
        set(people, "Carbohydrates_g", goals.carbs);
        set(people, "Fat_Total_Lipids_g", goals.fat);
        people.post();
        host.personKey = people.fieldByName("Key").asString();
    }
    // Links the day to the current person by name; the default date is the date addFoods stamps on
    // every food.
    void addDay(const QDate& day = QDate(2024, 3, 5)) {
        db::Table& days = module->PersonDay;
        days.append();
        days.setValue("Day", day);
        days.setValue("Person", module->PersonDB.value("Person"));
        days.post();
    }
    // n restarts at 1 on every call, so foods added by separate calls share the name "food 1" and
    // the time 08:01.
    void addFoods(std::initializer_list<Food> foods) {
        db::Table& meals = module->Meals;
        int n = 0;
        for (const Food& food : foods) {
            meals.append();
            meals.setValue("Meal", QString::fromLatin1(food.meal));
            meals.setValue("Food", QStringLiteral("food %1").arg(++n));
            meals.setValue("Time", QDateTime(QDate(2024, 3, 5), QTime(8, n)));
            set(meals, "Protein_g", food.protein);
            set(meals, "Carbohydrates_g", food.carbs);
            set(meals, "Fat_Total_Lipids_g", food.fat);
            set(meals, "Vit_C_mg", food.vitaminC);
            set(meals, "Grams_g", food.grams);
            meals.post();
        }
    }
    static void set(db::DataSet& ds, const char* column, const Value& value) {
        if (value) ds.setValue(column, *value);
    }

    // An invalid variant (a null column) becomes nullopt, so null and zero compare as different
    // values.
    static Value number(const QVariant& v) { return v.isValid() ? Value(v.toDouble()) : std::nullopt; }
    // Reads the current dxTotals row; callers must position the cursor first.
    Value totals(const char* column) { return number(module->dxTotals.value(column)); }
    // The meal names and sort keys of dxTotals in table order.
    std::vector<std::pair<QString, int>> rows() {
        std::vector<std::pair<QString, int>> out;
        memdata::MemTable& dx = module->dxTotals;
        // Leaves the dxTotals cursor at eof.
        for (dx.first(); !dx.eof(); dx.next())
            out.emplace_back(dx.value("meal").toString(), dx.value("sortKey").toInt());
        return out;
    }
    // A point without a y becomes -1, a value no expected vector holds.
    static std::vector<double> values(const chart::Series& s) {
        std::vector<double> out;
        for (const chart::Point& p : s.points())
            out.push_back(p.y.value_or(-1));
        return out;
    }

    // Declared before module, so the program folder exists when the DataModule is constructed.
    TestProgramFolder folder;
    // Installed before module too, so dialogs raised while it is constructed are captured.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    std::unique_ptr<DataModule> module;
    chart::Chart mealPieChart, dayPieChart, mealBarsChart, goalsPieChart, dayBarsChart, foodBarsChart,
        foodPieChart;
    FakeHost host;
    std::unique_ptr<TotalsEngine> engine;
};

// Presence must match first; when it doesn't, ASSERT returns from this helper before the
// dereference.
void expectValue(const Value& actual, const Value& expected, const std::string& what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-9) << what;
    }
}

} // namespace

TEST_F(TotalsEngineTest, RowsOfADay) {
    // The percent columns are plain doubles because they are never null: the all-null case expects
    // 0.
    struct Row {
        const char* meal;
        int sortKey;
        Value protein, proteinCalories, carbohydrateCalories, fatCalories;
        double proteinPercent, carbsPercent, fatPercent;
        Value vitaminC, grams;
    };
    const Value none;
    // First case: 10 g protein ×4 = 40 kcal, 20 g carbohydrate ×4 = 80, 5 g fat ×9 = 45, total
    // 165, so protein is 4000/165 ≈ 24.2 %. Fourth case: 8 and 16 kcal of 24 give 33.3 % and 66.7
    // %; Grams_g defaults to 0, as the third case shows, so the grams total is 0 + 40.
    const struct {
        const char* name;
        std::vector<Food> foods;
        std::vector<Row> rows; // without GOALS
    } cases[] = {
        {"one food of 10 g protein, 20 g carbohydrate and 5 g fat",
         {{"1 Breakfast", 10, 20, 5, 30, 100}},
         {{"1 Breakfast", 0, 10, 40, 80, 45, 4000.0 / 165, 8000.0 / 165, 4500.0 / 165, 30, 100},
          {"DAY TOTALS", DayTotalsSortKey, 10, 40, 80, 45, 4000.0 / 165, 8000.0 / 165, 4500.0 / 165, 30,
           100}}},
        {"meals ordered by name, sort keys by first meeting",
         {{"2 Lunch", 1, 0, 0, none, 50}, {"2 Lunch", 2, 0, 0, none, 60}, {"1 Breakfast", 3, 0, 0, none, 70}},
         {{"1 Breakfast", 0, 3, 12, 0, 0, 100, 0, 0, none, 70},
          {"2 Lunch", 2, 3, 12, 0, 0, 100, 0, 0, none, 110},
          {"DAY TOTALS", DayTotalsSortKey, 6, 24, 0, 0, 100, 0, 0, none, 180}}},
        {"a column null in every food stays null; Grams_g keeps its default",
         {{"3 Dinner", none, none, none, none, none}, {"3 Dinner", none, none, none, none, none}},
         {{"3 Dinner", 0, none, none, none, none, 0, 0, 0, none, 0},
          {"DAY TOTALS", DayTotalsSortKey, none, none, none, none, 0, 0, 0, none, 0}}},
        {"nulls are skipped, values summed",
         {{"1 Breakfast", none, 4, none, 12.5, none}, {"1 Breakfast", 2, none, none, none, 40}},
         {{"1 Breakfast", 0, 2, 8, 16, none, 800.0 / 24, 1600.0 / 24, 0, 12.5, 40},
          {"DAY TOTALS", DayTotalsSortKey, 2, 8, 16, none, 800.0 / 24, 1600.0 / 24, 0, 12.5, 40}}},
    };
    // One person for all cases; each case adds a newer day that becomes current, so its expected
    // rows hold none of the earlier cases' meals.
    addPerson("Ann", {150, 200, 50});
    int day = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addDay(QDate(2024, 1, 1).addDays(++day));
        // One food per addFoods call.
        for (const Food& f : c.foods)
            addFoods({f});
        engine->Dototals();

        std::vector<std::pair<QString, int>> expectedOrder;
        for (const Row& r : c.rows)
            expectedOrder.emplace_back(r.meal, r.sortKey);
        // GOALS always comes last with GoalsSortKey; its values are checked by the next test.
        expectedOrder.emplace_back("GOALS", GoalsSortKey);
        EXPECT_EQ(rows(), expectedOrder);

        memdata::MemTable& dx = module->dxTotals;
        // Walks the rows in expected order; the GOALS row's values are not checked here.
        dx.first();
        for (const Row& r : c.rows) {
            const std::string row = r.meal;
            expectValue(totals("Protein_g"), r.protein, row + " protein");
            expectValue(totals("Protein_Calories"), r.proteinCalories, row + " protein kcal");
            expectValue(totals("Carbohydrate_Calories"), r.carbohydrateCalories, row + " carbohydrate kcal");
            expectValue(totals("Fat_Calories"), r.fatCalories, row + " fat kcal");
            expectValue(totals("Protein_Percent"), r.proteinPercent, row + " protein %");
            expectValue(totals("Carbohydrates_Percent"), r.carbsPercent, row + " carbohydrate %");
            expectValue(totals("Fat_Total_Lipids_percent"), r.fatPercent, row + " fat %");
            expectValue(totals("Vit_C_mg"), r.vitaminC, row + " vitamin C");
            expectValue(totals("Grams_g"), r.grams, row + " grams");
            dx.next();
        }
        // No case may raise a dialog.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    }
}

TEST_F(TotalsEngineTest, GoalsRowHoldsThePersonsGoalsAndNoGrams) {
    const struct {
        const char* name;
        Goals goals;
        // With goals of 150, 200 and 50 g: 600 + 800 + 450 = 1850 kcal, protein 60000/1850 ≈ 32.4
        // %, fat 45000/1850 ≈ 24.3 %. Without goals every kcal and percent is 0, not null.
        double proteinCalories, carbohydrateCalories, fatCalories, proteinPercent, fatPercent;
    } cases[] = {
        {"goals", {150, 200, 50}, 600, 800, 450, 60000.0 / 1850, 45000.0 / 1850},
        {"no goals", {}, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds its own person and day, so the second case reads only that person's empty
        // goals.
        addPerson(c.name, c.goals);
        addDay();
        addFoods({{"1 Breakfast", 1, 1, 1, std::nullopt, 10}});
        engine->Dototals();
        ASSERT_TRUE(module->dxTotals.locate("meal", "GOALS"));
        expectValue(totals("Protein_g"), c.goals.protein, "protein goal");
        expectValue(totals("Fat_Total_Lipids_g"), c.goals.fat, "fat goal");
        // The GOALS row carries neither grams nor a glycemic index.
        expectValue(totals("Grams_g"), std::nullopt, "grams");
        expectValue(totals("Glycemic_Index"), std::nullopt, "glycemic index");
        expectValue(totals("Protein_Calories"), c.proteinCalories, "protein kcal");
        expectValue(totals("Carbohydrate_Calories"), c.carbohydrateCalories, "carbohydrate kcal");
        expectValue(totals("Fat_Calories"), c.fatCalories, "fat kcal");
        expectValue(totals("Protein_Percent"), c.proteinPercent, "protein %");
        expectValue(totals("Fat_Total_Lipids_percent"), c.fatPercent, "fat %");
    }
}

TEST_F(TotalsEngineTest, DayOfAPersonWhoIsGoneGetsNoGoals) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100}});
    // The day now names a person key that no row has, while Ann (with goals) stays current.
    db::Table& days = module->PersonDay;
    // With the master link off, the day row can be located and edited without the current person
    // filtering it.
    days.setMasterLinkEnabled(false);
    ASSERT_TRUE(days.locate("Person", "Ann"));
    days.edit();
    // 4242 is a key no person row has.
    days.setValue("PersonKey", 4242);
    days.post();

    engine->Dototals();
    // The failed lookup raises exactly this one message, naming the day's Person.
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not find Ann in the current database."});
    ASSERT_TRUE(module->dxTotals.locate("meal", "GOALS"));
    expectValue(totals("Protein_g"), std::nullopt, "protein goal");
    expectValue(totals("Protein_Calories"), 0, "protein kcal");
    // The failed lookup leaves PersonDB on Ann.
    EXPECT_EQ(module->PersonDB.value("Person").toString(), "Ann");
}

TEST_F(TotalsEngineTest, EmptyDayEmptiesTheTotalsAndClearsTheChartsKeepingTheirTitles) {
    addPerson("Ann", {150, 200, 50});
    addDay(QDate(2024, 3, 4));
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100}});
    engine->Dototals();
    ASSERT_FALSE(engine->dayPieSeries().points().empty());
    // Kept to show that emptying the day leaves the chart title untouched.
    const QStringList title = dayPieChart.title().text;

    addDay(QDate(2024, 3, 5)); // the newest day, now current, has no foods
    engine->Dototals();
    // No rows at all, not even DAY TOTALS or GOALS.
    EXPECT_EQ(module->dxTotals.recordCount(), 0);
    // All ten series, the goals series included, are emptied.
    for (chart::Series* s :
         {&engine->currentMealPieSeries(), &engine->currentFoodPieSeries(), &engine->dayPieSeries(),
          &engine->goalsPieSeries(), &engine->currentFoodBarsSeries(), &engine->currentMealBarsSeries(),
          &engine->dayBarsSeries(), &engine->currentFoodBarsGoalsSeries(),
          &engine->currentMealBarsGoalsSeries(), &engine->dayBarsGoalsSeries()})
        EXPECT_EQ(s->count(), 0) << s->name().toStdString();
    EXPECT_EQ(dayPieChart.title().text, title);
}

TEST_F(TotalsEngineTest, IdleWhileSuppressedOrHidden) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100}});
    const struct {
        const char* name;
        int suppress;
        bool bottomShown, piesShown;
        // True when RefreshMeals is expected to draw nothing.
        bool refreshIdle;
    } cases[] = {
        {"SuppressTotals = 1", 1, true, true, true},
        {"bottom panel hidden", 0, false, true, false},
        {"pies hidden", 0, false, false, true},
    };
    // SuppressTotals carries over between cases until the second case sets it back to 0. A hidden
    // bottom panel idles Dototals even with the pies shown, while RefreshMeals still draws the
    // three food bars; with the pies hidden too, both idle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        module->SuppressTotals = c.suppress;
        host.bottomShown = c.bottomShown;
        host.piesShown = c.piesShown;
        // With dxTotals closed, the check below shows Dototals never reopens it, even after three
        // calls.
        module->dxTotals.close();
        for (int i = 0; i < 3; ++i)
            engine->Dototals();
        EXPECT_FALSE(module->dxTotals.active());
        EXPECT_EQ(engine->dayPieSeries().count(), 0);
        engine->RefreshMeals();
        EXPECT_EQ(engine->currentFoodBarsSeries().count(), c.refreshIdle ? 0 : 3);
        // Cleared so the next case's count starts from 0.
        engine->currentFoodBarsSeries().clear();
        // No case ever begins a grid update.
        EXPECT_EQ(host.begun, 0);
    }
}

TEST_F(TotalsEngineTest, ChartsInKilocaloriesAndGrams) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100}, {"2 Lunch", 1, 2, 3, std::nullopt, 100}});
    const struct {
        MacroUnit unit;
        const char* suffix;
        double p, c, f; // kcal per gram
    } cases[] = {{MacroUnit::Kilocalories, " kcal", 4, 4, 9}, {MacroUnit::Grams, " g", 1, 1, 1}};
    // The food and meal series follow the current Meals row, so Breakfast is made current before
    // each run; the day series sum both meals: 10 + 1, 20 + 2 and 5 + 3 g.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        host.unit = c.unit;
        ASSERT_TRUE(module->Meals.locate("Meal", "1 Breakfast"));
        engine->Dototals();
        const std::vector<double> food{10 * c.p, 20 * c.c, 5 * c.f};
        EXPECT_EQ(values(engine->currentFoodPieSeries()), food);
        EXPECT_EQ(values(engine->currentFoodBarsSeries()), food);
        EXPECT_EQ(values(engine->currentMealPieSeries()), food);
        EXPECT_EQ(values(engine->currentMealBarsSeries()), food);
        const std::vector<double> day{11 * c.p, 22 * c.c, 8 * c.f};
        EXPECT_EQ(values(engine->dayPieSeries()), day);
        EXPECT_EQ(values(engine->dayBarsSeries()), day);
        // All four goals series carry the person's goals in the chosen unit, e.g. 600, 800, 450 in
        // kcal.
        const std::vector<double> goals{150 * c.p, 200 * c.c, 50 * c.f};
        for (chart::Series* s : {&engine->goalsPieSeries(), &engine->currentFoodBarsGoalsSeries(),
                                 &engine->currentMealBarsGoalsSeries(), &engine->dayBarsGoalsSeries()})
            EXPECT_EQ(values(*s), goals) << s->name().toStdString();

        EXPECT_EQ(foodPieChart.title().text, QStringList{QString("Current Food") + c.suffix});
        EXPECT_EQ(foodBarsChart.title().text, QStringList{QString("Current Food") + c.suffix});
        EXPECT_EQ(mealPieChart.title().text, QStringList{QString("1 Breakfast") + c.suffix});
        EXPECT_EQ(mealBarsChart.title().text, QStringList{QString("1 Breakfast") + c.suffix});
        EXPECT_EQ(dayPieChart.title().text, QStringList{QString("Day Totals") + c.suffix});
        EXPECT_EQ(dayBarsChart.title().text, QStringList{QString("Day Totals") + c.suffix});
        EXPECT_EQ(goalsPieChart.title().text, QStringList{QString("Goals") + c.suffix});
    }
    // Labels and colours are checked on the last case, the grams one.
    const chart::Series& mealPie = engine->currentMealPieSeries();
    EXPECT_EQ(mealPie.points()[0].label, "Protein");
    EXPECT_EQ(mealPie.points()[1].label, "Carbs");
    EXPECT_EQ(mealPie.points()[2].label, "Fat");
    EXPECT_EQ(mealPie.pointColour(0), QColor(255, 0, 0));
    EXPECT_EQ(mealPie.pointColour(1), QColor(0, 128, 0));
    EXPECT_EQ(mealPie.pointColour(2), QColor(255, 255, 0));
    // The goals bars label their third point "Fats" where the pie says "Fat".
    EXPECT_EQ(engine->currentMealBarsGoalsSeries().points()[2].label, "Fats");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engine->currentFoodBarsGoalsSeries().pointColour(i), QColor(0, 255, 0));
}

TEST_F(TotalsEngineTest, KeepsTheCurrentFoodAndMakesItsMealRowCurrent) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100},
              {"2 Lunch", 0, 0, 0, std::nullopt, 100},
              {"3 Dinner", 1, 1, 1, std::nullopt, 1}});
    // Lunch's food has zero protein, carbohydrate and fat.
    ASSERT_TRUE(module->Meals.locate("Meal", "2 Lunch"));
    const auto food = module->Meals.bookmark();

    engine->Dototals();
    // Dototals moves over Meals while summing but returns to the bookmarked food and re-enables
    // controls on both tables.
    EXPECT_EQ(module->Meals.bookmark(), food);
    EXPECT_FALSE(module->Meals.controlsDisabled());
    EXPECT_FALSE(module->dxTotals.controlsDisabled());
    // dxTotals is left on the meal row of the current food.
    EXPECT_EQ(module->dxTotals.value("meal").toString(), "2 Lunch");
    EXPECT_EQ(engine->currentFoodPieSeries().count(), 0)
        << "a food without protein, carbohydrate and fat has no pie";
    // The bars still draw three zero points where the pie draws none.
    EXPECT_EQ(values(engine->currentFoodBarsSeries()), (std::vector<double>{0, 0, 0}));
    // Each run makes one paired begin/end and one autosize, and leaves no override cursor.
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.autoSized, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TotalsEngineTest, AnErrorReachesTheCallerWithEverythingRestored) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    addFoods({{"1 Breakfast", 10, 20, 5, std::nullopt, 100}, {"2 Lunch", 1, 1, 1, std::nullopt, 100}});
    ASSERT_TRUE(module->Meals.locate("Meal", "2 Lunch"));
    const auto food = module->Meals.bookmark();
    // A totals table without one of the block's columns cannot take the sums.
    std::vector<db::FieldDef> defs = module->dxTotals.fieldDefs();
    // Sucrose_g is one of the columns the engine sums, so with it and RecId gone, Dototals throws.
    std::erase_if(defs, [](const db::FieldDef& d) { return d.name == "Sucrose_g" || d.name == "RecId"; });
    module->dxTotals.setFieldDefs(defs);

    // The db::Error reaches the caller.
    EXPECT_THROW(engine->Dototals(), db::Error);
    EXPECT_EQ(module->Meals.bookmark(), food);
    EXPECT_FALSE(module->Meals.controlsDisabled());
    EXPECT_FALSE(module->dxTotals.controlsDisabled());
    // End still runs after the throw, while the autosize is never reached.
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.autoSized, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Lunch's 1 g of each macro gives 4, 4 and 9 kcal in the current-food bars despite the
    // failure.
    EXPECT_EQ(values(engine->currentFoodBarsSeries()), (std::vector<double>{4, 4, 9}))
        << "the current food is still drawn";
}

TEST_F(TotalsEngineTest, TheDataModuleRebuildsTheTotalsItShowsFromItsOwnEventsAndOnlyThose) {
    addPerson("Ann", {150, 200, 50});
    addDay();
    // The test's engine is dropped so only the module's own engine reacts to events.
    engine.reset();
    // The module's engine exists only while this subscription is held.
    db::Subscription shown = module->dayTotals.show(charts(), host);
    ASSERT_TRUE(module->dayTotals.engine());
    // The rows' sort keys are pinned by RowsOfADay; here only which rows there are.
    const auto dayRows = [](std::initializer_list<const char*> meals) {
        QStringList out;
        for (const char* meal : meals)
            out << meal;
        return out << "DAY TOTALS" << "GOALS";
    };
    const auto rows = [this] {
        QStringList out;
        for (const auto& row : this->rows())
            out << row.first;
        return out;
    };

    // No window asks: the meal row's post rebuilds the rows and draws the day's pie.
    addFoods({{"1 Breakfast", 10, 20, 5, 30, 100}});
    EXPECT_EQ(rows(), dayRows({"1 Breakfast"}));
    EXPECT_EQ(values(module->dayTotals.engine()->dayPieSeries()), (std::vector<double>{40, 80, 45}));

    {
        // While the guard is held, posts rebuild nothing, and releasing it triggers no rebuild
        // either.
        const pelmo::events::SuppressTotalsGuard idle(*module);
        addFoods({{"2 Lunch", 1, 1, 1, 0, 10}});
    }
    EXPECT_EQ(rows(), dayRows({"1 Breakfast"})) << "held: nothing rebuilt";
    module->Meals.first(); // a meal row's scroll is no rebuild either
    EXPECT_EQ(rows(), dayRows({"1 Breakfast"}));

    // An edit posted on a meal row rebuilds, now including the Lunch row posted under the guard.
    module->Meals.edit();
    module->Meals.setValue("Protein_g", 11.0);
    module->Meals.post();
    EXPECT_EQ(rows(), dayRows({"1 Breakfast", "2 Lunch"}));

    // Once the window stops showing them, the events leave the totals alone.
    shown.reset();
    EXPECT_FALSE(module->dayTotals.engine());
    // A post after that leaves the rows as they were.
    addFoods({{"3 Dinner", 1, 1, 1, 0, 10}});
    EXPECT_EQ(rows(), dayRows({"1 Breakfast", "2 Lunch"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}
