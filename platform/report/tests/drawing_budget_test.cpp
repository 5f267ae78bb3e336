// Pages that are small in their files and take far more to draw: an archive holding one is refused
// as it is read, within its budget, and an export of one says why it cannot be written; a picture
// an export cannot hold is said, never left out.
#include "platform/report/archive.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/report/tests/written_file.h"

#include "platform/chart/chart.h"
#include "platform/imaging/jpeg.h"

#include <QBuffer>
#include <QDir>
#include <QtEndian>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include "testsupport/peak_memory.h"

using namespace report;

namespace {

// What reading an archive takes beyond what it counts: the pieces of the file being read, the
// allocator's own.
constexpr qint64 kReadSlack = 4 << 20;

// A grey picture with some detail, written progressive as cameras and editors write them.
QByteArray progressiveJpeg(int width, int height) {
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < width; ++x) line[x] = uchar((x / 16 + y / 16) % 2 ? 60 : 200);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.setQuality(50);
    EXPECT_TRUE(writer.write(grey)) << writer.errorString().toStdString();
    return bytes;
}

Page sheet(qint64 width, qint64 height, std::vector<DrawItem> items = {}) {
    Page page;
    page.width = width;
    page.height = height;
    page.items = std::move(items);
    return page;
}

DrawItem picture(const QByteArray& jpeg, const Box& box) {
    DrawItem item;
    item.kind = ItemKind::Image;
    item.box = box;
    item.jpeg = jpeg;
    return item;
}

DrawItem wrappedText(const QString& text) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.box = {5000, 5000, 90000, 90000};
    item.text = text;
    item.font = {"Arial", 10, false, false, false};
    item.colour = Qt::black;
    item.wrap = true;
    return item;
}

DrawItem pie(int slices) {
    auto chart = std::make_shared<chart::Chart>();
    chart::Series& series = chart->addSeries(chart::SeriesKind::Pie, "Slices");
    for (int i = 0; i < slices; ++i) series.add(1 + i % 7, "s");
    DrawItem item;
    item.kind = ItemKind::Chart;
    item.box = {5000, 5000, 90000, 90000};
    item.chart = chart;
    return item;
}

// The progressive picture with a header that says it is `side` pixels square over its own scans:
// what its decode would take is read from its header, and reading it decodes nothing.
QByteArray withSideInHeader(QByteArray bytes, int side) {
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    EXPECT_GT(frame, 0);
    for (qsizetype at : {frame + 5, frame + 7}) {
        bytes[at] = char(side >> 8);
        bytes[at + 1] = char(side & 0xFF);
    }
    return bytes;
}

DrawItem chartOf(chart::SeriesKind kind, int series, int points) {
    auto chart = std::make_shared<chart::Chart>();
    for (int s = 0; s < series; ++s) {
        chart::Series& made = chart->addSeries(kind, QStringLiteral("Series%1").arg(s + 1));
        std::vector<chart::Point> values(size_t(points), chart::Point{});
        for (int i = 0; i < points; ++i) values[size_t(i)] = {double(i), 1.0 + (i * 7 + s) % 13, {}, {}};
        made.setPoints(std::move(values));
    }
    DrawItem item;
    item.kind = ItemKind::Chart;
    item.box = {10000, 10000, 190000, 150000};
    item.chart = chart;
    return item;
}

DrawItem label(const QString& text, const QString& family, qint64 y) {
    DrawItem item = wrappedText(text);
    item.wrap = false;
    item.font.family = family;
    item.box = {10000, y, 60000, 4000};
    return item;
}

// The chart with what `design` sets on each of its series.
DrawItem designed(DrawItem item, const std::function<void(chart::Series&)>& design) {
    auto made = std::make_shared<chart::Chart>(*item.chart);
    for (int s = 0; s < made->seriesCount(); ++s)
        design(made->series(s));
    item.chart = std::move(made);
    return item;
}

void marked(chart::Series& series, const QString& picture = {}) {
    chart::Marks marks = series.marks();
    marks.visible = true;
    if (!picture.isEmpty()) marks.valueFormat = picture;
    series.setMarks(marks);
}

void pointed(chart::Series& series, int size, chart::PointStyle style = chart::PointStyle::Square) {
    chart::Pointer pointer;
    pointer.visible = true;
    pointer.style = style;
    pointer.horizSize = pointer.vertSize = size;
    series.setPointer(pointer);
}

