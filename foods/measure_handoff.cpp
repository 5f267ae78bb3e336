/*
 * Decides what a food window passes to the measure converter for its current row, and asks the
 * user when the row's unit is not a standard one. convertHandOff classifies the row's amount, unit
 * and gram weight, and convertCurrentRow acts on the result: it shows an error, asks a question,
 * or calls the converter callback.
 */
#include "foods/measure_handoff.h"

#include "common/food_panel.h"
#include "nutrition/units.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

namespace pelmo::foods {

using common::fullPrecision;

ConvertHandOff convertHandOff(const QVariant& amount, const QVariant& unit, const QVariant& grams) {
    // An invalid gram weight, or one equal to 0, leaves the default NoGramWeight with empty amount
    // and unit.
    if (!grams.isValid() || grams.toDouble() == 0) return {};
    // The main window's converter command tests units by the same prefixes.
    if (nutrition::isStandardUnit(unit.toString()))
        return {ConvertHandOff::Kind::Standard, fullPrecision(amount.toDouble()), unit.toString()};
    // For a unit that is not standard, the gram weight itself becomes the amount, with the unit
    // "grams".
    return {ConvertHandOff::Kind::FromGrams, fullPrecision(grams.toDouble()), QStringLiteral("grams")};
}

void convertCurrentRow(const db::DataSet& row, const QString& gramWeightError,
                       const std::function<void(const QString& amount, const QString& unit)>& convert) {
    const auto handOff =
        convertHandOff(row.fieldByName(col::Amount).value(), row.fieldByName(col::Unit).value(),
                       row.fieldByName(col::Grams_g).value());
    using Kind = ConvertHandOff::Kind;
    if (handOff.kind == Kind::NoGramWeight) {
        ui::Dialogs::instance().error(gramWeightError);
        return;
    }
    // Only a FromGrams hand-off asks the user; answering no ends the command without calling
    // `convert`.
    if (handOff.kind == Kind::FromGrams &&
        !ui::Dialogs::instance().yesNo(QStringLiteral("The unit is not a standard unit of measure. Do you "
                                                      "wish to \rconvert from the gram weight instead?")))
        return;
    convert(handOff.amount, handOff.unit);
}

} // namespace pelmo::foods
