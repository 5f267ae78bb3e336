// The chart model: what a chart shows, independent of how it is drawn. One renderer (renderer.h)
// paints it for the screen, the printer and bitmaps; chart_file.h stores its design.
#pragma once

#include "platform/db/subscription.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace chart {

enum class SeriesKind { Bar, HorizBar, Line, FastLine, Pie, Gauge };
enum class PointStyle {
    Circle,
    Square,
    Triangle,
    DownTriangle,
    RightTriangle,
    Diamond,
    Star,
    Cross,
    DiagonalCross
};
enum class MarksStyle { Value, Percent, Label, LabelValue, LabelPercent };
enum class LegendPosition { Right, Bottom, Left, Top };
// Where an axis takes its labels from: the points' labels (category charts) or the values.
enum class AxisLabels { Auto, Values, PointLabels };

// X of a point on a date-time axis: days since the Julian epoch with the time of day as fraction,
// so one day is 1.0 and one hour 1/24, independent of time zones.
double dateTimeToX(const QDateTime& when);
QDateTime xToDateTime(double x);

// A point without a value keeps its slot and label: it is drawn as a label on the axis only.
struct Point {
    double x = 0;
    std::optional<double> y;
    QString label;
    QColor colour; // invalid: the series' colour

    bool isNull() const { return !y.has_value(); }
    bool operator==(const Point&) const = default;
};

struct Marks {
    bool visible = false;
    MarksStyle style = MarksStyle::Value;
    QString valueFormat = QStringLiteral("#,##0.###"); // number picture of ui::Formats
    QString percentFormat = QStringLiteral("##0.## %");
    bool operator==(const Marks&) const = default;
};

struct Pointer { // the markers of line series
    bool visible = false;
    PointStyle style = PointStyle::Square;
    int horizSize = 3;
    int vertSize = 3;
    bool operator==(const Pointer&) const = default;
};

struct LinePen {
    QColor colour; // invalid: the series' colour
    int width = 1;
    bool visible = true;
    bool operator==(const LinePen&) const = default;
};

struct Gauge {
    double minimum = 0;
    double maximum = 100;
    double totalAngle = 360; // degrees swept from minimum to maximum, clockwise
    double rotation = 0;     // degrees clockwise from twelve o'clock to the minimum
    int handDistance = 10;   // pixels between the hand's tip and the dial
    bool centreCircle = true;
    bool operator==(const Gauge&) const = default;
};

class Chart;

class Series {
public:
    explicit Series(SeriesKind kind = SeriesKind::Bar, QString name = {});
    Series(const Series& other);
    Series& operator=(const Series& other);

    SeriesKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    const QString& title() const { return title_; }
    QColor colour() const { return colour_; }
    bool isActive() const { return active_; } // drawn at all (the legend's check box)
    bool showInLegend() const { return showInLegend_; }
    int barWidthPercent() const { return barWidthPercent_; }
    const Marks& marks() const { return marks_; }
    const Pointer& pointer() const { return pointer_; }
    const LinePen& linePen() const { return linePen_; }
    const Gauge& gauge() const { return gauge_; }

    void setKind(SeriesKind kind);
    void setName(const QString& name);
    void setTitle(const QString& title);
    void setColour(const QColor& colour);
    void setActive(bool active);
    void setShowInLegend(bool show);
    void setBarWidthPercent(int percent);
    void setMarks(const Marks& marks);
    void setMarksVisible(bool visible);
    void setPointer(const Pointer& pointer);
    void setLinePen(const LinePen& pen);
    void setGauge(const Gauge& gauge);

    // Points. Without an X the point's X is its position, the slot of category charts.
    const std::vector<Point>& points() const { return points_; }
    int count() const { return int(points_.size()); }
    void clear();
    // Takes these points in place of the series' own; the same points again change nothing (and
    // repaint nothing).
    void setPoints(std::vector<Point> points);
    void add(double y, const QString& label = {}, const QColor& colour = {});
    void addNull(const QString& label);
    void addXY(double x, double y, const QString& label = {}, const QColor& colour = {});
    void addNullXY(double x, const QString& label = {});
    QColor pointColour(int index) const;
    QString legendText() const { return title_.isEmpty() ? name_ : title_; }

    // The design: every setting but the points (what a chart file keeps).
    bool sameDesign(const Series& other) const;

private:
    friend class Chart;
    void changed();
    void copyValues(const Series& other);

    Chart* owner_ = nullptr;
    SeriesKind kind_ = SeriesKind::Bar;
    QString name_;
    QString title_;
    QColor colour_ = QColor(255, 0, 0);
    bool active_ = true;
    bool showInLegend_ = true;
    int barWidthPercent_ = 70;
    Marks marks_;
    Pointer pointer_;
    LinePen linePen_;
    Gauge gauge_;
    std::vector<Point> points_;
};

