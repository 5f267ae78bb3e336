/*
 * Exercises the data module's table event handlers by working on its tables while fake windows are
 * registered in its hook registries. Each fake implements one hook interface and records what it
 * hears: counters, the last values passed, and for some the order of calls as strings. The fixture
 * registers the main meal-day window and the recipe chest in `SetUp` and drops those registrations
 * in `TearDown`. Other tests add or clear registrations themselves, to check that outcomes reach
 * each registered window or go nowhere when none is left. Tests post, delete, move and cancel
 * rows, then compare stored columns, dialog texts and hook counts against tables of cases.
 */
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "datamodule/window_hooks.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace pelmo;
using hooks::MeasurementBox;
using pelmo::test::TestProgramFolder;

namespace {

// gtest messages and `SCOPED_TRACE` take `std::string`, not `QString`.
std::string str(const QString& text) {
    return text.toStdString();
}

// Records each totals-row update: how many arrived, the totals row's protein, and the row title it
// was given.
struct FakeTotalsGraph : hooks::TotalsGraphHooks {
    int rows = 0;
    std::optional<double> protein; // of the totals row
    QString title;
    void TotalsRowUpdated(const NutrientValue& totals, const NutrientValue&, const QString& rowTitle) override {
        ++rows;
        protein = totals(Nutrient::Protein_g);
        title = rowTitle;
    }
};

// Counts each meal-day hook. `bulkChangesOpen` rises on each begin and falls on each end, so 0
// after a bulk change means each begin was matched by an end.
struct FakeMainWindow : hooks::MealDayHooks {
    int dototals = 0, refreshMeals = 0, noMacros = 0, bulkChanges = 0, bulkChangesOpen = 0;
    int regroups = 0, personHasDays = 0, noDaysLeft = 0;
    // What the window heard of the current meal food: how often, and its protein then.
    int foodChanges = 0;
    std::optional<double> foodProtein;
    QStringList heard; // Dototals, MealRowsRegrouped and CurrentFoodUpdated, in order

    void TotalsRebuilt() override {
        ++dototals;
        heard << "Dototals";
    }
    void MealRowBecameCurrent() override { ++refreshMeals; }
    void BulkMealChangeBegins() override {
        ++bulkChanges;
        ++bulkChangesOpen;
    }
    void BulkMealChangeEnds() override { --bulkChangesOpen; }
    void MealRowsRegrouped() override {
        ++regroups;
        heard << "MealRowsRegrouped";
    }
    void CurrentFoodHasNoMacros() override { ++noMacros; }
    // Keeps the protein of the nutrients passed, which is empty when the delete left no row to
    // report.
    void CurrentFoodUpdated(const NutrientValue& nutrients) override {
        ++foodChanges;
        foodProtein = nutrients(Nutrient::Protein_g);
        heard << "CurrentFoodChanged";
    }
    void PersonHasDays() override { ++personHasDays; }
    void NoDaysLeft() override { ++noDaysLeft; }
};

struct FakePersonWindow : hooks::PersonWindowHooks {
    std::optional<hooks::PersonShown> shown; // as the last change told it
    int changes = 0, noPeopleLeft = 0;
    void PersonBecameCurrent(const hooks::PersonShown& person) override {
        ++changes;
        shown = person;
    }
    void NoPeopleLeft() override { ++noPeopleLeft; }
};

// `ingredientChanges` counts `RecipeTotalsBegin` calls. `totalsRunning` back at 0 means each begin
// was closed by an end.
struct FakeRecipeChest : hooks::RecipeChestHooks {
    QStringList heard; // NewRecipeBegun, RecipeStored and CurrentRecipeUpdated, in order
    int ingredientChanges = 0, totalsRunning = 0; // totalsRunning: begun and not yet ended
    std::optional<double> servings; // as the last CurrentRecipeUpdated told them
    void NewRecipeBegun() override { heard << "NewRecipeBegun"; }
    void RecipeStored() override { heard << "RecipeStored"; }
    void RecipeTotalsBegin() override {
        ++ingredientChanges;
        ++totalsRunning;
    }
    void RecipeTotalsEnd() override { --totalsRunning; }
    // `servings` is empty when the recipe row has none entered, not 0.
    void CurrentRecipeUpdated(const NutrientValue&, std::optional<double> recipeServings) override {
        heard << "CurrentRecipeChanged";
        servings = recipeServings;
    }
};

struct FakePlanner : hooks::DRIPlannerHooks {
    int planChanges = 0;
    void PlanBecameCurrent() override { ++planChanges; }
};

class TableEventsTest : public ::testing::Test {
protected:
    // Both registrations are held in `windows`. Clearing it unregisters them, which some tests do
    // to check the handlers work with no main window.
    void SetUp() override {
        windows += m.windows.mealDay.add(main);
        windows += m.windows.recipeChest.add(chest);
    }
    void TearDown() override {
        windows.clear();
        clearProgramEndRequest();
    }

