#include "output.h"

#include "paged_export.h"
#include "render.h"

#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/full_disk.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/rtf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <functional>

namespace report {

namespace {

constexpr double kImageDpi = kPageImageDpi;
constexpr int kSvgDpi = 96;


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

using pelmo::ui::CheckedWrites;
using pelmo::ui::commitChecked;
using pelmo::ui::fileNotWritten;
using pelmo::ui::notWritten;
using pelmo::ui::openChecked;

// Empty while the pages read are those the source began with; otherwise why the file at `path`
// is not written, as what it would hold is not the report.
QString pagesChanged(const PageSource& pages, const QString& path) {
    const QString why = pages.failure();
    return why.isEmpty() ? QString() : fileNotWritten(path, why);
}

// A name in the folder of `name`, made from it, that nothing there has.
QString unusedNameBeside(const QString& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            name + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QFileInfo there(candidate);
        if (!there.exists() && !there.isSymLink()) return candidate;
    }
    return {};
}

// Opens `file` as a new file beside `name`, under a name no other file has, taken by creating it: no
// file there is ever written over. Why not, for a failure at `name`, when none could be made.
QString openNewBeside(QFile& file, const QString& name) {
    do {
        file.setFileName(unusedNameBeside(name));
        if (file.fileName().isEmpty()) return fileNotWritten(name, QStringLiteral("no file could be made beside it"));
    } while (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.exists());
    return file.isOpen() ? QString() : notWritten(file, name);
}

// The files of an export of one file per page. Each page is written to a file of its own beside the
// name it takes, and the pages take their names only when every one is written: a failure at any page
// leaves the files that had those names as they were, and none of the export's own.
class PageFiles {
public:
    explicit PageFiles(QStringList names) : names_(std::move(names)) {}
    ~PageFiles() {
        for (const QString& written : written_)
            QFile::remove(written);
    }
    PageFiles(const PageFiles&) = delete;
    PageFiles& operator=(const PageFiles&) = delete;

    const QStringList& names() const { return names_; }

    // Writes page `p` through `draw`, which writes it into the device it is given and says whether it
    // could; empty when the page is written, otherwise why not.
    QString write(int p, const std::function<bool(QIODevice&)>& draw) {
        const QString& name = names_[p];
        if (const QString why = pelmo::ui::folderInTheWay(name); !why.isEmpty()) return why;
        QFile file;
        if (const QString why = openNewBeside(file, name); !why.isEmpty()) return why;
        written_ << file.fileName();
        CheckedWrites writes(file);
        const bool drawn = draw(writes);
        if (!writes.whole()) return notWritten(writes, name);
        if (!drawn) return fileNotWritten(name, QStringLiteral("the picture could not be made"));
        file.close();
        return file.error() == QFileDevice::NoError ? QString() : notWritten(file, name);
    }

    // Gives every page its name. A file that has one is moved aside first, and back when a later page
    // cannot take its name; what was moved aside is removed only when every page has its name.
    QString putInPlace() {
        QStringList aside(names_.size());
        const auto undo = [&](qsizetype upTo) {
            for (qsizetype p = upTo - 1; p >= 0; --p) {
                QFile::rename(names_[p], written_[p]);
                if (!aside[p].isEmpty()) QFile::rename(aside[p], names_[p]);
            }
        };
        for (qsizetype p = 0; p < names_.size(); ++p) {
            const QFileInfo there(names_[p]);
            if (const QString why = pelmo::ui::folderInTheWay(names_[p]); !why.isEmpty()) {
                undo(p);
                return why;
            }
            if (there.exists() || there.isSymLink()) {
                // The page keeps who may read and write the file it replaces.
                if (there.exists()) QFile::setPermissions(written_[p], there.permissions());
                aside[p] = unusedNameBeside(names_[p]);
                if (aside[p].isEmpty() || !QFile::rename(names_[p], aside[p])) {
                    aside[p].clear();
                    undo(p);
                    return fileNotWritten(names_[p], QStringLiteral("the file there could not be replaced"));
                }
            }
            if (!QFile::rename(written_[p], names_[p])) {
                if (!aside[p].isEmpty()) QFile::rename(aside[p], names_[p]);
                undo(p);
                return fileNotWritten(names_[p], QStringLiteral("the file could not be given its name"));
            }
        }
        for (const QString& old : aside)
            if (!old.isEmpty()) QFile::remove(old);
        written_.clear();
        return {};
    }

private:
    QStringList names_;
    QStringList written_; // page by page, until they take their names
};

} // namespace

QString nothingToPrint() { return QStringLiteral("There is nothing to print: the report has no pages."); }

