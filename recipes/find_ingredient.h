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
class TDataModule2;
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
    FindIngredientDialog(TDataModule2& dm, RecipeChestWindow& chest);
    ~FindIngredientDialog() override;

    // Every change of the drop-down's value: the rows of that food, in any letter case.
    void cxLookupComboBox1PropertiesChange();
    // Moves the chest to the recipe of the current row and closes, or says the recipe is gone.
    void GoToRecipe1Click();
    // The current row, alone, into the chest's ingredient buffer.
    void CopyThisIngredient1Click();
    void ResetGrid1Click();
    void PopupMenu1Popup();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TDataModule2& dm_;
    RecipeChestWindow& chest_;
    db::Query FoodQuery;
    db::Query RecipeDetQuery;
    db::DataSource RecipeDetDS{&RecipeDetQuery};
    QComboBox* cxLookupComboBox1;
    grid::GridView* IngredView;
    QMenu* PopupMenu1;
    QAction* GoToRecipe1 = nullptr;
    QAction* CopyThisIngredient1 = nullptr;
    pelmo::ui::WindowState* FormStorage1;
};

namespace pelmo::recipes {

// Connects "Find Ingredient In Other Recipes" and "Find Ingredient in other recipes": the window is
// made on first use, owned by the chest, and shown modally.
void connectFindIngredient(RecipeChestWindow& chest);

} // namespace pelmo::recipes