    // The new person is read back right after the post, so it is left current and later days,
    // favorites and tracker rows pick it up.
    int addPerson(const QString& name, const QString& measure = QStringLiteral("English"),
                  const QString& sex = QStringLiteral("Male")) {
        pelmo::test::addPerson(m, name, {{"Preferred_Measure", measure}, {"Sex", sex}});
        return m.PersonDB.value("Key").toInt();
    }
    // The day stays current after the post, so meals posted next belong to it.
    int addDay(const QDate& day) {
        m.PersonDay.insert();
        m.PersonDay.setValue("Day", day);
        m.PersonDay.setValue("Person", m.PersonDB.value("Person"));
        m.PersonDay.post();
        return m.PersonDay.value("AutoIncKey").toInt();
    }
    void addMeal(const QString& meal, const QString& food, double protein = 1) {
        m.Meals.insert();
        m.Meals.setValue("Meal", meal);
        m.Meals.setValue("Food", food);
        m.Meals.setValue("Protein_g", protein);
        m.Meals.post();
    }
    int addRecipe(const QString& name) {
        m.Recipe.insert();
        m.Recipe.setValue("Recipe_Name", name);
        m.Recipe.post();
        return m.Recipe.value("Key").toInt();
    }
    // The ingredient goes under the current recipe. Carbs, fibre and index feed its derived load
    // and Atkins columns.
    void addIngredient(const QString& food, double carbs = 0, double fibre = 0, double gi = 0) {
        m.RecipeDet.insert();
        m.RecipeDet.setValue("Food", food);
        m.RecipeDet.setValue("Carbohydrates_g", carbs);
        m.RecipeDet.setValue("Fibre_Total_Diet_g", fibre);
        m.RecipeDet.setValue("Glycemic_Index", gi);
        m.RecipeDet.post();
    }
    // A person with one day, the data the meal events work on.
    void personWithDay() {
        addPerson("Ann");
        addDay(QDate(2008, 3, 5));
        // Zeroed so tests count only the totals runs that happen after this setup.
        main.dototals = 0;
    }
    // Cancels the table's range before counting, so the count includes rows outside the current
    // master, as the delete tests need.
    int rows(db::Table& table) {
        table.cancelRange();
        return table.recordCount();
    }

    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    TestProgramFolder folder;
    DataModule m;
    FakeMainWindow main;
    FakeRecipeChest chest;
    db::Subscriptions windows;
};

// ---- Food rows ----

TEST_F(TableEventsTest, EveryFoodTableRecomputesItsDerivedColumnsOnPost) {
    using V = std::optional<double>;
    const V none;
    struct Case {
        const char* what;
        V carbs, fibre, gi, protein, phosphorus, potassium, magnesium, calcium;
        V load, atkins, pral;
    };
    // Load is (carbs − fibre) × index / 100 and Atkins carbs are carbs − fibre: (10−3)×50/100 =
    // 3.5 and 7. The acid load is 0.49×protein + 0.037×phosphorus − 0.021×potassium −
    // 0.026×magnesium − 0.013×calcium: 4.9 + 3.7 − 2.1 − 0.26 − 0.13 = 6.11. In the last case,
    // fibre above carbohydrate gives 2 − 5 = −3 and −3×40/100 = −1.2.
    const Case cases[] = {
        {"all inputs", 10, 3, 50, 10, 100, 100, 10, 10, 3.5, 7, 6.11},
        {"no glycemic index", 10, 3, none, 10, 100, 100, 10, 10, none, 7, 6.11},
        {"no fibre", 10, none, 50, 10, 100, 100, 10, 10, none, none, 6.11},
        {"no calcium", 10, 3, 50, 10, 100, 100, 10, none, 3.5, 7, none},
        {"zeros are values", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"fibre above carbohydrate, alkaline", 2, 5, 40, 1, 10, 500, 20, 100, -1.2, -3, -11.46},
    };
    // A person and a day let `Meals` post, and a recipe gives `RecipeDet` a master row.
    personWithDay();
    addRecipe("Soup");
    const std::pair<const char*, db::DataSet*> tables[] = {{"canusda", &m.canusda},
                                                           {"Favorites", &m.Favorites},
                                                           {"Meals", &m.Meals},
                                                           {"RecipeDet", &m.RecipeDet},
                                                           {"Recipe", &m.Recipe}};
    // Plain variables, not a structured binding: the lambda below captures them on every compiler.
    for (const auto& pair : tables) {
        const char* const name = pair.first;
        db::DataSet* const table = pair.second;
        const bool recipe = table == &m.Recipe;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            // The recipe header is edited in place rather than inserted, and it is given no
            // `Glycemic_Index`.
            if (recipe) {
                m.Recipe.edit();
            } else {
                table->insert();
                table->setValue("Food", c.what);
                table->setValue("Glycemic_Index", c.gi ? QVariant(*c.gi) : QVariant());
            }
            const std::pair<const char*, V> inputs[] = {
                {"Carbohydrates_g", c.carbs},  {"Fibre_Total_Diet_g", c.fibre},
                {"Protein_g", c.protein},      {"Phosphorus_mg", c.phosphorus},
                {"Potassium_mg", c.potassium}, {"Magnesium_mg", c.magnesium},
                {"Calcium_mg", c.calcium}};
            for (const auto& [column, value] : inputs)
                table->setValue(column, value ? QVariant(*value) : QVariant());
            // Stale values must not survive an incomplete input.
            for (const char* column : {"Glycemic_Load", "Atkins_Carbs", "Pot_Renal_Acid_Load"})
                table->setValue(column, 99.0);
            // The post recomputes the derived columns, overwriting the 99s or clearing them when
            // an input they need is empty.
            table->post();
            // An ASSERT inside this void lambda returns only from the lambda, so the remaining
            // columns are still checked.
            auto expect = [&](const char* column, V expected) {
                const db::Field& f = table->fieldByName(column);
                if (!expected) {
                    EXPECT_TRUE(f.isNull()) << column << " = " << f.asFloat();
                } else {
                    ASSERT_FALSE(f.isNull()) << column;
                    EXPECT_NEAR(f.asFloat(), *expected, 1e-9) << column;
                }
            };
            // A recipe's load is the sum its totals routine writes, never recomputed here.
            expect("Glycemic_Load", recipe ? V(99.0) : c.load);
            expect("Atkins_Carbs", c.atkins);
            expect("Pot_Renal_Acid_Load", c.pral);
        }
    }
}

