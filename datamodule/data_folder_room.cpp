#include "data_folder_room.h"
#include "platform/ui/full_disk.h"

#include <QDir>
#include <QFileInfo>

namespace pelmo {

namespace {

// The room opening a table takes on the data folder's disk: the index of its log (SQLite keeps
// 32 KiB of it on disk beside the table while it is open) and the log's first pages.
constexpr qint64 RoomPerTable = 64 * 1024;

} // namespace

bool diskTooFullToStart(const QString& folder) {
    // A start takes room for every table, and some to spare.
    const qint64 tables = QDir(folder).entryList({QStringLiteral("*.adt")}, QDir::Files).size();
    return QFileInfo(folder).isDir() && ui::lessRoomThan(folder, tables * RoomPerTable + 512 * 1024);
}

bool diskFilledUp(const QString& folder) {
    return ui::lessRoomThan(folder, RoomPerTable);
}

QString diskFullMessage(const QString& folder) {
    return QStringLiteral(
               "The disk of the data folder %1 is full.\rThe program needs some room on it to open its "
               "tables. Make room on that disk, then start the program again.")
        .arg(QDir::toNativeSeparators(folder));
}

} // namespace pelmo
