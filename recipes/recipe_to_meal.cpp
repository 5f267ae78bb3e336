/*
 * Sends the current recipe to the day's meals or to search and replace. Both meal commands refuse
 * a recipe without usable servings, and may also refuse a selection of several recipes, before
 * Pick Meal opens for the matching source. The search-and-replace command copies one serving of
 * the recipe header into the replacement row. connectRecipeToMeal ties three command names to each
 * meal handler. Every lambda holds the chest by reference, so the chest has to outlive its
 * commands.
 */
#include "recipes/recipe_to_meal.h"

#include "common/add_food.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/nutrient_rows.h"
#include "nutrition/scaling.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "recipes/recipe_chest.h"
#include "schema/columns.h"

namespace pelmo::recipes {

namespace {

using ui::Dialogs;

// False, after the meal commands' message, when the current recipe's servings are empty, 0 or
// fewer: every transfer per serving divides by them.
bool hasServings(const db::DataSet& recipe) {
    // servingsRefusal gives empty text when the servings can be used. Otherwise its text is the
    // message shown, and the caller stops.
    const QString refusal = common::servingsRefusal(recipe.fieldByName(col::Servings).value());
    if (refusal.isEmpty()) return true;
    Dialogs::instance().information(refusal);
    return false;
}

// Does nothing when the chest has no Pick Meal window. Otherwise that window is set up for the
// source (every ingredient, or the header alone) and shown modally.
void pickMeal(RecipeChestWindow& chest, common::MealSource source) {
    if (!chest.pickMeal()) return;
    chest.showModal(chest.pickMeal()->forSource(source));
}

} // namespace

void addIngredientsToMeal(RecipeChestWindow& chest) {
    // The selection is counted before CheckState and whether or not Multi-Select Rows is on. Two
    // or more selected positions are always refused here, unlike in addHeaderToMeal.
    if (chest.recipeView()->selectedPositions().size() >= 2) {
        Dialogs::instance().information(MultipleRecipes);
        return;
    }
    chest.CheckState();
    if (!hasServings(chest.data().Recipe)) return;
    pickMeal(chest, common::MealSource::RecipeAll);
}

void addHeaderToMeal(RecipeChestWindow& chest) {
    chest.CheckState();
    // In this command the count matters only while multi-select is on. Without it, the current
    // recipe is taken whatever the selection.
    if (chest.multiSelectRows() && chest.recipeView()->selectedPositions().size() > 1) {
        Dialogs::instance().information(MultipleRecipes);
        return;
    }
    if (!hasServings(chest.data().Recipe)) return;
    pickMeal(chest, common::MealSource::Recipe);
}

void addToSearchAndReplace(RecipeChestWindow& chest) {
    chest.CheckState();
    // The count must be exactly 1, so both an empty selection and several recipes get this
    // message.
    if (chest.recipeView()->selectedPositions().size() != 1) {
        Dialogs::instance().information(QStringLiteral(
            "You can copy only one Recipe Header to the \"Search and Replace\" clipboard. \rSelect only one food "
            "item by clicking on it and then try again.."));
        return;
    }
    if (!copyRecipeToSearchAndReplace(chest.data())) return;
    // The chest closes only after a successful copy, and only when a search-and-replace window
    // exists. Otherwise it stays open.
    if (chest.data().windows.searchReplace) chest.close();
}

bool copyRecipeToSearchAndReplace(DataModule& data) {
    const db::DataSet& recipe = data.Recipe;
    if (!hasServings(recipe)) return false;
    // hasServings has already passed, so the division below has a usable divisor. For example, 4
    // servings gives a factor of 0.25 on every copied nutrient.
    const double servings = recipe.fieldByName(col::Servings).asFloat();
    const QString name = recipe.fieldByName(col::Recipe_Name).asString();

    // The lambda fills the replacement row, and makeReplacementRow's result is this function's
    // result.
    return common::makeReplacementRow(data, name, [&](memdata::MemTable& replacement) {
        // The header's nutrients from Grams_g on, by name, per serving; empty ones stay empty.
        copyNutrients(recipe, replacement,
                      {.scaled = nutrition::CopyRecipeIntoReplacementRow, .factor = 1.0 / servings});
        // Food gets a "Recipe: " prefix, so a recipe named "Chili" appears as "Recipe: Chili".
        // Amount 1 of "Serving(s)" matches the per-serving nutrients.
        replacement.setValue(col::Source, QStringLiteral("Recipe 14.6"));
        replacement.setValue(col::Food, QStringLiteral("Recipe: ") + name);
        replacement.setValue(col::Unit, QStringLiteral("Serving(s)"));
        replacement.setValue(col::Amount, 1.0);
    });
}

void connectRecipeToMeal(RecipeChestWindow& chest) {
    // Each command answers to three names. The lambdas capture the chest by reference.
    for (const char* name : {"AddAllIngredientstoMeal1", "AddAllIngredientstoMeal2", "AddAllIngredientstoMeal3"})
        chest.connectCommand(QLatin1String(name), [&chest] { addIngredientsToMeal(chest); });
    for (const char* name : {"AddRecipeHeadertoMeal1", "AddRecipeHeadertoMeal2", "AddRecipeHeadertoMeal3"})
        chest.connectCommand(QLatin1String(name), [&chest] { addHeaderToMeal(chest); });
    chest.connectSearchAndReplace([&chest] { addToSearchAndReplace(chest); });
}

} // namespace pelmo::recipes
