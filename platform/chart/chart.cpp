/*
 * A Chart holds chart settings and owns its Series through unique_ptr. Each series keeps an owner_
 * pointer back to its chart. Each setter stores only a different value, then calls changed(); a
 * series passes that on to its owner, and the chart fires every subscribed listener. Copies are
 * deep: every series is cloned and pointed at the new chart, while listeners stay with the chart
 * they were subscribed to. The free functions map date-times to the X of a date-time axis and
 * back.
 */
#include "platform/chart/chart.h"

#include <cmath>
#include <stdexcept>

namespace chart {

// The date and time are taken as the QDateTime holds them, with no zone conversion. Noon on a day
// is its Julian day plus 0.5.
double dateTimeToX(const QDateTime& when) {
    const QTime t = when.time();
    return double(when.date().toJulianDay()) + t.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime xToDateTime(double x) {
    const double day = std::floor(x);
    // For x = day + 0.25 the fraction gives 21600000 ms, which is 06:00. floor keeps the day part
    // right for negative x as well.
    qint64 msecs = qint64(std::llround((x - day) * 86400000.0));
    QDate date = QDate::fromJulianDay(qint64(day));
    if (msecs >= 86400000) { // rounding reached the next midnight
        date = date.addDays(1);
        msecs = 0;
    }
    // A day and a time of day with no zone, as the tables hold them: every time has one X.
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

// ---- Series

Series::Series(SeriesKind kind, QString name) : kind_(kind), name_(std::move(name)) {}

// owner_ keeps its null default here, so the copy stays silent until a Chart adopts it;
// constructing a copy fires no change.
Series::Series(const Series& other) {
    copyValues(other);
}

Series& Series::operator=(const Series& other) {
    if (this != &other) {
        // The target keeps its own owner_, and changed() tells that chart.
        copyValues(other);
        changed();
    }
    return *this;
}

void Series::copyValues(const Series& o) { // everything but the owner
    kind_ = o.kind_;
    name_ = o.name_;
    title_ = o.title_;
    colour_ = o.colour_;
    active_ = o.active_;
    showInLegend_ = o.showInLegend_;
    barWidthPercent_ = o.barWidthPercent_;
    marks_ = o.marks_;
    pointer_ = o.pointer_;
    linePen_ = o.linePen_;
    gauge_ = o.gauge_;
    points_ = o.points_;
}

// A series with no owner changes without telling anyone.
void Series::changed() {
    if (owner_) owner_->changed();
}

// An equal value returns early, so setting a value again never fires listeners.
#define PELMO_SERIES_SETTER(Name, Type, member)                                                              \
    void Series::Name(Type value) {                                                                          \
        if (member == value) return;                                                                         \
        member = value;                                                                                      \
        changed();                                                                                           \
    }
PELMO_SERIES_SETTER(setKind, SeriesKind, kind_)
PELMO_SERIES_SETTER(setName, const QString&, name_)
PELMO_SERIES_SETTER(setTitle, const QString&, title_)
PELMO_SERIES_SETTER(setColour, const QColor&, colour_)
PELMO_SERIES_SETTER(setActive, bool, active_)
PELMO_SERIES_SETTER(setShowInLegend, bool, showInLegend_)
PELMO_SERIES_SETTER(setBarWidthPercent, int, barWidthPercent_)
PELMO_SERIES_SETTER(setMarks, const Marks&, marks_)
PELMO_SERIES_SETTER(setPointer, const Pointer&, pointer_)
PELMO_SERIES_SETTER(setLinePen, const LinePen&, linePen_)
PELMO_SERIES_SETTER(setGauge, const Gauge&, gauge_)
#undef PELMO_SERIES_SETTER

void Series::setMarksVisible(bool visible) {
    // The rest of marks_ is kept, and setMarks skips the notice when visibility is already as
    // asked.
    Marks m = marks_;
    m.visible = visible;
    setMarks(m);
}

void Series::clear() {
    // Clearing an empty series fires nothing.
    if (points_.empty()) return;
    points_.clear();
    changed();
}

void Series::setPoints(std::vector<Point> points) {
    if (points == points_) return;
    points_ = std::move(points);
    changed();
}

void Series::add(double y, const QString& label, const QColor& colour) {
    // X is the current count, so the first point gets 0 and the third gets 2, whatever X values
    // addXY has given before.
    addXY(double(points_.size()), y, label, colour);
}

void Series::addNull(const QString& label) {
    addNullXY(double(points_.size()), label);
}

// Each added point fires its own change, even when it repeats an existing point.
void Series::addXY(double x, double y, const QString& label, const QColor& colour) {
    points_.push_back(Point{x, y, label, colour});
    changed();
}

void Series::addNullXY(double x, const QString& label) {
    // The invalid colour makes pointColour fall back to the series' colour.
    points_.push_back(Point{x, std::nullopt, label, QColor()});
    changed();
}

QColor Series::pointColour(int index) const {
    // at() throws std::out_of_range for an index outside the points.
    const QColor& own = points_.at(size_t(index)).colour;
    return own.isValid() ? own : colour_;
}

bool Series::sameDesign(const Series& o) const {
    return kind_ == o.kind_ && name_ == o.name_ && title_ == o.title_ && colour_ == o.colour_ &&
           active_ == o.active_ && showInLegend_ == o.showInLegend_ &&
           barWidthPercent_ == o.barWidthPercent_ && marks_ == o.marks_ && pointer_ == o.pointer_ &&
           linePen_ == o.linePen_ && gauge_ == o.gauge_;
}

// ---- Chart

Chart::Chart() {
    title_.font = QFont(QStringLiteral("Liberation Sans"), 10);
    // Only the title font and the zoom pen colour differ from the member defaults.
    zoomPen_.colour = Qt::black;
}

// Members start from their defaults, so changeListeners_ is empty and copyFrom never fills it.
Chart::Chart(const Chart& other) {
    copyFrom(other);
}

Chart& Chart::operator=(const Chart& other) {
    if (this != &other) {
        copyFrom(other);
        changed();
    }
    return *this;
}

Chart::~Chart() = default;

// The zoom is copied even though sameDesign ignores it.
void Chart::copyFrom(const Chart& o) {
    name_ = o.name_;
    title_ = o.title_;
    legend_ = o.legend_;
    leftAxis_ = o.leftAxis_;
    bottomAxis_ = o.bottomAxis_;
    backColour_ = o.backColour_;
    backWallColour_ = o.backWallColour_;
    gradient_ = o.gradient_;
    frameVisible_ = o.frameVisible_;
    zoomPen_ = o.zoomPen_;
    printMargins_ = o.printMargins_;
    zoom_ = o.zoom_;
    // The old series are destroyed here, so references to them no longer point to live series.
    series_.clear();
    for (const auto& s : o.series_) {
        auto copy = std::make_unique<Series>(*s);
        // Each clone reports to this chart, not to the one it was copied from.
        copy->owner_ = this;
        series_.push_back(std::move(copy));
    }
}

#define PELMO_CHART_SETTER(Name, Type, member)                                                               \
    void Chart::Name(Type value) {                                                                           \
        if (member == value) return;                                                                         \
        member = value;                                                                                      \
        changed();                                                                                           \
    }
PELMO_CHART_SETTER(setName, const QString&, name_)
PELMO_CHART_SETTER(setTitle, const Title&, title_)
PELMO_CHART_SETTER(setLegend, const Legend&, legend_)
PELMO_CHART_SETTER(setLeftAxis, const Axis&, leftAxis_)
PELMO_CHART_SETTER(setBottomAxis, const Axis&, bottomAxis_)
PELMO_CHART_SETTER(setBackColour, const QColor&, backColour_)
PELMO_CHART_SETTER(setBackWallColour, const QColor&, backWallColour_)
PELMO_CHART_SETTER(setGradient, const Gradient&, gradient_)
PELMO_CHART_SETTER(setFrameVisible, bool, frameVisible_)
PELMO_CHART_SETTER(setZoomPen, const LinePen&, zoomPen_)
PELMO_CHART_SETTER(setPrintMargins, const PrintMargins&, printMargins_)
#undef PELMO_CHART_SETTER

void Chart::setTitleText(const QString& line) {
    Title t = title_;
    t.text = QStringList{line};
    setTitle(t);
}

Series& Chart::series(int index) {
    // Throws std::out_of_range naming the chart and the index, for example "chart 'Weights' has no
    // series 3".
    if (index < 0 || index >= seriesCount())
        throw std::out_of_range("chart '" + name_.toStdString() + "' has no series " + std::to_string(index));
    return *series_[size_t(index)];
}

const Series& Chart::series(int index) const {
    // The const overload borrows the non-const range check; nothing is modified.
    return const_cast<Chart*>(this)->series(index);
}

Series* Chart::findSeries(const QString& name) {
    // When names repeat, the first match in list order is returned.
    for (auto& s : series_)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
    return nullptr;
}

Series& Chart::addSeries(SeriesKind kind, const QString& name) {
    // The temporary is copied again by the overload below, and the reference points at that stored
    // copy.
    return addSeries(Series(kind, name));
}

Series& Chart::addSeries(const Series& series) {
    // The argument is copied, so later changes to it do not reach the chart.
    auto copy = std::make_unique<Series>(series);
    copy->owner_ = this;
    series_.push_back(std::move(copy));
    changed();
    return *series_.back();
}

void Chart::removeSeries(int index) {
    (void)series(index); // range check
    series_.erase(series_.begin() + index);
    changed();
}

void Chart::exchangeSeries(int a, int b) {
    // at() throws before anything moves. Swapping the unique_ptrs keeps each Series& on the same
    // series at its new position.
    std::swap(series_.at(size_t(a)), series_.at(size_t(b)));
    changed();
}

void Chart::clearSeries() {
    // This notifies even when there were no series, unlike Series::clear.
    series_.clear();
    changed();
}

void Chart::zoomTo(const ZoomWindow& window) {
    // The zoom is stored and announced even when it equals the current window.
    zoom_ = window;
    changed();
}

void Chart::undoZoom() {
    // Undoing when not zoomed fires nothing.
    if (!zoom_) return;
    zoom_.reset();
    changed();
}

bool Chart::sameDesign(const Chart& o) const {
    // The counts are compared first, so the loop below can index o.series_ with i.
    if (!(name_ == o.name_ && title_ == o.title_ && legend_ == o.legend_ && leftAxis_ == o.leftAxis_ &&
          bottomAxis_ == o.bottomAxis_ && backColour_ == o.backColour_ &&
          backWallColour_ == o.backWallColour_ && gradient_ == o.gradient_ &&
          frameVisible_ == o.frameVisible_ && zoomPen_ == o.zoomPen_ && printMargins_ == o.printMargins_ &&
          series_.size() == o.series_.size()))
        return false;
    for (size_t i = 0; i < series_.size(); ++i)
        if (!series_[i]->sameDesign(*o.series_[i])) return false;
    return true;
}

db::Subscription Chart::onEdited(std::function<void()> listener) {
    // Listeners hear changes only while the returned Subscription is held.
    return changeListeners_.subscribe(std::move(listener));
}

void Chart::changed() {
    // Series changes arrive here through Series::changed, as do the chart's own changes.
    changeListeners_();
}

} // namespace chart