TEST_F(TableEventsTest, FoodRowsAreNormalisedAndNewRowsGetTheirIdentity) {
    const int ann = addPerson("Ann");
    addDay(QDate(2008, 3, 5));

    // Group and unit are lower-cased in the food database and favorites only.
    for (db::DataSet* table : {static_cast<db::DataSet*>(&m.canusda), static_cast<db::DataSet*>(&m.Favorites),
                               static_cast<db::DataSet*>(&m.Meals)}) {
        SCOPED_TRACE(str(table->name()));
        table->insert();
        table->setValue("Food", "Bread");
        table->setValue("Food_Group", "Baked PRODUCTS");
        table->setValue("Unit", "Slice Ä");
        // The meal's time carries a different date; the post moves it onto the day's date and
        // keeps 07:30.
        if (table == &m.Meals) table->setValue("Time", QDateTime(QDate(1899, 12, 30), QTime(7, 30), Qt::UTC));
        table->post();
        // Only `canusda` and `Favorites` lower-case group and unit. Lower-casing changes ASCII
        // letters only, so "Slice Ä" becomes "slice Ä".
        const bool lower = table != &m.Meals;
        EXPECT_EQ(table->value("Food_Group").toString(), lower ? "baked products" : "Baked PRODUCTS");
        EXPECT_EQ(table->value("Unit").toString(), lower ? "slice Ä" : "Slice Ä");
    }
    // New rows in the food database and favorites get CUSTOM as their source, and a favorite takes
    // the current person's name and key.
    EXPECT_EQ(m.canusda.value("Source").toString(), "CUSTOM");
    EXPECT_EQ(m.Favorites.value("Source").toString(), "CUSTOM");
    EXPECT_EQ(m.Favorites.value("Person").toString(), "Ann");
    EXPECT_EQ(m.Favorites.value("PersonKey").toInt(), ann);
    // A meal row takes its day and person, and its time carries the day's date.
    EXPECT_EQ(m.Meals.value("Person").toString(), "Ann");
    EXPECT_EQ(m.Meals.value("Day").toDate(), QDate(2008, 3, 5));
    EXPECT_EQ(m.Meals.value("Time").toDateTime(), QDateTime(QDate(2008, 3, 5), QTime(7, 30), Qt::UTC));

    // Recipe names: a name is made up when there is none, and keeps only file-name characters.
    addRecipe("");
    // With no name given, the post makes one: AAARecipe followed by 14 digits.
    EXPECT_TRUE(
        QRegularExpression("^AAARecipe\\d{14}$").match(m.Recipe.value("Recipe_Name").toString()).hasMatch())
        << str(m.Recipe.value("Recipe_Name").toString());
    // Characters outside the allowed set are dropped: the apostrophe and question mark go, and the
    // space stays.
    addRecipe("Dad's Stew?");
    EXPECT_EQ(m.Recipe.value("Recipe_Name").toString(), "Dads Stew");
    windows.clear(); // with or without a main window
    addRecipe("Mom's Pie!");
    EXPECT_EQ(m.Recipe.value("Recipe_Name").toString(), "Moms Pie");
    // An ingredient takes its recipe's name, whatever it was added under.
    m.RecipeDet.insert();
    m.RecipeDet.setValue("Recipe_Name", "Other");
    m.RecipeDet.post();
    EXPECT_EQ(m.RecipeDet.value("Recipe_Name").toString(), "Moms Pie");
}

TEST_F(TableEventsTest, MissingGramWeightWarnsAfterPostAndKeepsTheRow) {
    addPerson("Ann");
    const QString foodMessage =
        "ERROR: \"The column called \"Grams g\" for this food cannot be blank or zero. \rEvery food item "
        "must "
        "have a positive value for gram weight (Grams g)\rWithout a gram weight for the food, you cannot "
        "convert "
        "measures or upgrade your data.\rEvery food item has a gram weight. You should weigh the food item "
        "with "
        "no \rgram weight, and enter its value in the \"Grams g\" column for this food.";
    const QString favoriteMessage = "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food "
                                    "item must have a positive value "
                                    "for gram weight (Grams g)\rWithout a gram weight for the food, you "
                                    "cannot convert measures or upgrade "
                                    "your data.\rEvery food item has a gram weight. You should weigh the "
                                    "food\rand enter its value in the "
                                    "\"Grams g\" column.";
    // The food database's panel is refreshed first, as a move onto the row would.
    const db::Subscription panel =
        m.canusda.on.afterScroll.subscribe([&](db::DataSet&) { dialogs.information("panel"); });
    struct Case {
        db::DataSet* table;
        QVariant grams;
        QStringList messages;
    };
    // A null or zero gram weight brings the warning after the post. `canusda` also fires
    // `afterScroll`, logged as "panel", before any warning, while no handler is subscribed on
    // `Favorites` here. In every case the row stays posted in Browse state.
    const Case cases[] = {
        {&m.canusda, QVariant(), {"panel", foodMessage}},
        {&m.canusda, 0.0, {"panel", foodMessage}},
        {&m.canusda, 28.0, {"panel"}},
        {&m.Favorites, QVariant(), {favoriteMessage}},
        {&m.Favorites, 0.0, {favoriteMessage}},
        {&m.Favorites, 28.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.table->name() + " " + c.grams.toString()));
        c.table->insert();
        // Dialogs from the insert are dropped, so only what follows setting values and posting is
        // compared.
        dialogs.clearLog();
        c.table->setValue("Food", "Weightless");
        c.table->setValue("Grams_g", c.grams);
        c.table->post();
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_EQ(c.table->state(), db::DataSet::State::Browse);
        EXPECT_EQ(c.table->value("Food").toString(), "Weightless") << "the row stays posted";
    }
}

// ---- People and days ----

TEST_F(TableEventsTest, PersonPostFillsDefaultsAndSplitsTheGoalEnergy) {
    using V = std::optional<double>;
    struct Case {
        V protein, carbs, fat;
        double percentProtein, percentCarbs, percentFat;
    };
    // Goal energy takes 4 kcal per gram of protein and carbohydrate and 9 per gram of fat: 600 +
    // 800 + 450 = 1850 kcal, so protein gets 600/1850 × 100 = 600/18.5 percent. An empty gram
    // column counts as 0. When the energy sum is 0, the stored 11/22/67 split is kept.
    const Case cases[] = {
        {150, 200, 50, 600.0 / 18.5, 800.0 / 18.5, 450.0 / 18.5},
        {V(), 0, 70, 0, 0, 100},
        {V(), V(), V(), 11, 22, 67}, // no energy: what was stored stays
        {0, 0, 0, 11, 22, 67},
    };
    for (const Case& c : cases) {
        m.PersonDB.insert();
        m.PersonDB.setValue("Person", "Split");
        m.PersonDB.setValue("PercentProtein", 11.0);
        m.PersonDB.setValue("PercentCarbs", 22.0);
        m.PersonDB.setValue("PercentFat", 67.0);
        m.PersonDB.setValue("Protein_g", c.protein ? QVariant(*c.protein) : QVariant());
        m.PersonDB.setValue("Carbohydrates_g", c.carbs ? QVariant(*c.carbs) : QVariant());
        m.PersonDB.setValue("Fat_Total_Lipids_g", c.fat ? QVariant(*c.fat) : QVariant());
        m.PersonDB.post();
        EXPECT_NEAR(m.PersonDB.fieldByName("PercentProtein").asFloat(), c.percentProtein, 1e-9);
        EXPECT_NEAR(m.PersonDB.fieldByName("PercentCarbs").asFloat(), c.percentCarbs, 1e-9);
        EXPECT_NEAR(m.PersonDB.fieldByName("PercentFat").asFloat(), c.percentFat, 1e-9);
        // Removed after each case so the next insert starts from the same stored split.
        m.PersonDB.remove();
    }

    // A blank person gets a made-up AAAPERSON name with 14 digits, the English measure, and a
    // birth date 365 days before today.
    const QDateTime before = QDateTime::currentDateTime();
    m.PersonDB.insert();
    m.PersonDB.setValue("Preferred_Measure", QVariant());
    m.PersonDB.post();
    EXPECT_TRUE(
        QRegularExpression("^AAAPERSON\\d{14}$").match(m.PersonDB.value("Person").toString()).hasMatch());
    EXPECT_EQ(m.PersonDB.value("Preferred_Measure").toString(), "English");
    const QDateTime birth = m.PersonDB.fieldByName("BirthDate").asDateTime();
    EXPECT_EQ(birth.date(), before.date().addDays(-365)) << str(birth.toString());
}

