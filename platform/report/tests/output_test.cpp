#include "platform/report/output.h"
#include "platform/report/render.h"

#include "platform/chart/chart.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/links.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/small_disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

using namespace report;

namespace {

DrawItem text(const QString& s, qint64 x, qint64 y, double size = 12) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.box = {x, y, 150000, 10000};
    item.text = s;
    item.font.size = size;
    return item;
}

DrawItem filled(qint64 x, qint64 y, qint64 w, qint64 h) {
    DrawItem item;
    item.kind = ItemKind::Shape;
    item.box = {x, y, w, h};
    item.brush = Qt::black;
    return item;
}

// Three letter-size pages, each naming itself, with every kind of item on the first.
Document threePages() {
    Document doc;
    const QStringList words{"Alpha", "Bravo", "Charlie"};
    for (int p = 0; p < 3; ++p) {
        Page page;
        page.width = 215900;
        page.height = 279400;
        page.items.push_back(text(QStringLiteral("Report page %1 %2").arg(p + 1).arg(words[p]), 20000, 20000));
        page.items.push_back(text(QStringLiteral("Second line %1").arg(words[p]), 20000, 40000));
        doc.pages.push_back(page);
    }
    Page& first = doc.pages.front();
    first.items.push_back(filled(100000, 100000, 20000, 20000));
    DrawItem line;
    line.kind = ItemKind::Line;
    line.box = {20000, 60000, 100000, 1000};
    first.items.push_back(line);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    DrawItem image;
    image.kind = ItemKind::Image;
    image.box = {20000, 150000, 40000, 30000};
    image.jpeg = imaging::encodeJpeg(picture);
    first.items.push_back(image);
    auto pie = std::make_shared<chart::Chart>();
    chart::Series& series = pie->addSeries(chart::SeriesKind::Pie);
    series.add(3, "Fat");
    series.add(5, "Protein");
    DrawItem chartItem;
    chartItem.kind = ItemKind::Chart;
    chartItem.box = {100000, 150000, 80000, 60000};
    chartItem.chart = pie;
    first.items.push_back(chartItem);
    return doc;
}

QString tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The bounding box of the dark pixels.
QRect inked(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

// Small pages that each fill their files with a picture of noise, which no format packs, and a
// column of figures for the sheet: every export's files are some hundreds of kilobytes.
Document noisyPages(int count) {
    Document doc;
    QRandomGenerator random(7);
    for (int p = 0; p < count; ++p) {
        Page page;
        page.width = 60000;
        page.height = 60000;
        QImage noise(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        DrawItem image;
        image.kind = ItemKind::Image;
        image.box = {0, 0, 60000, 60000};
        image.jpeg = imaging::encodeJpeg(noise, 90);
        page.items.push_back(image);
        for (int row = 0; row < 40; ++row) {
            page.items.push_back(text(QString::number(p * 1000 + row), 2000, 1000 + row * 1400, 6));
            page.items.back().raw = double(p * 1000 + row);
        }
        doc.pages.push_back(page);
    }
    return doc;
}

// Each file of `folder` (folders too, as "name/", hidden ones among them) with the MD5 of its bytes.
std::map<std::string, std::string> md5s(const QString& folder) {
    std::map<std::string, std::string> sums;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            sums[entry.fileName().toStdString() + '/'] = {};
            continue;
        }
        QFile file(entry.filePath());
        if (file.open(QIODevice::ReadOnly))
            sums[entry.fileName().toStdString()] =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toStdString();
    }
    return sums;
}

// What the dialogs said since they were last asked, a line each.
std::string said(pelmo::ui::ScriptedDialogs& dialogs) {
    return dialogs.takeTexts().join('\n').toStdString();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct PageExport {
    ExportFormat format;
    const char* suffix;
};
const PageExport pageExports[] = {
    {ExportFormat::Jpeg, "jpg"}, {ExportFormat::Bmp, "bmp"}, {ExportFormat::Svg, "svg"}};

} // namespace

