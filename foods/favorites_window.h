#pragma once
// FavoritesWindow "Favorites": each person's own foods, sent at the amount typed to a meal, a recipe, the
// food database, a shopping list or search and replace; a food-list window (common/food_list_window.h).
#include "common/food_list_window.h"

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
    explicit FavoritesWindow(QWidget* parent = nullptr);
    ~FavoritesWindow() override;

    void setServices(const FavoritesServices& services);
    const FavoritesServices& services() const { return services_; }

    // ---- What other windows call ----
    // The panel, pie and charts of the current favorite: amount and unit boxes, labels,
    // FavBaseAmount, the bar charts while they show, the pie.
    void Favorites_DSDataChange();
    // Applies the person chosen in cxComboBox1 to the Favorites table.
    void cxComboBox1PropertiesEditValueChanged();
    // Settles a pending edit of the Favorites table.
    void CheckFavsState();

    // ---- Commands ----
    void cxTextEdit1PropertiesChange();
    void cxMaskEdit1PropertiesChange(); // the quick recalculation
    void Edit2Exit();
    void cxCheckBox1Click();
    void FoodGroupInitPopup();
    void CopySelectedFavorites1Click();
    void PastefromFavoritesCopy1Click();
    void DeleteSelected1Click();
    void SaveSelected1Click();
    void ConvertMeasure1Click();
    void ChangeAmountofFood1Click();
    // Adding the current favorite, at the panel's amount, to other windows.
    void cxButton1Click();                       // "&Add to Meal"
    void cxButton2Click();                       // "A&dd to Recipe": the current recipe
    void Addtocurrentrecipe2Click();             // the current recipe, only one row selected
    void AddtoSelectedRecipe1Click();            // a recipe picked in Select Recipe
    void cxButton3Click();                       // "Add t&o Food DB"
    void AddtocurrentPersonsShoppingList1Click();
    void AddtoCombinedShoppingList1Click();
    void cxButton5Click();                       // "Add To Search and Replace"
    void ResetDisplayDefaults1Click();
    void ResetGrid1Click();
    void Graphs1Click();
    void ShowSpinRecalcandPies1Click();
    void HideTheHearts1Click();
    void Help1Click();
    bool FavoritesViewFilterControlDialogShow();
    // A report word and its keys (empty: the reporting program's own window).
    void startReport(const QStringList& arguments);
    // Enables and shows the pop-up menu's items for the grid's selection and the copy buffer.
    void PopupMenuFavsPopup();
    // The enabled states of the grid's commands by their rules (the selection, the copy, the person).
    void FavoriteCommandsFollow();

    // What other windows reach: the grid (frozen during their bulk changes) and the person chosen in
    // the list (whose favorites the favorites file exports).
    grid::GridView* favoritesView() const { return FavoritesView; }
    QString chosenPerson() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components (tests find them by object name) ----
    pelmo::ui::WindowState* FormStorage1;
    pelmo::ui::GradientPanel* EsGradient1 = nullptr; // the header
    QLabel* Label1;
    QComboBox* cxComboBox1;
    QLabel* DBText1;
    QLabel* Label36;
    QLineEdit* cxTextEdit1;
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image3;

    grid::GridView* FavoritesView;

    QMenu* PopupMenuFavs;
    // Main menu.
    QAction* AddtoMeal1;
    QAction* AddtocurrentRecipe1;
    QAction* AddtoSelectedRecipe1;
    QAction* AddtoFoodDB1;
    QAction* AddtocurrentPersonsShoppingList1;
    QAction* AddtoCombinedShoppingList1;
    QAction* NeworEditFood1;
    QAction* ImportExport1;
    QAction* Graphs1;
    QAction* ShowSpinRecalcandPies1;
    QAction* HideTheHearts1;
    QAction* ResetDisplayDefaults1;
    // Pop-up menu.
    QAction* AddtoMeal2;
    QMenu* AddTo1;
    QAction* Addtocurrentrecipe2;
    QAction* Addtoselectedrecipe2;
    QAction* AddtoFoodDB2;
    QAction* Addtothispersonsshoppinglist1;
    QAction* AddtoCombinedListShoppingList1;
    QAction* ChangeAmountofFood1;
    QAction* ConvertMeasure1;
    QAction* EditthisFood1;
    QAction* ExpandAllRows1;
    QAction* CollapseAllRows1;
    QAction* SelectAll1;
    QAction* CopySelectedFavorites1;
    QAction* PastefromFavoritesCopy1;
    QAction* SaveSelected1;
    QAction* DeleteSelected1;
    QAction* DeleteSeparator;
    QAction* StyleEditor1;
    QAction* ResetGrid1;

    void buildHeader();
    void buildGrid();
    void buildMenus();
    void FormCreate();
    void FormShow();
    void FormClose();
    void FillPersonList();
    void updateCommands();
    void plotFavoritesChart();
    bool hasFavorite();
    // The checks of the adds in their order: a favorite, no more than one row selected (else
    // `multipleMessage`), one selected, a gram weight. False after saying why.
    bool passesAddChecks(const QString& multipleMessage);
    bool oneAtMostSelected(const QString& multipleMessage);
    void addToCurrentRecipe();
    void selectShownFavorite();

    FavoritesServices services_;
    bool fillingPersons_ = false;
};
