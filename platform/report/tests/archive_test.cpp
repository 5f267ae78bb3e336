#include "platform/report/archive.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/tests/written_file.h"

#include "platform/chart/chart.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <zlib.h>

#include "testsupport/child.h"
#include "testsupport/peak_memory.h"
#include "testsupport/small_disk.h"

using namespace report;

namespace {

QByteArray jpeg() {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return imaging::encodeJpeg(picture);
}

// Two pages holding every kind of item, values of every kind behind the texts, and an outline.
Document everything() {
    Document doc;
    Page first;
    first.width = 215900;
    first.height = 279400;
    const QVariant raws[] = {QVariant(), QVariant(12.5), QVariant(qint64(7)), QVariant("text"),
                             QVariant(QDate(2026, 3, 4)), QVariant(true)};
    qint64 y = 10000;
    for (const QVariant& raw : raws) {
        DrawItem text;
        text.kind = ItemKind::Text;
        text.box = {10000, y += 6000, 50000, 5000};
        text.text = raw.isValid() ? raw.toString() : QStringLiteral("Ünïcode – label");
        text.font = {"Times New Roman", 11.5, true, false, true};
        text.colour = QColor(10, 20, 30);
        text.back = QColor(200, 200, 0, 128);
        text.hAlign = HAlign::Right;
        text.vAlign = VAlign::Center;
        text.wrap = true;
        text.raw = raw;
        first.items.push_back(text);
    }
    DrawItem shape;
    shape.kind = ItemKind::Shape;
    shape.box = {1000, 2000, 3000, 4000};
    shape.shape = ShapeKind::Ellipse;
    shape.pen = QColor();
    shape.brush = Qt::red;
    first.items.push_back(shape);
    DrawItem line;
    line.kind = ItemKind::Line;
    line.box = {5000, 6000, 0, 40000};
    line.vertical = true;
    line.penWidth = 500;
    first.items.push_back(line);
    DrawItem image;
    image.kind = ItemKind::Image;
    image.box = {20000, 150000, 40000, 30000};
    image.jpeg = jpeg();
    first.items.push_back(image);
    auto pie = std::make_shared<chart::Chart>();
    pie->setTitleText("Energy");
    chart::Series& series = pie->addSeries(chart::SeriesKind::Pie, "Series1");
    series.add(3, "Fat", Qt::yellow);
    series.addNull("Fibre");
    series.add(5, "Protein");
    DrawItem chartItem;
    chartItem.kind = ItemKind::Chart;
    chartItem.box = {100000, 150000, 80000, 60000};
    chartItem.chart = pie;
    first.items.push_back(chartItem);
    doc.pages.push_back(first);
    Page second;
    second.width = 279400;
    second.height = 215900;
    second.orientation = Orientation::Landscape;
    doc.pages.push_back(second);
    doc.outline = {{"2026", 0, 0, 10000}, {"March", 1, 1, 0}};
    return doc;
}

QStringList dump(const Document& doc) {
    QStringList lines;
    for (const Page& page : doc.pages) lines << dumpPage(page);
    return lines;
}

using test_files::writeFile;

void putU32(QByteArray& bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

// What reading an archive takes beyond its pages: the pieces of the file being read, a picture
// being decoded to check it, the allocator's own.
constexpr qint64 kPieceSlack = 4 << 20;

// Where the checksum and the contents it covers begin.
constexpr qsizetype kChecksumAt = 12, kContentsAt = 16;

// The checksum made right again over spoiled contents, as a hostile writer would make it.
void reseal(QByteArray& bytes) {
    if (bytes.size() < kContentsAt) return;
    const QByteArrayView contents = QByteArrayView(bytes).sliced(kContentsAt);
    putU32(bytes, kChecksumAt,
           quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(contents.data()), uInt(contents.size()))));
}

// The same archive as the second version wrote it: its charts without their designs.
QByteArray secondVersion(const QByteArray& bytes) {
    QByteArray old = bytes;
    for (qsizetype at; (at = old.indexOf("Pelmo chart definition")) >= 4;)
        old.remove(at - 4, 4 + qFromLittleEndian<quint32>(old.constData() + at - 4));
    putU32(old, 8, 2);
    reseal(old);
    return old;
}

// The same archive as the first version wrote it: no checksum, no chart designs.
QByteArray firstVersion(const QByteArray& bytes) {
    QByteArray old = secondVersion(bytes);
    old.remove(kChecksumAt, 4);
    putU32(old, 8, 1);
    return old;
}

// The two readers of an archive file: Archive Reader's, a page at a time as the pages are shown,
// and the whole one that printing and exporting an archive read.
struct ArchiveReader {
    const char* name;
    // The archive's name and every page's dump, or nullopt with `error` set.
    std::function<std::optional<std::pair<QString, QStringList>>(const QString& path, QString* error,
                                                                 qint64 budget)>
        read;
};

const ArchiveReader kReaders[] = {
    {"page by page",
     [](const QString& path, QString* error,
        qint64 budget) -> std::optional<std::pair<QString, QStringList>> {
         const auto pages = ArchivePages::open(path, error, budget);
         if (!pages) return std::nullopt;
         QStringList lines;
         for (int p = 0; p < pages->pageCount(); ++p)
             lines << dumpPage(*pages->page(p));
         return std::pair{pages->name(), lines};
     }},
    {"whole",
     [](const QString& path, QString* error,
        qint64 budget) -> std::optional<std::pair<QString, QStringList>> {
         const auto archive = loadArchive(path, error, budget);
         if (!archive) return std::nullopt;
         return std::pair{archive->name, dump(archive->document)};
     }},
};

} // namespace

