#pragma once
#include "common/pick_meal.h"
#include "datamodule/macro_charts.h"
#include "schema/nutrients.h"

#include <QString>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace chart {
class Series;
}
namespace db {
class DataSet;
}

// The panel above the food grids of the Food Database and Favorites windows: the current row's
// amount and unit (as stored, or in metric units), its grams, calories and macros, and the pie of
// its energy split. Amounts are written and read with "." as the decimal point whatever the user's
// locale, so the base amount is exactly the number shown.
namespace pelmo::common {

// What the amount and unit boxes show for a row: the stored amount with up to three decimals. `metric`:
// "&Use Metric exact" is checked, which shows weights in grams (kilograms above 1000 g) and cups,
// spoons and fluid ounces in millilitres (two decimals); any other unit stays as stored.
struct PanelAmount {
    QString amount;
    QString unit;
};
PanelAmount panelAmount(const QVariant& amount, const QVariant& unit, const QVariant& grams, bool metric);

// A number rounded to 15 significant digits without trailing zeros, never in exponent form.
QString fullPrecision(double value);
// "0.##"; null shows "0".
QString labelText(const QVariant& value);
// The amount box's text as a number; text that is not one reads 0.
double readAmount(const QString& text);

// A row's nutrient values for the bar charts (null stays null).
NutrientValue rowNutrients(const db::DataSet& row);

// The panel's widgets in one window; the Food Database and the Favorites name them alike but for the
// calories label.
struct FoodPanelWidgets {
    QLineEdit* amount = nullptr;
    QLineEdit* unit = nullptr;
    QAbstractButton* metric = nullptr;
    QLabel* protein = nullptr;
    QLabel* grams = nullptr;
    QLabel* calories = nullptr;
    QLabel* fat = nullptr;
    QLabel* carbs = nullptr;
    chart::Series* pie = nullptr;
};

// The panel of one window; what Pick Meal and Time and the other adding commands read of it.
class FoodPanel : public common::QuickRecalcPanel {
public:
    // `baseAmount` reads the window's base amount (FoodDBBaseAmount or FavBaseAmount).
    FoodPanel(const FoodPanelWidgets& widgets, std::function<double()> baseAmount)
        : w_(widgets), baseAmount_(std::move(baseAmount)) {}

    // Shows the data set's current row: the amount box is emptied, then the amount and unit boxes
    // and the labels are filled. Returns the base amount: the amount box read back.
    double refresh(const db::DataSet& row) const;
    // The energy split pie of the current row, in grams or kilocalories.
    void drawPie(const db::DataSet& row, MacroUnit unit) const;

    const FoodPanelWidgets& widgets() const { return w_; }

    // QuickRecalcPanel: the boxes and labels as shown.
    double amount() const override;
    QString unit() const override;
    double baseAmount() const override { return baseAmount_(); }
    double protein() const override;
    double fat() const override;
    double carbohydrate() const override;

private:
    FoodPanelWidgets w_;
    std::function<double()> baseAmount_;
};

} // namespace pelmo::common
