#pragma once
// Internal to the table layer: one open SQLite file and its prepared statements.
#include "commit_journal.h"
#include "stored_row.h"
#include "table_file_lock.h"
#include "types.h"
#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement {
public:
    // `single`: the text must be one statement that only reads, with nothing after it.
    Statement(sqlite3* db, const QString& sql, bool single = false);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void reset();
    // Ready to run again with the same bound values, for a statement whose every value is bound
    // again before each run (a table's insert and update).
    void rewind();
    void bind(int index, const QVariant& value); // 1-based
    void bindAll(const QVariantList& values);
    bool step(); // true while a row is there; throws db::Error
    int columnCount() const;
    QVariant column(int index, FieldType type) const;
    qint64 columnInt64(int index) const;
    QString columnText(int index) const;
    bool columnIsNull(int index) const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// While one lives, SQLite may take no more than `room` bytes beyond what it held when it began:
// the values a statement builds on the way to its rows (a text made from a blob made from a
// number) count together, where the longest value allowed bounds each alone. SQLite's heap is the
// process's, so one is made only around a statement run to its end on this thread, as a data set's
// is. An allocation past it fails, and the statement stops with a db::RowMemoryError of `limit`.
class SqliteHeapBudget {
public:
    SqliteHeapBudget(qint64 room, qint64 limit);
    ~SqliteHeapBudget();
    SqliteHeapBudget(const SqliteHeapBudget&) = delete;
    SqliteHeapBudget& operator=(const SqliteHeapBudget&) = delete;
    // What is left as the statement's rows take their part of the limit.
    void setRoom(qint64 room);
    // What SQLite holds now beyond what it held when this began.
    qint64 taken() const;
    // The budget in force, if any.
    static const SqliteHeapBudget* current();
    qint64 limit() const { return limit_; }

private:
    qint64 base_, limit_, hard_, soft_;
    const SqliteHeapBudget* outer_;
};

// Mixes into `hash` the value Statement::bind() binds for `value`, as SQLite stores it in a column
// of `affinity` and any program reads it back; false where that cannot be told without SQLite (a
// number written as text, text that may be read as a number).
bool mixAsStored(RowHash& hash, const QVariant& value, StoredColumn::Affinity affinity);

class Connection;

class SqliteFile : public std::enable_shared_from_this<SqliteFile> {
public:
    // Opens an existing file read-write; exclusive takes the lock the packer needs.
    // An empty path opens a private in-memory database for statements over attached files.
    // The owner's open transaction takes in the writes made through this handle.
    SqliteFile(const QString& path, bool exclusive, Connection* owner = nullptr);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* db() const { return db_; }
    // Closes the database handle (its log is checkpointed and removed) and keeps the lock on the
    // file: the packer puts the packed file in its place before anyone else may open it.
    void closeDatabase();
    const QString& path() const { return path_; }
    // The table the file holds: its base name without ".adt".
    QString tableName() const;
    void setBusyTimeout(int milliseconds);
    // A cached prepared statement, reset and ready to bind.
    Statement& statement(const QString& sql);
    void exec(const QString& sql);

    // Batches: while any data set of this file has its controls disabled, writes gather in one
    // transaction. The end of the outermost batch commits it, or rolls it back when the batch is
    // being left by an exception; inside the connection's open transaction it does neither.
    void beginBatch();
    void endBatch();
    // Every write calls this first: it opens the transaction the write belongs to (BEGIN
    // IMMEDIATE) and throws db::Error (Locked, naming the table) when another program holds the
    // write lock past the busy timeout, before anything is written.
    void beforeWrite(bool inserting = false);
    // Commits what a batch holds (what the connection's transaction holds waits for it). A failed
    // commit rolls the batch back, re-reads the views over the file and throws db::Error.
    void commit();

    // Attached files of a multi-table statement, each held with a shared lock as an opened table is
    // (so the packer cannot take it while the statement reads it); read-only ones open read-only.
    void attach(const QString& schema, const QString& path, bool readOnly = false);
    void detachAll();