TEST(Archive, ARoundTripGivesTheSamePages) {
    QTemporaryDir dir;
    const Document doc = everything();
    ASSERT_EQ(writeArchive(doc, "Meal Days", dir.filePath("a.raf")).toStdString(), "");
    // Written as it always was: archives saved before open, and older programs open these.
    QFile written(dir.filePath("a.raf"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), archiveBytes(doc, "Meal Days"));
    QString error;
    const auto archive = loadArchive(dir.filePath("a.raf"), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(archive->name, "Meal Days");
    EXPECT_EQ(dump(archive->document), dump(doc));
    EXPECT_EQ(archive->document.outline, doc.outline);
    EXPECT_EQ(archive->document.pages[1].orientation, Orientation::Landscape);
    // What the dump leaves out.
    const auto& items = archive->document.pages[0].items;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i].raw, doc.pages[0].items[i].raw) << i;
        EXPECT_EQ(items[i].back, doc.pages[0].items[i].back);
        EXPECT_EQ(items[i].colour, QColor(10, 20, 30));
        EXPECT_EQ(items[i].hAlign, HAlign::Right);
        EXPECT_EQ(items[i].vAlign, VAlign::Center);
        EXPECT_TRUE(items[i].wrap);
    }
    EXPECT_FALSE(items[6].pen.isValid());
    EXPECT_EQ(items[6].brush, QColor(Qt::red));
    EXPECT_EQ(items[7].penWidth, 500);
    EXPECT_EQ(items[8].jpeg, jpeg());
    const chart::Series& series = items[9].chart->series(0);
    EXPECT_EQ(series.kind(), chart::SeriesKind::Pie);
    EXPECT_EQ(series.points(), doc.pages[0].items[9].chart->series(0).points());
    EXPECT_EQ(items[9].chart->title().text, QStringList{"Energy"});

    // Read page by page, the same pages and outline, each page read once while it is kept.
    const auto pages = ArchivePages::open(dir.filePath("a.raf"), &error);
    ASSERT_TRUE(pages) << error.toStdString();
    EXPECT_EQ(pages->name(), "Meal Days");
    EXPECT_EQ(pages->outline(), doc.outline);
    ASSERT_EQ(pages->pageCount(), 2);
    EXPECT_EQ(dumpPage(*pages->page(1)), dumpPage(doc.pages[1]));
    EXPECT_EQ(pages->page(1)->orientation, Orientation::Landscape);
    EXPECT_EQ(pages->page(0)->items[8].jpeg, jpeg());
    EXPECT_EQ(pages->page(0)->items[6].brush, QColor(Qt::red));
    EXPECT_EQ(pages->page(0), pages->page(0));
}

TEST(Archive, AChartKeptInAnArchiveComesBackAsThePageShowedIt) {
    // The tracker's weight line: dates along the bottom, a circle at each reading, two pixels
    // wide, on a coloured background with a gradient.
    auto line = std::make_shared<chart::Chart>();
    line->setTitleText("Weight");
    chart::Series& weight = line->addSeries(chart::SeriesKind::Line, "Series29");
    weight.setTitle("Actual Weight kgs");
    weight.setColour(QColor(0xFF8040));
    weight.setLinePen({QColor(), 2, true});
    weight.setPointer({true, chart::PointStyle::Circle, 4, 4});
    weight.setMarks({true, chart::MarksStyle::Value, "0.0", "##0 %"});
    const QDate first(2026, 1, 5);
    for (int day = 0; day < 12; ++day)
        weight.addXY(chart::dateTimeToX(QDateTime(first.addDays(day * 7), QTime(7, 0), QTimeZone::utc())),
                     82 - day * 0.4, "Actual Weight kgs");
    chart::Axis bottom = line->bottomAxis();
    bottom.dateTime = true;
    bottom.dateTimeFormat = "mm/dd/yyyy";
    bottom.labelAngle = 90;
    line->setBottomAxis(bottom);
    chart::Axis left = line->leftAxis();
    left.title = "kgs";
    line->setLeftAxis(left);
    line->setBackColour(QColor(255, 255, 220));
    line->setGradient({true, Qt::white, QColor(), QColor(200, 220, 255)});
    line->setLegend({true, chart::LegendPosition::Bottom, false});
    Page page;
    page.width = 215900;
    page.height = 279400;
    DrawItem item;
    item.kind = ItemKind::Chart;
    item.box = {10000, 10000, 190000, 120000};
    item.chart = line;
    page.items.push_back(item);
    Document doc;
    doc.pages.push_back(page);

    QTemporaryDir dir;
    const QString path = writeFile(dir, "weight.raf", archiveBytes(doc, "Progress"));
    QString error;
    const auto whole = loadArchive(path, &error);
    ASSERT_TRUE(whole) << error.toStdString();
    const auto pages = ArchivePages::open(path, &error);
    ASSERT_TRUE(pages) << error.toStdString();
    const QImage shown = pageImage(page, 96);
    for (const Page& read : {whole->document.pages.at(0), *pages->page(0)}) {
        ASSERT_EQ(read.items.size(), 1u);
        const chart::Chart& kept = *read.items[0].chart;
        EXPECT_TRUE(kept.sameDesign(*line));
        EXPECT_EQ(kept.title().text, QStringList{"Weight"});
        EXPECT_EQ(kept.series(0).points(), weight.points());
        EXPECT_TRUE(pageImage(read, 96) == shown);
    }

    // An archive written before charts kept their designs still reads, its chart as it showed
    // then: its series and points on the chart's defaults.
    for (const QByteArray& old : {secondVersion(archiveBytes(doc, "Progress")), firstVersion(archiveBytes(doc, "Progress"))}) {
        QString why;
        const auto archive = readArchive(old, &why);
        ASSERT_TRUE(archive) << why.toStdString();
        const chart::Chart& kept = *archive->document.pages.at(0).items.at(0).chart;
        EXPECT_FALSE(kept.bottomAxis().dateTime);
        EXPECT_EQ(kept.series(0).title(), "Actual Weight kgs");
        EXPECT_EQ(kept.series(0).colour(), QColor(0xFF8040));
        EXPECT_EQ(kept.series(0).points(), weight.points());
    }

    // A design that does not read, or that lists other series than the chart keeps, is damage; one
    // that asks for what no chart is drawn with is out of range.
    struct Spoiled {
        QByteArray from, to;
        const char* why;
    };
    for (const Spoiled& c : {Spoiled{"[end]", "[xyz]", "a chart's design is damaged"},
                             Spoiled{"[series]", QByteArray(8, '\n'), "a chart's design is damaged"},
                             Spoiled{"print_margins.left=15", "print_margins.left=95", "a value is out of range"},
                             Spoiled{"gauge.centre_circle=true", "line.width=0000000009999", "a value is out of range"}}) {
        QByteArray bytes = archiveBytes(doc, "Progress");
        ASSERT_TRUE(bytes.contains(c.from)) << c.from.constData();
        bytes.replace(bytes.lastIndexOf(c.from), c.from.size(), c.to);
        reseal(bytes);
        QString why;
        EXPECT_FALSE(readArchive(bytes, &why));
        EXPECT_EQ(why.toStdString(), c.why) << c.from.constData();
    }
}