QStringList pageFileNames(const QString& path, int pageCount) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = info.suffix().isEmpty() ? path : path.left(path.size() - suffix.size());
    QStringList names;
    for (int p = 0; p < pageCount; ++p) names << (p == 0 ? path : QStringLiteral("%1_%2%3").arg(stem).arg(p + 1).arg(suffix));
    return names;
}

QString writePdf(const PageSource& pages, const QString& path, const QString& title) {
    // A PDF has at least one page: that of a report with none would be blank.
    if (pages.pageCount() == 0) return nothingToPrint();
    const int count = pages.pageCount();
    std::shared_ptr<const Page> before = pages.page(0);
    const auto setUp = [&](QPdfWriter& writer) {
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("PelmoReports1"));
        writer.setResolution(1200);
        if (before) writer.setPageLayout(pageLayout(*before));
    };
    return pelmo::ui::paintPdf(path, setUp, [&](QPainter& painter, QPagedPaintDevice& writer) {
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
            if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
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
            if (!fault.isEmpty()) return fileNotWritten(path, fault);
            before = page;
        }
        return QString();
    });
}

QString writePdf(const Document& document, const QString& path, const QString& title) {
    return writePdf(DocumentPages(document), path, title);
}

QString writeImages(const PageSource& pages, const QString& path, const char* format, QStringList* files) {
    PageFiles written(pageFileNames(path, pages.pageCount()));
    for (int p = 0; p < pages.pageCount(); ++p) {
        QString drawn;
        const QString why = written.write(p, [&](QIODevice& file) {
            const QImage image = pageImage(*pages.page(p), p, kImageDpi, &drawn);
            return !image.isNull() && image.save(&file, format);
        });
        if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
        if (!drawn.isEmpty()) return fileNotWritten(written.names()[p], drawn);
        if (!why.isEmpty()) return why;
    }
    if (const QString why = written.putInPlace(); !why.isEmpty()) return why;
    if (files) *files = written.names();
    return {};
}

QString writeImages(const Document& document, const QString& path, const char* format, QStringList* files) {
    return writeImages(DocumentPages(document), path, format, files);
}

QString writeMarkup(const PageSource& pages, const QString& path, const QString& title, bool xhtml) {
    QSaveFile file(path);
    if (const QString why = openChecked(file); !why.isEmpty()) return why;
    CheckedWrites writes(file);
    bool written = writes.put(markupHead(title, xhtml));
    for (int p = 0; written && p < pages.pageCount(); ++p) {
        written = writes.put(markupPage(*pages.page(p), xhtml));
        if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
    }
    if (written) writes.put(markupTail());
    return commitChecked(file, writes, path);
}

QString writeMarkup(const Document& document, const QString& path, const QString& title, bool xhtml) {
    return writeMarkup(DocumentPages(document), path, title, xhtml);
}

QString writeRichText(const PageSource& pages, const QString& path) {
    // The pages go to a file of their own as they are written: the head that names their fonts and
    // colours is known only when the last is. It lies beside the document, on the disk whose room
    // a failure is measured on.
    QTemporaryFile body(path + QStringLiteral(".XXXXXX"));
    if (!body.open()) return notWritten(body, path);
    QByteArray head;
    {
        CheckedWrites bodyWrites(body);
        pelmo::ui::RtfWriter rtf;
        for (int p = 0; p < pages.pageCount(); ++p) {
            writeRichTextPage(rtf, *pages.page(p), p == 0);
            if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
            if (!bodyWrites.put(rtf.takeBody())) return notWritten(bodyWrites, path);
        }
        if (!bodyWrites.whole()) return notWritten(bodyWrites, path);
        head = rtf.head();
    }
    QSaveFile file(path);
    if (const QString why = openChecked(file); !why.isEmpty()) return why;
    CheckedWrites writes(file);
    bool written = body.seek(0) && writes.put(head);
    while (written && !body.atEnd()) {
        const QByteArray piece = body.read(qint64(1) << 20);
        written = !piece.isEmpty() && writes.put(piece);
    }
    if (written) writes.put(pelmo::ui::RtfWriter::tail());
    if (!written && writes.whole()) {
        // The body could not be read back: the document is not whole.
        file.cancelWriting();
        return fileNotWritten(path, body.errorString());
    }
    return commitChecked(file, writes, path);
}

QString writeRichText(const Document& document, const QString& path) {
    return writeRichText(DocumentPages(document), path);
}

QString writeSpreadsheet(const PageSource& pages, const QString& path) {
    QString error;
    const QByteArray bytes = spreadsheetDocument(pages, &error);
    if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
    return error.isEmpty() ? pelmo::ui::writeChecked(path, bytes) : error;
}

QString writeSpreadsheet(const Document& document, const QString& path) {
    return writeSpreadsheet(DocumentPages(document), path);
}

