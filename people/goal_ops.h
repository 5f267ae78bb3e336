#pragma once
// The ways a person's macro goals are set apart from typing them: from the calorie goal and a split
// in whole percents, or from the protein goal by the Zone proportions. They work on the current
// PersonDB row alone; the windows only gather the numbers.
#include <QString>
#include <optional>

namespace db {
class DataSet;
}

namespace pelmo::people {

// Grams of each macro, whole grams once rounded.
struct MacroGrams {
    double protein = 0, carbs = 0, fat = 0;
};

// The grams that give each macro its percent of `calories`, rounded halves to even.
MacroGrams ratioGrams(double calories, int proteinPercent, int carbsPercent, int fatPercent);

// The Zone's fat and carbohydrate grams for a protein goal, rounded halves to even.
MacroGrams zoneGrams(double protein);

// The calorie goal becomes the energy of the macro goals (a missing goal counting 0); the row is put
// into edit state and not posted.
void setCaloriesFromMacros(db::DataSet& person);

// The percents and the grams they give of the calorie goal as it was, posted. A failing post is
// cancelled and reported; false then.
bool applyRatio(db::DataSet& person, int proteinPercent, int carbsPercent, int fatPercent);

// The Zone proportions from the protein goal, posted; the calorie goal stays. None when the person
// has no protein goal of at least 1 g (the refusal is shown); otherwise whether the post went through
// (a failing post is cancelled and reported).
std::optional<bool> applyZone(db::DataSet& person);

// Whether the person has a calorie goal to split; without one the reason is shown.
bool hasCalorieGoal(const db::DataSet& person);

// The water goal in cups and litres, empty without one.
QString waterText(std::optional<double> grams);

} // namespace pelmo::people