TEST(Archive, HostileArchivesAreRefusedWithTheirReason) {
    QTemporaryDir dir;
    Document small;
    Page page;
    page.width = page.height = 100000;
    DrawItem image;
    image.kind = ItemKind::Image;
    image.box = {0, 0, 10000, 10000};
    image.jpeg = jpeg();
    page.items.push_back(image);
    small.pages.push_back(page);
    const QByteArray good = archiveBytes(small, "Name");
    const qsizetype nameLength = kContentsAt, pageCount = kContentsAt + 4 + 4;

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        const char* why;
    };
    const Case cases[] = {
        {"cut short", [](QByteArray& b) { b.chop(3); }, "it ends before its contents do"},
        {"empty", [](QByteArray& b) { b.clear(); }, "it is not a report archive"},
        {"wrong magic", [](QByteArray& b) { b[0] = 'X'; }, "it is not a report archive"},
        {"a count past the end", [&](QByteArray& b) { putU32(b, pageCount, 1000); },
         "its count of pages runs past the end of the file"},
        {"a 2 GB string length", [&](QByteArray& b) { putU32(b, nameLength, 0x80000000u); },
         "a text is longer than 1048576 bytes"},
        {"a string past the end", [&](QByteArray& b) { putU32(b, nameLength, 1000); },
         "a text runs past the end of the file"},
        {"a newer version", [](QByteArray& b) { putU32(b, 8, 4); }, "it was written by a newer version of the program"},
        {"a damaged image", [](QByteArray& b) { b[b.indexOf(jpeg())] = 'X'; }, "a picture on page 1 is damaged"},
        {"bytes after the end", [](QByteArray& b) { b.append('\0'); }, "it goes on after its contents"},
    };
    ASSERT_TRUE(readArchive(good));
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.spoil(bytes);
        reseal(bytes);
        const QString path = writeFile(dir, "bad.raf", bytes);
        for (const ArchiveReader& reader : kReaders) {
            QString error;
            EXPECT_FALSE(reader.read(path, &error, kArchiveMemoryBudget)) << c.name << ", " << reader.name;
            EXPECT_EQ(error.toStdString(),
                      QStringLiteral("The archive \"%1\" cannot be read: %2").arg(path, c.why).toStdString())
                << c.name << ", " << reader.name;
        }
    }
}

TEST(Archive, EveryBitFlippedIsRefusedAsDamagedAndTheFirstVersionStillReads) {
    const QByteArray good = archiveBytes(everything(), "Meal Days");
    ASSERT_TRUE(readArchive(good));
    int damaged = 0;
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bytes = good;
            bytes[at] = char(bytes[at] ^ (1 << bit));
            QString why;
            ASSERT_FALSE(readArchive(bytes, &why)) << "byte " << at << " bit " << bit;
            if (at >= kChecksumAt) {
                ASSERT_EQ(why.toStdString(), "it is damaged: its contents do not match their checksum")
                    << "byte " << at << " bit " << bit;
                ++damaged;
            }
        }
    }
    EXPECT_EQ(damaged, (good.size() - kChecksumAt) * 8);

    // An archive of the first version, written before the checksum, shows the same pages.
    QTemporaryDir dir;
    const QString path = writeFile(dir, "old.raf", firstVersion(good));
    QString error;
    const auto archive = loadArchive(path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(archive->name, "Meal Days");
    EXPECT_EQ(dump(archive->document), dump(everything()));
    EXPECT_EQ(archive->document.outline, everything().outline);
    const auto pages = kReaders[0].read(path, &error, kArchiveMemoryBudget);
    ASSERT_TRUE(pages) << error.toStdString();
    EXPECT_EQ(pages->second, dump(everything()));

    // Its damage is found by its structure alone, as before.
    QByteArray cut = firstVersion(good);
    cut.chop(3);
    const QString cutPath = writeFile(dir, "cut.raf", cut);
    for (const ArchiveReader& reader : kReaders) {
        EXPECT_FALSE(reader.read(cutPath, &error, kArchiveMemoryBudget)) << reader.name;
        EXPECT_TRUE(error.endsWith("cannot be read: it ends before its contents do")) << error.toStdString();
    }
}

// Archives within every cap of counts whose pages would take far more memory than their bytes:
// each is refused before it takes more than the memory budget, its file being read in pieces.
TEST(Archive, AnArchiveIsBoundedByTheMemoryItsPagesWouldTake) {
    constexpr qint64 budget = 8 << 20;
    const auto page = [](std::vector<DrawItem> items) {
        Page p;
        p.width = p.height = 100000;
        p.items = std::move(items);
        return p;
    };
    // Lines: the fewest bytes an item takes in the file, the most it takes in memory.
    Document lines;
    {
        DrawItem line;
        line.kind = ItemKind::Line;
        lines.pages.push_back(page(std::vector<DrawItem>(90000, line)));
    }
    // Charts of points with one-letter labels, and charts of empty series.
    Document points;
    Document series;
    {
        auto chart = std::make_shared<chart::Chart>();
        for (int s = 0; s < 4; ++s) {
            chart::Series& one = chart->addSeries(chart::SeriesKind::Line);
            for (int i = 0; i < 100000; ++i) one.add(i, "x");
        }
        DrawItem item;
        item.kind = ItemKind::Chart;
        item.chart = chart;
        points.pages.push_back(page({item}));

        auto empty = std::make_shared<chart::Chart>();
        for (int s = 0; s < 256; ++s) empty->addSeries(chart::SeriesKind::Bar);
        item.chart = empty;
        series.pages.push_back(page(std::vector<DrawItem>(400, item)));
    }
    struct Case {
        const char* name;
        const Document& document;
        const char* underDefault; // why it is refused under the default budget; null when it reads
    };
    QTemporaryDir dir;
    for (const Case& c : {Case{"lines", lines, nullptr},
                          Case{"points", points, "page 1 would take too long to draw"},
                          Case{"series", series, nullptr}}) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = archiveBytes(c.document, "Hostile");
        const QString path = writeFile(dir, "big.raf", bytes);
        for (const ArchiveReader& reader : kReaders) {
            SCOPED_TRACE(reader.name);
            QString error;
            bool read = true;
            const qint64 peak =
                pelmo::test::peakMemory([&] { read = bool(reader.read(path, &error, budget)); });
            EXPECT_FALSE(read);
            EXPECT_EQ(
                error.toStdString(),
                QStringLiteral("The archive \"%1\" cannot be read: it would take more than 8 MB of memory")
                    .arg(path)
                    .toStdString());
            if (peak >= 0) {
                EXPECT_LT(peak, budget + kPieceSlack) << bytes.size();
            }
            // Under the default budget it reads, unless drawing its page would take too long.
            error.clear();
            EXPECT_EQ(bool(reader.read(path, &error, kArchiveMemoryBudget)), !c.underDefault) << error.toStdString();
            if (c.underDefault) {
                EXPECT_TRUE(error.endsWith(QLatin1String(c.underDefault))) << error.toStdString();
            }
        }
    }
}

