// A report's pages held in memory and the same pages spooled to the program's own temporary archive
// are one report: each shows, prints and exports the same, or both are refused alike; what the
// spool cannot do (no room, no file) is said, and a killed program leaves no temporary file.
#include "platform/report/archive.h"
#include "platform/report/hooks.h"
#include "platform/report/layout.h"
#include "platform/report/output.h"
#include "platform/report/pipeline.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/spool.h"
#include "testsupport/small_disk.h"

#include "platform/imaging/jpeg.h"
#include "platform/memdata/memtable.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using namespace report;

namespace {

// The temporary folder the spool uses, for the life of one case.
class TemporaryFolder {
public:
    // Records TMPDIR's value and whether it was set at all before replacing it. An empty path
    // leaves the variable alone, which is how a case asks for the usual temporary folder.
    explicit TemporaryFolder(const QString& path)
        : before_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR")) {
        if (!path.isEmpty()) qputenv("TMPDIR", QFile::encodeName(path));
    }
    // Puts back the earlier value, or unsets the variable if it was unset, so one case's folder
    // does not reach the cases after it.
    ~TemporaryFolder() {
        if (had_)
            qputenv("TMPDIR", before_);
        else
            qunsetenv("TMPDIR");
    }

private:
    // had_ tells an unset variable from one set to an empty string, which qgetenv alone returns
    // alike.
    QByteArray before_;
    bool had_;
};

// A colour picture as a camera writes it (its chroma at half size); progressive as the Photo Album
// stores photos, or baseline.
QByteArray jpeg(int width, int height, bool progressive) {
    // Draws a checkerboard of 16-pixel squares in two colours. At pixel (17, 3), 17 / 16 + 3 / 16
    // is 1, which is odd, so the first colour is drawn there.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one 32-bit value per pixel, so a scan line can be written as an
        // array of QRgb.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (x / 16 + y / 16) % 2 ? qRgb(200, 60, 30) : qRgb(20, 90, 220);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(50);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void and this one returns the bytes.
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    return bytes;
}

// An image component 10 wide and 8 high at the band's top, named after the integer part of its
// left edge, so pictures at 56, 66, 76 and 86 get four different names.
Component picture(const QByteArray& bytes, double left) {
    Component c(ComponentKind::Image, QStringLiteral("Picture%1").arg(int(left)));
    c.rect = QRectF(left, 0, 10, 8);
    c.image = bytes;
    return c;
}

// A report of a row a page-width line: its name (a memo) and its amount, with pictures beside.
struct Report {
    // laidOut adds this table to the pipelines under the name Rows_DB, which the band and its
    // components refer to.
    memdata::MemTable table{"dxRows"};
    ReportDef def;
    Report(const std::vector<std::pair<QString, double>>& rows, std::vector<Component> pictures = {}) {
        table.setFieldDefs({{"Name", db::FieldType::Memo}, {"Amount", db::FieldType::Float}});
        table.open();
        for (const auto& [name, amount] : rows) {
            table.append();
            table.setValue("Name", name);
            table.setValue("Amount", amount);
            table.post();
        }
        def.name = "Spooled";
        // A 100 by 80 page with margins of 10 leaves 80 by 60, so the 9-high detail band fits six
        // times on a page.
        def.page.paper = PaperSize::Custom;
        def.page.customWidth = 100;
        def.page.customHeight = 80;
        def.page.margins = {10, 10, 10, 10};
        def.body.pipeline = "Rows_DB";
        Band detail;
        detail.kind = BandKind::Detail;
        detail.height = 9;
        for (const char* field : {"Name", "Amount"}) {
            Component c(ComponentKind::DataText, field);
            // The first letter picks the left edge: Name spans 0 to 25 and Amount 30 to 55, so the
            // pictures from 56 on sit beside them.
            c.rect = QRectF(field[0] == 'N' ? 0 : 30, 0, 25, 5);
            c.pipeline = "Rows_DB";
            c.field = field;
            detail.components.push_back(c);
        }
        // The pictures are taken by value, so their components can be moved into the band.
        for (Component& c : pictures)
            detail.components.push_back(std::move(c));
        def.body.bands = {detail};
    }
};