TEST(ReportRender, ScalesTextAndShapesWithTheResolution) {
    Page page;
    page.width = 100000;
    page.height = 50000;
    page.items.push_back(text("MMMM", 10000, 10000, 20));
    page.items.push_back(filled(60000, 10000, 20000, 20000));
    // The page drawn at the device's own resolution, and larger than life on a 96 dpi bitmap, as
    // a zoomed preview draws it.
    QImage zoomed(qRound(100 / 25.4 * 300), qRound(50 / 25.4 * 300), QImage::Format_RGB32);
    zoomed.setDotsPerMeterX(3780);
    zoomed.setDotsPerMeterY(3780);
    zoomed.fill(Qt::white);
    {
        QPainter painter(&zoomed);
        paintPage(page, painter, QRectF(QPointF(0, 0), QSizeF(zoomed.size())));
    }
    for (const auto& [dpi, image] : {std::pair{72.0, pageImage(page, 72)}, std::pair{300.0, zoomed}}) {
        const double scale = dpi / 25.4; // pixels per millimetre
        EXPECT_EQ(image.width(), qRound(100 * scale));
        QImage textPart = image.copy(0, 0, int(55 * scale), image.height());
        const QRect ink = inked(textPart);
        // "MMMM" at 20 points is about 25 mm wide whatever the resolution.
        EXPECT_NEAR(ink.width() / scale, 25, 3) << dpi;
        EXPECT_NEAR(ink.left() / scale, 10, 1) << dpi;
        const QRect square = inked(image.copy(int(55 * scale), 0, image.width() - int(55 * scale), image.height()));
        EXPECT_NEAR(square.width() / scale, 20, 0.5) << dpi;
        EXPECT_NEAR((square.left() / scale) + 55, 60, 0.5) << dpi;
    }
}

TEST(ReportRender, ATextLongerThanItsBoxInksNothingOutsideIt) {
    for (const bool wrap : {false, true}) {
        Page page;
        page.width = 100000;
        page.height = 50000;
        DrawItem item = text(QString("MMMMMMMMMM ").repeated(6), 10000, 10000, 20);
        item.box = {10000, 10000, 30000, 12000};
        item.wrap = wrap;
        page.items.push_back(item);
        const QImage image = pageImage(page, 150);
        const double scale = 150 / 25.4;
        const QRect ink = inked(image);
        EXPECT_FALSE(ink.isEmpty()) << wrap;
        EXPECT_LE(ink.right(), qRound(40 * scale)) << wrap;
        EXPECT_LE(ink.bottom(), qRound(22 * scale)) << wrap;
    }
}

TEST(ReportOutput, PdfDeflatesItsContentStreamsAndKeepsThePageOrder) {
    const QString pdftotext = tool("pdftotext"), pdfinfo = tool("pdfinfo");
    if (pdftotext.isEmpty() || pdfinfo.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    ASSERT_EQ(writePdf(threePages(), path, "Meal Days").toStdString(), "");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // Every page's content stream, by the objects the pages name.
    static const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
    int pages = 0;
    for (auto it = contents.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); ++pages) {
        const QByteArray object = it.next().captured(1).toLatin1() + " 0 obj";
        const qsizetype at = pdf.indexOf("\n" + object);
        ASSERT_GE(at, 0) << object.constData();
        const QByteArray dictionary = pdf.mid(at, pdf.indexOf("stream", at) - at);
        EXPECT_TRUE(dictionary.contains("/FlateDecode")) << dictionary.constData();
    }
    EXPECT_EQ(pages, 3);

    const QString textOut = run(pdftotext, {"-layout", path, "-"});
    const QStringList pageTexts = textOut.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pageTexts.size(), 3) << textOut.toStdString();
    EXPECT_TRUE(pageTexts[0].contains("Report page 1 Alpha")) << pageTexts[0].toStdString();
    EXPECT_TRUE(pageTexts[1].contains("Report page 2 Bravo"));
    EXPECT_TRUE(pageTexts[2].contains("Second line Charlie"));
    const QString info = run(pdfinfo, {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Meal Days"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+PelmoReports1")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info.toStdString();
}

