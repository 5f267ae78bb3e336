#pragma once
// A write the program folder's disk had no room for, and what is said of it: once, however many
// files the same close or command meets it with.
#include <QString>

namespace pelmo::ui {

// Whether the disk that holds `path` (the nearest folder of it that exists) has less than `bytes`
// free; false when that cannot be told.
bool lessRoomThan(const QString& path, qint64 bytes);

// Whether that disk has less room left than `bytes` and a little to spare: what a write there that
// just failed ran out of.
bool diskTooFullFor(const QString& path, qint64 bytes = 0);

// Shows `message`, which says that the disk is full, unless a full disk was said already in this
// turn of the event loop: a window's close writes several settings files, and each would meet it.
void sayDiskFull(const QString& message);

// "The settings could not be saved in <folder>: the disk is full.", as the tables say it of their
// changes; the folder is that of `path`.
QString settingsDiskFullMessage(const QString& path);

} // namespace pelmo::ui
