/*
 * Tests saving a chart as a bitmap and printing it, with a scripted dialog service standing in for
 * the user. Each test queues answers on ScriptedDialogs, runs saveChartAsBitmap, ChartPreviewer or
 * printWithSetup, and then checks the files on disk and the dialogs that were logged. The fixture
 * installs the scripted service when it is built and clears the instance in TearDown, so queued
 * answers and logs stay within one test. The last test first writes each output into a temporary
 * folder to learn its size. It then writes it again onto a small disk with little or no room, and
 * expects a disk-full error with the earlier file left untouched.
 */
#include "platform/chart/chart.h"
#include "platform/chart/chart_dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/small_disk.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace chart;
using pelmo::ui::FileChoice;
using pelmo::ui::FileDialogOptions;
using pelmo::ui::ScriptedDialogs;

namespace {

// Two points on one line series: the least chart that still draws a line.
Chart smallChart() {
    Chart c;
    Series& s = c.addSeries(SeriesKind::Line, QStringLiteral("Series1"));
    s.add(1);
    s.add(3);
    return c;
}

// The scripted service is installed when the fixture is built, before the test body queues any
// answer; the temporary folder goes away with the fixture.
class ChartDialogs : public ::testing::Test {
protected:
    // Clearing the instance keeps later tests from reaching the scripted service of a fixture that
    // no longer exists.
    void TearDown() override { pelmo::ui::Dialogs::setInstance(nullptr); }
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    QTemporaryDir dir;
};

} // namespace

TEST_F(ChartDialogs, SaveAsBitmapWritesWhereTheUserChose) {
    FileDialogOptions options;
    options.title = QStringLiteral("Save Chart to bitmap");
    options.fileName = QStringLiteral("myweight");
    options.defaultSuffix = QStringLiteral("bmp");
    options.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    options.overwritePrompt = true;

    const QString path = dir.filePath(QStringLiteral("myweight.bmp"));
    // The chosen path and filter index 1 are taken by the next save dialog the code under test
    // opens.
    dialogs.answerSaveFile(FileChoice{path, 1});
    EXPECT_TRUE(saveChartAsBitmap(smallChart(), QSize(320, 200), options));
    EXPECT_EQ(dialogs.lastFileOptions().title, options.title);
    // Reading back with the BMP format forced checks that the file really is a bitmap of the
    // requested size, not merely a file with that name.
    const QImage saved(path, "BMP");
    EXPECT_EQ(saved.size(), QSize(320, 200));

    dialogs.answerSaveFile(std::nullopt); // cancelled: nothing written
    EXPECT_FALSE(saveChartAsBitmap(smallChart(), QSize(320, 200), options));
    // After the cancel the folder still holds only the file from the first save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // The dialog returns a path whose folder does not exist, so the write itself fails and an
    // error dialog follows.
    dialogs.answerSaveFile(FileChoice{dir.filePath(QStringLiteral("missing/folder/x.bmp")), 1});
    EXPECT_FALSE(saveChartAsBitmap(smallChart(), QSize(320, 200), options));
    // Four entries: the three save dialogs and the one error.
    ASSERT_EQ(dialogs.log().size(), 4);
    EXPECT_EQ(dialogs.log().last().kind, ScriptedDialogs::Kind::Error);
    // The message names the first folder that is missing, not the whole chosen path.
    EXPECT_TRUE(dialogs.log().last().text.startsWith(QStringLiteral("The file \"") + dir.filePath("missing")));
}

TEST_F(ChartDialogs, PreviewFollowsOrientationAndMarginsAndPrintsAfterTheSetUp) {
    Chart chart = smallChart();
    ChartPreviewer preview(chart);
    // A fresh preview starts in landscape; orientation index 0 switches it to portrait.
    const QImage landscape = preview.pageImage(400);
    EXPECT_GT(landscape.width(), landscape.height());
    preview.findChild<QComboBox*>(QStringLiteral("orientation"))->setCurrentIndex(0);
    const QImage portrait = preview.pageImage(400);
    EXPECT_LT(portrait.width(), portrait.height());

    const QList<QSpinBox*> margins = preview.findChildren<QSpinBox*>();
    ASSERT_EQ(margins.size(), 4);
    // Only the second and fourth boxes change, so the margins read {15, 31, 15, 31} and the
    // untouched ones stay at 15.
    margins[1]->setValue(31);
    margins[3]->setValue(31);
    EXPECT_EQ(chart.printMargins(), (PrintMargins{15, 31, 15, 31}));

    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    preview.printer().setOutputFormat(QPrinter::PdfFormat);
    preview.printer().setOutputFileName(pdf);
    // A refused printer dialog must write nothing, even with a PDF file name already set.
    dialogs.answerPrinter(false);
    EXPECT_FALSE(preview.print());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    dialogs.answerPrinter(true);
    EXPECT_TRUE(preview.print());
    // More than 500 bytes shows that a page was drawn, not just an empty file created.
    EXPECT_GT(QFileInfo(pdf).size(), 500);
}