    // From here on the handle only reads: query_only, an authorizer that allows reading alone, and
    // the connection's Cancel and time limit checked as statements run.
    void restrictToReads(const Connection& rules);
    bool restricted() const { return restricted_; }
    // Starts the time limit of a statement about to run.
    void startClock() { clock_.start(); }

    bool inTransaction() const { return inTransaction_; }
    // Held by the connection's open transaction: its writes wait for that transaction's end.
    bool heldByTransaction() const { return held_; }

    // Changes whenever the file's rows may have changed: a write or a rollback through this
    // handle, a commit through another, or another handle on the file altogether.
    quint64 version();
    // The version as this handle's own writes and rollbacks make it, without asking the file about
    // other handles' commits: a look that costs no read of the file.
    quint64 ownVersion() const;

    // Keeps one read of the file open until the last holder lets it go: every statement in between
    // reads the same committed rows, and none takes and drops the file's read lock by itself (a
    // long walk over a detail's rows did that once per row). Null where the handle is in a
    // transaction of its own, whose reads hold already. A write through the handle ends the read
    // first.
    std::shared_ptr<void> holdReading();

    // A row inserted in the open transaction, with the hash of what it stored (UndoLog::noteInserted).
    void noteInserted(const char* table, long long key, quint64 hash) noexcept {
        undo_.noteInserted(table, key, hash);
    }

private:
    friend class Connection;
    void begin();
    // SQLite rolls a transaction back by itself after some errors (disk full, I/O error); what
    // was written in it is gone.
    bool lostTransaction() const;
    // Ends the open transaction: false when the COMMIT failed (then nothing of it is kept).
    bool finish(bool keep, QString* why = nullptr);
    // Before a commit across files: writes what the open transaction holds to the file's log
    // (the WAL) without committing it, so that a full disk shows before any file commits; false
    // with the reason when it could not.
    bool prepareCommit(QString* why);
    // About what an undo of the open transaction would write: the room to keep for it.
    long long undoRoom();
    // What the open transaction changed, row by row, as it was before.
    const UndoLog& undoLog() const { return undo_; }
    // Reads what the rows the open transaction changed were before it and what it made them
    // (UndoLog::capture).
    void captureUndo() { undo_.capture(path_, db_); }
    void rereadViews();
    void endReading();

    sqlite3* db_ = nullptr;
    QString path_;
    Connection* owner_ = nullptr;
    TableFileLock lock_;
    int batchDepth_ = 0;
    int batchExceptions_ = 0; // exceptions in flight when the outermost batch began
    bool inTransaction_ = false;
    bool held_ = false;
    bool inserted_ = false; // rows were added in the open transaction
    bool readHeld_ = false; // holdReading() began a read that is still open
    std::weak_ptr<void> readHold_;
    UndoLog undo_;          // what the open transaction changed
    int pageSize_ = 0;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    QStringList attached_;
    std::vector<TableFileLock> attachedLocks_;
    bool restricted_ = false;
    std::function<bool()> cancelled_;
    int timeLimit_ = 0;
    QElapsedTimer clock_;
    quint64 serial_ = 0;    // this handle among every handle of the run
    quint64 rollbacks_ = 0; // a rollback undoes changes without counting as one
    // Other handles' commits as last read; it cannot change while this handle holds the file's
    // write lock, so a run of writes in one transaction reads it once.
    Statement* dataVersion_ = nullptr;
    quint64 others_ = 0;
    bool othersHeld_ = false;
};

// What a failed call says: "the disk is full", or SQLite's message for it.
QString failureText(sqlite3* db, int rc);

// Throws db::Error with SQLite's message for a failed call.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context);

// Reads stored date text ("yyyy-MM-dd[ HH:mm:ss[.zzz]]") as a naive value; invalid when malformed.
QDateTime parseStoredDateTime(const char* text, int size);
// The same as a date and the milliseconds of its time of day; false when malformed.
bool parseStoredDate(const char* text, int size, QDate& date, int& msOfDay);

// Values as stored: dates as ISO text, booleans as 0/1.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);

} // namespace db
