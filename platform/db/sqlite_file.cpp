// The pre-update hook records what a transaction changes (see UndoLog); the system's SQLite has
// it, but declares it only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "sqlite_file.h"
#include "connection.h"
#include "damaged_error.h"
#include "error.h"
#include "file_layer.h"
#include "filter.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace db {

QString failureText(sqlite3* db, int rc) {
    if ((rc & 0xff) == SQLITE_FULL) return QStringLiteral("the disk is full");
    // The handle's message is the call's own only when the handle holds the same failure.
    if (db && sqlite3_errcode(db) == (rc & 0xff)) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    Error::Kind kind = Error::Kind::General;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) kind = Error::Kind::KeyViolation;
    else if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) kind = Error::Kind::Locked;
    else if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_PERM) kind = Error::Kind::ReadOnly;
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
        throw DamagedError(QStringLiteral("%1: %2").arg(context, detail), kind);
    if (kind == Error::Kind::Locked) throw BusyError(QStringLiteral("%1: %2").arg(context, detail));
    throw Error(QStringLiteral("%1: %2").arg(context, detail), kind);
}

namespace {

// What a call that failed with `rc` as one of SQLite's temporary files failed says: the folder SQLite
// keeps them in (SQLITE_TMPDIR, TMPDIR, /var/tmp or /tmp, the first it may write to), not the table
// the call read, which is whole. A folder whose disk has no room or no file entries left is full.
QString temporaryFolderFailure(sqlite3* db, int rc) {
    char* name = nullptr;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_TEMPFILENAME, &name);
    const QString folder = name && *name ? QFileInfo(QString::fromUtf8(name)).absolutePath() : QString();
    sqlite3_free(name);
    struct statvfs disk {};
    const bool full = (rc & 0xff) == SQLITE_FULL ||
                      (!folder.isEmpty() && ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 &&
                       (disk.f_bavail == 0 || disk.f_favail == 0));
    const QString why = full ? QStringLiteral("the disk is full") : failureText(db, rc);
    if (folder.isEmpty()) return QStringLiteral("Database error in the temporary folder: %1").arg(why);
    return QStringLiteral("Database error in the temporary folder %1: %2")
        .arg(QDir::toNativeSeparators(folder), why);
}

// The stored text of a date ("yyyy-MM-dd") and of a date and time ("yyyy-MM-dd HH:mm:ss.zzz")
// written by hand: every meal row binds two, and Qt's formatter parses its pattern each time.
// Years outside 0..9999 give nothing, for the formatter to write.
int putDigits(char* out, int value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
    return count;
}

int storedDateText(const QDate& date, char* out) {
    if (!date.isValid() || date.year() < 0 || date.year() > 9999) return 0;
    int n = putDigits(out, date.year(), 4);
    out[n++] = '-';
    n += putDigits(out + n, date.month(), 2);
    out[n++] = '-';
    n += putDigits(out + n, date.day(), 2);
    return n;
}

int storedDateTimeText(const QDateTime& dateTime, char* out) {
    const QTime time = dateTime.time();
    int n = storedDateText(dateTime.date(), out);
    if (n == 0 || !time.isValid()) return 0;
    out[n++] = ' ';
    n += putDigits(out + n, time.hour(), 2);
    out[n++] = ':';
    n += putDigits(out + n, time.minute(), 2);
    out[n++] = ':';
    n += putDigits(out + n, time.second(), 2);
    out[n++] = '.';
    n += putDigits(out + n, time.msec(), 3);
    return n;
}

} // namespace

