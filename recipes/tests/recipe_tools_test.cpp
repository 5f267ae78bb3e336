/*
 * Tests the recipe tools against a live DataModule: scaling a recipe's servings, renaming it,
 * converting an ingredient's measure and closing the lookup-list window. Each test starts from the
 * recipe "Stew" of 4 servings added in SetUp, adds ingredients through the test-support helpers,
 * drives a dialog or free function, then reads back the Recipe header and the RecipeDet rows.
 * ScriptedDialogs replies to questions from answers queued with answerYes or answerNo and logs
 * every message; takeTexts returns the log and empties it. TearDown fails a test that leaves
 * answers unused, messages untaken, totals suspended or either table's controls disabled.
 */
#include "recipes/recipe_tools.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/change_recipe_name.h"
#include "recipes/manage_recipe_tables.h"
#include "recipes/recipe_chest.h"
#include "recipes/scale_recipe.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <map>

using pelmo::ui::ScriptedDialogs;

namespace {

// Counts the recipe headers stored: each run of the totals stores the current one.
struct HeaderStores : pelmo::hooks::RecipeChestHooks {
    // Tests set this to 0 just before the action they measure, so stores made while adding
    // ingredients are not counted.
    int stored = 0;
    void RecipeStored() override { ++stored; }
};

// What an ingredient holds, as the tests compare it before and after.
using Row = std::map<QString, QVariant>;

// Members are built in declaration order: the dialogs are installed first, the chest window is
// built on data, and the subscription is made after stores exists. They are destroyed in reverse,
// so the subscription goes before the HeaderStores it points at.
class RecipeToolsTest : public ::testing::Test {
protected:
    void SetUp() override { addRecipe("Stew", 4.0); }
    void TearDown() override {
        // These checks run after every test, including the ones where a tool refuses its input or
        // a write fails part way, so each such path must resume the totals and re-enable the
        // controls.
        EXPECT_EQ(data.RecipeTotalsSuspended, 0);
        EXPECT_FALSE(data.RecipeDet.controlsDisabled());
        EXPECT_FALSE(data.Recipe.controlsDisabled());
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        // The streamed text lists, one per line, any message the test did not take, so a failure
        // shows what was said.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }
    void addRecipe(const QString& name, const QVariant& servings) {
        pelmo::test::addRecipe(data, name, {{"Servings", servings}});
    }
    void addIngredient(const QString& food, const Row& values) {
        pelmo::test::addIngredient(data, food, {values.begin(), values.end()});
    }
    // Every ingredient's food, amount, gram weight, protein and name, in the table's order.
    std::vector<Row> ingredients() {
        std::vector<Row> rows;
        for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next()) {
            Row row;
            for (const char* column : {"Food", "Amount", "Grams_g", "Protein_g", "Recipe_Name"})
                row[column] = data.RecipeDet.value(column);
            rows.push_back(row);
        }
        return rows;
    }
    // Installed before any window is built, so every question and message of the code under test
    // goes to the scripted log rather than a real dialog.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data};
    HeaderStores stores;
    db::Subscription counting = data.windows.recipeChest.add(stores);
};

// Scaling 4 servings to 6 gives a factor of 1.5: Beans 2→3, 100 g→150 g, 10 g protein→15 g; Salt's
// 4 g protein→6 g, so the header's protein total is 15 + 6 = 21. Glycemic_Index keeps 50, a stored
// 0 stays 0 and an unset column stays null; Salt's amount of 0 stays 0 while its grams grow from
// 40 to 60.
TEST_F(RecipeToolsTest, ScalingFourServingsToSixMultipliesEveryValueButTheGlycemicIndexAndEmptyOnes) {
    addIngredient("Beans", {{"Amount", 2.0}, {"Grams_g", 100.0}, {"Protein_g", 10.0}, {"Glycemic_Index", 50.0},
                            {"Fat_Total_Lipids_g", 0.0}});
    addIngredient("Salt", {{"Amount", 0.0}, {"Grams_g", 40.0}, {"Protein_g", 4.0}});
    ScaleRecipeDialog dialog(chest);
    ASSERT_TRUE(dialog.showCurrentServings());
    // Label3 shows the current recipe's servings, read by showCurrentServings.
    EXPECT_EQ(pelmo::test::child<QLabel>(dialog, "Label3")->text(), "4");
    pelmo::test::child<QLineEdit>(dialog, "Edit1")->setText("6");
    stores.stored = 0;
    // One store for the new servings and one for the totals, so the totals are recalculated once
    // for the whole run rather than per ingredient.
    dialog.scaleNow();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stores.stored, 2) << "the servings, then the totals once";
    EXPECT_DOUBLE_EQ(data.Recipe.value("Servings").toDouble(), 6);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), 21);
    ASSERT_TRUE(data.RecipeDet.locate("Food", "Beans"));
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Amount").toDouble(), 3);
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Grams_g").toDouble(), 150);
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Protein_g").toDouble(), 15);
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Glycemic_Index").toDouble(), 50);
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Fat_Total_Lipids_g").toDouble(), 0);
    // Calcium was never set for Beans, and scaling leaves it null rather than writing 0.
    EXPECT_TRUE(data.RecipeDet.value("Calcium_mg").isNull());
    ASSERT_TRUE(data.RecipeDet.locate("Food", "Salt"));
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Amount").toDouble(), 0);
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Grams_g").toDouble(), 60);
}