TEST_F(TableEventsTest, MovingToAnotherPersonTellsEveryPersonWindow) {
    FakePersonWindow people, tracker;
    addPerson("Bea", "Metric", "Female");
    m.Weights.insert();
    m.Weights.setValue("Date", QDate(2008, 1, 1));
    m.Weights.setValue("GoalWeight", 60.0);
    m.Weights.setValue("ActualWeight", 70.0);
    m.Weights.post();
    m.Weights.insert();
    m.Weights.setValue("Date", QDate(2008, 2, 1));
    m.Weights.setValue("GoalWeight", 61.0);
    m.Weights.setValue("ActualWeight", 68.5);
    m.Weights.post();
    m.Measurements.insert();
    m.Measurements.setValue("Date", QDate(2008, 2, 1));
    m.Measurements.setValue("Height", 170.456);
    m.Measurements.setValue("Waist", 80.0);
    m.Measurements.post();
    addPerson("Al"); // English, male, nothing recorded; sorts first

    // Heard with or without a main window.
    windows.clear();
    // Two person windows registered separately each receive the same `PersonShown`.
    db::Subscriptions personWindows;
    personWindows += m.windows.person.add(people);
    personWindows += m.windows.person.add(tracker);
    struct Case {
        const char* person;
        bool male, english;
        std::pair<double, double> weights;
        double height, waist, neck;
    };
    // Al has no weights or measurements, so every box reads 0. Neither person has a neck value, so
    // that box stays 0 too.
    const Case cases[] = {
        {"Al", true, true, {0, 0}, 0, 0, 0},
        {"Bea", false, false, {61, 68.5}, 170.46, 80, 0}, // the newest entries, shown to two decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        // Locating a person makes it current, and that move is what sends the hooks.
        ASSERT_TRUE(m.PersonDB.locate("Person", c.person));
        for (const FakePersonWindow* window : {&people, &tracker}) {
            ASSERT_TRUE(window->shown);
            const hooks::PersonShown& shown = *window->shown;
            EXPECT_EQ(shown.male, c.male);
            EXPECT_EQ(shown.english, c.english);
            EXPECT_EQ(std::pair(shown.goalWeight, shown.actualWeight), c.weights);
            EXPECT_DOUBLE_EQ(shown.lengths[size_t(MeasurementBox::Height)], c.height);
            EXPECT_DOUBLE_EQ(shown.lengths[size_t(MeasurementBox::Waist)], c.waist);
            EXPECT_DOUBLE_EQ(shown.lengths[size_t(MeasurementBox::Neck)], c.neck);
        }
        // Units follow the preferred measure: lbs and in for English, kgs and cm for Metric.
        EXPECT_EQ(people.shown->weightUnit(), c.english ? "lbs" : "kgs");
        EXPECT_EQ(people.shown->measurementCaption(MeasurementBox::LowerAbdomen),
                  c.english ? "Lower Abdomen in" : "Lower Abdomen cm");
    }

    // A window that has gone hears nothing more; the other still does.
    personWindows.clear();
    // Only `tracker` is re-added after the clear, so `people` not hearing the move shows its
    // registration ended with its handle.
    personWindows += m.windows.person.add(tracker);
    const int heard = people.changes;
    m.PersonDB.first();
    EXPECT_EQ(people.changes, heard);
    EXPECT_EQ(tracker.shown->male, true);
}

TEST_F(TableEventsTest, DeletingTheLastPersonLeavesOnlyAddingAPerson) {
    FakePersonWindow people;
    const db::Subscription registered = m.windows.person.add(people);
    addPerson("Ann");
    addDay(QDate(2008, 3, 5));
    // Posting Ann's first day tells the main window she has days.
    EXPECT_EQ(main.personHasDays, 1);
    addPerson("Bob");
    // Deleting Bob while Ann remains shows nothing and leaves the person windows alone.
    m.PersonDB.remove();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(people.noPeopleLeft, 0);
    // Removing the last person shows the message below and tells each person window that no people
    // are left.
    m.PersonDB.remove();
    ASSERT_GE(dialogs.texts().size(), 1);
    EXPECT_EQ(
        dialogs.texts().first(),
        "There are no people in the people database. Before you can create new days \rto add meals/foods "
        "to, you must have at least one person in the people database.\rAfter you add that person or "
        "yourself to the people database, you will be able to \rcreate new days and add foods to those "
        "days. ");
    EXPECT_EQ(people.noPeopleLeft, 1);

    // The last day of nobody goes too: the main window keeps no day controls.
    m.PersonDay.setMasterLinkEnabled(false);
    ASSERT_EQ(m.PersonDay.recordCount(), 1);
    m.PersonDay.remove();
    EXPECT_EQ(main.noDaysLeft, 1);
    EXPECT_EQ(dialogs.texts().last(),
              "There are no more entries in the Person database. Please enter at least one person.");
}