QString dateText(const QDate& date) {
    char text[16];
    if (const int n = storedDateText(date, text)) return QString::fromLatin1(text, n);
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime& dateTime) {
    char text[32];
    if (const int n = storedDateTimeText(dateTime, text)) return QString::fromLatin1(text, n);
    return dateTime.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           dateTime.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

bool parseStoredDate(const char* text, int size, QDate& date, int& msOfDay) {
    // Stored values have fixed places ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", ".zzz" optional).
    // Reading them by hand keeps local time zones (and their gaps) out of naive values.
    auto digits = [&](int from, int count, int& out) {
        if (from + count > size) return false;
        out = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!text || !digits(0, 4, y) || size < 10 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
        !digits(8, 2, d))
        return false;
    if (size >= 19) {
        if ((text[10] != ' ' && text[10] != 'T') || !digits(11, 2, h) || text[13] != ':' || !digits(14, 2, mi) ||
            text[16] != ':' || !digits(17, 2, sec))
            return false;
        if (size >= 23 && text[19] == '.' && !digits(20, 3, ms)) return false;
    }
    date = QDate(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid()) return false;
    msOfDay = time.msecsSinceStartOfDay();
    return true;
}

QDateTime parseStoredDateTime(const char* text, int size) {
    QDate date;
    int msOfDay = 0;
    if (!parseStoredDate(text, size, date, msOfDay)) return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msOfDay), Qt::UTC);
}

// ---- Values read by type ----

StoredValue storedValue(sqlite3_stmt* statement, int column, FieldType type) {
    StoredValue value;
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return value;
    value.null = false;
    switch (type) {
    case FieldType::Float:
        value.real = sqlite3_column_double(statement, column);
        break;
    case FieldType::AutoInc:
    case FieldType::Integer:
        value.integer = int(sqlite3_column_int64(statement, column));
        break;
    case FieldType::Boolean:
        value.integer = sqlite3_column_int(statement, column) != 0 ? 1 : 0;
        break;
    case FieldType::String:
    case FieldType::Memo: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // Only a value SQLite had no room to make as text is none: a blank would lose it unsaid.
        if (!text) {
            if (const SqliteHeapBudget* budget = SqliteHeapBudget::current())
                throw RowMemoryError(
                    QStringLiteral("A value would take more than %1 MB of memory").arg(budget->limit() >> 20),
                    budget->limit());
            throw Error(QStringLiteral("A value could not be read: there is not enough memory"));
        }
        value.bytes = QByteArrayView(text, sqlite3_column_bytes(statement, column));
        break;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        if (!parseStoredDate(text, sqlite3_column_bytes(statement, column), value.date, value.msOfDay))
            return StoredValue();
        if (type == FieldType::Date) value.msOfDay = 0;
        break;
    }
    case FieldType::Blob: {
        const void* data = sqlite3_column_blob(statement, column);
        value.bytes = QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
        break;
    }
    }
    return value;
}

QVariant storedVariant(const StoredValue& value, FieldType type) {
    if (value.null) return {};
    switch (type) {
    case FieldType::Float: return value.real;
    case FieldType::AutoInc:
    case FieldType::Integer: return int(value.integer);
    case FieldType::Boolean: return value.integer != 0;
    case FieldType::String:
    case FieldType::Memo: return QString::fromUtf8(value.bytes);
    case FieldType::Date: return value.date;
    case FieldType::DateTime:
        return QDateTime(value.date, QTime::fromMSecsSinceStartOfDay(value.msOfDay), Qt::UTC);
    case FieldType::Blob: return QByteArray(value.bytes.data(), value.bytes.size());
    }
    return {};
}

StoredValue StoredRow::value(int column) const {
    return storedValue(statement_, column, types_[size_t(column)]);
}

double StoredRow::real(int column) const {
    sqlite3_value* value = sqlite3_column_value(statement_, column);
    return sqlite3_value_type(value) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                     : sqlite3_value_double(value);
}

QVariant StoredRow::variant(int column) const {
    return storedVariant(value(column), types_[size_t(column)]);
}

// ---- Statement ----

