#pragma once
#include <functional>
#include <string>
#include <vector>

namespace db::test {

// A file layer over SQLite's own that fails writes on request: a full disk without a small disk,
// and a process that dies at a chosen write. While it lives it is SQLite's default file layer, so
// every table file opened meanwhile (and the commit journal) goes through it. Only one at a time.
class FaultVfs {
public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // From now on the files may grow by `bytes` in all, as a disk with that much room left:
    // a write past it fails with SQLITE_FULL and writes nothing. Truncating or deleting a file
    // gives its room back. Writes inside a file's size need no room.
    void leaveRoom(long long bytes);
    // No limit (the default).
    void unlimited();
    // The `n`-th write from now (counting from 1) calls `action` with the file's path instead;
    // the write then fails with SQLITE_IOERR_WRITE, unless `action` never returns.
    void atWrite(long long n, std::function<void(const char* path)> action);
    // Writes since the last atWrite (or since the layer was made).
    long long writes() const;
    // The file of each of those writes, in order.
    std::vector<std::string> written() const;

    // The steps a commit takes on disk: a write (before it is made), a sync (once it is done), and
    // a file's deletion (before it and again after it).
    enum class Step { Write, Sync, Delete, Deleted };
    struct StepAt {
        Step step;
        std::string path;
    };
    // The `n`-th step from now (counting from 1) calls `action` with the step and its file; a
    // write then fails as with atWrite, the other steps go on.
    void atStep(long long n, std::function<void(Step, const char* path)> action);
    // As atStep, but the step is made once `action` returns: a write goes in as asked. To hold a
    // commit at a chosen point while another program looks at the folder.
    void pauseAtStep(long long n, std::function<void(Step, const char* path)> action);
    // Calls `action` at every step from now on, each step made once it returns. The steps of a
    // commit come from several threads (files are written and synced side by side): `action` may
    // be called from any of them, and at once.
    void watchSteps(std::function<void(Step, const char* path)> action);
    // The steps since the last atStep (or since the layer was made), in order.
    std::vector<StepAt> steps() const;
};

} // namespace db::test
