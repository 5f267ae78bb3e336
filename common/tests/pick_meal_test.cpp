/*
 * Tests adding foods, favorites and recipes to a day's meals, both through the free function
 * addToMeal and through PickMealDialog. The MealDayTest fixture supplies the data module, a main
 * window with change counters, a host and scripted dialogs, and FakePanel provides the amount,
 * base amount, unit and macros a food panel would give. Each addition is checked for its outcome,
 * the messages shown, the rows written to Meals and their scaled nutrients. It is also checked for
 * releasing the totals suppression, bulk-change count and disabled controls it held. BrokenMeals
 * makes Meals' events throw, and the dialog tests cover meal and time choice, Enter, typed times
 * and the ways of leaving.
 */
#include "testsupport/meal_day_fixture.h"

#include "common/pick_meal.h"
#include "schema/nutrients.h"
#include "testsupport/child.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <cmath>
#include <functional>

using pelmo::common::addToMeal;
using pelmo::common::MealAddition;
using pelmo::common::MealSource;
using pelmo::test::child;
using Outcome = pelmo::common::MealAddResult::Outcome;

namespace {

// Exact text of the duplicate-entry refusal, carriage returns and trailing blank included, since
// the log is compared string for string.
const QString SameEntryMessage = QStringLiteral(
    "There is already an entry which is the same \rtype of food as this one in this meal.\rYou can only have "
    "one food type entry per\r meal per time. If you require a different \ramount of this food, then use the "
    "Recalc Box \ron the main meals screen. ");

class PickMealTest : public pelmo::test::MealDayTest {
protected:
    // A FoodDB addition for the given meal and time, reading its amounts from the test's panel.
    MealAddition fromFoodDB(const QString& meal, const QTime& time) {
        return {MealSource::FoodDB, meal, time, &panel};
    }
    // Reads a column of the current Meals row, which after an addition or a locate is the row
    // under test.
    double mealValue(const char* column) { return data.Meals.fieldByName(column).asFloat(); }
    bool mealNull(const char* column) { return data.Meals.fieldByName(column).isNull(); }
    // Every later check also wants the totals engine, the grids and Meals released again.
    void expectReleased() {
        // Zero counts here mean every increment made by addToMeal was undone, whatever the
        // outcome.
        EXPECT_EQ(data.SuppressTotals, 0);
        EXPECT_EQ(mainWindow.bulkChanges, 0);
        EXPECT_FALSE(data.Meals.controlsDisabled());
        EXPECT_FALSE(data.RecipeDet.controlsDisabled());
    }
    // A recipe with its totals (as the recipe chest keeps them) and servings.
    void addRecipe(const QString& name, const QVariant& servings, std::map<QString, QVariant> totals) {
        // Name and servings are written into the same row as the totals, then the row is appended
        // to Recipe.
        totals["Recipe_Name"] = name;
        totals["Servings"] = servings;
        writeRow(data.Recipe, totals, true);
    }

    pelmo::test::FakePanel panel;
};

TEST_F(PickMealTest, OneFoodPerMealAndTimeWhateverTheCaseOfItsName) {
    const QString food = data.canusda.fieldByName("Food").asString();
    // One lunch row at noon whose food name is upper-cased, so the cases show food names are
    // matched regardless of case.
    writeRow(data.Meals,
             {{"Meal", "2 Lunch"},
              {"Time", QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0), Qt::UTC)},
              {"Day", QDate(2024, 3, 5)},
              {"Food", food.toUpper()},
              {"Amount", 1.0}},
             true);
    struct Case {
        const char* meal;
        QTime time;
        double amount;
        bool refused;
    };
    // Only the same meal name and the same time is refused, whatever the amount; a minute later, a
    // differently cased meal name or another meal is accepted.
    const Case cases[] = {
        {"2 Lunch", QTime(12, 0), 1, true},
        {"2 Lunch", QTime(12, 0), 3, true}, // another amount is still the same entry
        {"2 Lunch", QTime(12, 1), 1, false},
        {"2 lunch", QTime(12, 0), 1, false},
        {"1 Breakfast", QTime(12, 0), 1, false},
    };
    // Expected Meals row count: the row written above, plus one for each accepted case.
    int rows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.meal) + " " + c.time.toString().toStdString());
        dialogs.clearLog();
        panel.amountValue = c.amount;
        // The panel amount changes per case to show the amount plays no part in the duplicate
        // check.
        const auto result = addToMeal(data, fromFoodDB(c.meal, c.time));
        EXPECT_EQ(result.outcome, c.refused ? Outcome::Refused : Outcome::Completed);
        EXPECT_EQ(dialogs.texts(), c.refused ? QStringList{SameEntryMessage} : QStringList{});
        if (!c.refused) ++rows;
        EXPECT_EQ(data.Meals.recordCount(), rows);
        expectReleased();
    }
}