Statement::Statement(sqlite3* db, const QString& sql, bool single) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, &tail);
    if (rc != SQLITE_OK) throwSqlite(db, rc, QStringLiteral("Cannot prepare \"%1\"").arg(sql));
    if (!single) return;
    const QByteArray rest = tail ? QByteArray(tail).trimmed() : QByteArray();
    QString fault;
    if (!stmt_) fault = QStringLiteral("it holds no statement");
    else if (!rest.isEmpty()) fault = QStringLiteral("only one statement may be given");
    else if (!sqlite3_stmt_readonly(stmt_)) fault = QStringLiteral("only a statement that reads may be given");
    if (fault.isEmpty()) return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw Error(QStringLiteral("The statement cannot be run: %1").arg(fault), Error::Kind::ReadOnly);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() {
    sqlite3_reset(stmt_);
}

namespace {

// What bind() hands SQLite for `value`, told to `to` as null(), integer(), real(), text() or blob().
template <typename To> auto boundForm(const QVariant& value, To&& to) {
    // Most values a table writes are numbers of its nutrient columns: they take the short way.
    if (value.metaType() == QMetaType::fromType<double>())
        return to.real(*static_cast<const double*>(value.constData()));
    if (!value.isValid()) return to.null();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return to.integer(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return to.integer(value.toLongLong());
    case QMetaType::Float:
        return to.real(value.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const bool withTime = value.typeId() == QMetaType::QDateTime;
        char text[32];
        const int n = withTime ? storedDateTimeText(*static_cast<const QDateTime*>(value.constData()), text)
                               : storedDateText(*static_cast<const QDate*>(value.constData()), text);
        if (n > 0) return to.text(text, n);
        const QByteArray t =
            (withTime ? dateTimeText(value.toDateTime()) : dateText(value.toDate())).toUtf8();
        return to.text(t.constData(), t.size());
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return to.blob(b.constData(), b.size());
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        return to.text(t.constData(), t.size());
    }
    }
}

struct Binder {
    sqlite3_stmt* statement;
    int index;
    int null() { return sqlite3_bind_null(statement, index); }
    int integer(qint64 v) { return sqlite3_bind_int64(statement, index, v); }
    int real(double v) { return sqlite3_bind_double(statement, index, v); }
    int text(const char* data, qsizetype size) {
        return sqlite3_bind_text(statement, index, data, int(size), SQLITE_TRANSIENT);
    }
    int blob(const char* data, qsizetype size) {
        return sqlite3_bind_blob(statement, index, data, int(size), SQLITE_TRANSIENT);
    }
};

// True where SQLite's numeric affinity surely keeps a text as text: a number, with nothing but
// spaces around it, cannot hold this character, or a sign there.
bool surelyNotANumber(const char* text, qsizetype size) {
    if (size == 0) return true;
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype first = 0;
    while (first < size && space(text[first]))
        ++first;
    for (qsizetype i = first; i < size; ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || space(c)) continue;
        if ((c == '+' || c == '-') && (i == first || text[i - 1] == 'e' || text[i - 1] == 'E')) continue;
        return true;
    }
    return false;
}

// Mixes a value into a row's hash as its column stores it (see mixAsStored).
struct StoredForm {
    RowHash& hash;
    StoredColumn::Affinity affinity;
    using Affinity = StoredColumn::Affinity;
    bool null() {
        hash.null();
        return true;
    }
    bool integer(qint64 v) {
        if (affinity == Affinity::Text) return false;
        // A column of REAL affinity keeps an integer as it is and reads it back as a real.
        if (affinity == Affinity::Real)
            hash.real(double(v));
        else
            hash.integer(v);
        return true;
    }
    bool real(double v) {
        if (std::isnan(v)) return null(); // SQLite binds a NaN as null
        switch (affinity) {
        case Affinity::Real:
            hash.real(storedReal(v));
            return true;
        case Affinity::Blob:
            if (v == 0) return false;
            hash.real(v);
            return true;
        case Affinity::Text:
            return false;
        case Affinity::Integer:
        case Affinity::Numeric:
            // A whole number may become an integer: that is left to SQLite.
            if (!std::isfinite(v) || v == std::trunc(v)) return false;
            hash.real(v);
            return true;
        }
        return false;
    }
    bool text(const char* data, qsizetype size) {
        if (affinity != Affinity::Text && affinity != Affinity::Blob && !surelyNotANumber(data, size))
            return false;
        hash.text(data, size);
        return true;
    }
    bool blob(const char* data, qsizetype size) {
        hash.blob(data, size);
        return true;
    }
};

} // namespace

