#pragma once
// Internal to the table layer: what makes a commit across several table files all-or-nothing.
//
// Each table file commits on its own. A commit across files gives itself a name (its id) and,
// inside each file's own transaction, writes that name into the file's commit record table: after
// a crash the file itself says whether it committed. For each file but the last to commit it keeps
// every row the transaction touched as the row was before (or that it was not there) and a hash of
// what the transaction made it. All of it goes into a journal file in the data folder, synced,
// before the first file commits. Once every file has committed and its log is synced, the journal
// is deleted. The program that writes it holds the system's lock on it from before its first byte
// until it is deleted: another program's start leaves alone a journal whose lock is held.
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
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_file;

namespace db {

// The table inside each table file that holds the ids of the commits across files that reached it.
extern const char* const CommitRecordTable;

// A hash of a row's values as SQLite stores them, in the table's column order: the same row read
// by any program gives the same hash, so a row changed since is told from one left as it was.
// Each value, with its storage class, goes into one of four lanes in turn, which do not wait on
// each other: a row of a hundred numbers hashes about as fast as it is read. Every kChunk values
// the lanes fold into one state and start again from it, so that SQLite can hash a row in calls of
// at most kChunk values each (the state passed from one to the next) and get the same.
class RowHash {
public:
    static constexpr int kChunk = 100;
    // The state a row of `columns` values starts from.
    static quint64 rowStart(quint64 columns) { return finish(0x243f6a8885a308d3ull + columns); }
    explicit RowHash(quint64 state) { seed(state); }

    void integer(qint64 value) { add(0x13198a2e03707344ull ^ quint64(value)); }
    void real(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        add(0xa4093822299f31d0ull ^ bits);
    }
    void text(const char* data, qsizetype size) { bytes(0x082efa98ec4e6c89ull, data, size); }
    void blob(const char* data, qsizetype size) { bytes(0x452821e638d01377ull, data, size); }
    void null() { add(0xbe5466cf34e90c6cull); }
    quint64 value() const {
        return finish(lanes_[0] + rotate(lanes_[1], 17) + rotate(lanes_[2], 31) + rotate(lanes_[3], 47) +
                      count_);
    }

private:
    static quint64 rotate(quint64 v, int by) { return (v << by) | (v >> (64 - by)); }
    static quint64 finish(quint64 v) {
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdull;
        v ^= v >> 33;
        v *= 0xc4ceb9fe1a85ec53ull;
        return v ^ (v >> 33);
    }
    void seed(quint64 state) {
        for (int i = 0; i < 4; ++i)
            lanes_[i] = state + quint64(i) * 0x9e3779b97f4a7c15ull;
        count_ = 0;
    }
    // The lane of the next value; a full chunk folds first.
    quint64& lane() {
        if (count_ == kChunk) seed(value());
        return lanes_[count_++ & 3];
    }
    static void step(quint64& lane, quint64 word) {
        lane = rotate((lane ^ word) * 0x9e3779b97f4a7c15ull, 31);
    }
    void add(quint64 word) { step(lane(), word); }
    void bytes(quint64 kind, const char* data, qsizetype size) {
        quint64& into = lane();
        step(into, kind ^ quint64(size));
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, data + i, 8);
            step(into, word);
        }
        if (size > i) {
            quint64 tail = 0;
            std::memcpy(&tail, data + i, size_t(size - i));
            step(into, tail);
        }
    }
    quint64 lanes_[4];
    quint64 count_ = 0;
};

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
// While the transaction runs only the keys it touches are noted, and inside a transaction across
// files the hash of each row it inserts: most transactions stay in one file, which commits all or
// nothing by itself and needs no more. A commit across files reads what those rows were from the
// file as last committed (capture()), which is what they were when the transaction began: it
// holds the file's write lock, so nothing else committed since; and what the transaction made
// them, where no hash was noted.
class UndoLog {
public:
    void clear();
    // From SQLite's pre-update hook: a row is about to be inserted, changed or deleted.
    void record(int op, const char* table, long long oldKey, long long newKey) noexcept;
    // A row the transaction inserted, with the hash of what it stored worked out from the values
    // it bound: the capture takes it rather than reading the row back, unless the row is changed
    // again. Only while the hook notes the transaction's changes.
    void noteInserted(const char* table, long long key, quint64 hash) noexcept;
    // A change could not be recorded (no memory): the transaction cannot be undone and must not commit.
    bool broken() const { return broken_; }
    bool empty() const { return tables_.empty(); }

    // Reads each noted row as it was, from the table file at `path` as last committed, and as the
    // transaction made it, through `transaction` (the handle that holds it). Throws db::Error.
    void capture(const QString& path, sqlite3* transaction);
    // The log as the journal holds it, once captured.
    void appendTo(QByteArray& out) const;

    // Over every capture so far: rows whose hash was taken as noted, and rows read back to check a
    // noted hash that did not match (the stored form of a value mirrored wrongly; the table's
    // rows were then all read back).
    struct HashCounts {
        long long noted = 0, wrong = 0;
    };
    static HashCounts hashCounts();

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
        // Rows inserted with the hash of what they stored, in the order inserted; keys changed or
        // deleted after (whose noted hash no longer holds).
        std::vector<std::pair<long long, quint64>> inserted;
        std::vector<long long> rewritten;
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
    CommitJournal(QString folder, QString path, sqlite3_file* file, int lockFd);
    void close() noexcept;

    QString folder_;
    QString path_;
    sqlite3_file* file_;
    // The system's lock on the journal (flock, held by this open of the file alone): whoever holds
    // it owns the journal, the program that commits from before its first byte until it is
    // deleted, or the one that settles it.
    int lockFd_;
    QByteArray body_;
    bool previousHashes_ = false; // a journal of the previous format, whose rows hash the previous way
    long long reserveAt_ = 0;
};

} // namespace db
