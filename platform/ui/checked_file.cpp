#include "platform/ui/checked_file.h"
#include "platform/ui/full_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace pelmo::ui {

namespace {

QString diskFull(const QString& path) {
    return fileNotWritten(path, QStringLiteral("the disk is full"));
}

// Writes a PDF as the file `path` the checked way: `setUp` sets it up and `print` prints on it and
// gives why it could not.
QString printPdf(const QString& path, const std::function<void(QPdfWriter&)>& setUp,
                 const std::function<QString(QPagedPaintDevice&)>& print) {
    QSaveFile file(path);
    if (const QString why = openChecked(file); !why.isEmpty()) return why;
    CheckedWrites writes(file);
    QString why;
    {
        QPdfWriter pdf(&writes);
        setUp(pdf);
        why = print(pdf);
    }
    // A disk that ran out is said before anything that failed for want of room.
    if (!writes.whole() || !why.isEmpty() || writes.count() == 0) {
        if (!writes.whole())
            why = notWritten(writes, path);
        else if (why.isEmpty())
            why = fileNotWritten(path, QStringLiteral("the PDF could not be started"));
        file.cancelWriting();
        return why;
    }
    return commitChecked(file, writes, path);
}

// Paints on `device` with a painter begun on it for `draw` and ended after it. A painter that does
// not begin or end is said through `failed` ("started", "finished"); `stopped` is told when `draw`
// gives why it stopped.
QString paintOn(QPagedPaintDevice& device, const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw,
                const std::function<QString(const char*)>& failed, const std::function<void()>& stopped) {
    QPainter painter;
    if (!painter.begin(&device)) return failed("started");
    const QString why = draw(painter, device);
    if (!why.isEmpty()) {
        stopped();
        painter.end();
        return why;
    }
    if (!painter.end()) return failed("finished");
    return QString();
}

QString pdfFailed(const QString& path, const char* what) {
    return fileNotWritten(path, QStringLiteral("the PDF could not be %1").arg(QLatin1String(what)));
}

} // namespace

QString fileNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("The file \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), why);
}

QString notWritten(const QFileDevice& file, const QString& path) {
    if (ranOutOfRoom(file.error(), file.errorString(), path, 0)) return diskFull(path);
    return fileNotWritten(path, file.errorString());
}

bool saysDiskFull(const QString& why, const QString& path) {
    return why == diskFull(path);
}

CheckedWrites::CheckedWrites(QFileDevice& file) : file_(file) { QIODevice::open(QIODevice::WriteOnly); }

bool CheckedWrites::whole() {
    const qint64 pending = file_.bytesToWrite();
    if (!failed_ && !(file_.flush() && file_.error() == QFileDevice::NoError)) fail(pending);
    return !failed_;
}

qint64 CheckedWrites::writeData(const char* data, qint64 size) {
    // What the file holds back is written with these bytes when they do not fit beside it.
    const qint64 pending = file_.bytesToWrite();
    if (!failed_ && file_.write(data, size) != size) fail(pending + size);
    if (failed_) return -1;
    count_ += size;
    return size;
}

void CheckedWrites::fail(qint64 unwritten) {
    failed_ = true;
    error_ = file_.error();
    why_ = file_.errorString();
    unwritten_ = unwritten;
}

QString notWritten(const CheckedWrites& writes, const QString& path) {
    if (!writes.failed_) return notWritten(writes.file_, path);
    if (ranOutOfRoom(writes.error_, writes.why_, path, writes.unwritten_)) return diskFull(path);
    return fileNotWritten(path, writes.why_);
}

QString folderInTheWay(const QString& path) {
    return QFileInfo(path).isDir() ? fileNotWritten(path, QStringLiteral("a folder has that name")) : QString();
}

QString openChecked(QSaveFile& file) {
    const QString path = file.fileName();
    if (const QString why = folderInTheWay(path); !why.isEmpty()) return why;
    if (!file.open(QIODevice::WriteOnly)) return notWritten(file, path);
    return {};
}

QString commitChecked(QSaveFile& file, CheckedWrites& writes, const QString& path) {
    if (!writes.whole()) {
        const QString why = notWritten(writes, path);
        file.cancelWriting();
        return why;
    }
    if (!file.commit()) return notWritten(file, path);
    return {};
}

QString writeChecked(const QString& path, QByteArrayView bytes) {
    QSaveFile file(path);
    if (const QString why = openChecked(file); !why.isEmpty()) return why;
    CheckedWrites writes(file);
    writes.write(bytes.data(), bytes.size());
    return commitChecked(file, writes, path);
}

QString printChecked(QPrinter& printer, const std::function<QString(QPagedPaintDevice&)>& print) {
    if (printer.outputFormat() != QPrinter::PdfFormat) return print(printer);
    // Qt's own print to a PDF writes straight over the file and says nothing of a write that failed:
    // the same PDF is written here through the checked way instead.
    const QString path = printer.outputFileName();
    if (path.isEmpty()) return QStringLiteral("The printing could not be started: no file was named to print to.");
    return printPdf(
        path,
        [&](QPdfWriter& pdf) {
            pdf.setPdfVersion(printer.pdfVersion());
            pdf.setResolution(printer.resolution());
            pdf.setPageLayout(printer.pageLayout());
            pdf.setPageRanges(printer.pageRanges());
            pdf.setTitle(printer.docName());
            pdf.setCreator(printer.creator());
        },
        print);
}

QString paintPrinted(QPrinter& printer, const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw) {
    return printChecked(printer, [&](QPagedPaintDevice& device) {
        const bool toFile = &device != &printer;
        return paintOn(
            device, draw,
            [&](const char* what) {
                return toFile ? pdfFailed(printer.outputFileName(), what)
                              : QStringLiteral("The printing could not be %1.").arg(QLatin1String(what));
            },
            [&] {
                if (!toFile) printer.abort();
            });
    });
}

QString paintPdf(const QString& path, const std::function<void(QPdfWriter&)>& setUp,
                 const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw) {
    return printPdf(path, setUp, [&](QPagedPaintDevice& device) {
        const auto failed = [&](const char* what) { return pdfFailed(path, what); };
        return paintOn(device, draw, failed, [] {});
    });
}

} // namespace pelmo::ui
