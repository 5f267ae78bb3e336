// The pre-update hook is part of the system's SQLite (it carries the session extension) but
// declared only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "commit_journal.h"
#include "error.h"
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace db {

namespace {

// ---- Bytes ----

template <typename T> void put(QByteArray& out, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, qsizetype(sizeof(T)));
}

template <typename Size = quint32> void putBytes(QByteArray& out, const char* data, qsizetype size) {
    put<Size>(out, Size(size));
    out.append(data, size);
}

void putDouble(QByteArray& out, double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    put(out, bits);
}

// Reads what put() wrote; every read is checked against the end.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}
    template <typename T> bool get(T& value) {
        if (bytes_.size() - at_ < qsizetype(sizeof(T))) return false;
        value = qFromLittleEndian<T>(bytes_.data() + at_);
        at_ += qsizetype(sizeof(T));
        return true;
    }
    template <typename Size = quint32> bool getBytes(QByteArrayView& value) {
        Size size;
        if (!get(size) || quint64(bytes_.size() - at_) < quint64(size)) return false;
        value = bytes_.sliced(at_, qsizetype(size));
        at_ += qsizetype(size);
        return true;
    }
    bool getDouble(double& value) {
        quint64 bits;
        if (!get(bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    QByteArrayView bytes_;
    qsizetype at_ = 0;
};

enum ValueTag : char { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

void putValue(QByteArray& out, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        out.append(Integer);
        put<qint64>(out, sqlite3_value_int64(value));
        break;
    case SQLITE_FLOAT:
        out.append(Real);
        putDouble(out, sqlite3_value_double(value));
        break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        out.append(Text);
        putBytes(out, text, sqlite3_value_bytes(value));
        break;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        out.append(Blob);
        putBytes(out, data, sqlite3_value_bytes(value));
        break;
    }
    default:
        out.append(Null);
    }
}

// Binds the value put() wrote at `reader` to parameter `index`; false when the bytes are damaged.
bool bindValue(Reader& reader, sqlite3_stmt* statement, int index) {
    char tag;
    if (!reader.get(tag)) return false;
    switch (tag) {
    case Null: return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case Integer: {
        qint64 v;
        return reader.get(v) && sqlite3_bind_int64(statement, index, v) == SQLITE_OK;
    }
    case Real: {
        double v;
        return reader.getDouble(v) && sqlite3_bind_double(statement, index, v) == SQLITE_OK;
    }
    case Text: {
        QByteArrayView v;
        return reader.getBytes(v) &&
               sqlite3_bind_text(statement, index, v.data(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case Blob: {
        QByteArrayView v;
        return reader.getBytes(v) &&
               sqlite3_bind_blob(statement, index, v.data(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: return false;
    }
}

QByteArray quoted(QByteArrayView name) {
    QByteArray out = "\"";
    for (const char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// ---- Undo of one file ----

// A statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* handle = nullptr;
    Stmt(sqlite3* db, const QByteArray& sql) { sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &handle, nullptr); }
    ~Stmt() { sqlite3_finalize(handle); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

class UndoFailure {
public:
    explicit UndoFailure(QString why) : why(std::move(why)) {}
    QString why;
};

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw UndoFailure(QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

void exec(sqlite3* db, const char* sql) {
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// The columns of a table in their order, and which of them is the rowid's own (-1 for none).
struct Columns {
    std::vector<QByteArray> names;
    int rowidColumn = -1;
};

Columns columnsOf(sqlite3* db, QByteArrayView table) {
    Columns columns;
    Stmt info(db, "SELECT name, type, pk FROM pragma_table_info(?)");
    if (!info) check(db, SQLITE_ERROR, "table_info");
    sqlite3_bind_text(info.handle, 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    int keys = 0, integerKey = -1;
    while (sqlite3_step(info.handle) == SQLITE_ROW) {
        columns.names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.handle, 0)));
        if (sqlite3_column_int(info.handle, 2) > 0) {
            ++keys;
            if (qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(info.handle, 1)), "INTEGER") == 0)
                integerKey = int(columns.names.size()) - 1;
        }
    }
    if (keys == 1) columns.rowidColumn = integerKey;
    if (columns.names.empty()) throw UndoFailure(QStringLiteral("the table %1 is missing").arg(QString::fromUtf8(table)));
    return columns;
}

void undoTable(sqlite3* db, QByteArrayView table, QByteArrayView entries) {
    const Columns columns = columnsOf(db, table);
    QByteArray names = "rowid";
    QByteArray marks = "?";
    for (size_t i = 0; i < columns.names.size(); ++i) {
        if (int(i) == columns.rowidColumn) continue;
        names += ", " + quoted(columns.names[i]);
        marks += ", ?";
    }
    Stmt remove(db, "DELETE FROM " + quoted(table) + " WHERE rowid = ?");
    Stmt restore(db, "INSERT OR REPLACE INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")");
    if (!remove || !restore) check(db, SQLITE_ERROR, "prepare");
    const auto damaged = [] { return UndoFailure(QStringLiteral("the journal is damaged")); };
    // Rows the transaction added go first, so that a row coming back never meets one of them in a
    // unique index; what comes back is what was there before, which met no other.
    for (const bool adding : {false, true}) {
        Reader reader(entries);
        while (!reader.atEnd()) {
            char kind;
            qint64 key;
            if (!reader.get(kind) || !reader.get(key)) throw damaged();
            if (kind == 'A') {
                if (adding) continue;
                sqlite3_reset(remove.handle);
                sqlite3_bind_int64(remove.handle, 1, key);
                check(db, sqlite3_step(remove.handle), "delete");
                continue;
            }
            quint32 count;
            if (kind != 'P' || !reader.get(count)) throw damaged();
            sqlite3_reset(restore.handle);
            sqlite3_clear_bindings(restore.handle);
            sqlite3_bind_int64(restore.handle, 1, key);
            int parameter = 2;
            for (quint32 i = 0; i < count; ++i) {
                // Values are read even where they are not bound, to step over them.
                const bool bound = int(i) != columns.rowidColumn && i < columns.names.size();
                if (!bindValue(reader, restore.handle, bound ? parameter : 0) && bound) throw damaged();
                if (bound) ++parameter;
            }
            if (adding) check(db, sqlite3_step(restore.handle), "restore");
        }
    }
}

// Brings one file back; the whole undo is one transaction of its own.
void undoFile(const QString& path, QByteArrayView counters, const std::vector<std::pair<QByteArrayView, QByteArrayView>>& tables,
              bool hasCounters) {
    sqlite3* db = nullptr;
    const QByteArray native = path.toUtf8();
    const int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    if (rc != SQLITE_OK) throw UndoFailure(QStringLiteral("cannot open %1").arg(path));
    sqlite3_busy_timeout(db, 5000);
    sqlite3_extended_result_codes(db, 1);
    try {
        exec(db, "BEGIN IMMEDIATE");
        for (const auto& [table, entries] : tables) undoTable(db, table, entries);
        if (hasCounters) {
            exec(db, "DELETE FROM sqlite_sequence");
            Stmt insert(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
            if (!insert) check(db, SQLITE_ERROR, "sqlite_sequence");
            Reader reader(counters);
            while (!reader.atEnd()) {
                QByteArrayView name;
                qint64 seq;
                if (!reader.getBytes(name) || !reader.get(seq)) throw UndoFailure(QStringLiteral("the journal is damaged"));
                sqlite3_reset(insert.handle);
                sqlite3_bind_text(insert.handle, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert.handle, 2, seq);
                check(db, sqlite3_step(insert.handle), "sqlite_sequence");
            }
        }
        exec(db, "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Undoes every file of a journal body; throws UndoFailure naming what failed.
void undoBody(const QString& folder, QByteArrayView body) {
    Reader reader(body);
    const auto damaged = [] { return UndoFailure(QStringLiteral("the journal is damaged")); };
    quint32 files;
    if (!reader.get(files)) throw damaged();
    for (quint32 f = 0; f < files; ++f) {
        QByteArrayView name, counters;
        quint8 hasCounters;
        quint32 tableCount;
        if (!reader.getBytes(name) || !reader.get(hasCounters) || !reader.getBytes(counters) || !reader.get(tableCount))
            throw damaged();
        std::vector<std::pair<QByteArrayView, QByteArrayView>> tables;
        for (quint32 t = 0; t < tableCount; ++t) {
            QByteArrayView table, entries;
            if (!reader.getBytes(table) || !reader.getBytes<quint64>(entries)) throw damaged();
            tables.emplace_back(table, entries);
        }
        const QString fileName = QString::fromUtf8(name);
        // Only a file of the folder itself.
        if (fileName.isEmpty() || fileName.contains(u'/') || fileName.startsWith(u'.')) throw damaged();
        try {
            undoFile(QDir(folder).filePath(fileName), counters, tables, hasCounters != 0);
        } catch (const UndoFailure& failure) {
            throw UndoFailure(QStringLiteral("%1: %2").arg(fileName, failure.why));
        }
    }
    if (!reader.atEnd()) throw damaged();
}

// ---- The journal file, through SQLite's own file layer ----

// Header: magic, body length, body checksum; the body follows it.
constexpr char kMagic[8] = {'P', 'e', 'l', 'm', 'o', 'C', 'J', '1'};
constexpr int kHeaderSize = 24;

quint64 checksum(QByteArrayView bytes) {
    quint64 hash = 0xcbf29ce484222325ull; // FNV-1a
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

sqlite3_vfs* fileLayer() {
    return sqlite3_vfs_find(nullptr);
}

// Opens a journal file; null when it cannot be opened.
sqlite3_file* openFile(const QString& path, int flags) {
    sqlite3_vfs* vfs = fileLayer();
    const QByteArray native = path.toUtf8();
    // xOpen keeps the name it is given for the file's life: it lives with the file.
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile + int(native.size()) + 1));
    if (!file) return nullptr;
    std::memset(file, 0, size_t(vfs->szOsFile));
    char* name = reinterpret_cast<char*>(file) + vfs->szOsFile;
    std::memcpy(name, native.constData(), size_t(native.size()) + 1);
    int out = 0;
    if (vfs->xOpen(vfs, name, file, flags | SQLITE_OPEN_SUPER_JOURNAL, &out) != SQLITE_OK) {
        if (file->pMethods) file->pMethods->xClose(file);
        sqlite3_free(file);
        return nullptr;
    }
    return file;
}

void closeFile(sqlite3_file* file) {
    if (!file) return;
    if (file->pMethods) {
        file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
        file->pMethods->xClose(file);
    }
    sqlite3_free(file);
}

void deleteFile(const QString& path) {
    sqlite3_vfs* vfs = fileLayer();
    vfs->xDelete(vfs, path.toUtf8().constData(), 0);
}

// Takes the journal's lock: held by the program that commits for as long as the journal is its own.
bool lock(sqlite3_file* file) {
    return file->pMethods->xLock(file, SQLITE_LOCK_SHARED) == SQLITE_OK &&
           file->pMethods->xLock(file, SQLITE_LOCK_EXCLUSIVE) == SQLITE_OK;
}

// Whole byte ranges in pieces the file layer takes: SQLite's unix layer moves at most 128 KiB a
// call and reports a longer write as a full disk.
constexpr qsizetype kPiece = qsizetype(64) * 1024;

int writeAt(sqlite3_file* file, QByteArrayView bytes, sqlite3_int64 at) {
    for (qsizetype done = 0; done < bytes.size(); done += kPiece) {
        const qsizetype piece = std::min(kPiece, bytes.size() - done);
        if (const int rc = file->pMethods->xWrite(file, bytes.data() + done, int(piece), at + done); rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int readAt(sqlite3_file* file, char* out, qsizetype size, sqlite3_int64 at) {
    for (qsizetype done = 0; done < size; done += kPiece) {
        const qsizetype piece = std::min(kPiece, size - done);
        if (const int rc = file->pMethods->xRead(file, out + done, int(piece), at + done); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

QString writeFailure(int rc) {
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

// ---- UndoLog ----

void UndoLog::clear() {
    tables_.clear();
    last_ = nullptr;
    sequence_.clear();
    counters_ = false;
    broken_ = false;
}

UndoLog::Table& UndoLog::table(const char* name) {
    if (last_ && last_->name == name) return *last_;
    for (Table& t : tables_)
        if (t.name == name) return *(last_ = &t);
    tables_.push_back(Table{QByteArray(name), {}, 0, {}});
    return *(last_ = &tables_.back());
}

void UndoLog::Table::dedupe() {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    deduped = keys.size();
}

void UndoLog::touch(Table& t, long long key) {
    t.keys.push_back(key);
    // The same rows changed over and over grow the list only to twice the rows changed.
    if (t.keys.size() >= 2 * t.deduped + 1024) t.dedupe();
}

void UndoLog::record(int op, const char* tableName, long long oldKey, long long newKey) noexcept {
    try {
        Table& t = table(tableName);
        if (op != SQLITE_INSERT) touch(t, oldKey);
        if (op != SQLITE_DELETE) touch(t, newKey);
    } catch (...) {
        broken_ = true;
    }
}

void UndoLog::capture(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray native = path.toUtf8();
    const int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    const auto fail = [&](const char* what) {
        return Error(QStringLiteral("The changes to %1 could not be recorded (%2: %3); they were not saved")
                         .arg(QFileInfo(path).fileName(), QString::fromLatin1(what),
                              QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
    };
    if (rc != SQLITE_OK) throw fail("open");
    sqlite3_busy_timeout(db, 5000);
    // One read for the whole capture, so that every row comes from the same commit.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw fail("begin");
    sequence_.clear();
    {
        Stmt exists(db, "SELECT 1 FROM sqlite_schema WHERE name = 'sqlite_sequence'");
        if (!exists) throw fail("schema");
        const int step = sqlite3_step(exists.handle);
        if (step != SQLITE_ROW && step != SQLITE_DONE) throw fail("schema");
        counters_ = step == SQLITE_ROW;
    }
    if (counters_) {
        Stmt rows(db, "SELECT name, seq FROM sqlite_sequence");
        if (!rows) throw fail("sqlite_sequence");
        int step;
        while ((step = sqlite3_step(rows.handle)) == SQLITE_ROW)
            sequence_.emplace_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(rows.handle, 0))),
                                   sqlite3_column_int64(rows.handle, 1));
        if (step != SQLITE_DONE) throw fail("sqlite_sequence");
    }
    for (Table& t : tables_) {
        t.dedupe();
        t.entries.clear();
        // A table the transaction made had no rows before it.
        Stmt row(db, "SELECT * FROM " + quoted(t.name) + " WHERE rowid = ?");
        for (const long long key : t.keys) {
            int step = SQLITE_DONE;
            if (row) {
                sqlite3_reset(row.handle);
                sqlite3_bind_int64(row.handle, 1, key);
                step = sqlite3_step(row.handle);
            }
            if (step == SQLITE_DONE) {
                t.entries.append('A');
                put<qint64>(t.entries, key);
                continue;
            }
            if (step != SQLITE_ROW) throw fail("read");
            const int count = sqlite3_column_count(row.handle);
            t.entries.append('P');
            put<qint64>(t.entries, key);
            put<quint32>(t.entries, quint32(count));
            for (int i = 0; i < count; ++i) putValue(t.entries, sqlite3_column_value(row.handle, i));
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void UndoLog::appendTo(QByteArray& out) const {
    out.append(char(counters_ ? 1 : 0));
    QByteArray counters;
    for (const auto& [name, seq] : sequence_) {
        putBytes(counters, name.constData(), name.size());
        put<qint64>(counters, seq);
    }
    putBytes(out, counters.constData(), counters.size());
    put<quint32>(out, quint32(tables_.size()));
    for (const Table& t : tables_) {
        putBytes(out, t.name.constData(), t.name.size());
        putBytes<quint64>(out, t.entries.constData(), t.entries.size());
    }
}

// ---- CommitJournal ----

CommitJournal::CommitJournal(QString folder, QString path, sqlite3_file* file)
    : folder_(std::move(folder)), path_(std::move(path)), file_(file) {}

CommitJournal::~CommitJournal() {
    closeFile(file_);
}

std::unique_ptr<CommitJournal> CommitJournal::write(const QString& folder, const std::vector<Part>& parts,
                                                    long long reserve) {
    QByteArray body;
    put<quint32>(body, quint32(parts.size()));
    for (const Part& part : parts) {
        const QByteArray name = part.fileName.toUtf8();
        putBytes(body, name.constData(), name.size());
        part.log->appendTo(body);
    }
    QByteArray header(kMagic, sizeof kMagic);
    put<quint64>(header, quint64(body.size()));
    put<quint64>(header, checksum(body));

    // A name of its own, so that programs sharing the folder never meet in one journal.
    static int serial = 0;
    QString path;
    sqlite3_file* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        path = QDir(folder).filePath(QStringLiteral("commit-%1-%2.journal").arg(::getpid()).arg(++serial));
        file = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
    }
    if (!file) throw Error(QStringLiteral("Cannot create the commit journal in %1").arg(QDir::toNativeSeparators(folder)));
    std::unique_ptr<CommitJournal> journal(new CommitJournal(folder, path, file));
    const auto fail = [&](int rc) {
        closeFile(journal->file_);
        journal->file_ = nullptr;
        deleteFile(path);
        throw Error(QStringLiteral("The changes could not be saved: %1").arg(writeFailure(rc)));
    };
    if (!lock(file)) fail(SQLITE_BUSY);
    const sqlite3_io_methods* io = file->pMethods;
    // The header goes last: a journal cut short anywhere fails its checksum and counts as none.
    int rc = writeAt(file, body, kHeaderSize);
    if (rc == SQLITE_OK) rc = writeAt(file, header, 0);
    if (rc == SQLITE_OK) rc = io->xSync(file, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) fail(rc);
    journal->body_ = std::move(body);
    journal->reserveAt_ = kHeaderSize + journal->body_.size();
    // The room is only taken, never synced: what matters is that the disk had it to give.
    const QByteArray zeros(64 * 1024, '\0');
    for (long long done = 0; done < reserve;) {
        const int chunk = int(std::min<long long>(zeros.size(), reserve - done));
        rc = io->xWrite(file, zeros.constData(), chunk, journal->reserveAt_ + done);
        if (rc != SQLITE_OK) fail(rc);
        done += chunk;
    }
    return journal;
}

void CommitJournal::releaseReserve() noexcept {
    if (file_) file_->pMethods->xTruncate(file_, reserveAt_);
}

bool CommitJournal::undo(QString* why) noexcept {
    try {
        undoBody(folder_, body_);
        return true;
    } catch (const UndoFailure& failure) {
        if (why) *why = failure.why;
    } catch (const std::exception& e) {
        if (why) *why = QString::fromUtf8(e.what());
    }
    return false;
}

void CommitJournal::remove() noexcept {
    closeFile(file_);
    file_ = nullptr;
    deleteFile(path_);
}

void CommitJournal::recover(const QString& folder) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("commit-*.journal")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        sqlite3_file* file = openFile(path, SQLITE_OPEN_READWRITE);
        if (!file) continue;
        // A program still holding it is committing; it finishes the journal itself.
        if (!lock(file)) {
            closeFile(file);
            continue;
        }
        CommitJournal journal(folder, path, file);
        sqlite3_int64 size = 0;
        const sqlite3_io_methods* io = file->pMethods;
        QByteArray header(kHeaderSize, '\0');
        bool whole = io->xFileSize(file, &size) == SQLITE_OK && size >= kHeaderSize &&
                     io->xRead(file, header.data(), kHeaderSize, 0) == SQLITE_OK &&
                     std::memcmp(header.constData(), kMagic, sizeof kMagic) == 0;
        if (whole) {
            const quint64 length = qFromLittleEndian<quint64>(header.constData() + 8);
            whole = length <= quint64(size - kHeaderSize) && length < (quint64(1) << 40);
            if (whole) {
                journal.body_.resize(qsizetype(length));
                whole = readAt(file, journal.body_.data(), qsizetype(length), kHeaderSize) == SQLITE_OK &&
                        checksum(journal.body_) == qFromLittleEndian<quint64>(header.constData() + 16);
            }
        }
        // A journal that is not whole was never synced, so no file committed after it.
        if (whole) {
            QString why;
            if (!journal.undo(&why))
                throw Error(QStringLiteral("A change that was cut off in %1 could not be undone: %2")
                                .arg(QDir::toNativeSeparators(folder), why));
        }
        journal.remove();
    }
}

} // namespace db
