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
class DataModule;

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
    // The main window's person picker takes the person of the list picked; none: no picker follows.
    std::function<void(const QString& person)> pickPerson;
};

class ShoppingListWindow : public QDialog {
    Q_OBJECT
public:
    ShoppingListWindow(DataModule& data, ShoppingListServices services, QWidget* parent = nullptr);
    ~ShoppingListWindow() override;

    // ---- Handlers ----
    void fillListPicker();
    void pickList();
    void useDateRange();
    void addMealItems();
    void createList();
    void createCombinedList();
    void retrieveIngredients();
    void retrieveScaledIngredients();
    void prepareMenu();
    void changeAmount(); // also a double-click on a cell
    void convertMeasure();
    void selectAll();
    void deleteSelected();
    void deleteAll();
    void expandAll();
    void collapseAll();
    void exportList();
    void printList();
    void reportCurrentList();
    void reportAllLists();
    void CheckShopListState();
    void editStyleSheet();
    void resetGrid();
    void editGradient();
    void showHelp();
    void finishClosing();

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

    DataModule& data_;
    ShoppingListServices services_;
    db::Subscription shown_; // the list the data module's new rows belong to
    int SaveShopLayout = 1;
    bool closing_ = false;

    pelmo::ui::WindowState* placement = nullptr;
    pelmo::ui::GradientPanel* gradientHeader = nullptr;
    QComboBox* listBox = nullptr;
    QPushButton* addMealItemsButton = nullptr;
    QPushButton* createListButton = nullptr;
    QPushButton* createCombinedButton = nullptr;
    QCheckBox* useDateRangeCheck = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QSplitter* splitter = nullptr;
    QListWidget* peopleList = nullptr;
    grid::GridView* ShopView = nullptr;
    QMenu* gridMenu = nullptr;
    QAction* expandItem = nullptr;
    QAction* collapseItem = nullptr;
    QAction* ExpandSeparator = nullptr;
    QAction* retrieveIngredientsItem = nullptr;
    QAction* retrieveScaledItem = nullptr;
    QAction* convertMeasureItem = nullptr;
};

namespace pelmo::recipes {

// Connects the main window's "ShoppingList1" (and its button): the pending meal edit is settled, then
// the window is made, shown modally and freed.
void connectShoppingListWindow(DataModule& data, common::MainWindowHost& mainWindow,
                               ShoppingListServices services);

} // namespace pelmo::recipes
