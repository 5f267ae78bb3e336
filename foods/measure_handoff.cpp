#include "foods/measure_handoff.h"

#include "foods/food_panel.h"
#include "nutrition/units.h"

namespace pelmo::foods {

ConvertHandOff convertHandOff(const QVariant& amount, const QVariant& unit, const QVariant& grams) {
    if (!grams.isValid() || grams.toDouble() == 0) return {};
    // The main window's converter command tests units by the same prefixes.
    if (nutrition::isStandardUnit(unit.toString()))
        return {ConvertHandOff::Kind::Standard, fullPrecision(amount.toDouble()), unit.toString()};
    return {ConvertHandOff::Kind::FromGrams, fullPrecision(grams.toDouble()), QStringLiteral("grams")};
}

} // namespace pelmo::foods
