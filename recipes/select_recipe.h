#pragma once
// SelectRecipeWindow "Select Recipe": the recipes in a read-only grid, through which the Food Database and
// the Favorites add their current food to a recipe, and which the chest shows as a recipe browser.
#include "datamodule/window_hooks.h"
#include "platform/db/subscription.h"

#include <QDialog>
#include <QLatin1String>
#include <QPointer>
#include <initializer_list>

class QLabel;
class QPushButton;

namespace grid {
class GridView;
}
namespace pelmo::common {
class FoodPanel;
}
namespace pelmo::ui {
class WindowState;
}

class SelectRecipeWindow;
class DataModule;

// The refusal of every add to a recipe while the chest has no recipe to add to.
inline const QString NoRecipeToAddTo =
    QStringLiteral("There is no recipe to add to. Create a recipe first and then try again.");

// False, after NoRecipeToAddTo, when the chest has no current recipe. A recipe row being typed or
// changed is settled first (UnsavedRecipeQuestion): saved, or dropped on No.
bool hasRecipeToAddTo(DataModule& data);

// A read-only grid of the recipes over the chest's recipe table, showing `fields` (the name widest),
// as the dialogs that pick a recipe show it.
grid::GridView* recipeListGrid(DataModule& data, QWidget* parent,
                               std::initializer_list<QLatin1String> fields);

class SelectRecipeWindow : public QDialog, public pelmo::hooks::SelectRecipeHooks {
    Q_OBJECT
public:
    explicit SelectRecipeWindow(DataModule& data, QWidget* parent = nullptr);
    ~SelectRecipeWindow() override;

    // The panels of the Food Database (RecipeAddSource 0) and of the Favorites (1), whose windows
    // own the dialog while it is shown for them; an add from a window without one adds nothing.
    const pelmo::common::FoodPanel* FoodDBPanel = nullptr;
    const pelmo::common::FoodPanel* FavoritesPanel = nullptr;
    // The Recipe Chest, above which the dialog shows as a browser of recipes.
    void setRecipeChest(QWidget* chest) { chest_ = chest; }

    // "&Select": adds the current food of the window RecipeAddSource names to the current recipe,
    // then closes.
    void addToCurrentRecipe();
    // The chest's "S&elect Recipe ": the dialog as a recipe browser, shown modally.
    void showAsBrowser();

    // ---- SelectRecipeHooks ----
    void AddToCurrentRecipeAsked() override;
    void PickRecipeAsked() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataModule& data_;
    grid::GridView* recipeGrid = nullptr;
    QLabel* recipeNameLabel = nullptr;
    QPushButton* selectButton = nullptr;
    QPushButton* cancelButton = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
    db::Subscription registration_;
    QPointer<QWidget> chest_;

    void refreshName();
};
