#include "datamodule/macro_charts.h"

#include "nutrition/energy.h"
#include "platform/chart/chart.h"

namespace pelmo {

MacroLabels macroLabels(const QString& fat) {
    return {QStringLiteral("Protein"), QStringLiteral("Carbs"), fat};
}

MacroLabels energySplitLabels(MacroUnit unit) {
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
    const bool kcal = unit == MacroUnit::Kilocalories;
    series.clear();
    series.add(grams.protein.value_or(0) * (kcal ? nutrition::ProteinKcalPerGram : 1), labels.protein,
               goals ? goalColour() : proteinColour());
    series.add(grams.carbs.value_or(0) * (kcal ? nutrition::CarbsKcalPerGram : 1), labels.carbs,
               goals ? goalColour() : carbsColour());
    series.add(grams.fat.value_or(0) * (kcal ? nutrition::FatKcalPerGram : 1), labels.fat,
               goals ? goalColour() : fatColour());
}

QString macroTitle(const QString& name, MacroUnit unit) {
    return name + (unit == MacroUnit::Grams ? QStringLiteral(" g") : QStringLiteral(" kcal"));
}

} // namespace pelmo
