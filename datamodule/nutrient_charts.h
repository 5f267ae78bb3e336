// The nutrient bar charts: one record's nutrients as horizontal bars on eight chart pages, and a
// totals row against the person's goals on the same pages. The routines draw into charts that the
// windows own; each window tests its own guard (its chart panel shown, the totals engine not
// suppressed, the totals graph open) before it calls them.
#pragma once

#include "schema/nutrients.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace chart {
class Chart;
}

namespace pelmo {

// The eight pages, in the order the windows' page controls show them.
enum class ChartPage {
    Basic,
    VitaminsPart1,
    VitaminsPart2,
    Minerals,
    AminoAcids,
    FattyAcidsPart1,
    FattyAcidsPart2,
    Other
};
inline constexpr int ChartPageCount = 8;

// One bar place of a chart: a bar when the record has a value, a labelled empty place otherwise.
struct ChartSlot {
    Nutrient nutrient;
    ChartPage page;
    QString label;
    QColor colour;
};

// All 155 slots: page by page, and within a page in the order their bars are added (a horizontal
// bar chart stacks them bottom-up). Basic runs backwards from Water_g to Grams_g; every other page
// follows the nutrient block.
const std::vector<ChartSlot>& chartSlots();
QString chartSlotLabel(Nutrient nutrient);
QColor chartSlotColour(Nutrient nutrient);

// A window's eight charts, by page. The record routines draw into each chart's first series; the
// totals chart into its first (the totals row) and second (the goals).
using NutrientChartPages = std::array<chart::Chart*, ChartPageCount>;

// The design the record charts start from: one horizontal bar series showing its values as marks,
// no legend, no title.
void setUpNutrientChart(chart::Chart& chart, const QString& seriesName);

// Record charts of the food database, favorites and meal windows. A failure while values are read
// or bars added stops the drawing with the routine's message; what was drawn stays. Returns false
// after such a failure.
bool PlotFoodChart(const NutrientChartPages& pages, const NutrientValue& row);
bool PlotFavoritesChart(const NutrientChartPages& pages, const NutrientValue& row);
bool PlotMealChart(const NutrientChartPages& pages, const NutrientValue& row);

// The recipe chest: the recipe's totals, per serving when `oneServing`. A recipe without servings
// (none entered, or zero when one serving is asked for) clears the charts and says so.
bool PlotRecipeChart(const NutrientChartPages& pages, const NutrientValue& recipe,
                     std::optional<double> servings, bool oneServing);

// The totals graph: the totals row against the person's goals, each chart titled `title`.
// Errors (a value that cannot be read) reach the caller with what was drawn so far kept.
void PlotTotalsChart(const NutrientChartPages& pages, const NutrientValue& totals, const NutrientValue& goals,
                     const QString& title);
// "Person ddd yyyy-mmm-dd meal".
QString totalsChartTitle(const QString& person, const QDate& day, const QString& meal);

} // namespace pelmo