TEST(ReportOutput, PdfEmbedsEachDistinctPictureOnce) {
    // A logo in the header of twenty pages, and another picture on two of them.
    QImage logo(400, 120, QImage::Format_RGB32);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) logo.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    QImage stamp(200, 200, QImage::Format_RGB32);
    stamp.fill(Qt::darkGreen);
    Document doc;
    for (int p = 0; p < 20; ++p) {
        Page page;
        page.width = 215900;
        page.height = 279400;
        page.items.push_back(text(QStringLiteral("Page %1").arg(p + 1), 80000, 15000));
        DrawItem item;
        item.kind = ItemKind::Image;
        item.box = {10000, 10000, 40000, 12000};
        item.jpeg = imaging::encodeJpeg(logo, 90);
        page.items.push_back(item);
        if (p % 10 == 1) {
            item.box = {10000, 50000, 50000, 50000};
            item.jpeg = imaging::encodeJpeg(stamp, 90);
            page.items.push_back(item);
        }
        doc.pages.push_back(page);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.pdf");
    ASSERT_EQ(writePdf(doc, path, "Logo").toStdString(), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(image), 2);
    EXPECT_LT(pdf.size(), 1024 * 1024);
}

TEST(ReportRender, PicturesAreDecodedAtTheirDrawnSizeOnceAndPinnedOnesOutlastTheBound) {
    QImage big(800, 600, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QByteArray logo = imaging::encodeJpeg(big.scaled(400, 100), 90), photo = imaging::encodeJpeg(big, 90);
    const QByteArray other = imaging::encodeJpeg(big.scaled(400, 101), 90);
    Pictures pictures(2 * 1024 * 1024); // room for one photo at its own size
    pictures.pin(logo);
    const QImage first = pictures.picture(logo, {200, 50});
    EXPECT_EQ(first.size(), QSize(200, 50)); // no larger than drawn
    const QImage unpinned = pictures.picture(other, {200, 50});
    EXPECT_EQ(pictures.picture(logo, {200, 50}).cacheKey(), first.cacheKey());
    EXPECT_EQ(pictures.decodes(), 2);
    // Photos at their own size push out what is not pinned, and no more than the bound is held.
    for (int i = 0; i < 3; ++i) {
        big.setPixel(i, 0, qRgb(0, 0, 0));
        EXPECT_EQ(pictures.picture(imaging::encodeJpeg(big, 90), {800, 600}).size(), QSize(800, 600));
    }
    EXPECT_LE(pictures.peakBytes(), 2 * 1024 * 1024 + first.sizeInBytes());
    EXPECT_EQ(pictures.picture(logo, {200, 50}).cacheKey(), first.cacheKey());
    const int decodes = pictures.decodes();
    EXPECT_NE(pictures.picture(other, {200, 50}).cacheKey(), unpinned.cacheKey());
    EXPECT_EQ(pictures.decodes(), decodes + 1);
    EXPECT_TRUE(pictures.picture("not a picture", {10, 10}).isNull());
    EXPECT_TRUE(pictures.picture(photo, {400, 300}).size() == QSize(400, 300));
}

TEST(ReportOutput, SvgAndImagesWriteOneFilePerPage) {
    QTemporaryDir dir;
    const Document doc = threePages();
    QStringList files;
    ASSERT_EQ(writeSvg(doc, dir.filePath("meal.svg"), "Meal", &files).toStdString(), "");
    EXPECT_EQ(files, QStringList({dir.filePath("meal.svg"), dir.filePath("meal_2.svg"), dir.filePath("meal_3.svg")}));
    for (const QString& f : files) EXPECT_TRUE(QSvgRenderer(f).isValid()) << f.toStdString();

    for (const char* format : {"JPEG", "BMP", "PNG"}) {
        const QString suffix = QString::fromLatin1(format).toLower();
        ASSERT_EQ(writeImages(doc, dir.filePath("meal." + suffix), format, &files).toStdString(), "");
        ASSERT_EQ(files.size(), 3);
        EXPECT_EQ(files[2], dir.filePath("meal_3." + suffix));
        const QImage first(files[0]);
        // 150 dots per inch: a letter page is 1275 x 1650.
        EXPECT_EQ(first.size(), QSize(1275, 1650)) << format;
        // The filled square at 100 mm, 100 mm.
        EXPECT_LT(qGray(first.pixel(qRound(110 / 25.4 * 150), qRound(110 / 25.4 * 150))), 60) << format;
    }
}

TEST(ReportOutput, AFailedExportLeavesNoFileAndSaysWhy) {
    QTemporaryDir dir;
    QFile old(dir.filePath("keep.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    const QString missingFolder = dir.filePath("no/such/folder/out.jpg");
    EXPECT_TRUE(writeImages(threePages(), missingFolder, "JPEG").startsWith("The file \""));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"keep.pdf"});
}

TEST(ReportOutput, ExportAsksForTheFileWritesItAndOpensTheFirstPage) {
    QTemporaryDir dir;
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    QList<QUrl> opened;
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    dialogs.answerSaveFile(pelmo::ui::FileChoice{dir.filePath("Totals.jpg"), 1});
    EXPECT_TRUE(exportDocument(threePages(), "Totals", ExportFormat::Jpeg));
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Totals.jpg");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), dir.filePath("Totals.jpg"));
    EXPECT_TRUE(QFile::exists(dir.filePath("Totals_3.jpg")));

    dialogs.answerSaveFile(std::nullopt);
    EXPECT_FALSE(exportDocument(threePages(), "Totals", ExportFormat::Pdf));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

// An export of a file per page over a folder that holds some of its names: one question names every
// file it would replace, and No writes nothing. A page that cannot be written (a folder has its name)
// leaves every file there as it was and none of the export's own; without it, Yes replaces them all.
TEST(ReportOutput, APictureExportAsksAboutEveryPageFileItReplacesAndAFailedPageLosesNone) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    QStringList opened;
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    Document plans = threePages();
    while (plans.pages.size() < 8)
        plans.pages.push_back(plans.pages.back());
    for (const PageExport& e : pageExports) {
        SCOPED_TRACE(e.suffix);
        QTemporaryDir dir;
        const auto named = [&](const char* stem) {
            return dir.filePath(QLatin1String(stem) + '.' + e.suffix);
        };
        for (const char* stem : {"plans", "plans_2", "plans_3", "plans_5"})
            ASSERT_TRUE(writeFile(named(stem), QByteArray("the user's own ") + stem));
        const std::map<std::string, std::string> before = md5s(dir.path());
        const QString question =
            QStringLiteral("plans.%1, plans_2.%1, plans_3.%1 and plans_5.%1 already exist.\r"
                           "Do you want to replace them?")
                .arg(QLatin1String(e.suffix));

        dialogs.answerSaveFile(pelmo::ui::FileChoice{named("plans"), 1});
        dialogs.answerNo();
        dialogs.answerSaveFile(std::nullopt);
        EXPECT_FALSE(exportDocument(plans, "plans", e.format));
        EXPECT_EQ(said(dialogs), ("Export\n" + question + "\nExport").toStdString());
        EXPECT_EQ(md5s(dir.path()), before);

        ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(named("plans_4")).fileName()));
        const std::map<std::string, std::string> withFolder = md5s(dir.path());
        dialogs.answerSaveFile(pelmo::ui::FileChoice{named("plans"), 1});
        dialogs.answerYes();
        EXPECT_FALSE(exportDocument(plans, "plans", e.format));
        EXPECT_EQ(said(dialogs), ("Export\n" + question + "\nThe file \"" + named("plans_4") +
                                  "\" could not be written: a folder has that name")
                                     .toStdString());
        EXPECT_EQ(md5s(dir.path()), withFolder);

        ASSERT_TRUE(QDir(dir.path()).rmdir(QFileInfo(named("plans_4")).fileName()));
        dialogs.answerSaveFile(pelmo::ui::FileChoice{named("plans"), 1});
        dialogs.answerYes();
        EXPECT_TRUE(exportDocument(plans, "plans", e.format));
        EXPECT_EQ(said(dialogs), ("Export\n" + question).toStdString());
        const std::map<std::string, std::string> after = md5s(dir.path());
        QStringList names;
        for (const auto& [name, sum] : after)
            names << QString::fromStdString(name);
        EXPECT_EQ(names.join(' ').toStdString(),
                  pageFileNames("plans." + QLatin1String(e.suffix), 8).join(' ').toStdString())
            << "every page, nothing else";
        for (const auto& [name, sum] : before)
            EXPECT_NE(after.at(name), sum) << name;
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last(), named("plans"));
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

