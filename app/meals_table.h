#pragma once
#include "platform/db/subscription.h"

#include <QDialog>

class QPushButton;
class DataModule;

namespace db {
class DataSet;
}
namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

// "Meals Table": the meal names that Pick Meal and Time offers. While it is open a name that cannot be
// a meal (empty, or the name of a totals row) is refused when posted.
class MealsTableWindow : public QDialog {
    Q_OBJECT
public:
    explicit MealsTableWindow(DataModule& data, QWidget* parent = nullptr);
    ~MealsTableWindow() override;

    void closeTable();
    void showHelp();

protected:
    void done(int result) override; // every way of closing

private:
    // Private: the tests find them by object name.
    grid::GridView* MealNameView;
    QPushButton* closeButton;  // "&Close"
    QPushButton* helpButton; // "&Help"
    pelmo::ui::WindowState* placement;

    DataModule& data_;
    db::Subscription mealNameCheck_;
};

namespace pelmo::app {

// The main window's "&Meal Names": the Meals Table, modal; nothing happens while it is already open.
void ShowMealNames(DataModule& data, QWidget* parent = nullptr);

} // namespace pelmo::app
