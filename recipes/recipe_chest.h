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
    explicit RecipeChestWindow(QWidget* parent = nullptr);
    ~RecipeChestWindow() override;

    void setServices(const RecipeChestServices& services);

    // Enables a command that waits for its code and runs `handler` through the command boundary
    // when it is chosen; the pop-up menus' rules still apply on top. An unknown name is a
    // programming error: std::logic_error.
    void connectCommand(const QString& name, std::function<void()> handler);
    // Connects "Add to Search and Replace" (cxButton5), enabled while Search and Replace can be opened.
    void connectSearchAndReplace(std::function<void()> handler);

    // ---- What other windows call ----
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
    QPlainTextEdit* instructionsMemo() const { return DBMemo1; }
    grid::DBImage* recipesTabPicture() const { return cxDBImage1; }
    grid::DBImage* ingredientsTabPicture() const { return cxDBImage2; }
    // Set by the two "Reset Grid" commands: the program ends once the chest has closed.
    bool closeProgramAfterwards() const { return closeAfter_; }
    void clearCloseProgramAfterwards() { closeAfter_ = false; }

    // ---- Commands ----
    void RefreshTotals1Click();
    void NewRecipe1Click();
    void Edit2Change(); // the find box
    void Graph1Click();
    void MultiSelectRows1Click();
    void RememberThisRecipe1Click();
    void GoToRememberedRecipe1Click();
    void DeleteSelected1Click();
    void DelectedSelectedRows1Click();
    void ResetGrid1Click();
    void ResetGrid2Click();
    void ResetDisplayDefaults1Click();
    void Web1Click();
    void Help1Click();
    void WebsiteButtonClick();
    void EmailButtonClick();
    void cxButton3Click();              // "&Favorite Foods DB"
    void cxButton4Click();              // "Food &Database"
    void startReport(const char* word); // nullptr: the reporting program's own window
    void PopupMenuRecipePopup();
    void PopupMenuRecipeDetPopup();
    // The enabled states of each grid's commands by their rules (the selection, the buffers).
    void RecipeCommandsFollow();
    void IngredientCommandsFollow();

    // ---- RecipeChestHooks ----
    void NewRecipeBegun() override;
    void RecipeStored() override;
    void RecipeTotalsBegin() override;
    void RecipeTotalsEnd() override;
    void CurrentRecipeChanged(const pelmo::NutrientValue& nutrients, std::optional<double> servings) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* FormStorage1 = nullptr;
    QTabWidget* cxPageControl4 = nullptr;
    QWidget* cxTabSheet11 = nullptr;
    QWidget* cxTabSheet12 = nullptr;
    // Recipes tab.
    QLabel* DBText3 = nullptr;
    pelmo::ui::GradientPanel* EsGradient1 = nullptr; // the header
    QLabel* Label7 = nullptr;                         // "Find Box"
    QLineEdit* Edit2 = nullptr;                       // the find box
    QPushButton* cxButton1 = nullptr;                 // "Add All Ingredients to &Meal"
    QPushButton* cxButton2 = nullptr;                 // "Add Recipe &Header to Meal"
    QPushButton* cxButton5 = nullptr;                 // "Add to Search and Replace"
    QWidget* Panel4 = nullptr;                        // the bar charts
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* servingsShown = nullptr;
    QRadioButton* cxRadioButton1 = nullptr;
    QRadioButton* cxRadioButton2 = nullptr;
    grid::DBImage* cxDBImage1 = nullptr;
    chart::ChartView* DBChart1 = nullptr;
    chart::ChartView* Chart1 = nullptr;
    QSplitter* recipeSplitter = nullptr;
    grid::GridView* RecipeView = nullptr;
    // Ingredients tab.
    pelmo::ui::GradientPanel* EsGradient2 = nullptr;
    QLabel* DBText2 = nullptr;
    QLabel* Label4 = nullptr;
    grid::Navigator* cxNavigator1 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QWidget* Panel7 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    grid::DBImage* cxDBImage2 = nullptr;
    QLabel* servingsLabel = nullptr;
    QCheckBox* cxCheckBox1 = nullptr;
    grid::GridView* RecipeDetView = nullptr;

    QMenu* PopupMenuRecipe = nullptr;
    QMenu* PopupMenuRecipeDet = nullptr;
    QAction* Graph1 = nullptr;
    QAction* HideHints1 = nullptr;
    QAction* MultiSelectRows1 = nullptr;
    QAction* AddAllIngredientstoMeal3 = nullptr;
    QAction* AddRecipeHeadertoMeal3 = nullptr;
    QAction* ExpandAllRows2 = nullptr;
    QAction* CollapseAllRows2 = nullptr;
    QAction* ExpandSeparator2 = nullptr;
    QAction* ChangeAmountofIngredient1 = nullptr;
    QAction* ConvertMeasure1 = nullptr;
    QMenu* AddTo1 = nullptr;
    QAction* ExpandAllRows1 = nullptr;
    QAction* CollapseAllRows1 = nullptr;
    QAction* ExpandSeparator1 = nullptr;
    QAction* PasteFromSelectedIngredients1 = nullptr;
    QAction* PastefromMealCopy1 = nullptr;
    QAction* GoToRememberedRecipe2 = nullptr;
    QAction* StyleEditor1 = nullptr;
    QAction* StyleEditor2 = nullptr;

    memdata::MemTable dxMemIngred{"dxMemIngred"};

    void buildRecipesTab();
    void buildIngredientsTab();
    void buildRecipeGrid(QWidget* parent);
    void buildIngredientGrid(QWidget* parent);
    void buildMenus();
    void FormCreate();
    void FormShow();
    void FormClose();
    void refreshRecipeShown();
    void plotRecipeChart();
    void drawEnergyPie();
    bool hasRecipe() const;
    // Enabled when the rule holds and the command's code is connected.
    void enable(QAction* item, bool rule);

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
std::unique_ptr<RecipeChestWindow> createRecipeChest(common::MainWindowHost& mainWindow,
                                                     std::function<void(RecipeChestWindow&)> showModal = {});

} // namespace pelmo::recipes
