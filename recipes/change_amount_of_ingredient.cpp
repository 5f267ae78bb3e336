/*
 * Builds the change-amount design for the current recipe ingredient and opens the dialog on it.
 * ingredientDesign fills a ChangeAmountDesign over RecipeDet with its texts, an ini file and two
 * display hooks: freezeDisplays turns off the controls of both RecipeDet and Recipe and pauses the
 * grid's redraw, and thawDisplays turns them back on. The dialog passes a closeStep that resets
 * its totals_ hold, and it emplaces that hold only after the base dialog has been built from the
 * design. changeIngredientAmount first calls CheckState, then shows the dialog modally, or shows a
 * message when RecipeDet has no rows.
 */
#include "recipes/change_amount_of_ingredient.h"

#include "datamodule/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "recipes/recipe_chest.h"

namespace pelmo::recipes {

common::RowScaling ingredientRowScaling() {
    return {nutrition::IngredientAmount, QStringLiteral("RecipeDet")};
}

// `view` is captured as given, so each hook below checks it for null before touching the grid.
common::ChangeAmountDesign ingredientDesign(DataModule& data, grid::GridView* view,
                                            std::function<void()> closeStep) {
    common::ChangeAmountDesign d;
    db::Table* ingredients = &data.RecipeDet;
    db::Table* recipes = &data.Recipe;
    d.rows = ingredients;
    d.scaling = ingredientRowScaling();
    d.objectName = QStringLiteral("FormRecalIngred");
    d.caption = QStringLiteral("Change Amount of Ingredient");
    d.groupCaption = QStringLiteral("Current Ingredient ");
    d.saveHint = QStringLiteral("Save the New Amount to the current ingredient.");
    d.saveAndExitHint = ui::Dialogs::displayText(
        QStringLiteral("Save the New Amount to the current ingredient.\r\nThen, close this window."));
    d.autoSaveHint = QStringLiteral("Save new amount to the current ingredient automatically.");
    d.downStepMessages = common::subtractSmallerSteps();
    d.postFailedMessage = QStringLiteral("Could not update this ingredient with the new ratio");
    d.noAmountMessage = common::NoAmountToEdit;
    d.iniFile = QStringLiteral("pm146calcingr.ini");
    // Ingredient controls go off before the recipe's, and the grid's redraw pauses last; the grid
    // step is skipped when `view` is null.
    d.freezeDisplays = [ingredients, recipes, view] {
        ingredients->disableControls();
        recipes->disableControls();
        if (view) view->beginUpdate();
    };
    d.thawDisplays = [ingredients, recipes, view] {
        {
            // The recipe's controls coming back show its ingredients from the first again; the
            // dialog's row stays the current one.
            const db::BookmarkGuard ingredient(*ingredients);
            recipes->enableControls();
        }
        // The grid resumes drawing before the ingredient controls come back, so the ingredient
        // controls return last.
        if (view) view->endUpdate();
        ingredients->enableControls();
    };
    // Runs last when the dialog closes; for this dialog it resets totals_.
    d.closeStep = std::move(closeStep);
    return d;
}

void changeIngredientAmount(RecipeChestWindow& chest) {
    chest.CheckState();
    // The emptiness test comes after CheckState, so it sees the table as CheckState leaves it.
    if (chest.data().RecipeDet.isEmpty()) {
        ui::Dialogs::instance().information(
            QStringLiteral("There is no food to recalculate. Try adding an ingredient before trying to "
                           "recalculate. Then it will work."));
        return;
    }
    // The dialog lives on the stack and is destroyed when exec returns.
    ChangeIngredientAmountDialog dialog(chest.data(), chest.recipeDetView(), &chest);
    dialog.exec();
}

} // namespace pelmo::recipes

ChangeIngredientAmountDialog::ChangeIngredientAmountDialog(DataModule& data, grid::GridView* view,
                                                           QWidget* parent)
    : pelmo::common::ChangeAmountDialog(
          pelmo::recipes::ingredientDesign(data, view, [this] { totals_.reset(); }), parent) {
    // Filled here, after the base has taken the design. The closeStep lambda captured `this` and
    // resets totals_ at closing, which releases the hold.
    totals_.emplace(data);
}