QString writeSvg(const PageSource& pages, const QString& path, const QString& title, QStringList* files) {
    PageFiles written(pageFileNames(path, pages.pageCount()));
    for (int p = 0; p < pages.pageCount(); ++p) {
        QString fault;
        const QString why = written.write(p, [&](QIODevice& file) {
            const std::shared_ptr<const Page> held = pages.page(p);
            const Page& page = *held;
            const QSizeF size(double(page.width) * kSvgDpi / 25400.0,
                              double(page.height) * kSvgDpi / 25400.0);
            QSvgGenerator svg;
            svg.setOutputDevice(&file);
            svg.setResolution(kSvgDpi);
            svg.setSize(size.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), size));
            svg.setTitle(title);
            QPainter painter(&svg);
            fault = paintWholePage(page, p, painter, QRectF(QPointF(0, 0), size));
            return painter.end() && fault.isEmpty();
        });
        if (const QString stop = pagesChanged(pages, path); !stop.isEmpty()) return stop;
        if (!fault.isEmpty()) return fileNotWritten(written.names()[p], fault);
        if (!why.isEmpty()) return why;
    }
    if (const QString why = written.putInPlace(); !why.isEmpty()) return why;
    if (files) *files = written.names();
    return {};
}

QString writeSvg(const Document& document, const QString& path, const QString& title, QStringList* files) {
    return writeSvg(DocumentPages(document), path, title, files);
}

bool exportDocument(const PageSource& pages, const QString& reportName, ExportFormat format) {
    if (pages.pageCount() == 0) {
        pelmo::ui::Dialogs::instance().information(nothingToPrint());
        return false;
    }
    const FormatInfo info = formatInfo(format);
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Export");
    options.folder = pelmo::ui::ProgramFolder::path();
    options.fileName = reportName + u'.' + QLatin1String(info.suffix);
    options.filter = QLatin1String(info.filter);
    options.defaultSuffix = QLatin1String(info.suffix);
    options.overwritePrompt = true;
    if (format == ExportFormat::Jpeg || format == ExportFormat::Bmp || format == ExportFormat::Svg)
        options.filesWritten = [count = pages.pageCount()](const QString& path) {
            return pageFileNames(path, count);
        };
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

QString printDocument(const PageSource& pages, QPrinter& printer, const PageMark& mark) {
    const int count = pages.pageCount();
    if (count == 0) return nothingToPrint();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    // A range past the report's end prints nothing: said, as a report of no pages is, not called done.
    if (from > to)
        return QStringLiteral("There is nothing to print: the report has no pages from %1 to %2, only %3.")
            .arg(printer.fromPage())
            .arg(printer.toPage() > 0 ? printer.toPage() : printer.fromPage())
            .arg(count == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(count));
    const QString target =
        printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(*pages.page(from - 1)));
    // A file printed to is written whole or not at all, as the exports' files are: printing stopped
    // or a disk that ran out leaves no file, and an earlier one as it was.
    return pelmo::ui::paintPrinted(printer, [&](QPainter& painter, QPagedPaintDevice& device) {
        bool first = true;
        for (int copy = 0; copy < copies; ++copy) {
            for (int p = from; p <= to; ++p) {
                const std::shared_ptr<const Page> page = pages.page(p - 1);
                if (const QString why = pages.failure(); !why.isEmpty())
                    return target.isEmpty() ? QStringLiteral("The printing was stopped: %1").arg(why)
                                            : fileNotWritten(target, why);
                // A printer keeps the sheet it started with: Qt cannot change it while printing.
                if (!first) device.newPage();
                first = false;
                const QRectF sheet = device.pageLayout().fullRectPixels(device.logicalDpiX());
                paintPage(*page, painter, QRectF(QPointF(0, 0), sheet.size()),
                          p - 1 == mark.page ? mark.box : Box{});
            }
        }
        return QString();
    });
}

QString printDocument(const Document& document, QPrinter& printer, const PageMark& mark) {
    return printDocument(DocumentPages(document), printer, mark);
}

bool printWithSetup(const PageSource& pages, const QString& reportName) {
    if (pages.pageCount() == 0) {
        pelmo::ui::Dialogs::instance().information(nothingToPrint());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(reportName);
    // The set-up offers the report's pages alone.
    printer.setFromTo(1, pages.pageCount());
    if (!pelmo::ui::Dialogs::instance().printerSetup(printer)) return false;
    if (const QString error = printDocument(pages, printer); !error.isEmpty()) {
        pelmo::ui::Dialogs::instance().error(error);
        return false;
    }
    return true;
}

bool printWithSetup(const Document& document, const QString& reportName) {
    return printWithSetup(DocumentPages(document), reportName);
}

} // namespace report
