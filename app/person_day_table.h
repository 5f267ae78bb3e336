#pragma once
#include <QDialog>

class QComboBox;
class QMenu;
class QPushButton;
class DataModule;

namespace pelmo::common {
class MealDayHost;
}

namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

// "Person/Day Table": the current person's meal days, their descriptions, deleting days and going to
// one. The main window's totals, meal grid and Meals' controls are held for the window's whole life
// and released when it closes, however the closing goes. The person chosen becomes the main window's
// current person.
class PersonDayTableWindow : public QDialog {
    Q_OBJECT
public:
    PersonDayTableWindow(DataModule& data, pelmo::common::MealDayHost& mainWindow, QWidget* parent = nullptr);
    ~PersonDayTableWindow() override;

    void prepareToShow();
    void finishClosing();
    void goToDoubleClickedDay();
    void goToChosenDay();
    void personChosen();
    void deleteSelectedRows();
    void editStyleSheet();
    void resetGrid();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing

private:
    // Private: the tests find them by object name.
    QComboBox* personBox;
    grid::GridView* PersonDayView;
    QMenu* popupMenu;
    QPushButton* goToButton; // "&Go To"
    QPushButton* helpButton; // "&Help"
    pelmo::ui::WindowState* placement;

    void release();
    DataModule& data_;
    pelmo::common::MealDayHost& mainWindow_;
    bool held_ = false;
    bool closed_ = false;
    // From the showing; "Reset Grid" clears it, so that the grid's files are deleted at close
    // instead of stored.
    bool saveLayout_ = false;
};

namespace pelmo::app {

// The main window's "Pic&k": the Person/Day Table, modal; afterwards the meal grid's groups are
// expanded when "Stay Expanded when Grouped" is checked.
void ShowPersonDayTable(DataModule& data, pelmo::common::MealDayHost& mainWindow, QWidget* parent = nullptr);

} // namespace pelmo::app
