/*
 * Gives the ratio that rescales a food's values to a new amount, and decides by column name
 * whether a ScaledColumns set rescales a column.
 */
#include "nutrition/scaling.h"

namespace pelmo::nutrition {

std::optional<double> amountRatio(double amount, double baseAmount) {
    if (baseAmount == 0) return std::nullopt;
    return amount / baseAmount;
}

bool ScaledColumns::scales(const QString& column) const {
    const auto is = [&column](QLatin1String name) { return column.compare(name, Qt::CaseInsensitive) == 0; };
    // A first-only set ignores kept and scales only the column equal to first.
    if (firstOnly) return is(first);
    for (QLatin1String name : kept)
        if (!name.isEmpty() && is(name)) return false;
    return true;
}

} // namespace pelmo::nutrition
