/*
 * Tests how grid cells and cards show picture fields. Each row's bytes must decode once per
 * displayed size, and repaints and unrelated changes must decode nothing. A changed picture must
 * decode again, and bytes that are no picture must show an empty box. PictureFixture holds a
 * memory table of three coloured PNGs; settle paints until the picture cache is idle, and the
 * colour at each picture's centre is compared with the expected one. CountingCodec replaces the
 * decoder so the tests can count decodes and the sizes asked for.
 */
#include "platform/db/datasource.h"
#include "platform/grid/card_view.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/grid/picture_cache.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QListView>
#include <QThread>
#include <QTreeView>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace grid;

namespace {

// Encodes a 40 by 30 image of one solid colour as PNG bytes.
QByteArray png(QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts what it decodes and the sizes asked for; it is called from worker threads.
struct CountingCodec {
    // Atomic because decodes run on worker threads. sides is guarded by mutex, which readers must
    // lock as well.
    std::atomic<int> decodes{0};
    std::mutex mutex;
    QList<int> sides;
    PictureCodec codec() {
        PictureCodec c;
        c.decode = [this](const QByteArray& bytes, int maxSide) {
            ++decodes;
            const std::lock_guard lock(mutex);
            sides << maxSide;
            // Decodes the bytes at their own size; maxSide is only recorded.
            return QImage::fromData(bytes);
        };
        return c;
    }
};

const QColor Colours[] = {Qt::red, Qt::green, Qt::blue};

// The current row's cells are drawn under a light tint of the selection.
bool near(const QColor& shown, const QColor& expected) {
    // A colour passes if each of its channels is within 48 of the expected value, which allows for
    // the tint.
    return std::abs(shown.red() - expected.red()) < 48 && std::abs(shown.green() - expected.green()) < 48 &&
           std::abs(shown.blue() - expected.blue()) < 48;
}

// Three rows with a picture each, shown in a table view or as cards.
struct PictureFixture {
    memdata::MemTable table{QStringLiteral("Pictures")};
    db::DataSource source{&table};
    CountingCodec counter;

    PictureFixture() {
        table.setFieldDefs({{"Key", db::FieldType::AutoInc},
                            {"Note", db::FieldType::String, 20},
                            {"Picture", db::FieldType::Blob}});
        table.open();
        for (const QColor& colour : Colours) {
            table.append();
            // The notes are the colours' names, so sorting by Note orders the rows by colour name.
            table.setValue("Note", colour.name());
            table.setValue("Picture", png(colour));
            table.post();
        }
        table.first();
    }
    std::vector<GridColumn> columns() {
        std::vector<GridColumn> out{GridColumn::forField(table.fieldByName("Note")),
                                    GridColumn::forField(table.fieldByName("Picture"))};
        // The picture is shown through the picture editor in a column 90 pixels wide.
        out[1].editor.kind = EditorKind::Picture;
        out[1].width = 90;
        return out;
    }
    void setPicture(int position, const QByteArray& bytes) {
        table.first();
        // Positions count from the first row, and the cursor returns to the first row afterwards,
        // as tests expect.
        table.moveBy(position);
        table.edit();
        table.setValue("Picture", bytes);
        table.post();
        table.first();
    }
};

// Draws `widget` until every picture it asked for has been decoded, then once more.
QImage settle(QWidget* widget, PictureCache* pictures) {
    QElapsedTimer clock;
    clock.start();
    do {
        widget->grab();
        QCoreApplication::processEvents();
        // Sleep briefly only while decodes are pending, and give up after 5 seconds.
        if (!pictures->idle()) QThread::msleep(2);
    } while (!pictures->idle() && clock.elapsed() < 5000);
    // Deliver the last finished decodes, then paint once more so they are drawn.
    QCoreApplication::processEvents();
    return widget->grab().toImage();
}

struct GridShown {
    GridView view;
    explicit GridShown(PictureFixture& f) {
        view.setColumns(f.columns());
        view.setDataSource(&f.source);
        view.setDataRowHeight(40);
        view.setPictureCodec(f.counter.codec());
        view.resize(400, 300);
        view.show();
    }
    // Converted to RGB32 so pixel colours can be compared without alpha.
    QImage draw() { return settle(view.treeView()->viewport(), view.pictures()).convertToFormat(QImage::Format_RGB32); }
    QColor centre(const QImage& shot, int position) {
        const QModelIndex cell = view.rows()->indexOfRow(position, view.columnIndex(QStringLiteral("Picture")));
        const QRect r = view.treeView()->visualRect(cell);
        // grab returns device pixels, so the cell's logical centre is scaled by the device pixel
        // ratio.
        return shot.pixelColor(r.center() * shot.devicePixelRatio());
    }
};

TEST(PictureCells, EachRowDecodesOncePerSizeAtTheCellsScale) {
    PictureFixture f;
    GridShown grid(f);
    const QImage shot = grid.draw();
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(near(grid.centre(shot, p), Colours[p])) << p;
    // One decode per row.
    EXPECT_EQ(f.counter.decodes, 3);
    for (int i = 0; i < 3; ++i)
        grid.draw();
    EXPECT_EQ(f.counter.decodes, 3) << "repaints decode nothing";
    {
        const std::lock_guard lock(f.counter.mutex);
        // Each size asked for must be positive and at most twice the 90-pixel column width, not
        // the picture's own size.
        for (int side : f.counter.sides)
            EXPECT_TRUE(side > 0 && side <= 90 * 2) << side; // the cell, not the picture's own size
    }

    grid.view.setColumnWidth(QStringLiteral("Picture"), 60);
    grid.draw();
    EXPECT_EQ(f.counter.decodes, 6) << "a new cell size decodes each row once more";
    grid.draw();
    EXPECT_EQ(f.counter.decodes, 6);
}

TEST(PictureCells, OnlyAChangedPictureIsDecodedAgain) {
    PictureFixture f;
    GridShown grid(f);
    grid.draw();
    ASSERT_EQ(f.counter.decodes, 3);

    // A post elsewhere in the row resets the rows: the pictures are the same, nothing decodes.
    f.table.first();
    f.table.edit();
    f.table.setValue("Note", QStringLiteral("renamed"));
    f.table.post();
    grid.draw();
    EXPECT_EQ(f.counter.decodes, 3);

    // Only row 1's picture changes, so there is one more decode, and row 0 keeps its colour.
    f.setPicture(1, png(Qt::yellow));
    const QImage shot = grid.draw();
    EXPECT_EQ(f.counter.decodes, 4);
    EXPECT_TRUE(near(grid.centre(shot, 1), Qt::yellow));
    EXPECT_TRUE(near(grid.centre(shot, 0), Colours[0]));
}

TEST(PictureCells, SortedRowsKeepTheirPicturesWithoutDecodingAgain) {
    PictureFixture f;
    GridShown grid(f);
    grid.draw();
    grid.view.setSort({{QStringLiteral("Note"), false}}); // "#0000ff" first: the rows reversed
    const QImage shot = grid.draw();
    const auto top = [&](int position) {
        return grid.view.treeView()
            ->visualRect(grid.view.rows()->indexOfRow(position, 0))
            .top();
    };
    // Sorting only moves the rows and each position keeps its picture, so blue now draws above red
    // with no new decode.
    EXPECT_LT(top(2), top(0));
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(near(grid.centre(shot, p), Colours[p])) << p;
    EXPECT_EQ(f.counter.decodes, 3);
}

TEST(PictureCells, BytesThatAreNoPictureShowAnEmptyBoxOnce) {
    PictureFixture f;
    // Scripted dialogs are installed to record any dialog the failed decode might raise. The log
    // must stay empty, and the instance is removed at the end.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    f.setPicture(2, QByteArrayLiteral("not a picture at all"));
    GridShown grid(f);
    const QImage shot = grid.draw();
    // The cell that failed to decode shows the view's base colour.
    const QColor empty = grid.centre(shot, 2);
        EXPECT_EQ(empty, grid.view.treeView()->palette().color(QPalette::Base));
    grid.draw();
    EXPECT_EQ(f.counter.decodes, 3) << "the failure is kept, not retried at every paint";
    EXPECT_TRUE(dialogs.log().isEmpty());
    pelmo::ui::Dialogs::setInstance(nullptr);
}

TEST(PictureCards, EachCardDecodesOnceAndFollowsAChangedPicture) {
    PictureFixture f;
    CardView cards;
    cards.setColumns(f.columns());
    cards.setDataSource(&f.source);
    // Cards are 160 pixels wide, with a picture area 60 pixels high.
    cards.setCardWidth(160);
    cards.setPictureHeight(60);
    cards.setPictureCodec(f.counter.codec());
    cards.resize(600, 400);
    cards.show();
    QWidget* viewport = cards.listView()->viewport();
    const auto pictureOf = [&](const QImage& shot, int position) {
        // The picture sits at the foot of the card, in its value column.
        const QRect card = cards.listView()->visualRect(cards.model()->index(position, 0));
        return shot.pixelColor(QPoint(card.left() + card.width() * 7 / 10, card.bottom() - 34) * shot.devicePixelRatio());
    };
    QImage shot = settle(viewport, cards.pictures()).convertToFormat(QImage::Format_RGB32);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(near(pictureOf(shot, p), Colours[p])) << p;
    settle(viewport, cards.pictures());
    EXPECT_EQ(f.counter.decodes, 3);

    // Changing the first card's picture decodes only that picture, and the card then shows
    // magenta.
    f.setPicture(0, png(Qt::magenta));
    shot = settle(viewport, cards.pictures()).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(f.counter.decodes, 4);
    EXPECT_TRUE(near(pictureOf(shot, 0), Qt::magenta));
}

} // namespace