// The report laid out into `pages`, held or spooled as their store decides: empty, or why not.
QString laidOut(Report& report, SpooledPages& pages) {
    Pipelines pipelines;
    pipelines.add("Rows_DB", report.table);
    LayoutOptions options;
    // The store reaches layout through the options, and finish then receives the outline.
    options.spool = &pages;
    std::optional<Document> laid = layout(report.def, pipelines, {}, options);
    if (!laid) return QStringLiteral("not laid out");
    // finish gives an empty string when the pages are kept, or the sentence the store says
    // instead, which the cases compare whole.
    return pages.finish(std::move(laid->outline));
}

QByteArray md5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// What the pages show and what every export of them writes: each page drawn with what drawing it
// says, then each export's message and files. The PDF's creation time is left out.
std::vector<std::string> whatIsShownAndWritten(const PageSource& pages, const QTemporaryDir& dir) {
    std::vector<std::string> out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QString why;
        // Both stores' pages are drawn through the same call at 40. The reason text that drawing
        // gives is kept beside the fingerprint, so a message seen by only one store also shows as
        // a difference.
        const QImage image = pageImage(*pages.page(p), p, 40, &why);
        out.push_back(QStringLiteral("page %1 %2 %3")
                          .arg(p + 1)
                          .arg(QString::fromLatin1(md5(QByteArray(
                                   reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()))),
                               why)
                          .toStdString());
    }
    // Records an export's message, then each file it wrote, in name order, with its MD5. Each file
    // is removed, so the next export and the other store's run start from an empty folder.
    const auto files = [&](const QString& said) {
        out.push_back(said.toStdString());
        for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            f.open(QIODevice::ReadOnly);
            QByteArray bytes = f.readAll();
            // Compiled once for all calls. The creation time differs between two PDF writes, so it
            // is cut out before hashing.
            static const QRegularExpression created(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
            // Latin-1 maps each byte to one character and back, so binary files pass through the
            // removal unchanged.
            bytes = QString::fromLatin1(bytes).remove(created).toLatin1();
            out.push_back((file.fileName() + u' ' + QString::fromLatin1(md5(bytes))).toStdString());
            f.remove();
        }
    };
    // The exports run in a fixed order into one folder, so the two stores' lists line up entry for
    // entry.
    files(writePdf(pages, dir.filePath("r.pdf"), "Spooled"));
    files(writeImages(pages, dir.filePath("r.jpg"), "JPEG"));
    files(writeImages(pages, dir.filePath("r.bmp"), "BMP"));
    files(writeSvg(pages, dir.filePath("r.svg"), "Spooled"));
    files(writeMarkup(pages, dir.filePath("r.html"), "Spooled", false));
    files(writeMarkup(pages, dir.filePath("r.xhtml"), "Spooled", true));
    files(writeRichText(pages, dir.filePath("r.rtf")));
    files(writeSpreadsheet(pages, dir.filePath("r.xls")));
    return out;
}

std::vector<std::pair<QString, double>> someRows(int count) {
    std::vector<std::pair<QString, double>> rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back(QStringLiteral("Row %1").arg(i), i * 1.5);
    return rows;
}

} // namespace

