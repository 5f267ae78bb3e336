#pragma once
// FoodDatabaseWindow "Food Database": the food table, narrowed by group, sorted and filtered by the database,
// sent at the amount typed to a meal, a recipe, favorites, a shopping list or search and replace; a food-list
// window (common/food_list_window.h).
#include "common/food_list_window.h"
#include "foods/food_query.h"
#include "platform/db/subscription.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace grid {
class GridView;
}
namespace pelmo::common {
class MealDayHost;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

// What the window needs of the rest of the program. Commands whose window is not set here stay
// disabled.
struct FoodDbServices : pelmo::common::FoodListServices {
    // The main window is on screen (the panel refresh waits for it). Default: there is no main window.
    std::function<bool()> mainWindowVisible;
    // The main window, whose person picker follows the person a favorite is added for; none: no
    // picker follows.
    pelmo::common::MealDayHost* mainWindow = nullptr;
    // Advanced Find.
    std::function<void()> advancedFind;
};

// The Food Database window: the food table in a banded grid that the database sorts and filters,
// narrowed to one food group, with simple find, the current food's panel, pie and nutrient bar
// charts, and the commands on the current food. It lives for the whole run; closing only hides it.
class FoodDatabaseWindow : public pelmo::common::FoodListWindow {
    Q_OBJECT
public:
    explicit FoodDatabaseWindow(DataModule& data, QWidget* parent = nullptr);
    ~FoodDatabaseWindow() override;

    // Connects the commands that open other windows; call again when one becomes available.
    void setServices(const FoodDbServices& services);
    const FoodDbServices& services() const { return services_; }

    // ---- What the data module's food events call ----
    // The panel refresh: amount and unit boxes, labels, base amount and bar charts of the current
    // food (only while the panel refresh is on and the main window is visible).
    void refreshPanel();
    // The energy split pie of the current food.
    void showEnergyPie();

    // ---- Commands ----
    void settleFoodEdit(); // settles a pending edit of the food table
    void showPickedCategory();
    void refillCategories();
    void findTypedFood();
    void filterThroughQuery(const db::Filter& filter, bool active);
    void sortThroughQuery(const db::Sort& sort);
    void deleteFood();
    void convertFoodMeasure();
    void resetDisplayDefaults();
    void switchCharts();
    void switchPanel();
    void showMeasures();
    bool openFilterDialog();
    // The quick recalculation at the amount typed, and the amount box's restore when it is left.
    void quickRecalculate();
    void leaveAmount();
    // Adding the current food at the amount the panel shows.
    void addToMeal();                   // "&Add to Meal"
    void addToRecipe();                 // "A&dd to Recipe"
    void addShownToCurrentRecipe();     // "Add to &current Recipe", "Add &to current Recipe"
    void addToPickedRecipe();           // "Add to selected &Recipe"
    void addToFavorites();              // "Add to Fa&vorites" and the menus' current person
    void addToChosenPersonsFavorites(); // "Add to &Selected person's favorites"
    void addToPersonsShoppingList();    // the current person's shopping list
    void addToCombinedList();           // the "Combined List" shopping list
    void addToSearchAndReplace();       // "Add to Search and Replace"
    void resetGrid();
    void showHelp();
    // A report word and its keys (empty: the reporting program's own window).
    void startReport(const QStringList& arguments);

    // While on, the food table's moves refresh the panel; switched on at every show, off during an
    // advanced search.
    bool panelRefreshOn() const { return panelRefreshOn_; }
    void setPanelRefresh(bool on) { panelRefreshOn_ = on; }

    // The choice the query was last built from.
    const pelmo::foods::FoodDbChoice& choice() const { return choice_; }

    // What Advanced Find reaches: the category list and the find box it keeps in step with its own,
    // and the grid it freezes and focuses.
    QComboBox* categoryBox() const { return categoryPicker; }
    QLineEdit* findBox() const { return findEdit; }
    grid::GridView* foodView() const { return foodGrid; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* placement;
    pelmo::ui::GradientPanel* headerGradient = nullptr; // the header
    QMenu* gridMenu;
    QWidget* headerPanel;
    QLabel* categoryCaption;
    QComboBox* categoryPicker;
    QLabel* findCaption;
    QLineEdit* findEdit;
    QPushButton* advancedFindButton; // "Adv &Find"

    QWidget* gridPanel;
    grid::GridView* foodGrid;

    // Menu items by their component names.
    QAction* chartsItem;
    QAction* showPanelItem;
    QAction* hideHintsItem;
    QAction* advancedFindItem;
    QAction* resetDisplayDefaultsItem;
    QAction* newOrEditFoodItem;
    QAction* editFoodItem;
    QAction* convertMeasureItem;
    QAction* deleteFoodItem;
    QAction* styleEditorItem;
    QAction* resetGridItem;
    QAction* addToMealItem;
    QAction* addToMealPopupItem;
    // The other add commands, main menu then grid pop-up menu.
    QAction* addToFavoritesItem;
    QAction* addToFavoritesPopupItem;
    QAction* addToChosenPersonsFavoritesItem;
    QAction* addToChosenPersonsFavoritesPopupItem;
    QAction* addToShoppingListItem;
    QAction* addToShoppingListPopupItem;
    QAction* addToCombinedListItem;
    QAction* addToCombinedListPopupItem;
    QAction* addToCurrentRecipeItem;
    QAction* addToCurrentRecipePopupItem;
    QAction* addToPickedRecipeItem;
    QAction* addToPickedRecipePopupItem;

    void buildHeader();
    void buildGrid();
    void buildMenus();
    void restoreLayout();
    void prepareToShow();
    void finishClosing();
    void updateCommands();
    void refreshFoodLabel();
    // The food table has a current food to add.
    bool hasFood();
    // Runs the Select Recipe dialog's add for this window's food.
    void addToCurrentRecipe();
    // PlotFoodChart while the chart panel is switched on.
    void plotFoodChart();
    // Rewrites the query for the next choice and reopens it; on failure shows `failure` (+ the SQL
    // text when asked) and leaves the grid on whatever the query then holds.
    void reopen(const pelmo::foods::FoodDbChoice& next, const QString& failure, bool withSql, bool busy);
    db::Filter withFieldNames(const db::Filter& filter) const;
    QString iniPath(const QString& name) const;

    DataModule& data_;
    FoodDbServices services_;
    pelmo::foods::FoodDbChoice choice_;
    bool refillingCategories_ = false;
    bool panelRefreshOn_ = false;
    db::Subscription foodScroll_;
};
