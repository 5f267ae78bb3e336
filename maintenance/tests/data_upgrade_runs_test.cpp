// The recipe and meal-day runs of the data upgrade.
#include "maintenance/data_upgrade.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "maintenance/data_upgrade_window.h"
#include "platform/db/sqlite_file.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

using pelmo::maintenance::DataUpgrade;
using pelmo::maintenance::UpgradeCounts;
using pelmo::maintenance::UpgradeOptions;
using pelmo::maintenance::UpgradeRun;
using pelmo::ui::ScriptedDialogs;

namespace {

// A null QVariant, used as the default for optional source and code arguments.
const QVariant Null;

// Each test starts with people Ann and Bob, Ann current, and two of Ann's days. The later day, 2
// December, is the one whose date the meal report lines carry.
class UpgradeRunsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* person : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, person);
        }
        data.PersonDB.locate("Person", "Ann");
        addDay(QDate(2026, 12, 1));
        addDay(QDate(2026, 12, 2));
    }
    // Every dialog text a test causes must be read or cleared by that test; any text left over
    // fails the test and is printed.
    void TearDown() override {
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    }

    // Adds a food-database row with only the columns the tests compare.
    void addFood(const QString& name, const QVariant& source, double grams, double protein, const QVariant& code = Null) {
        data.canusda.append();
        data.canusda.setValue("Food", name);
        data.canusda.setValue("Source", source);
        data.canusda.setValue("Grams_g", grams);
        data.canusda.setValue("Protein_g", protein);
        data.canusda.setValue("Food_Code", code);
        data.canusda.post();
    }
    void addFavorite(const QString& person, const QString& name, const QVariant& source, double grams, double protein) {
        data.Favorites.append();
        data.Favorites.setValue("Person", person);
        data.Favorites.setValue("Food", name);
        data.Favorites.setValue("Source", source);
        data.Favorites.setValue("Grams_g", grams);
        data.Favorites.setValue("Protein_g", protein);
        data.Favorites.post();
    }
    void addDay(const QDate& day) {
        data.PersonDay.append();
        data.PersonDay.setValue("Day", day);
        data.PersonDay.setValue("Person", "Ann");
        data.PersonDay.post();
    }
    // A meal row of the current day; its Amount tells it from the others.
    void addMeal(const QString& food, const QVariant& source, const QVariant& grams, double amount,
                 const QVariant& code = Null) {
        data.Meals.append();
        data.Meals.setValue("Meal", "Lunch");
        // The time is noon plus `amount` minutes, so each row of a day gets its own Time.
        data.Meals.setValue("Time", QDateTime(data.PersonDay.value("Day").toDate(), QTime(12, int(amount))));
        data.Meals.setValue("Food", food);
        data.Meals.setValue("Source", source);
        data.Meals.setValue("Grams_g", grams);
        data.Meals.setValue("Protein_g", 1);
        data.Meals.setValue("Food_Code", code);
        data.Meals.setValue("Amount", amount);
        data.Meals.post();
    }
    // Servings goes into the recipe header; the meal test uses 0 for a recipe with no servings.
    void addRecipe(const QString& name, const QVariant& servings) {
        pelmo::test::addRecipe(data, name, {{"Servings", servings}});
    }
    void addIngredient(const QString& name, const QVariant& source, double grams, const QVariant& code = Null) {
        pelmo::test::addIngredient(
            data, name, {{"Source", source}, {"Grams_g", grams}, {"Protein_g", 1}, {"Food_Code", code}});
    }
    // The recipe header's own totals, as a recipe file brings them.
    void setRecipeHeader(const QString& name, const QVariant& grams, double protein) {
        data.Recipe.locate("Recipe_Name", name);
        data.Recipe.edit();
        data.Recipe.setValue("Grams_g", grams);
        data.Recipe.setValue("Protein_g", protein);
        data.Recipe.post();
    }
    // Turns off the link to the current day and drops the range, so a row of any day can be found
    // by its Amount; the link stays off afterwards.
    db::DataSet& meal(double amount) {
        data.Meals.setMasterLinkEnabled(false);
        data.Meals.cancelRange();
        EXPECT_TRUE(data.Meals.locate("Amount", amount)) << amount;
        return data.Meals;
    }
    // Runs one upgrade with a poll that never cancels and a failure callback that fails the test.
    // lines is cleared first, so each run's report stands alone.
    UpgradeCounts run(UpgradeRun which, UpgradeOptions options = {}) {
        lines.clear();
        DataUpgrade upgrade(
            data, [this](const QString& line) { lines << line; }, [] { return false; },
            [](const QString&) { ADD_FAILURE() << "no post should fail"; });
        return upgrade.run(which, options);
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    QStringList lines;
};

