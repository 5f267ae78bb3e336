/*
 * Turns the amount box's text into the values the panel shows, without touching any widget.
 * quickRecalc scales each nutrient of the base amount by amount / base, and measureRows fills the
 * measure rows from the unit's class. A no-amount text gives zeros and blank rows instead.
 * spinAmount and restoredAmount work out the box's next text for the step buttons and for leaving
 * the box.
 */
#include "common/quick_recalc.h"

#include "common/food_panel.h"
#include "nutrition/units.h"
#include "platform/ui/formats.h"

namespace pelmo::common {

namespace {

// The one format picture shared by the measure values and the value labels.
const QString Picture = QStringLiteral("0.##");

MeasureRow row(const nutrition::Measure& m, double amount) {
    // A measure with no unit gives a row whose value and unit are both empty, which is how a
    // class's missing measures show.
    if (!m.unit) return {};
    return {ui::Formats::number(m.of(amount), Picture), QString::fromLatin1(m.unit)};
}

} // namespace

MeasureRows blankMeasureRows() {
    MeasureRows rows;
    // Only the metric rows get a single space; the U.S. rows keep their default empty strings.
    for (MeasureRow& r : rows.metric)
        r = {QStringLiteral(" "), QStringLiteral(" ")};
    return rows;
}

MeasureRows measureRows(const QString& unit, double amount) {
    const nutrition::UnitClass* c = nutrition::unitClassOf(unit);
    if (!c) return blankMeasureRows();
    MeasureRows rows;
    // The class's measures come metric first: indexes 0 and 1 fill the metric rows and 2 to 7 the
    // U.S. rows, so a class must hold at least eight measures.
    for (size_t i = 0; i < rows.metric.size(); ++i)
        rows.metric[i] = row(c->measures[i], amount);
    for (size_t i = 0; i < rows.us.size(); ++i)
        rows.us[i] = row(c->measures[i + rows.metric.size()], amount);
    return rows;
}

bool showsNoAmount(const QString& amountText) {
    // Only exact matches count; any other spelling of zero goes through the full recalculation.
    for (const char* none : {"", " ", "0", "0.", ".", ".0", "0.0", "0.00"})
        if (amountText == QLatin1String(none)) return true;
    return false;
}

QuickRecalc quickRecalc(const QString& amountText, const QString& unit, double baseAmount,
                        const NutrientValue& row) {
    QuickRecalc shown;
    const QString zero = QStringLiteral("0");
    // These defaults are what a no-amount text returns: five "0" labels and blank measure rows.
    shown.labels = {zero, zero, zero, zero, zero};
    shown.measures = blankMeasureRows();
    if (showsNoAmount(amountText)) return shown;
    const double amount = readAmount(amountText);
    // For example, amount 2.5 with base 100 gives ratio 0.025, so a protein of 20 shows as 0.5.
    const double ratio = amount / (baseAmount == 0 ? 1.0 : baseAmount);
    auto label = [&](Nutrient n) {
        const double value = row(n).value_or(0.0);
        // A missing or zero value is written as the literal "0" rather than formatted.
        return value != 0 ? ui::Formats::number(value * ratio, Picture) : zero;
    };
    shown.labels = {label(Nutrient::Protein_g), label(Nutrient::Fat_Total_Lipids_g),
                    label(Nutrient::Carbohydrates_g), label(Nutrient::Grams_g),
                    label(Nutrient::Calories_kcal)};
    shown.measures = measureRows(unit, amount);
    return shown;
}

std::optional<QString> spinAmount(const QString& amountText, double step, bool up) {
    const double amount = readAmount(amountText);
    // A step up has no upper bound; a step down may reach exactly zero (1 - 1) but not go below
    // it.
    if (up) return fullPrecision(amount + step);
    if (amount - step < 0) return std::nullopt;
    return fullPrecision(amount - step);
}

std::optional<QString> restoredAmount(const QString& amountText, const QVariant& storedAmount) {
    if (!storedAmount.isValid()) return std::nullopt;
    // Any other existing text is kept, so a stored amount replaces only an empty box, "." or "0".
    if (!amountText.isEmpty() && amountText != QLatin1String(".") && amountText != QLatin1String("0"))
        return std::nullopt;
    return ui::Formats::number(storedAmount.toDouble(), QStringLiteral("#0.000"));
}

} // namespace pelmo::common
