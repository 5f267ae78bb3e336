#include "fault_vfs.h"
#include "fixture.h"
#include "platform/db/commit_journal.h"
#include "platform/db/pack.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_file.h"
#include "platform/db/transaction.h"
#include "testsupport/small_disk.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

// Three tables that link person, day and meal, each with a few rows and an open view.
class TransactionTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        Connection::createTable(dir.path(), TableDef{QStringLiteral("meals"),
                                                     {{"Key", FieldType::AutoInc},
                                                      {"DayKey", FieldType::Integer},
                                                      {"Food", FieldType::String, 20}},
                                                     {{"DAY_FOOD", {"DayKey", "Food"}, true}}});
        const int ann = addPerson("Ann");
        addPerson("Bob");
        addDay(ann, QDate(2024, 1, 1), "one");
        addDay(ann, QDate(2024, 1, 2), "two");
        auto m = meals();
        for (const char* food : {"Apple", "Bread"}) {
            m->append();
            m->setValue("DayKey", 1);
            m->setValue("Food", food);
            m->post();
        }
    }

    std::unique_ptr<Table> meals() {
        auto t = std::make_unique<Table>(connection, QStringLiteral("Meals"));
        t->setTableName(QStringLiteral("meals"));
        t->open();
        return t;
    }

    // One column of a table as another program sees it: committed rows only, in file order.
    QStringList committed(const QString& table, const QString& column) const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(connection.tableFile(table).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(column, table).toUtf8().constData(),
                           -1, &st, nullptr);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    struct Snapshot {
        QStringList people, days, meals;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot committedNow() const {
        return {committed("Person", "Name"), committed("PersonDay", "Note"), committed("meals", "Food")};
    }
};

QStringList column(DataSet& ds, const QString& name) {
    QStringList out;
    for (int p = 0; p < ds.recordCount(); ++p) out << ds.valueAt(p, ds.fieldByName(name).index()).toString();
    return out;
}

void insertRow(DataSet& ds, const QString& column, const QString& value) {
    ds.append();
    ds.setValue(column, value);
    ds.post();
}

void editRow(DataSet& ds, const QString& column, const QString& value) {
    ds.edit();
    ds.setValue(column, value);
    ds.post();
}

struct Recorder {
    QStringList messages;
    Recorder() {
        setLateErrorHandler([this](const Error& e) { messages << e.message(); });
    }
    ~Recorder() { setLateErrorHandler({}); }
};

} // namespace