void Statement::bind(int index, const QVariant& value) {
    if (const int rc = boundForm(value, Binder{stmt_, index}); rc != SQLITE_OK)
        throwSqlite(db_, rc, QStringLiteral("Cannot bind a value"));
}

bool mixAsStored(RowHash& hash, const QVariant& value, StoredColumn::Affinity affinity) {
    return boundForm(value, StoredForm{hash, affinity});
}

StoredColumn::Affinity StoredColumn::affinityOf(const QString& declaredType) {
    // SQLite's rules, in its order: the first of "INT" ends the search; "CHAR", "CLOB" or "TEXT"
    // make text; "BLOB" (or no type) blob; "REAL", "FLOA" or "DOUB" real; else numeric.
    const QByteArray type = declaredType.toUtf8().toLower();
    if (type.isEmpty()) return Affinity::Blob;
    Affinity affinity = Affinity::Numeric;
    quint32 h = 0;
    const auto is = [&h](const char(&word)[5]) {
        return h == (quint32(quint8(word[0])) << 24 | quint32(quint8(word[1])) << 16 |
                     quint32(quint8(word[2])) << 8 | quint32(quint8(word[3])));
    };
    for (const char c : type) {
        h = (h << 8) + quint8(c);
        if (is("char") || is("clob") || is("text"))
            affinity = Affinity::Text;
        else if (is("blob") && (affinity == Affinity::Numeric || affinity == Affinity::Real))
            affinity = Affinity::Blob;
        else if ((is("real") || is("floa") || is("doub")) && affinity == Affinity::Numeric)
            affinity = Affinity::Real;
        else if ((h & 0x00ffffff) == (quint32('i') << 16 | quint32('n') << 8 | quint32('t')))
            return Affinity::Integer;
    }
    return affinity;
}

void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool Statement::step() {
    takeTemporaryFileFailure();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const bool temporary = takeTemporaryFileFailure() != SQLITE_OK;
    sqlite3_reset(stmt_);
    if (rc == SQLITE_INTERRUPT)
        throw Error(QStringLiteral("The statement was stopped: it was cancelled or ran too long"));
    // A value longer than the handle allows (SqliteFile::restrictToReads) is refused before SQLite
    // makes it: a statement that builds one is stopped as rows over the memory allowed are.
    if (rc == SQLITE_TOOBIG) {
        const qint64 limit = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1);
        throw RowMemoryError(
            QStringLiteral("A value would take more than %1 MB of memory").arg(limit >> 20), limit);
    }
    // What it built on the way passed the room a heap budget left it.
    if (rc == SQLITE_NOMEM)
        if (const SqliteHeapBudget* budget = SqliteHeapBudget::current())
            throw RowMemoryError(QStringLiteral("The statement would take more than %1 MB of memory")
                                     .arg(budget->limit() >> 20),
                                 budget->limit());
    // A sort or a temporary table that found no room names the folder that has none.
    if (temporary) throw Error(temporaryFolderFailure(db_, rc));
    // The table whose file failed is named: a damaged file is found and mended by it.
    const char* path = sqlite3_db_filename(db_, "main");
    const QString file = path ? QFileInfo(QString::fromUtf8(path)).fileName() : QString();
    if (file.isEmpty()) throwSqlite(db_, rc, QStringLiteral("Database error"));
    const QString table = file.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive) ? file.chopped(4) : file;
    throwSqlite(db_, rc, QStringLiteral("Database error in the table %1").arg(table));
}

namespace {
const SqliteHeapBudget* currentBudget = nullptr;
} // namespace