// Each refused entry must produce exactly its own message and leave the ingredients and the 4
// servings untouched; one dialog is reused for all five cases.
TEST_F(RecipeToolsTest, ScalingRefusesWhatIsNotAPositiveNumberAndARecipeWithoutIngredients) {
    const QString notNumber = "You must enter a valid number to scale by. IE. 1.5, 2, 6 etc";
    const QString notPositive =
        "Are you trying to create negative calories? \rIf only you could... Please enter a number greater than zero.";
    const struct {
        const char* text;
        QString message;
    } cases[] = {{".", "You must enter more than just a decimal point. Try again."},
                 {"abc", notNumber},
                 {"", notNumber},
                 {"0", notPositive},
                 {"-2", notPositive}};
    addIngredient("Beans", {{"Amount", 2.0}, {"Protein_g", 10.0}});
    // Taken once, before any attempt, so every refused case is compared with the same untouched
    // rows.
    const std::vector<Row> before = ingredients();
    ScaleRecipeDialog dialog(chest);
    ASSERT_TRUE(dialog.showCurrentServings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        pelmo::test::child<QLineEdit>(dialog, "Edit1")->setText(c.text);
        dialog.scaleNow();
        // takeTexts empties the log, so each case sees only the message of its own attempt.
        EXPECT_EQ(dialogs.takeTexts(), QStringList{c.message});
        EXPECT_EQ(ingredients(), before);
        EXPECT_DOUBLE_EQ(data.Recipe.value("Servings").toDouble(), 4);
    }

    // The added recipe becomes the current one, as the check of 2 servings below relies on;
    // showCurrentServings is called again so the dialog reads it.
    addRecipe("Empty", 2.0);
    ASSERT_TRUE(dialog.showCurrentServings());
    pelmo::test::child<QLineEdit>(dialog, "Edit1")->setText("6");
    dialog.scaleNow();
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"There are no ingredients in this recipe. Try adding some ingredients \rto "
                                       "the bottom grid before trying to scale the recipe."});
    EXPECT_DOUBLE_EQ(data.Recipe.value("Servings").toDouble(), 2);
    // A refusal leaves the dialog open; only a completed scaling accepts it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays for another number";
}

