#pragma once
#include "types.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace db {

class SqliteFile;
class SqlDataSet;
class CommitJournal;
class Error;

// A folder of table files. Each stored table is one SQLite file "<name>.adt" holding one table
// of that name with its indexes. Files are opened read-write and never created by opening.
class Connection {
public:
    Connection();
    explicit Connection(const QString& folder);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setPath(const QString& folder);
    const QString& path() const { return path_; }
    // Checks that the folder exists (it is not created); throws db::Error otherwise. A commit
    // across files that a program left unfinished (it died between two files) is undone first;
    // throws db::Error when it cannot be.
    void connect();
    void disconnect();
    bool connected() const { return connected_; }

    // Read-only: for statements that come from report templates and the report designer. Table files
    // (and the files a statement attaches) open read-only, every handle refuses writes, ATTACH,
    // DETACH and PRAGMA, and a query must be exactly one read-only statement. Set before the
    // first file is opened.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }
    // For read-only statements: asked as a statement runs, true stops it; and the longest a
    // statement may run (0: no limit). Either stops it with a db::Error.
    void setCancelCheck(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    void setTimeLimit(int milliseconds) { timeLimit_ = milliseconds; }
    const std::function<bool()>& cancelCheck() const { return cancelled_; }
    int timeLimit() const { return timeLimit_; }
    // For queries that keep their rows in memory: the most those rows may take (0: no limit). A
    // statement that would keep more stops with a db::RowMemoryError, its rows let go: a runaway
    // join is stopped by what it holds before the program runs out of memory, not only by the time.
    void setRowMemoryLimit(qint64 bytes) { rowMemoryLimit_ = bytes; }
    qint64 rowMemoryLimit() const { return rowMemoryLimit_; }

    // The login the data module connects with. Tables of a local folder need none; it is kept
    // so that the setting has one home.
    void setLogin(const QString& user, const QString& password);

    // The existing file for a table name ("meals", "quickChart.adt"), matched ignoring case;
    // empty when there is none.
    QString tableFile(const QString& tableName) const;
    // The names among `names` that tableFile finds a file for, in their order: the folder is
    // read once for all of them, where tableFile reads it for each name that is no file.
    QStringList tablesAmong(const QStringList& names) const;
    // The table name inside a file: its base name without ".adt".
    static QString tableNameOf(const QString& tableName);

    // The shared handle of a table file; throws db::Error (NotFound / Locked) on failure.
    std::shared_ptr<SqliteFile> file(const QString& tableName, bool exclusive = false);
    // Commits what batches (disabled controls) hold open, so that another handle sees it; what
    // an open transaction holds waits for it.
    void commitPending();

    // Asked, with what is being undone and which table it waits for, when the undo of a commit
    // across files that was cut off (at connect(), or after a failed commit) meets another
    // program's write lock past the busy timeout; true waits on. Without it the undo gives up there.
    void setWaitForWriter(std::function<bool(const QString& message)> wait) { waitForWriter_ = std::move(wait); }

    // How long a write waits for another program's write lock before it fails.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return busyTimeout_; }

    // A db::Transaction is open on this connection.
    bool inTransaction() const { return unit_ != nullptr; }
    // A commit across files failed part way and the files that had committed could not be
    // brought back yet (the disk stayed full, say): they are at the next transaction, or at the
    // next start.
    bool hasUnfinishedCommit() const { return pending_ != nullptr; }
    // The open transaction holds uncommitted writes to this table's file.
    bool transactionHolds(const QString& tableName) const;

    // Creates a table file with its indexes (the program itself never does; tools and tests do).
    static void createTable(const QString& folder, const TableDef& def);

private:
    friend class Transaction;
    friend class SqliteFile;
    friend class SqlDataSet;
    struct Unit;

    // Transactions
    void openTransaction();
    void joinTransaction(SqliteFile& file);
    void commitTransaction();
    void rollbackTransaction() noexcept;
    // Retries the undo of a commit that failed part way; false while it still cannot be done.
    bool finishPending(QString* why = nullptr) noexcept;
    std::vector<std::shared_ptr<SqliteFile>> commitOrder(const std::vector<std::shared_ptr<SqliteFile>>& files) const;
    // Views over the files re-read what the files now hold (after a rollback); never throws.
    void rereadViews(const std::vector<SqliteFile*>& files) noexcept;
    // Open stored data sets and the file each reads, for re-reads and the commit order.
    void watch(SqlDataSet* dataSet, SqliteFile* file);
    void unwatch(SqlDataSet* dataSet);

    QString path_;
    // Where a table's file was found when its name differs in case from the file's: found again
    // by a listing of the folder otherwise, at every open.
    mutable std::map<QString, QString> foundFiles_; // case-folded file name -> path
    bool connected_ = false;
    QString user_, password_;
    std::map<QString, std::weak_ptr<SqliteFile>> files_; // by lower-case file path
    std::vector<std::weak_ptr<SqliteFile>> exclusive_;    // handles of their own
    int busyTimeout_ = 5000;
    bool readOnly_ = false;
    std::function<bool()> cancelled_;
    int timeLimit_ = 0;
    qint64 rowMemoryLimit_ = 0;
    std::unique_ptr<Unit> unit_;
    std::unique_ptr<CommitJournal> pending_;
    std::function<bool(const QString&)> waitForWriter_;
    std::vector<std::pair<SqlDataSet*, SqliteFile*>> watched_;
};

} // namespace db
