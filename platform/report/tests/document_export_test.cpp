/*
 * Tests that a two-page report exports to HTML, XHTML, RTF and Excel with each text escaped and
 * kept in reading order, and that each output matches its golden file; Excel output is compared as
 * a text dump of its records. It also checks RTF escaping outside Windows-1252, XHTML
 * well-formedness, and the save-and-open path of exportDocument. The save-and-open path runs
 * through scripted dialogs and a recording URL opener. It also checks that reports too large for
 * an Excel sheet are refused. Tests that install the scripted dialogs or an opener reset both
 * before ending.
 */
#include "platform/report/output.h"

#include "platform/chart/chart.h"
#include "platform/grid/tests/biff_reader.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/links.h"
#include "platform/ui/rtf_writer.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Coordinates are thousandths of a millimetre: x 80500 is expected as "left:80.5mm", so each text
// box is 50 mm wide and 5 mm tall. `raw` carries the value a spreadsheet writes as a number.
DrawItem text(const QString& s, qint64 x, qint64 y, const QVariant& raw = {}) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.box = {x, y, 50000, 5000};
    item.text = s;
    item.raw = raw;
    return item;
}

// Two pages whose texts need escaping in every format, with a number beside a label on each
// line, a picture and a pie chart.
Document twoPages() {
    Document doc;
    for (int p = 0; p < 2; ++p) {
        Page page;
        // 210000 by 297000 makes each page 210 by 297 mm.
        page.width = 210000;
        page.height = 297000;
        doc.pages.push_back(page);
    }
    std::vector<DrawItem>& first = doc.pages[0].items;
    DrawItem title = text("<&>\"", 20000, 10000);
    title.font.bold = true;
    title.font.size = 14;
    title.hAlign = HAlign::Center;
    title.colour = QColor(128, 0, 0);
    first.push_back(title);
    first.push_back(text("Fat", 20000, 30000));
    first.push_back(text("12.5", 80500, 30000, 12.5)); // within a millimetre of the column at 80 mm
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    DrawItem image;
    image.kind = ItemKind::Image;
    image.box = {20000, 50000, 40000, 30000};
    // Both the HTML and the XHTML case expect the picture as a base64 JPEG data URI.
    image.jpeg = imaging::encodeJpeg(picture);
    first.push_back(image);
    auto pie = std::make_shared<chart::Chart>();
    chart::Series& series = pie->addSeries(chart::SeriesKind::Pie);
    series.add(3, "Fat");
    series.add(5, "Protein");
    DrawItem chartItem;
    chartItem.kind = ItemKind::Chart;
    chartItem.box = {100000, 50000, 60000, 40000};
    chartItem.chart = pie;
    first.push_back(chartItem);

    std::vector<DrawItem>& second = doc.pages[1].items;
    second.push_back(text("7", 80000, 20000, 7)); // written before its label, read after it
    second.push_back(text("Ärger € {x} \\", 20000, 20000));
    DrawItem rule;
    rule.kind = ItemKind::Line;
    rule.box = {20000, 30000, 100000, 500};
    second.push_back(rule);
    return doc;
}

// An unreadable or missing file gives empty bytes, so a missing golden file fails the comparison
// instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Golden files live beside the tests; PELMO_UPDATE_GOLDEN=1 writes them anew.
void expectGolden(const QByteArray& bytes, const QString& name) {
    const QString path =
        QDir(qEnvironmentVariable("PELMO_SOURCE_DIR")).filePath("platform/report/tests/golden/" + name);
    // In update mode the bytes are written and nothing is compared, so the test passes whatever
    // was produced.
    if (qEnvironmentVariableIsSet("PELMO_UPDATE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(bytes);
        return;
    }
    // Comparing std::string values makes gtest print both contents when they differ.
    EXPECT_EQ(readAll(path).toStdString(), bytes.toStdString()) << name.toStdString();
}

// Whether `text` holds every one of `parts`, each after the one before.
bool inOrder(const QString& text, const QStringList& parts) {
    // Each search starts after the previous match, so parts cannot overlap or share a match: in
    // "abcabc", {"c", "a"} holds (c at 2, then a at 3), but {"c", "c", "c"} does not.
    qsizetype at = 0;
    for (const QString& part : parts) {
        at = text.indexOf(part, at);
        if (at < 0) return false;
        at += part.size();
    }
    return true;
}

} // namespace