// Soup is 800 g with 80 g protein, so a 400 g meal takes 400/800 × 80 = 40. Stew has 0 servings,
// so its meal is scaled the same way but keeps Amount 7. "recipe:Soup" without the blank is looked
// up as "oup": 100 g of 100 g, so protein 1.
TEST_F(UpgradeRunsTest, AMealRowNamedForARecipeTakesTheRecipesValuesForItsWeight) {
    addRecipe("Soup", 4);
    addRecipe("Stew", 0);
    addRecipe("oup", 1);
    data.Recipe.first();
    setRecipeHeader("Soup", 800, 80);
    setRecipeHeader("Stew", 800, 80);
    setRecipeHeader("oup", 100, 1);
    addMeal("Recipe: soup", "Recipe 14.6", 400, 1);
    addMeal("recipe: Stew", "Recipe 14.6", 400, 7);
    addMeal("recipe:Soup", Null, 100, 3);

    const UpgradeCounts counts = run(UpgradeRun::MealDaysByDescription);

    EXPECT_EQ(counts.processed, 3);
    EXPECT_EQ(counts.updated, 3);
    db::DataSet& soup = meal(2);
    EXPECT_EQ(soup.value("Food").toString(), "Recipe: soup");
    EXPECT_EQ(soup.value("Source").toString(), "Recipe 145");
    EXPECT_DOUBLE_EQ(soup.value("Protein_g").toDouble(), 40);
    EXPECT_DOUBLE_EQ(meal(7).value("Protein_g").toDouble(), 40);
    EXPECT_DOUBLE_EQ(meal(7).value("Amount").toDouble(), 7) << "no servings: the amount stays";
    EXPECT_DOUBLE_EQ(meal(1).value("Protein_g").toDouble(), 1) << "without the blank: \"oup\", 1 serving";
    // The report line carries the day, the person, and the source and food the row had before it
    // changed.
    EXPECT_TRUE(lines.contains("UPDATED FROM RECIPE: 2026-Dec-02 Ann Recipe 14.6 Recipe: soup"));
}

// Bob and Ann both hold plum jam. Ann comes first by person, so her 20 g protein per 100 g gives
// the 50 g meal 10, along with her spelling of the name. Fig has no source and is found among all
// favorites: 10 per 100 g gives 5. Kiwi is found nowhere and its source is not valid, which gives
// two lines.
TEST_F(UpgradeRunsTest, AFavoriteHeldByTwoPeopleIsTakenFromTheFirstInPersonThenFoodOrder) {
    addFavorite("Bob", "Plum jam", "CUSTOM", 100, 30);
    addFavorite("Ann", "plum jam", "CUSTOM", 100, 20);
    addFavorite("Ann", "Fig", "CUSTOM", 100, 10);
    addMeal("Plum Jam", "custom", 50, 1);
    addMeal("Fig", Null, 50, 2);   // no source: looked for among every favorite
    addMeal("Kiwi", "Other", 50, 3);

    run(UpgradeRun::MealDaysByCode, {true, true});

    EXPECT_DOUBLE_EQ(meal(1).value("Protein_g").toDouble(), 10);
    EXPECT_EQ(meal(1).value("Food").toString(), "plum jam") << "renamed from the favorite";
    EXPECT_DOUBLE_EQ(meal(2).value("Protein_g").toDouble(), 5);
    // Row lines start at index 7, after the seven opening lines.
    EXPECT_EQ(lines.mid(7, 2), QStringList({"NOT FOUND in FOOD DATABASE, RECIPES or FAVORITES... 2026-Dec-02 Ann Other Kiwi",
                                            "Invalid Source 2026-Dec-02 Ann Other Kiwi"}));
}

