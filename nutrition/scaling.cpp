#include "nutrition/scaling.h"

#include "schema/columns.h"

namespace pelmo::nutrition {

std::optional<double> amountRatio(double amount, double baseAmount) {
    if (baseAmount == 0) return std::nullopt;
    return amount / baseAmount;
}

bool scalesWithAmount(const QString& column, ScaledRow row) {
    const auto is = [&column](QLatin1String name) { return column.compare(name, Qt::CaseInsensitive) == 0; };
    if (is(col::Glycemic_Index)) return false;
    return row == ScaledRow::Favorite || !is(col::Pot_Renal_Acid_Load);
}

} // namespace pelmo::nutrition
