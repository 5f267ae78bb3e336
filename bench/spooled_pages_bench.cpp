// A report of large pictures (40 pages, each a 2400 x 1800 photo) laid out and every page drawn at
// the preview's size: its pages spooled to the program's temporary archive, against the same pages
// held in memory. Spooled, each picture goes to the file and comes back as its bytes, and is decoded
// once, as it is drawn, as held pages' are (it was decoded whole twice to be written: 1.9 s against
// 2.1 ms held in a sanitizer build); what spooling adds is writing the file and reading it back
// (each page read once through when the archive is opened, and again when it is drawn): a ratio of
// about 1.35 on a quiet machine. Nearly all of that is each picture's bytes made anew as they are read
// (held, a page shares the table's): the allocator maps a block of that size and the system faults
// it in a page at a time; with the allocator told to keep such blocks the reading takes a twentieth.
#include "bench/against_plain.h"
#include "bench/timing.h"
#include "bench/widget_bench_main.h"
#include "platform/imaging/jpeg.h"
#include "platform/memdata/memtable.h"
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/pipeline.h"
#include "platform/report/render.h"
#include "platform/report/spool.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <limits>

using namespace report;

namespace {

using namespace pelmo::bench;

// A photo-like picture: noise over a gradient, which JPEG cannot make small; each seed its own.
QByteArray photo(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(40));
            line[x] = qRgb((x * 255 / width + noise) % 256, (y * 255 / height + noise) % 256,
                           (x + y + noise) % 256);
        }
    }
    return imaging::encodeJpeg(image, 85);
}

// One row a page, each with a photo of its own.
struct Album {
    memdata::MemTable table{"dxRows"};
    ReportDef def;
    explicit Album(int pages) {
        table.setFieldDefs({{"Name", db::FieldType::String, 20}, {"Photo", db::FieldType::Blob}});
        table.open();
        for (int i = 0; i < pages; ++i) {
            table.append();
            table.setValue("Name", QStringLiteral("Photo %1").arg(i + 1));
            table.setValue("Photo", photo(2400, 1800, quint32(i + 1)));
            table.post();
        }
        def.name = "Album";
        def.page.paper = PaperSize::Custom;
        def.page.customWidth = 100;
        def.page.customHeight = 80;
        def.page.margins = {10, 10, 10, 10};
        def.body.pipeline = "Rows_DB";
        Band detail;
        detail.kind = BandKind::Detail;
        detail.height = 55;
        Component name(ComponentKind::DataText, "Name");
        name.rect = QRectF(0, 0, 40, 5);
        name.pipeline = "Rows_DB";
        name.field = "Name";
        Component image(ComponentKind::DataImage, "Photo");
        image.rect = QRectF(0, 6, 64, 48);
        image.pipeline = "Rows_DB";
        image.field = "Photo";
        detail.components = {name, image};
        def.body.bands = {detail};
    }
};

// Laid out into pages that spool past `heldMemory`, then every page drawn as the preview draws it.
double laidOutAndDrawn(Album& album, qint64 heldMemory, benchmark::State& state) {
    const auto start = Clock::now();
    SpooledPages pages("Album", heldMemory);
    Pipelines pipelines;
    pipelines.add("Rows_DB", album.table);
    LayoutOptions options;
    options.spool = &pages;
    std::optional<Document> laidOut = layout(album.def, pipelines, {}, options);
    if (!laidOut || !pages.finish(std::move(laidOut->outline)).isEmpty()) state.SkipWithError("not laid out");
    // A fresh picture cache each pass: every picture is decoded once, as a new preview would.
    Pictures pictures(qint64(256) << 20);
    for (int p = 0; p < pages.pageCount(); ++p) {
        QImage image(400, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(*pages.page(p), painter, QRectF(0, 0, 400, 320), {}, &pictures);
    }
    return seconds(start);
}

void BM_PhotoReportSpooledAgainstHeld(benchmark::State& state) {
    Album album(40);
    timeAgainstPlain(
        state, 2.5, [&] { return laidOutAndDrawn(album, 0, state); },
        [&] { return laidOutAndDrawn(album, std::numeric_limits<qint64>::max(), state); });
}

} // namespace

BENCHMARK(BM_PhotoReportSpooledAgainstHeld)->Unit(benchmark::kMillisecond)->Iterations(5);