TEST(ReportDocumentExport, EachFormatMatchesItsGoldenFileAndKeepsTheTextOrder) {
    struct Case {
        ExportFormat format;
        const char* golden;
        // The order lists run across both pages, so a page-one item must appear before every
        // page-two item.
        QStringList order; // escaped texts, in the order the file must hold them
        QStringList parts; // what else the file must hold
    };
    const Case cases[] = {
        {ExportFormat::Html,
         "two_pages.html",
         {"&lt;&amp;&gt;&quot;", "Fat", "12.5", "7", "Ärger € {x} \\"},
         {"<!DOCTYPE html>", "data:image/jpeg;base64,", "<svg", "left:80.5mm;top:30mm;"}},
        {ExportFormat::Xhtml,
         "two_pages.xhtml",
         {"&lt;&amp;&gt;&quot;", "Fat", "12.5", "7", "Ärger € {x} \\"},
         {"<?xml version=\"1.0\"", "xhtml1-strict.dtd", "data:image/jpeg;base64,", "<svg", " />"}},
        // Tab stops where the items stand: the title centred on its box, the number on its left edge.
        {ExportFormat::Rtf,
         "two_pages.rtf",
         {"\\tqc\\tx2551 \\tab {", "\\b\\cf1 <&>\"}", "Fat}", "\\tab {", "12.5}", "\\pict\\jpegblip",
          "\\pict\\jpegblip", "\\page", "\\'c4rger \\'80 \\{x\\} \\\\}", "\\tab {", "7}"},
         {"{\\rtf1\\ansi\\ansicpg1252", "{\\fonttbl{\\f0\\fnil Arial;}}", "\\red128\\green0\\blue0;"}},
        // Read back record by record: one sheet, labels and numbers in their rows and columns.
        {ExportFormat::Excel,
         "two_pages.xls.txt",
         {"BOF", "LABEL r0 c0 xf2 \"<&>\"\"", "LABEL r1 c0 xf1 \"Fat\"", "NUMBER r1 c1 xf1 12.5",
          "LABEL r2 c0 xf1 \"Ärger € {x} \\\"", "NUMBER r2 c1 xf1 7", "EOF"},
         {}},
    };
    // The directory and the files written into it are removed when the test ends.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const QString path = dir.filePath(QString::fromLatin1(c.golden));
        QString error;
        switch (c.format) {
        case ExportFormat::Html:
        case ExportFormat::Xhtml:
            // The same writer serves both markup formats; the last argument selects XHTML.
            error = writeMarkup(twoPages(), path, "Two <Pages>", c.format == ExportFormat::Xhtml);
            break;
        case ExportFormat::Rtf:
            error = writeRichText(twoPages(), path);
            break;
        case ExportFormat::Excel:
            error = writeSpreadsheet(twoPages(), path);
            break;
        // Any format added to the table without a writer here fails the test.
        default:
            FAIL();
        }
        // An empty error string means the writer succeeded.
        ASSERT_EQ(error.toStdString(), "");
        const QByteArray bytes =
            c.format == ExportFormat::Excel ? dumpBiff(readAll(path)).toUtf8() : readAll(path);
        const QString content = QString::fromUtf8(bytes);
        EXPECT_TRUE(inOrder(content, c.order)) << content.toStdString();
        for (const QString& part : c.parts)
            EXPECT_TRUE(content.contains(part)) << part.toStdString();
        expectGolden(bytes, QString::fromLatin1(c.golden));
    }
}

TEST(ReportDocumentExport, RichTextWritesWhatWindows1252LacksAsUnicode) {
    EXPECT_EQ(pelmo::ui::RtfWriter::escaped(QString::fromUtf8("\\{\u00c4\u20ac\u03a9\U0001F600}\r\n"))
                  .toStdString(),
              "\\\\\\{\\'c4\\'80\\u937?\\u-10179?\\u-8704?\\}\\line ");
}

TEST(ReportDocumentExport, XhtmlIsWellFormedAndHoldsEveryPage) {
    QXmlStreamReader xml(markupDocument(twoPages(), "Two <Pages>", true));
    int pages = 0, svgs = 0;
    QString texts;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each page is expected as an element with class "page", so two pages give two.
        if (xml.isStartElement() && xml.attributes().value("class") == QLatin1String("page")) ++pages;
        if (xml.isStartElement() && xml.name() == QLatin1String("svg")) ++svgs;
        // The reader decodes entities, so the collected texts are compared unescaped, with the
        // title first.
        if (xml.isCharacters()) texts += xml.text();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_EQ(pages, 2);
    // Only the pie chart is expected as an svg element.
    EXPECT_EQ(svgs, 1);
    EXPECT_TRUE(inOrder(texts, {"Two <Pages>", "<&>\"", "Ärger € {x} \\"})) << texts.toStdString();
}

