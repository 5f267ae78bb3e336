/*
 * Works out what a food panel's quick recalculation shows: the five headline figures scaled by the
 * typed amount, and the measure rows for the row's unit. classOf finds the unit's class in the
 * UnitClasses table by its prefix, and row formats each of that class's eight measures.
 * measureRows gives the first measures to the metric rows and the rest to the US rows. quickRecalc
 * combines both, while spinAmount and restoredAmount produce the text that the amount box
 * receives.
 */
#include "foods/quick_recalc.h"

#include "foods/food_panel.h"
#include "platform/ui/formats.h"

#include <initializer_list>

namespace pelmo::foods {

namespace {

// Two decimals at most, with trailing zeros dropped.
const QString Picture = QStringLiteral("0.##");

// One measure: ((amount x times) / over) / thenOver, in `unit`; no unit: the row stays empty.
struct Measure {
    // Weight classes list only four measures, so their last four stay default with a null unit,
    // and row() turns each of those into an empty row.
    const char* unit = nullptr;
    // For an ounce amount, {"kg", GramsPerOunce, 1000} gives 2 oz as 2 x 28.34952 / 1000 = 0.0567,
    // shown as "0.06" kg.
    double times = 1, over = 1, thenOver = 1;
};

// A unit class: its two- and three-letter prefixes and its eight measures, metric first.
struct UnitClass {
    // An empty prefix list never matches, so a class can be reached through its two-letter
    // prefixes, its three-letter ones, or both.
    std::initializer_list<const char*> two;
    std::initializer_list<const char*> three;
    std::array<Measure, 8> measures;
};

// The named factors are shared by several classes; the class table also uses named millilitre
// factors (teaspoon, tablespoon, fluid ounce, cup) that are not defined here.
constexpr double GramsPerOunce = 28.34952;
constexpr double MlPerPint = 473.1765;
constexpr double MlPerQuart = 946.3529;
constexpr double GramsPerPound = 453.5924;

// The factors are the ones the panel has always shown, rounding and all.
const UnitClass UnitClasses[] = {
    {{"oz", "ou"}, {}, {{{"gram", GramsPerOunce}, {"kg", GramsPerOunce, 1000}, {"oz"}, {"lb", 1, 16}}}},
    {{},
     {"gra", "grm"},
     {{{"gram"}, {"kg", 1, 1000}, {"oz", 1, GramsPerOunce}, {"lb", 1, GramsPerOunce, 16}}}},
    {{"ml", "mi"},
     {},
     {{{"ml"},
       {"liter", 1, 1000},
       {"tsp", 1, 4.9289},
       {"tbsp", 1, MlPerTablespoon},
       {"fl oz", 1, MlPerFluidOunce},
       {"cup", 1, MlPerCup},
       {"pint", 1, MlPerPint},
       {"quart", 1, MlPerQuart}}}},
    {{"fl"},
     {},
     {{{"ml", MlPerFluidOunce},
       {"liter", MlPerFluidOunce, 1000},
       {"tsp", 5.9999},
       {"tbsp", 2},
       {"fl oz"},
       {"cup", 1, 7.9999},
       {"pint", 1, 16},
       {"quart", 1, 31.9999}}}},
    {{},
     {"tea", "tsp"},
     {{{"ml", MlPerTeaspoon},
       {"liter", MlPerTeaspoon, 1000},
       {"tsp"},
       {"tbsp", 1, 2.9999},
       {"fl oz", 1, 5.9999},
       {"cup", 1, 47.9999},
       {"pint", 1, 95.9999},
       {"quart", 1, 191.9999}}}},
    {{},
     {"tab", "tbs"},
     {{{"ml", MlPerTablespoon},
       {"liter", MlPerTablespoon, 1000},
       {"tsp", 2.9999},
       {"tbsp"},
       {"fl oz", 1, 2},
       {"cup", 1, 16},
       {"pint", 1, 32},
       {"quart", 1, 64}}}},
    {{"cp"},
     {"cup"},
     {{{"ml", MlPerCup},
       {"liter", MlPerCup, 1000},
       {"tsp", 47.9999},
       {"tbsp", 16},
       {"fl oz", 7.999},
       {"cup"},
       {"pint", 1, 2},
       {"quart", 1, 4}}}},
    {{},
     {"pin", "pnt"},
     {{{"ml", MlPerPint},
       {"liter", MlPerPint, 1000},
       {"tsp", 95.99999},
       {"tbsp", 32},
       {"fl oz", 16},
       {"cup", 2},
       {"pint"},
       {"quart", 1, 1.9999}}}},
    {{},
     {"qua", "qrt"},
     {{{"ml", MlPerQuart},
       {"liter", MlPerQuart, 1000},
       {"tsp", 191.9999},
       {"tbsp", 64},
       {"fl oz", 31.9999},
       {"cup", 4},
       {"pint", 1.999},
       {"quart"}}}},
    {{"l "},
     {"lit"},
     {{{"ml", 1000},
       {"liter"},
       {"tsp", 202.8841},
       {"tbsp", 67.628},
       {"fl oz", 33.814},
       {"cup", 4.22675},
       {"pint", 2.11337},
       {"quart", 1, 1.101221}}}},
    {{"lb"}, {"pou"}, {{{"gram", GramsPerPound}, {"kg", GramsPerPound, 1000}, {"oz", 16}, {"lb"}}}},
    {{"kg"}, {"kil"}, {{{"gram", 1000}, {"kg"}, {"oz", 35.2739}, {"lb", 2.2046}}}},
};

// The table is searched in order and the first class whose two-letter or three-letter prefix
// matches wins. A unit that matches none gives null, and measureRows then falls back to blank
// rows.
const UnitClass* classOf(const QString& unit) {
    const UnitPrefixes u = unitPrefixes(unit);
    for (const UnitClass& c : UnitClasses)
        if (u.twoIs(c.two) || u.threeIs(c.three)) return &c;
    return nullptr;
}

MeasureRow row(const Measure& m, double amount) {
    if (!m.unit) return {};
    // The amount is multiplied by `times`, then divided by `over` and `thenOver`, and rounded only
    // when formatted.
    return {ui::Formats::number(amount * m.times / m.over / m.thenOver, Picture),
            QString::fromLatin1(m.unit)};
}

} // namespace

MeasureRows blankMeasureRows() {
    // Only the metric rows are filled with a single space; the US rows keep their default
    // contents.
    MeasureRows rows;
    for (MeasureRow& r : rows.metric)
        r = {QStringLiteral(" "), QStringLiteral(" ")};
    return rows;
}

MeasureRows measureRows(const QString& unit, double amount) {
    const UnitClass* c = classOf(unit);
    if (!c) return blankMeasureRows();
    MeasureRows rows;
    // Measures 0 to metric.size()-1 fill the metric rows, and the remaining ones fill the US rows
    // in table order.
    for (size_t i = 0; i < rows.metric.size(); ++i)
        rows.metric[i] = row(c->measures[i], amount);
    for (size_t i = 0; i < rows.us.size(); ++i)
        rows.us[i] = row(c->measures[i + rows.metric.size()], amount);
    return rows;
}

bool showsNoAmount(const QString& amountText) {
    // Only these exact texts count as no amount; any other text is parsed.
    for (const char* none : {"", " ", "0", "0.", ".", ".0", "0.0", "0.00"})
        if (amountText == QLatin1String(none)) return true;
    return false;
}

QuickRecalc quickRecalc(const QString& amountText, const QString& unit, double& baseAmount,
                        const NutrientValue& row) {
    QuickRecalc shown;
    const QString zero = QStringLiteral("0");
    // Every label reads "0" and every measure row is blank until the amount proves usable.
    shown.labels = {zero, zero, zero, zero, zero};
    shown.measures = blankMeasureRows();
    if (showsNoAmount(amountText)) return shown;
    // baseAmount is a reference, so the caller keeps the value 1 as well; this avoids dividing by
    // zero below.
    if (baseAmount == 0) baseAmount = 1.0;

    const double amount = readAmount(amountText);
    // With a base of 100 and a typed 50, the ratio is 0.5, so a stored 10 g of protein shows as
    // "5".
    const double ratio = amount / baseAmount;
    auto label = [&](Nutrient n) {
        const double value = row(n).value_or(0.0);
        // A missing or zero nutrient shows the plain "0" rather than a formatted zero.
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
    if (up) return fullPrecision(amount + step);
    // Going down refuses any step that would drop below zero: 0.05 with a step of 0.1 gives none,
    // while exactly 0.1 gives 0.
    if (amount - step < 0) return std::nullopt;
    return fullPrecision(amount - step);
}

std::optional<QString> restoredAmount(const QString& amountText, const QVariant& storedAmount) {
    if (!storedAmount.isValid()) return std::nullopt;
    // The stored amount is brought back only when the box is empty, ".", or "0"; any other typed
    // text is kept.
    if (!amountText.isEmpty() && amountText != QLatin1String(".") && amountText != QLatin1String("0"))
        return std::nullopt;
    // "#0.000" keeps three decimals, so a stored 2 comes back as "2.000".
    return ui::Formats::number(storedAmount.toDouble(), QStringLiteral("#0.000"));
}

} // namespace pelmo::foods
