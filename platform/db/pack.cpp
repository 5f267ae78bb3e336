#include "pack.h"
#include "damaged_error.h"
#include "error.h"
#include "file_layer.h"
#include "sql_dataset.h"
#include "sqlite_file.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

std::function<void(const QString&)>& packedCopyHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A handle on the packed copy alone: the copy is no table of the folder until it takes the
// table's place, so it takes no lock of its own.
class CopyHandle {
public:
    explicit CopyHandle(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, tableFileLayer()) !=
            SQLITE_OK) {
            const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
            sqlite3_close(db_);
            throw Error(QStringLiteral("Cannot open the packed copy %1: %2").arg(path, why));
        }
    }
    ~CopyHandle() { sqlite3_close(db_); }
    CopyHandle(const CopyHandle&) = delete;
    CopyHandle& operator=(const CopyHandle&) = delete;

    sqlite3* db() const { return db_; }
    void close() {
        if (sqlite3_close(db_) != SQLITE_OK)
            throw Error(QStringLiteral("Cannot close the packed copy: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// Every row of the first column a statement gives, as text.
QStringList textColumn(sqlite3* db, const QString& sql) {
    Statement st(db, sql);
    QStringList rows;
    while (st.step()) rows << st.columnText(0);
    return rows;
}

// The tables and indexes a file declares, each as one line of what defines it.
QStringList schemaOf(sqlite3* db) {
    return textColumn(db, QStringLiteral("SELECT type || ' ' || quote(name) || ' ' || quote(tbl_name) || ' ' || "
                                         "quote(sql) FROM sqlite_schema ORDER BY type, name"));
}

// Counted in the table itself: SQLite would count through its smallest index, and a damaged index
// (the very thing a pack repairs) would then make the whole copy look short of rows.
qint64 rowCount(sqlite3* db, const QString& table) {
    Statement st(db, QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED").arg(SqlDataSet::quote(table)));
    return st.step() ? st.columnInt64(0) : -1;
}

// What makes the copy fit to take the table's place; throws db::Error naming what is wrong.
void checkCopy(sqlite3* original, sqlite3* copy, const QString& path) {
    const auto refuse = [&](const QString& why) {
        throw DamagedError(QStringLiteral("The packed copy of %1 was refused: %2").arg(path, why));
    };
    const QStringList integrity = textColumn(copy, QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")}) refuse(integrity.join(u' '));
    if (schemaOf(copy) != schemaOf(original)) refuse(QStringLiteral("its tables or indexes differ"));
    const QStringList tables =
        textColumn(original, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    for (const QString& table : tables)
        if (rowCount(copy, table) != rowCount(original, table))
            refuse(QStringLiteral("the table %1 has other rows").arg(table));
}

void syncFile(const QString& path, int mode) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(QStringLiteral("Cannot open %1: %2").arg(path, systemError()));
    const bool done = (mode < 0 || ::fchmod(fd, mode_t(mode)) == 0) && ::fsync(fd) == 0;
    const QString why = systemError();
    closeBesideConnections(fd);
    if (!done) throw Error(QStringLiteral("Cannot write %1 to disk: %2").arg(path, why));
}

} // namespace

void setPackedCopyHook(std::function<void(const QString&)> hook) { packedCopyHook() = std::move(hook); }

void packTableFile(const QString& path) {
    SqliteFile original(path, true);
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    struct stat originalStat {};
    if (::stat(path.toUtf8().constData(), &originalStat) != 0)
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, systemError()));

    // The copy's name does not end in ".adt": it is never taken for a table, even when left by a
    // program that died.
    QTemporaryFile temporary(QDir(folder).filePath(info.fileName() + QStringLiteral(".XXXXXX.packing")));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw Error(QStringLiteral("Cannot create a file in %1: %2").arg(folder, temporary.errorString()),
                    temporary.error() == QFileDevice::PermissionsError ? Error::Kind::ReadOnly : Error::Kind::General);
    const QString copyPath = temporary.fileName();
    temporary.close();
    const auto removeCopy = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(copyPath + QLatin1String(suffix));
    };
    try {
        // Every committed row is in the file itself before it is copied.
        if (textColumn(original.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) != QStringList{QStringLiteral("0")})
            throw Error(QStringLiteral("The log of %1 could not be written into it").arg(path), Error::Kind::Locked);
        {
            Statement vacuum(original.db(), QStringLiteral("VACUUM INTO ?"));
            vacuum.bind(1, copyPath);
            vacuum.step();
        }
        if (packedCopyHook()) packedCopyHook()(copyPath);
        {
            CopyHandle copy(copyPath);
            // The table's files keep their log mode; closing the copy empties its log into it.
            Statement(copy.db(), QStringLiteral("PRAGMA journal_mode=WAL")).step();
            Statement(copy.db(), QStringLiteral("REINDEX")).step();
            checkCopy(original.db(), copy.db(), path);
            copy.close();
        }
        for (const char* suffix : {"-journal", "-wal"})
            if (QFileInfo::exists(copyPath + QLatin1String(suffix)))
                throw Error(QStringLiteral("The packed copy of %1 was left unfinished").arg(path));
        syncFile(copyPath, int(originalStat.st_mode & 07777));
        original.closeDatabase();
        // A log left beside the table would be read into the packed file as if it were its own.
        if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
            throw Error(QStringLiteral("The log of %1 could not be written into it").arg(path));
        if (::rename(copyPath.toUtf8().constData(), path.toUtf8().constData()) != 0) {
            const int why = errno;
            throw Error(QStringLiteral("Cannot replace %1: %2").arg(path, systemError()),
                        why == EACCES || why == EPERM || why == EROFS ? Error::Kind::ReadOnly : Error::Kind::General);
        }
    } catch (...) {
        removeCopy();
        throw;
    }
    syncFile(folder, -1);
}

} // namespace db
