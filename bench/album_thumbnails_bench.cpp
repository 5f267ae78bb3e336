// The photo album's editor grid over 200 pictures of 12 megapixels (about 5 MB each, in a stored
// table), from opening the table and the grid to its first screen drawn with every thumbnail in it,
// against the plain work of the same screen: its pictures decoded at full size one after the
// other with Qt's JPEG reader, as a program that reads each picture whole would. Reported as a
// ratio of the medians of rounds of both sides taken in turns.
//
// A few distinct pictures are made once and their bytes repeat over the rows: the grid keeps its
// thumbnails per row, so a repeated picture is decoded again in every row all the same.
#include "bench/camera_picture.h"
#include "bench/widget_bench_main.h"
#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/picture_cache.h"
#include "tracker/photo_album.h"
#include "bench/timing.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace pelmo::bench;

constexpr int kRows = 200;
constexpr int kDistinct = 3;
// The album's thumbnail grid as it first shows: the left of its editor tab in the window's first
// size, rows 77 pixels high, the picture column 110 pixels wide.
constexpr int kGridWidth = 270, kGridHeight = 540;

struct Album {
    QTemporaryDir dir;
    db::Connection connection;
    std::vector<QByteArray> pictures;

    Album() {
        for (int i = 0; i < kDistinct; ++i)
            pictures.push_back(cameraPicture(12 + i));
        db::Connection::createTable(
            dir.path(), db::TableDef{QStringLiteral("pictures"),
                                     {{"AutoInc", db::FieldType::AutoInc},
                                      {"Date", db::FieldType::Date},
                                      {"Comment", db::FieldType::String, 80},
                                      {"Picture", db::FieldType::Blob}},
                                     {db::IndexDef(QStringLiteral("DATE"), {QStringLiteral("Date")})}});
        connection.setPath(dir.path());
        connection.connect();
        db::Table table(connection, QStringLiteral("Pictures"));
        table.setTableName(QStringLiteral("pictures"));
        table.open();
        for (int r = 0; r < kRows; ++r) {
            table.append();
            table.setValue("Date", QDate(2020, 1, 1).addDays(7 * r));
            table.setValue("Comment", QStringLiteral("Week %1").arg(r + 1));
            table.setValue("Picture", pictures[size_t(r % kDistinct)]);
            table.post();
        }
    }
};

Album& album() {
    return sharedSetup<Album>();
}

std::vector<grid::GridColumn> albumColumns(db::DataSet& pictures) {
    std::vector<grid::GridColumn> columns{grid::GridColumn::forField(pictures.fieldByName("Date")),
                                          grid::GridColumn::forField(pictures.fieldByName("Picture"))};
    columns[0].width = 130;
    columns[1].editor.kind = grid::EditorKind::Picture;
    columns[1].width = 110;
    return columns;
}

// Opens the table and the grid and waits until the first screen is drawn with all its thumbnails.
// Returns the rows on that screen.
int firstScreen() {
    db::Table table(album().connection, QStringLiteral("Pictures"));
    table.setTableName(QStringLiteral("pictures"));
    table.setIndexName(QStringLiteral("DATE"));
    table.open();
    db::DataSource source(&table);
    grid::GridView view;
    view.setColumns(albumColumns(table));
    view.setDataSource(&source);
    view.setDataRowHeight(77);
    view.setHeadersVisible(false);
    view.setPictureCodec(pelmo::tracker::pictureCodec());
    view.resize(kGridWidth, kGridHeight);
    view.show();
    QWidget* rows = view.treeView()->viewport();
    QElapsedTimer limit;
    limit.start();
    // The first paint asks for the screen's thumbnails; each one decoded asks for a repaint.
    QCoreApplication::processEvents();
    while (!view.pictures()->idle() && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    rows->repaint();
    int shown = 0;
    QTreeView* tree = view.treeView();
    for (QModelIndex i = tree->indexAt(QPoint(1, 1)); i.isValid() && tree->visualRect(i).top() < rows->height();
         i = tree->indexBelow(i))
        ++shown;
    return shown;
}

void BM_AlbumGridFirstScreen(benchmark::State& state) {
    Album& a = album();
    std::vector<double> grid, plain;
    int shown = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        shown = firstScreen();
        grid.push_back(seconds(start));
        start = Clock::now();
        for (int r = 0; r < shown; ++r) {
            const QImage whole = QImage::fromData(a.pictures[size_t(r % kDistinct)], "JPEG");
            if (whole.isNull()) state.SkipWithError("the picture did not decode");
            benchmark::DoNotOptimize(whole.constBits());
        }
        plain.push_back(seconds(start));
    }
    state.counters["rows_shown"] = shown;
    state.counters["file_mb"] = double(a.pictures[0].size()) / (1024 * 1024);
    state.counters["grid_ms"] = median(grid) * 1000;
    state.counters["plain_full_decode_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(grid) / median(plain);
    state.counters["limit"] = 0.3;
}

} // namespace

BENCHMARK(BM_AlbumGridFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(7);
