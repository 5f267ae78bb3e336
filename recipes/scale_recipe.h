#pragma once
// ScaleRecipeDialog "Scale this recipe": the current recipe's ingredients and servings brought to another
// number of servings.
#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class DataModule;
class RecipeChestWindow;

namespace pelmo::ui {
class WindowState;
}

class ScaleRecipeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ScaleRecipeDialog(RecipeChestWindow& chest, QWidget* parent = nullptr);

    // The showing's check; false when the dialog closes at once.
    bool showCurrentServings();
    void scaleNow(); // "&Scale it now"

protected:
    void showEvent(QShowEvent* event) override;

private:
    RecipeChestWindow& chest_;
    QLabel* servingsLabel = nullptr;
    QLineEdit* newServingsEdit = nullptr;
    QPushButton* scaleButton = nullptr;
    QPushButton* cancelButton = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
};

namespace pelmo::recipes {

// Why the servings typed cannot scale a recipe; none for a number above 0.
std::optional<QString> scaleRefusal(const QString& servingsText);

enum class Scaling { Scaled, NoIngredients, Failed };
// Scales every ingredient of the current recipe by newServings / its Servings (each nutrient that
// is neither empty nor 0, Glycemic_Index excepted, and the amount), then sets Servings; all of it
// or nothing, with the totals run once after. A failure, and a recipe without ingredients, is said
// and leaves the recipe as it was.
Scaling scaleRecipe(DataModule& data, RecipeChestWindow& chest, double newServings);

// "&Scale this recipe (adjust servings)": settles pending edits, refuses a selection of several
// recipes and a recipe without servings, else shows the dialog.
void scaleRecipe(RecipeChestWindow& chest);

} // namespace pelmo::recipes
