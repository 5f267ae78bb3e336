// The net calories report: each meal day of one person beside that day's exercise, printed by the
// template "Net Calories Production" of "Production Reports", which holds the arithmetic.
#pragma once

class QWidget;

namespace pelmo::reports {

class ReportDataModule;
class TemplateReport;

inline constexpr char NetCaloriesTemplate[] = "Net Calories Production";

// Exercise_tbl following the current meal day (person and date), or the current person as the
// module opens it.
void linkExerciseToMealDays(ReportDataModule& dm);
void linkExerciseToPerson(ReportDataModule& dm);

// The report as the menu's "Net Calories" prints it: the date range dialog for net calories, then
// the template loaded into `myReport` and printed over the chosen days with their exercise. Afterwards the person filter goes (unless
// `thisPersonOnly`), the day and exercise filters go and the exercise follows the person again,
// also when the template cannot be loaded or printed. Errors throw, for the menu's guard to show.
void runNetCalories(ReportDataModule& dm, TemplateReport& myReport, bool thisPersonOnly, QWidget* parent = nullptr);

} // namespace pelmo::reports