TEST(Spool, HeldAndSpooledPagesShowPrintAndExportTheSameOrAreRefusedAlike) {
    // The check makes sure the small picture is read as JPEG, so the damaged case below comes only
    // from cutting it short.
    const QByteArray small = jpeg(200, 150, false);
    ASSERT_TRUE(imaging::isJpeg(small));
    const QByteArray photo = jpeg(4000, 3000, true);
    // 524289 two-byte characters make 1048578 bytes of UTF-8, against the 1048576 that the archive
    // test at the end names.
    const QString longText(524289, QChar(0xE9)); // a byte past the archive's string cap in UTF-8
    QTemporaryDir scratch;
    // A path inside the scratch folder that is never made, so it does not exist while scratch
    // lives.
    const QString missing = scratch.filePath("missing");
    pelmo::test::SmallDisk disk("1m");
    // Without a mounted small disk, full stays empty and the full-folder case is not added.
    const QString full = disk.mounted() ? disk.path() : QString();
    if (disk.mounted()) {
        ASSERT_TRUE(disk.fill(0));
    }

    // Each case builds its report inside the loop, after its temporary folder is set. The lambdas
    // capture the pictures and the text above by reference.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Report>()> report;
        QString folder;                       // the temporary folder; the usual one when empty
        qint64 budget = kArchiveMemoryBudget; // what the pages may take to read, or held with no file
        QString refusal;                      // what the spooling store says instead of the pages
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Only the last of these cases expects a refusal: 1000 rows, each with a picture, a budget of
    // 1 << 20 bytes (1048576, which the message calls 1 MB), and no folder to spool into.
    std::vector<Case> cases = {
        {"a stored infinite number",
         [&] {
             return std::make_unique<Report>(std::vector<std::pair<QString, double>>{
                 {"finite", 2.5}, {"infinite", infinity}, {"minus", -infinity}});
         },
         {}, kArchiveMemoryBudget, {}},
        {"a picture that does not decode",
         [&] {
             // Only the first 20 bytes of the small picture, so the image cannot be decoded.
             return std::make_unique<Report>(someRows(2),
                                             std::vector<Component>{picture(small.left(20), 60)});
         },
         {}, kArchiveMemoryBudget, {}},
        {"a text over the archive's string limit",
         [&] {
             return std::make_unique<Report>(std::vector<std::pair<QString, double>>{{longText, 1}});
         },
         {}, kArchiveMemoryBudget, {}},
        {"a page of four large progressive photos",
         [&] {
             return std::make_unique<Report>(someRows(1),
                                             std::vector<Component>{picture(photo, 56), picture(photo, 66),
                                                                    picture(photo, 76), picture(photo, 86)});
         },
         {}, kArchiveMemoryBudget, {}},
        {"a missing temporary folder",
         [&] { return std::make_unique<Report>(someRows(30), std::vector<Component>{picture(small, 60)}); },
         missing, kArchiveMemoryBudget, {}},
        {"a missing temporary folder and pages past the report's limit",
         [&] { return std::make_unique<Report>(someRows(1000), std::vector<Component>{picture(small, 60)}); },
         missing, qint64(1) << 20,
         QStringLiteral(
             "The report cannot be shown: its pages would take more than 1 MB of memory, and no temporary "
             "file can be made in \"%1\": No such file or directory")
             .arg(missing)},
    };
    if (!full.isEmpty())
        cases.push_back(
            {"a full temporary folder",
             [&] {
                 return std::make_unique<Report>(someRows(30), std::vector<Component>{picture(small, 60)});
             },
             full, kArchiveMemoryBudget,
             QStringLiteral(
                 "The report's pages could not be written to a temporary file in \"%1\": the disk is full")
                 .arg(full)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scoped to one iteration, so TMPDIR is restored before the next case.
        const TemporaryFolder folder(c.folder);
        const std::unique_ptr<Report> report = c.report();
        // The largest threshold keeps the pages in memory, as the next assertion requires. Both
        // stores share the case's budget.
        SpooledPages held("Spooled", std::numeric_limits<qint64>::max(), c.budget);
        // The held store must lay out with no message, even where the spooling store is expected
        // to refuse.
        ASSERT_EQ(laidOut(*report, held), "");
        ASSERT_FALSE(held.spooled());
        // A threshold of 0 makes the store spool from the start.
        SpooledPages spooling("Spooled", 0, c.budget);
        const QString said = laidOut(*report, spooling);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(said.toStdString(), c.refusal.toStdString());
            continue;
        }
        EXPECT_EQ(said.toStdString(), "");
        // Outputs are compared only when both stores kept their pages; an unexpected refusal has
        // already been recorded above.
        if (!said.isEmpty()) continue;
        // Only the usual folder spools. With the missing folder the pages stay held, with no
        // message.
        EXPECT_EQ(spooling.spooled(), c.folder.isEmpty());
        const QTemporaryDir exports;
        // Both calls use one folder; each removes its files as it reads them, so neither sees the
        // other's.
        EXPECT_EQ(whatIsShownAndWritten(spooling, exports), whatIsShownAndWritten(held, exports));
        EXPECT_EQ(spooling.failure(), "");
    }
    // What each store says of the damaged picture is said, not passed over.
    {
        Report report(someRows(1), {picture(small.left(20), 60)});
        SpooledPages spooling("Spooled", 0);
        ASSERT_EQ(laidOut(report, spooling), "");
        QTemporaryDir dir;
        // The PDF export's message must carry the picture's drawing fault with its page number.
        EXPECT_TRUE(writePdf(spooling, dir.filePath("r.pdf"), "Spooled")
                        .contains(": the picture on page 1 could not be drawn"));
    }
    // The skip comes last, so every other case has run and been checked before the test is marked
    // skipped.
    if (full.isEmpty())
        GTEST_SKIP() << "no small disk on this machine for a full temporary folder: " << disk.why();
}

