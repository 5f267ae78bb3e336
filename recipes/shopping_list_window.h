#pragma once
// ShoppingListWindow "Shopping List": one shopping list at a time (a person's, the Combined List, or every
// row of every list), grown from the meal foods of people and from the recipes that stand in it.
#include "platform/db/subscription.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class TDataModule2;

namespace grid {
class GridView;
}
namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::recipes {
struct MealDays;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

// What the window needs of the rest of the program. A command whose service is not set is disabled.
struct ShoppingListServices {
    // The measure converter on the list's current row: ConvertSource "shoplist", the amount as text
    // and the unit, as a dialog of `owner`.
    std::function<void(const QString& amount, const QString& unit, QWidget* owner)> convertMeasure;
};

class ShoppingListWindow : public QDialog {
    Q_OBJECT
public:
    ShoppingListWindow(TDataModule2& data, ShoppingListServices services, QWidget* parent = nullptr);
    ~ShoppingListWindow() override;

    // ---- Handlers ----
    void FormShow();
    void ComboBox1Change();
    void CheckBox1Click();
    void Button3Click();
    void Button1Click();
    void Button5Click();
    void Retrieveallingredientsfromthisrecipe2Click();
    void RetrieveScaledingredientsfromrecipe2Click();
    void PopupMenu2Popup();
    void ChangeAmount1Click(); // also a double-click on a cell
    void ConvertMeasureEnglishorMetric1Click();
    void SelectAll2Click();
    void DeleteSelected1Click();
    void DeleteAll1Click();
    void ExpandAllRows1Click();
    void CollapseAllRows1Click();
    void SavetoExcelHTMLXML1Click();
    void Print1Click();
    void ShoppingListCurrent1Click();
    void ShoppingListsAll1Click();
    void CheckShopListState();
    void StyleEditor1Click();
    void ResetGrid1Click();
    void EsGradient1DblClick();
    void Help1Click();
    void FormClose();

    // The list picked: a person's name, "Combined List" or "All Lists".
    QString listName() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void buildMenus();
    void showList(const QString& list);
    // The days the date range selector gives a pass, and the people ticked for the Combined List.
    pelmo::recipes::MealDays mealDays() const;
    QStringList checkedPeople() const;
    void startReport(const QStringList& arguments);

    TDataModule2& data_;
    ShoppingListServices services_;
    db::Subscription shown_; // the list the data module's new rows belong to
    int SaveShopLayout = 1;
    bool closing_ = false;

    pelmo::ui::WindowState* FormStorage1 = nullptr;
    pelmo::ui::GradientPanel* EsGradient1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button5 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    grid::GridView* ShopView = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* ExpandAllRows1 = nullptr;
    QAction* CollapseAllRows1 = nullptr;
    QAction* ExpandSeparator = nullptr;
    QAction* Retrieveallingredientsfromthisrecipe2 = nullptr;
    QAction* RetrieveScaledingredientsfromrecipe2 = nullptr;
    QAction* ConvertMeasureEnglishorMetric1 = nullptr;
};

namespace pelmo::recipes {

// Connects the main window's "ShoppingList1" (and its button): the pending meal edit is settled, then
// the window is made, shown modally and freed.
void connectShoppingListWindow(common::MainWindowHost& mainWindow, ShoppingListServices services);

} // namespace pelmo::recipes
