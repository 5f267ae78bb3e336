#pragma once
// RecalibrateMealDialog "Recalibrate Meal": scales every food of one meal of the current day by the same
// factor, up or down by 10 % or 1 %, one press at a time, each press saved at once.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class DataModule;

namespace pelmo::ui {
class SpinButton;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::app {

// The current day's meal names in the order of its rows, each once. Meals' controls are held and
// its current row stays current.
QStringList dayMealNames(DataModule& data);

// One press: every row of the day whose Meal is `meal` (exactly) has its amount and nutrient columns
// (Grams_g on, all but Glycemic_Index) multiplied by `factor` and is posted. A row that cannot be
// scaled or posted is reported, cancelled (never posted half-scaled) and the next one follows. The
// totals engine is idle, the main window's meal and totals grids frozen and Meals' controls held
// meanwhile; the totals and the meal chart are rebuilt once at the end, and the meal's first row is
// current. No row of that name: "There is no meal by that name on this day" and nothing changes.
// Returns the rows posted, or -1 when there was no such meal.
int recalibrateMeal(DataModule& data, const QString& meal, double factor);

} // namespace pelmo::app

class RecalibrateMealDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecalibrateMealDialog(DataModule& data, QWidget* parent = nullptr);

    void loadMeals();
    void raiseByTenPercent();
    void lowerByTenPercent();
    void raiseByOnePercent();
    void lowerByOnePercent();
    // "Recalibrate": the factor of the last press once more, on the chosen meal.
    void repeatLastFactor();
    void closeDialog();
    void showHelp();

    // The factor of the last press; 0 before any.
    double factor() const { return factor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void press(double factor);

    DataModule& data_;
    double factor_ = 0;
    QLabel* introLabel;
    QLabel* mealLabel;
    QComboBox* mealBox;
    pelmo::ui::SpinButton* tenPercentSpin;
    pelmo::ui::SpinButton* onePercentSpin;
    QPushButton* recalibrateButton;
    QPushButton* closeButton;
    QPushButton* helpButton;
    pelmo::ui::WindowState* placement;
};
