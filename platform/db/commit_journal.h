#pragma once
// Internal to the table layer: what makes a commit across several table files all-or-nothing.
//
// Each table file commits on its own. A commit across files gives itself a name (its id) and,
// inside each file's own transaction, writes that name into the file's commit record table: after
// a crash the file itself says whether it committed. For each file but the last to commit it keeps
// every row the transaction touched as the row was before (or that it was not there) and a hash of
// what the transaction made it. All of it goes into a journal file in the data folder, synced,
// before the first file commits. Once every file has committed and its log is synced, the journal
// is deleted.
//
// An undo (a commit that failed part way, or a journal found when a folder is opened because the
// program died in the commit) looks at each file's record: a file without it never committed and
// is left alone; when the last file has it, every file committed and the transaction stands. The
// files that did commit get back their rows as they were, in one transaction each that also drops
// the record, so that an undo cut off in turn is finished by the next one. A row that another
// program changed, added or deleted since is left as that program made it; counters of
// AUTOINCREMENT tables are never lowered, so keys the transaction used are not handed out again.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace db {

// The table inside each table file that holds the ids of the commits across files that reached it.
extern const char* const CommitRecordTable;

// Syncs the log (WAL) of a table file, so that what it committed is on disk; SQLite's result code.
int syncLog(sqlite3* db);
// Lets the table file's handle hash rows as a commit across files reads them back.
void registerRowHash(sqlite3* db);
// Asks the system to start writing the log of the table file at `path` to disk without waiting:
// a later syncLog() then waits only for what is left.
void startLogWriteback(const QString& path) noexcept;

// Asked while an undo waits for another program's write lock on a table file, with what is being
// undone and why it waits; true to go on waiting.
using WaitForWriter = std::function<bool(const QString& message)>;

// The rows one transaction changed in one table file, each once.
//
// While the transaction runs only the keys it touches are noted: most transactions stay in one
// file, which commits all or nothing by itself and needs no more. A commit across files reads
// what those rows were from the file as last committed (capture()), which is what they were when
// the transaction began: it holds the file's write lock, so nothing else committed since.
class UndoLog {
public:
    void clear();
    // From SQLite's pre-update hook: a row is about to be inserted, changed or deleted.
    void record(int op, const char* table, long long oldKey, long long newKey) noexcept;
    // A change could not be recorded (no memory): the transaction cannot be undone and must not commit.
    bool broken() const { return broken_; }
    bool empty() const { return tables_.empty(); }

    // Reads each noted row as it was, from the table file at `path` as last committed, and as the
    // transaction made it, through `transaction` (the handle that holds it). Throws db::Error.
    void capture(const QString& path, sqlite3* transaction);
    // The log as the journal holds it, once captured.
    void appendTo(QByteArray& out) const;

private:
    struct Table {
        QByteArray name;
        // Each key once after dedupe(); between two, noted as touched (a load adds thousands of
        // rows, each touched once: no set to keep up per row).
        std::vector<long long> keys;
        size_t deduped = 0; // keys below this are sorted and unique
        // Per key: 'A' key (was absent) | 'P' key count values (was present), then what the
        // transaction left: 0 (no row) | 1 hash.
        QByteArray entries;
        void dedupe();
    };
    Table& table(const char* name);
    void touch(Table& t, long long key);
    Table* last_ = nullptr; // the table last touched: a run of changes is mostly to one

    std::vector<Table> tables_;
    bool broken_ = false;
};

class CommitJournal {
public:
    struct Part {
        QString fileName;   // inside the folder
        const UndoLog* log; // null for the last file to commit, which is never undone
    };
    // A new id, unique to this commit among every commit ever made in any folder.
    static QByteArray newId();
    // Writes the commit record of `id` into the open transaction of `db`, and drops the records of
    // commits whose journals are gone from `folder`. False with the reason when it cannot.
    static bool writeRecord(sqlite3* db, const QString& folder, const QByteArray& id, QString* why);

    // Writes the journal for `parts` and syncs it. Throws db::Error, leaving no journal, when it
    // cannot be written.
    static std::unique_ptr<CommitJournal> write(const QString& folder, const QByteArray& id,
                                                const std::vector<Part>& parts);
    // Adds `bytes` of room after the journal that releaseReserve() gives back, so that an undo
    // after a disk-full failure finds room to write. False with the reason when the disk has not
    // got it; the journal stays as it was.
    bool reserve(long long bytes, QString* why);
    ~CommitJournal();
    CommitJournal(const CommitJournal&) = delete;
    CommitJournal& operator=(const CommitJournal&) = delete;

    void releaseReserve() noexcept;
    // Brings back every file of the journal that committed the transaction, unless every file did;
    // false with the reason when a file could not be written. `wait` is asked when another
    // program holds a file's write lock past `busyTimeout` (ms); without it the undo gives up there.
    bool undo(QString* why, const WaitForWriter& wait = {}, int busyTimeout = 5000) noexcept;
    // Deletes the journal: the transaction stands (every file committed and synced) or is gone
    // (after undo()).
    void remove() noexcept;
    // Lets the journal go without deleting it: the next open of the folder settles it.
    void leave() noexcept;
    const QString& path() const { return path_; }

    // Settles the journals left in `folder` by commits that never finished; a journal whose
    // program is still committing is left to it. Throws db::Error when one cannot be undone
    // (it stays for the next time).
    static void recover(const QString& folder, const WaitForWriter& wait = {}, int busyTimeout = 5000);

private:
    CommitJournal(QString folder, QString path, sqlite3_file* file);

    QString folder_;
    QString path_;
    sqlite3_file* file_;
    QByteArray body_;
    long long reserveAt_ = 0;
};

} // namespace db
