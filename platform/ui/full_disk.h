#pragma once
// A write the program folder's disk had no room for, and what is said of it: once, however many
// files the same close or command meets it with.
#include <QFileDevice>
#include <QString>

namespace pelmo::ui {

// Whether the disk that holds `path` (the nearest folder of it that exists) has less than `bytes`
// free; false when that cannot be told.
bool lessRoomThan(const QString& path, qint64 bytes);

// Whether that disk has less room left than `bytes` and a little to spare.
bool diskTooFullFor(const QString& path, qint64 bytes = 0);

// Whether a write to `path` that failed with `error` and `why` (as its file device gave them) failed
// for want of room: the system said that the disk or the user's quota has none left, or it said
// nothing of its own (a write cut short gives no error, and Qt's words are then "Unknown error") and
// the disk has less room than `bytes`, the write that did not fit, and a little to spare. The room
// alone does not tell: ext4 refuses a write far larger than its room whole, with room left for
// part of it, and a disk with little room fails writes for other reasons too. Every writer of a
// file asks this, so that a full disk is said alike on every file system.
bool ranOutOfRoom(QFileDevice::FileError error, const QString& why, const QString& path, qint64 bytes);

// Shows `message`, which says that the disk is full, unless a full disk was said already in this
// turn of the event loop: a window's close writes several settings files, and each would meet it.
void sayDiskFull(const QString& message);

// "The settings could not be saved in <folder>: the disk is full.", as the tables say it of their
// changes; the folder is that of `path`.
QString settingsDiskFullMessage(const QString& path);

} // namespace pelmo::ui