// The child the next test kills: a spooled report's preview open in a temporary folder of the
// parent's, until it is killed.
TEST(Spool, ChildHoldingASpooledPreviewOpen) {
    // Runs only in the process the next test starts with this variable set to 1; a normal run
    // skips it.
    if (qEnvironmentVariable("PELMO_SPOOL_CHILD") != "1") GTEST_SKIP() << "run by the test that kills it";
    Report report(someRows(40), {picture(jpeg(200, 150, false), 60)});
    SpooledPages pages("Spooled", 0);
    ASSERT_EQ(laidOut(report, pages), "");
    ASSERT_TRUE(pages.spooled());
    PreviewWindow window(pages, {QStringLiteral("Spooled"), {}, Zoom::PageWidth});
    window.show();
    QApplication::processEvents();
    // Flushed at once so the parent, reading the pipe, sees the marker before it kills the child.
    std::printf("spooled\n");
    std::fflush(stdout);
    // Never returns; the process ends only when it is killed.
    for (;;) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

TEST(Spool, AProgramKilledWithASpooledPreviewOpenLeavesNoTemporaryFile) {
    // A process started as the child never starts a child of its own.
    if (qEnvironmentVariableIsSet("PELMO_SPOOL_CHILD")) GTEST_SKIP();
    QTemporaryDir folder, runtime;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELMO_SPOOL_CHILD", "1");
    // The child's TMPDIR and XDG_RUNTIME_DIR point into folders of this test, so whatever the
    // child leaves in TMPDIR can be listed.
    environment.insert("TMPDIR", folder.path());
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    // The offscreen platform lets the preview window show without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Spool.ChildHoldingASpooledPreviewOpen")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    // Reads in rounds of up to 1000 ms until the marker arrives or the child stops running.
    while (!output.contains("spooled\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("spooled\n"))
        << output.toStdString() << child.readAllStandardError().toStdString();
    // On Unix, QProcess::kill sends SIGKILL, so none of the child's destructors run.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000));
    // Hidden entries are listed too, so any file left in the child's TMPDIR fails the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST(Spool, SaveArchiveRefusesATextPastTheStringCapRatherThanCutIt) {
    Page page;
    page.width = 100000;
    page.height = 80000;
    DrawItem text;
    text.kind = ItemKind::Text;
    text.box = {0, 0, 50000, 5000};
    // 1048578 bytes in UTF-8, past the 1048576 bytes the expected message names.
    text.text = QString(524289, QChar(0xE9));
    text.font = {"Arial", 10, false, false, false};
    page.items.push_back(text);
    Document document;
    document.pages.push_back(page);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.raf");
    EXPECT_EQ(writeArchive(document, "Long", path),
              QStringLiteral(
                  "The archive \"%1\" was not saved: it could not be opened again: a text is longer than "
                  "1048576 bytes")
                  .arg(path));
    // A refused archive leaves no file at its path.
    EXPECT_FALSE(QFile::exists(path));
}
