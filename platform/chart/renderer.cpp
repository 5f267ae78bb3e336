#include "platform/chart/renderer.h"

#include "platform/chart/chart.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/formats.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>

namespace chart {

using pelmo::ui::Formats;

namespace {

constexpr double kPad = 6;
constexpr double kTick = 4;
constexpr double kSwatch = 10;
const QColor kMarksBack(255, 255, 225);
const QColor kGrid(220, 220, 220);

QFont pixelFont(QFont font) { // everything is laid out in 96 dpi pixels, printing scales it
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    return font;
}

QFont labelFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    return f;
}

// The pen of an outline a pixel wide at 96 dpi. Drawn a little wider than one device pixel (the
// preview at its page width draws a chart at some 120 dpi), every outline of a slice or a bar goes
// through the general stroker, at about three times the cost of one of a device pixel, for a line
// no eye tells from it: such an outline is drawn one device pixel wide. Printed, the line keeps
// its width.
QPen outlinePen(const QPainter& painter, const QColor& colour) {
    const QTransform& t = painter.deviceTransform();
    const double device = std::sqrt(std::fabs(t.determinant()));
    if (device > 1 && device < 1.5) return QPen(colour, 1 / device);
    return QPen(colour, 1);
}

bool isBarKind(SeriesKind k) {
    return k == SeriesKind::Bar || k == SeriesKind::HorizBar;
}

std::vector<const Series*> activeSeries(const Chart& chart) {
    std::vector<const Series*> out;
    for (int i = 0; i < chart.seriesCount(); ++i)
        if (chart.series(i).isActive()) out.push_back(&chart.series(i));
    return out;
}

QString markText(const Series& s, const Point& p, double total) {
    const Marks& m = s.marks();
    const QString value = Formats::number(*p.y, m.valueFormat);
    const QString percent = Formats::number(total != 0 ? *p.y * 100.0 / total : 0, m.percentFormat);
    switch (m.style) {
    case MarksStyle::Value:
        return value;
    case MarksStyle::Percent:
        return percent;
    case MarksStyle::Label:
        return p.label.isEmpty() ? value : p.label;
    case MarksStyle::LabelValue:
        return p.label.isEmpty() ? value : p.label + u' ' + value;
    case MarksStyle::LabelPercent:
        return p.label.isEmpty() ? percent : p.label + u' ' + percent;
    }
    return value;
}

double seriesTotal(const Series& s) {
    double total = 0;
    for (const Point& p : s.points())
        if (p.y) total += std::fabs(*p.y);
    return total;
}

// The room between a callout's anchor and its box.
constexpr double kMarkGap = 3;

QSizeF markSize(const QFontMetricsF& fm, const QString& text) {
    return {fm.horizontalAdvance(text) + 6, fm.height() + 2};
}

// Where a callout goes: its anchor at the middle of the given edge side, moved inside `bounds`
// when that is given and the callout would reach past it.
QRectF markBox(const QFontMetricsF& fm, const QString& text, QPointF anchor, Qt::Alignment side,
               const QRectF& bounds = {}) {
    const QSizeF size = markSize(fm, text);
    QRectF box(QPointF(), size);
    if (side & Qt::AlignLeft)
        box.moveCenter(anchor + QPointF(size.width() / 2 + kMarkGap, 0));
    else if (side & Qt::AlignRight)
        box.moveCenter(anchor - QPointF(size.width() / 2 + kMarkGap, 0));
    else
        box.moveCenter(anchor - QPointF(0, size.height() / 2 + kMarkGap));
    if (!bounds.isEmpty()) {
        box.moveLeft(std::max(bounds.left(), std::min(box.left(), bounds.right() - box.width())));
        box.moveTop(std::max(bounds.top(), std::min(box.top(), bounds.bottom() - box.height())));
    }
    return box;
}

void paintMark(QPainter& painter, const QRectF& box, const QString& text) {
    painter.setPen(outlinePen(painter, Qt::black));
    painter.setBrush(kMarksBack);
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}

// A callout drawn where markBox() puts it. Returns the callout's box.
QRectF drawMark(QPainter& painter, const QString& text, QPointF anchor, Qt::Alignment side,
                const QRectF& bounds = {}) {
    const QRectF box = markBox(QFontMetricsF(painter.font()), text, anchor, side, bounds);
    paintMark(painter, box, text);
    return box;
}

// Moves the boxes of one column of callouts, given from top to bottom as they should read, up or
// down as little as lets each clear the one before it by a pixel, all between `top` and `bottom`.
// False when the column is taller than that room.
bool stackColumn(const std::vector<QRectF*>& column, double top, double bottom) {
    constexpr double apart = 1;
    double below = top;
    for (QRectF* box : column) {
        box->moveTop(std::max(box->top(), below));
        below = box->bottom() + apart;
    }
    double above = bottom;
    for (auto it = column.rbegin(); it != column.rend(); ++it) {
        (*it)->moveBottom(std::min((*it)->bottom(), above));
        above = (*it)->top() - apart;
    }
    return above + apart >= top - 1e-9;
}

// The radius round its point that a marker covers whole (its outline aside).
double pointerCovers(const Pointer& pointer) {
    const double hw = pointer.horizSize, hh = pointer.vertSize;
    if (hw <= 0 || hh <= 0) return 0;
    switch (pointer.style) {
    case PointStyle::Circle:
    case PointStyle::Square: return std::min(hw, hh);
    case PointStyle::Diamond: return hw * hh / std::hypot(hw, hh);
    case PointStyle::Triangle:
    case PointStyle::DownTriangle: return std::min(hh, hw * hh / std::hypot(hw, 2 * hh));
    case PointStyle::RightTriangle: return std::min(hw, hw * hh / std::hypot(hh, 2 * hw));
    case PointStyle::Star:
    case PointStyle::Cross:
    case PointStyle::DiagonalCross: break;
    }
    return 0;
}

void drawPointer(QPainter& painter, PointStyle style, QPointF c, double hw, double hh) {
    QPolygonF poly;
    switch (style) {
    case PointStyle::Circle:
        painter.drawEllipse(c, hw, hh);
        return;
    case PointStyle::Square:
        painter.drawRect(QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh));
        return;
    case PointStyle::Triangle:
        poly << QPointF(c.x(), c.y() - hh) << QPointF(c.x() + hw, c.y() + hh)
             << QPointF(c.x() - hw, c.y() + hh);
        break;
    case PointStyle::DownTriangle:
        poly << QPointF(c.x(), c.y() + hh) << QPointF(c.x() + hw, c.y() - hh)
             << QPointF(c.x() - hw, c.y() - hh);
        break;
    case PointStyle::RightTriangle:
        poly << QPointF(c.x() + hw, c.y()) << QPointF(c.x() - hw, c.y() - hh)
             << QPointF(c.x() - hw, c.y() + hh);
        break;
    case PointStyle::Diamond:
        poly << QPointF(c.x(), c.y() - hh) << QPointF(c.x() + hw, c.y()) << QPointF(c.x(), c.y() + hh)
             << QPointF(c.x() - hw, c.y());
        break;
    case PointStyle::Star:
        for (int i = 0; i < 10; ++i) {
            const double a = M_PI / 5 * i - M_PI / 2;
            const double r = i % 2 == 0 ? 1.0 : 0.45;
            poly << QPointF(c.x() + std::cos(a) * hw * r, c.y() + std::sin(a) * hh * r);
        }
        break;
    case PointStyle::Cross:
        painter.drawLine(QPointF(c.x() - hw, c.y()), QPointF(c.x() + hw, c.y()));
        painter.drawLine(QPointF(c.x(), c.y() - hh), QPointF(c.x(), c.y() + hh));
        return;
    case PointStyle::DiagonalCross:
        painter.drawLine(QPointF(c.x() - hw, c.y() - hh), QPointF(c.x() + hw, c.y() + hh));
        painter.drawLine(QPointF(c.x() - hw, c.y() + hh), QPointF(c.x() + hw, c.y() - hh));
        return;
    }
    painter.drawPolygon(poly);
}