// An archive read takes what its pages take and little more: no copy of the file beside them.
TEST(Archive, AnAcceptedArchiveTakesLittleMoreThanItsPages) {
    // Pictures are kept as their bytes, so the pages take what the file does.
    QImage noise(256, 256, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    Page page;
    page.width = page.height = 100000;
    DrawItem image;
    image.kind = ItemKind::Image;
    image.box = {0, 0, 10000, 10000};
    image.jpeg = imaging::encodeJpeg(noise);
    page.items.assign(96, image);
    Document pictures;
    pictures.pages.push_back(page);
    const QByteArray bytes = archiveBytes(pictures, "Pictures");
    ASSERT_GT(bytes.size(), 8 << 20);

    QTemporaryDir dir;
    const QString path = writeFile(dir, "pictures.raf", bytes);
    QString error;
    std::optional<Archive> archive;
    const qint64 peak = pelmo::test::peakMemory([&] { archive = loadArchive(path, &error); });
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(archive->document.pages.at(0).items.size(), 96u);
    if (peak >= 0) {
        EXPECT_LT(peak, bytes.size() + kPieceSlack);
    }
}

TEST(Archive, TheViewerShowsAGoodArchiveAndNothingOfABadOne) {
    QTemporaryDir dir;
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    ScriptedViewer& viewer = ScriptedViewer::install();
    pelmo::ui::ProgramFolder::setPath(dir.path());

    // Save Archive proposes the report's archive name in the program folder.
    dialogs.answerSaveFile(pelmo::ui::FileChoice{dir.filePath("kept.raf"), 1});
    EXPECT_TRUE(saveArchive(everything(), {"Meal Days", "MealChart1_arc", Zoom::WholePage}));
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "MealChart1_arc.raf");
    EXPECT_EQ(dialogs.lastFileOptions().folder, dir.path());

    dialogs.answerOpenFile(pelmo::ui::FileChoice{dir.filePath("kept.raf"), 1});
    EXPECT_TRUE(openArchive());
    EXPECT_EQ(dialogs.lastFileOptions().filter, "Archive Files (*.raf)|*.raf");
    ASSERT_EQ(viewer.shown().size(), 1);
    EXPECT_EQ(viewer.shown()[0].name, "Meal Days");
    EXPECT_EQ(viewer.shown()[0].dump, dump(everything()));
    EXPECT_EQ(viewer.shown()[0].options.zoom, Zoom::PageWidth);

    const QString bad = writeFile(dir, "bad.raf", "PELMORAF");
    dialogs.answerOpenFile(pelmo::ui::FileChoice{bad, 1});
    EXPECT_FALSE(openArchive());
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("The archive \"%1\" cannot be read: it ends before its contents do").arg(bad));
    EXPECT_EQ(viewer.shown().size(), 1);

    pelmo::ui::ProgramFolder::setPath({});
    Viewer::setInstance(nullptr);
    pelmo::ui::Dialogs::setInstance(nullptr);
}

