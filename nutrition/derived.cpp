#include "nutrition/derived.h"

#include "platform/db/dataset.h"

namespace pelmo::nutrition {

DerivedNutrients deriveNutrients(const NutrientValue& value) {
    DerivedNutrients derived;
    const auto carbs = value(Nutrient::Carbohydrates_g);
    const auto fibre = value(Nutrient::Fibre_Total_Diet_g);
    if (carbs && fibre) {
        derived.atkinsCarbs = *carbs - *fibre;
        if (const auto gi = value(Nutrient::Glycemic_Index))
            derived.glycemicLoad = (*carbs - *fibre) * *gi / 100.0;
    }
    const auto protein = value(Nutrient::Protein_g);
    const auto phosphorus = value(Nutrient::Phosphorus_mg);
    const auto potassium = value(Nutrient::Potassium_mg);
    const auto magnesium = value(Nutrient::Magnesium_mg);
    const auto calcium = value(Nutrient::Calcium_mg);
    if (protein && phosphorus && potassium && magnesium && calcium)
        derived.potRenalAcidLoad = 0.49 * *protein + 0.037 * *phosphorus - 0.021 * *potassium -
                                   0.026 * *magnesium - 0.013 * *calcium;
    return derived;
}

void applyDerivedNutrients(db::DataSet& dataSet, bool withGlycemicLoad) {
    const DerivedNutrients derived = deriveNutrients([&](Nutrient n) -> std::optional<double> {
        if (n == Nutrient::Glycemic_Index && !withGlycemicLoad) return std::nullopt;
        const db::Field& field = dataSet.fieldByName(nutrientName(n));
        if (field.isNull()) return std::nullopt;
        return field.asFloat();
    });
    auto write = [&](Nutrient n, const std::optional<double>& v) {
        dataSet.fieldByName(nutrientName(n)).setValue(v ? QVariant(*v) : QVariant());
    };
    if (withGlycemicLoad) write(Nutrient::Glycemic_Load, derived.glycemicLoad);
    write(Nutrient::Atkins_Carbs, derived.atkinsCarbs);
    write(Nutrient::Pot_Renal_Acid_Load, derived.potRenalAcidLoad);
}

} // namespace pelmo::nutrition