// Five ingredients, with the write of the third failing: the two rows already written must be
// given back, and servings and the protein total must keep their old values.
TEST_F(RecipeToolsTest, AScalingThatFailsPartWayLeavesEveryIngredientAndTheServingsAsTheyWere) {
    for (const char* food : {"A", "B", "C", "D", "E"})
        addIngredient(food, {{"Amount", 1.0}, {"Grams_g", 10.0}, {"Protein_g", 2.0}});
    const std::vector<Row> before = ingredients();
    const double totalBefore = data.Recipe.value("Protein_g").toDouble();
    // The hook throws for food C only; the subscription lives until the end of the test, so the
    // failure applies to this one run.
    const db::Subscription failing = data.RecipeDet.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Food").toString() == "C") throw db::Error("The disk is full");
    });

    // The dialog-free form takes the new servings directly; 8 on a 4-serving recipe would double
    // every value if it went through.
    EXPECT_EQ(pelmo::recipes::scaleRecipe(data, chest, 8), pelmo::recipes::Scaling::Failed);
    // The error's own text is shown once, with no further message.
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"The disk is full"});
    EXPECT_EQ(ingredients(), before);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Servings").toDouble(), 4);
    EXPECT_DOUBLE_EQ(data.Recipe.value("Protein_g").toDouble(), totalBefore);
    // The failed row must not be left in edit mode, or the next post on the table would write it.
    EXPECT_FALSE(data.RecipeDet.editing());
}

TEST_F(RecipeToolsTest, TheScaleCommandWantsOneRecipeWithServings) {
    // A null Servings value makes the new recipe current and without servings, which the scale
    // command refuses.
    addRecipe("Soup", QVariant());
    pelmo::recipes::scaleRecipe(chest);
    const QStringList texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 1);
    // Only the start of the message is checked.
    EXPECT_TRUE(texts[0].startsWith("Before you can scale the recipe, you must enter the amount \rof servings."));

    grid::GridView* recipes = chest.recipeView();
    // With two recipe rows selected the command refuses before looking at any servings.
    recipes->setMultiSelect(true);
    recipes->selectPosition(0);
    recipes->selectPosition(1);
    pelmo::recipes::scaleRecipe(chest);
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"You can only scale one recipe at a time. \rYou have selected multiple recipes. "
                                       "\rSelect only one recipe and try again.."});
}

// Renaming must reach the header and the Recipe_Name of every ingredient; the edit box holds at
// most 63 characters, a blank name is refused, and "Soup!" is stored as "Soup".
TEST_F(RecipeToolsTest, ARenamedRecipeCarriesItsCleanedNameInTheHeaderAndEveryIngredient) {
    addIngredient("Beans", {});
    addIngredient("Rice", {});
    ChangeRecipeNameDialog dialog(chest);
    dialog.showCurrentName();
    auto* name = pelmo::test::child<QLineEdit>(dialog, "Edit1");
    EXPECT_EQ(name->text(), "Stew");
    EXPECT_EQ(name->maxLength(), 63);
    name->clear();
    dialog.saveName();
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"The name cannot be blank. Please try again"});
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Stew");

    name->setText("Soup!");
    dialog.saveName();
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Soup");
    for (const Row& row : ingredients())
        EXPECT_EQ(row.at("Recipe_Name").toString(), "Soup") << row.at("Food").toString().toStdString();
}

// The write fails on the second of three ingredients; a generic message is shown rather than the
// error's text, and the old name must stay in the header and all rows, including A, already
// written.
TEST_F(RecipeToolsTest, ARenameThatFailsPartWayKeepsTheOldNameEverywhere) {
    for (const char* food : {"A", "B", "C"})
        addIngredient(food, {});
    const db::Subscription failing = data.RecipeDet.on.beforePost.subscribe([](db::DataSet& row) {
        if (row.value("Food").toString() == "B") throw db::Error("The disk is full");
    });
    EXPECT_FALSE(pelmo::recipes::renameRecipe(data, chest, "Soup"));
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"could not write to the recipe table"});
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Stew");
    for (const Row& row : ingredients())
        EXPECT_EQ(row.at("Recipe_Name").toString(), "Stew") << row.at("Food").toString().toStdString();
}

