// What the built-in reports compute while they print, each a plain function: the energy of the
// macronutrients and their shares, the pies, a day's body weight and the goal sections.
#pragma once

#include "nutrition/body_formulas.h"
#include "schema/nutrients.h"

#include <QColor>
#include <QDate>
#include <QString>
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

} // namespace pelmo::reports