// A disk that runs out at page 4 of an export of a file per page, the first three names holding the
// user's files that were asked about: the files are as they were, none of the export's is left, and
// the message says that the disk is full.
TEST(ReportOutput, APictureExportThatRunsOutOfRoomAtAPageLeavesTheEarlierFilesAsTheyWere) {
    pelmo::test::SmallDisk disk("16m");
    if (!disk.mounted()) GTEST_SKIP() << "no small disk on this machine (" << disk.why() << ")";
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::ui::setUrlOpener([](const QUrl&) { return true; });
    const Document pages = noisyPages(6);
    for (const PageExport& e : pageExports) {
        SCOPED_TRACE(e.suffix);
        // How much each page takes, written where there is room; a memory disk gives out whole pages
        // of 4 KiB.
        QTemporaryDir scratch;
        const QString measured = scratch.filePath(QStringLiteral("plans.") + e.suffix);
        ASSERT_EQ((e.format == ExportFormat::Svg
                       ? writeSvg(pages, measured, "plans")
                       : writeImages(pages, measured, e.format == ExportFormat::Jpeg ? "JPEG" : "BMP"))
                      .toStdString(),
                  "");
        qint64 taken[4];
        for (int p = 0; p < 4; ++p)
            taken[p] = (QFileInfo(pageFileNames(measured, 6)[p]).size() + 4095) / 4096 * 4096;

        const QString folder = QDir(disk.path()).filePath(e.suffix);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("plans.") + e.suffix);
        const QStringList names = pageFileNames(path, 6);
        for (int p = 0; p < 3; ++p)
            ASSERT_TRUE(writeFile(names[p], "the user's page " + QByteArray::number(p + 1)));
        const std::map<std::string, std::string> before = md5s(folder);
        ASSERT_TRUE(disk.fill(taken[0] + taken[1] + taken[2] + taken[3] / 2));

        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        dialogs.answerYes();
        EXPECT_FALSE(exportDocument(pages, "plans", e.format));
        const QStringList texts = dialogs.takeTexts();
        ASSERT_EQ(texts.size(), 3);
        EXPECT_EQ(texts[2].toStdString(),
                  ("The file \"" + names[3] + "\" could not be written: the disk is full").toStdString());
        EXPECT_EQ(md5s(folder), before);
        disk.unfill();
    }
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

