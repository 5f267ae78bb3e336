// The Progress Tracker's chart ("Chart1"): its factory design of 34 series, each at a fixed index and
// reserved for one quantity, and the chart file that keeps the user's changes to it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QByteArray;
namespace chart {
class Chart;
class Series;
} // namespace chart
namespace db {
class DataSet;
class Table;
} // namespace db
namespace grid {
class GridView;
}

namespace pelmo::tracker {

inline constexpr int TrackerSeriesCount = 34;

// The chart as the factory made it: settings and the 34 series, without points.
void designTrackerChart(chart::Chart& chart);

// Takes the chart file into `chart` only when it reads whole and holds at least the 34 series of
// the design (index-addressed series would be out of range otherwise); otherwise "Could not load
// Chart1 from " + path is shown and the chart stays as it was.
bool loadTrackerChart(chart::Chart& chart, const QString& path);

// Reads a definition into `into` only when it reads whole and holds at least `series` series;
// otherwise `into` is left as it was.
bool readTrackerChart(const QByteArray& definition, chart::Chart& into, int series = TrackerSeriesCount);

// ---- The date span

// The span picker's entries in its order.
enum class Span { OneDay, OneWeek, TwoWeeks, OneMonth, TwoMonths, ThreeMonths, SixMonths, OneYear, Custom };
const QStringList& spanNames();
std::optional<Span> spanOf(const QString& entry);

struct DateSpan {
    QDate from, to;
    bool operator==(const DateSpan&) const = default;
};

// The span rule: a fixed span is whole days ending on To, or whole calendar months ending with
// To's month; "Custom" keeps both dates (the caller deals with To before From).
DateSpan spanDates(Span span, const DateSpan& current);
// The span one step back (direction -1) or on (+1): To moves by the span's step, a calendar-month
// step clamped to the target month's length; "Custom" moves both dates by the whole days between them
// (at least one).
DateSpan stepSpan(Span span, const DateSpan& current, int direction);
// The bottom axis over the span: "One Day" hourly across the day, every other span daily from
// From 00:00 to To 23:59.
void scaleBottomAxis(chart::Chart& chart, Span span, const DateSpan& dates);

// ---- Filling series

// X of a tracker row: its Date, with the time of day of its Time where the table has one.
QDateTime rowX(const db::DataSet& row);

// Clears a series and shows it in the legend under `title`.
void startSeries(chart::Series& series, const QString& title);
// Clears a series and takes it out of the legend; its title stays.
void switchOff(chart::Series& series);

// Puts a tracker table back on the person's rows (as its master link keeps them), at its first row,
// when restore() runs or the guard goes, also while an error is on its way.
class PersonRange {
public:
    PersonRange(db::Table& table, const QVariant& personKey) : table_(table), key_(personKey) {}
    ~PersonRange() { restore(); }
    void restore() noexcept;
    PersonRange(const PersonRange&) = delete;
    PersonRange& operator=(const PersonRange&) = delete;

private:
    db::Table& table_;
    QVariant key_;
    bool restored_ = false;
};

// The span walk: the person's rows of `table` dated From to To, newest first, each handed to
// `eachRow`, with the table's controls and its grid view (when given) frozen. In every case,
// also when `eachRow` fails, the table is ranged on the person again, stands on its first row
// and is unfrozen.
void walkSpan(db::Table& table, grid::GridView* view, const QVariant& personKey, const DateSpan& span,
              const std::function<void()>& eachRow);

// Series 34 and up, which the user added in the chart editor, are cleared and deleted.
void deleteUserSeries(chart::Chart& chart);
// The value marks of every series but the base series.
void showMarks(chart::Chart& chart, bool visible);

} // namespace pelmo::tracker
