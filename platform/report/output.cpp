#include "output.h"

#include "paged_export.h"
#include "render.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/rtf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTemporaryFile>

namespace report {

namespace {

constexpr double kImageDpi = kPageImageDpi;
constexpr int kSvgDpi = 96;

QString failure(const QString& path, const QString& why) {
    return QStringLiteral("The file \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), why);
}

struct FormatInfo {
    const char* filter;
    const char* suffix;
};

FormatInfo formatInfo(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf: return {"PDF Document (*.pdf)|*.pdf", "pdf"};
    case ExportFormat::Html: return {"HTML Document (*.html)|*.html", "html"};
    case ExportFormat::Xhtml: return {"XHTML Document (*.xhtml)|*.xhtml", "xhtml"};
    case ExportFormat::Rtf: return {"Rich Text Document (*.rtf)|*.rtf", "rtf"};
    case ExportFormat::Excel: return {"Excel Spreadsheet (*.xls)|*.xls", "xls"};
    case ExportFormat::Jpeg: return {"JPEG Image (*.jpg)|*.jpg", "jpg"};
    case ExportFormat::Bmp: return {"Bitmap Image (*.bmp)|*.bmp", "bmp"};
    case ExportFormat::Svg: return {"SVG Picture (*.svg)|*.svg", "svg"};
    }
    return {"", ""};
}

QString writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failure(path, file.errorString());
    return {};
}

// Removes what an export wrote before one of its files failed.
void removeAll(QStringList& files) {
    for (const QString& f : files) QFile::remove(f);
    files.clear();
}

} // namespace

QStringList pageFileNames(const QString& path, int pageCount) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty() ? path : path.left(path.size() - suffix.size());
    QStringList names;
    for (int p = 0; p < pageCount; ++p) names << (p == 0 ? path : QStringLiteral("%1_%2%3").arg(stem).arg(p + 1).arg(suffix));
    return names;
}

QString writePdf(const PageSource& pages, const QString& path, const QString& title) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(path, file.errorString());
    {
        const int count = pages.pageCount();
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("PelmoReports1"));
        writer.setResolution(1200);
        std::shared_ptr<const Page> before = count > 0 ? pages.page(0) : nullptr;
        if (before) writer.setPageLayout(pageLayout(*before));
        QPainter painter(&writer);
        if (!painter.isActive()) return failure(path, QStringLiteral("the PDF could not be started"));
        // The PDF embeds a picture once for each QImage it is given: what repeats (a logo in the
        // page header) stays decoded for the whole file, so that every page draws the same one.
        // Pictures are told apart by a hash of their bytes, so that finding the repeated ones
        // keeps no page's pictures: one taken for another is only kept decoded when it need not.
        Pictures pictures(64 * 1024 * 1024);
        QHash<std::pair<size_t, qsizetype>, int> seen;
        const auto key = [](const QByteArray& jpeg) { return std::pair(qHash(jpeg), jpeg.size()); };
        for (int p = 0; p < count; ++p) {
            const std::shared_ptr<const Page> page = p == 0 ? before : pages.page(p);
            for (const DrawItem& item : page->items)
                if (item.kind == ItemKind::Image) ++seen[key(item.jpeg)];
        }
        for (int p = 0; p < count; ++p) {
            const std::shared_ptr<const Page> page = p == 0 ? before : pages.page(p);
            if (p > 0) {
                if (page->width != before->width || page->height != before->height ||
                    page->orientation != before->orientation)
                    writer.setPageLayout(pageLayout(*page));
                writer.newPage();
            }
            for (const DrawItem& item : page->items)
                if (item.kind == ItemKind::Image && seen.value(key(item.jpeg)) > 1) pictures.pin(item.jpeg);
            const QString fault = paintWholePage(
                *page, p, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), &pictures);
            if (!fault.isEmpty()) return failure(path, fault);
            before = page;
        }
        painter.end();
    }
    if (!file.commit()) return failure(path, file.errorString());
    return {};
}