void penned(chart::Series& series, int width) {
    chart::LinePen pen = series.linePen();
    pen.width = width;
    series.setLinePen(pen);
}

// Archive bytes changed by hand, with the checksum over them made again as the writer makes it.
QByteArray withChecksum(QByteArray crafted) {
    constexpr qsizetype checksumAt = 12;
    const QByteArrayView contents = QByteArrayView(crafted).sliced(checksumAt + 4);
    qToLittleEndian(quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(contents.data()),
                                  uInt(contents.size()))),
                    crafted.data() + checksumAt);
    return crafted;
}

Document onePage(Page page) {
    Document document;
    document.pages.push_back(std::move(page));
    return document;
}

using test_files::writeFile;

} // namespace

TEST(DrawingBudget, AnArchivePageThatWouldTakeMoreThanTheBudgetToDrawIsRefusedAsItIsRead) {
    constexpr qint64 budget = 16 << 20;
    constexpr qint64 tenCentimetres = 100000;
    // Some kilobytes in the file: decoded, 17 MB of pixels and 12 MB of the coefficients a
    // progressive picture keeps while it decodes (which the picture check takes too).
    const QByteArray progressive = progressiveJpeg(2400, 2400);
    ASSERT_LT(progressive.size(), 256 << 10);
    const std::vector<DrawItem> texts(40, wrappedText(QStringLiteral("wordy ").repeated(64 * 1024 / 6)));
    struct Case {
        const char* name;
        Document document;
    };
    const Case cases[] = {
        {"a progressive picture 2400 pixels square",
         onePage(sheet(tenCentimetres, tenCentimetres, {picture(progressive, {0, 0, 90000, 90000})}))},
        {"a page three metres square, a bitmap of 1.25 GB in a picture export", onePage(sheet(3000000, 3000000))},
        {"forty wrapped texts of 64 KiB", onePage(sheet(tenCentimetres, tenCentimetres, texts))},
        {"a pie of 2,000 slices", onePage(sheet(tenCentimetres, tenCentimetres, {pie(2000)}))},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = archiveBytes(c.document, "Costly");
        const QString path = writeFile(dir, "costly.raf", bytes);
        const QString refused = QStringLiteral("page 1 would take more than 16 MB of memory to draw");
        QString error;
        bool opened = true;
        const qint64 pagePeak = pelmo::test::peakMemory([&] { opened = bool(ArchivePages::open(path, &error, budget)); });
        EXPECT_FALSE(opened);
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("The archive \"%1\" cannot be read: %2").arg(path, refused).toStdString());
        bool loaded = true;
        const qint64 wholePeak = pelmo::test::peakMemory([&] { loaded = bool(loadArchive(path, &error, budget)); });
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(error.endsWith(refused)) << error.toStdString();
        if (pagePeak >= 0) {
            EXPECT_LT(pagePeak, budget + kReadSlack);
            EXPECT_LT(wholePeak, budget + kReadSlack);
        }
        // Save Archive writes only what Archive Reader can open again.
        const QString saved = dir.filePath("saved.raf");
        EXPECT_EQ(writeArchive(DocumentPages(c.document), "Costly", saved, budget).toStdString(),
                  QStringLiteral("The archive \"%1\" was not saved: it could not be opened again: %2")
                      .arg(QDir::toNativeSeparators(saved), refused)
                      .toStdString());
        EXPECT_FALSE(QFile::exists(saved));
    }

    // The three-metre page in a file of a few bytes is refused within the program's own budget too,
    // before anything of it is drawn; so is its picture export.
    const Document huge = onePage(sheet(3000000, 3000000));
    const QByteArray bytes = archiveBytes(huge, "");
    EXPECT_LT(bytes.size(), 100);
    const QString path = writeFile(dir, "huge.raf", bytes);
    QString error;
    EXPECT_FALSE(ArchivePages::open(path, &error));
    EXPECT_TRUE(error.endsWith("page 1 would take more than 512 MB of memory to draw")) << error.toStdString();
    const QString jpeg = dir.filePath("huge.jpg");
    QString written;
    const qint64 peak = pelmo::test::peakMemory([&] { written = writeImages(huge, jpeg, "JPEG"); });
    EXPECT_EQ(written.toStdString(),
              QStringLiteral("The file \"%1\" could not be written: page 1 would take more than 512 MB of memory to draw")
                  .arg(QDir::toNativeSeparators(jpeg))
                  .toStdString());
    EXPECT_FALSE(QFile::exists(jpeg));
    if (peak >= 0) {
        EXPECT_LT(peak, 4 << 20);
    }

    // Pages of a real report, each with its picture, open under the program's budget.
    Document report;
    for (int p = 0; p < 3; ++p)
        report.pages.push_back(sheet(215900, 279400, {wrappedText("Breakfast, lunch and dinner"),
                                                     picture(progressive, {10000, 10000, 50000, 50000}), pie(12)}));
    const QString good = writeFile(dir, "good.raf", archiveBytes(report, "Good"));
    const auto pages = ArchivePages::open(good, &error);
    ASSERT_TRUE(pages) << error.toStdString();
    EXPECT_EQ(pages->page(2)->items.size(), 3u);
}

