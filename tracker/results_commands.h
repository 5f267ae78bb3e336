#pragma once
// What the results frame's two follow-up actions write: the goal calories into the person's
// nutritional goals, and every result into the Vitalog table. Questions and messages go through the
// dialog service.

#include <QString>
#include <QTime>
#include <optional>
#include <vector>

class DataModule;

namespace pelmo::tracker {

// "&Update": after its questions, the chosen calories (a goal label's text) become the current
// person's `Calories_kcal`, and the protein, carbohydrate and fat gram goals follow from the person's
// energy split (15 / 30 / 55 where a percentage is null). False when nothing was stored.
bool updateGoalCalories(DataModule& dm, const QString& chosenCalories);

// The results as the frame holds them: label texts where the Vitalog takes the shown, rounded value,
// and the unrounded body-fat and waist to hip results.
struct VitalogResults {
    // From the labels "cxLabel3", "cxLabel10", "cxLabel12", "cxLabel23", "cxLabel25", then "Label4",
    // "cxLabel20", "cxLabel21".
    QString bmi, bmrHB, bmrMSJ, bmrHBHourly, bmrMSJHourly;
    QString dailyMETS, dailyHB, dailyMSJ;
    double fatNavy = 0, fatArmy = 0, fatYMCA = 0, waistHip = 0;
};

// One Vitalog row to write; a value read from a label that holds no number is none.
struct VitalogEntry {
    QString name;
    QTime time;
    std::optional<double> number;
    QString note;
    QString failure; // shown when its post fails
};

// The 28 rows, from the results, the weight in the person's unit and the person's stored goals (a
// null goal reads 0). "English" names the masses in pounds.
struct PersonGoals {
    double calories = 0, protein = 0, carbohydrates = 0, fat = 0;
};
std::vector<VitalogEntry> vitalogEntries(const VitalogResults& results, double weight,
                                         const PersonGoals& goals, bool english);

// "Add To Vitalog": after its question, the 28 rows for the current person, each dated with the
// current weight row's date. Nothing is written when a value is not a number; otherwise each row is
// posted on its own and a failed row is reported and skipped. True when the rows were written (all
// or some), false when the user cancelled or nothing could be written.
bool addResultsToVitalog(DataModule& dm, const VitalogResults& results);

} // namespace pelmo::tracker
