#pragma once
// ChangeIngredientAmountDialog "Change Amount of Ingredient": the change-amount dialog on the recipe chest's
// current ingredient. The recipe's totals wait while it is open and run once as it closes.
#include "common/change_amount_dialog.h"
#include "datamodule/recipe_totals.h"

#include <optional>

class DataModule;
class RecipeChestWindow;

namespace grid {
class GridView;
}

class ChangeIngredientAmountDialog : public pelmo::common::ChangeAmountDialog {
    Q_OBJECT
public:
    // `view` (the chest's ingredient grid) stops redrawing while a save writes; it may be null.
    ChangeIngredientAmountDialog(DataModule& data, grid::GridView* view, QWidget* parent = nullptr);

private:
    // From the opening to the closing step; its release runs the totals.
    std::optional<pelmo::events::RecipeTotalsHold> totals_;
};

namespace pelmo::recipes {

// An ingredient's nutrient columns follow its amount from Grams_g on, all but the food's own index.
common::RowScaling ingredientRowScaling();

// The dialog's design over the data module's RecipeDet; `closeStep` runs last at its closing.
common::ChangeAmountDesign ingredientDesign(DataModule& data, grid::GridView* view,
                                            std::function<void()> closeStep);

// "&Change Amount of Ingredient" (and a double-click on an ingredient): settles pending edits, then
// opens the dialog on the current ingredient; an empty ingredient table is refused.
void changeIngredientAmount(RecipeChestWindow& chest);

} // namespace pelmo::recipes