TEST(DrawingBudget, APictureAnExportCannotHoldIsSaidAndOneTooLargeForItsFullSizeGoesInSmaller) {
    QTemporaryDir dir;
    // Bytes that are no picture: the page cannot be exported whole.
    const Document broken = onePage(sheet(100000, 100000, {picture("not a picture", {0, 0, 50000, 50000})}));
    struct Export {
        const char* name;
        std::function<QString(const QString&)> write;
        const char* suffix;
    };
    const Export exports[] = {
        {"PDF", [&](const QString& path) { return writePdf(broken, path, "Broken"); }, "pdf"},
        {"JPEG", [&](const QString& path) { return writeImages(broken, path, "JPEG"); }, "jpg"},
        {"SVG", [&](const QString& path) { return writeSvg(broken, path, "Broken"); }, "svg"},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.name);
        const QString path = dir.filePath(QStringLiteral("broken.%1").arg(QLatin1String(e.suffix)));
        EXPECT_EQ(e.write(path).toStdString(),
                  QStringLiteral("The file \"%1\" could not be written: the picture on page 1 could not be drawn: "
                                 "The picture could not be read")
                      .arg(QDir::toNativeSeparators(path))
                      .toStdString());
        EXPECT_FALSE(QFile::exists(path));
    }

    // A progressive picture of 8000 x 7000 pixels takes 168 MB of pixels and 112 MB of
    // coefficients at its full size, more than a decode may use; the PDF, which would draw it at
    // its full size, holds it at half.
    const QByteArray large = progressiveJpeg(8000, 7000);
    ASSERT_GT(imaging::jpegDecodeBytes(large), imaging::kMaxImageBytes);
    const Document photo = onePage(sheet(215900, 279400, {picture(large, {10000, 10000, 195000, 171000})}));
    const QString path = dir.filePath("photo.pdf");
    ASSERT_EQ(writePdf(photo, path, "Photo").toStdString(), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image"));
    EXPECT_EQ(pdf.count(image), 1);
    EXPECT_TRUE(pdf.contains(QRegularExpression(QStringLiteral("/Width\\s+4000\\b"))));
}

TEST(DrawingBudget, APictureExportCountsThePagesPicturesDecodedBesideItsBitmap) {
    // A page ten centimetres square takes 1.4 MB as a bitmap at 150 dpi; its progressive picture
    // 17 MB of pixels and 12 MB of coefficients decoded, told by its header before it is decoded.
    const QByteArray progressive = progressiveJpeg(2400, 2400);
    const Page page = sheet(100000, 100000, {picture(progressive, {0, 0, 90000, 90000})});
    ASSERT_LT(pageImageBytes(page, kPageImageDpi), 2 << 20);
    EXPECT_EQ(pageDrawingBytes(page, kPageImageDpi), pageImageBytes(page, kPageImageDpi) + imaging::jpegDecodeBytes(progressive));
    // The same picture again on the page is decoded once.
    Page twice = page;
    twice.items.push_back(twice.items.front());
    EXPECT_EQ(pageDrawingBytes(twice, kPageImageDpi), pageDrawingBytes(page, kPageImageDpi));

    QString why;
    const QImage refused = pageImage(page, 2, kPageImageDpi, &why, 16 << 20);
    EXPECT_TRUE(refused.isNull());
    EXPECT_EQ(why.toStdString(), "page 3 would take more than 16 MB of memory to draw");
    why.clear();
    EXPECT_FALSE(pageImage(page, 2, kPageImageDpi, &why, 64 << 20).isNull()) << why.toStdString();
}

