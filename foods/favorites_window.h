#pragma once
// FavoritesWindow "Favorites": each person's own foods, sent at the amount typed to a meal, a recipe, the
// food database, a shopping list or search and replace; a food-list window (common/food_list_window.h).
#include "common/food_list_window.h"

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

// What the window needs of the rest of the program. Commands whose service is not set here stay
// disabled.
struct FavoritesServices : pelmo::common::FoodListServices {
    // The change-amount dialog of the current favorite, shown modally.
    std::function<void()> changeAmount;
    // The favorites file dialog ("&Import/Export").
    std::function<void()> importExport;
    // Settles a pending edit of the Food Database's food table, before a favorite is added to it.
    std::function<void()> settleFoodDatabaseEdit;
};

// The Favorites window: each person's own foods in a banded grid ranged on the person chosen in
// the window, with find, the current favorite's panel, pie and nutrient bar charts, copy and paste
// between people, export and the favorites reports. It lives for the whole run; closing only hides it.
class FavoritesWindow : public pelmo::common::FoodListWindow {
    Q_OBJECT
public:
    explicit FavoritesWindow(DataModule& data, QWidget* parent = nullptr);
    ~FavoritesWindow() override;

    void setServices(const FavoritesServices& services);
    const FavoritesServices& services() const { return services_; }

    // ---- What other windows call ----
    // The panel, pie and charts of the current favorite: amount and unit boxes, labels,
    // FavBaseAmount, the bar charts while they show, the pie.
    void showCurrentFavorite();
    // Applies the person chosen in personPicker to the Favorites table.
    void showChosenPersonsFavorites();
    // Settles a pending edit of the Favorites table.
    void settleFavoriteEdit();

    // ---- Commands ----
    void findTypedFavorite();
    void quickRecalculate(); // the quick recalculation
    void leaveAmount();
    void showMeasures();
    void refillFoodGroups();
    void copySelected();
    void pasteCopied();
    void deleteSelectedFavorites();
    void exportSelected();
    void convertFavoriteMeasure();
    void changeFavoriteAmount();
    // Adding the current favorite, at the panel's amount, to other windows.
    void addToMeal();               // "&Add to Meal"
    void addToRecipe();             // "A&dd to Recipe": the current recipe
    void addShownToCurrentRecipe(); // the current recipe, only one row selected
    void addToPickedRecipe();       // a recipe picked in Select Recipe
    void addToFoodDatabase();       // "Add t&o Food DB"
    void addToPersonsShoppingList();
    void addToCombinedList();
    void addToSearchAndReplace(); // "Add To Search and Replace"
    void resetDisplayDefaults();
    void resetGrid();
    void switchCharts();
    void switchPanel();
    void switchHearts();
    void showHelp();
    bool openFilterDialog();
    // A report word and its keys (empty: the reporting program's own window).
    void startReport(const QStringList& arguments);
    // Enables and shows the pop-up menu's items for the grid's selection and the copy buffer.
    void prepareGridMenu();
    // The enabled states of the grid's commands by their rules (the selection, the copy, the person).
    void updateGridCommands();

    // What other windows reach: the grid (frozen during their bulk changes) and the person chosen in
    // the list (whose favorites the favorites file exports).
    grid::GridView* favoritesView() const { return favoritesGrid; }
    QString chosenPerson() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* placement;
    pelmo::ui::GradientPanel* headerGradient = nullptr; // the header
    QLabel* personCaption;
    QComboBox* personPicker;
    QLabel* currentPersonLabel;
    QLabel* findCaption;
    QLineEdit* findEdit;
    QLabel* leftHeart;
    QLabel* middleHeart;
    QLabel* rightHeart;

    grid::GridView* favoritesGrid;

    QMenu* gridMenu;
    // Main menu.
    QAction* addToMealItem;
    QAction* addToCurrentRecipeItem;
    QAction* addToPickedRecipeItem;
    QAction* addToFoodDatabaseItem;
    QAction* addToShoppingListItem;
    QAction* addToCombinedListItem;
    QAction* newOrEditFoodItem;
    QAction* importExportItem;
    QAction* chartsItem;
    QAction* showPanelItem;
    QAction* hideHeartsItem;
    QAction* resetDisplayDefaultsItem;
    // Pop-up menu.
    QAction* addToMealPopupItem;
    QMenu* addToMenu;
    QAction* addToCurrentRecipePopupItem;
    QAction* addToPickedRecipePopupItem;
    QAction* addToFoodDatabasePopupItem;
    QAction* addToShoppingListPopupItem;
    QAction* addToCombinedListPopupItem;
    QAction* changeAmountItem;
    QAction* convertMeasureItem;
    QAction* editFoodItem;
    QAction* expandAllItem;
    QAction* collapseAllItem;
    QAction* selectAllItem;
    QAction* copySelectedItem;
    QAction* pasteCopiedItem;
    QAction* exportSelectedItem;
    QAction* deleteSelectedItem;
    QAction* deleteSeparator;
    QAction* styleEditorItem;
    QAction* resetGridItem;

    void buildHeader();
    void buildGrid();
    void buildMenus();
    void restoreLayout();
    void prepareToShow();
    void finishClosing();
    void fillPersonList();
    void updateCommands();
    void plotFavoritesChart();
    bool hasFavorite();
    // The checks of the adds in their order: a favorite, no more than one row selected (else
    // `multipleMessage`), one selected, a gram weight. False after saying why.
    bool passesAddChecks(const QString& multipleMessage);
    bool oneAtMostSelected(const QString& multipleMessage);
    void addToCurrentRecipe();
    void selectShownFavorite();

    DataModule& data_;
    FavoritesServices services_;
    bool fillingPersons_ = false;
};