SqliteHeapBudget::SqliteHeapBudget(qint64 room, qint64 limit)
    : base_(sqlite3_memory_used()), limit_(limit), hard_(sqlite3_hard_heap_limit64(-1)),
      soft_(sqlite3_soft_heap_limit64(-1)), outer_(currentBudget) {
    currentBudget = this;
    setRoom(room);
}

SqliteHeapBudget::~SqliteHeapBudget() {
    // The hard limit lowers the soft one with it: both go back as they were.
    sqlite3_hard_heap_limit64(hard_);
    sqlite3_soft_heap_limit64(soft_);
    currentBudget = outer_;
}

void SqliteHeapBudget::setRoom(qint64 room) {
    // A block SQLite grows (a text printed into a buffer that doubles) may be held beside the new
    // one while it is copied, and SQLite's count sees the growth alone: half the room is what that
    // count may reach. No value is kept the less for it, as its copy takes the other half and more.
    // A limit of 0 would be none at all.
    qint64 hard = base_ + std::max<qint64>(1, room / 2);
    if (hard_ > 0) hard = std::min(hard, hard_);
    sqlite3_hard_heap_limit64(hard);
}

qint64 SqliteHeapBudget::taken() const {
    return std::max<qint64>(0, sqlite3_memory_used() - base_);
}

const SqliteHeapBudget* SqliteHeapBudget::current() {
    return currentBudget;
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
bool Statement::columnIsNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
qint64 Statement::columnInt64(int index) const { return sqlite3_column_int64(stmt_, index); }

QString Statement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index));
}

QVariant Statement::column(int index, FieldType type) const {
    return storedVariant(storedValue(stmt_, index, type), type);
}

// ---- The text order and pattern match of the filters ----

namespace {

QStringView utf16(const void* data, int bytes) {
    return QStringView(static_cast<const QChar*>(data), bytes / 2);
}

int unicodeNocase(void*, int aBytes, const void* a, int bBytes, const void* b) {
    return compareText(utf16(a, aBytes), utf16(b, bBytes), true);
}

// unicode_like(value, pattern, caseInsensitive): null for a null value, as LIKE gives.
void unicodeLike(sqlite3_context* context, int, sqlite3_value** args) {
    sqlite3_value* value = args[0];
    QString text;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: sqlite3_result_null(context); return;
    case SQLITE_INTEGER: text = likeText(qlonglong(sqlite3_value_int64(value))); break;
    case SQLITE_FLOAT: text = likeText(sqlite3_value_double(value)); break;
    case SQLITE_BLOB:
        text = likeText(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
        break;
    default: {
        const void* data = sqlite3_value_text16(value);
        text = utf16(data, sqlite3_value_bytes16(value)).toString();
    }
    }
    const void* pattern = sqlite3_value_text16(args[1]);
    const QStringView patternText = pattern ? utf16(pattern, sqlite3_value_bytes16(args[1])) : QStringView();
    sqlite3_result_int(context, likeMatch(text, patternText, sqlite3_value_int(args[2]) != 0) ? 1 : 0);
}

void registerTextFunctions(sqlite3* db) {
    int rc = sqlite3_create_collation_v2(db, "unicode_nocase", SQLITE_UTF16_ALIGNED, nullptr, unicodeNocase, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "unicode_like", 3, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, unicodeLike, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc, QStringLiteral("Cannot register the text functions"));
}

} // namespace

// ---- SqliteFile ----

namespace {

std::atomic<quint64> handles{0};

} // namespace