TEST_F(TableEventsTest, DeletingADayDeletesItsFoodsAndRunsTheTotalsOnce) {
    personWithDay();
    addMeal("1 Breakfast", "Kept");
    addMeal("2 Lunch", "Kept too");
    // The new day becomes current, so the 20 meals below belong to it.
    const int doomed = addDay(QDate(2008, 3, 6));
    for (int i = 0; i < 20; ++i)
        addMeal("1 Breakfast", QString("Food %1").arg(i));
    main.dototals = 0;
    main.bulkChanges = 0;

    ASSERT_EQ(m.PersonDay.value("AutoIncKey").toInt(), doomed);
    // The cascade deletes the day's 20 meals inside one bulk change. The totals run once at the
    // end, `SuppressTotals` returns to 0, and each begin gets its end. The cursor goes back to the
    // 5 March day with its 2 meals.
    m.PersonDay.remove();

    EXPECT_EQ(main.dototals, 1);
    EXPECT_EQ(m.SuppressTotals, 0);
    EXPECT_EQ(main.bulkChanges, 1);
    EXPECT_EQ(main.bulkChangesOpen, 0);
    EXPECT_EQ(m.PersonDay.value("Day").toDate(), QDate(2008, 3, 5));
    EXPECT_EQ(m.Meals.recordCount(), 2);
    EXPECT_EQ(rows(m.Meals), 2) << "the deleted day's foods are gone";
}

TEST_F(TableEventsTest, ADayDeleteLeavesACallersHoldOnTheTotals) {
    personWithDay();
    addDay(QDate(2008, 3, 6));
    for (int i = 0; i < 3; ++i)
        addMeal("1 Breakfast", QString("Food %1").arg(i));
    main.dototals = 0;
    m.SuppressTotals = 1; // held by a bulk command around the delete
    // The delete puts back the count it found rather than zeroing it. No totals run while the
    // caller holds them, but the meals still go.
    m.PersonDay.remove();
    EXPECT_EQ(m.SuppressTotals, 1);
    EXPECT_EQ(main.dototals, 0);
    EXPECT_EQ(rows(m.Meals), 0);
}

// Any number of windows hear the same outcome, in the order they registered; a registration ends
// with its handle, whichever goes first, and what no window hears does nothing.
TEST_F(TableEventsTest, EveryRegisteredWindowHearsUntilItsHandleGoes) {
    personWithDay();
    FakeMainWindow other;
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first goes first" : "second goes first");
        windows.clear();
        main.dototals = other.dototals = 0;
        // The handles live in `unique_ptr`s so either registration can end first.
        auto first = std::make_unique<db::Subscription>(m.windows.mealDay.add(main));
        auto second = std::make_unique<db::Subscription>(m.windows.mealDay.add(other));
        events::mealPosted(m);
        EXPECT_EQ(main.dototals, 1);
        EXPECT_EQ(other.dototals, 1);
        (firstGoesFirst ? first : second).reset();
        events::mealPosted(m);
        EXPECT_EQ(main.dototals, firstGoesFirst ? 1 : 2);
        EXPECT_EQ(other.dototals, firstGoesFirst ? 2 : 1);
        first.reset();
        second.reset();
        // With both handles gone the registry tests false, and neither a direct call nor a real
        // meal post reaches anyone.
        EXPECT_FALSE(m.windows.mealDay);
        events::mealPosted(m); // nobody to tell
        addMeal("1 Breakfast", "Egg");
        // Each window heard the first call and the survivor also heard the second, so 1 + 2 = 3
        // whichever went first.
        EXPECT_EQ(main.dototals + other.dototals, 3);
    }
}

TEST_F(TableEventsTest, AFailingFoodDeleteUndoesTheCascadeAndReachesTheCaller) {
    personWithDay();
    for (int i = 0; i < 5; ++i)
        addMeal("1 Breakfast", QString("Food %1").arg(i));
    int deletes = 0;
    // The third meal delete throws. The day delete must put back the two meals already removed,
    // close the bulk change and release the totals hold before the error reaches the caller.
    const db::Subscription failing = m.Meals.on.beforeDelete.subscribe([&](db::DataSet&) {
        if (++deletes == 3) throw db::Error("locked");
    });
    EXPECT_THROW(m.PersonDay.remove(), db::Error);
    EXPECT_EQ(m.Meals.recordCount(), 5) << "the day's foods show again";
    EXPECT_EQ(m.SuppressTotals, 0);
    EXPECT_EQ(main.bulkChangesOpen, 0);
    EXPECT_EQ(rows(m.PersonDay), 1) << "the day stays";
    EXPECT_EQ(rows(m.Meals), 5) << "and so do all its foods";
}

TEST_F(TableEventsTest, MovingToAnotherDayRegroupsTheMealRowsThenRunsTheTotals) {
    personWithDay();
    addDay(QDate(2008, 3, 6));
    m.PersonDay.first();
    main.heard.clear();
    // Each move to another day regroups the meal rows first and then runs the totals; `heard`
    // keeps that order.
    m.PersonDay.next();
    m.PersonDay.first();
    EXPECT_EQ(main.heard, (QStringList{"MealRowsRegrouped", "Dototals", "MealRowsRegrouped", "Dototals"}));
    // Cancelling a day edit recomputes too.
    main.dototals = 0;
    m.PersonDay.edit();
    m.PersonDay.setValue("Description", "x");
    m.PersonDay.cancel();
    EXPECT_EQ(main.dototals, 1);
}

