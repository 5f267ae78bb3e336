// AdvancedFindWindow, "Advanced Find": finds foods whose name holds a piece of text anywhere, optionally
// in one food group, and makes the chosen hit the Food Database window's current food. Made on
// first use, owned by the Food Database window and kept for the rest of the run.
#pragma once
#include "platform/db/datasource.h"
#include "platform/db/query.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class FoodDatabaseWindow;
class DataModule;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

class AdvancedFindWindow;

class AdvancedFindWindow : public QDialog {
    Q_OBJECT
public:
    // `owner` is the Food Database window whose group it follows and whose food it moves.
    AdvancedFindWindow(DataModule& data, FoodDatabaseWindow* owner);
    ~AdvancedFindWindow() override;

    void searchFoods();     // "&Search"
    void pickGroup();       // a group chosen
    void goToFocusedFood(); // going to the focused hit
    void showHelp();        // "&Help"
    void resetGrid();

    db::Query hitsQuery;
    db::DataSource hitsSource;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: the tests find them by object name.
    pelmo::ui::WindowState* placement;
    QLineEdit* searchBox;
    QComboBox* groupPicker;
    QPushButton* searchButton;
    QPushButton* helpButton;
    QPushButton* closeButton;
    QLabel* instructionLabel; // the instruction
    grid::GridView* hitsGrid;
    QMenu* gridMenu;
    // Shown only while the grid is grouped.
    QAction* expandAllItem = nullptr;
    QAction* collapseAllItem = nullptr;
    QAction* styleSeparator = nullptr; // the separator before the style commands

    void prepareToShow();
    void saveGridLayout();
    void prepareGridMenu();
    // The hit list empty again ("where food = ''").
    void clearHits();

    DataModule& data_;
    FoodDatabaseWindow* owner_;
    bool shown_ = false;
    bool closing_ = false;
};

namespace pelmo::foods {

// "&Advanced Find" of the Food Database window: makes the window on first use, shows it modally
// above `owner` and afterwards refreshes the owner's panel for whatever food is current.
void showAdvancedFind(DataModule& data, FoodDatabaseWindow& owner);

} // namespace pelmo::foods
