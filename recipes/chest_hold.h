#pragma once
// The chest's tables and grids held still for a bulk change of recipes or ingredients.
#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "recipes/recipe_chest.h"

namespace pelmo::recipes {

// Both chest grids stop drawing and the controls of Recipe and RecipeDet are disabled (so the
// ingredients do not follow the recipe moved meanwhile) until the hold goes, also when an error
// escapes.
struct ChestHold {
    explicit ChestHold(RecipeChestWindow& chest)
        : recipeView(*chest.recipeView()), ingredientView(*chest.recipeDetView()),
          recipeControls(chest.data().Recipe), ingredientControls(chest.data().RecipeDet) {}
    grid::UpdateGuard recipeView, ingredientView;
    db::ControlsGuard recipeControls, ingredientControls;
};

} // namespace pelmo::recipes