// Both meal-day runs report a row with an unknown source twice, the second line worded by run. A
// food named for a recipe that no longer exists gets only the not-found line.
TEST_F(UpgradeRunsTest, InvalidSourceLinesNameTheRunAndSpareRecipeFoods) {
    addMeal("Kiwi", "Other", 50, 1);
    addMeal("Recipe: Gone", "Recipe 14.6", 50, 2);
    for (const auto& [which, line] : {std::pair{UpgradeRun::MealDaysByDescription, "The SOURCE field was not valid: "},
                                      std::pair{UpgradeRun::MealDaysByCode, "Invalid Source "}}) {
        const UpgradeCounts counts = run(which);
        EXPECT_EQ(counts.processed, 2);
        EXPECT_EQ(counts.updated, 0);
        EXPECT_EQ(lines.mid(7, 3),
                  QStringList({"NOT FOUND in FOOD DATABASE, RECIPES or FAVORITES... 2026-Dec-02 Ann Other Kiwi",
                               QString(line) + "2026-Dec-02 Ann Other Kiwi",
                               "NOT FOUND in FOOD DATABASE, RECIPES or FAVORITES... 2026-Dec-02 Ann Recipe 14.6 Recipe: Gone"}));
    }
    // The opening lines: a title padded to 44 characters, the run's heading, the count of rows,
    // the food-database count, the meal-day count and a blank line.
    EXPECT_EQ(lines.first().left(44), "Data Upgrade Error Report for Meal-Days     ");
    EXPECT_EQ(lines.mid(2, 3), QStringList({"*** Meals Update from Food DB, Favorites and Recipes *** ",
                                            "Total number of meal day records to be updated: 2",
                                            QStringLiteral("Canusda food database record count is %1")
                                                .arg(data.canusda.recordCount())}));
    EXPECT_EQ(lines.mid(5, 2), QStringList({"Meal Days record count is  2", " "}));
    // The run leaves Meals on its own index and turns the link to the current day back on.
    EXPECT_EQ(data.Meals.indexName(), "PDK_D_M_T_FOOD");
    EXPECT_TRUE(data.Meals.masterLinkEnabled());
}

// In Porridge, 200 g of oats at 10 per 100 g gives 20, and 50 g of Bob's honey at 2 per 100 g
// gives 1. Salt is found nowhere and keeps its 1, so the header total is 22. Granola's source is
// not valid, so its oats keep 1. Two ingredient rows are updated.
TEST_F(UpgradeRunsTest, AfterARecipeRunEachRecipeHoldsTheSumsOfItsIngredients) {
    addFood("Oats", "USDA 28", 100, 10);
    addFavorite("Bob", "Honey", "CUSTOM", 100, 2);
    addRecipe("Porridge", 2);
    addIngredient("oats", "usda", 200);
    addIngredient("honey", "Custom", 50);
    addIngredient("Salt", "USDA 28", 5);
    addRecipe("Granola", 1);
    addIngredient("Oats", "Unknown", 50);

    const UpgradeCounts counts = run(UpgradeRun::RecipesByDescription);

    EXPECT_EQ(counts.updated, 2);
    // Recipes by name, each one's ingredients in their own order (by food, capitals first).
    EXPECT_EQ(lines.mid(2),
              QStringList({"*** Recipe Detail Update from Food DB *** ", "Total number of Recipes to be updated: 2",
                           QStringLiteral("Canusda food database record count is %1").arg(data.canusda.recordCount()),
                           "Invalid value for \"Source\" (FOOD DB): Granola Unknown Oats",
                           "NOT FOUND in FOOD DB or FAVORITES and could not process: Porridge USDA 28 Salt",
                           "UPDATED FROM FAVORITES: Porridge Custom honey", "UPDATED FROM FOOD DB: Porridge usda oats",
                           " ", "Total number of Recipe Detail records updated: 2", "*** END OF REPORT ***"}));
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Porridge"));
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 20 + 1 + 1);
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Granola"));
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 1);
}

// Each ingredient takes the food's name by its code as the run walks. The lines show each row
// once, in the order a, b, c, even though the new names sort differently. Protein is 1 + 2 + 3 =
// 6.
TEST_F(UpgradeRunsTest, ARecipeRunByCodeRenamesEachIngredientOnce) {
    addFood("Zucchini, raw", "USDA 28", 100, 1, 11);
    addFood("Apple, raw", "USDA 28", 100, 2, 12);
    addFood("Mango, raw", "USDA 28", 100, 3, 13);
    addRecipe("Salad", 1);
    addIngredient("a zucchini", "USDA 28", 100, 11);
    addIngredient("b apple", "USDA 28", 100, 12);
    addIngredient("c mango", "USDA 28", 100, 13);

    const UpgradeCounts counts = run(UpgradeRun::RecipesByCode, {true, false});

    EXPECT_EQ(counts.updated, 3);
    EXPECT_EQ(lines.mid(5, 3), QStringList({"UPDATED FROM FOOD DB: Salad USDA 28 Zucchini, raw",
                                            "UPDATED FROM FOOD DB: Salad USDA 28 Apple, raw",
                                            "UPDATED FROM FOOD DB: Salad USDA 28 Mango, raw"}));
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Salad"));
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 6);
}

