#pragma once
#include <QString>
#include <optional>
#include <vector>

// The nutrient plans shipped with the data folder: DRI plans for the life-stage groups adults
// belong to, and the % Daily Values of food labels. Values are in the unit of the column that
// `nutrient` names.
namespace pelmo::mkdata {

struct PlanValue {
    QString nutrient; // a nutrient column ("Vit_C_mg")
    std::optional<double> value;
    std::optional<double> maximum;
    QString notes;
};

struct DriPlan {
    int sortOrder = 0;
    QString gender;   // "Male", "Female"
    QString category; // "Normal", "Pregnant", "Breastfeeding"
    QString fromAge, toAge;
    std::vector<PlanValue> values;
};

// dris.csv: one plan per adult group; the value is the RDA, or the AI where there is no RDA, the
// maximum the UL. Nutrients without a goal column, and the energy and macronutrient goals (which
// the person's P/C/F ratio sets), are left out. Throws std::runtime_error for a damaged file.
std::vector<DriPlan> readDriPlans(const QString& path);

// daily-values.csv: one value per nutrient that a food column holds.
std::vector<PlanValue> readDailyValues(const QString& path);

// The food column of a nutrient as the reference tables name it ("Vitamin B6"); empty when the
// program has no column for it.
QString columnOfReferenceNutrient(const QString& name);

// Converts between mass units given as "g", "mg", "mcg"/"µg" (and "L" of water); nullopt for a
// unit that is not one of them.
std::optional<double> convertUnit(double value, const QString& from, const QString& to);

} // namespace pelmo::mkdata
