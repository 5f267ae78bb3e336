#include "platform/ui/checked_file.h"
#include "platform/ui/full_disk.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace pelmo::ui {

QString fileNotWritten(const QString& path, const QString& why) {
    return QStringLiteral("The file \"%1\" could not be written: %2").arg(QDir::toNativeSeparators(path), why);
}

QString notWritten(const QFileDevice& file, const QString& path) {
    if (diskTooFullFor(path)) return fileNotWritten(path, QStringLiteral("the disk is full"));
    return fileNotWritten(path, file.errorString());
}

CheckedWrites::CheckedWrites(QFileDevice& file) : file_(file) { QIODevice::open(QIODevice::WriteOnly); }

bool CheckedWrites::whole() { return !failed_ && file_.flush() && file_.error() == QFileDevice::NoError; }

qint64 CheckedWrites::writeData(const char* data, qint64 size) {
    if (!failed_ && file_.write(data, size) != size) failed_ = true;
    if (failed_) return -1;
    count_ += size;
    return size;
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
        const QString why = notWritten(file, path);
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
    QSaveFile file(path);
    if (const QString why = openChecked(file); !why.isEmpty()) return why;
    CheckedWrites writes(file);
    QString why;
    {
        QPdfWriter pdf(&writes);
        pdf.setPdfVersion(printer.pdfVersion());
        pdf.setResolution(printer.resolution());
        pdf.setPageLayout(printer.pageLayout());
        pdf.setPageRanges(printer.pageRanges());
        pdf.setTitle(printer.docName());
        pdf.setCreator(printer.creator());
        why = print(pdf);
    }
    // A disk that ran out is said before anything that failed for want of room.
    if (!writes.whole() || !why.isEmpty() || writes.count() == 0) {
        if (!writes.whole()) why = notWritten(file, path);
        else if (why.isEmpty()) why = fileNotWritten(path, QStringLiteral("the PDF could not be started"));
        file.cancelWriting();
        return why;
    }
    return commitChecked(file, writes, path);
}

QString paintPrinted(QPrinter& printer, const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw) {
    return printChecked(printer, [&](QPagedPaintDevice& device) {
        const bool toFile = &device != &printer;
        const auto failed = [&](const char* pdf, const char* printing) {
            return toFile ? fileNotWritten(printer.outputFileName(), QLatin1String(pdf)) : QString::fromLatin1(printing);
        };
        QPainter painter;
        if (!painter.begin(&device))
            return failed("the PDF could not be started", "The printing could not be started.");
        const QString why = draw(painter, device);
        if (!why.isEmpty()) {
            if (!toFile) printer.abort();
            painter.end();
            return why;
        }
        if (!painter.end()) return failed("the PDF could not be finished", "The printing could not be finished.");
        return QString();
    });
}

} // namespace pelmo::ui