QString writePdf(const Document& document, const QString& path, const QString& title) {
    return writePdf(DocumentPages(document), path, title);
}

QString writeImages(const PageSource& pages, const QString& path, const char* format, QStringList* files) {
    const QStringList names = pageFileNames(path, pages.pageCount());
    QStringList written;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QSaveFile file(names[p]);
        QString drawn;
        const QImage image = pageImage(*pages.page(p), p, kImageDpi, &drawn);
        if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
            const QString why = !drawn.isEmpty()                ? drawn
                                : file.errorString().isEmpty() ? QStringLiteral("the picture could not be made")
                                                               : file.errorString();
            removeAll(written);
            return failure(names[p], why);
        }
        written << names[p];
    }
    if (files) *files = written;
    return {};
}

QString writeImages(const Document& document, const QString& path, const char* format, QStringList* files) {
    return writeImages(DocumentPages(document), path, format, files);
}

QString writeMarkup(const PageSource& pages, const QString& path, const QString& title, bool xhtml) {
    QSaveFile file(path);
    const auto write = [&file](const QByteArray& bytes) { return file.write(bytes) == bytes.size(); };
    bool written = file.open(QIODevice::WriteOnly) && write(markupHead(title, xhtml));
    for (int p = 0; written && p < pages.pageCount(); ++p)
        written = write(markupPage(*pages.page(p), xhtml));
    if (!written || !write(markupTail()) || !file.commit()) return failure(path, file.errorString());
    return {};
}

QString writeMarkup(const Document& document, const QString& path, const QString& title, bool xhtml) {
    return writeMarkup(DocumentPages(document), path, title, xhtml);
}

QString writeRichText(const PageSource& pages, const QString& path) {
    // The pages go to a file of their own as they are written: the head that names their fonts and
    // colours is known only when the last is.
    QTemporaryFile body;
    if (!body.open()) return failure(path, body.errorString());
    pelmo::ui::RtfWriter rtf;
    for (int p = 0; p < pages.pageCount(); ++p) {
        writeRichTextPage(rtf, *pages.page(p), p == 0);
        const QByteArray piece = rtf.takeBody();
        if (body.write(piece) != piece.size()) return failure(path, body.errorString());
    }
    QSaveFile file(path);
    const auto write = [&file](const QByteArray& bytes) { return file.write(bytes) == bytes.size(); };
    bool written = body.seek(0) && file.open(QIODevice::WriteOnly) && write(rtf.head());
    while (written && !body.atEnd()) {
        const QByteArray piece = body.read(qint64(1) << 20);
        written = !piece.isEmpty() && write(piece);
    }
    if (!written || !write(pelmo::ui::RtfWriter::tail()) || !file.commit())
        return failure(path, file.errorString());
    return {};
}

QString writeRichText(const Document& document, const QString& path) {
    return writeRichText(DocumentPages(document), path);
}

QString writeSpreadsheet(const PageSource& pages, const QString& path) {
    QString error;
    const QByteArray bytes = spreadsheetDocument(pages, &error);
    return error.isEmpty() ? writeWhole(path, bytes) : error;
}

QString writeSpreadsheet(const Document& document, const QString& path) {
    return writeSpreadsheet(DocumentPages(document), path);
}

QString writeSvg(const PageSource& pages, const QString& path, const QString& title, QStringList* files) {
    const QStringList names = pageFileNames(path, pages.pageCount());
    QStringList written;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const std::shared_ptr<const Page> held = pages.page(p);
        const Page& page = *held;
        QSaveFile file(names[p]);
        if (!file.open(QIODevice::WriteOnly)) {
            removeAll(written);
            return failure(names[p], file.errorString());
        }
        const QSizeF size(double(page.width) * kSvgDpi / 25400.0, double(page.height) * kSvgDpi / 25400.0);
        QString fault;
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setResolution(kSvgDpi);
            svg.setSize(size.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), size));
            svg.setTitle(title);
            QPainter painter(&svg);
            fault = paintWholePage(page, p, painter, QRectF(QPointF(0, 0), size));
        }
        if (!fault.isEmpty()) {
            removeAll(written);
            return failure(names[p], fault);
        }
        if (!file.commit()) {
            removeAll(written);
            return failure(names[p], file.errorString());
        }
        written << names[p];
    }
    if (files) *files = written;
    return {};
}

