// What a page costs to draw. An archive of 1.56 MB holding a pie of 60,000 slices: Archive Reader
// opening it (and refusing it, as it would take far longer to draw than a page may), against plain
// QPainter drawing the same slices once into the page's picture at the preview's size, the least
// any program showing the page would do. A pie of 2,000 slices, within what a page may take, shown
// in Archive Reader's preview and scrolled by twenty mouse-wheel steps, against plain QPainter
// drawing its slices once: the preview draws the page once and paints every step from its picture
// (drawn at every step, as it was, the pass took twenty-one drawings of the page). The chart
// renderer's page takes some 1.4 times the plain slices (the legend and the window shown besides),
// the twenty steps a fifth of that; with each slice's outline drawn a little over a device pixel
// wide, as it was, the page took three times the plain slices.
#include "bench/widget_bench_main.h"
#include "bench/against_plain.h"
#include "bench/timing.h"
#include "platform/chart/chart.h"
#include "platform/report/archive.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

using namespace pelmo::bench;

constexpr qint64 kLetterWidth = 215900, kLetterHeight = 279400;
const Box kChartBox{10000, 10000, 190000, 150000};

std::vector<double> sliceValues(int slices) {
    std::vector<double> values;
    for (int i = 0; i < slices; ++i) values.push_back(1 + i % 7);
    return values;
}

// A one-page archive of a pie of these slices, as the program writes it.
QString pieArchive(const QTemporaryDir& dir, const std::vector<double>& values) {
    auto pie = std::make_shared<chart::Chart>();
    chart::Series& series = pie->addSeries(chart::SeriesKind::Pie, QStringLiteral("Slices"));
    for (double v : values) series.add(v);
    Page page;
    page.width = kLetterWidth;
    page.height = kLetterHeight;
    DrawItem item;
    item.kind = ItemKind::Chart;
    item.box = kChartBox;
    item.chart = pie;
    page.items.push_back(item);
    Document document;
    document.pages.push_back(page);
    const QString path = dir.filePath(QStringLiteral("pie%1.raf").arg(values.size()));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(archiveBytes(document, QStringLiteral("Pie")));
    return path;
}

// Plain QPainter: the slices as filled arcs with their outlines, in the chart's box on a white page
// of `pageSize` pixels, antialiased as the preview draws.
double drawnPlainly(const std::vector<double>& values, QSize pageSize) {
    QImage image(pageSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = Clock::now();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double sx = double(pageSize.width()) / double(kLetterWidth);
    const double side = std::min(double(kChartBox.width) * sx, double(kChartBox.height) * sx) * 0.8;
    const QRectF pie(double(kChartBox.x) * sx, double(kChartBox.y) * sx, side, side);
    double total = 0;
    for (double v : values) total += v;
    double at = 90;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    p.setPen(QPen(Qt::black, 1));
    for (size_t i = 0; i < values.size(); ++i) {
        const double span = values[i] / total * 360;
        p.setBrush(colours[i % 6]);
        p.drawPie(pie, int(std::lround(at * 16)), -int(std::lround(span * 16)));
        at -= span;
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
    return seconds(start);
}

// The page as the preview shows it at page width in a window of 1024 x 768.
QSize previewPageSize() {
    return QSize(1000, int(1000.0 * double(kLetterHeight) / double(kLetterWidth)));
}

void BM_SixtyThousandSlicePieOpened(benchmark::State& state) {
    QTemporaryDir dir;
    const std::vector<double> values = sliceValues(60000);
    const QString path = pieArchive(dir, values);
    QString error;
    timeAgainstPlain(
        state, 0.05,
        [&] {
            const auto pages = ArchivePages::open(path, &error);
            benchmark::DoNotOptimize(pages.get());
        },
        [&] { return drawnPlainly(values, previewPageSize()); });
    state.counters["file_kb"] = double(QFile(path).size()) / 1024;
    state.SetLabel(error.toStdString());
}

void BM_PieWithinTheBudgetShownAndScrolled(benchmark::State& state) {
    QTemporaryDir dir;
    const std::vector<double> values = sliceValues(2000);
    const QString path = pieArchive(dir, values);
    const auto pages = ArchivePages::open(path);
    if (!pages) {
        state.SkipWithError("the archive did not open");
        return;
    }
    timeAgainstPlain(
        state, 2.0,
        [&] {
            // The window is made untimed: what is measured is the page shown, drawn and scrolled.
            PreviewWindow window(*pages, {QStringLiteral("Pie"), {}, Zoom::PageWidth});
            window.resize(1024, 768);
            auto* preview = window.findChild<PageView*>(QStringLiteral("preview"));
            const auto start = Clock::now();
            window.show();
            QApplication::processEvents();
            preview->viewport()->repaint();
            state.counters["first_paint_ms"] = seconds(start) * 1000;
            const auto steps = Clock::now();
            for (int step = 0; step < 20; ++step) {
                QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, step < 10 ? -120 : 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(preview->viewport(), &wheel);
                preview->viewport()->repaint();
            }
            state.counters["steps_ms"] = seconds(steps) * 1000;
            state.counters["pages_drawn"] = preview->pagesPainted();
            return seconds(start);
        },
        [&] { return drawnPlainly(values, previewPageSize()); });
}

} // namespace

BENCHMARK(BM_SixtyThousandSlicePieOpened)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PieWithinTheBudgetShownAndScrolled)->Unit(benchmark::kMillisecond)->Iterations(9);