// Every export, and a print to a file, on a disk with no room for it or for half of it says that the
// disk is full (not the system's "Unknown error" nor nothing at all), leaves no file of its own and
// keeps the earlier file of that name as it was: on a memory disk, and on a disk of small blocks whose
// file system reserves them ahead of the writes.
TEST(ReportOutput, EveryExportOnAFullDiskSaysTheDiskIsFull) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::ui::setUrlOpener([](const QUrl&) { return true; });
    const Document pages = noisyPages(4);
    const struct Output {
        std::optional<ExportFormat> format; // none: Print, to a file
        const char* suffix;
        const char* folder;
    } outputs[] = {{ExportFormat::Pdf, "pdf", "pdf"},    {ExportFormat::Html, "html", "html"},
                   {ExportFormat::Xhtml, "xhtml", "xhtml"}, {ExportFormat::Rtf, "rtf", "rtf"},
                   {ExportFormat::Excel, "xls", "xls"},  {ExportFormat::Jpeg, "jpg", "jpg"},
                   {ExportFormat::Bmp, "bmp", "bmp"},    {ExportFormat::Svg, "svg", "svg"},
                   {std::nullopt, "pdf", "printed"}};
    // Asked for `path`, over an earlier file of that name when `replacing`.
    const auto write = [&](const Output& o, const QString& path, bool replacing) {
        if (!o.format) {
            dialogs.answerPrinterToFile(path);
            return printWithSetup(pages, "Report");
        }
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        if (replacing) dialogs.answerYes();
        return exportDocument(pages, "Report", *o.format);
    };
    // What each takes where there is room.
    std::map<const char*, qint64> sizes;
    for (const Output& o : outputs) {
        const QString name = QStringLiteral("Report.") + o.suffix;
        QTemporaryDir scratch;
        ASSERT_TRUE(write(o, scratch.filePath(name), false)) << o.folder;
        for (const QString& file : pageFileNames(scratch.filePath(name), 4))
            sizes[o.folder] += QFileInfo(file).size();
    }
    dialogs.clearLog();

    using pelmo::test::SmallDisk;
    const int disks = SmallDisk::onEveryKind("16m", [&](SmallDisk& disk, SmallDisk::Kind kind) {
        for (const Output& o : outputs) {
            const QString name = QStringLiteral("Report.") + o.suffix;
            const QString folder = QDir(disk.path()).filePath(o.folder);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = QDir(folder).filePath(name);
            ASSERT_TRUE(writeFile(path, "the user's earlier report"));
            const std::map<std::string, std::string> before = md5s(folder);
            const QRegularExpression message(
                QStringLiteral(R"(^The file "%1(_\d)?\.%2" could not be written: the disk is full$)")
                    .arg(QRegularExpression::escape(QDir(folder).filePath("Report")), o.suffix));
            for (const qint64 room : {qint64(0), sizes[o.folder] / 2}) {
                SCOPED_TRACE(QStringLiteral("%1 with %2 of %3 bytes free on disk %4")
                                 .arg(QLatin1String(o.folder))
                                 .arg(room)
                                 .arg(sizes[o.folder])
                                 .arg(int(kind))
                                 .toStdString());
                ASSERT_TRUE(disk.fill(room));
                EXPECT_FALSE(write(o, path, true));
                const QStringList texts = dialogs.takeTexts();
                ASSERT_EQ(texts.size(), o.format ? 3 : 2);
                EXPECT_TRUE(message.match(texts.last()).hasMatch()) << texts.last().toStdString();
                EXPECT_EQ(md5s(folder), before);
                disk.unfill();
            }
        }
    });
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}

