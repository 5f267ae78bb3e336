#pragma once
// SearchReplaceWindow "Search and Replace": finds, across every person, day and recipe, the rows of one food
// table whose food is a chosen name in any case, and overwrites the selected ones by the one
// replacement row (dxSandR) that the food windows and the recipe chest fill. Made for one showing.
#include "datamodule/window_hooks.h"
#include "maintenance/search_replace_commands.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/subscription.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class DataModule;

namespace grid {
class GridView;
}
namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class WindowState;
}

// What the window needs of the rest of the program; a service not set leaves its command doing
// nothing.
struct SearchReplaceServices {
    // The Step 4 sources: the Favorites window, the Food Database window, the Recipe Chest.
    std::function<void()> showFavorites, showFoodDatabase, showRecipeChest;
    // The change-amount dialog of the replacement row, shown modally (the program's own unless set).
    std::function<void()> changeReplacementAmount;
    // After a run over favorites: the Favorites window's person filter and panel again.
    std::function<void()> favoritesReread;
};

class SearchReplaceWindow : public QDialog, public pelmo::hooks::SearchReplaceHooks {
    Q_OBJECT
public:
    SearchReplaceWindow(DataModule& dm, SearchReplaceServices services, QWidget* parent = nullptr);
    ~SearchReplaceWindow() override;

    // ---- Handlers ----
    void searchMealDays();    // "Meal Days"
    void searchFavorites();   // "Favorite Foods"
    void searchIngredients(); // "Recipe Ingredients"
    void findFood();          // a food picked: the search
    void changeAmountOfReplacement();
    void followReplacementRow();
    void replaceSelected(); // "Replace Selected"
    void selectAllRows();
    void resetAllGrids();
    void resetReplacementGrid();
    void showHelp();

    // The replacement row is rewritten by another window: the lower grid keeps still meanwhile.
    void ReplacementChangeBegins() override;
    void ReplacementChangeEnds() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void openFoodListOnce();
    void storeGridLayouts();
    void chooseTable(pelmo::maintenance::SearchTable table);
    // Settles a pending edit of the replacement row: posted or cancelled, as the user answers.
    void checkstate();
    // Reopens the food list and keeps the picker's text.
    void openFoodList();
    void openMatches();
    // Enter in the food picker: the search for what it holds.
    void pickerEntered();
    db::Query& matchQuery();
    grid::GridView* currentView() const;
    grid::GridView* makeView(const QString& name, db::DataSource* source, const QColor& header);

    DataModule& dm_;
    SearchReplaceServices services_;
    pelmo::maintenance::SearchTable table_ = pelmo::maintenance::SearchTable::Meals;
    int ResetSearchGrids = 0;
    int ResetReplaceGrid = 0;
    bool shown_ = false;
    bool closing_ = false;

    db::Query FoodQuery;
    db::Query FoodViewQuery;
    db::Query FavsQuery;
    db::Query IngredQuery;
    db::DataSource FoodViewDS{&FoodViewQuery};
    db::DataSource FavsDS{&FavsQuery};
    db::DataSource IngredDS{&IngredQuery};

    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* placement;
    QRadioButton* mealDaysButton;
    QRadioButton* favoritesButton;
    QRadioButton* ingredientsButton;
    QPushButton* findButton;
    QLabel* tableLabel;
    QComboBox* foodPicker;
    QStackedWidget* matchViews;
    grid::GridView* MealView;
    grid::GridView* FavsView;
    grid::GridView* IngredView;
    grid::GridView* ReplaceView;
    QRadioButton* replaceAmountButton;
    QRadioButton* keepGramsButton;
    QPushButton* replaceButton;
    QProgressBar* ReplaceProgress; // shown while a replace runs
    QPushButton* recipeChestButton;
    QPushButton* favoritesWindowButton;
    QPushButton* foodDatabaseButton;
    QMenu* replacementMenu;
    QAction* changeAmountAction = nullptr;

    db::Subscription registered_;
};

namespace pelmo::maintenance {

// Connects the main window's "Search and Replace": the window is made, shown modally and freed.
void connectSearchReplace(common::MainWindowHost& mainWindow, DataModule& dm,
                          std::function<SearchReplaceServices()> services);

} // namespace pelmo::maintenance
