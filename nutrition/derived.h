#pragma once
#include "schema/nutrients.h"

#include <optional>

// The columns of a food row that follow from its other values.
namespace pelmo::nutrition {

// The three columns that a food row's post recomputes from the row's own values (the data module
// writes them into the row). Each is null (nullopt) when one of its inputs is null; zero is a value.
struct DerivedNutrients {
    std::optional<double> glycemicLoad;
    std::optional<double> atkinsCarbs;
    std::optional<double> potRenalAcidLoad;
};
DerivedNutrients deriveNutrients(const NutrientValue& value);

// The index a recipe's meal row carries so that the meal row's load reproduces the recipe's:
// Glycemic_Load / (Carbohydrates_g - Fibre_Total_Diet_g) x 100 of the recipe's totals (a null
// fibre counts as 0). None when carbohydrate or load is null or 0, or when carbohydrate minus fibre
// is 0.
std::optional<double> recipeGlycemicIndex(const NutrientValue& recipe);

} // namespace pelmo::nutrition
