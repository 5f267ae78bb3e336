// The daily diabetic report: one person's glucose readings, medications, exercise, meals and
// ketosis readings on one time line, day by day, with each day's food totals against the goals.
// The time line is built into the module's `dxDMem`; the report (builtin/Diabetic_rpt.json) walks
// it and, row by row, narrows the source tables to what that row shows.
#pragma once

#include "platform/report/hooks.h"

#include <QDateTime>

class QWidget;

namespace report {
struct ReportDef;
}

namespace pelmo::reports {

class ReportDataModule;
struct ReportState;

// The kinds of the time line, as its rows name them in `TableName`.
extern const char* const DiabeticGlucose;
extern const char* const DiabeticMedications;
extern const char* const DiabeticExercise;
extern const char* const DiabeticFood;
extern const char* const DiabeticKetosis;

// Empties `dxDMem` and fills it with the current person's events (Person_Tbl's current row) of the
// kinds the setup includes, on the days from DiabeticFromDate to DiabeticToDate: glucose,
// medications, exercise, meals, ketosis, in that order, so that at equal times the earlier kind
// comes first. A meal block (the day's meal rows of one meal at one time) is one entry, keyed by its
// first food row. A row that cannot be added is said and the rest are added. Leaves the time line
// on its first row.
void buildDiabeticTimeLine(ReportDataModule& dm);

// The hooks the report's definition names.
void addDiabeticHooks(report::Hooks& hooks, ReportDataModule& dm);

// The setup's colours, outlines and visibility given to the report shapes of each row.
void applyDiabeticBands(report::ReportDef& def, const ReportState& state);

// The tables the report narrows, back on the index, range and master link they were opened with.
void restoreDiabeticTables(ReportDataModule& dm);

// Prints the report over the time line as it stands; false when the user cancelled it. The tables
// it narrows go back as they were opened afterwards, also when it fails. Errors throw as
// printReport's do.
bool printDiabeticReport(ReportDataModule& dm, QWidget* parent = nullptr, const QDateTime& printTime = {});

} // namespace pelmo::reports
