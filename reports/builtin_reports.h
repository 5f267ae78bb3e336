// The reports built into the reporting program. Each is a definition kept with the program
// (builtin/<name>.json, in the template format), the hooks it names, and one BuiltinReportInfo
// row: its main pipeline, its archive name and its zoom. Every one prints through printReport.
#pragma once

#include "platform/report/hooks.h"
#include "platform/report/report_def.h"
#include "platform/report/viewer.h"

#include <QDateTime>

class QWidget;

namespace pelmo::reports {

class ReportDataModule;

enum class BuiltinReport {
    MealDayCalories,          // "MealChart1": the meal days with their calorie split and pies
    MealDayTotalsWithWeights, // ppTotals_Weights: one line per meal day beside the day's weight
    NutritionalGoals,         // Nutritional_Goals: each person's goals
    PersonalData,             // Personal_Data: each person's record with the age
    PersonalCalculations,     // Personal_Calcs: each person's body composition and energy needs
    NutrientAverages,         // Nutrient_Averages: one line per nutrient of dxAverages
    DailyDiabetic,            // Diabetic_rpt: one person's day by day time line (diabetic_report.h)
};

struct BuiltinReportInfo {
    BuiltinReport report;
    const char* name;        // its definition is builtin/<name>.json
    const char* pipeline;    // the main pipeline; empty: the body prints once
    const char* archiveName; // what Save Archive proposes
    report::Zoom zoom;
    // Registers the hooks the definition names; they read the module's tables as they print.
    void (*addHooks)(report::Hooks& hooks, ReportDataModule& dm);
    // What code adds to the definition once it is read; none for most.
    void (*complete)(report::ReportDef& def);
};

const BuiltinReportInfo& builtinReportInfo(BuiltinReport report);

// The report's definition as it prints: read from the program's resources, its main pipeline set
// and completed.
report::ReportDef builtinReportDef(BuiltinReport report);
report::Hooks builtinReportHooks(BuiltinReport report, ReportDataModule& dm);

// Prints the report over the module's tables as they stand (the person and date filters in
// force); false when the user cancelled it. Errors throw as printReport's do.
bool printBuiltinReport(ReportDataModule& dm, BuiltinReport report, QWidget* parent = nullptr,
                        const QDateTime& printTime = {});

} // namespace pelmo::reports
