#pragma once
#include <QString>
#include <optional>

// How a food's stored values follow the amount it is taken at.
namespace pelmo::nutrition {

// What a food's nutrient block is multiplied by when it is taken at `amount` of the `baseAmount`
// its values are stored for; none for a base amount of 0, which would turn them into infinities.
std::optional<double> amountRatio(double amount, double baseAmount);

// The rows a food is copied into at another amount. Each keeps per-food columns as they are: a meal
// row (and the Search and Replace clipboard) Glycemic_Index and Pot_Renal_Acid_Load, a favorite
// Glycemic_Index only.
enum class ScaledRow { Meal, Favorite };

// Whether the column of the nutrient block (Grams_g on) is multiplied by the ratio in such a row;
// the name is matched ignoring case.
bool scalesWithAmount(const QString& column, ScaledRow row);

} // namespace pelmo::nutrition
