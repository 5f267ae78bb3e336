/*
 * Tests copying and pasting ingredients in the recipe chest: pasting what the meal grid copied (a
 * whole day or a single food), copying selected ingredients into the chest's own buffer and
 * pasting them as new rows, and the messages shown when there is nothing to copy or paste. A
 * HeaderStores hook, registered through the data module's recipe-chest hooks, counts stored recipe
 * headers, so a test can check that a paste runs the totals once. TearDown requires that no paste
 * leaves the totals suspended or the recipe and ingredient controls disabled, and that every
 * message was taken.
 */
#include "recipes/ingredient_copies.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/recipe_chest.h"
#include "recipes/select_recipe.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;
using Kind = pelmo::mealday::CopyBuffer::Kind;

namespace {

// Counts the recipe headers stored: each run of the totals stores the current one.
struct HeaderStores : pelmo::hooks::RecipeChestHooks {
    int stored = 0;
    // Each call is one stored header; tests reset the count before the step they measure.
    void RecipeStored() override { ++stored; }
};

class IngredientCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two recipes without ingredients; tests pick one with locate before pasting.
        for (const char* name : {"Soup", "Stew"}) {
            data.Recipe.insert();
            data.Recipe.setValue("Recipe_Name", name);
            data.Recipe.post();
        }
    }
    void TearDown() override {
        EXPECT_EQ(data.RecipeTotalsSuspended, 0);
        EXPECT_FALSE(data.RecipeDet.controlsDisabled());
        EXPECT_FALSE(data.Recipe.controlsDisabled());
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }
    // The meal copy buffer holding `count` foods of one meal, as the meal grid copies them.
    void copyMeal(int count, Kind kind) {
        // The buffer takes the Meals table's columns before it is filled, as rows copied from the
        // meal grid would have.
        data.copyBuffer.rows().close();
        data.copyBuffer.rows().copyStructure(data.Meals);
        data.copyBuffer.rows().open();
        for (int i = 1; i <= count; ++i) {
            data.copyBuffer.rows().append();
            data.copyBuffer.rows().setValue("Person", "Ann");
            data.copyBuffer.rows().setValue("Meal", "Lunch");
            data.copyBuffer.rows().setValue("Food", QStringLiteral("Food %1").arg(i));
            data.copyBuffer.rows().setValue("Source", "USDA");
            data.copyBuffer.rows().setValue("Amount", 1.0);
            data.copyBuffer.rows().setValue("Unit", "cup");
            // Calcium 10 × i lets the totals show which rows arrived: all ten rows sum to 10 × (1
            // + … + 10) = 550.
            data.copyBuffer.rows().setValue("Calcium_mg", 10.0 * i);
            data.copyBuffer.rows().post();
        }
        // The kind decides what a paste takes: Day pastes every row, Food only the first.
        data.copyBuffer.filled(kind);
    }
    void addIngredient(const QString& food, double calcium) {
        pelmo::test::addIngredient(data, food, {{"Calcium_mg", calcium}});
    }
    QStringList ingredientFoods() {
        QStringList foods;
        for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next())
            foods << data.RecipeDet.value("Food").toString();
        return foods;
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data};
    HeaderStores stores;
    // Kept as a member so the hook stays registered for the whole life of the fixture.
    db::Subscription counting = data.windows.recipeChest.add(stores);
};

TEST_F(IngredientCopiesTest, ADayPasteAddsEveryRowToTheCurrentRecipeAndTotalsOnce) {
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    copyMeal(10, Kind::Day);
    // Cleared so that stores caused by the setup are not counted against the paste.
    stores.stored = 0;
    pelmo::recipes::pasteFromMealCopy(chest);
    EXPECT_EQ(stores.stored, 1);
    ASSERT_EQ(data.RecipeDet.recordCount(), 10);
    for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next()) {
        // Each pasted row is tied to Stew by both key and name, and keeps its Source.
        EXPECT_EQ(data.RecipeDet.value("MasterKey"), data.Recipe.value("Key"));
        EXPECT_EQ(data.RecipeDet.value("Recipe_Name").toString(), "Stew");
        EXPECT_EQ(data.RecipeDet.value("Source").toString(), "USDA");
    }
    EXPECT_DOUBLE_EQ(data.Recipe.value("Calcium_mg").toDouble(), 550);

    // A copy of one food pastes the first row alone.
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Soup"));
    // Same buffer rows, now marked as one food, so only "Food 1" lands in Soup.
    data.copyBuffer.filled(Kind::Food);
    pelmo::recipes::pasteFromMealCopy(chest);
    EXPECT_EQ(ingredientFoods(), QStringList{"Food 1"});
}

