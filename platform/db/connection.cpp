#include "connection.h"
#include "commit_journal.h"
#include "error.h"
#include "file_layer.h"
#include "sql_dataset.h"
#include "sqlite_file.h"
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <future>
#include <sqlite3.h>

namespace db {

struct Connection::Unit {
    std::vector<std::shared_ptr<SqliteFile>> files; // in the order they joined
    QString failure;                                 // set once a file lost its transaction
};

Connection::Connection() = default;
Connection::Connection(const QString& folder) : path_(folder) {}

Connection::~Connection() {
    rollbackTransaction();
    // What cannot be undone now stays in its journal for the next start.
    finishPending();
    for (auto& [key, weak] : files_)
        if (auto alive = weak.lock()) alive->owner_ = nullptr;
    for (auto& weak : exclusive_)
        if (auto alive = weak.lock()) alive->owner_ = nullptr;
}

void Connection::setPath(const QString& folder) {
    if (connected_) disconnect();
    path_ = folder;
    foundFiles_.clear();
}

void Connection::connect() {
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.isDir())
        throw Error(QStringLiteral("The data folder %1 does not exist").arg(path_), Error::Kind::NotFound);
    CommitJournal::recover(path_, waitForWriter_, busyTimeout_);
    connected_ = true;
}

void Connection::disconnect() {
    commitPending();
    finishPending();
    connected_ = false;
}

void Connection::setLogin(const QString& user, const QString& password) {
    user_ = user;
    password_ = password;
}

QString Connection::tableNameOf(const QString& tableName) {
    return tableName.endsWith(QLatin1String(".adt"), Qt::CaseInsensitive) ? tableName.chopped(4) : tableName;
}

namespace {

// A name that can only name a file of the folder itself.
bool inFolder(const QString& tableName) {
    return !tableName.isEmpty() && !tableName.contains(u'/') && !tableName.contains(u'\\') &&
           !tableName.startsWith(u'.');
}

} // namespace

QString Connection::tableFile(const QString& tableName) const {
    if (!inFolder(tableName)) return {};
    const QString wanted = tableNameOf(tableName) + QStringLiteral(".adt");
    const QDir dir(path_);
    if (QFileInfo(dir.filePath(wanted)).isFile()) return dir.filePath(wanted);
    const QString folded = wanted.toCaseFolded();
    if (const auto found = foundFiles_.find(folded); found != foundFiles_.end()) {
        if (QFileInfo(found->second).isFile()) return found->second;
        foundFiles_.erase(found);
    }
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
            foundFiles_[folded] = dir.filePath(entry);
            return dir.filePath(entry);
        }
    return {};
}

QStringList Connection::tablesAmong(const QStringList& names) const {
    QSet<QString> files;
    for (const QString& entry : QDir(path_).entryList(QDir::Files)) files.insert(entry.toCaseFolded());
    QStringList tables;
    for (const QString& name : names)
        if (inFolder(name) && files.contains((tableNameOf(name) + QStringLiteral(".adt")).toCaseFolded()))
            tables << name;
    return tables;
}

std::shared_ptr<SqliteFile> Connection::file(const QString& tableName, bool exclusive) {
    if (!connected_) throw Error(QStringLiteral("Not connected to a data folder"));
    const QString path = tableFile(tableName);
    if (path.isEmpty())
        throw Error(QStringLiteral("The table %1 does not exist in %2").arg(tableName, path_), Error::Kind::NotFound);
    const QString key = QFileInfo(path).absoluteFilePath().toLower();
    if (exclusive && readOnly_)
        throw Error(QStringLiteral("The table %1 cannot be opened exclusively for reading only").arg(tableName),
                    Error::Kind::ReadOnly);
    if (!exclusive) {
        auto it = files_.find(key);
        if (it != files_.end())
            if (auto alive = it->second.lock()) return alive;
    }
    auto opened = std::make_shared<SqliteFile>(path, exclusive, this);
    if (exclusive) {
        std::erase_if(exclusive_, [](const std::weak_ptr<SqliteFile>& f) { return f.expired(); });
        exclusive_.push_back(opened);
    } else {
        files_[key] = opened;
    }
    return opened;
}

