/*
 * Turns a data set's current row into the text of a food panel and reads that text back as
 * numbers. panelAmount picks the stored or the metric amount and unit, and labelText formats the
 * macro labels. FoodPanel::refresh writes them into the widgets, and its accessors read the same
 * text back through readAmount, so an add uses exactly the numbers shown. drawPie passes the row's
 * gram values, with nulls kept, to drawMacros.
 */
#include "common/food_panel.h"

#include "nutrition/units.h"
#include "platform/chart/chart.h"
#include "platform/db/dataset.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace pelmo::common {

namespace {

// Labels and millilitre amounts show at most two decimals.
const QString Picture = QStringLiteral("0.##");
// A stored amount shows every decimal it holds up to three, so that the base amount read back
// from the box is the stored amount and an add scales by exactly typed / stored.
const QString AmountPicture = QStringLiteral("0.###");

// An invalid (null) field counts as 0, so a null label shows "0".
double number(const QVariant& value) {
    return value.isValid() ? value.toDouble() : 0.0;
}

// Keeps null apart from zero, so the bar charts and the pie can tell a missing value from a real
// 0.
std::optional<double> optionalNumber(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    return value.toDouble();
}

QVariant fieldValue(const db::DataSet& row, const QString& name) {
    return row.fieldByName(name).value();
}

} // namespace

// Keeps 15 significant digits by choosing the decimals from the magnitude. For example, 1234.5 has
// magnitude 3 and gets 11 decimals, so "1234.50000000000" is trimmed to "1234.5". A value of
// 0.000123 has magnitude -4 and gets 18 decimals. The clamp never lets the decimals go below 0 for
// large values.
QString fullPrecision(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - magnitude, 0, 330);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    // Trimming can leave a minus sign on a zero, and "-0" is shown as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString labelText(const QVariant& value) {
    return ui::Formats::number(number(value), Picture);
}

// A box that does not parse as a number, including an empty one, reads 0.
double readAmount(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok); // always "." and no group separators
    return ok ? value : 0.0;
}

// Matches the stored unit by its first two or three letters, and the order of the tests matters.
// Weights come first and take the row's grams: 1500 g gives "1.5" kg, while 1000 g stays "1000"
// grams because kilograms need more than 1000. Without metric, an amount of 0.3333 shows "0.333".
PanelAmount panelAmount(const QVariant& amount, const QVariant& unit, const QVariant& grams, bool metric) {
    const QString stored = unit.toString();
    if (!metric) return {ui::Formats::number(number(amount), AmountPicture), stored};

    const nutrition::UnitPrefixes u = nutrition::unitPrefixes(stored);
    auto millilitres = [&](double factor) {
        return PanelAmount{ui::Formats::number(number(amount) * factor, Picture), QStringLiteral("ml")};
    };

    if (u.twoIs({"oz", "ou", "lb", "kg", "ki"}) || u.threeIs({"pou", "gra"})) {
        const double g = number(grams);
        if (g > 1000) return {fullPrecision(g / 1000), QStringLiteral("kg")};
        return {fullPrecision(g), QStringLiteral("grams")};
    }
    if (u.threeIs({"cup"}) || u.twoIs({"cp"})) return millilitres(nutrition::MlPerCup);
    if (u.threeIs({"tea", "tsp"})) return millilitres(nutrition::MlPerTeaspoon);
    if (u.threeIs({"tab", "tbs"})) return millilitres(nutrition::MlPerTablespoon);
    // A unit that matches none of the tests keeps its stored name, but its amount is written with
    // fullPrecision and not with the three-decimal picture. Only a unit that starts with "fl" goes
    // on to fluid ounces.
    if (!u.twoIs({"fl"})) return {fullPrecision(number(amount)), stored};
    return millilitres(nutrition::MlPerFluidOunce);
}

NutrientValue rowNutrients(const db::DataSet& row) {
    return [&row](Nutrient n) { return optionalNumber(row.fieldByName(nutrientName(n)).value()); };
}

double FoodPanel::refresh(const db::DataSet& row) const {
    w_.amount->clear();
    // A window with no metric widget always shows the stored units.
    const bool metric = w_.metric && w_.metric->isChecked();
    const PanelAmount shown = panelAmount(fieldValue(row, col::Amount), fieldValue(row, col::Unit),
                                          fieldValue(row, col::Grams_g), metric);
    w_.unit->setText(shown.unit);
    // A long unit ("cup, quartered or chopped") reads from its start; all of it is the hint.
    w_.unit->setCursorPosition(0);
    w_.unit->setToolTip(shown.unit);
    w_.amount->setText(shown.amount);
    w_.protein->setText(labelText(fieldValue(row, col::Protein_g)));
    w_.grams->setText(labelText(fieldValue(row, col::Grams_g)));
    w_.calories->setText(labelText(fieldValue(row, col::Calories_kcal)));
    w_.fat->setText(labelText(fieldValue(row, col::Fat_Total_Lipids_g)));
    w_.carbs->setText(labelText(fieldValue(row, col::Carbohydrates_g)));
    // The value returned is the box as read back, so the base amount equals the rounded text, not
    // the raw field.
    return amount();
}

double FoodPanel::amount() const {
    return readAmount(w_.amount->text());
}

QString FoodPanel::unit() const {
    return w_.unit->text();
}

double FoodPanel::protein() const {
    return readAmount(w_.protein->text());
}

double FoodPanel::fat() const {
    return readAmount(w_.fat->text());
}

double FoodPanel::carbohydrate() const {
    return readAmount(w_.carbs->text());
}

// Windows without a pie series skip the drawing. The macros are passed as protein, carbohydrates
// and fat, with nulls kept.
void FoodPanel::drawPie(const db::DataSet& row, MacroUnit unit) const {
    if (!w_.pie) return;
    const Macros grams{optionalNumber(fieldValue(row, col::Protein_g)),
                       optionalNumber(fieldValue(row, col::Carbohydrates_g)),
                       optionalNumber(fieldValue(row, col::Fat_Total_Lipids_g))};
    drawMacros(*w_.pie, grams, unit, energySplitLabels(unit));
}

} // namespace pelmo::common
