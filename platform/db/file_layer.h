#pragma once
// Internal to the table layer: the file layer every table file is opened through.

namespace db {

// The name of the SQLite file layer (VFS) to open a table file through: the default one, except
// that each page of a file's WAL index (its "-shm" file, which SQLite maps into memory) is given
// blocks on disk before SQLite uses it. Without them a disk that fills up can leave a page with
// none behind it, and the first write to it ends the program with SIGBUS; here the call that
// maps it fails as a full disk, as any other write does.
const char* tableFileLayer();

} // namespace db