struct Title {
    QStringList text;
    bool visible = true;
    QFont font;
    QColor colour = QColor(0, 0, 128);
    bool customPosition = false; // then drawn with its top left at position
    QPointF position;
    bool operator==(const Title&) const = default;
};

struct Legend {
    bool visible = true;
    LegendPosition position = LegendPosition::Right;
    bool checkBoxes = false; // a check box per series toggles whether it is drawn
    bool operator==(const Legend&) const = default;
};

struct Axis {
    bool visible = true;
    bool automatic = true; // range from the data; a fixed range below otherwise
    double minimum = 0;
    double maximum = 0;
    double increment = 0; // between labels; 0 chooses one
    bool dateTime = false;
    QString dateTimeFormat = QStringLiteral("dd/mm/yyyy"); // date picture of ui::Formats
    QString valueFormat = QStringLiteral("#,##0.###");
    AxisLabels labels = AxisLabels::Auto;
    bool labelsVisible = true;
    int labelAngle = 0; // degrees counter-clockwise
    bool grid = true; // a line across the plot at every label
    QString title;
    bool operator==(const Axis&) const = default;
};

struct Gradient {
    bool visible = false;
    QColor start = Qt::white;
    QColor middle; // invalid: none
    QColor end = Qt::white;
    bool operator==(const Gradient&) const = default;
};

struct PrintMargins { // percent of the page
    int left = 15, top = 15, right = 15, bottom = 15;
    bool operator==(const PrintMargins&) const = default;
};

// The visible ranges while the user has zoomed in: horizontal and vertical axis values.
struct ZoomWindow {
    double hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    bool operator==(const ZoomWindow&) const = default;
};

// A chart: settings and an ordered list of series. Series are addressed by position or name;
// a Series& stays valid until that series is deleted or the chart's design is replaced.
class Chart {
public:
    Chart();
    Chart(const Chart& other);
    Chart& operator=(const Chart& other); // keeps this chart's change listeners
    ~Chart();

    const QString& name() const { return name_; }
    void setName(const QString& name);

    const Title& title() const { return title_; }
    void setTitle(const Title& title);
    void setTitleText(const QString& line); // clears the title's lines and adds this one

    const Legend& legend() const { return legend_; }
    void setLegend(const Legend& legend);

    const Axis& leftAxis() const { return leftAxis_; }
    const Axis& bottomAxis() const { return bottomAxis_; }
    void setLeftAxis(const Axis& axis);
    void setBottomAxis(const Axis& axis);

    QColor backColour() const { return backColour_; }
    void setBackColour(const QColor& colour);
    QColor backWallColour() const { return backWallColour_; } // invalid: none
    void setBackWallColour(const QColor& colour);
    const Gradient& gradient() const { return gradient_; }
    void setGradient(const Gradient& gradient);
    bool frameVisible() const { return frameVisible_; }
    void setFrameVisible(bool visible);
    const LinePen& zoomPen() const { return zoomPen_; }
    void setZoomPen(const LinePen& pen);
    const PrintMargins& printMargins() const { return printMargins_; }
    void setPrintMargins(const PrintMargins& margins);

    int seriesCount() const { return int(series_.size()); }
    Series& series(int index);
    const Series& series(int index) const;
    Series* findSeries(const QString& name); // by component name, ignoring case; null if none
    Series& addSeries(SeriesKind kind, const QString& name = {});
    Series& addSeries(const Series& series);
    void removeSeries(int index);
    void exchangeSeries(int a, int b);
    void clearSeries(); // removes every series

    bool isZoomed() const { return zoom_.has_value(); }
    const std::optional<ZoomWindow>& zoom() const { return zoom_; }
    void zoomTo(const ZoomWindow& window);
    void undoZoom();

    // Design equality: every setting and series setting, not the points, not the zoom.
    bool sameDesign(const Chart& other) const;

    // Heard after every change, e.g. to schedule a repaint, by every listener until its handle
    // goes. A copy or an assignment keeps this chart's listeners and takes none of the other's.
    [[nodiscard]] db::Subscription onEdited(std::function<void()> listener);
    void changed();

private:
    void copyFrom(const Chart& other);

    QString name_;
    Title title_;
    Legend legend_;
    Axis leftAxis_;
    Axis bottomAxis_;
    QColor backColour_ = Qt::white;
    QColor backWallColour_;
    Gradient gradient_;
    bool frameVisible_ = true;
    LinePen zoomPen_;
    PrintMargins printMargins_;
    std::vector<std::unique_ptr<Series>> series_;
    std::optional<ZoomWindow> zoom_;
    db::EventListeners<> changeListeners_;
};

} // namespace chart
