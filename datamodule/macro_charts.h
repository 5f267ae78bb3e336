// The macro charts: protein, carbohydrate and fat of a food, meal, day or goal as a pie or as three
// bars, in grams or in kilocalories.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace chart {
class Chart;
class Series;
} // namespace chart

namespace pelmo {

enum class MacroUnit { Grams, Kilocalories };

// Grams; a missing value counts as 0.
struct Macros {
    std::optional<double> protein, carbs, fat;
};

// The three point labels, in the order protein, carbohydrate, fat.
struct MacroLabels {
    QString protein, carbs, fat;
};

// "Protein", "Carbs", "Fat": the totals engine's pies and bars (its goals bar of the current meal
// says "Fats").
MacroLabels macroLabels(const QString& fat = QStringLiteral("Fat"));
// "Prot g", "Carbs g", "Fat g" or "Prot kcal", "Carbs kcal", "Fat kcal": the energy split pies of the
// food database and favorites panels.
MacroLabels energySplitLabels(MacroUnit unit);

QColor proteinColour(); // red
QColor carbsColour();   // green
QColor fatColour();     // yellow
QColor goalColour();    // lime, every point of a goal bar series

// Clears the series and adds the three points, in kilocalories 4, 4 and 9 per gram; a goals series
// draws all three in the goal colour.
void drawMacros(chart::Series& series, const Macros& grams, MacroUnit unit, const MacroLabels& labels,
                bool goals = false);

// A pie of the three macros as the windows' panels show it: its one series "Series1" marked with
// percents, the legend below, and the title when one is given (none otherwise).
chart::Series& setUpMacroPie(chart::Chart& chart, const QString& title = {});

// The chart title: `name` + " g" or " kcal".
QString macroTitle(const QString& name, MacroUnit unit);

} // namespace pelmo