TEST_F(TransactionTest, LeavingWithoutCommitRestoresEveryTableAndItsOpenView) {
    enum class Cursor { AsBefore, AsAtRollback };
    struct Case {
        const char* name;
        std::function<void(DataSet&, const QString& column)> work;
        Cursor cursor;
        int scrolls; // after-scroll events of the rollback on one view
    };
    const Case cases[] = {
        // The new row was current: the cursor goes to the nearest row, which is a move.
        {"insert", [](DataSet& ds, const QString& c) { insertRow(ds, c, "new"); }, Cursor::AsBefore, 1},
        {"edit", [](DataSet& ds, const QString& c) { editRow(ds, c, "changed"); }, Cursor::AsBefore, 0},
        // The cursor stands on the deleted row's neighbour, which is still there.
        {"delete", [](DataSet& ds, const QString&) { ds.remove(); }, Cursor::AsAtRollback, 0},
        {"insert, then one left unposted",
         [](DataSet& ds, const QString& c) {
             insertRow(ds, c, "new");
             ds.append();
             ds.setValue(c, "half");
         },
         Cursor::AsBefore, 1},
        {"batch",
         [](DataSet& ds, const QString& c) {
             ControlsGuard batch(ds);
             insertRow(ds, c, "batched");
             ds.first();
             editRow(ds, c, "batched too");
         },
         Cursor::AsAtRollback, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = people();
        auto d = days();
        auto m = meals();
        const std::vector<std::pair<DataSet*, QString>> views{{p.get(), "Name"}, {d.get(), "Note"}, {m.get(), "Food"}};
        std::vector<QStringList> rows;
        std::vector<DataSet::Bookmark> before, atRollback;
        for (auto& [ds, col] : views) {
            ds->last();
            rows.push_back(column(*ds, col));
            before.push_back(ds->bookmark());
        }
        const Snapshot stored = committedNow();
        int scrolls = 0;
        Subscription counting = m->on.afterScroll.subscribe([&scrolls](DataSet&) { ++scrolls; });
        try {
            Transaction work(connection);
            for (auto& [ds, col] : views) c.work(*ds, col);
            for (auto& [ds, col] : views) atRollback.push_back(ds->bookmark());
            scrolls = 0;
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        counting.reset();
        EXPECT_EQ(committedNow(), stored);
        EXPECT_EQ(scrolls, c.scrolls);
        for (size_t i = 0; i < views.size(); ++i) {
            DataSet& ds = *views[i].first;
            const QString& col = views[i].second;
            SCOPED_TRACE(col.toStdString());
            EXPECT_EQ(ds.state(), DataSet::State::Browse);
            EXPECT_EQ(column(ds, col), rows[i]);
            EXPECT_EQ(ds.bookmark(), c.cursor == Cursor::AsBefore ? before[i] : atRollback[i]);
            EXPECT_EQ(ds.value(col).toString(), rows[i].at(ds.currentPosition()));
        }
    }
}

TEST_F(TransactionTest, CommitMakesEveryTableVisibleToAnotherConnection) {
    auto p = people();
    auto d = days();
    auto m = meals();
    {
        Transaction work(connection);
        insertRow(*p, "Name", "Cy");
        insertRow(*d, "Note", "three");
        m->first();
        m->remove();
        EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
        work.commit();
    }
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob", "Cy"}));
    EXPECT_EQ(committed("PersonDay", "Note"), QStringList({"one", "two", "three"}));
    EXPECT_EQ(committed("meals", "Food"), QStringList({"Bread"}));
    EXPECT_FALSE(connection.inTransaction());
}

TEST_F(TransactionTest, ACommitWhoseJournalIsLargerThanOneWriteOfTheFileLayerIsSaved) {
    // The rows as they were go to the journal: here far more than SQLite's layer writes in one call.
    const QString large(300 * 1024, QLatin1Char('x'));
    std::vector<std::unique_ptr<Table>> notes;
    for (const char* name : {"notes1", "notes2"}) {
        Connection::createTable(dir.path(), TableDef{QString::fromLatin1(name),
                                                     {{"Key", FieldType::AutoInc}, {"Text", FieldType::Memo}},
                                                     {{"IDX_KEY", {"Key"}, true}}});
        auto t = std::make_unique<Table>(connection, QString::fromLatin1(name));
        t->setTableName(QString::fromLatin1(name));
        t->open();
        insertRow(*t, "Text", large);
        notes.push_back(std::move(t));
    }
    {
        Transaction work(connection);
        for (auto& t : notes) editRow(*t, "Text", "short");
        work.commit();
    }
    EXPECT_EQ(committed("notes1", "Text"), QStringList({"short"}));
    EXPECT_EQ(committed("notes2", "Text"), QStringList({"short"}));
    EXPECT_FALSE(connection.inTransaction());
}

// A row a transaction across files inserts gives its commit the hash of what SQLite stored,
// worked out from the values it bound, so that the commit need not read it back: for every kind
// of column and the values SQLite turns into something else (a NaN, -0, a whole number in a REAL
// column, text in a numeric one), the hash is SQLite's own. A row changed again after its insert
// is read back.
TEST_F(TransactionTest, RowsInsertedAcrossFilesAreHashedAsSqliteStoresThem) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QDir(dir.path()).filePath("kinds.adt").toUtf8().constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(
                      db,
                      "PRAGMA journal_mode=WAL; CREATE TABLE kinds (Key INTEGER PRIMARY KEY, r REAL, i INT, "
                      "d DATE, stamp DATETIME, yes BOOLEAN, n NUMERIC, x, t VARCHAR(10), b BLOB, m MEMO)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Table kinds(connection, "Kinds");
    kinds.setTableName("kinds");
    kinds.open();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        QVariant r, i, d, stamp, yes, n, x, t, b, m;
    };
    const std::vector<Row> rows = {
        {0.0, 0, QDate(2024, 1, 5), QDateTime(QDate(2024, 1, 5), QTime(7, 30)), true, "abc", "text", "Ann",
         QByteArray("\0\1", 2), "2024-01-05"},
        {-0.0, -5, QDate(), QVariant(), false, "", "", "", QByteArray(), ""},
        {3.0, -2147483647 - 1, QDate(1, 1, 1), QVariant(), QVariant(), " 7 ", "12", "12", QByteArray("x"),
         "1e5"},
        {2.5, QVariant(), QVariant(), QVariant(), QVariant(), "12", 4.5, QVariant(), QVariant(), "-"},
        {1e300, 7, QDate(9999, 12, 31), QVariant(), true, "1-2", "x", "y", QVariant(), "e"},
        {inf, 8, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "3 4"},
        {-inf, 9, QVariant(), QVariant(), QVariant(), "+1", QVariant(), QVariant(), QVariant(), QVariant()},
        {std::nan(""), 10, QVariant(), QVariant(), QVariant(), "ab", QVariant(), QVariant(), QVariant(),
         QVariant()},
        {9.3e18, 11, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
        {QVariant(), 12, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
    };
    const UndoLog::HashCounts before = UndoLog::hashCounts();
    {
        Transaction work(connection);
        for (const Row& row : rows) {
            kinds.append();
            const std::pair<const char*, const QVariant*> values[] = {
                {"r", &row.r}, {"i", &row.i}, {"d", &row.d}, {"stamp", &row.stamp}, {"yes", &row.yes},
                {"n", &row.n}, {"x", &row.x}, {"t", &row.t}, {"b", &row.b},         {"m", &row.m}};
            for (const auto& [name, value] : values)
                if (value->isValid()) kinds.setValue(name, *value);
            kinds.post();
        }
        // Changed again after its insert: its first hash no longer holds.
        ASSERT_TRUE(kinds.locate("i", 7));
        editRow(kinds, "t", "changed");
        // The kinds file joined first, so it is not the last to commit: its rows are captured.
        auto p = people();
        insertRow(*p, "Name", "Cy");
        work.commit();
    }
    const UndoLog::HashCounts after = UndoLog::hashCounts();
    EXPECT_EQ(after.wrong, before.wrong);
    // Every row but the changed one and those whose text SQLite might read as a number.
    EXPECT_EQ(after.noted - before.noted, 5);
    EXPECT_EQ(committed("kinds", "t").size(), int(rows.size()));
}

TEST_F(TransactionTest, ABatchInsideATransactionDoesNotCommitEarly) {
    auto p = people();
    Transaction work(connection);
    {
        ControlsGuard batch(*p);
        insertRow(*p, "Name", "Cy");
    }
    p->enableControls(); // an unpaired enable changes nothing either
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
    connection.commitPending();
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
    work.commit();
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob", "Cy"}));
}

TEST_F(TransactionTest, AJoinedTransactionRollsBackWithTheOuterOne) {
    auto p = people();
    auto m = meals();
    {
        Transaction outer(connection);
        insertRow(*p, "Name", "Cy");
        {
            Transaction inner(connection);
            EXPECT_TRUE(inner.joined());
            insertRow(*m, "Food", "Cake");
            inner.commit();
        }
        EXPECT_EQ(committed("meals", "Food"), QStringList({"Apple", "Bread"}));
    }
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(committed("meals", "Food"), QStringList({"Apple", "Bread"}));
    EXPECT_EQ(column(*m, "Food"), QStringList({"Apple", "Bread"}));
}

TEST_F(TransactionTest, AFileLockedByAnotherProgramFailsBeforeAnyWrite) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(connection.tableFile("meals").toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    connection.setBusyTimeout(50);
    auto p = people();
    auto m = meals();
    try {
        Transaction work(connection);
        insertRow(*p, "Name", "Cy");
        insertRow(*m, "Food", "Cake");
        FAIL() << "wrote to a locked table";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
        EXPECT_TRUE(e.message().contains("meals")) << e.what();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(column(*p, "Name"), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(committed("meals", "Food"), QStringList({"Apple", "Bread"}));
}

namespace {

// Every row of a table file as another program reads it, and whether the file passes SQLite's
// integrity check. The counters of AUTOINCREMENT are left out (an undo never lowers them: see
// counters()), and so are the records of commits across files.
QStringList fileContents(const QString& path, bool* intact = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList rows;
    auto each = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    QStringList tables;
    each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT IN ('sqlite_sequence', 'pelmo_commits') "
         "ORDER BY name",
         [&](sqlite3_stmt* st) { tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
    for (const QString& table : tables)
        each(QStringLiteral("SELECT '%1', rowid, * FROM \"%1\" ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            rows << values.join(u'|');
        });
    if (intact) {
        *intact = false;
        each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
            *intact = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
        });
    }
    sqlite3_close(db);
    return rows;
}

// The table files of one folder, with their logs, copied into another.
void copyFolder(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList({"*.adt", "*.adt-wal"}, QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// The counter of each AUTOINCREMENT table of the three files.
std::vector<long long> counters(const Connection& c) {
    std::vector<long long> out;
    for (const char* table : {"Person", "PersonDay", "meals"}) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(c.tableFile(table).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence", -1, &st, nullptr);
        out.push_back(sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    return out;
}

// The three files as other programs read them.
std::vector<QStringList> everyFile(const Connection& c, bool* intact = nullptr) {
    std::vector<QStringList> files;
    bool all = true;
    for (const char* table : {"Person", "PersonDay", "meals"}) {
        bool one = true;
        files.push_back(fileContents(c.tableFile(table), &one));
        all = all && one;
    }
    if (intact) *intact = all;
    return files;
}

// One transaction over the three files: a new person with a day and two meals, a changed day and a
// removed meal. Rows are written in the opposite order to the one the commit takes.
void changeEveryFile(Connection& connection) {
    Table p(connection, "P");
    p.setTableName("person");
    p.open();
    Table d(connection, "D");
    d.setTableName("personday");
    d.open();
    Table m(connection, "M");
    m.setTableName("meals");
    m.open();
    Transaction work(connection);
    m.first();
    m.remove();
    for (const char* food : {"Cake", "Dates"}) {
        m.append();
        m.setValue("DayKey", 7);
        m.setValue("Food", food);
        m.post();
    }
    d.first();
    editRow(d, "Note", "changed");
    insertRow(d, "Note", "three");
    insertRow(p, "Name", "Cy");
    work.commit();
}

} // namespace

// A file that refuses its commit stands in for every failure at that point: whatever the files
// before it committed is taken back, so that no file is changed.
TEST_F(TransactionTest, ACommitRefusedAtItsSecondOrLastFileLeavesNoFileChanged) {
    struct Hook {
        QString table;
        QStringList* order;
        int refuseAt;
        static int onCommit(void* self) {
            auto* hook = static_cast<Hook*>(self);
            *hook->order << hook->table;
            return hook->order->size() == hook->refuseAt ? 1 : 0; // nonzero turns the COMMIT into a rollback
        }
    };
    const std::vector<QStringList> before = everyFile(connection);
    std::vector<long long> keys = counters(connection);
    for (const int refuseAt : {2, 3}) {
        SCOPED_TRACE(refuseAt);
        QStringList order;
        Hook hooks[] = {{"Person", &order, refuseAt}, {"PersonDay", &order, refuseAt}, {"meals", &order, refuseAt}};
        auto p = people();
        auto d = days();
        auto m = meals();
        for (Hook& h : hooks) sqlite3_commit_hook(connection.file(h.table)->db(), &Hook::onCommit, &h);
        try {
            changeEveryFile(connection);
            ADD_FAILURE() << "the refused commit went through";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(order.last())) << e.what();
        }
        for (Hook& h : hooks) sqlite3_commit_hook(connection.file(h.table)->db(), nullptr, nullptr);
        // Without master links open, the files commit in the order they joined.
        EXPECT_EQ(order, (QStringList{"meals", "PersonDay", "Person"}.mid(0, refuseAt)));
        bool intact = false;
        EXPECT_EQ(everyFile(connection, &intact), before);
        EXPECT_TRUE(intact);
        // The keys the commit used are not handed out again.
        const std::vector<long long> now = counters(connection);
        for (size_t i = 0; i < now.size(); ++i) EXPECT_GE(now[i], keys[i]) << i;
        keys = now;
        EXPECT_FALSE(connection.hasUnfinishedCommit());
        EXPECT_EQ(column(*p, "Name"), QStringList({"Ann", "Bob"}));
        EXPECT_EQ(column(*m, "Food"), QStringList({"Apple", "Bread"}));
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
    }
    // Nothing is left over: the same change goes through.
    changeEveryFile(connection);
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob", "Cy"}));
    EXPECT_EQ(committed("meals", "Food"), QStringList({"Bread", "Cake", "Dates"}));
}

// A child process dies at a write of the commit: at each write from the journal's first to the
// last, so at every point between two files, and at some of the writes before. The next open of
// the folder finds each file with all of the transaction or none of it.
TEST_F(TransactionTest, ATransactionKilledAtAnyWriteIsWholeOrAbsentAtTheNextOpen) {
    const std::vector<QStringList> before = everyFile(connection);
    std::vector<QStringList> after;
    long long firstJournalWrite = 0, writes = 0;
    {
        // The same change in a copy of the folder shows where its writes go.
        QTemporaryDir copy;
        copyFolder(dir.path(), copy.path());
        db::test::FaultVfs faults;
        Connection other(copy.path());
        other.connect();
        faults.atWrite(0, {});
        changeEveryFile(other);
        after = everyFile(other);
        const std::vector<std::string> written = faults.written();
        writes = (long long)written.size();
        for (size_t i = 0; i < written.size() && !firstJournalWrite; ++i)
            if (QString::fromStdString(written[i]).endsWith(".journal")) firstJournalWrite = (long long)i + 1;
    }
    ASSERT_GT(firstJournalWrite, 0);
    // Forking a sanitized process is slow: the writes before the journal, where nothing has
    // committed yet, are sampled.
    std::vector<long long> killAt;
    for (long long n = 1; n < firstJournalWrite - 2; n += 4) killAt.push_back(n);
    for (long long n = std::max(1LL, firstJournalWrite - 2); n <= writes + 2; ++n) killAt.push_back(n);
    int killed = 0, brokenBetweenFiles = 0, partial = 0;
    for (const long long n : killAt) {
        SCOPED_TRACE(n);
        // Each kill on a copy of the folder as it was: an undo keeps the keys the cut-off commit
        // used, so a later run on the same folder would number its rows otherwise.
        QTemporaryDir work;
        copyFolder(dir.path(), work.path());
        const Connection files(work.path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            db::test::FaultVfs faults;
            faults.atWrite(n, [](const char*) { ::raise(SIGKILL); });
            Connection c(work.path());
            try {
                c.connect();
                changeEveryFile(c);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(everyFile(files), after);
            break;
        }
        ASSERT_NE(n, killAt.back()) << "the commit took more writes than in the copy";
        ASSERT_TRUE(WIFSIGNALED(status));
        ++killed;
        // What the files hold before the next open: some of them changed, others not.
        const std::vector<QStringList> left = everyFile(files);
        if (left != before && left != after) ++brokenBetweenFiles;
        Connection next(work.path());
        next.connect();
        bool intact = false;
        const std::vector<QStringList> now = everyFile(next, &intact);
        EXPECT_TRUE(intact);
        EXPECT_TRUE(now == before || now == after);
        if (now != before && now != after) ++partial;
        EXPECT_TRUE(QDir(work.path()).entryList({"*.journal"}).isEmpty());
        if (now == after) break; // the commit was through before the kill
    }
    EXPECT_GT(killed, 5);
    EXPECT_GT(brokenBetweenFiles, 0) << "no kill fell between two files";
    std::cout << "kills: " << killed << ", left between two files: " << brokenBetweenFiles
              << ", partial after the next open: " << partial << "\n";
}

namespace {

// An import as the programs make one: a new person, a day of theirs and two meals of that day, each
// row pointing at the key its table gave the row before.
void importPerson(Connection& connection, const QString& name) {
    Table p(connection, "P");
    p.setTableName("person");
    p.open();
    Table d(connection, "D");
    d.setTableName("personday");
    d.open();
    Table m(connection, "M");
    m.setTableName("meals");
    m.open();
    Transaction work(connection);
    insertRow(p, "Name", name);
    d.append();
    d.setValue("PersonKey", p.fieldByName("Key").asInteger());
    d.setValue("Day", QDate(2024, 2, 1));
    d.setValue("Note", name);
    d.post();
    for (const char* food : {"Cake", "Dates"}) {
        m.append();
        m.setValue("DayKey", d.fieldByName("AutoIncKey").asInteger());
        m.setValue("Food", food);
        m.post();
    }
    work.commit();
}

// What a folder holds of the imports of one name.
struct Imported {
    int people = 0;
    int whole = 0;   // of them, those with exactly their one day and its two meals
    int orphans = 0; // meals whose day is not there, of anyone
};

Imported importedAs(const Connection& c, const QString& name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(c.tableFile("Person").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* table : {"PersonDay", "meals"})
        sqlite3_exec(db, QStringLiteral("ATTACH '%1' AS %2").arg(c.tableFile(table), table).toUtf8().constData(), nullptr,
                     nullptr, nullptr);
    const auto count = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const QByteArray bound = name.toUtf8();
        if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_text(st, 1, bound.constData(), -1, SQLITE_TRANSIENT);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    Imported out;
    out.people = count("SELECT count(*) FROM Person WHERE Name = ?");
    out.whole = count("SELECT count(*) FROM Person p WHERE Name = ? "
                      "AND (SELECT count(*) FROM PersonDay.PersonDay d WHERE d.PersonKey = p.Key) = 1 "
                      "AND (SELECT count(*) FROM meals.meals m JOIN PersonDay.PersonDay d ON m.DayKey = d.AutoIncKey "
                      "     WHERE d.PersonKey = p.Key) = 2");
    out.orphans = count("SELECT count(*) FROM meals.meals WHERE DayKey NOT IN (SELECT AutoIncKey FROM PersonDay.PersonDay)");
    sqlite3_close(db);
    return out;
}

// What the next start finds of Cy's import, checked as every kill must leave it: each file intact, no
// journal left, the import whole wherever it is there, and no meal without its day.
Imported afterNextStart(const Connection& next, const QString& folder) {
    bool intact = false;
    everyFile(next, &intact);
    EXPECT_TRUE(intact);
    EXPECT_TRUE(QDir(folder).entryList({"*.journal"}).isEmpty());
    const Imported now = importedAs(next, "Cy");
    EXPECT_EQ(now.whole, now.people);
    EXPECT_EQ(now.orphans, 0);
    return now;
}

using Step = db::test::FaultVfs::Step;
using StepAt = db::test::FaultVfs::StepAt;

// The steps on disk `work` takes on a copy of `folder`.
std::vector<StepAt> stepsOf(const QString& folder, const std::function<void(Connection&)>& work) {
    QTemporaryDir copy;
    copyFolder(folder, copy.path());
    db::test::FaultVfs faults;
    Connection c(copy.path());
    c.connect();
    faults.atStep(0, {});
    work(c);
    return faults.steps();
}

// Runs `work` on `folder` in a child process that dies at its `n`-th step on disk; whether it died.
bool killedAtStep(const QString& folder, long long n, const std::function<void(Connection&)>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        db::test::FaultVfs faults;
        Connection c(folder);
        try {
            c.connect();
            faults.atStep(n, [](Step, const char*) { ::raise(SIGKILL); });
            work(c);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

const char* stepName(Step step) {
    switch (step) {
    case Step::Write: return "write to ";
    case Step::Sync: return "sync of ";
    case Step::Delete: return "before deleting ";
    case Step::Deleted: return "after deleting ";
    }
    return "";
}

// The first step of the commit across files: the journal's first write.
size_t journalStart(const std::vector<StepAt>& steps) {
    for (size_t i = 0; i < steps.size(); ++i)
        if (QString::fromStdString(steps[i].path).endsWith(".journal")) return i;
    return steps.size();
}

} // namespace

// A kill at every step of the commit phase: each write of each file's commit (so after each file's
// COMMIT, as the next one begins), each sync of a file's log, and before and after the journal's
// removal. The next open finds all of the import or none of it, every file intact, and importing
// again adds exactly one more copy: no key of the cut-off import is handed out a second time.
TEST_F(TransactionTest, AnImportKilledAtAnyStepOfItsCommitIsWholeOrAbsentAndImportsOnceMore) {
    QTemporaryDir pristine;
    copyFolder(dir.path(), pristine.path());
    const auto import = [](Connection& c) { importPerson(c, "Cy"); };
    const std::vector<StepAt> steps = stepsOf(pristine.path(), import);
    const size_t first = journalStart(steps);
    ASSERT_LT(first, steps.size());
    int whole = 0, none = 0;
    for (size_t n = first + 1; n <= steps.size(); ++n) {
        const StepAt& at = steps[n - 1];
        SCOPED_TRACE(stepName(at.step) + QFileInfo(QString::fromStdString(at.path)).fileName().toStdString());
        QTemporaryDir work;
        copyFolder(pristine.path(), work.path());
        ASSERT_TRUE(killedAtStep(work.path(), (long long)n, import));
        Connection next(work.path());
        next.connect();
        const Imported now = afterNextStart(next, work.path());
        EXPECT_LE(now.people, 1);
        (now.people == 1 ? whole : none)++;
        importPerson(next, "Cy");
        const Imported again = importedAs(next, "Cy");
        EXPECT_EQ(again.people, now.people + 1);
        EXPECT_EQ(again.whole, again.people);
        EXPECT_EQ(again.orphans, 0);
    }
    // Kills before the last file's commit leave nothing; after it, everything.
    EXPECT_GT(whole, 0);
    EXPECT_GT(none, 0);
    std::cout << "kills in the commit: " << whole + none << ", whole after the next open: " << whole
              << ", none: " << none << "\n";
}

// Recovery takes the record in the last file to commit as proof that every file committed. After
// a power cut that proof holds only if every other file's commit reached the disk before the last
// file's commit began.
TEST_F(TransactionTest, EveryOtherFilesCommitIsOnDiskBeforeTheLastFileCommits) {
    const std::vector<StepAt> steps = stepsOf(dir.path(), [](Connection& c) { importPerson(c, "Cy"); });
    const size_t first = journalStart(steps);
    ASSERT_LT(first, steps.size());
    const auto isLog = [](const StepAt& at) { return QString::fromStdString(at.path).endsWith("-wal"); };
    std::string lastFile;
    for (size_t i = first; i < steps.size(); ++i)
        if (steps[i].step == Step::Write && isLog(steps[i])) lastFile = steps[i].path;
    ASSERT_FALSE(lastFile.empty());
    size_t lastCommit = first;
    while (steps[lastCommit].step != Step::Write || steps[lastCommit].path != lastFile) ++lastCommit;
    std::map<std::string, size_t> lastWrite;
    for (size_t i = first; i < lastCommit; ++i)
        if (steps[i].step == Step::Write && isLog(steps[i])) lastWrite[steps[i].path] = i;
    ASSERT_FALSE(lastWrite.empty());
    for (const auto& [file, written] : lastWrite) {
        SCOPED_TRACE(file);
        bool synced = false;
        for (size_t i = written + 1; i < lastCommit; ++i) synced = synced || (steps[i].step == Step::Sync && steps[i].path == file);
        EXPECT_TRUE(synced);
    }
}

namespace {

// A transaction over two files that adds two persons and renames one, and adds a day; the person
// file commits first.
void addAndRename(Connection& connection) {
    Table p(connection, "P");
    p.setTableName("person");
    p.open();
    Table d(connection, "D");
    d.setTableName("personday");
    d.open();
    Transaction work(connection);
    insertRow(p, "Name", "Cy");
    insertRow(p, "Name", "Cy2");
    ASSERT_TRUE(p.locate("Name", "Bob"));
    editRow(p, "Name", "Robert");
    insertRow(d, "Note", "cut off");
    work.commit();
}

// Kills addAndRename in `folder` once the person file has committed and before the day file does.
void killBetweenTheFiles(const QString& folder) {
    const std::vector<StepAt> steps = stepsOf(folder, addAndRename);
    size_t n = journalStart(steps);
    while (n < steps.size() && !QString::fromStdString(steps[n].path).contains("PersonDay.adt")) ++n;
    ASSERT_LT(n, steps.size());
    ASSERT_TRUE(killedAtStep(folder, (long long)n + 1, addAndRename));
}

} // namespace

// Another program writes to both files between the crash and the next open: to the one the cut-off
// transaction had committed (a new row, and a change to one of the cut-off rows) and to the one it
// had not (a new day, with the key the cut-off day had taken). The undo takes back only the
// cut-off transaction's own rows, where they are as it left them.
TEST_F(TransactionTest, RowsAnotherProgramWroteAfterTheCrashStayThroughTheUndo) {
    killBetweenTheFiles(dir.path());
    ASSERT_EQ(committed("Person", "Name"), QStringList({"Ann", "Robert", "Cy", "Cy2"}));
    ASSERT_FALSE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
    // The fixture's connection is the other program, running all along.
    addDay(1, QDate(2024, 1, 3), "other's");
    {
        auto p = people();
        ASSERT_TRUE(p->locate("Name", "Cy"));
        editRow(*p, "Name", "Cyrus");
        insertRow(*p, "Name", "Dee");
    }
    Connection next(dir.path());
    next.connect();
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob", "Cyrus", "Dee"}));
    EXPECT_EQ(committed("PersonDay", "Note"), QStringList({"one", "two", "other's"}));
    bool intact = false;
    everyFile(next, &intact);
    EXPECT_TRUE(intact);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
}

// The undo at the next open meets another program's write lock on a file it must take back: it
// says what it takes back and what it waits for, and finishes once the lock is gone. Without
// anyone to ask it stops with that reason, and the journal stays for the next open.
TEST_F(TransactionTest, AnUndoThatMeetsAnotherProgramsWriteLockSaysWhyItWaitsAndFinishes) {
    killBetweenTheFiles(dir.path());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(connection.tableFile("Person").toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Connection next(dir.path());
        next.setBusyTimeout(50);
        try {
            next.connect();
            ADD_FAILURE() << "undid a file another program holds";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("Person.adt")) << e.what();
            EXPECT_TRUE(e.message().contains("in use by another program")) << e.what();
        }
        EXPECT_FALSE(next.connected());
    }
    EXPECT_FALSE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
    QStringList asked;
    Connection next(dir.path());
    next.setBusyTimeout(50);
    next.setWaitForWriter([&](const QString& message) {
        asked << message;
        if (asked.size() == 2) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return true;
    });
    next.connect();
    sqlite3_close(other);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains("taken back from Person")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("The table Person is in use by another program")) << asked[0].toStdString();
    EXPECT_EQ(committed("Person", "Name"), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(committed("PersonDay", "Note"), QStringList({"one", "two"}));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.journal"}).isEmpty());
}

namespace {

// A commit in a child process held at a point of its commit while the test acts as another
// program; told to go on, it finishes, or with `dieBetweenFiles` dies once a file has committed,
// as the last one begins. Each step on disk is looked at as it comes: the journal's first write
// is the commit's first step; the logs of the files before the last are synced once they have
// committed, before the last file commits (a write to another log after that sync).
class HeldCommit {
public:
    // NthStep: the `n`-th step on disk from the journal's first write (1) on.
    enum class At { JournalStart, FirstFileCommitted, NthStep };
    HeldCommit(const QString& folder, At at, bool dieBetweenFiles,
               const std::function<void(Connection&)>& work, int n = 0) {
        if (::pipe(up_) != 0 || ::pipe(down_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(up_[0]);
            ::close(down_[1]);
            db::test::FaultVfs faults;
            Connection c(folder);
            bool journal = false, held = false;
            int steps = 0;
            bool through = false; // the journal is gone: what follows is the closing of the files
            std::string firstLog;
            std::mutex seen;
            // Says where it stands, one line, and waits to be told to go on.
            const auto hold = [&](Step step, const QString& file) {
                const QByteArray where = ((through ? "after the commit, " : "") + std::string(stepName(step)) +
                                          QFileInfo(file).fileName().toStdString() + "\n")
                                             .c_str();
                char b;
                if (::write(up_[1], where.constData(), size_t(where.size())) != where.size() ||
                    ::read(down_[0], &b, 1) != 1)
                    ::_exit(3);
            };
            try {
                c.connect();
                faults.watchSteps([&](Step step, const char* path) {
                    const QString file = QString::fromUtf8(path);
                    const bool log = file.endsWith("-wal");
                    bool holdHere = false;
                    {
                        std::lock_guard<std::mutex> lock(seen);
                        if (file.endsWith(".journal") && step == Step::Write && !journal) {
                            journal = true;
                            holdHere = at == At::JournalStart;
                        }
                        if (journal && ++steps == n && at == At::NthStep) holdHere = true;
                        if (file.endsWith(".journal") && step == Step::Deleted) through = true;
                        if (journal && log && step == Step::Sync && firstLog.empty()) {
                            firstLog = path;
                            holdHere = holdHere || at == At::FirstFileCommitted;
                        } else if (held && dieBetweenFiles && log && step == Step::Write &&
                                   !firstLog.empty() && firstLog != path) {
                            ::raise(SIGKILL);
                        }
                        held = held || holdHere;
                    }
                    if (holdHere) hold(step, file);
                });
                work(c);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(held ? 0 : 4);
        }
        ::close(up_[1]);
        ::close(down_[0]);
    }
    ~HeldCommit() {
        if (child_ > 0 && !ended_) finish();
        ::close(up_[0]);
        ::close(down_[1]);
    }
    // Waits until the commit stands at its point; false when it ended without reaching it.
    bool held() {
        where_.clear();
        for (char b = 0; child_ > 0 && ::read(up_[0], &b, 1) == 1;) {
            if (b == '\n') return true;
            where_ += b;
        }
        return false;
    }
    // The step it stands at, as "write to meals.adt-wal"; once the journal is gone, as
    // "after the commit, write to meals.adt".
    const std::string& where() const { return where_; }
    // Lets it go on and waits for its end: its exit status as waitpid gives it.
    int finish() {
        // A child that has ended already reads nothing: the write fails instead of ending the test.
        ::signal(SIGPIPE, SIG_IGN);
        const char b = 'g';
        [[maybe_unused]] const ssize_t sent = ::write(down_[1], &b, 1);
        int status = 0;
        ::waitpid(child_, &status, 0);
        ended_ = true;
        return status;
    }

private:
    int up_[2] = {-1, -1}, down_[2] = {-1, -1};
    std::string where_;
    pid_t child_ = -1;
    bool ended_ = false;
};

} // namespace

// Another program starts on the folder while an import commits: after its files but the last have
// committed (the last not yet), and between the journal's creation and its header, when the journal
// holds nothing yet. The start leaves the journal to its program: the import ends whole, and where
// its program dies after all, the next start still finds the journal and takes the import back.
TEST_F(TransactionTest, AnotherProgramsStartLeavesARunningCommitsJournalToIt) {
    QTemporaryDir pristine;
    copyFolder(dir.path(), pristine.path());
    const auto import = [](Connection& c) { importPerson(c, "Cy"); };
    using At = HeldCommit::At;
    struct Case {
        const char* name;
        At at;
        bool dies; // killed as the last file begins its commit, once it goes on
    };
    const Case cases[] = {
        {"after every file but the last has committed", At::FirstFileCommitted, false},
        {"before the journal's first byte", At::JournalStart, false},
        {"before the journal's first byte, then killed between two files", At::JournalStart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        copyFolder(pristine.path(), work.path());
        HeldCommit commit(work.path(), c.at, c.dies, import);
        ASSERT_TRUE(commit.held());
        {
            Connection other(work.path());
            other.connect();
        }
        EXPECT_EQ(QDir(work.path()).entryList({"*.journal"}).size(), 1);
        const int status = commit.finish();
        EXPECT_EQ(c.dies, WIFSIGNALED(status));
        if (!c.dies) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        Connection next(work.path());
        next.connect();
        const Imported now = afterNextStart(next, work.path());
        EXPECT_EQ(now.people, c.dies ? 0 : 1);
    }
}

// Another program starts and reads every table at each step of an import's commit, as a program
// that opens its tables does: it opens them at once, as reading takes no lock a commit holds. Once
// the commit is through, the importer closes its tables, and the last program to close a table
// writes its log into it under a lock that keeps readers out: an open held there by that table says
// the table is busy, and nothing else. Every import goes on to its end, whole.
TEST_F(TransactionTest, AProgramStartingAtAnyStepOfAnotherProgramsCommitReadsAndLeavesItWhole) {
    QTemporaryDir pristine;
    copyFolder(dir.path(), pristine.path());
    const auto import = [](Connection& c) { importPerson(c, "Cy"); };
    int inCommit = 0, closing = 0;
    for (int n = 1;; ++n) {
        QTemporaryDir work;
        copyFolder(pristine.path(), work.path());
        HeldCommit commit(work.path(), HeldCommit::At::NthStep, false, import, n);
        if (!commit.held()) break; // the import has fewer steps
        const QString where = QString::fromStdString(commit.where());
        SCOPED_TRACE(commit.where());
        const bool through = where.startsWith("after the commit, ");
        (through ? closing : inCommit)++;
        QElapsedTimer clock;
        clock.start();
        {
            Connection other(work.path());
            other.setBusyTimeout(300);
            other.connect();
            for (const char* name : {"person", "personday", "meals"}) {
                Table t(other, name);
                t.setTableName(name);
                try {
                    t.open();
                    EXPECT_GE(t.recordCount(), 2) << name;
                } catch (const BusyError& e) {
                    EXPECT_TRUE(through && where.contains(QString(name) + ".adt", Qt::CaseInsensitive)) << e.what();
                }
            }
        }
        EXPECT_LT(clock.elapsed(), 2000);
        const int status = commit.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import ended with " << status;
        Connection next(work.path());
        next.connect();
        EXPECT_EQ(afterNextStart(next, work.path()).people, 1);
    }
    // The files' logs are prepared and synced on threads of their own, and the closing checkpoints
    // follow whoever closes a table last, so how many steps a run takes, and on which side of the
    // journal's end they fall, differs from run to run (20 to 43 and 6 to 21 seen): these only make
    // sure that both sides were walked.
    EXPECT_GE(inCommit, 15);
    EXPECT_GE(closing, 4);
}

namespace {

// The POSIX locks (SQLite's) this process holds on a file, as the system lists them: "READ 128 128"
// and the like, sorted, each once. The system writes /proc/locks a page per read and walks its list
// anew for each page, so a lock another program lets go meanwhile moves every later line up and
// one of them falls between two pages: a line of this process is missing from one reading now and
// then while other programs take and give up locks. Nothing here changes this process's locks while
// they are read, and a reading leaves lines out but never makes one up, so what every reading found,
// over readings until one finds nothing new, is what the process holds.
QStringList ownLocksOn(const QString& path) {
    struct stat info {};
    if (::stat(path.toUtf8().constData(), &info) != 0) return {QStringLiteral("no file")};
    const QString pid = QString::number(::getpid());
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(info.st_ino);
    QStringList out;
    for (int unchanged = 0; unchanged < 3;) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly)) return {QStringLiteral("no /proc/locks")};
        const qsizetype before = out.size();
        for (const QByteArray& line : locks.readAll().split('\n')) {
            // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
            const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
            if (f.size() >= 8 && f[1] == "POSIX" && f[4] == pid && f[5] == file) out << f[3] + u' ' + f[6] + u' ' + f[7];
        }
        out.sort();
        out.removeDuplicates();
        unchanged = out.size() == before ? unchanged + 1 : 0;
    }
    return out;
}

} // namespace

// The system gives up every POSIX lock a process holds on a file when the process closes any one
// descriptor of that file, and SQLite's locks on a table and its log index are such locks: without
// them another program takes the index for unused and builds it anew under the running one. Each
// thing the table layer does beside an open connection, with that connection reading and inside a
// commit, leaves the connection's locks as they were.
TEST_F(TransactionTest, WhatTheLayerDoesBesideAnOpenConnectionLeavesItsLocksAsTheyWere) {
    const QString file = connection.tableFile("meals");
    const auto secondProgramPart = [&] {
        Connection other(dir.path());
        other.connect();
        Table t(other, "T");
        t.setTableName("meals");
        t.open();
        EXPECT_GE(t.recordCount(), 2);
    };
    const auto queryOverTables = [&] {
        Query q(connection, "q");
        q.setSql({"select Food, Note from meals join personday on DayKey = AutoIncKey"});
        q.open();
        q.close();
    };
    const auto refusedExclusive = [&] {
        Connection other(dir.path());
        other.connect();
        Table t(other, "T");
        t.setTableName("meals");
        t.setExclusive(true);
        EXPECT_THROW(t.open(), Error);
    };
    const auto packAnother = [&] { packTableFile(connection.tableFile("Person")); };
    const auto logWriteback = [&] { startLogWriteback(file); };
    struct Operation {
        const char* name;
        std::function<void()> run;
        bool inCommit; // a query over the tables cannot read what a transaction holds
    };
    const Operation operations[] = {
        {"another connection opens the table, reads and closes", secondProgramPart, true},
        {"a query attaches the table and lets it go", queryOverTables, false},
        {"an exclusive open is refused", refusedExclusive, true},
        {"another table is packed", packAnother, true},
        {"the log is sent on to the disk", logWriteback, true},
    };
    for (const bool inCommit : {false, true}) {
        for (const Operation& op : operations) {
            if (inCommit && !op.inCommit) continue;
            SCOPED_TRACE(std::string(op.name) + (inCommit ? ", inside a commit" : ", while reading"));
            auto m = meals();
            std::optional<Transaction> work;
            std::shared_ptr<void> reading;
            Statement* read = nullptr;
            if (inCommit) {
                work.emplace(connection);
                insertRow(*m, "Food", "Cake");
            } else {
                // A read that stays open until the hold goes, as a view's walk holds one.
                auto file = connection.file("meals");
                reading = file->holdReading();
                read = &file->statement("SELECT count(*) FROM meals");
                ASSERT_TRUE(read->step());
            }
            const QStringList table = ownLocksOn(file), index = ownLocksOn(file + "-shm");
            ASSERT_FALSE(index.isEmpty());
            op.run();
            EXPECT_EQ(ownLocksOn(file), table);
            EXPECT_EQ(ownLocksOn(file + "-shm"), index);
            if (read) read->reset();
        }
    }
}

// A journal that holds nothing yet, with its lock free, is one whose program has just created it
// or one whose program died before writing it: it stays while that program may run, and goes
// once it cannot.
TEST_F(TransactionTest, AnEmptyJournalStaysWhileItsProgramMayRun) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const QString running = dir.filePath(QStringLiteral("commit-%1-1a2b.journal").arg(::getpid()));
    const QString ended = dir.filePath(QStringLiteral("commit-%1-3c4d.journal").arg(gone));
    for (const QString& path : {running, ended}) {
        QFile journal(path);
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    Connection next(dir.path());
    next.connect();
    EXPECT_TRUE(QFile::exists(running));
    EXPECT_FALSE(QFile::exists(ended));
    QFile::remove(running);
}

TEST_F(TransactionTest, ABatchLeftByAnExceptionRollsBackAndOneThatCatchesCommits) {
    // The third row breaks the unique index of (day, food).
    auto addThree = [](DataSet& m) {
        for (const char* food : {"Cake", "Dates", "Apple"}) {
            m.append();
            m.setValue("DayKey", 1);
            m.setValue("Food", food);
            m.post();
        }
    };
    struct Case {
        const char* name;
        bool inTransaction;
        bool caughtInside;
        QStringList stored;
    };
    const Case cases[] = {
        {"batch left by the error", false, false, {"Apple", "Bread"}},
        {"transaction left by the error", true, false, {"Apple", "Bread"}},
        {"batch that handles the error", false, true, {"Apple", "Bread", "Cake", "Dates"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = meals();
        try {
            std::optional<Transaction> work;
            if (c.inTransaction) work.emplace(connection);
            ControlsGuard batch(*m);
            try {
                addThree(*m);
            } catch (const Error&) {
                m->cancel();
                if (!c.caughtInside) throw;
            }
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::KeyViolation);
        }
        EXPECT_EQ(committed("meals", "Food"), c.stored);
        EXPECT_EQ(column(*m, "Food"), c.stored);
        // Back to the two rows of the fixture.
        m.reset();
        auto clean = meals();
        while (clean->recordCount() > 2) {
            clean->last();
            clean->remove();
        }
    }
}

TEST_F(TransactionTest, AStatementOverSeveralTablesRefusesWhatATransactionHolds) {
    auto p = people();
    Transaction work(connection);
    insertRow(*p, "Name", "Cy");
    Query q(connection, "q");
    q.setSql({"select Name, Note from person join personday on Key = PersonKey"});
    EXPECT_THROW(q.open(), Error);
    Query write(connection, "w");
    write.setSql({"delete from meals where DayKey in (select AutoIncKey from personday)"});
    EXPECT_THROW(write.execSql(), Error);
    EXPECT_EQ(committed("meals", "Food"), QStringList({"Apple", "Bread"}));
}

TEST_F(TransactionTest, AnEmptyTableFileIsADamagedTableLeftAsItIs) {
    QFile empty(dir.filePath("Empty.adt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    Table t(connection, "Empty");
    t.setTableName("empty");
    try {
        t.open();
        FAIL() << "opened an empty file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Empty.adt")) << e.what();
    }
    EXPECT_FALSE(t.active());
    EXPECT_EQ(QFileInfo(empty.fileName()).size(), 0);
    EXPECT_FALSE(QFile::exists(empty.fileName() + "-wal"));
}

namespace {

using pelmo::test::SmallDisk;

TableDef bulkTable() {
    return TableDef{QStringLiteral("meals"),
                    {{"Key", FieldType::AutoInc}, {"Food", FieldType::Memo}},
                    {{"FOOD", {"Food"}}}};
}

void addRows(DataSet& t, int count, int size) {
    for (int i = 0; i < count; ++i) {
        t.append();
        t.setValue("Food", QStringLiteral("%1 ").arg(i) + QString(size, u'x'));
        t.post();
    }
}

#define SKIP_WITHOUT(disk)                                                                                            \
    if (!(disk).mounted()) GTEST_SKIP() << "no small tmpfs on this machine (" << (disk).why() << ")"

} // namespace

TEST(TransactionDiskFull, ABatchThatFillsTheDiskFailsToItsCallerAndLeavesNothing) {
    SmallDisk disk("2m");
    SKIP_WITHOUT(disk);
    Connection::createTable(disk.path(), bulkTable());
    Connection connection(disk.path());
    connection.connect();
    Table meals(connection, "Meals");
    meals.setTableName("meals");
    meals.open();
    addRows(meals, 2, 10);
    int written = 0;
    try {
        ControlsGuard batch(meals);
        for (; written < 100000; ++written) addRows(meals, 1, 200);
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("full", Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_LT(written, 100000);
    EXPECT_EQ(meals.state(), DataSet::State::Browse);
    EXPECT_EQ(meals.recordCount(), 2);
    // The program goes on: a small change still fits.
    addRows(meals, 1, 10);
    EXPECT_EQ(meals.recordCount(), 3);
}

TEST(TransactionDiskFull, ACommitThatFailsLeavesNothingAndReachesTheCaller) {
    enum class End { EnableControls, TransactionCommit, GuardScope };
    struct Case {
        const char* name;
        End end;
    };
    const Case cases[] = {
        {"enableControls", End::EnableControls},
        {"transaction commit", End::TransactionCommit},
        {"end of a guard's scope", End::GuardScope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk("2m");
        SKIP_WITHOUT(disk);
        Connection::createTable(disk.path(), bulkTable());
        Connection connection(disk.path());
        connection.connect();
        Table meals(connection, "Meals");
        meals.setTableName("meals");
        meals.open();
        addRows(meals, 2, 10);
        ASSERT_TRUE(disk.fill(16 * 1024));
        Recorder late;
        // The rows fit in SQLite's page cache: the statements succeed and only the commit needs the disk.
        QString error;
        try {
            switch (c.end) {
            case End::EnableControls:
                meals.disableControls();
                addRows(meals, 40, 2000);
                meals.enableControls();
                break;
            case End::TransactionCommit: {
                Transaction work(connection);
                addRows(meals, 40, 2000);
                work.commit();
                break;
            }
            case End::GuardScope: {
                ControlsGuard batch(meals);
                addRows(meals, 40, 2000);
                break;
            }
            }
        } catch (const Error& e) {
            error = e.message();
        }
        if (c.end == End::GuardScope) {
            ASSERT_EQ(late.messages.size(), 1);
            error = late.messages.first();
        }
        EXPECT_TRUE(error.contains("meals")) << error.toStdString();
        EXPECT_FALSE(meals.controlsDisabled());
        EXPECT_FALSE(connection.inTransaction());
        EXPECT_EQ(meals.recordCount(), 2);
        Connection other(disk.path());
        other.connect();
        Table again(other, "Again");
        again.setTableName("meals");
        again.open();
        EXPECT_EQ(again.recordCount(), 2);
    }
}

// On ext4 with 1 KiB blocks a page of a log's index (SQLite maps it into memory) can get a block
// for its last byte alone; where the disk has no blocks left for the rest, the first write to it
// ended the program with SIGBUS. A table whose log must be read into its index again (its
// program died) is opened on such a disk with a little less room left each time: it opens, or
// says the disk is full; the program goes on.
TEST(TransactionDiskFull, ATableOpenedOnANearlyFullDiskOpensOrSaysTheDiskIsFull) {
    SmallDisk disk("3m", SmallDisk::Kind::SmallBlocks);
    SKIP_WITHOUT(disk);
    // The table with rows in its log, as its program left it when it died.
    QTemporaryDir left;
    {
        QTemporaryDir source;
        Connection::createTable(source.path(), bulkTable());
        Connection connection(source.path());
        connection.connect();
        Table meals(connection, "Meals");
        meals.setTableName("meals");
        meals.open();
        for (int i = 0; i < 60; ++i)
            addRows(meals, 1, 300);
        for (const char* name : {"meals.adt", "meals.adt-wal"})
            ASSERT_TRUE(QFile::copy(QDir(source.path()).filePath(name), QDir(left.path()).filePath(name)));
    }
    ASSERT_GT(QFileInfo(QDir(left.path()).filePath("meals.adt-wal")).size(), 0);
    int opened = 0, full = 0;
    for (qint64 leave = 64 * 1024; leave >= 0; leave -= 2048) {
        SCOPED_TRACE(leave);
        for (const QString& name : QDir(disk.path()).entryList({"meals.*"}, QDir::Files))
            QFile::remove(QDir(disk.path()).filePath(name));
        disk.unfill();
        for (const char* name : {"meals.adt", "meals.adt-wal"})
            ASSERT_TRUE(QFile::copy(QDir(left.path()).filePath(name), QDir(disk.path()).filePath(name)));
        ASSERT_TRUE(disk.fill(leave));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                Connection c(disk.path());
                c.connect();
                Table meals(c, "Meals");
                meals.setTableName("meals");
                meals.open();
                ::_exit(meals.recordCount() == 60 ? 10 : 13);
            } catch (const Error& e) {
                ::_exit(e.message().contains("full", Qt::CaseInsensitive) ? 11 : 12);
            } catch (...) {
                ::_exit(14);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A crash under the sanitizers ends the child with their exit code instead of the signal.
        ASSERT_TRUE(WIFEXITED(status)) << "the open ended with signal " << WTERMSIG(status);
        ASSERT_TRUE(WEXITSTATUS(status) == 10 || WEXITSTATUS(status) == 11) << "exit " << WEXITSTATUS(status);
        (WEXITSTATUS(status) == 10 ? opened : full)++;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(full, 0);
    std::cout << "opened: " << opened << ", disk full: " << full << "\n";
}