void Connection::commitPending() {
    for (auto& [key, weak] : files_)
        if (auto alive = weak.lock()) alive->commit();
}

void Connection::setBusyTimeout(int milliseconds) {
    busyTimeout_ = milliseconds;
    for (auto& [key, weak] : files_)
        if (auto alive = weak.lock()) alive->setBusyTimeout(milliseconds);
    for (auto& weak : exclusive_)
        if (auto alive = weak.lock()) alive->setBusyTimeout(milliseconds);
}

bool Connection::transactionHolds(const QString& tableName) const {
    if (!unit_) return false;
    const QString path = tableFile(tableName);
    if (path.isEmpty()) return false;
    const QString wanted = QFileInfo(path).absoluteFilePath();
    for (const auto& f : unit_->files)
        if (QFileInfo(f->path()).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- Transactions ----

void Connection::openTransaction() {
    QString why;
    if (!finishPending(&why))
        throw Error(QStringLiteral("Nothing can be saved until the changes of a commit that failed are undone: %1").arg(why));
    unit_ = std::make_unique<Unit>();
}

bool Connection::finishPending(QString* why) noexcept {
    if (!pending_) return true;
    if (!pending_->undo(why, waitForWriter_, busyTimeout_)) return false;
    pending_->remove();
    pending_.reset();
    // The views showed what the files that had committed held.
    std::vector<SqliteFile*> every;
    for (const auto& view : watched_) every.push_back(view.second);
    rereadViews(every);
    return true;
}

void Connection::joinTransaction(SqliteFile& file) {
    Unit& unit = *unit_;
    if (file.held_) {
        if (file.lostTransaction()) {
            unit.failure = QStringLiteral("The changes to the table %1 were undone after an earlier error; "
                                          "they were not saved")
                               .arg(file.tableName());
            throw Error(unit.failure);
        }
        return;
    }
    // What a batch holds open on the file joins the transaction and goes the same way.
    if (file.lostTransaction()) file.finish(false);
    if (!file.inTransaction_) file.begin();
    file.held_ = true;
    unit.files.push_back(file.shared_from_this());
}

std::vector<std::shared_ptr<SqliteFile>> Connection::commitOrder(
    const std::vector<std::shared_ptr<SqliteFile>>& files) const {
    // The master links of the open tables, file to file.
    std::map<SqliteFile*, std::vector<SqliteFile*>> masters;
    for (const auto& [dataSet, file] : watched_) {
        const DataSet* master = dataSet->linkedMaster();
        if (!master) continue;
        for (const auto& [other, otherFile] : watched_)
            if (static_cast<const DataSet*>(other) == master && otherFile != file) masters[file].push_back(otherFile);
    }
    // Depth along the links: 0 for a file without a master, one more than its deepest master.
    // Each round settles one more level; a loop stops growing after as many rounds as there are links.
    std::map<SqliteFile*, int> depth;
    for (size_t round = 0; round < watched_.size(); ++round)
        for (const auto& [file, itsMasters] : masters)
            for (SqliteFile* m : itsMasters) depth[file] = std::max(depth[file], depth[m] + 1);
    std::vector<std::shared_ptr<SqliteFile>> ordered = files;
    std::map<SqliteFile*, int> key;
    for (const auto& f : ordered) {
        const int d = depth[f.get()];
        // Removals and changes first, detail before master; then additions, master before detail.
        key[f.get()] = f->inserted_ ? 1000 + d : -d;
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto& a, const auto& b) { return key[a.get()] < key[b.get()]; });
    return ordered;
}

void Connection::commitTransaction() {
    std::unique_ptr<Unit> unit = std::move(unit_);
    const std::vector<std::shared_ptr<SqliteFile>> files = commitOrder(unit->files);
    QString failure = unit->failure;
    for (const auto& f : files)
        if (failure.isEmpty() && f->lostTransaction())
            failure = QStringLiteral("The changes to the table %1 were undone after an earlier error; they were "
                                     "not saved")
                          .arg(f->tableName());
    // One file commits all or nothing by itself. Across files, each file's transaction holds the
    // commit's record, and the journal holds what each file but the last held before; it is on
    // disk before the first file commits.
    std::unique_ptr<CommitJournal> journal;
    if (failure.isEmpty() && files.size() > 1) {
        const QByteArray id = CommitJournal::newId();
        // What each file needs before any file commits: its record; what its rows were (but for
        // the last file to commit, which is never undone: its rows need not be read), which the
        // journal holds; and its pages written ahead, so that a full disk shows before any file
        // has committed. Each file has its own handle, so the files are prepared side by side, and
        // the journal is written and synced while the files write their pages ahead: a load's
        // commit takes about the time of its largest file's reading back and writing out.
        struct Prepared {
            QString captureFailure, writeFailure;
            long long room = 0;
        };
        std::vector<Prepared> prepared(files.size());
        std::vector<std::promise<void>> captured(files.size());
        const auto prepare = [this, &id, &files, &prepared, &captured](size_t i) noexcept {
            SqliteFile& f = *files[i];
            Prepared& p = prepared[i];
            const bool last = i + 1 == files.size();
            const auto guarded = [](QString& failure, auto&& step) {
                try {
                    step();
                } catch (const Error& e) {
                    failure = e.message();
                } catch (const std::exception& e) {
                    failure = QString::fromUtf8(e.what());
                }
            };
            guarded(p.captureFailure, [&] {
                if (f.undoLog().broken()) {
                    p.captureFailure =
                        QStringLiteral("The changes to the table %1 could not be recorded; they were not saved")
                            .arg(f.tableName());
                    return;
                }
                QString why;
                if (!CommitJournal::writeRecord(f.db(), path_, id, &why)) {
                    p.captureFailure = QStringLiteral("The changes to the table %1 could not be saved: %2").arg(f.tableName(), why);
                    return;
                }
                if (!last) f.captureUndo();
            });
            const auto writeAhead = [&] {
                if (!p.captureFailure.isEmpty()) return;
                guarded(p.writeFailure, [&] {
                    if (!f.prepareCommit(&p.writeFailure)) return;
                    // The disk writes the log out while the others are prepared; the syncs after
                    // the commits then wait only for the rest.
                    startLogWriteback(f.path());
                    if (!last) p.room = f.undoRoom();
                });
            };
            // The last file has nothing to read back: its pages go out while the others are read
            // back, before the journal is begun; theirs go out beside the journal.
            if (last) writeAhead();
            captured[i].set_value();
            if (!last) writeAhead();
        };
        std::vector<std::future<void>> preparing;
        for (size_t i = 0; i < files.size(); ++i) preparing.push_back(std::async(std::launch::async, prepare, i));
        // The first failure in commit order is the one said.
        std::vector<CommitJournal::Part> parts;
        for (size_t i = 0; i < files.size(); ++i) {
            captured[i].get_future().wait();
            if (failure.isEmpty()) failure = prepared[i].captureFailure;
            const bool last = i + 1 == files.size();
            parts.push_back({QFileInfo(files[i]->path()).fileName(), last ? nullptr : &files[i]->undoLog()});
        }
        QString journalFailure;
        if (failure.isEmpty()) {
            try {
                journal = CommitJournal::write(path_, id, parts);
            } catch (const Error& e) {
                journalFailure = e.message();
            }
        }
        for (auto& p : preparing) p.get();
        long long room = 0;
        for (size_t i = 0; i < files.size() && failure.isEmpty(); ++i) {
            failure = prepared[i].writeFailure;
            room += prepared[i].room;
        }
        if (failure.isEmpty()) failure = journalFailure;
        if (failure.isEmpty()) journal->reserve(room, &failure);
    }
    // A file's commit is not synced by itself (WAL, synchronous NORMAL). Recovery takes the last
    // file's record as proof that every file committed, so the others' commits are on disk before
    // the last one commits (a power cut in between leaves the last without its record, and the
    // others are undone); the last is on disk before the journal goes. The logs are synced all at
    // once: the disk takes them together rather than one by one.
    const auto syncLogs = [](const std::vector<std::shared_ptr<SqliteFile>>& of, size_t count) {
        std::vector<std::future<int>> syncs;
        for (size_t i = 1; i < count; ++i)
            syncs.push_back(std::async(std::launch::async, [db = of[i]->db()] { return syncLog(db); }));
        bool synced = count == 0 || syncLog(of[0]->db()) == SQLITE_OK;
        for (auto& sync : syncs) synced = sync.get() == SQLITE_OK && synced;
        return synced;
    };
    size_t done = 0;
    if (failure.isEmpty()) {
        for (; done < files.size(); ++done) {
            const bool last = done + 1 == files.size();
            if (last && journal && !syncLogs(files, done)) {
                failure = QStringLiteral("The changes to the table %1 could not be saved: the disk did not take the "
                                         "other tables' part")
                              .arg(files[done]->tableName());
                break;
            }
            files[done]->held_ = false;
            if (!files[done]->finish(true, &failure)) break;
        }
    }
    if (done == files.size()) {
        if (!journal) return;
        // Where the last cannot be synced the journal stays, and the next open finds its record.
        if (syncLog(files.back()->db()) == SQLITE_OK) journal->remove();
        else journal->leave();
        return;
    }
    // The file that failed is rolled back already; the ones after it go the same way, and the
    // ones before it are brought back from the journal.
    for (size_t i = done; i < files.size(); ++i) {
        files[i]->held_ = false;
        files[i]->finish(false);
    }
    if (done > 0) {
        journal->releaseReserve();
        QString why;
        if (journal->undo(&why, waitForWriter_, busyTimeout_)) {
            journal->remove();
        } else {
            pending_ = std::move(journal);
            failure += QStringLiteral(". The tables that had saved their part could not be brought back yet (%1); "
                                      "they are before the next change is saved, or when the data is next opened")
                           .arg(why);
        }
    } else if (journal) {
        journal->remove();
    }
    std::vector<SqliteFile*> undone;
    for (const auto& f : files) undone.push_back(f.get());
    rereadViews(undone);
    throw Error(failure);
}

void Connection::rollbackTransaction() noexcept {
    if (!unit_) return;
    std::unique_ptr<Unit> unit = std::move(unit_);
    std::vector<SqliteFile*> undone;
    for (const auto& f : unit->files) {
        f->held_ = false;
        f->finish(false);
        undone.push_back(f.get());
    }
    rereadViews(undone);
}

void Connection::rereadViews(const std::vector<SqliteFile*>& files) noexcept {
    // A re-read runs event handlers, which may open and close data sets: walk a copy.
    const auto watched = watched_;
    for (const auto& view : watched) {
        if (std::find(files.begin(), files.end(), view.second) == files.end()) continue;
        if (std::find(watched_.begin(), watched_.end(), view) == watched_.end()) continue; // closed meanwhile
        try {
            view.first->rereadRows();
        } catch (const Error& e) {
            reportLateError(e);
        } catch (const std::exception& e) {
            reportLateError(Error(QString::fromUtf8(e.what())));
        } catch (...) {
        }
    }
}

void Connection::watch(SqlDataSet* dataSet, SqliteFile* file) {
    unwatch(dataSet);
    watched_.emplace_back(dataSet, file);
}

void Connection::unwatch(SqlDataSet* dataSet) {
    std::erase_if(watched_, [dataSet](const auto& w) { return w.first == dataSet; });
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
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             tableFileLayer());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(QStringLiteral("Cannot create %1").arg(path));
    }
    const auto quote = &SqlDataSet::quote;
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
