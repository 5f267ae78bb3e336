#pragma once
// The one way the programs write a file for the user (an export, a print to a file, a chart printed
// to a PDF, a saved archive): into a file beside its name that takes the name only when everything
// written reached it, so that the file is whole or not there at all and an earlier file of that name
// stays as it was. A failure says why, and a disk that ran out of room says that the disk is full
// (ranOutOfRoom in full_disk.h, which the settings files ask too).
//
// Two writers use its pieces and not the whole: the exports of a file per page (the report's
// pictures and SVG pages) write each page through CheckedWrites and say its failures with notWritten,
// but give all the pages their names at once, which one QSaveFile cannot; and memdata's
// writeWholeFile, which writes table images with QSaveFile itself, lies below this layer and writes
// no file a command of the programs writes for the user.
#include <QByteArrayView>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;
class QSaveFile;

namespace pelmo::ui {

// "The file "<path>" could not be written: <why>".
QString fileNotWritten(const QString& path, const QString& why);

// Why `file`, to be written as `path`, could not be opened or given its name: a disk that ran out is
// said to be full, in words of our own, as the system's are often lost by then ("Unknown error").
QString notWritten(const QFileDevice& file, const QString& path);

// Whether `why`, as the functions here give it for `path`, is that the disk is full.
bool saysDiskFull(const QString& why, const QString& path);

// The way into a file that keeps whether everything written reached it. A file on a disk that runs
// out takes part of a large write without an error (only a later write fails, and a file's error
// lasts only until its next write), and the devices that draw into it (a PDF, an SVG, a picture) do
// not say when a write failed.
class CheckedWrites : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file);
    bool isSequential() const override { return true; }
    // Whether all that was written reached the file whole.
    bool whole();
    // Writes `bytes`; false when they did not all reach the file, then and ever after.
    bool put(const QByteArray& bytes) { return write(bytes) == bytes.size() && !failed_; }
    // The bytes written through it.
    qint64 count() const { return count_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend QString notWritten(const CheckedWrites& writes, const QString& path);
    // Keeps what the file said of the first write that failed, `unwritten` bytes long: a later call
    // on the file (a seek, a close) forgets it.
    void fail(qint64 unwritten);

    QFileDevice& file_;
    bool failed_ = false;
    qint64 count_ = 0;
    QFileDevice::FileError error_ = QFileDevice::NoError;
    QString why_;
    qint64 unwritten_ = 0;
};

// Why the writes through `writes`, to be `path`, did not all reach it. Asked while what they wrote
// still takes its room.
QString notWritten(const CheckedWrites& writes, const QString& path);

// Why `path` cannot be written when a folder has that name, in words of our own (the system says only
// that the file cannot be opened); empty otherwise.
QString folderInTheWay(const QString& path);

// Opens `file` to be written as its name; empty when open, otherwise why not.
QString openChecked(QSaveFile& file);

// Gives `file` its name when all written to it through `writes` reached it; otherwise drops it and
// says why. Empty when the file has its name.
QString commitChecked(QSaveFile& file, CheckedWrites& writes, const QString& path);

// Writes `bytes` as the whole file `path` the way above. Empty when written, otherwise why not: an
// earlier file of that name is then as it was.
QString writeChecked(const QString& path, QByteArrayView bytes);

// Prints through `print`, which prints on the device it is given and returns why it could not (empty
// when it could). A printer set to print to a file prints on a PDF of that file written as above;
// any other prints on the printer itself. Empty when printed, otherwise why not: a file printed to
// is then left as it was.
QString printChecked(QPrinter& printer, const std::function<QString(QPagedPaintDevice&)>& print);

// The same with a painter begun on the device for `draw` and ended after it; a painter that does not
// begin or end is said. The printer is aborted when `draw` gives why it stopped.
QString paintPrinted(QPrinter& printer, const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw);

// Paints a PDF written as above as the file `path`, as paintPrinted paints one for a printer set to
// print to a file: `setUp` sets the PDF up before the painter begins on it, and `draw` paints and
// gives why it stopped (empty when it painted everything).
QString paintPdf(const QString& path, const std::function<void(QPdfWriter&)>& setUp,
                 const std::function<QString(QPainter&, QPagedPaintDevice&)>& draw);

} // namespace pelmo::ui