// A chart printed to a PDF over an earlier file, on a disk with no room for it or for half of it, says
// that the disk is full and leaves the earlier file as it was and no file of its own: on a memory disk
// and on ext4 of small and large blocks.
TEST_F(ChartDialogs, AChartPrintedOrSavedToAFileOnAFullDiskSaysTheDiskIsFullAndKeepsTheEarlierFile) {
    Chart chart;
    Series& series = chart.addSeries(SeriesKind::Line, QStringLiteral("Readings"));
    // A fixed seed makes the 4000 points, and so the output sizes, the same on every run; both
    // outputs must exceed 64 KiB.
    QRandomGenerator random(3);
    for (int i = 0; i < 4000; ++i)
        series.add(random.bounded(1000.0));
    QPrinter printer(QPrinter::HighResolution);
    pelmo::ui::FileDialogOptions bitmap;
    bitmap.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    // Each case pairs a file name with a function that writes the chart to a path through the
    // dialog service and reports success.
    struct Case {
        const char* file;
        std::function<bool(const QString&)> write;
    };
    const Case cases[] = {
        {"chart.pdf",
         [&](const QString& path) {
             // The printer dialog is answered with output to a file at the path, which
             // printWithSetup then writes.
             dialogs.answerPrinterToFile(path);
             return printWithSetup(chart, printer);
         }},
        {"chart.bmp",
         [&](const QString& path) {
             dialogs.answerSaveFile(FileChoice{path, 1});
             return saveChartAsBitmap(chart, QSize(800, 600), bitmap);
         }},
    };
    using pelmo::test::SmallDisk;
    // The lambda runs once for each kind of small disk that can be made, here of 8m; the returned
    // count says how many ran.
    const int disks = SmallDisk::onEveryKind("8m", [&](SmallDisk& disk, SmallDisk::Kind kind) {
        SCOPED_TRACE(int(kind));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            const QString file = QString::fromLatin1(c.file);
            // A first write onto the ordinary disk measures the output's full size.
            ASSERT_TRUE(c.write(dir.filePath(file)));
            const qint64 size = QFileInfo(dir.filePath(file)).size();
            ASSERT_GT(size, 64 * 1024);

            const QString path = QDir(disk.path()).filePath(file);
            // The earlier file holds known bytes, so any change to it shows up on readback.
            const QByteArray earlier("the chart written before");
            {
                QFile earlierFile(path);
                ASSERT_TRUE(earlierFile.open(QIODevice::WriteOnly) &&
                            earlierFile.write(earlier) == earlier.size());
            }
            // No room at all, and room for half the output: both must fail in the same clean way.
            for (const qint64 room : {qint64(0), size / 2}) {
                SCOPED_TRACE(room);
                ASSERT_TRUE(disk.fill(room));
                // Clearing the log makes texts().last() the message from this write alone.
                dialogs.clearLog();
                EXPECT_FALSE(c.write(path));
                EXPECT_EQ(dialogs.texts().last().toStdString(),
                          ("The file \"" + path + "\" could not be written: the disk is full").toStdString());
                QFile kept(path);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), earlier);
                // Only the earlier file and the filler may remain, so no partial or temporary file
                // is left behind.
                EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files),
                          QStringList({file, QStringLiteral("filler")}));
                disk.unfill();
            }
            // Removing the earlier file keeps the next case's directory check down to its own file
            // and the filler.
            QFile::remove(path);
        }
    });
    // Every queued answer was used, on every disk kind.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    // The skip comes after the checks, so a machine with no small disk still runs everything
    // above.
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}