// What Save Archive writes, Archive Reader opens within the same budget; what it could not, it
// refuses before it writes anything. A report far larger than the budget opens, as its pages are
// read one at a time.
TEST(Archive, SaveArchiveWritesOnlyWhatArchiveReaderOpensWithinItsBudget) {
    constexpr qint64 budget = 8 << 20;
    const auto linePages = [](int pages, int lines) {
        DrawItem line;
        line.kind = ItemKind::Line;
        Document document;
        for (int p = 0; p < pages; ++p) {
            Page page;
            page.width = page.height = 100000;
            page.items.assign(size_t(lines), line);
            document.pages.push_back(page);
            document.outline.push_back({QStringLiteral("Page %1").arg(p + 1), 0, p, 0});
        }
        return document;
    };
    struct Case {
        const char* name;
        Document document;
        bool saved;
    };
    const Case cases[] = {
        {"a page beyond the budget", linePages(1, 90000), false},
        {"one page within it", linePages(1, 1000), true},
        {"many pages, together far beyond it", linePages(60, 10000), true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.raf").arg(c.name));
        const QString error = writeArchive(DocumentPages(c.document), "Lines", path, budget);
        if (!c.saved) {
            EXPECT_EQ(error.toStdString(),
                      QStringLiteral("The archive \"%1\" was not saved: it could not be opened "
                                     "again: it would take more than 8 MB of memory")
                          .arg(path)
                          .toStdString());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
            continue;
        }
        ASSERT_EQ(error.toStdString(), "");
        QString why;
        std::unique_ptr<ArchivePages> pages;
        int same = 0; // pages read back as they were written
        const qint64 peak = pelmo::test::peakMemory([&] {
            pages = ArchivePages::open(path, &why, budget);
            for (int p = 0; pages && p < pages->pageCount(); ++p) {
                const auto& read = pages->page(p)->items;
                const auto& written = c.document.pages[size_t(p)].items;
                same += std::equal(read.begin(), read.end(), written.begin(), written.end(),
                                   [](const DrawItem& a, const DrawItem& b) {
                                       return a.kind == b.kind && a.box == b.box && a.penWidth == b.penWidth;
                                   });
            }
        });
        ASSERT_TRUE(pages) << why.toStdString();
        EXPECT_EQ(same, int(c.document.pages.size()));
        EXPECT_EQ(pages->outline(), c.document.outline);
        EXPECT_LE(pages->memoryHeld(), budget);
        if (peak >= 0) {
            EXPECT_LT(peak, budget + kPieceSlack);
        }

        // Printing reads the pages as it prints them: whatever the archive's size it asks for the
        // printer, and says nothing.
        auto& dialogs = pelmo::ui::ScriptedDialogs::install();
        PreviewWindow window(*pages, {"Lines", {}, Zoom::WholePage});
        dialogs.answerPrinter(false);
        pelmo::test::child<QAction>(window, "print")->trigger();
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ(dialogs.texts().join(u'|').toStdString(), "");
        pelmo::ui::Dialogs::setInstance(nullptr);
    }
}

namespace {

// Pages of a report far larger together than the budget they are read within: each a title, rows
// of a name and a figure, and many rules.
Document ruledPages(int pages, int rules) {
    Document document;
    for (int p = 0; p < pages; ++p) {
        Page page;
        page.width = page.height = 100000;
        DrawItem title;
        title.box = {10000, 5000, 80000, 6000};
        title.font = {"Arial", 12, true, false, false};
        title.text = QStringLiteral("Food %1 of %2").arg(p + 1).arg(pages);
        page.items.push_back(title);
        for (int row = 0; row < 4; ++row) {
            DrawItem name = title;
            name.box = {10000, 20000 + row * 6000, 50000, 5000};
            name.font = {"Arial", 9, false, false, false};
            name.text = QStringLiteral("Nutrient %1").arg(row + 1);
            page.items.push_back(name);
            DrawItem figure = name;
            figure.box.x = 65000;
            figure.box.width = 25000;
            figure.raw = row * 1.5 + p;
            figure.text = QString::number(figure.raw.toDouble(), 'f', 1);
            page.items.push_back(figure);
        }
        DrawItem rule;
        rule.kind = ItemKind::Line;
        rule.box = {10000, 50000, 80000, 0};
        page.items.insert(page.items.end(), size_t(rules), rule);
        document.pages.push_back(page);
    }
    return document;
}

QString pdfInfo(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int occurrences(const QString& path, const QByteArray& what) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count(what)) : -1;
}

} // namespace