// ---- axes

struct Tick {
    double value;
    QString text;
};

double niceStep(double range, int wanted) {
    if (range <= 0 || wanted <= 0) return 1;
    const double raw = range / wanted;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= f * mag) return f * mag;
    return 10 * mag;
}

double dateStep(double range, int wanted) { // in days
    static const double steps[] = {1.0 / 1440, 5.0 / 1440, 15.0 / 1440, 1.0 / 24, 3.0 / 24, 6.0 / 24,
                                   12.0 / 24,  1,          2,           7,        14,       30,
                                   61,         91,         182,         365};
    for (double s : steps)
        if (range / s <= wanted) return s;
    return 365 * std::ceil(range / 365 / wanted);
}

double labelStep(const Axis& axis, double lo, double hi, double lengthPx, double labelPx) {
    const int wanted = std::max(1, int(lengthPx / std::max(labelPx, 1.0)));
    double step = axis.dateTime ? dateStep(hi - lo, wanted) : niceStep(hi - lo, wanted);
    if (axis.increment > 0) { // the asked increment, thinned out when labels would overlap
        // The fewest increments whose labels do not crowd: counted rather than added one at a
        // time, as an increment far smaller than the range would take ages to add up to it.
        const double most = wanted * 1.5;
        double times = std::max(1.0, std::ceil((hi - lo) / axis.increment / most));
        // The division rounds: one increment fewer may do, or one more be needed.
        if (times > 1 && (hi - lo) / ((times - 1) * axis.increment) <= most)
            times -= 1;
        else if ((hi - lo) / (times * axis.increment) > most)
            times += 1;
        step = times * axis.increment;
    }
    return step;
}

std::vector<Tick> valueTicks(const Axis& axis, double lo, double hi, double lengthPx, double labelPx) {
    std::vector<Tick> ticks;
    if (!(hi > lo)) return ticks;
    const double step = labelStep(axis, lo, hi, lengthPx, labelPx);
    const double first = std::ceil(lo / step - 1e-9) * step;
    for (double v = first; v <= hi + step * 1e-9 && ticks.size() < 1000; v += step) {
        const double value = std::fabs(v) < step * 1e-9 ? 0 : v;
        ticks.push_back({value, axis.dateTime ? Formats::dateTime(xToDateTime(value), axis.dateTimeFormat)
                                              : Formats::number(value, axis.valueFormat)});
    }
    return ticks;
}

QSizeF labelExtent(const QFontMetricsF& fm, const QString& text, int angle) { // width, height as drawn
    const double w = fm.horizontalAdvance(text), h = fm.height();
    const double a = angle * M_PI / 180;
    return {std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a)),
            std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a))};
}

void drawLabel(QPainter& painter, const QString& text, QPointF at, int angle, Qt::Alignment anchor) {
    const QFontMetricsF fm(painter.font());
    const QSizeF ext = labelExtent(fm, text, angle);
    QPointF centre = at;
    if (anchor & Qt::AlignTop) centre.ry() += ext.height() / 2;
    if (anchor & Qt::AlignRight) centre.rx() -= ext.width() / 2;
    painter.save();
    painter.translate(centre);
    painter.rotate(-angle);
    const double w = fm.horizontalAdvance(text);
    painter.drawText(QRectF(-w / 2 - 1, -fm.height() / 2, w + 2, fm.height()), Qt::AlignCenter, text);
    painter.restore();
}

// ---- the parts of a chart

struct CartesianData {
    bool horizontal = false; // horizontal bars: categories up the left axis, values along the bottom
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool any = false;
    bool anyY = false;      // some point has a value
    bool barOrigin = false; // bars are drawn from 0, which the value range then holds
    std::map<double, QString> categories; // x -> label, when the category axis shows point labels
    double slot = 1;                      // distance between neighbouring x values
};

