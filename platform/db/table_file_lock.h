#pragma once
// Internal to the table layer: the lock a program holds on a table file while it has it open.
#include <QString>
#include <sys/types.h>

namespace db {

// A shared lock on a table file keeps the packer away while the file is open; the packer's
// exclusive one keeps everyone else away while it packs. The lock is the system's `flock`, and so
// needs an open descriptor of the file; but closing any descriptor of a file gives up SQLite's own
// locks on it in the whole process. So every hold of one file in this process shares one
// descriptor (the first it took), which is closed only when the last hold ends, after the last
// connection to the file has closed.
class TableFileLock {
public:
    TableFileLock() = default;
    // Opens `path` (for writing where `writable`) and locks it, shared or `exclusive`; throws
    // db::Error: ReadOnly when it may not be written, NotFound when it cannot be opened, Locked
    // when another program (or an exclusive hold in this one) keeps it.
    TableFileLock(const QString& path, bool writable, bool exclusive);
    ~TableFileLock();
    TableFileLock(TableFileLock&& other) noexcept;
    TableFileLock& operator=(TableFileLock&& other) noexcept;
    TableFileLock(const TableFileLock&) = delete;
    TableFileLock& operator=(const TableFileLock&) = delete;

    bool held() const { return held_; }
    // The size of the locked file, as it is now.
    off_t size() const;
    void release() noexcept;

private:
    bool held_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace db