// Archive Reader prints and exports an archive it can open, in every format its preview offers,
// reading the pages as it writes them: an archive far larger than its budget prints and exports
// whole, within that budget, as it is shown.
TEST(Archive, ArchiveReaderPrintsAndExportsEveryPageWithinItsBudget) {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    constexpr qint64 budget = 8 << 20;
    constexpr int kPages = 40;
    const Document report = ruledPages(kPages, 2000);
    QTemporaryDir dir;
    const QString archive = dir.filePath("Foods.raf");
    ASSERT_EQ(writeArchive(DocumentPages(report), "Foods", archive, budget).toStdString(), "");
    QString error;
    ASSERT_FALSE(loadArchive(archive, &error, budget)) << "the archive fits the budget whole";
    const auto pages = ArchivePages::open(archive, &error, budget);
    ASSERT_TRUE(pages) << error.toStdString();

    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    QStringList opened;
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    const QString one = dir.filePath("one");
    QDir().mkpath(one);
    const Document firstPage{{report.pages.front()}, {}};
    PreviewWindow warm(firstPage, {"Foods", {}, Zoom::WholePage});
    PreviewWindow window(*pages, {"Foods", {}, Zoom::WholePage});

    // Each page's own file holds one page; a document file holds every page.
    const auto pageFiles = [&](const QString& path) {
        int written = 0;
        for (const QString& name : pageFileNames(path, kPages + 1))
            written += QFile::exists(name);
        return written;
    };
    const auto pdfPages = [](const QString& path) {
        const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(pdfInfo(path));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    struct Case {
        const char* action;
        const char* file;
        std::function<int(const QString&)> pagesIn;
    };
    const Case cases[] = {
        {"print", "printed.pdf", pdfPages},
        {"exportPdf", "Foods.pdf", pdfPages},
        {"exportHtml", "Foods.html", [](const QString& p) { return occurrences(p, "<div class=\"page\""); }},
        {"exportXhtml", "Foods.xhtml",
         [](const QString& p) { return occurrences(p, "<div class=\"page\""); }},
        {"exportRtf", "Foods.rtf", [](const QString& p) { return occurrences(p, "\\page\n") + 1; }},
        {"exportExcel", "Foods.xls",
         [](const QString& p) {
             int titles = 0;
             for (int page = 1; page <= kPages; ++page)
                 titles += occurrences(p, QStringLiteral("Food %1 of %2").arg(page).arg(kPages).toUtf8());
             return titles;
         }},
        {"exportJpeg", "Foods.jpg", pageFiles},
        {"exportBmp", "Foods.bmp", pageFiles},
        {"exportSvg", "Foods.svg", pageFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const bool print = std::string_view(c.action) == "print";
        const auto answer = [&](const QString& folder) {
            const QString path = QDir(folder).filePath(c.file);
            if (print)
                dialogs.answerPrinterToFile(path);
            else
                dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        };
        // The first page alone first: what Qt keeps once it has written a format is not counted
        // against the archive, and what writing the format takes whatever its length (Qt's PDF
        // writer takes some 33 MB) is known.
        const auto trigger = [&](const PreviewWindow& from) {
            pelmo::test::child<QAction>(from, c.action)->trigger();
        };
        answer(one);
        trigger(warm);
        QFile::remove(QDir(one).filePath(c.file)); // written anew, not asked about
        answer(one);
        const qint64 format = pelmo::test::peakMemory([&] { trigger(warm); });
        ASSERT_EQ(c.pagesIn(QDir(one).filePath(c.file)), 1);

        answer(dir.path());
        const qint64 peak = pelmo::test::peakMemory([&] { trigger(window); });
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ(c.pagesIn(dir.filePath(c.file)), kPages);
        if (peak >= 0) {
            EXPECT_LT(peak, format + budget + kPieceSlack);
        }
        std::cout << c.action << ": " << (peak >> 10) << " KB at most, " << (format >> 10)
                  << " KB for the first page alone\n";
    }
    EXPECT_EQ(dialogs.log().size(), 3 * std::size(cases)) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(opened.size(), 3 * (std::size(cases) - 1));

    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

namespace {

// As many pages as the program's largest report, "Food DB All Nutrients" (8,789 pages and an
// archive of 220 MB), as dense: 66 rows of a name and three figures under a title, each page made
// only when it is asked for, as a report this size cannot be held whole by a test under the
// sanitizers.
class DenseReport : public PageSource {
public:
    static constexpr int kPages = 8789;
    DenseReport() {
        for (int p = 0; p < kPages; p += 4)
            outline_.push_back({QStringLiteral("Food %1").arg(p + 1), 0, p, 0});
        // The rows every page shares; each page's title tells it from the others.
        rows_.width = 215900;
        rows_.height = 279400;
        DrawItem title;
        title.box = {10000, 10000, 190000, 6000};
        title.font = {"Arial", 12, true, false, false};
        rows_.items.push_back(title);
        for (int row = 0; row < 66; ++row) {
            DrawItem name = title;
            name.box = {10000, 20000 + row * 3800, 60000, 3600};
            name.text = QStringLiteral("Nutrient %1 of this food").arg(row + 1);
            name.font = {"Arial", 8, false, false, false};
            name.raw = name.text;
            rows_.items.push_back(name);
            for (int column = 0; column < 3; ++column) {
                DrawItem figure = name;
                figure.box.x = 80000 + column * 40000;
                figure.box.width = 35000;
                figure.hAlign = HAlign::Right;
                const double value = row * 0.125 + column * 1000.5;
                figure.text = QString::number(value, 'f', 3);
                figure.raw = value;
                rows_.items.push_back(figure);
            }
        }
    }
    int pageCount() const override { return kPages; }
    std::shared_ptr<const Page> page(int index) const override {
        auto page = std::make_shared<Page>(rows_);
        DrawItem& title = page->items.front();
        title.text = QStringLiteral("Food %1: all nutrients").arg(index + 1);
        title.raw = index + 1;
        return page;
    }
    const std::vector<OutlineEntry>& outline() const override { return outline_; }

private:
    std::vector<OutlineEntry> outline_;
    Page rows_;
};

// Archive Reader's preview, timed: its first page drawn, then every page turned to with Next Page,
// as a user paging through the archive would.
class TimedPreview : public Viewer {
public:
    explicit TimedPreview(const QElapsedTimer& clock) : clock_(clock) {}
    void show(const Document&, const ViewOptions&) override { ADD_FAILURE() << "the archive was read whole"; }
    void showPages(const PageSource& pages, const ViewOptions& options) override {
        PreviewWindow window(pages, options);
        window.resize(1024, 768);
        window.show();
        auto* preview = pelmo::test::child<PageView>(window, "preview");
        preview->viewport()->grab();
        firstPageDrawn = clock_.elapsed();
        painted = preview->pagesPainted();
        pageCount = preview->pageCount();
        QAction* next = pelmo::test::child<QAction>(window, "nextPage");
        for (int p = 1; p < pageCount; ++p)
            next->trigger();
        preview->viewport()->grab();
        lastPage = preview->currentPage();
        lastPageDump = dumpPage(*pages.page(lastPage - 1));
        pagedThrough = clock_.elapsed();
        outline = int(pages.outline().size());
    }

    const QElapsedTimer& clock_;
    qint64 firstPageDrawn = -1, pagedThrough = -1;
    int painted = 0, pageCount = 0, lastPage = 0, outline = 0;
    QStringList lastPageDump;
};

} // namespace

// The largest report saved from its preview opens again in Archive Reader within the reader's
// budget, showing its first page at once and every page as it is turned to.
TEST(Archive, TheLargestReportSavedOpensAgainWithinTheReadersBudget) {
    QTemporaryDir dir;
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::ui::ProgramFolder::setPath(dir.path());
    const DenseReport report;
    const QString path = dir.filePath("ReportArchive.raf");

    QElapsedTimer clock;
    clock.start();
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
    ASSERT_TRUE(saveArchive(report, {"Food DB All Nutrients", "ReportArchive", Zoom::PageWidth}));
    const qint64 saved = clock.elapsed();
    EXPECT_GT(QFileInfo(path).size(), qint64(200) << 20);

    auto* preview = new TimedPreview(clock);
    Viewer::setInstance(preview);
    dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
    bool opened = false;
    clock.restart();
    const qint64 peak = pelmo::test::peakMemory([&] { opened = openArchive(); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Save Archive", ""})); // the file dialogs' titles, and nothing said
    EXPECT_EQ(preview->pageCount, DenseReport::kPages);
    EXPECT_EQ(preview->lastPage, DenseReport::kPages);
    EXPECT_EQ(preview->lastPageDump, dumpPage(*report.page(DenseReport::kPages - 1)));
    EXPECT_EQ(preview->outline, int(report.outline().size()));
    EXPECT_GE(preview->painted, 1);
    if (peak >= 0) {
        EXPECT_LT(peak, kArchiveMemoryBudget);
    }
    // Timed here so that a slower reader shows; generous for the sanitizers and a busy machine.
    EXPECT_LT(preview->firstPageDrawn, 60000);
    std::cout << "saved in " << saved << " ms, " << QFileInfo(path).size()
              << " bytes; first page drawn after " << preview->firstPageDrawn << " ms, "
              << DenseReport::kPages << " pages turned after " << preview->pagedThrough << " ms; peak "
              << (peak >> 20) << " MB\n";

    pelmo::ui::ProgramFolder::setPath({});
    Viewer::setInstance(nullptr);
    pelmo::ui::Dialogs::setInstance(nullptr);
}

namespace {

// Pages each of a title and rows that name the archive they belong to: two of these with words of
// the same length make archives of the same length.
Document wordPages(const QString& word, int pages) {
    Document document;
    for (int p = 0; p < pages; ++p) {
        Page page;
        page.width = page.height = 100000;
        for (int row = 0; row < 12; ++row) {
            DrawItem text;
            text.box = {10000, 8000 + row * 7000, 80000, 6000};
            text.font = {"Arial", 10, row == 0, false, false};
            text.text = QStringLiteral("%1 page %2 row %3").arg(word).arg(p + 1).arg(row + 1);
            text.raw = text.text;
            page.items.push_back(text);
        }
        document.pages.push_back(page);
        document.outline.push_back({QStringLiteral("%1 %2").arg(word).arg(p + 1), 0, p, 0});
    }
    return document;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` into the file at `at`, in place: the file keeps its inode, as `cp` over it does.
void writeInPlace(const QString& path, qint64 at, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList errorsSaid(const pelmo::ui::ScriptedDialogs& dialogs) {
    QStringList said;
    for (const auto& shown : dialogs.log())
        if (shown.kind == pelmo::ui::ScriptedDialogs::Kind::Error) said << shown.text;
    return said;
}

} // namespace

// An archive changed on disk while Archive Reader shows it (another archive of the same length
// copied over it, cut short, part of it written over with zeros) is never shown, printed, exported
// or saved as it is then: a page the file no longer holds as it did when opened is shown blank,
// the change is said once as the pages are turned, and printing, every export and Save Archive
// stop with a message, leaving no file of their own and an earlier file of that name as it was.
// Deleted or renamed over, the file keeps its pages as opened, and every command works.
TEST(Archive, AnArchiveChangedWhileShownIsNeverShownPrintedExportedOrSavedAsItIsThen) {
    constexpr int kPages = 6;
    const Document alpha = wordPages("Alpha", kPages);
    const QByteArray alphaBytes = archiveBytes(alpha, "Alpha");
    const QByteArray bravoBytes = archiveBytes(wordPages("Bravo", kPages), "Bravo");
    ASSERT_EQ(alphaBytes.size(), bravoBytes.size());
    ASSERT_NE(alphaBytes, bravoBytes);
    const qint64 size = alphaBytes.size();

    struct Change {
        const char* name;
        std::function<void(const QString& archive)> make;
        bool seen; // whether the pages are no longer those opened
    };
    const Change changes[] = {
        {"another archive of the same length copied over it",
         [&](const QString& archive) { writeInPlace(archive, 0, bravoBytes); }, true},
        {"cut short", [&](const QString& archive) { ASSERT_TRUE(QFile::resize(archive, size / 2)); }, true},
        {"a part written over with zeros",
         [&](const QString& archive) { writeInPlace(archive, size / 3, QByteArray(int(size / 6), '\0')); },
         true},
        {"deleted", [](const QString& archive) { ASSERT_TRUE(QFile::remove(archive)); }, false},
        {"renamed over by another archive",
         [&](const QString& archive) {
             const QString other = archive + QStringLiteral(".other");
             QFile file(other);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(bravoBytes);
             file.close();
             ASSERT_EQ(
                 std::rename(QFile::encodeName(other).constData(), QFile::encodeName(archive).constData()),
                 0);
         },
         false},
    };

    struct Action {
        const char* name;
        const char* file; // what it writes; none for a look
        bool inWindow;    // a command of the preview window, which says the change once
        // Whether an earlier file of that name is there. The one-file-per-page exports put each
        // page's file in its place as it is written, so that a stop at a later page is no test of
        // what they keep: they are given none, and must leave none of their own.
        bool overEarlier;
        // Runs the action from the window over the pages, answering its dialogs to write `path`.
        std::function<void(PreviewWindow&, const ArchivePages&, pelmo::ui::ScriptedDialogs&,
                           const QString& path)>
            run;
    };
    const auto exportTo = [](const char* action) {
        return [action](PreviewWindow& window, const ArchivePages&, pelmo::ui::ScriptedDialogs& dialogs,
                        const QString& path) {
            dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
            if (QFile::exists(path)) dialogs.answerYes(); // the earlier file is replaced
            pelmo::test::child<QAction>(window, action)->trigger();
        };
    };
    // Every page the pages give now, one after another.
    const auto shown = [](const ArchivePages& pages) {
        QStringList lines;
        for (int p = 0; p < pages.pageCount(); ++p)
            lines << dumpPage(*pages.page(p));
        return lines;
    };
    const Action actions[] = {
        {"every page turned to", nullptr, true, false,
         [](PreviewWindow& window, const ArchivePages&, pelmo::ui::ScriptedDialogs&, const QString&) {
             for (int p = 1; p < kPages; ++p)
                 pelmo::test::child<QAction>(window, "nextPage")->trigger();
             pelmo::test::child<QAction>(window, "firstPage")->trigger();
         }},
        {"every page searched", nullptr, true, false,
         [](PreviewWindow& window, const ArchivePages&, pelmo::ui::ScriptedDialogs&, const QString&) {
             pelmo::test::child<QLineEdit>(window, "searchText")->setText("Bravo");
             EXPECT_FALSE(window.findNext());
             EXPECT_FALSE(window.findNext());
         }},
        {"held whole by a viewer", nullptr, false, false,
         [](PreviewWindow&, const ArchivePages& pages, pelmo::ui::ScriptedDialogs&, const QString&) {
             ScriptedViewer& viewer = ScriptedViewer::install();
             viewer.showPages(pages, {"Alpha", "Alpha", Zoom::PageWidth});
             for (const auto& held : viewer.shown())
                 EXPECT_FALSE(held.dump.join(u'\n').contains("Bravo"));
             Viewer::setInstance(nullptr);
         }},
        {"print", "Alpha.pdf", true, true,
         [](PreviewWindow& window, const ArchivePages&, pelmo::ui::ScriptedDialogs& dialogs,
            const QString& path) {
             dialogs.answerPrinterToFile(path);
             pelmo::test::child<QAction>(window, "print")->trigger();
         }},
        {"saveArchive", "Alpha.raf", true, true, exportTo("saveArchive")},
        {"exportPdf", "Alpha.pdf", true, true, exportTo("exportPdf")},
        {"exportHtml", "Alpha.html", true, true, exportTo("exportHtml")},
        {"exportXhtml", "Alpha.xhtml", true, true, exportTo("exportXhtml")},
        {"exportRtf", "Alpha.rtf", true, true, exportTo("exportRtf")},
        {"exportExcel", "Alpha.xls", true, true, exportTo("exportExcel")},
        {"exportJpeg", "Alpha.jpg", true, false, exportTo("exportJpeg")},
        {"exportBmp", "Alpha.bmp", true, false, exportTo("exportBmp")},
        {"exportSvg", "Alpha.svg", true, false, exportTo("exportSvg")},
    };

    QStringList opened;
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    for (const Change& change : changes) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(change.name) + ", then " + action.name);
            QTemporaryDir dir;
            const QString archive = writeFile(dir, "Alpha.raf", alphaBytes);
            const QString out = dir.filePath("out");
            ASSERT_TRUE(QDir().mkpath(out));
            const QString target = action.file ? QDir(out).filePath(action.file) : QString();
            const QByteArray earlier = "an earlier file of this name";
            if (action.overEarlier) writeFile(dir, QStringLiteral("out/%1").arg(action.file), earlier);

            auto& dialogs = pelmo::ui::ScriptedDialogs::install();
            QString error;
            const auto pages = ArchivePages::open(archive, &error);
            ASSERT_TRUE(pages) << error.toStdString();
            PreviewWindow window(*pages, {"Alpha", "Alpha", Zoom::PageWidth});
            change.make(archive);
            opened.clear();
            action.run(window, *pages, dialogs, target);
            EXPECT_EQ(dialogs.pendingAnswers(), 0);

            const QStringList now = shown(*pages);
            EXPECT_FALSE(now.join(u'\n').contains("Bravo")) << "a page of the other archive is given";
            const QStringList said = errorsSaid(dialogs);
            const QStringList outFiles = QDir(out).entryList(QDir::Files | QDir::Hidden);
            if (change.seen) {
                EXPECT_EQ(said.size(), 1) << said.join(u'|').toStdString();
                EXPECT_TRUE(said.value(0).contains(
                    QStringLiteral("the archive \"%1\" has changed since it was opened")
                        .arg(QDir::toNativeSeparators(archive)),
                    Qt::CaseInsensitive))
                    << said.value(0).toStdString();
                EXPECT_EQ(outFiles, action.overEarlier ? QStringList{action.file} : QStringList());
                if (action.overEarlier) {
                    EXPECT_EQ(fileBytes(target), earlier) << "the earlier file is kept as it was";
                }
                EXPECT_EQ(opened, QStringList());
                // Looked at again, nothing more is said, and the pages read before stay as they were.
                dialogs.clearLog();
                if (action.inWindow) {
                    pelmo::test::child<QAction>(window, "lastPage")->trigger();
                    pelmo::test::child<QAction>(window, "firstPage")->trigger();
                    EXPECT_EQ(errorsSaid(dialogs), QStringList());
                }
                EXPECT_EQ(dumpPage(*pages->page(0)), dumpPage(alpha.pages[0]));
            } else {
                EXPECT_EQ(said, QStringList());
                EXPECT_EQ(now, dump(alpha));
                if (action.file) {
                    EXPECT_TRUE(outFiles.contains(action.file)) << outFiles.join(u' ').toStdString();
                    EXPECT_NE(fileBytes(target), action.overEarlier ? earlier : QByteArray());
                }
            }
            pelmo::ui::Dialogs::setInstance(nullptr);
        }
    }
    pelmo::ui::setUrlOpener({});
}

// Save Archive on a disk filled to any level short of the archive's size says that the disk is
// full, not the file's own "Unknown error", and leaves the earlier archive of that name and the
// disk as they were: on a memory disk and on ext4 of small and large blocks. A folder of the
// archive's name is said as the exports say it.
TEST(Archive, SaveArchiveOnAFullDiskSaysTheDiskIsFull) {
    const Document report = ruledPages(16, 2000);
    ASSERT_GT(archiveBytes(report, "Foods").size(), 1400000);
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const auto save = [&](const QString& path) {
        dialogs.clearLog();
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        if (QFileInfo::exists(path) && !QFileInfo(path).isDir()) dialogs.answerYes();
        EXPECT_FALSE(saveArchive(report, {"Foods", "Foods", Zoom::WholePage}));
        return errorsSaid(dialogs).join(u'|').toStdString();
    };
    using pelmo::test::SmallDisk;
    const int disks = SmallDisk::onEveryKind("8m", [&](SmallDisk& disk, SmallDisk::Kind kind) {
        SCOPED_TRACE(int(kind));
        const QString path = QDir(disk.path()).filePath("Foods.raf");
        ASSERT_EQ(writeArchive(wordPages("Alpha", 1), "Alpha", path).toStdString(), "");
        const QByteArray earlier = fileBytes(path);
        // Left free: none, less than a block of the file, a piece of it, about half, nearly all.
        for (const qint64 left :
             {qint64(0), qint64(700), qint64(64) << 10, qint64(700) << 10, qint64(1300) << 10}) {
            SCOPED_TRACE(left);
            ASSERT_TRUE(disk.fill(left));
            const qint64 free = disk.freeBytes();
            EXPECT_EQ(save(path), QStringLiteral("The file \"%1\" could not be written: the disk is full")
                                      .arg(QDir::toNativeSeparators(path))
                                      .toStdString());
            EXPECT_EQ(fileBytes(path), earlier);
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
                      "filler Foods.raf");
            // Nothing of the archive is left behind: at most the folder's entry list has grown a block.
            EXPECT_GE(disk.freeBytes(), free - 4096);
            disk.unfill();
        }
        const QString folder = QDir(disk.path()).filePath("Folder.raf");
        ASSERT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(save(folder), QStringLiteral("The file \"%1\" could not be written: a folder has that name")
                                    .arg(QDir::toNativeSeparators(folder))
                                    .toStdString());
        EXPECT_TRUE(QFileInfo(folder).isDir());
    });
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    pelmo::ui::Dialogs::setInstance(nullptr);
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}
