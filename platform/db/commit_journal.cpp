// The pre-update hook is part of the system's SQLite (it carries the session extension) but
// declared only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "commit_journal.h"
#include "error.h"
#include "file_layer.h"
#include "stored_row.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    qsizetype at() const { return at_; }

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

// Steps over the value put() wrote at `reader`; false when the bytes are damaged.
bool skipValue(Reader& reader) {
    char tag;
    if (!reader.get(tag)) return false;
    switch (tag) {
    case Null: return true;
    case Integer:
    case Real: {
        quint64 v;
        return reader.get(v);
    }
    case Text:
    case Blob: {
        QByteArrayView v;
        return reader.getBytes(v);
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

// ---- Rows as they are, and what tells them apart ----

// A statement that finalizes itself.
struct Stmt {
    sqlite3_stmt* handle = nullptr;
    Stmt(sqlite3* db, const QByteArray& sql) { sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &handle, nullptr); }
    ~Stmt() { sqlite3_finalize(handle); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

void mixValue(RowHash& hash, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    switch (type) {
    case SQLITE_INTEGER:
        hash.integer(sqlite3_value_int64(value));
        break;
    case SQLITE_FLOAT:
        hash.real(sqlite3_value_double(value));
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        const int size = sqlite3_value_bytes(value);
        if (type == SQLITE_TEXT)
            hash.text(data ? data : "", size);
        else
            hash.blob(data ? data : "", size);
        break;
    }
    default:
        hash.null();
        break;
    }
}

quint64 rowHash(sqlite3_stmt* row, int from) {
    const int count = sqlite3_column_count(row);
    RowHash hash(RowHash::rowStart(quint64(count - from)));
    for (int i = from; i < count; ++i) mixValue(hash, sqlite3_column_value(row, i));
    return hash.value();
}

// The hash journals written before RowHash's lanes (magic "PelmoCJ2") hold, for the undo of one
// such journal left by a crash.
quint64 previousRowHash(sqlite3_stmt* row, int from) {
    quint64 hash = 0x243f6a8885a308d3ull;
    const auto mix = [&hash](quint64 value) {
        hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
    };
    const int count = sqlite3_column_count(row);
    mix(quint64(count - from));
    for (int i = from; i < count; ++i) {
        sqlite3_value* value = sqlite3_column_value(row, i);
        const int type = sqlite3_value_type(value);
        mix(quint64(type));
        if (type == SQLITE_INTEGER) {
            mix(quint64(sqlite3_value_int64(value)));
        } else if (type == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(value);
            quint64 bits;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
            const qsizetype size = sqlite3_value_bytes(value);
            mix(quint64(size));
            qsizetype at = 0;
            for (; at + 8 <= size; at += 8) {
                quint64 word;
                std::memcpy(&word, data + at, 8);
                mix(word);
            }
            quint64 tail = 0;
            if (size > at) std::memcpy(&tail, data + at, size_t(size - at));
            mix(tail);
        }
    }
    return hash;
}

using RowHashOf = quint64 (*)(sqlite3_stmt* row, int from);

// The same hash worked out inside SQLite, as a row is read: reading a long row back value by value
// through the column calls costs more than the hashing. The function goes on from the state
// given as its first argument, so that a row with more columns than a function takes is hashed by
// calls inside each other, a chunk of RowHash's each.
constexpr const char* kRowHashFunction = "pelmo_row_hash";
constexpr int kRowHashArguments = RowHash::kChunk;

void rowHashFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    RowHash hash(quint64(sqlite3_value_int64(values[0])));
    for (int i = 1; i < count; ++i) mixValue(hash, values[i]);
    sqlite3_result_int64(context, qint64(hash.value()));
}

// What to select for the hash of a row of `columns`, equal to rowHash() over the same columns.
QByteArray rowHashExpression(const std::vector<QByteArray>& columns) {
    QByteArray expression = QByteArray::number(qint64(RowHash::rowStart(quint64(columns.size()))));
    for (size_t from = 0; from < columns.size(); from += kRowHashArguments) {
        QByteArray call = QByteArray(kRowHashFunction) + '(' + expression;
        for (size_t i = from; i < std::min(columns.size(), from + kRowHashArguments); ++i) call += ", " + quoted(columns[i]);
        expression = call + ')';
    }
    return expression;
}

// Walks a table's rows in key order to the keys asked for, which rise: a run of neighbouring
// keys (the rows a load added) is read in one pass, a key far on by a new search.
class RowCursor {
public:
    // False when the table is not there.
    bool open(sqlite3* db, QByteArrayView table, const QByteArray& columns = "*") {
        statement_ = std::make_unique<Stmt>(db, "SELECT rowid, " + columns + " FROM " + quoted(table) +
                                                    " WHERE rowid >= ? ORDER BY rowid");
        return bool(*statement_);
    }
    // True when the row of `key` is there; the statement then stands on it (the table's columns
    // from 1 on). Throws the SQLite result code of a failed read.
    bool find(long long key) {
        if (positioned_ && !atEnd_ && at_ < key) advance();
        if (!positioned_ || (!atEnd_ && at_ < key)) {
            sqlite3_reset(statement_->handle);
            sqlite3_bind_int64(statement_->handle, 1, key);
            positioned_ = true;
            advance();
        }
        return !atEnd_ && at_ == key;
    }
    sqlite3_stmt* row() const { return statement_->handle; }

private:
    void advance() {
        const int rc = sqlite3_step(statement_->handle);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw rc;
        atEnd_ = rc == SQLITE_DONE;
        if (!atEnd_) at_ = sqlite3_column_int64(statement_->handle, 0);
    }
    std::unique_ptr<Stmt> statement_;
    bool positioned_ = false;
    bool atEnd_ = false;
    long long at_ = 0;
};

// ---- Undo of one file ----

class UndoFailure {
public:
    explicit UndoFailure(QString why) : why(std::move(why)) {}
    QString why;
};

UndoFailure damaged() {
    return UndoFailure(QStringLiteral("the journal is damaged"));
}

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
    RowidColumnFinder rowid;
    while (sqlite3_step(info.handle) == SQLITE_ROW) {
        columns.names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.handle, 0)));
        rowid.add(int(columns.names.size()) - 1, sqlite3_column_int(info.handle, 2) > 0,
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.handle, 1))));
    }
    columns.rowidColumn = rowid.column();
    if (columns.names.empty()) throw UndoFailure(QStringLiteral("the table %1 is missing").arg(QString::fromUtf8(table)));
    return columns;
}

