#pragma once
// Internal to the table layer: the file layer every table file is opened through.

namespace db {

// The name of the SQLite file layer (VFS) to open a table file through: the default one, except
// that each page of a file's WAL index (its "-shm" file, which SQLite maps into memory) is given
// blocks on disk before SQLite uses it. Without them a disk that fills up can leave a page with
// none behind it, and the first write to it ends the program with SIGBUS; here the call that
// maps it fails as a full disk, as any other write does.
//
// The layer also knows which database files this process has open through it, for
// closeBesideConnections().
const char* tableFileLayer();

// The failure of one of SQLite's temporary files (its sorts, temporary tables and statement
// journals, in the temporary folder it keeps them in) met on this thread since it was last taken,
// and forgets it; SQLITE_OK when none failed.
int takeTemporaryFileFailure();

// Closes a descriptor the program opened on a file of the folder itself (outside SQLite). The
// system gives up every POSIX lock a process holds on a file when any one descriptor of that file
// is closed, and SQLite's locks on a table file are such locks: where a connection of this process
// has the file open through the layer, the descriptor stays open until the last of them closes.
void closeBesideConnections(int fd) noexcept;

} // namespace db