SqliteFile::SqliteFile(const QString& path, bool exclusive, Connection* owner)
    : path_(path), owner_(owner), serial_(++handles) {
    const int timeout = owner ? owner->busyTimeout() : 5000;
    if (path.isEmpty()) {
        // URIs: read-only attachments are named as "file:...?mode=ro".
        // The files it attaches go through the table files' layer too.
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                            tableFileLayer()) != SQLITE_OK)
            throw Error(QStringLiteral("Cannot open a scratch database"));
        sqlite3_busy_timeout(db_, timeout);
        try {
            registerTextFunctions(db_);
        } catch (...) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
        return;
    }
    const QByteArray native = path.toUtf8();
    const bool readOnly = owner && owner->readOnly();
    // The lock is what keeps the packer away from a table in use, and us from a table being packed.
    lock_ = TableFileLock(path, !readOnly, exclusive);
    auto closeLock = [this] { lock_.release(); };
    // SQLite takes an empty file for an empty database and the journal setting below would write
    // one into it: an empty table file is a damaged table, and it stays as it is.
    if (lock_.size() == 0) {
        closeLock();
        throw DamagedError(QStringLiteral("The table file %1 is damaged: it is empty").arg(path));
    }
    const int rc = sqlite3_open_v2(
        native.constData(), &db_,
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, tableFileLayer());
    if (rc != SQLITE_OK) {
        const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        sqlite3_close(db_);
        db_ = nullptr;
        closeLock();
        throw Error(QStringLiteral("Cannot open table file %1: %2").arg(path, why), Error::Kind::NotFound);
    }
    sqlite3_busy_timeout(db_, timeout);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_rollback_hook(
        db_, [](void* self) { ++static_cast<SqliteFile*>(self)->rollbacks_; }, this);
    try {
        registerTextFunctions(db_);
        registerRowHash(db_);
        if (!readOnly) {
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        }
        // A file that is not a database says so here rather than at the first read.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        if (readOnly) restrictToReads(*owner);
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        closeLock();
        throw;
    }
}

SqliteFile::~SqliteFile() {
    if (inTransaction_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    statements_.clear();
    sqlite3_close(db_);
    // The file's locks go after the connection that used them.
}

void SqliteFile::closeDatabase() {
    if (inTransaction_) throw Error(QStringLiteral("%1: a transaction is open").arg(path_), Error::Kind::State);
    statements_.clear();
    dataVersion_ = nullptr;
    if (sqlite3_close(db_) != SQLITE_OK)
        throw Error(QStringLiteral("Cannot close table file %1: %2").arg(path_, QString::fromUtf8(sqlite3_errmsg(db_))));
    db_ = nullptr;
}

QString SqliteFile::tableName() const {
    const QString name = QFileInfo(path_).fileName();
    return name.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

void SqliteFile::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

Statement& SqliteFile::statement(const QString& sql) {
    const std::string key = sql.toStdString();
    auto it = statements_.find(key);
    if (it == statements_.end()) it = statements_.emplace(key, std::make_unique<Statement>(db_, sql)).first;
    it->second->reset();
    return *it->second;
}

void SqliteFile::exec(const QString& sql) {
    endReading();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
            throw DamagedError(QStringLiteral("%1: %2").arg(path_, why));
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw BusyError(QStringLiteral("%1: %2").arg(path_, why));
        throw Error(QStringLiteral("%1: %2").arg(path_, why),
                    (rc & 0xff) == SQLITE_CONSTRAINT ? Error::Kind::KeyViolation : Error::Kind::General);
    }
}

namespace {
QString lostMessage(const QString& table) {
    return QStringLiteral("The changes to the table %1 were undone after an earlier error; they were not saved")
        .arg(table);
}
} // namespace

namespace {
void recordChange(void* self, sqlite3*, int op, const char* schema, const char* table, sqlite3_int64 oldKey,
                  sqlite3_int64 newKey) {
    // SQLite's own tables (the counters) are never taken back, so that no key is handed out twice,
    // and the commit record is no change of the transaction's own.
    if (std::strcmp(schema, "main") != 0 || std::strncmp(table, "sqlite_", 7) == 0 ||
        std::strcmp(table, CommitRecordTable) == 0)
        return;
    static_cast<UndoLog*>(self)->record(op, table, oldKey, newKey);
}
} // namespace

void SqliteFile::begin() {
    endReading();
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        inTransaction_ = true;
        inserted_ = false;
        // Every transaction notes what it changes: a batch may yet join a transaction across files,
        // whose commit must be able to take it back.
        undo_.clear();
        int current = 0, highest = 0;
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
        sqlite3_preupdate_hook(db_, recordChange, &undo_);
        return;
    }
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw BusyError(QStringLiteral("The table %1 is locked by another program; nothing was written to it")
                            .arg(tableName()));
    throwSqlite(db_, rc, tableName());
}

