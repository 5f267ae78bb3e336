#pragma once
// RecipeChestWindow "The Recipe Chest": the recipes, each a header that holds the totals of its ingredients,
// and the current recipe's ingredients; a food-list window (common/food_list_window.h).
#include "common/food_list_window.h"
#include "datamodule/window_hooks.h"
#include "platform/db/subscription.h"
#include "platform/memdata/memtable.h"

#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

namespace chart {
class ChartView;
}
namespace grid {
class DBImage;
class GridView;
class Navigator;
} // namespace grid
namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

class RecipeChestWindow;
class DataModule;

// What a recipe row being typed or changed is settled with before a command goes on: the question,
// and what is said when its post fails.
inline const QString UnsavedRecipeQuestion =
    QStringLiteral("The Recipes table has changes that are uncomitted. Do you want to save those changes?");
inline const QString UnsavedRecipeFailure =
    QStringLiteral("ERROR: could not save changes to the Recipe table");

// What the chest needs of the rest of the program, beyond what every food-list window needs (of
// which it uses the style sheet editor and the program's end). A button whose service is not set
// stays disabled.
struct RecipeChestServices : pelmo::common::FoodListServices {
    // The main window's Favorites and Food Database commands.
    std::function<void()> showFavorites;
    std::function<void()> showFoodDatabase;
};

// The Recipe Chest: the recipes in a banded grid with their pies and nutrient bar charts, and the
// current recipe's ingredients with their sums. The header of every recipe holds the totals of its
// ingredients (pelmo::events::refreshRecipeTotals), which the data module recomputes whenever an
// ingredient is stored or deleted. It lives for the whole run; closing only hides it.
class RecipeChestWindow : public pelmo::common::FoodListWindow, public pelmo::hooks::RecipeChestHooks {
    Q_OBJECT
public:
    explicit RecipeChestWindow(DataModule& data, QWidget* parent = nullptr);
    ~RecipeChestWindow() override;

    void setServices(const RecipeChestServices& services);

    // Enables a command that waits for its code and runs `handler` through the command boundary
    // when it is chosen; the pop-up menus' rules still apply on top. An unknown name is a
    // programming error: std::logic_error.
    void connectCommand(const QString& name, std::function<void()> handler);
    // Connects "Add to Search and Replace", enabled while Search and Replace can be opened.
    void connectSearchAndReplace(std::function<void()> handler);

    // ---- What other windows call ----
    // The data module the chest shows, which its commands and dialogs work on.
    DataModule& data() const { return data_; }
    // Settles pending edits of the ingredients, then of the recipes, asking for each.
    void CheckState();
    // The ingredient copy buffer (rows with the columns of RecipeDet) and whether it holds rows.
    memdata::MemTable& ingredientBuffer() { return dxMemIngred; }
    int IngredientBufferFull = 0;
    // The recipe views, which other windows freeze during their bulk changes.
    grid::GridView* recipeView() const { return RecipeView; }
    grid::GridView* recipeDetView() const { return RecipeDetView; }
    // "Multi-Select Rows" is checked.
    bool multiSelectRows() const;
    // Shows a dialog modally as the chest's (Pick Meal and Time): above it, not hidden behind it.
    int showModal(QDialog& dialog);
    // The Ingredients tab, made the one shown.
    void showIngredientsTab();
    // The instructions memo and the two picture boxes (Recipes tab, Ingredients tab).
    QPlainTextEdit* instructionsMemo() const { return instructionsEdit; }
    grid::DBImage* recipesTabPicture() const { return recipesPicture; }
    grid::DBImage* ingredientsTabPicture() const { return ingredientsPicture; }
    // Set by the two "Reset Grid" commands: the program ends once the chest has closed.
    bool closeProgramAfterwards() const { return closeAfter_; }
    void clearCloseProgramAfterwards() { closeAfter_ = false; }

    // ---- Commands ----
    void refreshTotals();
    void newRecipe();
    void findRecipe(); // as the find box is typed in
    void toggleGraph();
    void followMultiSelect();
    void rememberRecipe();
    void goToRememberedRecipe();
    void deleteSelectedIngredients();
    void deleteSelectedRecipes();
    void resetRecipeGrid();
    void resetIngredientGrid();
    void resetDisplayDefaults();
    void openProductSite();
    void showHelp();
    void openRecipeWebsite();
    void writeRecipeEmail();
    void openFavorites();               // "&Favorite Foods DB"
    void openFoodDatabase();            // "Food &Database"
    void startReport(const char* word); // nullptr: the reporting program's own window
    void prepareRecipeMenu();
    void prepareIngredientMenu();
    // The enabled states of each grid's commands by their rules (the selection, the buffers).
    void RecipeCommandsFollow();
    void IngredientCommandsFollow();