TEST_F(IngredientCopiesTest, NothingIsPastedWithoutACopyOrARecipe) {
    // Nothing has been copied yet, so the paste only explains where a copy must come from.
    pelmo::recipes::pasteFromMealCopy(chest);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("This Paste command will paste what was copied from the meal grid."));
    dialogs.clearLog();

    copyMeal(2, Kind::Day);
    // Deletes every recipe, so a copy exists but there is no recipe to paste into.
    while (!data.Recipe.isEmpty())
        data.Recipe.remove();
    pelmo::recipes::pasteFromMealCopy(chest);
    EXPECT_EQ(dialogs.texts(), QStringList{NoRecipeToAddTo});
    dialogs.clearLog();
    // The refusal leaves the recipe table out of edit mode and adds no ingredient rows.
    EXPECT_FALSE(data.Recipe.editing());
    EXPECT_EQ(data.RecipeDet.recordCount(), 0);
}

TEST_F(IngredientCopiesTest, CopiedIngredientsPasteAsNewRowsOfAnyRecipeAsOftenAsAsked) {
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Soup"));
    for (const char* food : {"Beans", "Corn", "Leek"})
        addIngredient(food, 100);
    const QVariant soupKey = data.Recipe.value("Key");
    grid::GridView& view = *chest.recipeDetView();
    view.clearSelection();
    // Leek (position 2) is selected before Beans (position 0); the buffer keeps that order.
    view.selectPosition(2);
    view.selectPosition(0);
    pelmo::recipes::copySelectedIngredients(chest);
    EXPECT_EQ(chest.IngredientBufferFull, 1);
    memdata::MemTable& buffer = chest.ingredientBuffer();
    QStringList copied;
    for (buffer.first(); !buffer.eof(); buffer.next())
        copied << buffer.value("Food").toString();
    EXPECT_EQ(copied, (QStringList{"Leek", "Beans"})) << "in the order selected";
    QList<QVariant> soupKeys;
    for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next())
        soupKeys << data.RecipeDet.value("Key");

    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    pelmo::recipes::pasteCopiedIngredients(chest);
    // The buffer is not emptied by a paste, so pasting twice gives Stew four rows.
    pelmo::recipes::pasteCopiedIngredients(chest);
    EXPECT_EQ(ingredientFoods(), (QStringList{"Beans", "Beans", "Leek", "Leek"}));
    for (data.RecipeDet.first(); !data.RecipeDet.eof(); data.RecipeDet.next()) {
        EXPECT_EQ(data.RecipeDet.value("MasterKey"), data.Recipe.value("Key"));
        EXPECT_NE(data.RecipeDet.value("MasterKey"), soupKey);
        EXPECT_FALSE(soupKeys.contains(data.RecipeDet.value("Key"))) << "a key of its own";
    }
    // Four pasted rows at 100 calcium each: 400.
    EXPECT_DOUBLE_EQ(data.Recipe.value("Calcium_mg").toDouble(), 400);

    // Into the recipe they came from: duplicated.
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Soup"));
    pelmo::recipes::pasteCopiedIngredients(chest);
    // Soup's three ingredients plus the two copies make 5 rows.
    EXPECT_EQ(data.RecipeDet.recordCount(), 5);
}

TEST_F(IngredientCopiesTest, CopyingWithoutASelectionSaysHowToSelect) {
    // With no rows selected the copy only shows how to select, and the buffer flag stays 0.
    pelmo::recipes::copySelectedIngredients(chest);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There are no rows selected."));
    dialogs.clearLog();
    EXPECT_EQ(chest.IngredientBufferFull, 0);
}

} // namespace
