#pragma once
// Internal to the table layer: what makes a commit across several table files all-or-nothing.
//
// Each table file commits on its own, so a transaction over several files keeps, for each file,
// every row it touched as the row was before (or that it was not there), and the numbering of
// its counters. Before the first file commits, all of it goes into a journal file in the data
// folder, synced to disk. Once every file has committed the journal is deleted. A commit that
// fails part way uses the journal to bring the files that committed back; a journal found when a
// folder is opened (the program died between two files) does the same. Either way every file
// ends up holding the transaction or none does.
#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace db {

// The rows one transaction changed in one table file, each once, as they were before it.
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

    // Reads, from the table file at `path` as last committed, each noted row as it was (or that it
    // was not there) and the counters of its AUTOINCREMENT tables. Throws db::Error.
    void capture(const QString& path);
    // The log as the journal holds it, once captured.
    void appendTo(QByteArray& out) const;

private:
    struct Table {
        QByteArray name;
        // Each key once after dedupe(); between two, noted as touched (a load adds thousands of
        // rows, each touched once: no set to keep up per row).
        std::vector<long long> keys;
        size_t deduped = 0; // keys below this are sorted and unique
        QByteArray entries; // 'A' key (was absent) | 'P' key count values (was present)
        void dedupe();
    };
    Table& table(const char* name);
    void touch(Table& t, long long key);
    Table* last_ = nullptr; // the table last touched: a run of changes is mostly to one

    std::vector<Table> tables_;
    bool counters_ = false; // the file has sqlite_sequence
    std::vector<std::pair<QByteArray, long long>> sequence_;
    bool broken_ = false;
};

class CommitJournal {
public:
    struct Part {
        QString fileName; // inside the folder
        const UndoLog* log;
    };
    // Writes the journal for `parts` and syncs it, then adds `reserve` bytes of room that
    // releaseReserve() gives back, so that an undo after a disk-full failure finds room to write.
    // Throws db::Error, leaving no journal, when it cannot be written.
    static std::unique_ptr<CommitJournal> write(const QString& folder, const std::vector<Part>& parts, long long reserve);
    ~CommitJournal();
    CommitJournal(const CommitJournal&) = delete;
    CommitJournal& operator=(const CommitJournal&) = delete;

    void releaseReserve() noexcept;
    // Brings every file of the journal back to what it held before the transaction, whether or
    // not the file committed it; false with the reason when a file could not be written.
    bool undo(QString* why) noexcept;
    // Deletes the journal: the transaction stands (after a commit) or is gone (after undo()).
    void remove() noexcept;
    const QString& path() const { return path_; }

    // Undoes what the journals left in `folder` by commits that never finished; a journal whose
    // program is still committing is left to it. Throws db::Error when one cannot be undone
    // (it stays for the next time).
    static void recover(const QString& folder);

private:
    CommitJournal(QString folder, QString path, sqlite3_file* file);

    QString folder_;
    QString path_;
    sqlite3_file* file_;
    QByteArray body_;
    long long reserveAt_ = 0;
};

} // namespace db
