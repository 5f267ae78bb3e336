// Report archives (".raf"): laid-out pages kept in a file of our own, to be shown again later
// exactly as they printed. ARCHIVE.md gives the format. Archives arrive as files, so the reader
// takes hostile input: it checks every length and count before it allocates and refuses what it
// cannot show whole.
#pragma once

#include "document.h"
#include "viewer.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace report {

struct Archive {
    QString name; // the report's
    Document document;
};

// The archive's bytes; pictures that do not decode are left out, as nothing would draw them.
QByteArray archiveBytes(const Document& document, const QString& name);

// Writes the archive whole (a temporary file renamed when complete); an empty string when written,
// otherwise why not.
QString writeArchive(const Document& document, const QString& name, const QString& path);

// The most memory the pages of a read archive may take; an archive that would take more is refused
// as it is read, before the piece that would pass the budget is allocated.
inline constexpr qint64 kArchiveMemoryBudget = qint64(512) << 20;

// The archive in the bytes, or nullopt with `why` saying what is wrong with them.
std::optional<Archive> readArchive(const QByteArray& bytes, QString* why = nullptr,
                                   qint64 memoryBudget = kArchiveMemoryBudget);

// The archive in the file, or nullopt with `error` holding the whole message:
// The archive "<file>" cannot be read: <why>
std::optional<Archive> loadArchive(const QString& path, QString* error = nullptr,
                                   qint64 memoryBudget = kArchiveMemoryBudget);

// Save Archive: asks for the file, proposing the report's archive name + ".raf" in the program
// folder, and writes it. False when cancelled or when writing failed (after saying why).
bool saveArchive(const Document& document, const ViewOptions& options);

// The archive viewer: asks for an archive file and shows it through the viewer at page width. A
// file that cannot be read is refused with its message and nothing is shown. False then, or when
// cancelled.
bool openArchive();

} // namespace report