// Binds the values put() wrote at `reader` (`count` of them, a table's columns in order) to an
// insert of the row `key`, leaving out the column that is the rowid's own.
void bindRow(Reader& reader, quint32 count, const Columns& columns, sqlite3_stmt* insert, long long key) {
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    sqlite3_bind_int64(insert, 1, key);
    int parameter = 2;
    for (quint32 i = 0; i < count; ++i) {
        // Values are read even where they are not bound, to step over them.
        const bool bound = int(i) != columns.rowidColumn && i < columns.names.size();
        if (!bindValue(reader, insert, bound ? parameter : 0) && bound) throw damaged();
        if (bound) ++parameter;
    }
}

// Takes back what the transaction did to the rows of one table, row by row, where the row is
// still as the transaction left it; a row changed, added or deleted since stays as it is.
void undoTable(sqlite3* db, QByteArrayView table, QByteArrayView entries, RowHashOf hashOf) {
    const Columns columns = columnsOf(db, table);
    QByteArray names = "rowid";
    QByteArray marks = "?";
    for (size_t i = 0; i < columns.names.size(); ++i) {
        if (int(i) == columns.rowidColumn) continue;
        names += ", " + quoted(columns.names[i]);
        marks += ", ?";
    }
    Stmt current(db, "SELECT rowid, * FROM " + quoted(table) + " WHERE rowid = ?");
    Stmt remove(db, "DELETE FROM " + quoted(table) + " WHERE rowid = ?");
    Stmt insert(db, "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")");
    if (!current || !remove || !insert) check(db, SQLITE_ERROR, "prepare");

    // The rows that come back: where the journal holds them as they were, and, for a row taken
    // away first, how it was then, to put back should its old self no longer fit.
    struct Restore {
        qsizetype before; // the offset of its values in `entries`
        quint32 count;
        long long key;
        QByteArray taken; // empty: no row was there
        quint32 takenCount = 0;
    };
    std::vector<Restore> restores;
    // Rows the transaction added or changed go first, so that a row coming back meets none of
    // them in a unique index.
    Reader reader(entries);
    while (!reader.atEnd()) {
        char kind;
        qint64 key;
        if (!reader.get(kind) || !reader.get(key) || (kind != 'A' && kind != 'P')) throw damaged();
        Restore restore{0, 0, key, {}};
        if (kind == 'P') {
            if (!reader.get(restore.count)) throw damaged();
            restore.before = reader.at();
            for (quint32 i = 0; i < restore.count; ++i)
                if (!skipValue(reader)) throw damaged();
        }
        quint8 after;
        quint64 afterHash = 0;
        if (!reader.get(after) || (after == 1 && !reader.get(afterHash))) throw damaged();
        sqlite3_reset(current.handle);
        sqlite3_bind_int64(current.handle, 1, key);
        const int step = sqlite3_step(current.handle);
        check(db, step, "read");
        const bool there = step == SQLITE_ROW;
        // The row is as the transaction left it: absent, or with the same values.
        const bool asLeft = after == 1 ? there && hashOf(current.handle, 1) == afterHash : !there;
        if (!asLeft || (kind == 'A' && !there)) continue;
        if (there) {
            if (kind == 'P') {
                for (int i = 1; i < sqlite3_column_count(current.handle); ++i)
                    putValue(restore.taken, sqlite3_column_value(current.handle, i));
                restore.takenCount = quint32(sqlite3_column_count(current.handle) - 1);
            }
            sqlite3_reset(current.handle);
            sqlite3_reset(remove.handle);
            sqlite3_bind_int64(remove.handle, 1, key);
            check(db, sqlite3_step(remove.handle), "delete");
        }
        if (kind == 'P') restores.push_back(std::move(restore));
    }
    sqlite3_reset(current.handle);
    for (const Restore& restore : restores) {
        Reader before(entries.sliced(restore.before));
        bindRow(before, restore.count, columns, insert.handle, restore.key);
        int rc = sqlite3_step(insert.handle);
        if ((rc & 0xff) == SQLITE_CONSTRAINT) {
            // A row another program added since holds its place in a unique index: theirs stays,
            // and a row of ours that was there goes back as it was.
            if (restore.taken.isEmpty()) continue;
            Reader taken(restore.taken);
            bindRow(taken, restore.takenCount, columns, insert.handle, restore.key);
            rc = sqlite3_step(insert.handle);
        }
        check(db, rc, "restore");
    }
}

