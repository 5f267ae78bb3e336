// The progress report's sections after the food days: the readings of the tracker tables and,
// when asked for, every nutrient of the range's meals against the person's goals.
#pragma once

#include <QDateTime>

class DataModule;
namespace grid {
class GridView;
}

namespace pelmo::tracker {

class ReportLines;
struct ProgressReportOptions;

void writeKetosisSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeMeasurementsProgressSection(DataModule& dm, const ProgressReportOptions& options,
                                      ReportLines& lines);
void writeBloodPressureSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                               const QDateTime& now = QDateTime::currentDateTime());
void writeCholesterolSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeExerciseSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                          const QDateTime& now = QDateTime::currentDateTime());
void writeGlucoseSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeMedicationsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
// `view`, the Vitalog grid, is held from repainting while the section lasts.
void writeVitalogSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines,
                         grid::GridView* view = nullptr);
// Over the days of the report range, which the days must have (FoodDaysRange).
void writeNutrientsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);

} // namespace pelmo::tracker
