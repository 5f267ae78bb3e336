#include "platform/report/archive.h"

#include "platform/chart/chart.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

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

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

void putU32(QByteArray& bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

} // namespace

TEST(Archive, ARoundTripGivesTheSamePages) {
    QTemporaryDir dir;
    const Document doc = everything();
    ASSERT_EQ(writeArchive(doc, "Meal Days", dir.filePath("a.raf")).toStdString(), "");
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
    const qsizetype nameLength = 12, pageCount = 12 + 4 + 4;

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
        {"a newer version", [](QByteArray& b) { putU32(b, 8, 2); }, "it was written by a newer version of the program"},
        {"a damaged image", [](QByteArray& b) { b[b.indexOf(jpeg())] = 'X'; }, "a picture on page 1 is damaged"},
        {"bytes after the end", [](QByteArray& b) { b.append('\0'); }, "it goes on after its contents"},
    };
    ASSERT_TRUE(readArchive(good));
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.spoil(bytes);
        const QString path = writeFile(dir, "bad.raf", bytes);
        QString error;
        EXPECT_FALSE(loadArchive(path, &error)) << c.name;
        EXPECT_EQ(error.toStdString(), QStringLiteral("The archive \"%1\" cannot be read: %2").arg(path, c.why).toStdString())
            << c.name;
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
