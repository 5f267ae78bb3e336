#pragma once
// A table file held by another program with the lock that keeps readers out, as SQLite takes it
// to write a table's log into the file when the last program using it closes it. Header-only: tests
// that need it link SQLite already.
#include <QString>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelmo::test {

class TableHeldByAnotherProgram {
public:
    // Holds `tableFile` from a child process until this is destroyed; held() says whether it does.
    explicit TableHeldByAnotherProgram(const QString& tableFile) {
        const QByteArray path = tableFile.toUtf8();
        if (::pipe(up_) != 0 || ::pipe(down_) != 0) return;
        child_ = ::fork();
        if (child_ != 0) {
            char b = 0;
            held_ = child_ > 0 && ::read(up_[0], &b, 1) == 1;
            return;
        }
        sqlite3* db = nullptr;
        char b = 'h';
        // In exclusive locking mode a write keeps the file's exclusive lock until the handle closes.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(x); DROP TABLE held; "
                             "COMMIT",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            ::write(up_[1], &b, 1) != 1 || ::read(down_[0], &b, 1) != 1)
            ::_exit(2);
        ::_exit(0);
    }
    ~TableHeldByAnotherProgram() {
        if (child_ > 0) {
            const char b = 'g';
            if (::write(down_[1], &b, 1) != 1) ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        for (int fd : {up_[0], up_[1], down_[0], down_[1]})
            if (fd >= 0) ::close(fd);
    }
    TableHeldByAnotherProgram(const TableHeldByAnotherProgram&) = delete;
    TableHeldByAnotherProgram& operator=(const TableHeldByAnotherProgram&) = delete;

    bool held() const { return held_; }

private:
    int up_[2] = {-1, -1}, down_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

} // namespace pelmo::test
