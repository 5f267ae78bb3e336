// A line chart of 10,000 daily readings (the tracker's weight line: two pixels wide, a circle at
// every reading, dates along the bottom) drawn by the chart renderer into a report page's picture
// at the export's 150 dpi, against plain QPainter drawing the same readings as line segments and
// circles into the same picture with the same pens: the work any program does to show the points.
// Reported as a ratio of the medians of rounds of both sides taken in turns. The same with the
// readings in no order (as an archive or a report's hook may hand them over), where every segment
// crosses the plot: the drawing must still grow in proportion to the points, as the plain one does.
#include "platform/chart/chart.h"
#include "platform/chart/renderer.h"
#include "bench/timing.h"

#include <QImage>
#include <algorithm>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace pelmo::bench;

constexpr double kScale = 150.0 / 96.0;
const QSize kPage(1240, 1754); // A4 at 150 dpi
const QRectF kArea(0, 0, 700, 420); // the chart's box, in the renderer's 96 dpi pixels

std::vector<QPointF> readings(int count, bool scattered) {
    std::vector<QPointF> values;
    QRandomGenerator random(7);
    const QDateTime first(QDate(1998, 1, 1), QTime(7, 0), Qt::UTC);
    double weight = 80;
    for (int i = 0; i < count; ++i) {
        weight = std::clamp(weight + (random.bounded(21) - 10) / 20.0, 60.0, 100.0);
        values.emplace_back(chart::dateTimeToX(first.addDays(i)), weight);
    }
    if (scattered)
        for (size_t i = values.size() - 1; i > 0; --i)
            std::swap(values[i], values[random.bounded(quint32(i + 1))]);
    return values;
}

chart::Chart weightChart(const std::vector<QPointF>& values) {
    chart::Chart c;
    chart::Series& s = c.addSeries(chart::SeriesKind::Line, QStringLiteral("Actual Weight"));
    s.setColour(QColor(0xFF8040));
    s.setLinePen({QColor(), 2, true});
    chart::Pointer pointer;
    pointer.visible = true;
    pointer.style = chart::PointStyle::Circle;
    s.setPointer(pointer);
    for (const QPointF& v : values)
        s.addXY(v.x(), v.y());
    chart::Axis bottom = c.bottomAxis();
    bottom.dateTime = true;
    bottom.dateTimeFormat = QStringLiteral("mm/dd/yyyy");
    c.setBottomAxis(bottom);
    return c;
}

QImage page() {
    QImage image(kPage, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void drawnByTheRenderer(const chart::Chart& c, QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    chart::render(c, p, kArea);
}

// The same points in the same box, mapped as the values' extremes would place them.
void drawnPlainly(const std::vector<QPointF>& values, QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    double xMin = values.front().x(), xMax = xMin, yMin = values.front().y(), yMax = yMin;
    for (const QPointF& v : values) {
        xMin = std::min(xMin, v.x()), xMax = std::max(xMax, v.x());
        yMin = std::min(yMin, v.y()), yMax = std::max(yMax, v.y());
    }
    const QRectF plot = kArea.adjusted(60, 20, -20, -40);
    std::vector<QPointF> at;
    for (const QPointF& v : values)
        at.emplace_back(plot.left() + (v.x() - xMin) / (xMax - xMin) * plot.width(),
                        plot.bottom() - (v.y() - yMin) / (yMax - yMin) * plot.height());
    std::vector<QLineF> segments;
    for (size_t i = 1; i < at.size(); ++i)
        segments.emplace_back(at[i - 1], at[i]);
    p.setPen(QPen(QColor(0xFF8040), 2));
    p.drawLines(segments.data(), int(segments.size()));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF8040));
    for (const QPointF& a : at)
        p.drawEllipse(a, 3, 3);
}

void lineChart(benchmark::State& state, bool scattered) {
    const std::vector<QPointF> values = readings(10000, scattered);
    const chart::Chart c = weightChart(values);
    std::vector<double> chartRounds, plainRounds;
    for (auto _ : state) {
        QImage a = page(), b = page();
        auto start = Clock::now();
        drawnByTheRenderer(c, a);
        chartRounds.push_back(seconds(start));
        start = Clock::now();
        drawnPlainly(values, b);
        plainRounds.push_back(seconds(start));
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
    }
    state.counters["chart_ms"] = median(chartRounds) * 1000;
    state.counters["plain_ms"] = median(plainRounds) * 1000;
    state.counters["ratio"] = median(chartRounds) / median(plainRounds);
    state.counters["limit"] = 1.5;
}

void BM_LineChart10000Points(benchmark::State& state) {
    lineChart(state, false);
}

void BM_LineChart10000PointsInNoOrder(benchmark::State& state) {
    lineChart(state, true);
}

} // namespace

BENCHMARK(BM_LineChart10000Points)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LineChart10000PointsInNoOrder)->Unit(benchmark::kMillisecond)->Iterations(3);