TEST_F(TableEventsTest, MealRowsRunTheTotalsThenTellTheCurrentFood) {
    personWithDay();
    // A meal post runs the totals and then tells the window the posted row's nutrients, here 6 g
    // protein.
    addMeal("1 Breakfast", "Egg", 6);
    EXPECT_EQ(main.dototals, 1);
    EXPECT_EQ(main.foodChanges, 1);
    EXPECT_EQ(main.foodProtein, 6.0) << "the nutrients of the posted row";

    struct Case {
        const char* what;
        int suppress;
        QStringList heard;
    };
    // With `SuppressTotals` above 0, `mealPosted` tells the window nothing: neither totals nor the
    // current food.
    const Case cases[] = {
        {"totals running", 0, {"Dototals", "CurrentFoodChanged"}},
        {"totals held", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.heard.clear();
        m.SuppressTotals = c.suppress;
        events::mealPosted(m);
        EXPECT_EQ(main.heard, c.heard);
        m.SuppressTotals = 0;
    }

    main.heard.clear();
    // Removing the only meal still runs the totals, then reports the current food with no
    // nutrients because no row is left.
    m.Meals.remove();
    EXPECT_EQ(main.heard, (QStringList{"Dototals", "CurrentFoodChanged"}));
    EXPECT_EQ(main.foodProtein, std::nullopt) << "no row left: nothing is known";
}

TEST_F(TableEventsTest, MovingToAFoodRefreshesTheMealDisplayOnlyForARealFood) {
    personWithDay();
    struct Case {
        const char* meal;
        const char* food;
        double protein;
        int suppress;
        bool controlsDisabled;
        int noMacros, refreshes;
    };
    // With a meal name present, a row with 0 protein and no other values, such as Water or a blank
    // food, is reported as having no macros. The refresh and food update also need a non-blank
    // food, and a blank or single-space meal silences everything. Held totals or disabled controls
    // silence both.
    const Case cases[] = {
        {"1 Breakfast", "Egg", 6, 0, false, 0, 1}, {"1 Breakfast", "Water", 0, 0, false, 1, 1},
        {" ", "Egg", 6, 0, false, 0, 0},           {"", "Egg", 6, 0, false, 0, 0},
        {"1 Breakfast", " ", 0, 0, false, 1, 0},   {"1 Breakfast", "Egg", 0, 1, false, 0, 0},
        {"1 Breakfast", "Egg", 0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.meal) + "/" + c.food);
        // Each case starts from an empty `Meals` table, so `first()` lands on the row just added.
        while (!m.Meals.isEmpty())
            m.Meals.remove();
        addMeal(c.meal, c.food, c.protein);
        main.noMacros = main.refreshMeals = main.foodChanges = 0;
        m.SuppressTotals = c.suppress;
        // Controls are disabled only around the move, so the case checks that the move itself
        // stays silent.
        if (c.controlsDisabled) m.Meals.disableControls();
        m.Meals.first();
        if (c.controlsDisabled) m.Meals.enableControls();
        m.SuppressTotals = 0;
        EXPECT_EQ(main.noMacros, c.noMacros);
        EXPECT_EQ(main.refreshMeals, c.refreshes);
        EXPECT_EQ(main.foodChanges, c.refreshes);
    }
}

// ---- Recipes, lists, tracker, plans ----

TEST_F(TableEventsTest, ARecipeIsNamedWhileNewAndTakesItsIngredientsWithIt) {
    // Inserting a recipe tells the chest a new one has begun and defaults servings to 1.
    m.Recipe.insert();
    ASSERT_FALSE(chest.heard.isEmpty());
    EXPECT_EQ(chest.heard.first(), "NewRecipeBegun");
    EXPECT_EQ(m.Recipe.value("Servings").toDouble(), 1.0);
    m.Recipe.setValue("Recipe_Name", "Stew");
    chest.heard.clear();
    m.Recipe.post();
    // Posting tells the chest the recipe was stored, then reports it as the current recipe.
    EXPECT_EQ(chest.heard, (QStringList{"RecipeStored", "CurrentRecipeChanged"}));
    for (int i = 0; i < 5; ++i)
        addIngredient(QString("Stew part %1").arg(i));
    addRecipe("Salad");
    addIngredient("Leaf");
    EXPECT_EQ(chest.ingredientChanges, 6) << "every ingredient post leaves its recipe's totals stale";

    ASSERT_TRUE(m.Recipe.locate("Recipe_Name", "Stew"));
    chest.ingredientChanges = 0;
    // Deleting Stew takes its five ingredients with it, each delete starting the totals once. Both
    // tables end with controls enabled.
    m.Recipe.remove();
    EXPECT_EQ(chest.ingredientChanges, 5);
    EXPECT_FALSE(m.RecipeDet.controlsDisabled());
    EXPECT_FALSE(m.Recipe.controlsDisabled());
    EXPECT_EQ(rows(m.RecipeDet), 1) << "only the other recipe's ingredient is left";
}

TEST_F(TableEventsTest, TheChestHearsTheCurrentRecipeWithItsServings) {
    addRecipe("Stew");
    EXPECT_EQ(chest.servings, 1.0);
    m.Recipe.edit();
    // Null servings reach the chest as an empty optional, not as 0.
    m.Recipe.setValue("Servings", QVariant());
    chest.heard.clear();
    m.Recipe.post();
    EXPECT_EQ(chest.heard.last(), "CurrentRecipeChanged");
    EXPECT_EQ(chest.servings, std::nullopt) << "none entered";
    addRecipe("Salad");
    chest.heard.clear();
    ASSERT_TRUE(m.Recipe.locate("Recipe_Name", "Stew"));
    EXPECT_EQ(chest.heard, QStringList{"CurrentRecipeChanged"}) << "moving to another recipe";
}

TEST_F(TableEventsTest, AnIngredientPostKeepsTheRecipesTotals) {
    // The data module runs the totals itself: the ingredients' sums into the recipe row, glycemic
    // index excepted, while the chest keeps its grids still.
    addRecipe("Porridge");
    addIngredient("Oats", 60, 10, 55);
    addIngredient("Raisins", 20, 1, 64);
    EXPECT_DOUBLE_EQ(m.Recipe.fieldByName("Carbohydrates_g").asFloat(), 80);
    // Load per ingredient: (60−10)×0.55 = 27.5 and (20−1)×0.64 = 12.16, summed. Atkins carbs are
    // 80 − 11 = 69.
    EXPECT_DOUBLE_EQ(m.Recipe.fieldByName("Glycemic_Load").asFloat(), 50 * 0.55 + 19 * 0.64);
    EXPECT_DOUBLE_EQ(m.Recipe.fieldByName("Atkins_Carbs").asFloat(), 69);
    EXPECT_EQ(m.RecipeDet.recordCount(), 2);
    EXPECT_EQ(chest.ingredientChanges, 2);
    EXPECT_EQ(chest.totalsRunning, 0);
}

TEST_F(TableEventsTest, PickListsCapitaliseTheirValues) {
    const std::pair<db::Table*, const char*> lists[] = {
        {&m.Nation, "Nationality"}, {&m.Category, "Category"}, {&m.KeyIngred, "KeyIngredient"}};
    for (const auto& [table, column] : lists) {
        // The first character is raised and the rest lowered, ASCII letters only: "iTALIAN"
        // becomes "Italian", while "1st ÉTÉ" keeps its É's and only T changes. The empty string
        // stays empty.
        for (const auto& [typed, stored] :
             std::map<QString, QString>{{"iTALIAN", "Italian"}, {"", ""}, {"1st ÉTÉ", "1st ÉtÉ"}}) {
            table->insert();
            table->setValue(column, typed);
            table->post();
            EXPECT_EQ(table->value(column).toString(), stored) << column << " " << str(typed);
        }
    }
}

