/*
 * Builds and reads the Progress Tracker chart and supplies the helpers that fill it.
 * designTrackerChart turns the designs table into settings and series, so each series index
 * matches its row in that table. readTrackerChart and loadTrackerChart accept a stored definition
 * only when it holds enough series for those indices. The span functions turn a picker entry into
 * dates, step those dates, and fix the bottom axis to them. walkSpan and PersonRange let a caller
 * visit one person's rows in a date range, and afterwards the table goes back to that person's
 * whole range.
 */
#include "tracker/tracker_chart.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/db/dataset.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "schema/columns.h"

#include <QFile>

namespace pelmo::tracker {

namespace {

using chart::PointStyle;
using chart::SeriesKind;

// One row of the factory design; `width` and `pointer` are read differently for bars and lines, as
// designTrackerChart shows.
struct SeriesDesign {
    const char* name;
    SeriesKind kind;
    const char* title;
    unsigned colour;
    int width;        // line width; bar width in percent for bars
    int pointer;      // -1 none, else a PointStyle
    int pointerSize;
    bool marks;
    unsigned lineColour = 0; // 0: the series' colour
};

constexpr int None = -1;

// The row order is the series index the tracker addresses; row 0 is the base series, which
// designTrackerChart deactivates and hides from the legend at its end.
constexpr SeriesDesign designs[TrackerSeriesCount] = {
    {"Series11", SeriesKind::Line, "BASE", 0xFF0000, 1, None, 3, false},
    {"Series29", SeriesKind::Line, "Actual Weight", 0xFF8040, 2, int(PointStyle::Circle), 3, false},
    {"Series30", SeriesKind::FastLine, "Goal Weight", 0x80FF00, 2, None, 3, true},
    {"Series31", SeriesKind::Line, "Blue Nutr Box", 0x0000FF, 3, int(PointStyle::Square), 2, false},
    {"Series32", SeriesKind::Line, "Red Nutr Box", 0xFF0000, 3, int(PointStyle::Square), 2, false},
    {"Series33", SeriesKind::Line, "Purple Nutr Box", 0x00FF00, 3, int(PointStyle::Triangle), 3, false},
    {"Series34", SeriesKind::Line, "Ketosis", 0x000000, 1, int(PointStyle::Star), 3, false},
    {"Series35", SeriesKind::Line, "Lower Abdomen", 0x804040, 1, int(PointStyle::Diamond), 3, false},
    {"Series36", SeriesKind::Line, "Buttocks", 0xFF0000, 1, int(PointStyle::Circle), 3, false},
    {"Series37", SeriesKind::Line, "Chest", 0x80FF00, 1, int(PointStyle::Square), 3, false},
    {"Series38", SeriesKind::Line, "Height", 0xFF00FF, 1, int(PointStyle::Circle), 3, false},
    {"Series39", SeriesKind::Line, "Neck", 0x808000, 1, int(PointStyle::Triangle), 3, false},
    {"Series40", SeriesKind::Line, "Right Bicep", 0x80FFFF, 1, int(PointStyle::Triangle), 3, false},
    {"Series41", SeriesKind::Line, "Right Calf", 0x008040, 1, int(PointStyle::DownTriangle), 3, false},
    {"Series42", SeriesKind::Line, "Right ForeArm", 0xFF8000, 1, int(PointStyle::DownTriangle), 3, false},
    {"Series43", SeriesKind::Line, "Right Thigh", 0x0080FF, 1, int(PointStyle::DownTriangle), 3, false},
    {"Series15", SeriesKind::Line, "Right Wrist", 0x0080FF, 1, int(PointStyle::Square), 3, false},
    {"Series44", SeriesKind::Line, "Waist", 0x008080, 1, int(PointStyle::DownTriangle), 3, false},
    {"Series45", SeriesKind::Line, "Systolic", 0x0000FF, 2, int(PointStyle::DiagonalCross), 3, false},
    {"Series46", SeriesKind::Line, "Diastolic", 0x008040, 2, int(PointStyle::DiagonalCross), 3, false},
    {"Series47", SeriesKind::Line, "Heart Rate", 0xFF0000, 2, int(PointStyle::DiagonalCross), 3, false},
    {"Series1", SeriesKind::Line, "LDL", 0xFF0000, 1, int(PointStyle::Diamond), 3, false},
    {"Series2", SeriesKind::Line, "HDL", 0x80FFFF, 1, int(PointStyle::Diamond), 3, false},
    {"Series3", SeriesKind::Line, "VLDL", 0xB30000, 1, int(PointStyle::Diamond), 3, false},
    {"Series4", SeriesKind::Line, "Triglycerides", 0x800000, 1, int(PointStyle::Diamond), 3, false},
    {"Series12", SeriesKind::Bar, "Exercise", 0x00FFFF, 1, None, 3, true},
    {"Series6", SeriesKind::Bar, "Medications", 0xFCCFF8, 10, None, 3, true},
    {"Series7", SeriesKind::Line, "Glucose", 0xB30000, 1, int(PointStyle::RightTriangle), 3, false},
    {"Series8", SeriesKind::Bar, "VLG 1", 0xFF0000, 1, None, 3, true},
    {"Series9", SeriesKind::Bar, "VLG 2", 0x80FF00, 1, None, 3, true},
    {"Series10", SeriesKind::Bar, "VLG 3", 0xFFFF80, 1, None, 3, true},
    {"Series5", SeriesKind::Line, "Nutr Goal 1", 0x0000FF, 4, int(PointStyle::Square), 2, false, 0x00FF00},
    {"Series13", SeriesKind::Line, "Nutr Goal 2", 0xFF0000, 4, int(PointStyle::Circle), 2, false, 0x00FF00},
    {"Series14", SeriesKind::Line, "Nutr Goal 3", 0x00FF00, 4, int(PointStyle::Triangle), 2, false, 0x00FF00},
};

} // namespace

void designTrackerChart(chart::Chart& c) {
    // Resetting to a fresh chart first drops any earlier series, so the series appended below land
    // at indices 0 to 33 in the table's order.
    c = chart::Chart();
    c.setName(QStringLiteral("Chart1"));
    chart::Title title;
    title.font = QFont(QStringLiteral("Lucida Bright"));
    title.font.setPixelSize(16);
    title.colour = QColor(255, 0, 0);
    title.customPosition = true;
    title.position = QPointF(8, 4);
    c.setTitle(title);
    c.setLegend({true, chart::LegendPosition::Bottom, true});
    // Axes are taken as copies, changed, and set back; changing the copy alone would leave the
    // chart untouched.
    chart::Axis bottom = c.bottomAxis();
    bottom.dateTime = true;
    bottom.dateTimeFormat = QStringLiteral("mmm-dd");
    bottom.labels = chart::AxisLabels::Values;
    bottom.labelAngle = 90;
    c.setBottomAxis(bottom);
    chart::Axis left = c.leftAxis();
    left.labels = chart::AxisLabels::Values;
    c.setLeftAxis(left);
    c.setBackWallColour(QColor(0x40, 0x00, 0x40));
    c.setGradient({true, QColor(0xC0, 0xC0, 0xC0), Qt::white, QColor(0xE0, 0xE0, 0xE0)});
    c.setZoomPen({Qt::black, 2, true});
    c.setPrintMargins({15, 31, 15, 31});

    for (const SeriesDesign& d : designs) {
        chart::Series& s = c.addSeries(d.kind, QString::fromLatin1(d.name));
        s.setTitle(QString::fromLatin1(d.title));
        s.setColour(QColor::fromRgb(d.colour));
        chart::Marks marks = s.marks();
        marks.visible = d.marks;
        marks.valueFormat = QStringLiteral("#,##0.##");
        s.setMarks(marks);
        // Bars get only a width percentage (Medications gets 10); every other kind gets a line pen
        // and a pointer.
        if (d.kind == SeriesKind::Bar) {
            s.setBarWidthPercent(d.width);
        } else {
            // A lineColour of 0 passes a default-constructed QColor() instead of a separate line
            // colour.
            s.setLinePen({d.lineColour ? QColor::fromRgb(d.lineColour) : QColor(), d.width, true});
            chart::Pointer pointer;
            // The style is set only for a visible pointer, but the size is applied either way.
            pointer.visible = d.pointer != None;
            if (pointer.visible) pointer.style = PointStyle(d.pointer);
            pointer.horizSize = pointer.vertSize = d.pointerSize;
            s.setPointer(pointer);
        }
    }
    // The base series only spans the axis; it is never drawn.
    c.series(0).setActive(false);
    c.series(0).setShowInLegend(false);
}

// Reading into a local chart keeps `into` unchanged on any failure. For example, a definition
// holding 33 series fails against the default of 34. The name is forced to "Chart1" whatever the
// definition called it.
bool readTrackerChart(const QByteArray& definition, chart::Chart& into, int series) {
    chart::Chart read;
    if (!chart::readChartDefinition(definition, read) || read.seriesCount() < series) return false;
    read.setName(QStringLiteral("Chart1"));
    into = read;
    return true;
}

bool loadTrackerChart(chart::Chart& c, const QString& path) {
    QFile file(path);
    // A file that cannot be opened and a definition that does not read both end in the same
    // message, and the chart stays as it was.
    if (file.open(QIODevice::ReadOnly) && readTrackerChart(file.readAll(), c)) return true;
    ui::Dialogs::instance().error(QStringLiteral("Could not load Chart1 from ") + path);
    return false;
}

// ---- The date span

const QStringList& spanNames() {
    // The order matches the Span enum, so an entry's index converts directly to a Span; "Custom"
    // is index 8.
    static const QStringList names{"One Day",      "One Week",   "Two Weeks", "One Month", "Two Months",
                                   "Three Months", "Six Months", "One Year",  "Custom"};
    return names;
}

std::optional<Span> spanOf(const QString& entry) {
    // Only an exact entry matches; anything else gives nullopt rather than a Span.
    const qsizetype i = spanNames().indexOf(entry);
    if (i < 0) return std::nullopt;
    return Span(i);
}

namespace {

// The months a fixed span covers, ending with To's month; 0 for spans of days.
int spanMonths(Span span) {
    switch (span) {
    case Span::OneMonth: return 1;
    case Span::TwoMonths: return 2;
    case Span::ThreeMonths: return 3;
    case Span::SixMonths: return 6;
    case Span::OneYear: return 12;
    default: return 0;
    }
}

// Days a span covers, counting To itself; 0 for month spans and Custom.
int spanDays(Span span) {
    switch (span) {
    case Span::OneDay: return 1;
    case Span::OneWeek: return 7;
    case Span::TwoWeeks: return 14;
    default: return 0;
    }
}

} // namespace

DateSpan spanDates(Span span, const DateSpan& current) {
    const QDate to = current.to;
    // From is To minus (days − 1). For One Week that is To minus 6, so the span holds seven days
    // including To.
    if (const int days = spanDays(span)) return {to.addDays(1 - days), to};
    if (const int months = spanMonths(span)) {
        const QDate first(to.year(), to.month(), 1);
        // From is the first of To's month moved back (months − 1) months, and To is pushed to its
        // month's last day. For Three Months with To in month M, the span runs from the first of
        // M−2 to the last day of M.
        return {first.addMonths(1 - months), QDate(to.year(), to.month(), to.daysInMonth())};
    }
    // Custom falls through both checks and keeps the caller's dates unchanged.
    return current;
}

DateSpan stepSpan(Span span, const DateSpan& current, int direction) {
    // For fixed spans only To moves by the step; From passes through unchanged.
    if (const int days = spanDays(span)) return {current.from, current.to.addDays(direction * days)};
    if (const int months = spanMonths(span)) // QDate clamps to the target month's last day
        return {current.from, current.to.addMonths(direction * months)};
    if (span == Span::Custom) {
        // Equal dates, or To before From, give 0 or fewer days, so the step is raised to 1. From
        // the 1st to the 8th gives 7, and a step of +1 moves both dates on by 7 days.
        const qint64 days = std::max<qint64>(1, current.from.daysTo(current.to));
        return {current.from.addDays(direction * days), current.to.addDays(direction * days)};
    }
    return current;
}

void scaleBottomAxis(chart::Chart& c, Span span, const DateSpan& dates) {
    chart::Axis axis = c.bottomAxis();
    const QTime lastMinute(23, 59);
    if (span == Span::OneDay) {
        // Against the daily increment of 1, 1/24 is one hour.
        axis.increment = 1.0 / 24;
        axis.dateTimeFormat = QStringLiteral("hh:mm ampm"); // ':' is the time separator
        // One Day covers only To's day; From is not used.
        axis.minimum = chart::dateTimeToX(QDateTime(dates.to, QTime(0, 0), Qt::UTC));
        axis.maximum = chart::dateTimeToX(QDateTime(dates.to, lastMinute, Qt::UTC));
    } else {
        axis.increment = 1;
        axis.dateTimeFormat = QStringLiteral("mmm-dd");
        axis.minimum = chart::dateTimeToX(QDateTime(dates.from, QTime(0, 0), Qt::UTC));
        axis.maximum = chart::dateTimeToX(QDateTime(dates.to, lastMinute, Qt::UTC));
    }
    axis.automatic = false; // a minimum and maximum fix the axis to the span
    c.setBottomAxis(axis);
}

// ---- Filling series

QDateTime rowX(const db::DataSet& row) {
    // Date must exist, while Time is optional: no Time field, or a null one, gives midnight. Only
    // the time-of-day part of Time is used, and UTC avoids any local-time shift.
    const QDate date = row.fieldByName(col::Date).asDate();
    const db::Field* time = row.findField(col::Time);
    if (!time || time->isNull()) return QDateTime(date, QTime(0, 0), Qt::UTC);
    return QDateTime(date, time->asDateTime().time(), Qt::UTC);
}

void startSeries(chart::Series& series, const QString& title) {
    series.clear();
    series.setTitle(title);
    series.setShowInLegend(true);
}

void switchOff(chart::Series& series) {
    series.clear();
    series.setShowInLegend(false);
}

void PersonRange::restore() noexcept {
    // restored_ makes restore run once, so the destructor does nothing after an explicit call.
    if (restored_) return;
    restored_ = true;
    // restore is noexcept, so a database error is passed to reportLateError and any other
    // exception is dropped; letting one escape would terminate the program.
    try {
        table_.cancelRange();
        table_.setRange({key_});
        table_.first();
    } catch (const db::Error& e) {
        db::reportLateError(e);
    } catch (...) {
    }
}

void walkSpan(db::Table& table, grid::GridView* view, const QVariant& personKey, const DateSpan& span,
              const std::function<void()>& eachRow) {
    // The guards are destroyed in reverse order: `back` restores the person's range while the view
    // is still held and the controls are still frozen, and only then are they released.
    const db::ControlsGuard frozen(table);
    std::optional<grid::UpdateGuard> still;
    if (view) still.emplace(*view);
    const PersonRange back(table, personKey);
    // The range runs from To down to From for the person, which gives the newest-first order.
    table.setRange({personKey, span.to}, {personKey, span.from});
    for (table.first(); !table.eof(); table.next())
        eachRow();
}

void deleteUserSeries(chart::Chart& c) {
    // Removing index 34 shifts the next user series into that slot, so the loop ends with exactly
    // 34 series. A chart with 34 or fewer series is left alone.
    while (c.seriesCount() > TrackerSeriesCount) {
        switchOff(c.series(TrackerSeriesCount));
        c.removeSeries(TrackerSeriesCount);
    }
}

void showMarks(chart::Chart& c, bool visible) {
    // Starting at 1 skips the base series.
    for (int i = 1; i < c.seriesCount(); ++i)
        c.series(i).setMarksVisible(visible);
}

} // namespace pelmo::tracker
