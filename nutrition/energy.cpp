/*
 * Turns macronutrient grams into kilocalories at 4, 4 and 9 per gram and splits that energy into
 * per-macro percentages.
 */
#include "nutrition/energy.h"

namespace pelmo::nutrition {

double macroEnergy(double protein, double carbs, double fat) {
    return ProteinKcalPerGram * protein + CarbsKcalPerGram * carbs + FatKcalPerGram * fat;
}

std::optional<EnergySplit> energySplit(double protein, double carbs, double fat) {
    // Grams summing to zero, such as 1 and -1, give none; the energy check below catches 9 protein
    // against -4 fat (36 - 36).
    if (protein + fat + carbs == 0) return std::nullopt;
    const double energy = macroEnergy(protein, carbs, fat);
    if (energy == 0) return std::nullopt;
    // Each share is its energy over the total, so the three add to 100. For 10/20/5 g that is 40,
    // 80 and 45 of 165 kcal.
    return EnergySplit{ProteinKcalPerGram * protein * 100 / energy, CarbsKcalPerGram * carbs * 100 / energy,
                       FatKcalPerGram * fat * 100 / energy};
}

} // namespace pelmo::nutrition