// A unique index refuses the second row; the table's handler cancels and speaks, in its own order,
// and the failure still reaches the code that posted.
TEST_F(TableEventsTest, RefusedPostsCancelAndSayWhy) {
    addPerson("Ann");
    struct Case {
        db::Table* table;
        std::function<void()> fill;
        QString message;
        bool messageFirst;
    };
    // Tracker rows get a date, plus a time on that date where the table has a Time column. Posting
    // the same date twice breaks the unique index.
    auto dated = [&](db::Table* t) {
        return [t] {
            t->setValue("Date", QDate(2008, 3, 5));
            if (t->findField("Time"))
                t->setValue("Time", QDateTime(QDate(2008, 3, 5), QTime(7, 30), Qt::UTC));
        };
    };
    auto value = [](db::Table* t, const char* column, const char* v) {
        return [=] { t->setValue(column, v); };
    };
    // `messageFirst`: the tracker tables speak before cancelling, so `afterCancel` sees 1 dialog.
    // The pick lists and meal names cancel first and speak after.
    const Case cases[] = {
        {&m.MealName, value(&m.MealName, "Meal", "Elevenses"),
         "There is an identical entry already in the table. No duplicates allowed.", false},
        {&m.Nation, value(&m.Nation, "Nationality", "ATLANTEAN"),
         "There is already an identical entry in the Nationality table. No changes performed", false},
        {&m.Category, value(&m.Category, "Category", "gruel"),
         "There is already an identical Category in the table. No changes performed", false},
        {&m.KeyIngred, value(&m.KeyIngred, "KeyIngredient", "Quinoa"),
         "There is already an identical ingredient in the table. No changes performed", false},
        {&m.Weights, dated(&m.Weights),
         "Cannot save entry to the Weights table. Cancelling edit now\rPerhaps you are trying to add a day "
         "which "
         "is already on the table.",
         true},
        {&m.Measurements, dated(&m.Measurements),
         "Cannot save entry to the Measurements table. Cancelling edit now...\rPerhaps you are trying to add "
         "a "
         "day which is already on the table.",
         true},
        {&m.Cholesterol, dated(&m.Cholesterol),
         "Cannot save entry to the Cholesterol table. Cancelling edit now...\rPerhaps you are trying to add "
         "a day "
         "which is already on the table.",
         true},
        {&m.BloodPress, dated(&m.BloodPress),
         "Cannot save entry to the Blood Pressure table. Cancelling edit now...\rPerhaps you are trying to "
         "add a "
         "day which is already on the table.",
         true},
        {&m.Ketosis, dated(&m.Ketosis),
         "Cannot save entry to the Ketosis table. Cancelling edit now...\rPerhaps you are trying to add a "
         "day "
         "which is already on the table.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.table->name()));
        c.table->insert();
        c.fill();
        c.table->post();
        // The first post succeeds, so `before` already counts it.
        const int before = rows(*c.table);
        dialogs.clearLog();
        qsizetype shownAtCancel = -1;
        // Records how many dialogs had shown when the cancel ran, which reveals the handler's
        // order.
        const db::Subscription atCancel =
            c.table->on.afterCancel.subscribe([&](db::DataSet&) { shownAtCancel = dialogs.texts().size(); });
        c.table->insert();
        c.fill();
        // The failure reaches the caller as `db::Error` after the handler cancelled and spoke
        // exactly once; the row count is unchanged.
        EXPECT_THROW(c.table->post(), db::Error);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(shownAtCancel, c.messageFirst ? 1 : 0);
        EXPECT_EQ(c.table->state(), db::DataSet::State::Browse);
        EXPECT_EQ(rows(*c.table), before);
    }
}

TEST_F(TableEventsTest, ShoppingListRowsBelongToTheChosenListAndEmptyRowsAreRefused) {
    const int ann = addPerson("Ann");
    db::Subscription shown;
    struct Case {
        const char* list;
        QVariant personKey;
    };
    for (const Case& c :
         {Case{"Ann", ann}, Case{"Combined List", QVariant()}, Case{"All Lists", QVariant()}}) {
        // While the returned handle lives, new shopping rows take the shown list as Person, and a
        // PersonKey only when the list is a person's.
        shown = m.windows.shoppingList.show(c.list);
        m.ShopList.insert();
        EXPECT_EQ(m.ShopList.value("Person").toString(), c.list);
        EXPECT_EQ(m.ShopList.value("PersonKey"), c.personKey) << c.list;
        m.ShopList.cancel();
    }
    db::Subscription older = m.windows.shoppingList.show("Ann");
    shown = m.windows.shoppingList.show("Combined List");
    older.reset(); // an earlier show ending leaves the later one
    m.ShopList.insert();
    EXPECT_EQ(m.ShopList.value("Person").toString(), "Combined List");
    m.ShopList.cancel();
    shown.reset();
    m.ShopList.insert();
    EXPECT_TRUE(m.ShopList.fieldByName("Person").isNull()) << "no list chosen while the window is closed";
    m.ShopList.cancel();

    // Null and empty text alike count as nothing.
    struct Row {
        QVariant food, unit, amount;
        bool stored;
    };
    // A row is stored when any of food, unit or amount holds something, and an amount of 0 counts.
    // A refused row shows the message and returns to Browse without adding a row.
    const Row rowsToPost[] = {
        {QVariant(), QVariant(), QVariant(), false},  {QString(""), QString(""), QVariant(), false},
        {QVariant(), QString(""), QVariant(), false}, {QString(""), QVariant(), QVariant(), false},
        {"Milk", QVariant(), QVariant(), true},       {QVariant(), "cup", QVariant(), true},
        {QVariant(), QVariant(), 0.0, true},
    };
    for (const Row& r : rowsToPost) {
        const int before = rows(m.ShopList);
        dialogs.clearLog();
        m.ShopList.insert();
        m.ShopList.setValue("Person", "Ann");
        m.ShopList.setValue("Food", r.food);
        m.ShopList.setValue("Unit", r.unit);
        m.ShopList.setValue("Amount", r.amount);
        m.ShopList.post();
        EXPECT_EQ(rows(m.ShopList), before + (r.stored ? 1 : 0));
        EXPECT_EQ(dialogs.texts(), r.stored
                                       ? QStringList()
                                       : QStringList{"There is no information to post. Cancelling now..."});
        EXPECT_EQ(m.ShopList.state(), db::DataSet::State::Browse);
    }
}

TEST_F(TableEventsTest, TrackerRowsGetThePersonTheDatedTimeAndTheirTag) {
    addPerson("Ann", "Metric");
    struct Case {
        db::Table* table;
        const char* personColumn;
        const char* tag;
    };
    // Each tracker table stamps its own filetype tag, and `BloodGlucose` stores the person under
    // PersonName.
    const Case cases[] = {
        {&m.Weights, "Person", "weights"},          {&m.Measurements, "Person", "measurements"},
        {&m.Cholesterol, "Person", "cholesterol"},  {&m.BloodPress, "Person", "bloodpressure"},
        {&m.Ketosis, "Person", "ketosis"},          {&m.Exercise, "Person", "exercise115"},
        {&m.BloodGlucose, "PersonName", "glucose"}, {&m.Medications, "Person", "medications"},
        {&m.Vitalog, "Person", "vitalog116"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.table->name()));
        c.table->insert();
        c.table->setValue("Date", QDate(2008, 3, 5));
        const bool timed = c.table->findField("Time");
        // On post, the time's date is replaced by the row's Date.
        if (timed) c.table->setValue("Time", QDateTime(QDate(1899, 12, 30), QTime(7, 30), Qt::UTC));
        c.table->post();
        EXPECT_EQ(c.table->value(c.personColumn).toString(), "Ann");
        EXPECT_EQ(c.table->value("filetype").toString(), c.tag);
        if (timed) {
            EXPECT_EQ(c.table->value("Time").toDateTime(),
                      QDateTime(QDate(2008, 3, 5), QTime(7, 30), Qt::UTC));
        }
    }
    // A Metric person's measurement rows get cm.
    EXPECT_EQ(m.Measurements.value("Measure").toString(), "cm");

    // The weight's unit follows the preferred measure; for another measure the typed unit stays, with a
    // warning, and the row is stored.
    struct Weight {
        const char* measure;
        const char* stored;
        bool warned;
    };
    // The weight unit is forced to Pounds for English and Kilograms for Metric. Imperial keeps the
    // typed Stones and shows one warning.
    for (const Weight& w : {Weight{"English", "Pounds", false}, Weight{"Metric", "Kilograms", false},
                            Weight{"Imperial", "Stones", true}}) {
        m.PersonDB.edit();
        m.PersonDB.setValue("Preferred_Measure", w.measure);
        m.PersonDB.post();
        dialogs.clearLog();
        m.Weights.first();
        m.Weights.edit();
        m.Weights.setValue("Measure", "Stones");
        m.Weights.post();
        EXPECT_EQ(m.Weights.value("Measure").toString(), w.stored) << w.measure;
        EXPECT_EQ(dialogs.texts().size(), w.warned ? 1 : 0);
    }
    // The log is cleared before each pass, so only the Imperial pass's warning remains.
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  "Error: No Preferred Measure in the people database setup for this person. \rCannot enter "
                  "default measure until the Preferred Measure is filled in."});
}