TEST(ReportDocumentExport, ExportWritesTheChosenFileAndOpensItOrSaysWhyNot) {
    QTemporaryDir dir;
    // Save-file answers queued here are used up, one per dialog, by exportDocument.
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    QList<QUrl> opened;
    // The opener records each URL it is asked to open instead of opening it, and reports success.
    pelmo::ui::setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    struct Case {
        ExportFormat format;
        const char* suffix;
    };
    for (const Case& c : {Case{ExportFormat::Html, "html"}, Case{ExportFormat::Xhtml, "xhtml"},
                          Case{ExportFormat::Rtf, "rtf"}, Case{ExportFormat::Excel, "xls"}}) {
        const QString name = QStringLiteral("Totals.") + QLatin1String(c.suffix);
        dialogs.answerSaveFile(pelmo::ui::FileChoice{dir.filePath(name), 1});
        EXPECT_TRUE(exportDocument(twoPages(), "Totals", c.format)) << c.suffix;
        // The suggested file name is the report title joined to the format's suffix.
        EXPECT_EQ(dialogs.lastFileOptions().fileName, name);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last().toLocalFile(), dir.filePath(name));

        // A folder that is not there: the message, and nothing written or opened.
        const qsizetype openedBefore = opened.size();
        // A path inside folders that do not exist, so writing fails.
        dialogs.answerSaveFile(pelmo::ui::FileChoice{dir.filePath("no/such/" + name), 1});
        EXPECT_FALSE(exportDocument(twoPages(), "Totals", c.format));
        ASSERT_FALSE(dialogs.log().isEmpty());
        EXPECT_EQ(dialogs.log().last().kind, pelmo::ui::ScriptedDialogs::Kind::Error);
        EXPECT_TRUE(dialogs.log().last().text.startsWith("The file \""))
            << dialogs.log().last().text.toStdString();
        // A failed export must not call the opener.
        EXPECT_EQ(opened.size(), openedBefore);
    }
    // entryList sorts by name, so this also proves that no failed attempt left a file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"Totals.html", "Totals.rtf", "Totals.xhtml", "Totals.xls"}));
    // Every queued answer was consumed, so each export asked for exactly one file.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    // The opener and dialog instance are global, so both are reset to keep later tests unaffected.
    pelmo::ui::setUrlOpener({});
    pelmo::ui::Dialogs::setInstance(nullptr);
}

TEST(ReportDocumentExport, AReportLargerThanASheetIsRefusedNamingTheExportsThatTakeIt) {
    struct Case {
        int rows, columns;
        const char* message;
    };
    // The first case passes 16384 rows and the second 256 columns. Only the rows message adds that
    // the other formats hold a report of any length.
    const Case cases[] = {
        {20000, 1,
         "This report fills 20000 rows of a sheet, but an Excel sheet holds at most 16384 rows. Export it as PDF, "
         "HTML, XHTML or RTF instead: they hold a report of any length."},
        {1, 300,
         "This report places its texts in 300 columns of a sheet, but an Excel sheet holds at most 256 columns. "
         "Export it as PDF, HTML, XHTML or RTF instead."},
    };
    for (const Case& c : cases) {
        Document doc;
        Page page;
        page.width = 210000;
        page.height = 297000;
        // The spacing of 2000 down and 1500 across gives every item its own row and column in the
        // sheet, as the expected messages count them.
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                page.items.push_back(text(QString::number(r), 20000 + qint64(col) * 1500, qint64(r) * 2000, r));
        doc.pages.push_back(page);
        QTemporaryDir dir;
        auto& dialogs = pelmo::ui::ScriptedDialogs::install();
        bool opened = false;
        // The opener only sets a flag, which must stay false when the export is refused.
        pelmo::ui::setUrlOpener([&](const QUrl&) { return opened = true; });
        dialogs.answerSaveFile(pelmo::ui::FileChoice{dir.filePath("Long.xls"), 1});
        // The export is refused before anything is written, so the directory stays empty.
        EXPECT_FALSE(exportDocument(doc, "Long", ExportFormat::Excel));
        ASSERT_FALSE(dialogs.log().isEmpty());
        EXPECT_EQ(dialogs.log().last().text.toStdString(), c.message);
        EXPECT_FALSE(opened);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        // Reset inside the loop because each case installs its own dialogs.
        pelmo::ui::setUrlOpener({});
        pelmo::ui::Dialogs::setInstance(nullptr);
    }
}
