#pragma once
// FindIngredientDialog "Find Ingredient in Recipes": every ingredient food of the recipes once, in lower
// case, and the ingredient rows of every recipe that uses the food picked; from a row the chest goes
// to its recipe, or copies the row into its ingredient buffer to paste into another recipe.
#include "platform/db/datasource.h"
#include "platform/db/query.h"

#include <QDialog>
#include <QString>

class QAction;
class QComboBox;
class QMenu;
class DataModule;
class RecipeChestWindow;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

class FindIngredientDialog : public QDialog {
    Q_OBJECT
public:
    // The food list is read once, here: foods added to recipes later show after a restart.
    FindIngredientDialog(DataModule& dm, RecipeChestWindow& chest);
    ~FindIngredientDialog() override;

    // Every change of the drop-down's value: the rows of that food, in any letter case.
    void showFoodRows();
    // Moves the chest to the recipe of the current row and closes, or says the recipe is gone.
    void goToRecipe();
    // The current row, alone, into the chest's ingredient buffer.
    void copyIngredient();
    void resetGrid();
    void prepareMenu();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DataModule& dm_;
    RecipeChestWindow& chest_;
    db::Query FoodQuery;
    db::Query RecipeDetQuery;
    db::DataSource RecipeDetDS{&RecipeDetQuery};
    QComboBox* foodBox;
    grid::GridView* IngredView;
    QMenu* gridMenu;
    QAction* goToRecipeItem = nullptr;
    QAction* copyIngredientItem = nullptr;
    pelmo::ui::WindowState* placement;
};

namespace pelmo::recipes {

// Connects "Find Ingredient In Other Recipes" and "Find Ingredient in other recipes": the window is
// made on first use, owned by the chest, and shown modally.
void connectFindIngredient(RecipeChestWindow& chest);

} // namespace pelmo::recipes