TEST_F(TableEventsTest, ATrackerDeleteReturnsToTheNewestEntry) {
    addPerson("Ann");
    for (db::Table* table : {&m.Weights, &m.Exercise}) {
        for (int day = 1; day <= 3; ++day) {
            table->insert();
            table->setValue("Date", QDate(2008, 3, day));
            table->post();
        }
        // Last then prior lands on the middle of three rows. After the delete the table sits on 3
        // March as record 1, so rows run newest first.
        table->last();
        table->prior();
        table->remove();
        EXPECT_EQ(table->recNo(), 1) << str(table->name());
        EXPECT_EQ(table->value("Date").toDate(), QDate(2008, 3, 3));
    }
}

TEST_F(TableEventsTest, PlansTakeTheirValuesWithThemAndTheOpenPlannerShowsTheCurrentPlan) {
    FakePlanner planner;
    const db::Subscription registered = m.windows.driPlanner.add(planner);
    // A move in `DRI_Plan` while a planner is registered tells it once.
    m.DRI_Plan.last();
    EXPECT_EQ(planner.planChanges, 1);

    // Deleting a plan removes its detail rows: the whole detail table shrinks by exactly the count
    // shown under that plan.
    for (auto [plan, detail] :
         {std::pair{&m.DRI_Plan, &m.DRI_Plan_Detail}, std::pair{&m.DailyValue, &m.DailyValueDetail}}) {
        SCOPED_TRACE(str(plan->name()));
        plan->first();
        const int planRows = detail->recordCount();
        ASSERT_GT(planRows, 0);
        const int all = rows(*detail);
        plan->remove();
        EXPECT_EQ(rows(*detail), all - planRows);
    }
}

TEST_F(TableEventsTest, APictureBelongsToTheCurrentPersonAndToday) {
    addPerson("Ann");
    m.Pictures.insert();
    // The new picture row is filled at insert, before any post, with the current person and
    // today's date.
    EXPECT_EQ(m.Pictures.value("Person").toString(), "Ann");
    EXPECT_EQ(m.Pictures.value("Date").toDate(), QDate::currentDate());
    m.Pictures.cancel();
}

TEST_F(TableEventsTest, TheTotalsChartFollowsTheTotalsRowOnlyWhileTheGraphIsOpen) {
    personWithDay();
    m.dxTotals.setFieldDefs({{"meal", db::FieldType::String, 20}, {"Protein_g", db::FieldType::Float}});
    m.dxTotals.open();
    for (const char* meal : {"1 Breakfast", "DAY TOTALS"}) {
        m.dxTotals.insert();
        m.dxTotals.setValue("meal", meal);
        m.dxTotals.setValue("Protein_g", 12.0);
        m.dxTotals.post();
    }
    FakeTotalsGraph graph;
    const db::Subscription registered = m.windows.totalsGraph.add(graph);
    // With `TotalsGraphOpen` at 0, a move in `dxTotals` sends nothing.
    m.dxTotals.first();
    EXPECT_EQ(graph.rows, 0) << "closed graph";
    m.TotalsGraphOpen = 1;
    // Once the graph is open, moving to the DAY TOTALS row sends its totals and a title made of
    // person, day and row name.
    m.dxTotals.last();
    EXPECT_EQ(graph.rows, 1);
    EXPECT_EQ(graph.protein, 12.0);
    EXPECT_EQ(graph.title, "Ann Wed 2008-Mar-05 DAY TOTALS");
}

} // namespace