// The stored row holds the nutrients of the base amount: an addition scales them, except the
// food's index, and the derived columns follow the stored macros.
TEST_F(PickMealTest, FoodsAndFavoritesAreScaledByAmountOverBaseAmount) {
    // One food row used by both sources; Water_g is null to check that null nutrients stay null
    // rather than becoming zero.
    const std::map<QString, QVariant> values = {
        {"Food", "Test Oats"},
        {"Food_Group", "cereal"},
        {"Food_Code", 4711},
        {"Source", "CUSTOM"},
        {"Amount", 1.0},
        {"Unit", "cup"},
        {"Grams_g", 100.0},
        {"Protein_g", 10.0},
        {"Fat_Total_Lipids_g", 5.0},
        {"Carbohydrates_g", 20.0},
        {"Fibre_Total_Diet_g", 4.0},
        {"Glycemic_Index", 50.0},
        {"Calcium_mg", 10.0},
        {"Magnesium_mg", 10.0},
        {"Phosphorus_mg", 100.0},
        {"Potassium_mg", 100.0},
        {"Sitosterol_Beta_mg", 3.0},
        {"Water_g", QVariant()},
    };
    struct Case {
        MealSource source;
        db::DataSet* rows;
        bool append;
        const char* meal;
    };
    // canusda's current row is overwritten while Favorites gets a new row; each source goes to its
    // own meal so the later locate finds its row.
    const Case cases[] = {
        {MealSource::FoodDB, &data.canusda, false, "1 Breakfast"},
        {MealSource::Favorites, &data.Favorites, true, "2 Lunch"},
    };
    // Amount 2 over base 1 gives a ratio of 2; the panel's protein, fat and carbohydrate are
    // stored as given, not scaled.
    panel.amountValue = 2;
    panel.base = 1;
    panel.unitText = "bowl";
    panel.proteinValue = 20.12;
    panel.fatValue = 10.5;
    panel.carbsValue = 40.25;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meal);
        writeRow(*c.rows, values, c.append);
        // dototals counts totals rebuilds; captured so exactly one per addition can be checked.
        const int totals = mainWindow.dototals;
        const auto result = addToMeal(data, {c.source, c.meal, QTime(8, 15), &panel});
        ASSERT_EQ(result.outcome, Outcome::Completed) << dialogs.texts().join("\n").toStdString();
        EXPECT_TRUE(dialogs.texts().isEmpty());
        expectReleased();
        EXPECT_EQ(mainWindow.dototals, totals + 1) << "the addition rebuilds the totals, once";

        ASSERT_TRUE(data.Meals.locate("Meal", c.meal));
        const db::DataSet& source = *c.rows;
        // Left out of the ratio loop: the three macros come from the panel, the glycemic index is
        // kept as is, and the other three are derived from stored values.
        const QSet<QString> own = {"Protein_g",          "Fat_Total_Lipids_g", "Carbohydrates_g",
                                   "Glycemic_Index",     "Glycemic_Load",      "Atkins_Carbs",
                                   "Pot_Renal_Acid_Load"};
        // Every other nutrient must be the source value times 2, or null where the source is null.
        for (const pelmo::NutrientInfo& n : pelmo::nutrientBlock()) {
            if (own.contains(n.name)) continue;
            const db::Field& from = source.fieldByName(n.name);
            if (from.isNull())
                EXPECT_TRUE(mealNull(n.name)) << n.name;
            else
                EXPECT_DOUBLE_EQ(mealValue(n.name), from.asFloat() * 2) << n.name;
        }
        // Sitosterol 3 times the ratio 2 gives 6.
        EXPECT_DOUBLE_EQ(mealValue("Sitosterol_Beta_mg"), 6);
        EXPECT_DOUBLE_EQ(mealValue("Protein_g"), 20.12);
        EXPECT_DOUBLE_EQ(mealValue("Fat_Total_Lipids_g"), 10.5);
        EXPECT_DOUBLE_EQ(mealValue("Carbohydrates_g"), 40.25);
        EXPECT_DOUBLE_EQ(mealValue("Glycemic_Index"), 50);
        // Atkins carbs are carbohydrate minus doubled fibre, 40.25 - 8 = 32.25; the glycemic load
        // is that times the index 50 over 100, 16.125.
        EXPECT_DOUBLE_EQ(mealValue("Atkins_Carbs"), 40.25 - 8);
        EXPECT_DOUBLE_EQ(mealValue("Glycemic_Load"), (40.25 - 8) * 50 / 100);
        // Uses the panel protein 20.12 and the doubled mineral values 200, 200, 20 and 20 with the
        // weights shown.
        EXPECT_NEAR(mealValue("Pot_Renal_Acid_Load"),
                    0.49 * 20.12 + 0.037 * 200 - 0.021 * 200 - 0.026 * 20 - 0.013 * 20, 1e-9);
        EXPECT_DOUBLE_EQ(mealValue("Amount"), 2);
        EXPECT_EQ(data.Meals.fieldByName("Unit").asString(), "bowl");
        EXPECT_EQ(data.Meals.fieldByName("Food").asString(), "Test Oats");
        EXPECT_EQ(data.Meals.fieldByName("Food_Code").asInteger(), 4711);
        // Person and day come from the fixture's current day; the stored time joins that day's
        // date with the chosen 8:15.
        EXPECT_EQ(data.Meals.fieldByName("Person").asString(), "Ann");
        EXPECT_EQ(data.Meals.fieldByName("Day").asDate(), QDate(2024, 3, 5));
        EXPECT_EQ(data.Meals.fieldByName("Time").asDateTime().date(), QDate(2024, 3, 5));
        EXPECT_EQ(data.Meals.fieldByName("Time").asDateTime().time(), QTime(8, 15));
    }
}