    // ---- RecipeChestHooks ----
    void NewRecipeBegun() override;
    void RecipeStored() override;
    void RecipeTotalsBegin() override;
    void RecipeTotalsEnd() override;
    void CurrentRecipeUpdated(const pelmo::NutrientValue& nutrients, std::optional<double> servings) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* placement = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* recipesTab = nullptr;
    QWidget* ingredientsTab = nullptr;
    // Recipes tab.
    QLabel* recipeNameLabel = nullptr;
    pelmo::ui::GradientPanel* recipesHeader = nullptr; // the header
    QLabel* findBoxLabel = nullptr;                    // "Find Box"
    QLineEdit* findBox = nullptr;                      // the find box
    QPushButton* addIngredientsToMealButton = nullptr; // "Add All Ingredients to &Meal"
    QPushButton* addHeaderToMealButton = nullptr;      // "Add Recipe &Header to Meal"
    QPushButton* searchAndReplaceButton = nullptr;     // "Add to Search and Replace"
    QWidget* barChartsPanel = nullptr;                 // the bar charts
    QTabWidget* barChartTabs = nullptr;
    QWidget* servingsPanel = nullptr;
    QLabel* servingsShown = nullptr;
    QRadioButton* oneServingButton = nullptr;
    QRadioButton* allServingsButton = nullptr;
    grid::DBImage* recipesPicture = nullptr;
    chart::ChartView* gramsPie = nullptr;
    chart::ChartView* caloriesPie = nullptr;
    QSplitter* recipeSplitter = nullptr;
    grid::GridView* RecipeView = nullptr;
    // Ingredients tab.
    pelmo::ui::GradientPanel* ingredientsHeader = nullptr;
    QLabel* ingredientsRecipeNameLabel = nullptr;
    QLabel* instructionsLabel = nullptr;
    grid::Navigator* recipeNavigator = nullptr;
    QPushButton* favoritesButton = nullptr;
    QPushButton* foodDatabaseButton = nullptr;
    QWidget* instructionsPanel = nullptr;
    QPlainTextEdit* instructionsEdit = nullptr;
    grid::DBImage* ingredientsPicture = nullptr;
    QLabel* servingsLabel = nullptr;
    QCheckBox* stretchPictureCheck = nullptr;
    grid::GridView* RecipeDetView = nullptr;

    QMenu* recipeMenu = nullptr;
    QMenu* ingredientMenu = nullptr;
    QAction* graphItem = nullptr;
    QAction* hideHintsItem = nullptr;
    QAction* multiSelectItem = nullptr;
    QAction* recipeAddIngredientsItem = nullptr;
    QAction* recipeAddHeaderItem = nullptr;
    QAction* expandRecipesItem = nullptr;
    QAction* collapseRecipesItem = nullptr;
    QAction* recipeExpandSeparator = nullptr;
    QAction* changeAmountItem = nullptr;
    QAction* convertMeasureItem = nullptr;
    QMenu* addToMenu = nullptr;
    QAction* expandIngredientsItem = nullptr;
    QAction* collapseIngredientsItem = nullptr;
    QAction* ingredientExpandSeparator = nullptr;
    QAction* pasteIngredientsItem = nullptr;
    QAction* pasteMealCopyItem = nullptr;
    QAction* goToRememberedItem = nullptr;
    QAction* ingredientStyleItem = nullptr;
    QAction* recipeStyleItem = nullptr;

    memdata::MemTable dxMemIngred{"dxMemIngred"};

    void buildRecipesTab();
    void buildIngredientsTab();
    void buildRecipeGrid(QWidget* parent);
    void buildIngredientGrid(QWidget* parent);
    void buildMenus();
    void setUp();
    void prepareToShow();
    void finishClosing();
    void refreshRecipeShown();
    void plotRecipeChart();
    void drawGramsPie(const pelmo::NutrientValue& nutrients);
    void drawEnergyPie();
    bool hasRecipe() const;
    // Enabled when the rule holds and the command's code is connected.
    void enable(QAction* item, bool rule);

    DataModule& data_;
    RecipeChestServices services_;
    db::Subscription registration_;
    // The commands shown disabled until their code connects them.
    QSet<QString> waiting_;
    int SaveRecipeLayout = 1;
    int SaveRecipeDetLayout = 1;
    int RecipeRemembered = 0;
    QVariant RememberedRecipeKey;
    bool closeAfter_ = false;
    bool searchAndReplaceConnected_ = false;
};

namespace pelmo::recipes {

// Makes the Recipe Chest for the run and connects the main window's "Recipes1" (and its button): the
// pending meal edit is settled, the chest is shown modally to the main window only (the Favorites and
// Food Database windows opened from it stay usable), and after a "Reset Grid" the main window closes.
// `showModal` shows the chest and returns once it is closed (default: a local event loop).
std::unique_ptr<RecipeChestWindow> createRecipeChest(DataModule& data, common::MainWindowHost& mainWindow,
                                                     std::function<void(RecipeChestWindow&)> showModal = {});

} // namespace pelmo::recipes
