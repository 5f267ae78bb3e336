#include "foods/measure_handoff.h"

#include "datamodule/nutrients.h"
#include "foods/food_panel.h"

namespace pelmo::foods {

bool isStandardUnit(const QString& unit) {
    static const QStringList two = {"oz", "ou", "ml", "mi", "fl", "cp", "l ", "lb", "kg"};
    static const QStringList three = {"gra", "grm", "tea", "tsp", "tab", "tbs", "cup",
                                      "pin", "pnt", "qua", "qrt", "lit", "pou", "kil"};
    const QString lower = lowerCaseLetters(unit);
    return (lower.size() >= 2 && two.contains(lower.left(2))) ||
           (lower.size() >= 3 && three.contains(lower.left(3)));
}

ConvertHandOff convertHandOff(const QVariant& amount, const QVariant& unit, const QVariant& grams) {
    if (!grams.isValid() || grams.toDouble() == 0) return {};
    if (isStandardUnit(unit.toString()))
        return {ConvertHandOff::Kind::Standard, fullPrecision(amount.toDouble()), unit.toString()};
    return {ConvertHandOff::Kind::FromGrams, fullPrecision(grams.toDouble()), QStringLiteral("grams")};
}

} // namespace pelmo::foods
