/*
 * Builds the labels, colours, title and points of three-slice protein, carbohydrate and fat
 * charts. setUpMacroPie prepares a chart's pie series and hands it back, and drawMacros then
 * replaces that series' three points from a set of gram values, converting to kilocalories when
 * asked. The label and title helpers supply the text that both of them show.
 */
#include "datamodule/macro_charts.h"

#include "nutrition/energy.h"
#include "platform/chart/chart.h"

namespace pelmo {

MacroLabels macroLabels(const QString& fat) {
    return {QStringLiteral("Protein"), QStringLiteral("Carbs"), fat};
}

MacroLabels energySplitLabels(MacroUnit unit) {
    // The unit picks a single suffix for all three labels: Kilocalories gives "Prot kcal", "Carbs
    // kcal" and "Fat kcal".
    const QString suffix = unit == MacroUnit::Grams ? QStringLiteral(" g") : QStringLiteral(" kcal");
    return {QStringLiteral("Prot") + suffix, QStringLiteral("Carbs") + suffix,
            QStringLiteral("Fat") + suffix};
}

QColor proteinColour() {
    return QColor(255, 0, 0);
}
QColor carbsColour() {
    return QColor(0, 128, 0);
}
QColor fatColour() {
    return QColor(255, 255, 0);
}
QColor goalColour() {
    return QColor(0, 255, 0);
}

void drawMacros(chart::Series& series, const Macros& grams, MacroUnit unit, const MacroLabels& labels,
                bool goals) {
    // Points 0, 1 and 2 are always protein, carbs and fat, and a missing gram value becomes a 0
    // point, so the series always has three. For example, 5 g of fat in Kilocalories becomes 5 ×
    // FatKcalPerGram.
    const bool kcal = unit == MacroUnit::Kilocalories;
    // The chart repaints only when a value, label or colour differs from what it shows.
    series.setPoints({
        {0, grams.protein.value_or(0) * (kcal ? nutrition::ProteinKcalPerGram : 1), labels.protein,
         goals ? goalColour() : proteinColour()},
        {1, grams.carbs.value_or(0) * (kcal ? nutrition::CarbsKcalPerGram : 1), labels.carbs,
         goals ? goalColour() : carbsColour()},
        {2, grams.fat.value_or(0) * (kcal ? nutrition::FatKcalPerGram : 1), labels.fat,
         goals ? goalColour() : fatColour()},
    });
}

chart::Series& setUpMacroPie(chart::Chart& chart, const QString& title) {
    // An empty title hides the chart's existing title settings rather than setting empty text.
    if (title.isEmpty()) {
        chart::Title hidden = chart.title();
        hidden.visible = false;
        chart.setTitle(hidden);
    } else {
        chart.setTitleText(title);
    }
    chart::Legend legend = chart.legend();
    legend.position = chart::LegendPosition::Bottom;
    chart.setLegend(legend);
    chart::Series& series = chart.addSeries(chart::SeriesKind::Pie, QStringLiteral("Series1"));
    chart::Marks marks = series.marks();
    marks.visible = true;
    // Each slice's mark shows its share of the whole as a percent.
    marks.style = chart::MarksStyle::Percent;
    series.setMarks(marks);
    return series;
}

QString macroTitle(const QString& name, MacroUnit unit) {
    return name + (unit == MacroUnit::Grams ? QStringLiteral(" g") : QStringLiteral(" kcal"));
}

} // namespace pelmo