// The ranges the points span. A bar series without a value takes no part in the value range: its
// origin 0 would otherwise squash the curves of the others.
CartesianData collect(const std::vector<const Series*>& series) {
    CartesianData d;
    bool bars = false, anyY = false;
    double minGap = 0;
    for (const Series* s : series) {
        if (s->kind() == SeriesKind::HorizBar) d.horizontal = true;
        const auto& points = s->points();
        if (isBarKind(s->kind()) &&
            std::any_of(points.begin(), points.end(), [](const Point& p) { return !p.isNull(); }))
            bars = true;
        std::vector<double> xs;
        for (const Point& p : s->points()) {
            if (!d.any) d.xMin = d.xMax = p.x;
            d.any = true;
            d.xMin = std::min(d.xMin, p.x);
            d.xMax = std::max(d.xMax, p.x);
            xs.push_back(p.x);
            if (!p.label.isEmpty() && !d.categories.count(p.x)) d.categories[p.x] = p.label;
            if (p.y) {
                if (!anyY) d.yMin = d.yMax = *p.y;
                anyY = true;
                d.yMin = std::min(d.yMin, *p.y);
                d.yMax = std::max(d.yMax, *p.y);
            }
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 1; i < xs.size(); ++i)
            if (xs[i] > xs[i - 1] && (minGap == 0 || xs[i] - xs[i - 1] < minGap)) minGap = xs[i] - xs[i - 1];
    }
    d.slot = minGap > 0 ? minGap : 1;
    if (bars || d.xMin == d.xMax) {
        d.xMin -= d.slot / 2;
        d.xMax += d.slot / 2;
    }
    d.anyY = anyY;
    d.barOrigin = bars;
    if (bars) {
        d.yMin = std::min(d.yMin, 0.0);
        d.yMax = std::max(d.yMax, 0.0);
    }
    if (d.yMin == d.yMax) {
        d.yMin -= d.yMin == 0 ? 0 : 1;
        d.yMax += 1;
    }
    return d;
}

struct Painter {
    const Chart& chart;
    QPainter& p;
    Layout layout;

