#pragma once
// Internal to the table layer: one open SQLite file and its prepared statements.
#include "types.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void reset();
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

class SqliteFile {
public:
    // Opens an existing file read-write; exclusive takes the lock the packer needs.
    // An empty path opens a private in-memory database for statements over attached files.
    SqliteFile(const QString& path, bool exclusive);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* db() const { return db_; }
    const QString& path() const { return path_; }
    // A cached prepared statement, reset and ready to bind.
    Statement& statement(const QString& sql);
    void exec(const QString& sql);

    // Batches: while any data set of this file has its controls disabled, writes gather in one
    // transaction, committed when the last of them enables its controls again.
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    void beforeWrite();
    void commit();

    // Attached files of a multi-table statement.
    void attach(const QString& schema, const QString& path);
    void detachAll();

    bool inTransaction() const { return inTransaction_; }

private:
    sqlite3* db_ = nullptr;
    QString path_;
    int lockFd_ = -1;
    int batchDepth_ = 0;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    QStringList attached_;
};

// Throws db::Error with SQLite's message for a failed call.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context);

// Reads stored date text ("yyyy-MM-dd[ HH:mm:ss[.zzz]]") as a naive value; invalid when malformed.
QDateTime parseStoredDateTime(const char* text, int size);

// Values as stored: dates as ISO text, booleans as 0/1.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);

} // namespace db
