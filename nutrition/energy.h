#pragma once
#include <optional>

// The energy of the macronutrients and how it splits between them.
namespace pelmo::nutrition {

inline constexpr double ProteinKcalPerGram = 4;
inline constexpr double CarbsKcalPerGram = 4;
inline constexpr double FatKcalPerGram = 9;

// Kilocalories of the grams of the three macros.
double macroEnergy(double protein, double carbs, double fat);

// Percentages of the energy of protein, carbohydrate and fat, from their grams.
struct EnergySplit {
    double protein = 0, carbs = 0, fat = 0;
};
// None when the grams add up to nothing or their energy does (negative grams cancelling out).
std::optional<EnergySplit> energySplit(double protein, double carbs, double fat);

} // namespace pelmo::nutrition