TEST(ReportOutput, PrintingKeepsToThePrintersRange) {
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    printDocument(threePages(), printer);
    const QStringList pages = run(pdftotext, {dir.filePath("printed.pdf"), "-"}).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Bravo"));
    EXPECT_TRUE(pages[1].contains("Charlie"));

    // A PDF printer makes no copies of its own: each copy prints the range again.
    printer.setCopyCount(2);
    printer.setOutputFileName(dir.filePath("copies.pdf"));
    printDocument(threePages(), printer);
    const QStringList copies = run(pdftotext, {dir.filePath("copies.pdf"), "-"}).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(copies.size(), printer.supportsMultipleCopies() ? 2 : 4);
    EXPECT_TRUE(copies.last().contains("Charlie"));

    // A range with no page of the report is said as a report of no pages is, and writes no file.
    printer.setCopyCount(1);
    printer.setFromTo(5, 6);
    printer.setOutputFileName(dir.filePath("none.pdf"));
    EXPECT_EQ(printDocument(threePages(), printer).toStdString(),
              "There is nothing to print: the report has no pages from 5 to 6, only 3 pages.");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));

    // The set-up offers the report's pages alone.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    dialogs.answerPrinter(false);
    EXPECT_FALSE(printWithSetup(threePages(), "Totals"));
    EXPECT_EQ(dialogs.lastPrinterPages(), std::make_pair(1, 3));
    pelmo::ui::Dialogs::setInstance(nullptr);
}

TEST(ReportRender, AWrappedTextBreaksAWordWiderThanItsBoxAtItsWidth) {
    Page page;
    page.width = 100000;
    page.height = 60000;
    // 120 letters at 10 points are about 20 cm: in a box 3 cm wide they take seven or eight lines.
    DrawItem memo = text(QString(u'x').repeated(120), 10000, 10000, 10);
    memo.box.width = 30000;
    memo.box.height = 40000;
    memo.wrap = true;
    page.items.push_back(memo);
    const double scale = 150 / 25.4;
    const QRect ink = inked(pageImage(page, 150));
    EXPECT_GT(ink.height() / scale, 20);
    EXPECT_GT(ink.width() / scale, 25);
    EXPECT_LE(ink.right() / scale, 40.5);
}