TEST(DrawingBudget, AnArchivePageThatWouldTakeTooLongToDrawIsRefusedAsItIsReadAndNoPictureIsDecoded) {
    constexpr qint64 letter = 215900, tall = 279400;
    std::vector<DrawItem> fonts;
    for (int i = 0; i < 20000; ++i)
        fonts.push_back(label(QStringLiteral("Food %1").arg(i), QStringLiteral("Family %1").arg(i), 10000 + i % 60 * 4000));
    // Twenty pictures that say they are 9000 pixels square and progressive, one to a page, in an
    // archive crafted from one of small pictures (the program's writer leaves out a picture that
    // does not decode whole).
    const QByteArray small = progressiveJpeg(16, 16);
    Document pictures;
    for (int p = 0; p < 20; ++p)
        pictures.pages.push_back(sheet(letter, tall, {picture(small, {10000, 10000, 190000, 190000})}));
    QByteArray crafted = archiveBytes(pictures, "Slow");
    crafted.replace(small, withSideInHeader(small, 9000));
    ASSERT_EQ(crafted.count(withSideInHeader(small, 9000)), 20);
    crafted = withChecksum(crafted);
    struct Case {
        const char* name;
        Document document;
        QByteArray bytes; // when crafted
    };
    const Case cases[] = {
        {"a pie of 60,000 slices", onePage(sheet(letter, tall, {chartOf(chart::SeriesKind::Pie, 1, 60000)})), {}},
        {"15 line series of 100,000 points", onePage(sheet(letter, tall, {chartOf(chart::SeriesKind::Line, 15, 100000)})), {}},
        {"100,000 bars", onePage(sheet(letter, tall, {chartOf(chart::SeriesKind::Bar, 1, 100000)})), {}},
        {"20,000 different font names", onePage(sheet(letter, tall, fonts)), {}},
        {"20 progressive pictures 9000 pixels square", {}, crafted},
        // A line's 100,000 points as its design asks them drawn.
        {"marks on 100,000 line points",
         onePage(sheet(
             letter, tall,
             {designed(chartOf(chart::SeriesKind::Line, 1, 100000), [](chart::Series& s) { marked(s); })})),
         {}},
        {"marks pictured by 255 letters on 10,000 line points",
         onePage(sheet(letter, tall,
                       {designed(chartOf(chart::SeriesKind::Line, 1, 10000),
                                 [](chart::Series& s) { marked(s, QString(255, u'x')); })})),
         {}},
        {"markers 100 pixels square on 100,000 line points",
         onePage(sheet(letter, tall,
                       {designed(chartOf(chart::SeriesKind::Line, 1, 100000),
                                 [](chart::Series& s) { pointed(s, 100); })})),
         {}},
        {"a pen 100 pixels wide along 100,000 line points",
         onePage(sheet(letter, tall,
                       {designed(chartOf(chart::SeriesKind::Line, 1, 100000),
                                 [](chart::Series& s) { penned(s, 100); })})),
         {}},
    };
    QTemporaryDir dir;
    const QString refused = QStringLiteral("page 1 would take too long to draw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeFile(dir, "slow.raf", c.bytes.isEmpty() ? archiveBytes(c.document, "Slow") : c.bytes);
        QElapsedTimer clock;
        clock.start();
        QString error;
        EXPECT_FALSE(ArchivePages::open(path, &error));
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("The archive \"%1\" cannot be read: %2").arg(path, refused).toStdString());
        EXPECT_FALSE(loadArchive(path, &error));
        EXPECT_TRUE(error.endsWith(refused)) << error.toStdString();
        // Told as it is read, long before the page could have been drawn.
        EXPECT_LT(clock.elapsed(), 5000);
        if (!c.bytes.isEmpty()) continue;
        const QString saved = dir.filePath("saved.raf");
        EXPECT_EQ(writeArchive(DocumentPages(c.document), "Slow", saved).toStdString(),
                  QStringLiteral("The archive \"%1\" was not saved: it could not be opened again: %2")
                      .arg(QDir::toNativeSeparators(saved), refused)
                      .toStdString());
        EXPECT_FALSE(QFile::exists(saved));
    }
}