    QRectF drawTitle(QRectF area) {
        const Title& t = chart.title();
        if (!t.visible || t.text.isEmpty() || t.text.join(QString()).trimmed().isEmpty()) return area;
        p.setFont(pixelFont(t.font));
        p.setPen(t.colour);
        const QFontMetricsF fm(p.font());
        double y = t.customPosition ? area.top() + t.position.y() : area.top() + kPad;
        for (const QString& line : t.text) {
            if (t.customPosition)
                p.drawText(QPointF(area.left() + t.position.x(), y + fm.ascent()), line);
            else
                p.drawText(QRectF(area.left(), y, area.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                           line);
            y += fm.height();
        }
        // A title at its own position still keeps its lines' room free of the plot.
        area.setTop(t.customPosition ? std::max(area.top(), y) : y);
        return area;
    }

    QRectF drawLegend(QRectF area, const std::vector<const Series*>& active) {
        const Legend& lg = chart.legend();
        if (!lg.visible) return area;
        struct Item {
            int series, point;
            QString text;
            QColor colour;
            bool checked;
        };
        std::vector<Item> items;
        const Series* pie =
            !active.empty() && active.front()->kind() == SeriesKind::Pie ? active.front() : nullptr;
        if (pie) {
            for (int i = 0; i < chart.seriesCount(); ++i)
                if (&chart.series(i) == pie)
                    for (int j = 0; j < pie->count(); ++j)
                        if (!pie->points()[size_t(j)].isNull())
                            items.push_back(
                                {i, j, pie->points()[size_t(j)].label, pie->pointColour(j), true});
        } else {
            for (int i = 0; i < chart.seriesCount(); ++i) {
                const Series& s = chart.series(i);
                if (s.showInLegend() && s.kind() != SeriesKind::Gauge)
                    items.push_back({i, -1, s.legendText(), s.colour(), s.isActive()});
            }
        }
        if (items.empty()) return area;
        p.setFont(labelFont());
        const QFontMetricsF fm(p.font());
        const bool checks = lg.checkBoxes && !pie;
        const double lead = (checks ? kSwatch + 4 : 0) + kSwatch + 4;
        const double rowH = std::max(fm.height(), kSwatch) + 2;
        std::vector<QRectF> boxes;
        const bool vertical = lg.position == LegendPosition::Right || lg.position == LegendPosition::Left;
        if (vertical) {
            double w = 0;
            for (const Item& it : items)
                w = std::max(w, lead + fm.horizontalAdvance(it.text));
            w = std::min(w + 2 * kPad, area.width() / 2);
            const double x = lg.position == LegendPosition::Right ? area.right() - w : area.left();
            double y = area.top() + kPad;
            for (size_t i = 0; i < items.size(); ++i, y += rowH)
                boxes.emplace_back(x + kPad, y, w - 2 * kPad, rowH);
            if (lg.position == LegendPosition::Right)
                area.setRight(x);
            else
                area.setLeft(x + w);
        } else {
            double x = area.left() + kPad, rows = 1;
            std::vector<std::pair<double, double>> pos;
            for (const Item& it : items) {
                const double w = lead + fm.horizontalAdvance(it.text) + 2 * kPad;
                if (x + w > area.right() && x > area.left() + kPad) {
                    x = area.left() + kPad;
                    ++rows;
                }
                pos.emplace_back(x, rows - 1);
                boxes.emplace_back(x, 0, w, rowH);
                x += w;
            }
            const double h = rows * rowH + 2 * kPad;
            const double top = lg.position == LegendPosition::Bottom ? area.bottom() - h : area.top();
            for (size_t i = 0; i < boxes.size(); ++i)
                boxes[i].moveTop(top + kPad + pos[i].second * rowH);
            if (lg.position == LegendPosition::Bottom)
                area.setBottom(top);
            else
                area.setTop(top + h);
        }
        // A pie of thousands of slices lists them all, most past the chart's edge: the rows the
        // chart's clip would hide are laid out but not drawn (into a PDF each would still be written).
        const QRectF shown = p.clipBoundingRect();
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            const QRectF box = boxes[i];
            if (!shown.isEmpty() && !shown.intersects(box)) {
                layout.legend.push_back({it.series, it.point, box, {}});
                continue;
            }
            double x = box.left();
            const double midY = box.center().y();
            QRectF check;
            p.setPen(outlinePen(p, Qt::black));
            if (checks) {
                check = QRectF(x, midY - kSwatch / 2, kSwatch, kSwatch);
                p.setBrush(Qt::white);
                p.drawRect(check);
                if (it.checked) {
                    p.drawLine(QPointF(check.left() + 2, midY),
                               QPointF(check.center().x(), check.bottom() - 2));
                    p.drawLine(QPointF(check.center().x(), check.bottom() - 2),
                               QPointF(check.right() - 2, check.top() + 2));
                }
                x += kSwatch + 4;
            }
            p.setBrush(it.colour);
            p.drawRect(QRectF(x, midY - kSwatch / 2, kSwatch, kSwatch));
            x += kSwatch + 4;
            p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       it.text);
            layout.legend.push_back({it.series, it.point, box, check});
        }
        return area;
    }

    void drawCartesian(QRectF area, const std::vector<const Series*>& series) {
        const CartesianData d = collect(series);
        layout.cartesian = true;
        const Axis& hAxis = chart.bottomAxis();
        const Axis& vAxis = chart.leftAxis();
        // Horizontal bars put the X values on the vertical axis.
        double hMin = d.horizontal ? d.yMin : d.xMin, hMax = d.horizontal ? d.yMax : d.xMax;
        double vMin = d.horizontal ? d.xMin : d.yMin, vMax = d.horizontal ? d.xMax : d.yMax;
        if (!hAxis.automatic) hMin = hAxis.minimum, hMax = hAxis.maximum;
        if (!vAxis.automatic) vMin = vAxis.minimum, vMax = vAxis.maximum;
        if (chart.zoom()) {
            const ZoomWindow& z = *chart.zoom();
            hMin = z.hMin, hMax = z.hMax, vMin = z.vMin, vMax = z.vMax;
        }
        if (!(hMax > hMin)) hMax = hMin + 1;
        if (!(vMax > vMin)) vMax = vMin + 1;
        layout.hMin = hMin, layout.hMax = hMax, layout.vMin = vMin, layout.vMax = vMax;

        p.setFont(labelFont());
        const QFontMetricsF fm(p.font());
        const Axis& catAxis = d.horizontal ? vAxis : hAxis;
        const bool catLabels =
            catAxis.labels == AxisLabels::PointLabels ||
            (catAxis.labels == AxisLabels::Auto && !catAxis.dateTime && !d.categories.empty());
        auto ticksFor = [&](const Axis& axis, bool isCategory, double lo, double hi, double length,
                            double labelPx) {
            std::vector<Tick> ticks;
            if (!axis.visible) return ticks;
            if (isCategory && catLabels) {
                for (const auto& [x, label] : d.categories)
                    if (x >= lo - 1e-9 && x <= hi + 1e-9) ticks.push_back({x, label});
                const size_t room = size_t(std::max(1.0, length / labelPx)); // thin out what cannot fit
                if (ticks.size() > room) {
                    std::vector<Tick> kept;
                    const size_t every = (ticks.size() + room - 1) / room;
                    for (size_t i = 0; i < ticks.size(); i += every)
                        kept.push_back(ticks[i]);
                    ticks = kept;
                }
                return ticks;
            }
            return valueTicks(axis, lo, hi, length, labelPx);
        };
        // The vertical labels decide the left margin, the horizontal ones the bottom margin.
        const double titleH = fm.height() + 2;
        QRectF plot = area.adjusted(kPad, kPad, -kPad - 8, -kPad);
        // Room for the marks beyond the largest values, which would otherwise be cut off: beside
        // horizontal bars the widest callout, above the others a line of text. Only the former
        // needs the callouts' texts, each formatted again as it is drawn.
        bool anyMark = false;
        double markW = 0;
        for (const Series* s : series) {
            if (!s->marks().visible) continue;
            const double total = seriesTotal(*s);
            for (const Point& pt : s->points()) {
                if (pt.isNull()) continue;
                anyMark = true;
                if (!d.horizontal) break;
                markW = std::max(markW, fm.horizontalAdvance(markText(*s, pt, total)) + 12);
            }
        }
        if (anyMark && d.horizontal)
            plot.setRight(plot.right() - std::min(markW, area.width() / 3));
        else if (anyMark)
            plot.setTop(plot.top() + fm.height() + 8);
        if (!hAxis.title.isEmpty()) plot.setBottom(plot.bottom() - titleH);
        if (!vAxis.title.isEmpty()) plot.setLeft(plot.left() + titleH);
        const double vLabelPx = d.horizontal && catLabels ? fm.height() : fm.height() * 2.5;
        // An automatic value axis ends a good part of a label step beyond the highest and the lowest
        // value, at a label, without crossing 0 for it: a point on the plot's edge is cut in half and
        // loses its callout, and the label above it is missing.
        if (vAxis.automatic && !chart.zoom() && !d.horizontal && !vAxis.dateTime && d.anyY) {
            const double length = plot.height() - 3 * fm.height();
            for (int i = 0; i < 3; ++i) {
                const double step = labelStep(vAxis, vMin, vMax, length, vLabelPx);
                if (!(step > 0)) break;
                vMax = std::ceil((d.yMax + step / 4) / step) * step;
                vMin = std::floor((d.yMin - step / 4) / step) * step;
                if (d.yMin >= 0 && vMin < 0) vMin = 0;
                if (d.barOrigin && d.yMax <= 0 && vMax > 0) vMax = 0;
            }
            layout.vMin = vMin, layout.vMax = vMax;
        }
        std::vector<Tick> vTicks =
            ticksFor(vAxis, d.horizontal, vMin, vMax, plot.height() - 3 * fm.height(), vLabelPx);
        double leftW = 0;
        if (vAxis.labelsVisible)
            for (const Tick& t : vTicks)
                leftW = std::max(leftW, labelExtent(fm, t.text, vAxis.labelAngle).width());
        plot.setLeft(plot.left() + leftW + kTick + 2);
        double sampleW = fm.horizontalAdvance(QStringLiteral("00000000"));
        if (hAxis.dateTime)
            sampleW = fm.horizontalAdvance(
                Formats::dateTime(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), hAxis.dateTimeFormat));
        // A negative bar's callout stands left of the bar's end: the value axis starts early enough
        // for it to stay in the plot instead of covering the names on the left axis.
        if (d.horizontal && markW > 0 && d.yMin < 0 && hAxis.automatic && !chart.zoom() && plot.width() > 0) {
            const double share = std::min(markW / plot.width(), 0.45);
            hMin = std::min(hMin, (d.yMin - share * hMax) / (1 - share));
            layout.hMin = hMin;
        }
        const double hLabelPx = (hAxis.labelAngle % 180 != 0 ? fm.height() : sampleW) * 1.4;
        std::vector<Tick> hTicks = ticksFor(hAxis, !d.horizontal, hMin, hMax, plot.width(), hLabelPx);
        double bottomH = 0;
        if (hAxis.labelsVisible)
            for (const Tick& t : hTicks)
                bottomH = std::max(bottomH, labelExtent(fm, t.text, hAxis.labelAngle).height());
        plot.setBottom(plot.bottom() - bottomH - kTick - 2);
        if (plot.width() < 10 || plot.height() < 10) return;
        layout.plot = plot;

        auto px = [&](double h) { return plot.left() + (h - hMin) / (hMax - hMin) * plot.width(); };
        auto py = [&](double v) { return plot.bottom() - (v - vMin) / (vMax - vMin) * plot.height(); };

        if (chart.backWallColour().isValid()) p.fillRect(plot, chart.backWallColour());
        // Lines of one pixel on the middle of a pixel, so that they stay sharp wherever a label falls.
        const auto crisp = [](double v) { return std::floor(v) + 0.5; };
        p.setPen(outlinePen(p, kGrid));
        if (hAxis.grid)
            for (const Tick& t : hTicks)
                p.drawLine(QPointF(crisp(px(t.value)), plot.top()), QPointF(crisp(px(t.value)), plot.bottom()));
        if (vAxis.grid)
            for (const Tick& t : vTicks)
                p.drawLine(QPointF(plot.left(), crisp(py(t.value))), QPointF(plot.right(), crisp(py(t.value))));
        p.setPen(outlinePen(p, Qt::black));
        for (const Tick& t : hTicks) {
            const double x = crisp(px(t.value));
            p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + kTick));
            if (hAxis.labelsVisible)
                drawLabel(p, t.text, QPointF(x, plot.bottom() + kTick + 1), hAxis.labelAngle, Qt::AlignTop);
        }
        for (const Tick& t : vTicks) {
            const double y = crisp(py(t.value));
            p.drawLine(QPointF(plot.left() - kTick, y), QPointF(plot.left(), y));
            if (vAxis.labelsVisible)
                drawLabel(p, t.text, QPointF(plot.left() - kTick - 2, y), vAxis.labelAngle, Qt::AlignRight);
        }
        if (!hAxis.title.isEmpty())
            p.drawText(QRectF(plot.left(), area.bottom() - kPad - titleH, plot.width(), titleH),
                       Qt::AlignCenter, hAxis.title);
        if (!vAxis.title.isEmpty())
            drawLabel(p, vAxis.title, QPointF(area.left() + kPad + titleH / 2, plot.center().y()), 90,
                      Qt::AlignCenter);

        // Series, clipped to the plot; marks afterwards so that no bar covers them.
        p.save();
        p.setClipRect(plot.adjusted(-1, -1, 1, 1));
        std::vector<const Series*> bars;
        for (const Series* s : series)
            if (isBarKind(s->kind())) bars.push_back(s);
        auto barRect = [&](const Series* s, const Point& pt) {
            const int n = int(bars.size());
            const int k = int(std::find(bars.begin(), bars.end(), s) - bars.begin());
            const double slotPx =
                d.horizontal ? plot.height() * d.slot / (vMax - vMin) : plot.width() * d.slot / (hMax - hMin);
            const double thick = std::max(1.0, slotPx * s->barWidthPercent() / 100.0 / n);
            const double offset = (k - (n - 1) / 2.0) * thick;
            const double base = std::clamp(0.0, d.horizontal ? hMin : vMin, d.horizontal ? hMax : vMax);
            if (d.horizontal) {
                const double c = py(pt.x) + offset; // the first series on top
                return QRectF(QPointF(px(base), c - thick / 2), QPointF(px(*pt.y), c + thick / 2))
                    .normalized();
            }
            const double c = px(pt.x) + offset;
            return QRectF(QPointF(c - thick / 2, py(*pt.y)), QPointF(c + thick / 2, py(base))).normalized();
        };
        for (const Series* s : series) {
            const auto& pts = s->points();
            if (isBarKind(s->kind())) {
                for (size_t i = 0; i < pts.size(); ++i) {
                    if (pts[i].isNull()) continue;
                    p.setPen(outlinePen(p, s->pointColour(int(i)).darker(140)));
                    p.setBrush(s->pointColour(int(i)));
                    p.drawRect(barRect(s, pts[i]));
                }
                continue;
            }
            const LinePen& lp = s->linePen();
            if (lp.visible) {
                p.setPen(QPen(lp.colour.isValid() ? lp.colour : s->colour(), std::max(1, lp.width)));
                const bool marked = s->kind() == SeriesKind::Line && s->pointer().visible;
                // A line from each point to the next, broken where a point has no value.
                std::vector<QPolygonF> runs(1);
                for (const Point& pt : pts) {
                    if (pt.isNull()) {
                        if (!runs.back().isEmpty()) runs.emplace_back();
                        continue;
                    }
                    runs.back() << QPointF(px(pt.x), py(*pt.y));
                }
                drawPolylines(p, runs, marked ? pointerCovers(s->pointer()) : 0);
            }
            if (s->kind() == SeriesKind::Line && s->pointer().visible) {
                const Pointer& ptr = s->pointer();
                for (size_t i = 0; i < pts.size(); ++i) {
                    if (pts[i].isNull()) continue;
                    p.setPen(outlinePen(p, Qt::black));
                    p.setBrush(s->pointColour(int(i)));
                    drawPointer(p, ptr.style, QPointF(px(pts[i].x), py(*pts[i].y)), ptr.horizSize,
                                ptr.vertSize);
                }
            }
        }
        p.restore();
        p.setFont(labelFont());
        for (const Series* s : series) {
            if (!s->marks().visible) continue;
            const double total = seriesTotal(*s);
            for (const Point& pt : s->points()) {
                if (pt.isNull()) continue;
                if (isBarKind(s->kind())) {
                    const QString text = markText(*s, pt, total);
                    const QRectF r = barRect(s, pt);
                    if (d.horizontal)
                        drawMark(p, text, QPointF(*pt.y < 0 ? r.left() : r.right(), r.center().y()),
                                 *pt.y < 0 ? Qt::AlignRight : Qt::AlignLeft);
                    else
                        drawMark(p, text, QPointF(r.center().x(), r.top()), Qt::AlignBottom);
                } else {
                    // A line's point off the plot (zoomed out of it) has no callout: its text is
                    // not made.
                    const QPointF at(px(pt.x), py(*pt.y) - s->pointer().vertSize);
                    if (plot.contains(at)) drawMark(p, markText(*s, pt, total), at, Qt::AlignBottom);
                }
            }
        }
        if (chart.frameVisible()) {
            p.setPen(outlinePen(p, Qt::black));
            p.setBrush(Qt::NoBrush);
            p.drawRect(plot);
        }
    }

    void drawPie(QRectF area, const Series& s) {
        p.setFont(labelFont());
        const QFontMetricsF fm(p.font());
        const double total = seriesTotal(s);
        constexpr double lead = 12; // the line from the rim to a callout
        // In a narrow place the callouts would leave a dot of a pie: it keeps two fifths of the
        // area's shorter side and the callouts overlap its rim instead.
        const double smallest = std::max(10.0, 0.4 * std::min(area.width(), area.height()));
        double side = std::min(area.width() - 2 * fm.horizontalAdvance(QStringLiteral("000000000")),
                               area.height() - 4 * fm.height());
        struct Slice {
            int point;
            double start, span;
            QString text;
            QPointF dir; // from the centre through the middle of the slice
        };
        std::vector<Slice> slices;
        double start = 90; // twelve o'clock, slices clockwise
        for (int i = 0; total > 0 && i < s.count(); ++i) {
            const Point& pt = s.points()[size_t(i)];
            if (pt.isNull() || *pt.y <= 0) continue;
            const double span = *pt.y / total * 360;
            const double mid = (start - span / 2) * M_PI / 180;
            slices.push_back({i, start, span, s.marks().visible ? markText(s, pt, total) : QString(),
                              QPointF(std::cos(mid), -std::sin(mid))});
            start -= span;
        }
        // Each callout sits beside its slice inside the area, clear of its edges (a chart at a
        // window's edge would have its callout touch the window's frame): the pie gets no larger
        // than lets the widest of them fit on its side, down to a smallest pie, after which
        // callouts move inward.
        const QRectF room = area.adjusted(kPad, kPad, -kPad, -kPad);
        for (const Slice& m : slices) {
            if (m.text.isEmpty()) continue;
            const QSizeF box = markSize(fm, m.text);
            const double dx = std::fabs(m.dir.x()), dy = std::fabs(m.dir.y());
            if (dx > 1e-6) side = std::min(side, 2 * ((room.width() / 2 - kMarkGap - box.width()) / dx - lead));
            if (dy > 1e-6) side = std::min(side, 2 * ((room.height() / 2 - box.height() / 2) / dy - lead));
        }
        side = std::max(side, std::min(smallest, std::min(area.width(), area.height())));
        if (side < smallest) return;
        QRectF pie(0, 0, side, side);
        pie.moveCenter(area.center());
        layout.plot = pie;
        for (const Slice& m : slices) {
            p.setPen(outlinePen(p, Qt::black));
            p.setBrush(s.pointColour(m.point));
            p.drawPie(pie, int(std::lround(m.start * 16)), -int(std::lround(m.span * 16)));
        }
        const double r = side / 2;
        // Callouts of small slices side by side would cover one another: those right of the
        // centre make one column and those left of it another, each in its slices' order from the
        // top down, and each column is spread so that no callout covers the one above it. Where a
        // callout is wider than its half of the room the two columns would meet, and all make one
        // column, in the order of their places from the top.
        struct Callout {
            const Slice* slice;
            QPointF out; // where the line from the rim ends
            QRectF box;
            bool right;
        };
        std::vector<Callout> callouts;
        for (const Slice& m : slices) {
            if (m.text.isEmpty()) continue;
            const QPointF out = pie.center() + m.dir * (r + lead);
            const bool right = m.dir.x() >= 0;
            callouts.push_back(
                {&m, out, markBox(fm, m.text, out, right ? Qt::AlignLeft : Qt::AlignRight, room), right});
        }
        double leftEdge = room.right(), rightEdge = room.left(); // of the right column, of the left one
        for (const Callout& c : callouts) {
            if (c.right)
                leftEdge = std::min(leftEdge, c.box.left());
            else
                rightEdge = std::max(rightEdge, c.box.right());
        }
        std::vector<std::vector<Callout*>> columns(2);
        for (Callout& c : callouts)
            if (c.right) columns[0].push_back(&c);
        for (auto it = callouts.rbegin(); it != callouts.rend(); ++it)
            if (!it->right) columns[1].push_back(&*it);
        if (rightEdge > leftEdge) {
            columns[0].insert(columns[0].end(), columns[1].begin(), columns[1].end());
            columns.pop_back();
            std::stable_sort(columns[0].begin(), columns[0].end(),
                             [](const Callout* a, const Callout* b) { return a->box.top() < b->box.top(); });
        }
        std::vector<const Callout*> shown;
        for (std::vector<Callout*>& column : columns) {
            // A column taller than the room loses the callouts of its smallest slices.
            for (;;) {
                std::vector<QRectF*> boxes;
                for (Callout* c : column)
                    boxes.push_back(&c->box);
                if (stackColumn(boxes, room.top(), room.bottom()) || column.size() <= 1) break;
                column.erase(
                    std::min_element(column.begin(), column.end(), [](const Callout* a, const Callout* b) {
                        return a->slice->span < b->slice->span;
                    }));
            }
            shown.insert(shown.end(), column.begin(), column.end());
        }
        std::sort(shown.begin(), shown.end(),
                  [](const Callout* a, const Callout* b) { return a->slice < b->slice; });
        p.setPen(outlinePen(p, Qt::black));
        for (const Callout* c : shown) {
            p.drawLine(pie.center() + c->slice->dir * r, c->out);
            // A callout moved off its line's end is joined to it.
            const QPointF joint(c->right ? c->box.left() : c->box.right(),
                                std::clamp(c->out.y(), c->box.top(), c->box.bottom()));
            if (std::fabs(joint.y() - c->out.y()) > 0.5 || std::fabs(joint.x() - c->out.x()) > kMarkGap + 0.5)
                p.drawLine(c->out, joint);
        }
        for (const Callout* c : shown) { // no line crosses a callout
            paintMark(p, c->box, c->slice->text);
            layout.marks.push_back(c->box);
        }
    }

    void drawGauge(QRectF area, const Series& s) {
        const Gauge& g = s.gauge();
        const double side = std::min(area.width(), area.height()) - 2 * kPad;
        if (side < 20) return;
        QRectF dial(0, 0, side, side);
        dial.moveCenter(area.center());
        layout.plot = dial;
        const QPointF c = dial.center();
        const double r = side / 2;
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(dial);
        const double span = g.maximum - g.minimum;
        auto angleOf = [&](double v) { // radians, clockwise from twelve o'clock
            const double f =
                span != 0 ? (std::clamp(v, std::min(g.minimum, g.maximum), std::max(g.minimum, g.maximum)) -
                             g.minimum) /
                                span
                          : 0;
            return (g.rotation + f * g.totalAngle) * M_PI / 180;
        };
        auto at = [&](double angle, double radius) {
            return c + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
        };
        p.setFont(labelFont());
        const QFontMetricsF fm(p.font());
        const double step = niceStep(std::fabs(span), 10);
        const bool fullTurn = std::fabs(g.totalAngle) >= 359.5;
        for (double v = g.minimum; span != 0 && v <= g.maximum + step * 1e-9; v += step) {
            if (fullTurn && v > g.minimum && std::fabs(v - g.maximum) < step * 1e-9)
                break; // shares the minimum's place
            const double a = angleOf(v);
            p.setPen(outlinePen(p, Qt::black));
            p.drawLine(at(a, r), at(a, r - 8));
            const QString text = Formats::number(v, QStringLiteral("0.##"));
            QRectF box(0, 0, fm.horizontalAdvance(text) + 2, fm.height());
            box.moveCenter(at(a, r - 8 - fm.height()));
            p.drawText(box, Qt::AlignCenter, text);
        }
        const Point* value = nullptr;
        for (const Point& pt : s.points())
            if (!pt.isNull()) value = &pt;
        if (value) {
            const double a = angleOf(*value->y);
            const double length = std::max(4.0, r - 8 - s.gauge().handDistance);
            const QColor colour = s.linePen().colour.isValid() ? s.linePen().colour : s.pointColour(0);
            const QPointF side1 = at(a + M_PI / 2, 5), side2 = at(a - M_PI / 2, 5);
            p.setPen(QPen(colour.darker(150), std::max(1, s.linePen().width)));
            p.setBrush(colour);
            p.drawPolygon(QPolygonF() << side1 << at(a, length) << side2);
            if (s.marks().visible) {
                const QString text = Formats::number(*value->y, s.marks().valueFormat);
                drawMark(p, text, c + QPointF(0, r / 2), Qt::AlignBottom);
            }
        }
        if (g.centreCircle) {
            p.setPen(outlinePen(p, Qt::black));
            p.setBrush(Qt::darkGray);
            p.drawEllipse(c, 6, 6);
        }
    }

    void run(const QRectF& area) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setClipRect(area);
        const Gradient& g = chart.gradient();
        if (g.visible) {
            QLinearGradient grad(area.topLeft(), area.bottomLeft());
            grad.setColorAt(0, g.start);
            if (g.middle.isValid()) grad.setColorAt(0.5, g.middle);
            grad.setColorAt(1, g.end);
            p.fillRect(area, grad);
        } else {
            p.fillRect(area, chart.backColour());
        }
        const std::vector<const Series*> active = activeSeries(chart);
        QRectF body = drawTitle(area);
        body = drawLegend(body, active);
        if (!active.empty() && active.front()->kind() == SeriesKind::Pie)
            drawPie(body, *active.front());
        else if (!active.empty() && active.front()->kind() == SeriesKind::Gauge)
            drawGauge(body, *active.front());
        else {
            std::vector<const Series*> xy;
            for (const Series* s : active)
                if (s->kind() != SeriesKind::Pie && s->kind() != SeriesKind::Gauge) xy.push_back(s);
            drawCartesian(body, xy);
        }
        p.restore();
    }
};

} // namespace