bool SqliteFile::lostTransaction() const {
    return inTransaction_ && sqlite3_get_autocommit(db_) != 0;
}

bool SqliteFile::finish(bool keep, QString* why) {
    const bool lost = lostTransaction();
    const bool open = inTransaction_;
    inTransaction_ = false;
    inserted_ = false;
    sqlite3_preupdate_hook(db_, nullptr, nullptr);
    undo_.clear();
    if (!open) return true;
    if (lost) {
        if (why) *why = lostMessage(tableName());
        return !keep;
    }
    if (!keep) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    }
    const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    if (why)
        *why = QStringLiteral("The changes to the table %1 could not be saved: %2").arg(tableName(), failureText(db_, rc));
    // After some failures SQLite has already rolled back; otherwise the transaction is still open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool SqliteFile::prepareCommit(QString* why) {
    if (!inTransaction_ || lostTransaction()) return true;
    const int rc = sqlite3_db_cacheflush(db_);
    if (rc == SQLITE_OK) return true;
    // sqlite3_db_cacheflush() returns its failure without setting the handle's message.
    if (why)
        *why = QStringLiteral("The changes to the table %1 could not be saved: %2").arg(tableName(), failureText(db_, rc));
    return false;
}

long long SqliteFile::undoRoom() {
    if (pageSize_ == 0) {
        Statement& st = statement(QStringLiteral("PRAGMA page_size"));
        pageSize_ = st.step() ? int(st.columnInt64(0)) : 4096;
        st.reset();
    }
    // An undo touches about the pages the transaction wrote; each goes to the WAL as a frame
    // (page and header). A few more cover its own commit and the pages a tree shifts.
    int written = 0, highest = 0;
    sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 0);
    return (static_cast<long long>(written) + 3) * (pageSize_ + 24);
}

void SqliteFile::rereadViews() {
    if (owner_) owner_->rereadViews({this});
}

void SqliteFile::beginBatch() {
    if (batchDepth_++ == 0) batchExceptions_ = std::uncaught_exceptions();
}

void SqliteFile::beforeWrite(bool inserting) {
    // A write is never held back inside a read kept open for others.
    endReading();
    if (owner_ && owner_->inTransaction()) {
        owner_->joinTransaction(*this);
    } else if (batchDepth_ > 0) {
        // The rows written so far in this batch are gone: nothing more goes in until the batch ends.
        if (lostTransaction()) throw Error(lostMessage(tableName()));
        if (!inTransaction_) begin();
    }
    if (inserting && inTransaction_) inserted_ = true;
}

void SqliteFile::commit() {
    if (!inTransaction_ || held_) return;
    QString why;
    if (finish(true, &why)) return;
    rereadViews();
    throw Error(why);
}

void SqliteFile::endBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (held_ || !inTransaction_) return;
    if (std::uncaught_exceptions() > batchExceptions_) {
        // Left by an exception: what the batch wrote goes with it.
        finish(false);
        rereadViews();
        return;
    }
    commit();
}

quint64 SqliteFile::version() {
    // While this handle holds the write lock no other handle can commit to the file.
    const bool writing = sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE;
    if (!writing || !othersHeld_) {
        if (!dataVersion_) dataVersion_ = &statement(QStringLiteral("PRAGMA data_version"));
        Statement& st = *dataVersion_;
        others_ = st.step() ? quint64(st.columnInt64(0)) : 0;
        st.reset();
        othersHeld_ = writing;
    }
    const quint64 others = others_;
    // Each part only grows, so their sum changes whenever one does; the serial keeps a new
    // handle on the file from repeating an old handle's number.
    return (serial_ << 40) + quint64(sqlite3_total_changes64(db_)) + rollbacks_ + others;
}