// Each case adds an ingredient named after its unit so locate can make it current. Standard units
// (including the abbreviation "pnt.") are handed to the converter as "recipe", the amount and the
// unit with no question; "slice" asks, a yes hands over the 30 g gram weight as "grams", and a no
// hands over nothing.
TEST_F(RecipeToolsTest, MeasureConversionHandsStandardUnitsOverAndOffersTheGramWeightForOthers) {
    const struct {
        const char* unit;
        bool standard;
    } cases[] = {{"Tablespoons", true}, {"pint", true}, {"pnt.", true}, {"slice", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        addIngredient(c.unit, {{"Amount", 2.5}, {"Unit", c.unit}, {"Grams_g", 30.0}});
        ASSERT_TRUE(data.RecipeDet.locate("Food", c.unit));
        QStringList handed;
        // Records what the converter would receive, as strings.
        const auto convert = [&handed](const QString& source, const QString& amount, const QString& unit) {
            handed = {source, amount, unit};
        };
        // The answer is queued before the call because the question is asked during it.
        if (!c.standard) dialogs.answerYes();
        pelmo::recipes::convertIngredientMeasure(chest, convert);
        if (c.standard) {
            EXPECT_EQ(handed, (QStringList{"recipe", "2.5", c.unit}));
            EXPECT_TRUE(dialogs.takeTexts().isEmpty());
            continue;
        }
        EXPECT_EQ(handed, (QStringList{"recipe", "30", "grams"}));
        EXPECT_EQ(dialogs.takeTexts(), QStringList{"The unit is not a standard unit of measure. Do you wish to \rconvert "
                                           "from the gram weight instead?"});
        handed.clear();
        // The same ingredient again, answered no this time.
        dialogs.answerNo();
        pelmo::recipes::convertIngredientMeasure(chest, convert);
        EXPECT_TRUE(handed.isEmpty());
        // Discards the repeated question so the next case and TearDown start from an empty log.
        dialogs.takeTexts();
    }
}

// Closing the window asks about each list with unsaved changes, Nationality before Category,
// whatever order they were changed in; a yes posts the row (stored as "Thai") and a no drops it.
TEST_F(RecipeToolsTest, ClosingTheLookupListsAsksForEachUnsavedListInTheirOrder) {
    data.Nation.insert();
    data.Nation.setValue("Nationality", "greek");
    data.Nation.post();
    {
        RecipeTablesDialog window(data);
        data.Category.insert();
        data.Category.setValue("Category", "soups");
        data.Nation.insert();
        data.Nation.setValue("Nationality", "thai");
        dialogs.answerYes();
        dialogs.answerNo();
        // reject is the path taken when the window is closed without OK.
        window.reject();
        EXPECT_EQ(dialogs.takeTexts(),
                  (QStringList{"You have changes in the Nationality Table. Do you wish to save your changes?",
                               "You have changes in the Category table. Do you wish to save your changes?"}));
        EXPECT_TRUE(data.Nation.locate("Nationality", "Thai")) << "saved, capitalised";
        EXPECT_EQ(data.Category.recordCount(), 0);
    }
    {
        // A duplicate gets the data module's message and is dropped.
        RecipeTablesDialog window(data);
        data.Nation.insert();
        data.Nation.setValue("Nationality", "GREEK");
        dialogs.answerYes();
        window.reject();
        EXPECT_EQ(dialogs.takeTexts(),
                  (QStringList{"You have changes in the Nationality Table. Do you wish to save your changes?",
                               "There is already an identical entry in the Nationality table. No changes performed"}));
        EXPECT_FALSE(data.Nation.editing());
        // The duplicate is not stored: the table keeps the two earlier nationalities.
        EXPECT_EQ(data.Nation.recordCount(), 2);
    }
}

} // namespace