// One meal is on the first day and one on the last, current day, so Meals shows one row. The Yes
// answer lets the run start. While the window is open, Meals shows every day's rows and
// SuppressTotals is back at 0. Closing the window shows the current day again, its oats now 50 g
// at 10 per 100 g = 5.
TEST_F(UpgradeRunsTest, AfterAMealRunByDescriptionEveryDayShowsUntilTheWindowCloses) {
    addFood("Oats", "USDA 28", 100, 10);
    data.PersonDay.first();
    addMeal("Oats", "USDA 28", 50, 1);
    data.PersonDay.last();
    addMeal("Oats", "USDA 28", 50, 2);
    const QVariant day = data.PersonDay.value("AutoIncKey");
    ASSERT_EQ(data.Meals.recordCount(), 1);

    DataUpgradeWindow form(data, {});
    form.show();
    dialogs.answerYes();
    pelmo::test::child<QPushButton>(form, "cxButton7")->click();
    EXPECT_EQ(dialogs.texts().last(), "Done. ");
    dialogs.clearLog();
    EXPECT_EQ(data.Meals.recordCount(), 2) << "every day's rows";
    EXPECT_EQ(data.SuppressTotals, 0);
    form.close();
    EXPECT_EQ(data.Meals.recordCount(), 1);
    EXPECT_EQ(data.Meals.value("PerDayKey"), day);
    EXPECT_DOUBLE_EQ(data.Meals.value("Protein_g").toDouble(), 5);
}

// Rows that cannot be saved at the end of a run (a damaged file refuses its commit) are none of
// them saved: the log and its counts say so, the message names the table, and the main window's day
// is shown whole again at once, before the window closes.
TEST_F(UpgradeRunsTest, AMealRunThatCannotBeSavedSaysSoAndShowsTheDayAgainAtOnce) {
    addFood("Oats", "USDA 28", 100, 10);
    data.PersonDay.first();
    addMeal("Oats", "USDA 28", 50, 1);
    data.PersonDay.last();
    addMeal("Oats", "USDA 28", 50, 2);
    const QVariant day = data.PersonDay.value("AutoIncKey");

    DataUpgradeWindow form(data, {});
    form.show();
    dialogs.answerYes();
    // The hook on the meals file makes the run's commit fail; it is removed right after the click,
    // so later writes in the test commit.
    sqlite3* meals = data.connection.file("meals")->db();
    sqlite3_commit_hook(meals, [](void*) { return 1; }, nullptr); // nonzero turns the commit into a rollback
    pelmo::test::child<QPushButton>(form, "cxButton7")->click();
    sqlite3_commit_hook(meals, nullptr, nullptr);

    // Three texts are said: said[1] is the Done message and said[2] the failure, which names the
    // meals table.
    const QStringList said = dialogs.takeTexts();
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[1], "Done. ");
    EXPECT_TRUE(said[2].contains("meals") && said[2].contains("could not be saved")) << said[2].toStdString();
    const QStringList log = pelmo::test::child<QPlainTextEdit>(form, "Memo2")->toPlainText().split('\n');
    // The log ends with the nothing-saved line carrying that same message, then processed 2 and
    // updated 0.
    EXPECT_EQ(log.mid(log.size() - 5), QStringList({" ", " ****  NOTHING WAS SAVED: " + said[2],
                                                    "Total number of meal day records processed: 2",
                                                    "Total number of meal day records updated: 0",
                                                    "*** END OF REPORT ***"}))
        << log.join('\n').toStdString();
    // Even before the window closes, Meals shows the current day again, with its unchanged protein
    // of 1.
    EXPECT_EQ(data.Meals.recordCount(), 1) << "the current day's rows, at once";
    EXPECT_EQ(data.Meals.value("PerDayKey"), day);
    EXPECT_DOUBLE_EQ(data.Meals.value("Protein_g").toDouble(), 1) << "nothing saved";
    form.close();
    // After closing, the first day's row is unchanged too.
    EXPECT_DOUBLE_EQ(meal(1).value("Protein_g").toDouble(), 1);
}

} // namespace