std::shared_ptr<void> SqliteFile::holdReading() {
    if (auto held = readHold_.lock(); held && readHeld_) return held;
    if (!sqlite3_get_autocommit(db_) || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return {};
    readHeld_ = true;
    std::shared_ptr<void> hold(static_cast<void*>(this), [file = weak_from_this()](void*) {
        if (const auto f = file.lock()) f->endReading();
    });
    readHold_ = hold;
    return hold;
}

void SqliteFile::endReading() {
    if (!readHeld_) return;
    readHeld_ = false;
    // Nothing was written in it, so the end keeps nothing and loses nothing; a statement still
    // stepping keeps its own read until it is reset.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

quint64 SqliteFile::ownVersion() const {
    return (serial_ << 40) + quint64(sqlite3_total_changes64(db_)) + rollbacks_;
}

void SqliteFile::attach(const QString& schema, const QString& path, bool readOnly) {
    if (restricted_) throw Error(QStringLiteral("A read-only handle attaches no more files"), Error::Kind::ReadOnly);
    endReading();
    attachedLocks_.emplace_back(path, false, false);
    // A URI names the file read-only; its path is percent-encoded so that no character of it
    // reads as a URI parameter.
    const QString name = readOnly ? QStringLiteral("file:%1?mode=ro")
                                        .arg(QString::fromLatin1(QFileInfo(path).absoluteFilePath().toUtf8().toPercentEncoding("/")))
                                  : path;
    Statement st(db_, QStringLiteral("ATTACH DATABASE ? AS ?"));
    st.bind(1, name);
    st.bind(2, schema);
    st.step();
    attached_ << schema;
}

void SqliteFile::detachAll() {
    endReading();
    for (const QString& schema : std::as_const(attached_)) {
        Statement st(db_, QStringLiteral("DETACH DATABASE ?"));
        st.bind(1, schema);
        st.step();
    }
    attached_.clear();
    attachedLocks_.clear();
}

namespace {

// Functions a statement that only reads has no use for, and that tell or change what lies outside
// its rows: fts3_tokenizer returns the address of a tokenizer's code (and, given two arguments,
// would install one), load_extension loads a library.
bool deniedFunction(const char* name) {
    if (!name) return false;
    for (const char* denied : {"fts3_tokenizer", "load_extension"})
        if (sqlite3_stricmp(name, denied) == 0) return true;
    return false;
}

// Reading alone: rows, functions and the change counter the views poll; nothing that writes,
// attaches, detaches or sets a pragma, and none of the denied functions.
int authorizeRead(void*, int action, const char* first, const char* second, const char*, const char*) {
    switch (action) {
    case SQLITE_FUNCTION:
        return deniedFunction(second) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_PRAGMA:
        return first && std::strcmp(first, "data_version") == 0 && !second ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

} // namespace

void SqliteFile::restrictToReads(const Connection& rules) {
    exec(QStringLiteral("PRAGMA query_only=1"));
    // No single value SQLite makes may pass the memory the rows are allowed: one text of hundreds
    // of megabytes would otherwise be built whole before the rows' count could see it.
    if (const qint64 limit = rules.rowMemoryLimit(); limit > 0)
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, int(std::min<qint64>(limit, std::numeric_limits<int>::max())));
    cancelled_ = rules.cancelCheck();
    timeLimit_ = rules.timeLimit();
    clock_.start();
    sqlite3_set_authorizer(db_, authorizeRead, nullptr);
    sqlite3_progress_handler(
        db_, 1000,
        [](void* self) -> int {
            auto* file = static_cast<SqliteFile*>(self);
            if (file->cancelled_ && file->cancelled_()) return 1;
            return file->timeLimit_ > 0 && file->clock_.elapsed() > file->timeLimit_ ? 1 : 0;
        },
        this);
    restricted_ = true;
}

} // namespace db
