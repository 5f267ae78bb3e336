#pragma once
// Program folders with years of meal records, built once through the table layer and kept beside
// the benchmarks (a folder of an older layout is built again): the shipped data folder, then each
// person's days (newest last), each with 15 foods of the food table in four meals, the foods taken
// in turn from the first `foods` of it.
#include <QString>

struct MealHistory {
    const char* name; // the folder's name under the benchmarks' data folder
    int people;
    int days; // per person
    int foods = 300;
};

// The program folder of a history, built when it is missing or of another layout.
QString mealHistory(const MealHistory& history);
// Its folder, without building it.
QString mealHistoryFolder(const MealHistory& history);
