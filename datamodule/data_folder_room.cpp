#include "data_folder_room.h"
#include <QDir>
#include <QStorageInfo>

namespace pelmo {

namespace {

// The room opening a table takes on the data folder's disk: the index of its log (SQLite keeps
// 32 KiB of it on disk beside the table while it is open) and the log's first pages.
constexpr qint64 RoomPerTable = 64 * 1024;

// Whether the data folder's disk has less than `needed` bytes free; false when that cannot be told.
bool lessRoomThan(const QString& folder, qint64 needed) {
    const QStorageInfo disk(folder);
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < needed;
}

} // namespace

bool diskTooFullToStart(const QString& folder) {
    // A start takes room for every table, and some to spare.
    const qint64 tables = QDir(folder).entryList({QStringLiteral("*.adt")}, QDir::Files).size();
    return QFileInfo(folder).isDir() && lessRoomThan(folder, tables * RoomPerTable + 512 * 1024);
}

bool diskFilledUp(const QString& folder) {
    return lessRoomThan(folder, RoomPerTable);
}

QString diskFullMessage(const QString& folder) {
    return QStringLiteral(
               "The disk of the data folder %1 is full.\rThe program needs some room on it to open its "
               "tables. Make room on that disk, then start the program again.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace pelmo