QString writeSvg(const Document& document, const QString& path, const QString& title, QStringList* files) {
    return writeSvg(DocumentPages(document), path, title, files);
}

bool exportDocument(const PageSource& pages, const QString& reportName, ExportFormat format) {
    const FormatInfo info = formatInfo(format);
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Export");
    options.folder = pelmo::ui::ProgramFolder::path();
    options.fileName = reportName + u'.' + QLatin1String(info.suffix);
    options.filter = QLatin1String(info.filter);
    options.defaultSuffix = QLatin1String(info.suffix);
    options.overwritePrompt = true;
    const auto choice = pelmo::ui::Dialogs::instance().saveFile(options);
    if (!choice) return false;
    QStringList files;
    QString error;
    switch (format) {
    case ExportFormat::Pdf:
        error = writePdf(pages, choice->path, reportName);
        files << choice->path;
        break;
    case ExportFormat::Html:
    case ExportFormat::Xhtml:
        error = writeMarkup(pages, choice->path, reportName, format == ExportFormat::Xhtml);
        files << choice->path;
        break;
    case ExportFormat::Rtf:
        error = writeRichText(pages, choice->path);
        files << choice->path;
        break;
    case ExportFormat::Excel:
        error = writeSpreadsheet(pages, choice->path);
        files << choice->path;
        break;
    case ExportFormat::Jpeg:
        error = writeImages(pages, choice->path, "JPEG", &files);
        break;
    case ExportFormat::Bmp:
        error = writeImages(pages, choice->path, "BMP", &files);
        break;
    case ExportFormat::Svg:
        error = writeSvg(pages, choice->path, reportName, &files);
        break;
    }
    if (!error.isEmpty()) {
        pelmo::ui::Dialogs::instance().error(error);
        return false;
    }
    if (!files.isEmpty()) pelmo::ui::openFile(QFileInfo(files.front()).absoluteFilePath());
    return true;
}

bool exportDocument(const Document& document, const QString& reportName, ExportFormat format) {
    return exportDocument(DocumentPages(document), reportName, format);
}

void printDocument(const PageSource& pages, QPrinter& printer, const PageMark& mark) {
    const int count = pages.pageCount();
    if (count == 0) return;
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (from > to) return;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(*pages.page(from - 1)));
    QPainter painter(&printer);
    if (!painter.isActive()) return;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            const std::shared_ptr<const Page> page = pages.page(p - 1);
            // A printer keeps the sheet it started with: Qt cannot change it while printing.
            if (!first) printer.newPage();
            first = false;
            const QRectF sheet = printer.pageLayout().fullRectPixels(printer.resolution());
            paintPage(*page, painter, QRectF(QPointF(0, 0), sheet.size()),
                      p - 1 == mark.page ? mark.box : Box{});
        }
    }
}

void printDocument(const Document& document, QPrinter& printer, const PageMark& mark) {
    printDocument(DocumentPages(document), printer, mark);
}

bool printWithSetup(const PageSource& pages, const QString& reportName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(reportName);
    printer.setFromTo(1, pages.pageCount());
    if (!pelmo::ui::Dialogs::instance().printerSetup(printer)) return false;
    printDocument(pages, printer);
    return true;
}

bool printWithSetup(const Document& document, const QString& reportName) {
    return printWithSetup(DocumentPages(document), reportName);
}

} // namespace report
