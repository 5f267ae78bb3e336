// Every file the programs write for the user goes the one checked way: on a full disk it is not
// written, the earlier file of its name stays as it was, no half-written file is left beside it, and
// the message says that the disk is full.
#include "common/data_file_dialog.h"
#include "common/text_files.h"
#include "datamodule/files/chest_file.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/db/datasource.h"
#include "platform/db/error.h"
#include "platform/grid/export.h"
#include "platform/grid/picture_menu.h"
#include "platform/memdata/memtable.h"
#include "testsupport/small_disk.h"
#include "tracker/report_viewer.h"
#include "tracker_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextEdit>
#include <functional>
#include <vector>

namespace pelmo::tracker::test {
namespace {

using WriteFile = std::function<QString(const QString& path)>; // what was said, empty when written

class UserFilesTest : public TrackerFixture {
protected:
    // What a command said through the dialogs, as the writers that throw say it through their error.
    QString said() { return dialogs.texts().isEmpty() ? QString() : dialogs.texts().last(); }
    // The Save As dialog's answer, with Yes to replacing a file there.
    void choose(const QString& path) {
        dialogs.answerSaveFile(ui::FileChoice{path, 1});
        if (const QFileInfo there(path); there.exists() && !there.isDir()) dialogs.answerYes();
    }
};

QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : bytes) c = char('a' + random.bounded(26));
    return bytes;
}

// On a memory disk, and on ext4 with small and large blocks: ext4 refuses a write far larger than its
// room whole, with room left for part of it, where a memory disk takes what fits.
TEST_F(UserFilesTest, EachFileWrittenForTheUserOnAFullDiskSaysTheDiskIsFullAndKeepsTheEarlierFile) {
    constexpr int Size = 300 * 1024;
    const QByteArray bytes = noise(Size);

    grid::ExportTable table;
    table.columnList = {{QStringLiteral("Food"), 140, false}};
    for (int i = 0; i < Size / 32; ++i)
        table.rows.push_back({grid::ExportRow::Kind::Data, 0, {}, {QString::fromLatin1(bytes.mid(i * 32, 32))}, {}});

    memdata::MemTable pictures(QStringLiteral("Pictures"));
    pictures.setFieldDefs({{"Picture", db::FieldType::Blob}});
    pictures.open();
    pictures.append();
    pictures.fieldByName("Picture").setValue(QVariant(bytes));
    pictures.post();
    db::DataSource source(&pictures);
    grid::PictureMenu pictureMenu(&source, QStringLiteral("Picture"), grid::PictureCodec{});

    chart::Chart design;
    chart::Series& series = design.addSeries(chart::SeriesKind::Line, QStringLiteral("Weight"));
    QRandomGenerator random(3);
    for (int i = 0; i < 20000; ++i) series.add(random.bounded(1000.0));

    ProgressReportViewer viewer;
    viewer.findChild<QTextEdit*>(QStringLiteral("RxRichEdit1"))->setPlainText(QString::fromLatin1(bytes));

    const auto thrown = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const grid::ExportError& e) {
            return e.message();
        } catch (const db::Error& e) {
            return e.message();
        }
        return QString();
    };
    const struct {
        const char* file;
        WriteFile write;
    } cases[] = {
        {"foods.txt",
         [&](const QString& path) {
             return thrown([&] { grid::exportToFile(grid::ExportFormat::Text, table, path); });
         }},
        {"picture.jpg",
         [&](const QString& path) {
             choose(path);
             pictureMenu.saveAs();
             return said();
         }},
        {"design.tee",
         [&](const QString& path) {
             QString why;
             chart::saveChartFile(design, path, &why);
             return why;
         }},
        {"notes.txt", [&](const QString& path) { return common::writeTextFile(path, QString::fromLatin1(bytes)); }},
        {"person.bin", [&](const QString& path) { return thrown([&] { common::writeDataFile(path, bytes); }); }},
        {"recipe.rcp",
         [&](const QString& path) {
             return thrown([&] { files::writeChestFile(path, files::RecipeFileMagic, "Stew", bytes, "detail"); });
         }},
        {"report.rtf",
         [&](const QString& path) {
             choose(path);
             viewer.saveToFile();
             return said();
         }},
    };
    using pelmo::test::SmallDisk;
    const int disks = SmallDisk::onEveryKind("8m", [&](SmallDisk& disk, SmallDisk::Kind kind) {
        SCOPED_TRACE(int(kind));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file);
            const QString file = QString::fromLatin1(c.file);
            const QString path = QDir(disk.path()).filePath(file);
            dialogs.clearLog();
            ASSERT_EQ(c.write(path), QString());
            const qint64 size = QFileInfo(path).size();
            ASSERT_GT(size, 0);

            const QByteArray earlier("the file written before");
            {
                QFile earlierFile(path);
                ASSERT_TRUE(earlierFile.open(QIODevice::WriteOnly) &&
                            earlierFile.write(earlier) == earlier.size());
            }
            // No room at all, and room for part of a large file: a write that runs out half-way.
            std::vector<qint64> rooms{0};
            if (size > 64 * 1024) rooms.push_back(size / 2);
            for (const qint64 room : rooms) {
                SCOPED_TRACE(room);
                ASSERT_TRUE(disk.fill(room));
                dialogs.clearLog();
                EXPECT_EQ(c.write(path).toStdString(),
                          ("The file \"" + path + "\" could not be written: the disk is full").toStdString());
                QFile kept(path);
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), earlier);
                QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
                left.sort();
                QStringList expected{QStringLiteral("filler"), file};
                expected.sort();
                EXPECT_EQ(left, expected) << "nothing half-written is left";
                disk.unfill();
            }
            // On a disk with no room left, a failure of another kind is said in the system's words.
            ASSERT_TRUE(disk.fill(0));
            const QString nowhere = QDir(disk.path()).filePath(QStringLiteral("no folder/") + file);
            dialogs.clearLog();
            EXPECT_EQ(c.write(nowhere).toStdString(),
                      ("The file \"" + nowhere + "\" could not be written: No such file or directory")
                          .toStdString());
            disk.unfill();
            // A folder of the file's name is said in words of our own and stays a folder.
            ASSERT_TRUE(QFile::remove(path) && QDir().mkpath(path));
            dialogs.clearLog();
            EXPECT_EQ(
                c.write(path).toStdString(),
                ("The file \"" + path + "\" could not be written: a folder has that name").toStdString());
            EXPECT_TRUE(QFileInfo(path).isDir());
            ASSERT_TRUE(QDir(path).removeRecursively());
        }
    });
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}

} // namespace
} // namespace pelmo::tracker::test