// A line the layout measured as inside its box is drawn whole wherever the box falls on the
// device's pixels: at several fractions of a pixel across, at the preview's 96 dpi and a picture's
// 150, it inks the same as in a box far wider (on its right for a line set left, on its left for
// one set right), in upright, bold and slanted letters. For a line that is not wrapped "inside"
// is its letters' advances; a wrapped one is broken by the painter, whose measure of a line that
// fits leaves room for the ink of a slanted last letter. A line longer than its box is still cut
// (ATextLongerThanItsBoxInksNothingOutsideIt).
TEST(ReportRender, ALineThatFitsItsBoxIsDrawnWholeWhereverTheBoxFallsOnThePixels) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(std::lround(kTextDpi / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(kTextDpi / 0.0254)));
    const auto toUm = [](double pixels) { return pixels * 25400 / kTextDpi; };
    // The narrowest box (micrometres) that holds the line, by the measure the line is drawn with.
    const auto narrowest = [&](const DrawItem& item) {
        QFont font(drawnFontFamily(item.font.family));
        font.setPointSizeF(item.font.size);
        font.setBold(item.font.bold);
        font.setItalic(item.font.italic);
        qint64 width = qint64(std::ceil(toUm(QFontMetricsF(font, &device).horizontalAdvance(item.text))));
        if (!item.wrap) return width;
        const auto oneLine = [&](qint64 um) {
            QTextLayout layout(item.text, font, &device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(double(um) * kTextDpi / 25400);
            const bool whole = !layout.createLine().isValid();
            layout.endLayout();
            return whole;
        };
        while (!oneLine(width)) width += 10;
        return width;
    };
    struct Line {
        const char* text;
        double size;
        bool bold, italic;
        HAlign align;
    };
    const Line lines[] = {
        {"Fatty acids, total saturated fat", 10, true, false, HAlign::Left},
        {"Total lipid (fat)", 8, true, false, HAlign::Left},
        {"Babyfood, dinner, vegetables and lamb, junior", 8, false, false, HAlign::Left},
        {"Notes: take with water before breakfast, half a tablet", 9, false, false, HAlign::Left},
        {"Shopping list: apples, pears, yoghurt, wholemeal bread", 10, false, true, HAlign::Left},
        {"Total carbohydrate 1234.56 g", 8, true, false, HAlign::Right},
        {"Weight 72.35 kilograms; ketosis trace", 8, false, true, HAlign::Right},
    };
    int drawn = 0;
    QStringList cut;
    for (const Line& l : lines)
        for (const bool wrap : {false, true}) {
            DrawItem item = text(QString::fromLatin1(l.text), 0, 0, l.size);
            item.font.bold = l.bold;
            item.font.italic = l.italic;
            item.hAlign = l.align;
            item.wrap = wrap;
            item.box.width = narrowest(item);
            item.box.height = 6000;
            for (const double dpi : {96.0, 150.0})
                for (int eighth = 0; eighth < 8; ++eighth) {
                    item.box.x = 60000 + qint64(std::lround(eighth * 25400 / dpi / 8));
                    Page strip;
                    strip.width = item.box.x + item.box.width + 60000;
                    strip.height = item.box.height;
                    strip.items = {item};
                    Page wider = strip;
                    wider.items[0].box.width += 50000;
                    if (l.align == HAlign::Right) wider.items[0].box.x -= 50000;
                    ++drawn;
                    if (pageImage(strip, dpi) != pageImage(wider, dpi))
                        cut << QStringLiteral("%1%2 at %3 dpi, %4/8 pixel across")
                                   .arg(item.text, wrap ? " (wrapped)" : "")
                                   .arg(dpi)
                                   .arg(eighth);
                }
        }
    EXPECT_EQ(drawn, 224);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut:\n" << cut.join(u'\n').toStdString();
}
