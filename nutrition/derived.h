#pragma once
#include "schema/nutrients.h"

#include <optional>

namespace db {
class DataSet;
}

// The columns of a food row that follow from its other values.
namespace pelmo::nutrition {

// The three columns that a food row's post recomputes from the row's own values. Each is null
// (nullopt) when one of its inputs is null; zero is a value.
struct DerivedNutrients {
    std::optional<double> glycemicLoad;
    std::optional<double> atkinsCarbs;
    std::optional<double> potRenalAcidLoad;
};
DerivedNutrients deriveNutrients(const NutrientValue& value);

// Writes the derived columns into the row a data set is editing, from that row's values.
// `Recipe` has no Glycemic_Index and leaves its Glycemic_Load alone: withGlycemicLoad false.
void applyDerivedNutrients(db::DataSet& dataSet, bool withGlycemicLoad = true);

} // namespace pelmo::nutrition