TEST_F(PickMealTest, ARecipeServingIsOneRowAndNeverADuplicate) {
    // Four servings, so one serving should be a quarter of each total.
    addRecipe("Stew", 4.0,
              {{"Grams_g", 400.0},
               {"Protein_g", 40.0},
               {"Carbohydrates_g", 80.0},
               {"Fibre_Total_Diet_g", 8.0},
               {"Glycemic_Load", 36.0},
               {"Sitosterol_Beta_mg", 4.0}});
    // Added twice to the same meal and time, and both are accepted: the duplicate refusal does not
    // apply to a recipe serving.
    for (int repeat = 0; repeat < 2; ++repeat) {
        const auto result = addToMeal(data, {MealSource::Recipe, "3 Dinner", QTime(18, 0), nullptr});
        ASSERT_EQ(result.outcome, Outcome::Completed) << dialogs.texts().join("\n").toStdString();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(mealRows(), QStringList({"3 Dinner|18:00:00|Recipe: Stew", "3 Dinner|18:00:00|Recipe: Stew"}));
    // The source label and the Serving(s) unit mark a recipe serving row.
    EXPECT_EQ(data.Meals.fieldByName("Source").asString(), "Recipe 14.6");
    EXPECT_EQ(data.Meals.fieldByName("Unit").asString(), "Serving(s)");
    EXPECT_DOUBLE_EQ(mealValue("Amount"), 1);
    // Each value is its total over 4 servings: 400 grams gives 100, 80 carbohydrate gives 20, and
    // 4 sitosterol gives 1.
    EXPECT_DOUBLE_EQ(mealValue("Grams_g"), 100);
    EXPECT_DOUBLE_EQ(mealValue("Carbohydrates_g"), 20);
    EXPECT_DOUBLE_EQ(mealValue("Sitosterol_Beta_mg"), 1);
    // The index that gives back a quarter of the recipe's load.
    EXPECT_DOUBLE_EQ(mealValue("Glycemic_Index"), 50);
    // Load 36 over 4 servings is 9; net carbohydrate per serving is 20 - 2 = 18, and 9 * 100 / 18
    // = 50 is the index checked above.
    EXPECT_DOUBLE_EQ(mealValue("Glycemic_Load"), 9);
    expectReleased();
}

TEST_F(PickMealTest, RecipeIndexStaysNullWithoutNetCarbohydrate) {
    struct Case {
        const char* name;
        std::map<QString, QVariant> totals;
    };
    // Each case lacks what the index needs: carbohydrate equal to fibre leaves no net
    // carbohydrate, the load is missing, or there is no carbohydrate at all.
    const Case cases[] = {
        {"Fibre only", {{"Carbohydrates_g", 8.0}, {"Fibre_Total_Diet_g", 8.0}, {"Glycemic_Load", 5.0}}},
        {"No load", {{"Carbohydrates_g", 8.0}, {"Fibre_Total_Diet_g", 2.0}, {"Glycemic_Load", QVariant()}}},
        {"No carbohydrate", {{"Carbohydrates_g", 0.0}, {"Fibre_Total_Diet_g", 0.0}, {"Glycemic_Load", 5.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addRecipe(c.name, 1.0, c.totals);
        ASSERT_EQ(addToMeal(data, {MealSource::Recipe, "3 Dinner", QTime(19, 0), nullptr}).outcome,
                  Outcome::Completed);
        EXPECT_TRUE(mealNull("Glycemic_Index"));
        // The load must stay finite, so no division by a zero net carbohydrate reaches it.
        EXPECT_TRUE(std::isfinite(mealValue("Glycemic_Load")));
    }
}

TEST_F(PickMealTest, EveryIngredientOfARecipeBecomesItsOwnServingRow) {
    // Two servings and no totals; RecipeAll takes its rows from the ingredients in RecipeDet
    // instead.
    addRecipe("Salad", 2.0, {});
    struct Ingredient {
        const char* food;
        QVariant amount;
        const char* unit;
        double grams;
    };
    const Ingredient ingredients[] = {
        {"Lettuce", 2.0, "head", 300},
        {"Oil", 4.0, "tbsp", 54},
        {"Salt", QVariant(), "pinch", 1},
    };
    // Ingredients appended to RecipeDet; Salt has no amount, to check that a null amount survives
    // the division.
    for (const Ingredient& i : ingredients)
        writeRow(data.RecipeDet,
                 {{"Food", i.food},
                  {"Amount", i.amount},
                  {"Unit", i.unit},
                  {"Source", "USDA 20"},
                  {"Grams_g", i.grams},
                  {"Glycemic_Index", 30.0}},
                 true);
    const auto result = addToMeal(data, {MealSource::RecipeAll, "3 Dinner", QTime(18, 0), nullptr});
    ASSERT_EQ(result.outcome, Outcome::Completed) << dialogs.texts().join("\n").toStdString();
    // One Meals row per ingredient, each keeping its own food, unit, source and glycemic index.
    EXPECT_EQ(result.rowsAdded, 3);
    EXPECT_EQ(mealRows(),
              QStringList({"3 Dinner|18:00:00|Lettuce", "3 Dinner|18:00:00|Oil", "3 Dinner|18:00:00|Salt"}));
    for (const Ingredient& i : ingredients) {
        SCOPED_TRACE(i.food);
        ASSERT_TRUE(data.Meals.locate("Food", i.food));
        EXPECT_EQ(data.Meals.fieldByName("Unit").asString(), i.unit);
        EXPECT_EQ(data.Meals.fieldByName("Source").asString(), "USDA 20");
        // Grams and amounts are each divided by the recipe's 2 servings, so 300 grams of lettuce
        // becomes 150.
        EXPECT_DOUBLE_EQ(mealValue("Grams_g"), i.grams / 2);
        EXPECT_DOUBLE_EQ(mealValue("Glycemic_Index"), 30);
        // A null ingredient amount stays null rather than being divided into zero.
        if (i.amount.isNull())
            EXPECT_TRUE(mealNull("Amount"));
        else
            EXPECT_DOUBLE_EQ(mealValue("Amount"), i.amount.toDouble() / 2);
    }
    expectReleased();
}

// Every refusal says why, leaves the meals as they were and releases what it held.
TEST_F(PickMealTest, RefusalsAddNothing) {
    const QString servingsMessage =
        "The Number of Servings field is either blank or zero.\rYou must input the number of servings before "
        "adding this recipe to a meal.";
    const QString negativeServings =
        "The Number of Servings field is less than zero.\rYou must input a number of servings greater than zero "
        "before adding this recipe to a meal.";
    // Shared by the typed zero and negative amounts; the zero base amount gives the same wording.
    const QString zeroAmount = "ERROR The food's AMOUNT cannot be zero. Try increasing the Amount in the Quick "
                               "Recalc boxes in the foods database window.";
    struct Case {
        const char* name;
        std::function<void()> setUp;
        MealSource source;
        QString meal;
        QString message;
    };
    // Each case changes one thing from the fixture's valid state: the panel's base or amount, the
    // meal name, a recipe's servings, or a person with no day.
    const Case cases[] = {
        {"zero base amount", [&] { panel.base = 0; }, MealSource::FoodDB, "1 Breakfast",
         "ERROR The food's AMOUNT cannot be zero. Try increasing the Amount in the Quick Recalc boxes in the "
         "foods database window."},
        {"empty meal name", [] {}, MealSource::FoodDB, "", "Please pick a meal name first."},
        {"blank meal name", [] {}, MealSource::FoodDB, "   ", "Please pick a meal name first."},
        {"placeholder", [] {}, MealSource::Favorites, "Enter Meal Name!", "Please pick a meal name first."},
        {"day totals", [] {}, MealSource::FoodDB, "DAY TOTALS",
         "\"DAY TOTALS\" is the name of a totals row and cannot be used as a meal name."},
        {"goals", [] {}, MealSource::Recipe, "goals",
         "\"goals\" is the name of a totals row and cannot be used as a meal name."},
        {"no servings",
         [&] {
             // Null servings gives the same message as zero servings.
             addRecipe("Soup", QVariant(), {{"Grams_g", 10.0}});
         },
         MealSource::Recipe, "3 Dinner", servingsMessage},
        {"zero servings",
         [&] {
             // Zero servings is refused for RecipeAll too, before any ingredient is read.
             addRecipe("Soup0", 0.0, {{"Grams_g", 10.0}});
         },
         MealSource::RecipeAll, "3 Dinner", servingsMessage},
        {"negative servings, header", [&] { addRecipe("Soup-", -2.0, {{"Grams_g", 10.0}}); }, MealSource::Recipe,
         "3 Dinner", negativeServings},
        {"negative servings, ingredients", [&] { addRecipe("Soup--", -0.5, {{"Grams_g", 10.0}}); },
         MealSource::RecipeAll, "3 Dinner", negativeServings},
        {"zero amount typed", [&] { panel.amountValue = 0; }, MealSource::FoodDB, "1 Breakfast", zeroAmount},
        {"negative amount", [&] { panel.amountValue = -2; }, MealSource::Favorites, "1 Breakfast", zeroAmount},
        {"person without days", [&] { addPerson("Bob"); }, MealSource::FoodDB, "1 Breakfast",
         "There is no day to add this food to. To add a day first, do this: \r1) Close the Foods Database "
         "that "
         "you are in (Favs or Foods). \r2) Click on the \"New Day\" button (sun)\r3) Pick the person and the "
         "day "
         "and add the record.\r4) Open the Foods database and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel is reset each round, so a zero base or negative amount from one case cannot
        // reach the next.
        panel = pelmo::test::FakePanel();
        c.setUp();
        dialogs.clearLog();
        const auto result = addToMeal(data, {c.source, c.meal, QTime(9, 0), &panel});
        EXPECT_EQ(result.outcome, Outcome::Refused);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // Meals starts empty, so any written row would show here.
        EXPECT_EQ(data.Meals.recordCount(), 0);
        expectReleased();
    }
}

// Meals' events, broken on purpose by the tests below until the test ends.
class BrokenMeals : public PickMealTest {
protected:
    // Drops the throwing handler first, so the base teardown runs against Meals without it.
    void TearDown() override {
        broken.reset();
        PickMealTest::TearDown();
    }
    // Subscription of the throwing handler, reset in TearDown.
    db::Subscription broken;
};

TEST_F(BrokenMeals, AFailedPostIsReportedAndTheDialogStaysOpen) {
    // Every post to Meals throws; addToMeal reports Failed with the food name and the error text,
    // and cancels the insert so Meals is back in Browse.
    broken = data.Meals.on.beforePost.subscribe([](db::DataSet&) { throw db::Error("The disk is full"); });
    const QString food = data.canusda.fieldByName("Food").asString();
    const auto result = addToMeal(data, fromFoodDB("1 Breakfast", QTime(7, 0)));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"ERROR Could not add " + food + " to the Meals table.\rThe disk is full"});
    EXPECT_EQ(data.Meals.recordCount(), 0);
    EXPECT_EQ(data.Meals.state(), db::DataSet::State::Browse);
    expectReleased();

    // Through the dialog the same failure shows one message, keeps the dialog open and does not
    // rebuild the totals.
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    dialog.show();
    dialogs.clearLog();
    const int totals = mainWindow.dototals;
    child<QPushButton>(dialog, "cxButton2")->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(mainWindow.dototals, totals);
}

TEST_F(BrokenMeals, AnErrorMidRowLeavesNoRowBehind) {
    // An error thrown just after the insert starts is not caught by addToMeal but passed on; the
    // half-made row is still cancelled and everything released.
    broken =
        data.Meals.on.afterInsert.subscribe([](db::DataSet&) { throw db::Error("The index is damaged"); });
    EXPECT_THROW(addToMeal(data, fromFoodDB("1 Breakfast", QTime(7, 0))), db::Error);
    EXPECT_EQ(data.Meals.state(), db::DataSet::State::Browse);
    EXPECT_EQ(data.Meals.recordCount(), 0);
    expectReleased();

    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    dialog.show();
    // The dialog catches it, shows only the error's text and stays open.
    child<QPushButton>(dialog, "cxButton2")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"The index is damaged"});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(PickMealTest, DialogOffersTheCurrentMealOrTheFirstNameAtSeven) {
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    // The time set before show is replaced on show: with no meal yet, the dialog offers the first
    // meal name at 7:00.
    child<QTimeEdit>(dialog, "cxTimeEdit1")->setTime(QTime(15, 45));
    dialog.show();
    EXPECT_EQ(child<QLabel>(dialog, "Label7")->text(), data.canusda.fieldByName("Food").asString());
    EXPECT_EQ(child<QLabel>(dialog, "DBText1")->text(), "Ann");
    EXPECT_EQ(child<QComboBox>(dialog, "cxComboBox1")->currentText(), "1 Breakfast");
    EXPECT_EQ(child<QComboBox>(dialog, "cxComboBox1")->count(), 4);
    EXPECT_EQ(child<QTimeEdit>(dialog, "cxTimeEdit1")->time(), QTime(7, 0));

    // Cancel adds nothing and leaves the totals engine as it was.
    data.SuppressTotals = 0;
    child<QPushButton>(dialog, "cxButton1")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(data.Meals.recordCount(), 0);
    EXPECT_EQ(data.SuppressTotals, 0);

    dialog.show();
    child<QComboBox>(dialog, "cxComboBox1")->setEditText("3 Dinner");
    child<QTimeEdit>(dialog, "cxTimeEdit1")->setTime(QTime(18, 30));
    const int totals = mainWindow.dototals;
    child<QPushButton>(dialog, "cxButton2")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(mainWindow.dototals, totals + 1);
    EXPECT_EQ(mealRows(), QStringList{"3 Dinner|18:30:00|" + data.canusda.fieldByName("Food").asString()});

    // After an addition the dialog offers that row's meal and time; for RecipeAll the food label
    // reads all ingredients.
    dialog.forSource(MealSource::RecipeAll);
    // With 24-hour and seconds set on the host, the time box switches to HH:mm:ss when shown.
    host.use24Hour = host.showSeconds = true;
    dialog.show();
    EXPECT_EQ(child<QComboBox>(dialog, "cxComboBox1")->currentText(), "3 Dinner");
    EXPECT_EQ(child<QTimeEdit>(dialog, "cxTimeEdit1")->time(), QTime(18, 30));
    EXPECT_EQ(child<QTimeEdit>(dialog, "cxTimeEdit1")->displayFormat(), "HH:mm:ss")
        << "as the meal grid shows times";
    EXPECT_EQ(child<QLabel>(dialog, "Label7")->text(), " all ingredients");
    // Cancel here must add nothing and show no message.
    child<QPushButton>(dialog, "cxButton1")->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Meals are told apart by their exact spelling, so a typed name is stored as the list spells it.
TEST_F(PickMealTest, ATypedMealNameTakesTheListsSpelling) {
    // A typed name matching a list entry regardless of case, or a prefix such as 2 lu, is stored
    // as that entry spells it.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"2 lunch", "2 Lunch"},
                 {"3 DINNER", "3 Dinner"},
                 {"2 lu", "2 Lunch"},
                 {"1 Breakfast", "1 Breakfast"}};
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    // Each round takes a later minute, so two additions to 2 Lunch are never refused as the same
    // meal and time.
    int minute = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.show();
        child<QComboBox>(dialog, "cxComboBox1")->setEditText(QString::fromLatin1(c.typed));
        child<QTimeEdit>(dialog, "cxTimeEdit1")->setTime(QTime(9, ++minute));
        child<QPushButton>(dialog, "cxButton2")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(data.Meals.fieldByName("Meal").asString(), QString::fromLatin1(c.stored));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(PickMealTest, EnterInTheMealNameOrTheTimeAccepts) {
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    int minute = 0;
    // Enter in either the meal box or the time box must accept the dialog and add a row.
    for (QWidget* box : {child<QWidget>(dialog, "cxComboBox1"), child<QWidget>(dialog, "cxTimeEdit1")}) {
        SCOPED_TRACE(box->objectName().toStdString());
        dialog.show();
        child<QComboBox>(dialog, "cxComboBox1")->setEditText("2 Lunch");
        // A new minute each round avoids the same-meal, same-time refusal.
        child<QTimeEdit>(dialog, "cxTimeEdit1")->setTime(QTime(12, ++minute));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(data.Meals.fieldByName("Time").asDateTime().time(), QTime(12, minute));
    }
    EXPECT_EQ(data.Meals.recordCount(), 2);
}

// A time typed over the whole time box, as digits or as the box shows it, is taken whole by Enter;
// one that cannot be read is refused and the dialog stays open with the time it had.
TEST_F(PickMealTest, ATimeTypedOverTheWholeBoxIsTakenWholeByEnter) {
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    auto* time = child<QTimeEdit>(dialog, "cxTimeEdit1");
    // Selects all text in the time box, types over it and presses Enter; the box must start at
    // 7:00 because Meals is empty.
    const auto typeOver = [&](const char* typed) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_EQ(time->time(), QTime(7, 0));
        time->setFocus();
        QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(time, QString::fromLatin1(typed));
        QTest::keyClick(time, Qt::Key_Return);
    };
    // 2500 reads as hour 25 and is refused with a message naming the text and both accepted forms,
    // while the box keeps 7:00 and nothing is added.
    typeOver("2500");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(time->time(), QTime(7, 0));
    EXPECT_EQ(dialogs.texts(), QStringList{"\"2500\" cannot be read as a time.\rType it as the box shows it "
                                           "(07:00 AM) or as digits (0700)."});
    EXPECT_EQ(data.Meals.recordCount(), 0);
    dialogs.clearLog();
    dialog.hide();
    // Four digits are read as hours and minutes, and the box's own form with pm is accepted too.
    for (const auto& [typed, taken] :
         {std::pair{"1200", QTime(12, 0)}, std::pair{"7:30 pm", QTime(19, 30)}}) {
        SCOPED_TRACE(typed);
        data.Meals.first(); // the dialog offers the current meal's time: none yet, then 7:00 again
        while (!data.Meals.isEmpty())
            data.Meals.remove();
        typeOver(typed);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(data.Meals.fieldByName("Time").asDateTime().time(), taken);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Cancel, Escape or closing the window after a time that cannot be read gives the text up: the dialog
// closes at the first click or key, nothing is said and nothing is added.
TEST_F(PickMealTest, CancelEscapeOrClosingAfterAnUnreadableTimeClosesTheDialogUnasked) {
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::FoodDB);
    dialog.FoodDBPanel = &panel;
    auto* time = child<QTimeEdit>(dialog, "cxTimeEdit1");
    // Three ways of leaving; each must reject the dialog without first reporting the unreadable
    // 25:99.
    const std::pair<const char*, std::function<void()>> leavings[] = {
        {"Cancel", [&] { QTest::mouseClick(child<QPushButton>(dialog, "cxButton1"), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(time, Qt::Key_Escape); }},
        {"closing", [&] { dialog.close(); }},
    };
    for (const auto& [how, leave] : leavings) {
        SCOPED_TRACE(how);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        time->setFocus();
        QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
        // Typed without Enter, so the unreadable text is still pending when the dialog is left.
        QTest::keyClicks(time, QStringLiteral("25:99"));
        leave();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialogs.takeTexts().isEmpty());
    }
    EXPECT_EQ(data.Meals.recordCount(), 0);
}

TEST_F(PickMealTest, WithoutMealNamesTheDialogAsksForThemAndRefusesThePlaceholder) {
    // Empties MealName so the dialog has no names to offer.
    while (!data.MealName.isEmpty())
        data.MealName.remove();
    PickMealDialog dialog(data, &host);
    dialog.forSource(MealSource::Favorites);
    dialog.FavoritesPanel = &panel;
    dialog.show();
    // Showing then warns once and fills the box with the placeholder, which acceptance refuses
    // like an empty name, leaving the dialog open.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Please enter some meal names in the meal table."));
    EXPECT_EQ(child<QComboBox>(dialog, "cxComboBox1")->currentText(), "Enter Meal Name!");
    dialogs.clearLog();
    child<QPushButton>(dialog, "cxButton2")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Please pick a meal name first."});
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