bool hasRecord(sqlite3* db, QByteArrayView id) {
    {
        Stmt table(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
        if (!table) check(db, SQLITE_ERROR, "schema");
        sqlite3_bind_text(table.handle, 1, CommitRecordTable, -1, SQLITE_STATIC);
        const int step = sqlite3_step(table.handle);
        check(db, step, "schema");
        if (step != SQLITE_ROW) return false;
    }
    Stmt record(db, "SELECT 1 FROM " + quoted(CommitRecordTable) + " WHERE id = ?");
    if (!record) check(db, SQLITE_ERROR, "commit record");
    sqlite3_bind_text(record.handle, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(record.handle);
    check(db, step, "commit record");
    return step == SQLITE_ROW;
}

struct Handle {
    sqlite3* db = nullptr;
    Handle(const QString& path, int flags) {
        const QByteArray native = path.toUtf8();
        if (sqlite3_open_v2(native.constData(), &db, flags, tableFileLayer()) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
        if (db) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_extended_result_codes(db, 1);
        }
    }
    ~Handle() { sqlite3_close(db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// One file of a journal.
struct JournalPart {
    QString fileName;
    bool undoable = false; // the journal holds its rows as they were
    std::vector<std::pair<QByteArrayView, QByteArrayView>> tables;
};

struct JournalBody {
    QByteArrayView id;
    std::vector<JournalPart> parts;
};

JournalBody parseBody(QByteArrayView body) {
    JournalBody out;
    Reader reader(body);
    quint32 files;
    if (!reader.getBytes(out.id) || out.id.isEmpty() || !reader.get(files)) throw damaged();
    for (quint32 f = 0; f < files; ++f) {
        JournalPart part;
        QByteArrayView name;
        quint8 undoable;
        if (!reader.getBytes(name) || !reader.get(undoable)) throw damaged();
        part.fileName = QString::fromUtf8(name);
        part.undoable = undoable != 0;
        // Only a file of the folder itself.
        if (part.fileName.isEmpty() || part.fileName.contains(u'/') || part.fileName.startsWith(u'.')) throw damaged();
        if (part.undoable) {
            quint32 tableCount;
            if (!reader.get(tableCount)) throw damaged();
            for (quint32 t = 0; t < tableCount; ++t) {
                QByteArrayView table, entries;
                if (!reader.getBytes(table) || !reader.getBytes<quint64>(entries)) throw damaged();
                part.tables.emplace_back(table, entries);
            }
        }
        out.parts.push_back(std::move(part));
    }
    if (!reader.atEnd()) throw damaged();
    return out;
}

QString tableNamesOf(const JournalBody& body) {
    QStringList names;
    for (const JournalPart& part : body.parts)
        if (part.undoable) names << QFileInfo(part.fileName).completeBaseName();
    return names.join(QStringLiteral(", "));
}

// Brings one file back if it committed the transaction `id`: the whole undo is one transaction of
// its own, which also drops the file's record of it.
void undoFile(const QString& path, const JournalPart& part, QByteArrayView id, const QString& undoing,
              const WaitForWriter& wait, int busyTimeout, RowHashOf hashOf) {
    Handle handle(path, SQLITE_OPEN_READWRITE);
    sqlite3* db = handle.db;
    if (!db) throw UndoFailure(QStringLiteral("cannot open %1").arg(path));
    sqlite3_busy_timeout(db, busyTimeout);
    for (;;) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) break;
        if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) check(db, rc, "BEGIN IMMEDIATE");
        const QString waiting =
            QStringLiteral("%1\rThe table %2 is in use by another program, which is writing to it: the undo waits "
                           "until it is done.")
                .arg(undoing, QFileInfo(part.fileName).completeBaseName());
        if (!wait || !wait(waiting))
            throw UndoFailure(QStringLiteral("the table is in use by another program, which is writing to it"));
    }
    try {
        if (hasRecord(db, id)) {
            for (const auto& [table, entries] : part.tables)
                undoTable(db, table, entries, hashOf);
            Stmt drop(db, "DELETE FROM " + quoted(CommitRecordTable) + " WHERE id = ?");
            if (!drop) check(db, SQLITE_ERROR, "commit record");
            sqlite3_bind_text(drop.handle, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
            check(db, sqlite3_step(drop.handle), "commit record");
        }
        exec(db, "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The undo is on disk before the journal goes.
    if (const int rc = syncLog(db); rc != SQLITE_OK) throw UndoFailure(QString::fromUtf8(sqlite3_errstr(rc)));
}

// Settles the transaction of a journal body; throws UndoFailure naming what failed.
void undoBody(const QString& folder, QByteArrayView bytes, const WaitForWriter& wait, int busyTimeout,
              RowHashOf hashOf) {
    const JournalBody body = parseBody(bytes);
    // The file that commits last is never undone: when it holds the record, every file does.
    for (const JournalPart& part : body.parts) {
        if (part.undoable) continue;
        Handle handle(QDir(folder).filePath(part.fileName), SQLITE_OPEN_READONLY);
        if (!handle.db) continue;
        try {
            if (hasRecord(handle.db, body.id)) return;
        } catch (const UndoFailure& failure) {
            throw UndoFailure(QStringLiteral("%1: %2").arg(part.fileName, failure.why));
        }
    }
    const QString undoing =
        QStringLiteral("Changes that were cut off before every table had saved them are being taken back from %1.")
            .arg(tableNamesOf(body));
    for (const JournalPart& part : body.parts) {
        if (!part.undoable) continue;
        try {
            undoFile(QDir(folder).filePath(part.fileName), part, body.id, undoing, wait, busyTimeout, hashOf);
        } catch (const UndoFailure& failure) {
            throw UndoFailure(QStringLiteral("%1: %2").arg(part.fileName, failure.why));
        }
    }
}

// ---- The journal file, through SQLite's own file layer ----

// Header: magic, body length, body checksum; the body follows it. A journal of the previous
// magic holds the previous row hashes.
constexpr char kMagic[8] = {'P', 'e', 'l', 'm', 'o', 'C', 'J', '3'};
constexpr char kPreviousMagic[8] = {'P', 'e', 'l', 'm', 'o', 'C', 'J', '2'};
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

// The folder is not synced after a journal is deleted. A journal that comes back after a power cut
// finds every file's record (its files were synced before it went), so its commit stands; the
// records go only in a later commit, whose own journal syncs the folder (SQLite's layer does so
// when it syncs a journal it made) before any of its files commits.
void deleteFile(const QString& path) {
    sqlite3_vfs* vfs = fileLayer();
    vfs->xDelete(vfs, path.toUtf8().constData(), 0);
}

// Takes the journal's lock; the descriptor that holds it, or -1 when the journal is gone or, without
// `wait`, another program holds it. SQLite's file layer takes no lock on a journal of this kind, so
// the lock is the system's own: a flock on an open of the file that is the journal's alone (a
// POSIX lock would go with the first close of any handle on the file).
int lockJournal(const QString& path, bool wait) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (rc != 0 && errno == EINTR);
    // A journal deleted between the open and the lock (its commit is over, or another program
    // settled it) is not there to hold.
    struct stat held = {};
    struct stat named = {};
    if (rc != 0 || ::fstat(fd, &held) != 0 || ::stat(native.constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the program that wrote the journal named `name` may still run: its id begins with the
// writer's process. A journal is created a moment before its lock is taken; a program that finds
// one it cannot read, with the lock free, leaves it while the writer lives.
bool writerMayLive(const QString& name) {
    bool number = false;
    const qint64 pid = name.mid(7).section(u'-', 0, 0).toLongLong(&number);
    if (!number || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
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

// Takes `size` bytes of disk from `at` on in the journal: allocated where the file system can
// (no data is written, so a large commit does not write its room twice), else written as zeros.
int takeRoom(sqlite3_file* file, const QString& path, sqlite3_int64 at, sqlite3_int64 size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        const int err = ::posix_fallocate(fd, off_t(at), off_t(size));
        ::close(fd);
        if (err == 0) return SQLITE_OK;
        if (err == ENOSPC) return SQLITE_FULL;
    }
    const QByteArray zeros(64 * 1024, '\0');
    for (sqlite3_int64 done = 0; done < size;) {
        const int chunk = int(std::min<sqlite3_int64>(zeros.size(), size - done));
        if (const int rc = file->pMethods->xWrite(file, zeros.constData(), chunk, at + done); rc != SQLITE_OK) return rc;
        done += chunk;
    }
    return SQLITE_OK;
}

QString writeFailure(int rc) {
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

const char* const CommitRecordTable = "pelmo_commits";

int syncLog(sqlite3* db) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log || !log->pMethods)
        return SQLITE_IOERR_FSYNC;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
}

void registerRowHash(sqlite3* db) {
    sqlite3_create_function_v2(db, kRowHashFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                               nullptr, rowHashFunction, nullptr, nullptr, nullptr);
}

void startLogWriteback(const QString& path) noexcept {
#ifdef __linux__
    const int fd = ::open((path + QStringLiteral("-wal")).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    closeBesideConnections(fd);
#else
    Q_UNUSED(path);
#endif
}

// ---- UndoLog ----

void UndoLog::clear() {
    tables_.clear();
    last_ = nullptr;
    broken_ = false;
}

UndoLog::Table& UndoLog::table(const char* name) {
    if (last_ && last_->name == name) return *last_;
    for (Table& t : tables_)
        if (t.name == name) return *(last_ = &t);
    tables_.push_back(Table{QByteArray(name), {}, 0, {}, {}, {}});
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
        if (op != SQLITE_INSERT && !t.inserted.empty()) {
            t.rewritten.push_back(oldKey);
            t.rewritten.push_back(newKey);
        }
    } catch (...) {
        broken_ = true;
    }
}

namespace {
std::atomic<long long> notedHashes{0}, wrongHashes{0};
} // namespace

UndoLog::HashCounts UndoLog::hashCounts() {
    return {notedHashes.load(), wrongHashes.load()};
}

void UndoLog::noteInserted(const char* tableName, long long key, quint64 hash) noexcept {
    // The hook has named the table as the file does, before the insert; the caller may spell it
    // in other case.
    Table* t = last_ && qstricmp(last_->name.constData(), tableName) == 0 ? last_ : nullptr;
    for (size_t i = 0; !t && i < tables_.size(); ++i)
        if (qstricmp(tables_[i].name.constData(), tableName) == 0) t = &tables_[i];
    if (!t) return;
    try {
        t->inserted.emplace_back(key, hash);
    } catch (...) {
        // Without the note the row is read back.
    }
}

void UndoLog::capture(const QString& path, sqlite3* transaction) {
    Handle committed(path, SQLITE_OPEN_READONLY);
    sqlite3* db = committed.db;
    const auto fail = [&](const char* what, sqlite3* on) {
        return Error(QStringLiteral("The changes to %1 could not be recorded (%2: %3); they were not saved")
                         .arg(QFileInfo(path).fileName(), QString::fromLatin1(what),
                              QString::fromUtf8(on ? sqlite3_errmsg(on) : "out of memory")));
    };
    if (!db) throw fail("open", nullptr);
    // One read for the whole capture, so that every row comes from the same commit.
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw fail("begin", db);
    for (Table& t : tables_) {
        t.dedupe();
        t.entries.clear();
        // A row added takes 18 bytes (its key and what it was and became); one that was there, its values more.
        t.entries.reserve(qsizetype(t.keys.size()) * 18);
        RowCursor before, after;
        if (!before.open(db, t.name)) throw fail("read", db);
        QByteArray hashOfRow;
        try {
            hashOfRow = rowHashExpression(columnsOf(transaction, t.name).names);
        } catch (const UndoFailure&) {
            throw fail("read", transaction);
        }
        if (!after.open(transaction, t.name, hashOfRow)) throw fail("read", transaction);
        // The hashes of rows noted as they were inserted stand for the rows as long as nothing
        // changed them after; a few are read back all the same, and should one differ, none is taken.
        std::sort(t.inserted.begin(), t.inserted.end());
        std::sort(t.rewritten.begin(), t.rewritten.end());
        std::vector<std::pair<long long, quint64>> noted;
        noted.reserve(t.inserted.size());
        for (size_t i = 0; i < t.inserted.size(); ++i) {
            const long long key = t.inserted[i].first;
            const bool twice = (i > 0 && t.inserted[i - 1].first == key) ||
                               (i + 1 < t.inserted.size() && t.inserted[i + 1].first == key);
            if (!twice && !std::binary_search(t.rewritten.begin(), t.rewritten.end(), key))
                noted.push_back(t.inserted[i]);
        }
        if (!noted.empty()) {
            RowCursor check;
            if (!check.open(transaction, t.name, hashOfRow)) throw fail("read", transaction);
            constexpr size_t kChecked = 8;
            const size_t step = std::max<size_t>(1, noted.size() / kChecked);
            for (size_t i = 0; i < noted.size(); i += step) {
                bool same = false;
                try {
                    same = check.find(noted[i].first) &&
                           quint64(sqlite3_column_int64(check.row(), 1)) == noted[i].second;
                } catch (int) {
                    throw fail("read", transaction);
                }
                if (!same) {
                    ++wrongHashes;
                    noted.clear();
                    break;
                }
            }
            notedHashes += (long long)noted.size();
        }
        auto nextNoted = noted.cbegin();
        for (const long long key : t.keys) {
            try {
                if (before.find(key)) {
                    sqlite3_stmt* row = before.row();
                    const int count = sqlite3_column_count(row) - 1;
                    t.entries.append('P');
                    put<qint64>(t.entries, key);
                    put<quint32>(t.entries, quint32(count));
                    for (int i = 1; i <= count; ++i) putValue(t.entries, sqlite3_column_value(row, i));
                } else {
                    t.entries.append('A');
                    put<qint64>(t.entries, key);
                }
            } catch (int) {
                throw fail("read", db);
            }
            while (nextNoted != noted.cend() && nextNoted->first < key)
                ++nextNoted;
            if (nextNoted != noted.cend() && nextNoted->first == key) {
                t.entries.append(char(1));
                put<quint64>(t.entries, nextNoted->second);
                continue;
            }
            try {
                if (after.find(key)) {
                    t.entries.append(char(1));
                    put<quint64>(t.entries, quint64(sqlite3_column_int64(after.row(), 1)));
                } else {
                    t.entries.append(char(0));
                }
            } catch (int) {
                throw fail("read", transaction);
            }
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void UndoLog::appendTo(QByteArray& out) const {
    put<quint32>(out, quint32(tables_.size()));
    for (const Table& t : tables_) {
        putBytes(out, t.name.constData(), t.name.size());
        putBytes<quint64>(out, t.entries.constData(), t.entries.size());
    }
}

// ---- CommitJournal ----

CommitJournal::CommitJournal(QString folder, QString path, sqlite3_file* file, int lockFd)
    : folder_(std::move(folder)), path_(std::move(path)), file_(file), lockFd_(lockFd) {}

CommitJournal::~CommitJournal() {
    close();
}

void CommitJournal::close() noexcept {
    closeFile(file_);
    file_ = nullptr;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

QByteArray CommitJournal::newId() {
    // The process and 64 random bits: no two commits of any program share an id, so a record
    // left in a file by one is never taken for another's.
    return QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

bool CommitJournal::writeRecord(sqlite3* db, const QString& folder, const QByteArray& id, QString* why) {
    const auto fail = [&] {
        if (why) *why = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    };
    const QByteArray table = quoted(CommitRecordTable);
    if (sqlite3_exec(db, ("CREATE TABLE IF NOT EXISTS " + table + " (id TEXT PRIMARY KEY)").constData(), nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return fail();
    // Records of commits that are over (their journal is gone) are of no more use; those of a
    // commit still going, or cut off and not yet undone, stay.
    QSet<QByteArray> live;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("commit-*.journal")}, QDir::Files))
        live.insert(name.mid(7, name.size() - 15).toUtf8());
    std::vector<QByteArray> over;
    {
        Stmt records(db, "SELECT id FROM " + table);
        if (!records) return fail();
        int step;
        while ((step = sqlite3_step(records.handle)) == SQLITE_ROW) {
            const QByteArray old(reinterpret_cast<const char*>(sqlite3_column_text(records.handle, 0)));
            if (!live.contains(old)) over.push_back(old);
        }
        if (step != SQLITE_DONE) return fail();
    }
    Stmt drop(db, "DELETE FROM " + table + " WHERE id = ?");
    Stmt add(db, "INSERT INTO " + table + " (id) VALUES (?)");
    if (!drop || !add) return fail();
    for (const QByteArray& old : over) {
        sqlite3_reset(drop.handle);
        sqlite3_bind_text(drop.handle, 1, old.constData(), int(old.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(drop.handle) != SQLITE_DONE) return fail();
    }
    sqlite3_bind_text(add.handle, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(add.handle) != SQLITE_DONE) return fail();
    return true;
}

std::unique_ptr<CommitJournal> CommitJournal::write(const QString& folder, const QByteArray& id,
                                                    const std::vector<Part>& parts) {
    QByteArray body;
    putBytes(body, id.constData(), id.size());
    put<quint32>(body, quint32(parts.size()));
    for (const Part& part : parts) {
        const QByteArray name = part.fileName.toUtf8();
        putBytes(body, name.constData(), name.size());
        body.append(char(part.log ? 1 : 0));
        if (part.log) part.log->appendTo(body);
    }
    QByteArray header(kMagic, sizeof kMagic);
    put<quint64>(header, quint64(body.size()));
    put<quint64>(header, checksum(body));

    const QString path = QDir(folder).filePath(QStringLiteral("commit-%1.journal").arg(QString::fromUtf8(id)));
    sqlite3_file* file = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
    if (!file) throw Error(QStringLiteral("Cannot create the commit journal in %1").arg(QDir::toNativeSeparators(folder)));
    // Held before the first byte goes in: another program's start leaves the journal alone while
    // the lock is held. It waits for a start that is only looking at the new journal.
    const int lockFd = lockJournal(path, true);
    std::unique_ptr<CommitJournal> journal(new CommitJournal(folder, path, file, lockFd));
    const auto fail = [&](int rc) {
        deleteFile(path);
        journal->close();
        throw Error(QStringLiteral("The changes could not be saved: %1").arg(writeFailure(rc)));
    };
    if (lockFd < 0) fail(SQLITE_BUSY);
    const sqlite3_io_methods* io = file->pMethods;
    // The header goes last: a journal cut short anywhere fails its checksum and counts as none.
    int rc = writeAt(file, body, kHeaderSize);
    if (rc == SQLITE_OK) rc = writeAt(file, header, 0);
    if (rc == SQLITE_OK) rc = io->xSync(file, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) fail(rc);
    journal->body_ = std::move(body);
    journal->reserveAt_ = kHeaderSize + journal->body_.size();
    return journal;
}

bool CommitJournal::reserve(long long bytes, QString* why) {
    if (bytes <= 0 || !file_) return true;
    // The room is only taken, never written or synced: what matters is that the disk had it to give.
    sqlite3_int64 end = reserveAt_ + bytes;
    int rc = file_->pMethods->xFileControl(file_, SQLITE_FCNTL_SIZE_HINT, &end);
    if (rc == SQLITE_OK) rc = takeRoom(file_, path_, reserveAt_, bytes);
    if (rc == SQLITE_OK) return true;
    releaseReserve();
    if (why) *why = QStringLiteral("The changes could not be saved: %1").arg(writeFailure(rc));
    return false;
}

void CommitJournal::releaseReserve() noexcept {
    if (file_) file_->pMethods->xTruncate(file_, reserveAt_);
}

bool CommitJournal::undo(QString* why, const WaitForWriter& wait, int busyTimeout) noexcept {
    try {
        undoBody(folder_, body_, wait, busyTimeout, previousHashes_ ? previousRowHash : rowHash);
        return true;
    } catch (const UndoFailure& failure) {
        if (why) *why = failure.why;
    } catch (const std::exception& e) {
        if (why) *why = QString::fromUtf8(e.what());
    }
    return false;
}

void CommitJournal::remove() noexcept {
    // Deleted while still held: no other program takes it for one cut off in between.
    deleteFile(path_);
    close();
}

void CommitJournal::leave() noexcept {
    close();
}

void CommitJournal::recover(const QString& folder, const WaitForWriter& wait, int busyTimeout) {
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("commit-*.journal")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder).filePath(name);
        // A program still holding it is committing, or settling it; it finishes the journal itself.
        const int lockFd = lockJournal(path, false);
        if (lockFd < 0) continue;
        sqlite3_file* file = openFile(path, SQLITE_OPEN_READWRITE);
        if (!file) {
            ::close(lockFd);
            continue;
        }
        CommitJournal journal(folder, path, file, lockFd);
        sqlite3_int64 size = 0;
        const sqlite3_io_methods* io = file->pMethods;
        QByteArray header(kHeaderSize, '\0');
        bool whole = io->xFileSize(file, &size) == SQLITE_OK && size >= kHeaderSize &&
                     io->xRead(file, header.data(), kHeaderSize, 0) == SQLITE_OK &&
                     (std::memcmp(header.constData(), kMagic, sizeof kMagic) == 0 ||
                      std::memcmp(header.constData(), kPreviousMagic, sizeof kPreviousMagic) == 0);
        journal.previousHashes_ = std::memcmp(header.constData(), kPreviousMagic, sizeof kPreviousMagic) == 0;
        if (whole) {
            const quint64 length = qFromLittleEndian<quint64>(header.constData() + 8);
            whole = length <= quint64(size - kHeaderSize) && length < (quint64(1) << 40);
            if (whole) {
                journal.body_.resize(qsizetype(length));
                whole = readAt(file, journal.body_.data(), qsizetype(length), kHeaderSize) == SQLITE_OK &&
                        checksum(journal.body_) == qFromLittleEndian<quint64>(header.constData() + 16);
            }
        }
        // A journal that is not whole was never synced, so no file committed after it; but one that
        // is still empty may be one just created, its writer about to take its lock.
        if (!whole && writerMayLive(name)) continue;
        if (whole) {
            QString why;
            if (!journal.undo(&why, wait, busyTimeout))
                throw Error(QStringLiteral("Changes that were cut off in %1 before every table had saved them could "
                                           "not be taken back yet: %2. They are taken back when the data is next "
                                           "opened.")
                                .arg(QDir::toNativeSeparators(folder), why));
        }
        journal.remove();
    }
}

} // namespace db
