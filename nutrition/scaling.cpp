#include "nutrition/scaling.h"

namespace pelmo::nutrition {

std::optional<double> amountRatio(double amount, double baseAmount) {
    if (baseAmount == 0) return std::nullopt;
    return amount / baseAmount;
}

bool scalesWithAmount(const QString& column, ScaledRow row) {
    const auto is = [&column](const char* name) {
        return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Glycemic_Index")) return false;
    return !is(row == ScaledRow::Meal ? "Pot_Renal_Acid_Load" : "PH_Level");
}

} // namespace pelmo::nutrition
