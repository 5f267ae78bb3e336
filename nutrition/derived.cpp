/*
 * Computes a food row's derived columns and a recipe's glycemic index from values read through a
 * NutrientValue lookup, where nullopt is a null column. Each output of deriveNutrients stays unset
 * unless every one of its inputs is present. recipeGlycemicIndex runs the load formula backwards.
 */
#include "nutrition/derived.h"

namespace pelmo::nutrition {

DerivedNutrients deriveNutrients(const NutrientValue& value) {
    DerivedNutrients derived;
    const auto carbs = value(Nutrient::Carbohydrates_g);
    const auto fibre = value(Nutrient::Fibre_Total_Diet_g);
    if (carbs && fibre) {
        // Net carbohydrate. Fibre above carbohydrate gives a negative figure that is kept, e.g. 2
        // - 5 = -3.
        derived.atkinsCarbs = *carbs - *fibre;
        if (const auto gi = value(Nutrient::Glycemic_Index))
            derived.glycemicLoad = (*carbs - *fibre) * *gi / 100.0;
    }
    const auto protein = value(Nutrient::Protein_g);
    const auto phosphorus = value(Nutrient::Phosphorus_mg);
    const auto potassium = value(Nutrient::Potassium_mg);
    const auto magnesium = value(Nutrient::Magnesium_mg);
    const auto calcium = value(Nutrient::Calcium_mg);
    // All five inputs must be present. For 10 g protein, 100 mg phosphorus and potassium, and 10
    // mg magnesium and calcium: 4.9 + 3.7 - 2.1 - 0.26 - 0.13 = 6.11.
    if (protein && phosphorus && potassium && magnesium && calcium)
        derived.potRenalAcidLoad = 0.49 * *protein + 0.037 * *phosphorus - 0.021 * *potassium -
                                   0.026 * *magnesium - 0.013 * *calcium;
    return derived;
}

std::optional<double> recipeGlycemicIndex(const NutrientValue& recipe) {
    const auto carbs = recipe(Nutrient::Carbohydrates_g);
    const auto load = recipe(Nutrient::Glycemic_Load);
    // A zero carbohydrate or load gives none before fibre is read.
    if (!carbs || !load || *carbs == 0 || *load == 0) return std::nullopt;
    const double net = *carbs - recipe(Nutrient::Fibre_Total_Diet_g).value_or(0);
    // Guards the division when fibre equals carbohydrate, e.g. 8 - 8.
    if (net == 0) return std::nullopt;
    // Load 3 over net 8 - 2 = 6 gives 50.
    return *load / net * 100.0;
}

} // namespace pelmo::nutrition
