#pragma once
// FoodDatabaseWindow "Food Database": the food table, narrowed by group, sorted and filtered by the database,
// sent at the amount typed to a meal, a recipe, favorites, a shopping list or search and replace; a food-list
// window (common/food_list_window.h).
#include "common/food_list_window.h"
#include "foods/food_query.h"
#include "platform/db/subscription.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace chart {
class ChartView;
}
namespace grid {
class GridView;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

// What the window needs of the rest of the program. Commands whose window is not set here stay
// disabled.
struct FoodDbServices : pelmo::common::FoodListServices {
    // The main window is on screen (the panel refresh waits for it). Default: the main window's
    // hook holder names a visible widget.
    std::function<bool()> mainWindowVisible;
    // Advanced Find.
    std::function<void()> advancedFind;
};

// The Food Database window: the food table in a banded grid that the database sorts and filters,
// narrowed to one food group, with simple find, the current food's panel, pie and nutrient bar
// charts, and the commands on the current food. It lives for the whole run; closing only hides it.
class FoodDatabaseWindow : public pelmo::common::FoodListWindow {
    Q_OBJECT
public:
    explicit FoodDatabaseWindow(QWidget* parent = nullptr);
    ~FoodDatabaseWindow() override;

    // Connects the commands that open other windows; call again when one becomes available.
    void setServices(const FoodDbServices& services);
    const FoodDbServices& services() const { return services_; }

    // ---- What the data module's food events call ----
    // The panel refresh: amount and unit boxes, labels, base amount and bar charts of the current
    // food (only while the panel refresh is on and the main window is visible).
    void canusdaAfterScroll();
    // The energy split pie of the current food.
    void canusda_DSDataChange();

    // ---- Commands ----
    void CheckFoodDBState(); // settles a pending edit of the food table
    void cxComboBox1PropertiesChange();
    void cxComboBox1PropertiesInitPopup();
    void cxTextEdit1PropertiesChange();
    void FoodDBViewDataControllerFilterBeforeChange(const db::Filter& filter, bool active);
    void FoodDBViewDataControllerSortingChanged(const db::Sort& sort);
    void Deletethisfood1Click();
    void ConvertMeasureUSorCanadian1Click();
    void ResetDisplayDefaults1Click();
    void Graph1Click();
    void HidePies1Click();
    void cxCheckBox1Click();
    bool FoodDBViewFilterControlDialogShow();
    // The quick recalculation at the amount typed, and the amount box's restore when it is left.
    void Edit2PropertiesChange();
    void Edit2Exit();
    // Adding the current food at the amount the panel shows.
    void cxButton1Click();                        // "&Add to Meal"
    void cxButton2Click();                        // "A&dd to Recipe"
    void AddtocurrentRecipe1Click();              // "Add to &current Recipe", "Add &to current Recipe"
    void Addthisfoodtoarecipe1Click();            // "Add to selected &Recipe"
    void Addtocurrentpersonsfavorites21Click();   // "Add to Fa&vorites" and the menus' current person
    void AddtoSelectedpersonsfavorites1Click();   // "Add to &Selected person's favorites"
    void AddToFavorites1Click();                  // the favorites add for FavAddTarget
    void AddtoCurrentpersonsShoppingList1Click(); // the current person's shopping list
    void AddtoCombinedListshoppinglist1Click();   // the "Combined List" shopping list
    void cxButton5Click();                        // "Add to Search and Replace"
    void ResetGrid1Click();
    void Help1Click();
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
    QComboBox* categoryBox() const { return cxComboBox1; }
    QLineEdit* findBox() const { return cxTextEdit1; }
    grid::GridView* foodView() const { return FoodDBView; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* FormStoragefdb;
    pelmo::ui::GradientPanel* EsGradient1 = nullptr; // the header
    QMenu* PopupMenu1;
    QWidget* Panel1;
    QLabel* Label36;
    QComboBox* cxComboBox1;
    QLabel* Label11;
    QLineEdit* cxTextEdit1;
    QPushButton* cxButton4; // "Adv &Find"

    QWidget* Panel6;
    grid::GridView* FoodDBView;

    // Menu items by their component names.
    QAction* Graph1;
    QAction* HidePies1;
    QAction* HideHints1;
    QAction* AdvancedFind1;
    QAction* ResetDisplayDefaults1;
    QAction* NewOrEditFood1;
    QAction* EditthisFood1;
    QAction* ConvertMeasureUSorCanadian1;
    QAction* Deletethisfood1;
    QAction* StyleEditor1;
    QAction* ResetGrid1;
    QAction* AddtoMeal1;
    QAction* AddtoMeal2;
    // The other add commands, main menu then grid pop-up menu.
    QAction* Addtocurrentpersonsfavorites2;
    QAction* Addtocurrentpersonsfavorites1;
    QAction* AddtoSelectedpersonsfavorites1;
    QAction* AddtoSelectedpersonsfavorites2;
    QAction* AddtoCurrentpersonsShoppingList1;
    QAction* AddtoCurrentpersonsShoppingList2;
    QAction* AddtoCombinedListshoppinglist1;
    QAction* AddtoCombinedListShoppingList2;
    QAction* AddtocurrentRecipe2;
    QAction* AddtocurrentRecipe1;
    QAction* Addthisfoodtoarecipe1;
    QAction* Addthisfoodtoarecipe2;

    void buildHeader();
    void buildGrid();
    void buildMenus();
    void FormCreate();
    void FormShow();
    void FormClose();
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

    FoodDbServices services_;
    pelmo::foods::FoodDbChoice choice_;
    bool refillingCategories_ = false;
    bool panelRefreshOn_ = false;
    db::Subscription foodScroll_;
};