QPointF Layout::toValues(const QPointF& pixel) const {
    if (plot.width() <= 0 || plot.height() <= 0) return {};
    return {hMin + (pixel.x() - plot.left()) / plot.width() * (hMax - hMin),
            vMin + (plot.bottom() - pixel.y()) / plot.height() * (vMax - vMin)};
}

Layout render(const Chart& chart, QPainter& painter, const QRectF& area) {
    Painter job{chart, painter, {}};
    job.run(area);
    return job.layout;
}

QImage renderImage(const Chart& chart, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    render(chart, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

bool saveImage(const Chart& chart, const QSize& size, const QString& path, QString* error) {
    // Through the checked way, as every file written for the user: a disk that runs out leaves the
    // earlier picture of that name as it was instead of a cut one, and says so.
    const auto failed = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QSaveFile file(path);
    if (const QString why = pelmo::ui::openChecked(file); !why.isEmpty()) return failed(why);
    pelmo::ui::CheckedWrites writes(file);
    QImageWriter writer(&writes, QFileInfo(path).suffix().toLower().toLatin1());
    // Bitmaps carry no alpha channel.
    if (!writer.write(renderImage(chart, size).convertToFormat(QImage::Format_RGB32)) && writes.whole()) {
        file.cancelWriting();
        return failed(pelmo::ui::fileNotWritten(path, writer.errorString()));
    }
    if (const QString why = pelmo::ui::commitChecked(file, writes, path); !why.isEmpty()) return failed(why);
    return true;
}

void drawPolylines(QPainter& painter, const std::vector<QPolygonF>& runs, double covered) {
    // A polyline of a wide pen is filled as one outline whose cost grows with the square of its
    // crossings: a line of thousands of readings took minutes. Its pieces are drawn instead, each in
    // proportion to its size: the segments with flat ends, the square ends of each run, and at each
    // point a join, filled a few hundred at a time, that is the polyline's there (its bevel on the
    // outside of the turn) and that covers where two segments meet, so that no seam shows between
    // them. A square end at a join instead would stand out past a sharp turn by half the pen.
    const QPen pen = painter.pen();
    const double scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    const double half = pen.widthF() / 2;
    painter.save();
    std::vector<QLineF> segments;
    if (pen.isCosmetic() || scale <= 0 || half * scale <= 1) {
        // A pen of a pixel or two: square ends stand for the joins within a pixel.
        QPen square = pen;
        square.setCapStyle(Qt::SquareCap);
        painter.setPen(square);
        for (const QPolygonF& run : runs)
            for (qsizetype i = 1; i < run.size(); ++i) segments.emplace_back(run[i - 1], run[i]);
        if (!segments.empty()) painter.drawLines(segments.data(), int(segments.size()));
        painter.restore();
        return;
    }
    QPen flat = pen;
    flat.setCapStyle(Qt::FlatCap);
    painter.setPen(flat);
    // The pieces of a join keep half a device pixel inside the line's sides, which the segments draw
    // smooth: drawn there twice, a side would darken.
    const double inside = half - 0.5 / scale;
    const auto unit = [](const QPointF& v) { return v / std::hypot(v.x(), v.y()); };
    // Markers that cover the joins (all of a join lies within half the pen of its point) hide them.
    const bool joinsShow = covered * scale < half * scale + 1;
    QPainterPath joins;
    joins.setFillRule(Qt::WindingFill);
    int joined = 0;
    // Every piece turns the same way, so that where pieces overlap they add up rather than cancel.
    const auto add = [&](std::initializer_list<QPointF> corners) {
        const QPointF* c = corners.begin();
        const size_t n = corners.size();
        double area = 0;
        for (size_t i = 0; i < n; ++i)
            area += c[i].x() * c[(i + 1) % n].y() - c[(i + 1) % n].x() * c[i].y();
        joins.moveTo(c[0]);
        for (size_t i = 1; i < n; ++i) joins.lineTo(c[area >= 0 ? i : n - i]);
        joins.closeSubpath();
    };
    const auto fillJoins = [&] {
        if (joined == 0) return;
        painter.fillPath(joins, pen.brush());
        joins.clear();
        joins.setFillRule(Qt::WindingFill);
        joined = 0;
    };
    QPolygonF at;
    for (const QPolygonF& run : runs) {
        at.clear();
        for (const QPointF& point : run)
            if (at.isEmpty() || point != at.back()) at << point;
        if (at.size() < 2) continue;
        const size_t first = segments.size();
        for (qsizetype i = 1; i < at.size(); ++i) segments.emplace_back(at[i - 1], at[i]);
        QLineF& head = segments[first];
        head.setP1(head.p1() - unit(head.p2() - head.p1()) * half);
        QLineF& tail = segments.back();
        tail.setP2(tail.p2() + unit(tail.p2() - tail.p1()) * half);
        for (qsizetype i = 1; joinsShow && i + 1 < at.size(); ++i) {
            const QPointF v = at[i], in = at[i] - at[i - 1], out = at[i + 1] - at[i];
            const QPointF d1 = unit(in), d2 = unit(out);
            const QPointF n1(-d1.y(), d1.x()), n2(-d2.y(), d2.x());
            // The bevel is on the side the line turns away from.
            const double outside = d1.x() * d2.y() - d1.y() * d2.x() > 0 ? -half : half;
            const double back = std::min(half, std::hypot(in.x(), in.y()) / 2);
            const double ahead = std::min(half, std::hypot(out.x(), out.y()) / 2);
            add({v - d1 * back + n1 * inside, v + n1 * inside, v - n1 * inside, v - d1 * back - n1 * inside});
            add({v + n2 * inside, v + d2 * ahead + n2 * inside, v + d2 * ahead - n2 * inside, v - n2 * inside});
            add({v, v + n1 * outside, v + n2 * outside});
            if (++joined == 256) fillJoins();
        }
    }
    fillJoins();
    if (!segments.empty()) painter.drawLines(segments.data(), int(segments.size()));
    painter.restore();
}

void renderPage(const Chart& chart, QPainter& painter, const QRectF& page, double devicePixelsPerInch) {
    const PrintMargins& m = chart.printMargins();
    const QRectF target = page.adjusted(page.width() * m.left / 100.0, page.height() * m.top / 100.0,
                                        -page.width() * m.right / 100.0, -page.height() * m.bottom / 100.0);
    if (target.width() <= 0 || target.height() <= 0) return;
    const double scale = devicePixelsPerInch / 96.0;
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    render(chart, painter, QRectF(QPointF(0, 0), target.size() / scale));
    painter.restore();
}

QString printChart(const Chart& chart, QPrinter& printer) {
    printer.setFullPage(true); // the margins are the chart's own, as the preview shows them
    return pelmo::ui::paintPrinted(printer, [&](QPainter& painter, QPagedPaintDevice& device) {
        const int dpi = device.logicalDpiX();
        renderPage(chart, painter, QRectF(QPointF(0, 0), device.pageLayout().fullRectPixels(dpi).size()), dpi);
        return QString();
    });
}

} // namespace chart
