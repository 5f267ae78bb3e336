#pragma once
// RecipeAsIngredientDialog "Add a Recipe as an Ingredient": another recipe, scaled to a number of its
// servings, as one ingredient of the current recipe.
#include <QDialog>
#include <QVariant>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class RecipeChestWindow;

namespace grid {
class GridView;
}

class RecipeAsIngredientDialog : public QDialog {
    Q_OBJECT
public:
    // For the chest's current recipe, the target.
    explicit RecipeAsIngredientDialog(RecipeChestWindow& chest, QWidget* parent = nullptr);
    ~RecipeAsIngredientDialog() override;

    // "&Add": the recipe under the grid's cursor, at the spin box's servings, into the target.
    void addRecipe();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    RecipeChestWindow& chest_;
    grid::GridView* recipeGrid = nullptr;
    QLabel* targetNameLabel = nullptr;
    QDoubleSpinBox* servingsSpin = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* cancelButton = nullptr;
    qint64 target_ = -1; // the target recipe's bookmark

    void refreshName();
};

namespace pelmo::recipes {

// "Add a Recipe as an Ingredient": settles pending edits, makes sure the target has its servings
// (asking for them), then shows the dialog.
void addRecipeAsIngredient(RecipeChestWindow& chest);

} // namespace pelmo::recipes
