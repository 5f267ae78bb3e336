#include "platform/ui/full_disk.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>
#include <algorithm>
#include <cerrno>

namespace pelmo::ui {

namespace {

// Room a settings file or a folder takes beyond its bytes: its blocks and its entry.
constexpr qint64 Spare = 64 * 1024;

bool diskFullSaid = false;

} // namespace

bool lessRoomThan(const QString& path, qint64 bytes) {
    QFileInfo at(path);
    while (!at.exists() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    const QStorageInfo disk(at.absoluteFilePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < bytes;
}

bool diskTooFullFor(const QString& path, qint64 bytes) {
    return lessRoomThan(path, bytes + Spare);
}

bool ranOutOfRoom(QFileDevice::FileError error, const QString& why, const QString& path, qint64 bytes) {
    // Qt keeps the system's words for a failed open, write or rename (its own code for a write
    // refused for want of room is also that of too many open files).
    if (why == qt_error_string(ENOSPC) || why == qt_error_string(EDQUOT)) return true;
    static const QString silent = QFile().errorString();
    return (error == QFileDevice::NoError || why == silent) &&
           diskTooFullFor(path, std::max<qint64>(bytes, 0));
}

void sayDiskFull(const QString& message) {
    if (diskFullSaid) return;
    Dialogs::instance().error(message);
    // What else fails in the same close or command is not said again; the next one says it anew.
    if (QCoreApplication::instance()) {
        diskFullSaid = true;
        QTimer::singleShot(0, [] { diskFullSaid = false; });
    }
}

QString settingsDiskFullMessage(const QString& path) {
    return QStringLiteral("The settings could not be saved in %1: the disk is full.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

} // namespace pelmo::ui
