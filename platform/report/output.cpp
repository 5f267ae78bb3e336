#include "output.h"

#include "render.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace report {

namespace {

constexpr double kImageDpi = 150;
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

QString writePdf(const Document& document, const QString& path, const QString& title) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failure(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("PelmoReports1"));
        writer.setResolution(1200);
        if (!document.pages.empty()) writer.setPageLayout(pageLayout(document.pages.front()));
        QPainter painter(&writer);
        if (!painter.isActive()) return failure(path, QStringLiteral("the PDF could not be started"));
        // The PDF embeds a picture once for each QImage it is given: what repeats (a logo in the
        // page header) stays decoded for the whole file, so that every page draws the same one.
        Pictures pictures(64 * 1024 * 1024);
        QHash<QByteArray, int> seen;
        for (const Page& page : document.pages)
            for (const DrawItem& item : page.items)
                if (item.kind == ItemKind::Image && ++seen[item.jpeg] == 2) pictures.pin(item.jpeg);
        for (size_t p = 0; p < document.pages.size(); ++p) {
            const Page& page = document.pages[p];
            if (p > 0) {
                const Page& before = document.pages[p - 1];
                if (page.width != before.width || page.height != before.height || page.orientation != before.orientation)
                    writer.setPageLayout(pageLayout(page));
                writer.newPage();
            }
            paintPage(page, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), {}, &pictures);
        }
        painter.end();
    }
    if (!file.commit()) return failure(path, file.errorString());
    return {};
}

QString writeImages(const Document& document, const QString& path, const char* format, QStringList* files) {
    const QStringList names = pageFileNames(path, int(document.pages.size()));
    QStringList written;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        QSaveFile file(names[int(p)]);
        const QImage image = pageImage(document.pages[p], kImageDpi);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit()) {
            const QString why = file.errorString().isEmpty() ? QStringLiteral("the picture could not be made") : file.errorString();
            removeAll(written);
            return failure(names[int(p)], why);
        }
        written << names[int(p)];
    }
    if (files) *files = written;
    return {};
}

QString writeMarkup(const Document& document, const QString& path, const QString& title, bool xhtml) {
    return writeWhole(path, markupDocument(document, title, xhtml));
}

QString writeRichText(const Document& document, const QString& path) {
    return writeWhole(path, richTextDocument(document));
}

QString writeSpreadsheet(const Document& document, const QString& path) {
    QString error;
    const QByteArray bytes = spreadsheetDocument(document, &error);
    return error.isEmpty() ? writeWhole(path, bytes) : error;
}

QString writeSvg(const Document& document, const QString& path, const QString& title, QStringList* files) {
    const QStringList names = pageFileNames(path, int(document.pages.size()));
    QStringList written;
    for (size_t p = 0; p < document.pages.size(); ++p) {
        const Page& page = document.pages[p];
        QSaveFile file(names[int(p)]);
        if (!file.open(QIODevice::WriteOnly)) {
            removeAll(written);
            return failure(names[int(p)], file.errorString());
        }
        const QSizeF size(double(page.width) * kSvgDpi / 25400.0, double(page.height) * kSvgDpi / 25400.0);
        {
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setResolution(kSvgDpi);
            svg.setSize(size.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), size));
            svg.setTitle(title);
            QPainter painter(&svg);
            paintPage(page, painter, QRectF(QPointF(0, 0), size));
        }
        if (!file.commit()) {
            removeAll(written);
            return failure(names[int(p)], file.errorString());
        }
        written << names[int(p)];
    }
    if (files) *files = written;
    return {};
}

bool exportDocument(const Document& document, const QString& reportName, ExportFormat format) {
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
        error = writePdf(document, choice->path, reportName);
        files << choice->path;
        break;
    case ExportFormat::Html:
    case ExportFormat::Xhtml:
        error = writeMarkup(document, choice->path, reportName, format == ExportFormat::Xhtml);
        files << choice->path;
        break;
    case ExportFormat::Rtf:
        error = writeRichText(document, choice->path);
        files << choice->path;
        break;
    case ExportFormat::Excel:
        error = writeSpreadsheet(document, choice->path);
        files << choice->path;
        break;
    case ExportFormat::Jpeg: error = writeImages(document, choice->path, "JPEG", &files); break;
    case ExportFormat::Bmp: error = writeImages(document, choice->path, "BMP", &files); break;
    case ExportFormat::Svg: error = writeSvg(document, choice->path, reportName, &files); break;
    }
    if (!error.isEmpty()) {
        pelmo::ui::Dialogs::instance().error(error);
        return false;
    }
    if (!files.isEmpty()) pelmo::ui::openFile(QFileInfo(files.front()).absoluteFilePath());
    return true;
}

void printDocument(const Document& document, QPrinter& printer, const PageMark& mark) {
    const int count = int(document.pages.size());
    if (count == 0) return;
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (from > to) return;
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document.pages[size_t(from - 1)]));
    QPainter painter(&printer);
    if (!painter.isActive()) return;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int p = from; p <= to; ++p) {
            const Page& page = document.pages[size_t(p - 1)];
            // A printer keeps the sheet it started with: Qt cannot change it while printing.
            if (!first) printer.newPage();
            first = false;
            const QRectF sheet = printer.pageLayout().fullRectPixels(printer.resolution());
            paintPage(page, painter, QRectF(QPointF(0, 0), sheet.size()), p - 1 == mark.page ? mark.box : Box{});
        }
    }
}

bool printWithSetup(const Document& document, const QString& reportName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(reportName);
    printer.setFromTo(1, int(document.pages.size()));
    if (!pelmo::ui::Dialogs::instance().printerSetup(printer)) return false;
    printDocument(document, printer);
    return true;
}

} // namespace report
