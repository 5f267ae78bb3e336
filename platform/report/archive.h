// Report archives (".raf"): laid-out pages kept in a file of our own, to be shown again later
// exactly as they printed. ARCHIVE.md gives the format. Archives arrive as files, so the reader
// takes hostile input: it checks every length and count before it allocates and refuses what it
// cannot show whole.
#pragma once

#include "document.h"
#include "viewer.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QIODevice;

namespace report {

struct Archive {
    QString name; // the report's
    Document document;
};

// The most memory an archive may take to read: its index and outline with the pages it holds, or
// every page when read whole, and beside them what drawing a page takes (its bitmap in a picture
// export, its pictures decoded, its texts laid out, its chart points). An archive that would take
// more is refused as it is read, before the piece that would pass the budget is allocated; so is
// one with a page that would take longer to draw than kPageDrawingBudget (render.h). Reading
// decodes no picture: its header tells what decoding it takes.
inline constexpr qint64 kArchiveMemoryBudget = qint64(512) << 20;

// The archive's bytes; pictures that do not decode are left out, as nothing would draw them.
QByteArray archiveBytes(const Document& document, const QString& name);

// Writes the archive whole (a temporary file renamed when complete); an empty string when written,
// otherwise why not. An archive that Archive Reader could not show within `memoryBudget` is refused,
// and no file is replaced or left behind.
QString writeArchive(const PageSource& pages, const QString& name, const QString& path,
                     qint64 memoryBudget = kArchiveMemoryBudget);
QString writeArchive(const Document& document, const QString& name, const QString& path);

// The whole archive in the bytes, or nullopt with `why` saying what is wrong with them.
std::optional<Archive> readArchive(const QByteArray& bytes, QString* why = nullptr,
                                   qint64 memoryBudget = kArchiveMemoryBudget);

// The whole archive in the file, or nullopt with `error` holding the whole message:
// The archive "<file>" cannot be read: <why>
std::optional<Archive> loadArchive(const QString& path, QString* error = nullptr,
                                   qint64 memoryBudget = kArchiveMemoryBudget);

// An archive file read a page at a time as its pages are asked for. Opening it reads the whole file
// once, as the whole reader does (its checksum, then every page checked and what it would take in
// memory and in time to draw counted, without keeping it), and keeps where each page begins; a page asked for is read
// again from there, the last few kept. So an archive of many thousand pages takes its index, its
// outline and a few pages, and the budget is kept if its index, its outline and its largest page
// fit in it. The file stays open while the pages are shown: deleted or renamed over, it keeps its
// pages as opened; changed in place, a page read again is checked against the checksum the index
// keeps of it, and one that differs is never given.
class ArchivePages : public PageSource {
public:
    // The archive, or nullptr with `error` holding the whole message:
    // The archive "<file>" cannot be read: <why>
    static std::unique_ptr<ArchivePages> open(const QString& path, QString* error = nullptr,
                                              qint64 memoryBudget = kArchiveMemoryBudget);
    // The program's own temporary archive of the pages a report lays out (SpooledPages), written by
    // ArchiveStream through the open file `descriptor` (which the caller keeps and closes) and read
    // back through it: a file with no name leaves nothing behind when the program is killed.
    // Messages name `folder`, where it is. Where a file from anywhere is hostile input, held to the
    // caps, the memory and the drawing budget and keeping only what a reader can show, these pages
    // come back as they were laid out, whatever they hold (a text of any length, a number that is
    // not finite, a picture that will not decode, said when it is drawn as it is of held pages),
    // within the memory budget; drawing them is the report's, as held pages' is, and not budgeted.
    static std::unique_ptr<ArchivePages> openSpool(int descriptor, const QString& folder,
                                                   QString* error = nullptr,
                                                   qint64 memoryBudget = kArchiveMemoryBudget);
    ~ArchivePages() override;

    const QString& name() const;
    int pageCount() const override;
    // A page the file no longer holds as it did when opened is given blank, and failure() says
    // from then on that the archive has changed.
    std::shared_ptr<const Page> page(int index) const override;
    const std::vector<OutlineEntry>& outline() const override;
    QString failure() const override;
    bool readWhole(Document& into, QString* error) const override;

    // What the archive holds now: its index, its outline and the pages it keeps.
    qint64 memoryHeld() const;

private:
    struct State;
    explicit ArchivePages(std::unique_ptr<State> state);
    static std::unique_ptr<ArchivePages> opened(std::unique_ptr<State> state, QString* error);
    std::unique_ptr<State> state_;
};

// The program's own temporary archive (ArchivePages::openSpool), written a page at a time into a
// file open to write as a report is laid out, every item of a page kept as it was laid out: the page
// count is written into its place at the end.
class ArchiveStream {
public:
    ArchiveStream(QIODevice& file, const QString& name);
    ~ArchiveStream();
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    // False once a write has failed.
    bool add(const Page& page);
    bool finish(const std::vector<OutlineEntry>& outline);
    // The bytes of the write that failed: what a full disk had no room for.
    qint64 failedWrite() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Save Archive: asks for the file, proposing the report's archive name + ".raf" in the program
// folder, and writes it. False when cancelled, when there is nothing to print or when writing failed
// (after saying why).
bool saveArchive(const PageSource& pages, const ViewOptions& options);
bool saveArchive(const Document& document, const ViewOptions& options);

// The archive viewer: asks for an archive file and shows its pages through the viewer at page
// width as they are turned to. A file that cannot be read is refused with its message and nothing
// is shown. False then, or when cancelled.
bool openArchive();

} // namespace report
