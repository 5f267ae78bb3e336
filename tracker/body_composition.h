#pragma once
// The body-composition calculation of the results frame and the progress report: from a person's
// body data, one weight row and one measurement row to the body mass index, basal metabolic rates,
// daily calorie needs, body fat by three methods, the waist to hip ratio and the goal calories, with
// every result label's text. The questions asked before it runs (a pending person edit, rows of
// different dates) belong to its callers.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <array>
#include <optional>

class DataModule;

namespace pelmo::tracker {

// What the calculation reads. A null stays null; nulls that no step checks read as 0.
struct BodyInput {
    QString sex; // "Male" selects the men's formulas
    std::optional<QDateTime> birthDate;
    QString preferredMeasure; // "English": pounds and inches; anything else: kilograms and centimetres
    std::optional<double> activityLevel;
    double sleeping = 0;               // minutes
    std::array<int, 5> levelMinutes{}; // "Very Light" to "Very Heavy"
    std::optional<QString> goalPlan;   // "increase" or "decrease"
    double goalPlanAmount = 0;
    std::optional<QDate> weightDate; // none: the person has no weight row
    std::optional<double> weight;
    std::optional<QDate> measurementDate;
    std::optional<double> height, waist, buttocks, neck, lowerAbdomen, rightWrist, rightForearm;
    QDateTime now;

    bool english() const { return preferredMeasure == QLatin1String("English"); }
    bool male() const { return sex == QLatin1String("Male"); }
};

// The current PersonDB, Weights and Measurements rows.
BodyInput readBodyInput(DataModule& dm, const QDateTime& now = QDateTime::currentDateTime());

// Whether the weight and measurement rows are of different days (an absent row's date is empty).
bool rowDatesDiffer(const BodyInput& input);

// How far a run got: each stage sets its own results and labels.
enum class BodyStage { None, Bmi, Bmr, DailyNeeds, Mets, BodyFat, WaistHip, Goals };

struct BodyResults {
    // The results of the stages reached; the others stay as a previous run left them.
    std::optional<double> bmi, bmrHB, bmrMSJ, dailyHB, dailyMSJ, metsKg, fatNavy, fatArmy, fatYMCA, waistHip,
        goalMETS, goalHB, goalMSJ;
    QColor gaugeColour;            // the BMI band's colour, once the BMI is known
    QMap<QString, QString> labels; // result label (component name) -> text, for the stages reached
    BodyStage reached = BodyStage::None;
    QString message; // why the run stopped; empty when it ran to the end

    bool complete() const { return reached == BodyStage::Goals; }
    QString label(const QString& name) const { return labels.value(name); }
};

BodyResults calculateBodyComposition(const BodyInput& input);

// The BMI band: above 29.9 red, above 24.9 yellow, above 18.4 lime, else fuchsia.
QColor bmiBandColour(double bmi);

// A label's text read back as a number, as the goal and Vitalog steps read them; none when the text
// holds no number (an empty "#.##" text, a blank label).
std::optional<double> labelNumber(const QString& text);

} // namespace pelmo::tracker
