// What the built-in reports compute while they print, each a plain function: the energy of the
// macronutrients and their shares, the pies, a day's body weight and the goal sections.
#pragma once

#include "nutrition/body_formulas.h"
#include "schema/nutrients.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace chart {
class Chart;
}

namespace pelmo::reports {

class ReportDataModule;

enum class Macro { Protein, Fat, Carbs };

// Kilocalories of the grams of one macronutrient.
double macroEnergy(Macro macro, double grams);
// One macronutrient's share of the energy of all three, in percent; none when the three add up to
// no energy, so that the share prints blank.
std::optional<double> energyPercent(Macro macro, double protein, double fat, double carbs);

struct PieSlice {
    QString label;
    QColor colour;
    double value = 0;
};
using Pie = std::array<PieSlice, 3>;

// A meal's or a day's energy split: "Prot Cal", "Carbs Cal", "Fats Cal".
Pie energyPie(double protein, double fat, double carbs);
// A person's macronutrient goals in grams, and as energy.
Pie goalGramsPie(double protein, double fat, double carbs);
Pie goalEnergyPie(double protein, double fat, double carbs);
// The chart's first series cleared and given the slices (a chart without a series gets one).
void fillPie(chart::Chart& chart, const Pie& pie);

struct DayWeight {
    double weight = 0;
    QString measure;
};
// The person's weight row of that day in Weights_Tbl (which follows the current person), made its
// current row; none when the person weighed nothing that day.
std::optional<DayWeight> dayWeight(ReportDataModule& dm, int personKey, const QDate& day);

// A section of the goals report: goal columns of the person row, in block order.
struct GoalSection {
    NutrientGroup group;
    QStringList columns;
};
// The goals the report lists by name, grouped as the report prints them, in block order. The
// calories and the three macronutrients stand apart at the top of the report and are not listed.
std::vector<GoalSection> goalSections();

// A person's age on `now` from the stored birth date; none when there is no birth date.
std::optional<nutrition::PersonAge> ageOf(const QVariant& birthDate, const QDateTime& now);

// ---- Personal calculations ----

// The person row's part that the calculations read. Minutes in the order sleeping, very light,
// light, moderate, heavy, very heavy.
struct PersonFacts {
    QString sex;              // "Male", "Female", "Pregnant", "Breastfeeding", ...
    QString preferredMeasure; // "English": pounds and inches; anything else: kilograms and centimetres
    QVariant birthDate;
    QVariant activityLevel;
    std::array<QVariant, 6> minutes;
};
// The person's newest weight row.
struct WeightFacts {
    QVariant actualWeight;
    QString measure; // "pounds" (any case) makes the activity energies convert the weight
};
// The person's newest measurement row, lengths as stored.
struct MeasurementFacts {
    QVariant height, buttocks, lowerAbdomen, neck, rightForearm, rightWrist, waist;
};

enum class FatMethod { Navy, Army, Ymca };

struct BodyFat {
    std::optional<double> fatPercent, leanPercent, fatMass, leanMass;
};

// Everything the personal calculations report prints for a person beside the stored values. A
// result that cannot be worked out (a null input, a logarithm of a non-positive number) is none
// and prints blank.
struct PersonalResults {
    QString ageText; // "N yrs M mths"; empty without a birth date
    // Shown in place of the results when the person's newest rows lack what they need.
    QStringList errors;
    bool detailVisible = false;
    std::array<double, 6> hours{};
    double totalHours = 0;
    std::array<std::optional<double>, 6> activityEnergy;
    std::optional<double> totalEnergy;
    std::optional<double> bmi;
    std::optional<double> harrisBenedict, harrisBenedictHourly, mifflinStJeor, mifflinStJeorHourly;
    std::array<BodyFat, 3> bodyFat; // by FatMethod
    QString massUnit;               // " kgs" or " lbs"
    std::optional<double> waistToHip;
    QString activityText;
    std::optional<double> harrisBenedictDaily, mifflinStJeorDaily;
    QString note1, note2; // empty: hidden
};

// Hours of activity from stored minutes; 0 for none.
double activityHours(const QVariant& minutes);

// The person's results from the newest weight and measurement rows (none when the person has no
// such row), on `today`.
PersonalResults personalCalcs(const PersonFacts& person, const std::optional<WeightFacts>& weight,
                              const std::optional<MeasurementFacts>& measurements, const QDateTime& today);

} // namespace pelmo::reports