// A chart's design lists the series of its record by their names, and pictures its marks and labels
// by a few letters: one naming other series, or picturing a mark by pages of text, is refused as it
// is read, before anything is drawn.
TEST(DrawingBudget, AChartDesignNamingOtherSeriesOrPicturingItsMarksByPagesIsRefused) {
    constexpr qint64 letter = 215900, tall = 279400;
    const QByteArray named =
        archiveBytes(onePage(sheet(letter, tall, {chartOf(chart::SeriesKind::Line, 2, 10)})), "Named");
    ASSERT_EQ(named.count("\nname=Series2\n"), 1);
    QByteArray swapped = named;
    swapped.replace("\nname=Series1\n", "\nname=Series#\n").replace("\nname=Series2\n", "\nname=Series1\n");
    swapped.replace("\nname=Series#\n", "\nname=Series2\n");
    const DrawItem longPicture = designed(chartOf(chart::SeriesKind::Line, 1, 100000),
                                          [](chart::Series& s) { marked(s, QString(100000, u'#')); });
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;
    };
    const Case cases[] = {
        {"a series of another name",
         withChecksum(QByteArray(named).replace("\nname=Series2\n", "\nname=Series3\n")),
         "a chart's design is damaged"},
        {"the series in another order", withChecksum(swapped), "a chart's design is damaged"},
        {"marks pictured by 100,000 letters on 100,000 points",
         archiveBytes(onePage(sheet(letter, tall, {longPicture})), "Long"), "a value is out of range"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(dir, "design.raf", c.bytes);
        QElapsedTimer clock;
        clock.start();
        QString error;
        EXPECT_FALSE(ArchivePages::open(path, &error));
        EXPECT_EQ(error.toStdString(), QStringLiteral("The archive \"%1\" cannot be read: %2")
                                           .arg(path, QLatin1String(c.why))
                                           .toStdString());
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // The archive as written, before it was changed, opens.
    QString error;
    EXPECT_TRUE(ArchivePages::open(writeFile(dir, "named.raf", named), &error)) << error.toStdString();
}

TEST(DrawingBudget, APageWithinTheDrawingBudgetOpensAtOnceAndIsDrawnWithinIt) {
    constexpr qint64 letter = 215900, tall = 279400;
    // Each near the most a page may hold of its kind.
    std::vector<DrawItem> fonts;
    for (int i = 0; i < 400; ++i)
        fonts.push_back(label(QStringLiteral("Food %1").arg(i), QStringLiteral("Family %1").arg(i), 10000 + i % 60 * 4000));
    const Page pages[] = {
        sheet(letter, tall, {chartOf(chart::SeriesKind::Pie, 1, 2000)}),
        sheet(letter, tall, {chartOf(chart::SeriesKind::Line, 1, 100000)}),
        sheet(letter, tall, {chartOf(chart::SeriesKind::Bar, 1, 15000)}),
        sheet(letter, tall, fonts),
        // Line points as their designs ask them drawn.
        sheet(letter, tall,
              {designed(chartOf(chart::SeriesKind::Line, 1, 7000), [](chart::Series& s) { marked(s); })}),
        sheet(letter, tall,
              {designed(chartOf(chart::SeriesKind::Line, 1, 2000),
                        [](chart::Series& s) { pointed(s, 100, chart::PointStyle::Circle); })}),
        sheet(letter, tall,
              {designed(chartOf(chart::SeriesKind::Line, 1, 1500),
                        [](chart::Series& s) { pointed(s, 100, chart::PointStyle::Star); })}),
        sheet(
            letter, tall,
            {designed(chartOf(chart::SeriesKind::Line, 1, 6000), [](chart::Series& s) { penned(s, 100); })}),
    };
    QTemporaryDir dir;
    for (const Page& page : pages) {
        SCOPED_TRACE(dumpPage(page).join('\n').left(200).toStdString());
        const QString path = writeFile(dir, "page.raf", archiveBytes(onePage(page), "Within"));
        QElapsedTimer clock;
        clock.start();
        QString error;
        const auto archive = ArchivePages::open(path, &error);
        ASSERT_TRUE(archive) << error.toStdString();
        const std::shared_ptr<const Page> read = archive->page(0);
        EXPECT_LT(clock.elapsed(), 2000);
        clock.restart();
        const QImage drawn = pageImage(*read, kPageImageDpi);
        EXPECT_FALSE(drawn.isNull());
        // The budget stands for about two seconds of drawing; a machine slower than the one it was
        // measured on by half again still draws the page in time.
        EXPECT_LT(clock.elapsed(), 3 * kPageDrawingBudget / 1000) << clock.elapsed() << " ms";
    }
}
