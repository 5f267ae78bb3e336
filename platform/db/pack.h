#pragma once
#include <QString>
#include <functional>

namespace db {

// Packs one table file: its deleted rows' room is given back and its indexes are rebuilt. The file
// is opened exclusively, so this fails (db::Error, Locked) while any program has the table open.
// The table is replaced only by a whole copy that has passed its check (the same tables and
// indexes, the same rows per table, SQLite's integrity check); any failure leaves the file as it
// was and no other file behind. Throws db::Error.
void packTableFile(const QString& path);

// For tests: runs on each packed copy (by its path) before it is checked, so that a test can spoil
// one. An empty function removes it.
void setPackedCopyHook(std::function<void(const QString& copyPath)> hook);

} // namespace db
