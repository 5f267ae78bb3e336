#include "connection.h"
#include "error.h"
#include "sqlite_file.h"
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace db {

Connection::Connection() = default;
Connection::Connection(const QString& folder) : path_(folder) {}
Connection::~Connection() = default;

void Connection::setPath(const QString& folder) {
    if (connected_) disconnect();
    path_ = folder;
}

void Connection::connect() {
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.isDir())
        throw Error(QStringLiteral("The data folder %1 does not exist").arg(path_), Error::Kind::NotFound);
    connected_ = true;
}

void Connection::disconnect() {
    commitPending();
    connected_ = false;
}

void Connection::setLogin(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
}

QString Connection::tableNameOf(const QString& tableName) {
    return tableName.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive) ? tableName.chopped(4) : tableName;
}

QString Connection::tableFile(const QString& tableName) const {
    if (tableName.isEmpty() || tableName.contains(u'/') || tableName.contains(u'\\') || tableName.startsWith(u'.'))
        return {};
    const QString wanted = tableNameOf(tableName) + QStringLiteral(".adt");
    const QDir dir(path_);
    if (QFileInfo(dir.filePath(wanted)).isFile()) return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

std::shared_ptr<SqliteFile> Connection::file(const QString& tableName, bool exclusive) {
    if (!connected_) throw Error(QStringLiteral("Not connected to a data folder"));
    const QString path = tableFile(tableName);
    if (path.isEmpty())
        throw Error(QStringLiteral("The table %1 does not exist in %2").arg(tableName, path_), Error::Kind::NotFound);
    const QString key = QFileInfo(path).absoluteFilePath().toLower();
    if (!exclusive) {
        auto it = files_.find(key);
        if (it != files_.end())
            if (auto alive = it->second.lock()) return alive;
    }
    auto opened = std::make_shared<SqliteFile>(path, exclusive);
    if (!exclusive) files_[key] = opened;
    return opened;
}

void Connection::commitPending() {
    for (auto& [key, weak] : files_)
        if (auto alive = weak.lock()) alive->commit();
}

namespace {

QString columnDdl(const FieldDef& f) {
    const QString name = u'"' + QString(f.name).replace(u'"', QStringLiteral("\"\"")) + u'"';
    switch (f.type) {
    case FieldType::AutoInc: return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Integer: return name + QStringLiteral(" INTEGER");
    case FieldType::Float: return name + QStringLiteral(" FLOAT");
    case FieldType::String: return name + QStringLiteral(" VARCHAR(%1)").arg(f.size);
    case FieldType::Date: return name + QStringLiteral(" DATE");
    case FieldType::DateTime: return name + QStringLiteral(" DATETIME");
    case FieldType::Boolean: return name + QStringLiteral(" BOOLEAN");
    case FieldType::Memo: return name + QStringLiteral(" TEXT");
    case FieldType::Blob: return name + QStringLiteral(" BLOB");
    }
    return name;
}

} // namespace

void Connection::createTable(const QString& folder, const TableDef& def) {
    const QString table = tableNameOf(def.name);
    const QString path = QDir(folder).filePath(table + QStringLiteral(".adt"));
    if (QFileInfo::exists(path)) throw Error(QStringLiteral("The table file %1 already exists").arg(path));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(QStringLiteral("Cannot create %1").arg(path));
    }
    auto quote = [](const QString& s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QStringList columns;
    for (const FieldDef& f : def.fields) columns << columnDdl(f);
    QStringList sql;
    sql << QStringLiteral("PRAGMA journal_mode=WAL");
    sql << QStringLiteral("CREATE TABLE %1 (%2)").arg(quote(table), columns.join(QStringLiteral(", ")));
    for (const IndexDef& idx : def.indexes) {
        QStringList cols;
        for (const QString& c : idx.columns) cols << quote(c) + (idx.descending ? QStringLiteral(" DESC") : QString());
        // Index names share SQLite's namespace with the table ("CATEGORY" on "category"): prefix them.
        sql << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), quote(QStringLiteral("ix_") + idx.name),
                        quote(table), cols.join(QStringLiteral(", ")));
    }
    for (const QString& statement : sql) {
        char* message = nullptr;
        rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            sqlite3_close(db);
            QFile::remove(path);
            throw Error(QStringLiteral("Cannot create %1: %2").arg(path, why));
        }
    }
    sqlite3_close(db);
}

} // namespace db
