// The nutrient averages report: for one person, a span of meal days and the chosen nutrients, each
// nutrient's total, daily average and how many meal rows carried it, beside the person's goal
// (the built-in report Nutrient_Averages over `dxAverages`).
#pragma once

#include <QDateTime>
#include <QStringList>

class QWidget;

namespace report {
class Hooks;
}

namespace pelmo::reports {

class ReportDataModule;

// The nutrients the report offers, in block order: the meal table's columns from Protein_g to its
// last, without Glycemic_Index. Each is also a goal column of the person table.
QStringList averageNutrients();

// `dxAverages` emptied and given one row per nutrient named, in that order, with the goal of the
// person Person_Tbl stands on and every count at zero. With `onlyWithGoals` a nutrient the person
// has no goal for gets no row. A row that cannot be posted is cancelled and said; the others stay.
void startAverages(ReportDataModule& dm, const QStringList& nutrients, bool onlyWithGoals);

// Walks the meal days PersonDays_tbl shows, in its order, and their meal rows, and adds to each
// `dxAverages` row what the rows carry of its nutrient. The days counted are those up to the last
// day that has a meal row: days after it, without meal rows, count for nothing. Without any meal
// row every row keeps zero counts and no average.
void countAverages(ReportDataModule& dm);

// The report as the menu's "Meal Days Nutrient Averages" prints it: the setup dialog, then the
// person's meal days from RangeFromDate to RangeToDate counted and printed. Afterwards the person
// filter goes (unless `thisPersonOnly`) and the person's meal days show whole again, also when
// counting or printing fails. Errors throw, for the menu's guard to show.
void runNutrientAverages(ReportDataModule& dm, bool thisPersonOnly, QWidget* parent = nullptr,
                         const QDateTime& printTime = {});

// The From and To labels of the report's header.
void addNutrientAveragesHooks(report::Hooks& hooks, ReportDataModule& dm);

} // namespace pelmo::reports
