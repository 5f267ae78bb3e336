#pragma once
// The widgets of the quick recalculation that the Food Database and Favorites panels share: the
// metric and U.S. measure groups and the quick change spin buttons.
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace chart {
class ChartView;
}
namespace pelmo::ui {
class SpinButton;
}

namespace pelmo::common {

struct FoodPanelWidgets;
struct MeasureRows;
struct QuickRecalc;

struct RecalcWidgets {
    QGroupBox* canadianMeasuresGroup = nullptr; // "Canadian Measures"
    QGroupBox* usMeasuresGroup = nullptr;       // the U.S. measures
    QGroupBox* quickChangeGroup = nullptr;      // the quick change buttons
    // Millilitres and litres: each value with its unit.
    std::array<QLabel*, 2> metricValues{}, metricUnits{};
    // Teaspoons, tablespoons, fluid ounces, cups, pints, quarts: each value with its unit.
    std::array<QLabel*, 6> usValues{}, usUnits{};
    // The quick change buttons, steps 100 to 0.01, each with its step label.
    std::array<ui::SpinButton*, 5> spinButtons{};
    std::array<QLabel*, 5> stepLabels{};

    void showMeasures(const MeasureRows& rows) const;
};

// Builds the three groups as children of `parent`; the caller lays them out.
RecalcWidgets buildRecalcWidgets(QWidget* parent, const QString& usCaption, const QString& spinCaption);

// The spin buttons step the amount box; a step below zero is refused with a message. A focused
// button shows its step label in white.
void connectSpinButtons(const RecalcWidgets& widgets, QLineEdit* amountBox);

// Writes a recalculation into the panel's value labels and the measure groups.
void showQuickRecalc(const FoodPanelWidgets& panel, const RecalcWidgets& widgets, const QuickRecalc& shown);

// Runs `handler` through the command boundary whenever the widget loses the focus.
void onFocusOut(QWidget* widget, std::function<void()> handler);
// Runs `handler` through the command boundary on a double click on the widget (the header labels'
// font dialogs), so that the labels stay plain QLabels.
void onDoubleClicked(QWidget* widget, std::function<void()> handler);

// What differs between the two windows' panels: the calories label and check box names and the
// group captions.
struct QuickRecalcPanelDesign {
    const char* caloriesName; // "Label8" or "Label11"
    const char* metricName;   // "CheckBox1" or "cxCheckBox1"
    const char* usCaption;    // the U.S. measures group
    const char* spinCaption;  // the quick change group
};

// The whole panel above a food grid: amount and unit boxes, value labels, "&Use Metric exact", the
// measure groups, the quick change buttons and the macro pie.
// The window adds its own buttons to `buttons` and connects the boxes.
struct QuickRecalcPanelParts {
    QWidget* panel = nullptr;
    QLineEdit* amount = nullptr;
    QLineEdit* unit = nullptr;
    QLabel* protein = nullptr;
    QLabel* fat = nullptr;
    QLabel* carbs = nullptr;
    QLabel* grams = nullptr;
    QLabel* calories = nullptr;
    QCheckBox* metric = nullptr;
    RecalcWidgets recalc;
    chart::ChartView* pie = nullptr;
    QVBoxLayout* buttons = nullptr;
};
QuickRecalcPanelParts buildQuickRecalcPanel(QWidget* parent, const QuickRecalcPanelDesign& design);

} // namespace pelmo::common
