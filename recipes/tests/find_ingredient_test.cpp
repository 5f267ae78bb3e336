/*
 * Tests the find-ingredient dialog over a chest of three recipes: the food list it offers, the
 * rows it finds for a picked food, copying a found ingredient into the chest's buffer and pasting
 * it into another recipe, and moving the chest to a found row's recipe. The window() helper looks
 * for the dialog as a direct child of the chest and constructs one only when none is there, so all
 * helpers in a test work on the same instance until TearDown deletes it.
 */
#include "recipes/find_ingredient.h"

#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/ingredient_copies.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

class FindIngredientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "Beans" and "beans" sit in two recipes, so one food differs only by case. Each calcium
        // value differs, so a pasted copy shows which row it came from (Onion carries 5). Pie has
        // no ingredients and serves as the paste target.
        addRecipe("Soup", {{"Ben's Stew", 1.0}, {"APPLE", 2.0}, {"Beans", 3.0}});
        addRecipe("Stew", {{"beans", 4.0}, {"Onion", 5.0}});
        addRecipe("Pie", {});
        // Clears what adding the recipes logged, so TearDown's empty check covers only messages
        // the test itself caused.
        dialogs.clearLog();
    }
    void TearDown() override {
        // Removes the dialog the test made, if any; findChild gives null when no test opened it,
        // and deleting null does nothing.
        delete chest.findChild<FindIngredientDialog*>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    }
    void addRecipe(const QString& name, std::initializer_list<std::pair<const char*, double>> foods) {
        pelmo::test::addRecipe(data, name);
        for (const auto& [food, calcium] : foods)
            pelmo::test::addIngredient(data, QString::fromLatin1(food), {{"Calcium_mg", calcium}});
    }
    FindIngredientDialog& window() {
        auto* window = chest.findChild<FindIngredientDialog*>(QString(), Qt::FindDirectChildrenOnly);
        // The first call builds the dialog, and with it the food list; later calls return that
        // same dialog, so the list is not rebuilt.
        return window ? *window : *new FindIngredientDialog(data, chest);
    }
    QComboBox* foods() { return pelmo::test::child<QComboBox>(window(), "cxLookupComboBox1"); }
    grid::GridView* grid() { return pelmo::test::child<grid::GridView>(window(), "IngredView"); }
    // The rows found, as "recipe food".
    QStringList found() {
        QStringList rows;
        db::DataSet& query = *grid()->dataSource()->dataSet();
        for (query.first(); !query.eof(); query.next())
            rows << query.value("Recipe_Name").toString() + " " + query.value("Food").toString();
        // Rewinds so that reading the rows leaves the cursor on the first row found.
        query.first();
        return rows;
    }
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data};
};

TEST_F(FindIngredientTest, TheListOffersEachFoodOnceAndFindsItInAnyCase) {
    QStringList offered;
    for (int i = 0; i < foods()->count(); ++i)
        offered << foods()->itemText(i);
    // Five ingredient rows give four entries: the list is lower-case and sorted, and "Beans" and
    // "beans" become one.
    EXPECT_EQ(offered, QStringList({"apple", "beans", "ben's stew", "onion"}));

    // Added later: not offered until the next run.
    data.RecipeDet.insert();
    data.RecipeDet.setValue("Food", "Leek");
    data.RecipeDet.post();
    // The dialog was already built by the count above, so Leek is absent; findText gives -1 for a
    // missing entry.
    EXPECT_EQ(foods()->findText("leek"), -1);

    const struct {
        const char* pick;
        QStringList rows;
    } cases[] = {
        {"beans", {"Soup Beans", "Stew beans"}},
        {"ben's stew", {"Soup Ben's Stew"}},
        {"apple", {"Soup APPLE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        foods()->setCurrentText(c.pick);
        EXPECT_EQ(found(), c.rows);
    }
}

TEST_F(FindIngredientTest, ACopiedIngredientReplacesTheBufferAndPastesIntoAnotherRecipe) {
    window().prepareMenu();
    // With nothing found the menu action is disabled; calling copyIngredient anyway produces
    // exactly one message.
    EXPECT_FALSE(pelmo::test::child<QAction>(window(), "CopyThisIngredient1")->isEnabled()) << "nothing found yet";
    window().copyIngredient();
    EXPECT_EQ(dialogs.takeTexts().size(), 1);

    // A stale row in the buffer, shaped like the ingredient table, shows that the coming copy
    // replaces the buffer rather than adding to it.
    chest.ingredientBuffer().close();
    chest.ingredientBuffer().copyStructure(data.RecipeDet);
    chest.ingredientBuffer().open();
    chest.ingredientBuffer().append();
    chest.ingredientBuffer().setValue("Food", "Old copy");
    chest.ingredientBuffer().post();

    foods()->setCurrentText("onion");
    window().prepareMenu();
    EXPECT_TRUE(pelmo::test::child<QAction>(window(), "CopyThisIngredient1")->isEnabled());
    grid()->selectPosition(0);
    window().copyIngredient();
    EXPECT_EQ(chest.IngredientBufferFull, 1);
    ASSERT_EQ(chest.ingredientBuffer().recordCount(), 1) << "the copy replaces the buffer";
    EXPECT_EQ(chest.ingredientBuffer().value("Food").toString(), "Onion");

    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Pie"));
    // Pie started with no ingredients, so the one row and its calcium of 5 both come from the
    // copied Onion.
    pelmo::recipes::pasteCopiedIngredients(chest);
    ASSERT_EQ(data.RecipeDet.recordCount(), 1);
    EXPECT_EQ(data.RecipeDet.value("Food").toString(), "Onion");
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Calcium_mg").toDouble(), 5.0);
}

TEST_F(FindIngredientTest, GoToRecipeMovesTheChestOrSaysTheRecipeIsGone) {
    foods()->setCurrentText("onion");
    // The chest starts on Pie, so a move to Stew, Onion's recipe, is visible.
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Pie"));
    window().show();
    window().goToRecipe();
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Stew");
    EXPECT_FALSE(window().isVisible());

    window().show();
    // Removing the current recipe, Stew, leaves the found row pointing at a recipe that is gone;
    // the dialog then reports it and stays open.
    data.Recipe.remove();
    window().goToRecipe();
    EXPECT_EQ(dialogs.takeTexts(),
              QStringList("ERROR: Could not locate that recipe in the recipe chest. Was it deleted?"));
    EXPECT_TRUE(window().isVisible());
    window().close();
}

} // namespace
