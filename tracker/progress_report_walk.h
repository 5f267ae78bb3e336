// What the progress report's sections share: the report range on a table, the days of the range,
// and the number pictures of its lines.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

class DataModule;
namespace db {
class Table;
}

namespace pelmo::tracker {

class ReportLines;
struct ProgressReportOptions;

// A tracker table on the report range, its display still, for one section's walk. Released (by
// release() or at the end of the scope, also on error) it has the person's range again, stands on
// its first row and shows again.
class ReportRange {
public:
    ReportRange(db::Table& table, const QVariant& person, const ProgressReportOptions& options);
    ~ReportRange();
    ReportRange(const ReportRange&) = delete;
    ReportRange& operator=(const ReportRange&) = delete;
    void release();

private:
    db::Table& table_;
    QVariant person_;
    bool frozen_ = false;
};

// The person's days on the report range and the meals still, from the food days to the end of
// the nutrients; afterwards the days have the person's range again.
class FoodDaysRange {
public:
    FoodDaysRange(DataModule& dm, const ProgressReportOptions& options);
    ~FoodDaysRange();
    FoodDaysRange(const FoodDaysRange&) = delete;
    FoodDaysRange& operator=(const FoodDaysRange&) = delete;

private:
    DataModule& dm_;
    QVariant person_;
};

// Runs `day` for each day of the report range with the meals ranged on that day.
void forEachReportDay(DataModule& dm, const std::function<void()>& day);

QVariant currentPersonKey(DataModule& dm);
// "0.##"
QString reportNumber(double value);
// To the nearest whole number, halves to even.
QString reportRounded(double value);
int wholeDaysBetween(const QDate& a, const QDate& b);
// The days of the report range, both ends counted.
int reportDays(const ProgressReportOptions& options);
// A line about a table without rows in the range: written unless the user asked to skip those.
void writeIfNotSkipping(const ProgressReportOptions& options, ReportLines& lines, const QString& text);

} // namespace pelmo::tracker
