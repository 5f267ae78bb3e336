// The progress report's sections after the food days: the readings of the tracker tables and,
// when asked for, every nutrient of the range's meals against the person's goals.
#pragma once

#include <QDateTime>

class TDataModule2;
namespace grid {
class GridView;
}

namespace pelmo::tracker {

class ReportLines;
struct ProgressReportOptions;

void writeKetosisSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeMeasurementsProgressSection(TDataModule2& dm, const ProgressReportOptions& options,
                                      ReportLines& lines);
void writeBloodPressureSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines,
                               const QDateTime& now = QDateTime::currentDateTime());
void writeCholesterolSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeExerciseSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines,
                          const QDateTime& now = QDateTime::currentDateTime());
void writeGlucoseSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeMedicationsSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines);
// `view`, the Vitalog grid, is held from repainting while the section lasts.
void writeVitalogSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines,
                         grid::GridView* view = nullptr);
// Over the days of the report range, which the days must have (FoodDaysRange).
void writeNutrientsSection(TDataModule2& dm, const ProgressReportOptions& options, ReportLines& lines);

} // namespace pelmo::tracker
