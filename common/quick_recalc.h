#pragma once
// The quick recalculation of the Food Database and Favorites panels, without widgets: the current
// food's macros, gram weight and calories at the amount typed into the amount box, the amount in
// the other measures of its unit's class, the quick change steps and the amount box's restore.
#include "schema/nutrients.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace pelmo::common {

// One row of the measure groups: the value and its unit.
struct MeasureRow {
    QString value;
    QString unit;
    bool operator==(const MeasureRow&) const = default;
};

// The two metric rows ("Canadian Measures") and the six U.S. rows (teaspoons, tablespoons, fluid
// ounces, cups, pints, quarts, or ounces and pounds for weights).
struct MeasureRows {
    std::array<MeasureRow, 2> metric;
    std::array<MeasureRow, 6> us;
};

// Rows shown when there is no amount: the metric rows hold one blank, the U.S. rows nothing.
MeasureRows blankMeasureRows();

// The amount in the measures of the unit's class, each "0.##". The class comes from the lower-cased
// unit's first two or three letters (oz/ounce, gram, ml, fl oz, teaspoon, tablespoon, cup, pint,
// quart, liter, pound, kilogram); rows a class has no measure for are empty, and a unit of no class
// (a slice) leaves every row blank.
MeasureRows measureRows(const QString& unit, double amount);

// Amount box texts that mean "no amount": the panel then shows zeros and no measures.
bool showsNoAmount(const QString& amountText);

// The value labels: protein, fat, carbohydrate, grams, calories.
struct MacroLabels {
    QString protein, fat, carbs, grams, calories;
    bool operator==(const MacroLabels&) const = default;
};

struct QuickRecalc {
    MacroLabels labels;
    MeasureRows measures;
};

// The panel at the amount typed. The row holds the values of `baseAmount`; every label is the row's
// value x amount / baseAmount ("0.##"; a value of 0 or none stays "0"). A base amount of 0 divides
// as 1 here only: the window's base amount stays 0, so that the adds still refuse it.
QuickRecalc quickRecalc(const QString& amountText, const QString& unit, double baseAmount,
                        const NutrientValue& row);

// The quick change buttons, largest step first: SpinButton6, SpinButton1, SpinButton2, SpinButton3,
// SpinButton7.
inline constexpr std::array<double, 5> SpinSteps = {100, 10, 1, 0.1, 0.01};
inline const QString NegativeAmountMessage =
    QStringLiteral("Amount cannot be less than zero. Subtract a smaller amount!");

// The amount box after one step up or down; none when a step down would go below zero. Text that
// holds no number counts as 0.
std::optional<QString> spinAmount(const QString& amountText, double step, bool up);

// What the amount box shows when the user leaves it: the food's own amount ("#0.000") when the box
// holds nothing, "." or "0" and the food has an amount; otherwise none (the box keeps its text).
std::optional<QString> restoredAmount(const QString& amountText, const QVariant& storedAmount);

} // namespace pelmo::common
