/*
 * Runs the table packer end to end on real tables in a temporary folder. Each test builds tables
 * through the table layer, runs `packTables` with a `RecordingView`, and checks four things: the
 * count returned, the exact order of what the view was told, the bytes of tables that must stay
 * untouched, and that no "*.packing*" file is left behind. To make tables "in use", some tests
 * hold them open through a second connection for the length of the pass. gtest builds a fresh
 * fixture, with its own folder, packer and view, for every test.
 */
#include "packer/table_packer.h"
#include "platform/db/error.h"
#include "platform/db/pack.h"
#include "platform/db/query.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using pelmo::packer::PackView;
using pelmo::packer::TablePacker;
using pelmo::packer::tableFiles;

namespace {

// The reason `whyNotPacked` gives for a table held open; the tests expect it after "table\r" in
// the stop message.
const QString InUse = "It is in use: close Pelmo146 and PelmoReports1, then pack again.";

// Everything a pass shows, in order, and the messages and statuses apart.
class RecordingView : public PackView {
public:
    // `log` keeps every call in order, e.g. "status Packing A.adt", so a test can compare the
    // whole sequence. `messages` and `statuses` keep just the texts. A `maximum` or `position` of
    // -1 means the bar was never set.
    QStringList log, messages, statuses;
    bool packing = false;
    int maximum = -1, position = -1;

    void showMessage(const QString& text) override {
        log << "message " + text;
        messages << text;
    }
    void setStatus(const QString& text) override {
        log << "status " + text;
        statuses << text;
    }
    void setPacking(bool on) override {
        log << (on ? "packing on" : "packing off");
        packing = on;
    }
    void setProgressMaximum(int value) override { maximum = value; }
    void setProgress(int value) override { position = value; }
    // The progress calls are not logged themselves, only captured; each repaint records what the
    // bar held at that moment. With three tables this gives "repaint 0/2", "repaint 1/2", "repaint
    // 2/2", so the maximum is one less than the table count.
    void processEvents() override { log << QStringLiteral("repaint %1/%2").arg(position).arg(maximum); }
    void passEnded(bool complete) override { log << (complete ? "ended complete" : "ended stopped"); }
};

// An unreadable or missing file gives an empty array, so it compares equal only to another empty
// result.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// For statements with no result set; each call builds and runs its own query on the given
// connection.
void run(db::Connection& connection, const QString& sql) {
    db::Query q(connection);
    q.setSql({sql});
    q.execSql();
}

// A data folder of tables made with the table layer: "Person" (rows numbered 1 to `people`, with
// an index on the name) and further small tables.
class PackerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Keys count up from 1 while the names count down: with rows = 3, keys 1, 2, 3 get names 'N2',
    // 'N1', 'N0'. The order of the name index therefore differs from key order, and a pack that
    // loses the index would show up in `namesIn`.
    void makeTable(const QString& name, int rows) {
        db::Connection::createTable(dir.path(), db::TableDef{name,
                                                             {{"Key", db::FieldType::AutoInc},
                                                              {"Name", db::FieldType::String, 20}},
                                                             {{"NAME", {"Name"}}}});
        db::Connection c(dir.path());
        c.connect();
        run(c, QStringLiteral("insert into %1 (Name) with recursive n(i) as (select 1 union all select i + 1 from n "
                              "where i < %2) select 'N' || (%2 - i) from n")
                   .arg(db::Connection::tableNameOf(name))
                   .arg(rows));
    }

    // Each table's names in the order of its name index.
    QStringList namesIn(const QString& table) {
        // Opens its own connection each time, so it reads the table as stored on disk rather than
        // through the packer's connection.
        db::Connection c(dir.path());
        c.connect();
        db::Table t(c);
        t.setTableName(table);
        t.setIndexName("NAME");
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next()) out << t.fieldByName("Name").asString();
        return out;
    }

    // A statement over two of the tables.
    QStringList queryResult() {
        // Integer division maps Person keys 40 to 839 onto Days keys 1 to 20; lower keys match no
        // day. The result therefore depends on both tables' keys surviving the pack.
        db::Connection c(dir.path());
        c.connect();
        db::Query q(c);
        q.setSql({"select count(*) || ' ' || min(p.Name) as Line from Person p join Days d on d.Key = p.Key / 40",
                  "where p.Name like 'N1%'"});
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) out << q.fieldByName("Line").asString();
        return out;
    }

    QStringList leftovers() const {
        // Any file matching "*.packing*", hidden ones included, counts as a temporary the pass
        // failed to remove.
        return QDir(dir.path()).entryList({"*.packing*"}, QDir::Files | QDir::Hidden);
    }

    // Members are destroyed in reverse order, so the view and the packer's connection go before
    // the temporary folder is removed.
    QTemporaryDir dir;
    TablePacker packer;
    RecordingView view;
};

TEST_F(PackerTest, ThreeTablesArePackedWithTheirRowsIndexesAndQueriesKept) {
    makeTable("Person", 800);
    makeTable("Days", 20);
    makeTable("RBITEM.ADT", 5);
    // Gives one table an upper-case extension, so the pass must also find tables named ".ADT".
    ASSERT_TRUE(QFile::rename(path("RBITEM.adt"), path("RBITEM.ADT")));
    {
        db::Connection c(dir.path());
        c.connect();
        // Keeps only keys divisible by 5, 160 of the 800 rows, so packing has space to reclaim and
        // the file must shrink.
        run(c, "delete from Person where Key % 5 <> 0");
    }
    const QStringList people = namesIn("Person"), days = namesIn("Days"), items = namesIn("RBITEM");
    const QStringList query = queryResult();
    // Kept keys 40 to 800 give names N(800 - key). Those starting with "N1" are N10 and N15 plus
    // the twenty from N100 to N195, which makes 22. "N10" sorts before "N100", so it is the
    // minimum.
    ASSERT_EQ(query, QStringList({"22 N10"}));
    const qint64 size = QFileInfo(path("Person.adt")).size();
    // The listing order is captured because the pass packs in that order, and the expected log
    // below is built from it.
    const QStringList tables = tableFiles(dir.path());
    ASSERT_EQ(QSet<QString>(tables.begin(), tables.end()), QSet<QString>({"Person.adt", "Days.adt", "RBITEM.ADT"}));

    EXPECT_EQ(packer.packTables(dir.path(), view), 3);

    // A complete pass shows no message until the final count. Each table gets a status line and
    // then a repaint.
    QStringList expected{"status Connected", "packing on"};
    for (int i = 0; i < 3; ++i) expected << "status Packing " + tables[i] << QStringLiteral("repaint %1/2").arg(i);
    expected << "packing off"
             << "status Complete"
             << "message Packing and re-indexing of 3 files has completed"
             << "ended complete";
    EXPECT_EQ(view.log, expected);
    // After the pass the bar is back at 0, not left at the last table.
    EXPECT_EQ(view.position, 0);
    EXPECT_LT(QFileInfo(path("Person.adt")).size(), size);
    EXPECT_EQ(namesIn("Person"), people);
    EXPECT_EQ(namesIn("Days"), days);
    EXPECT_EQ(namesIn("RBITEM"), items);
    EXPECT_EQ(queryResult(), query);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(PackerTest, AnEmptyFolderSaysSoAndCompletesWithNoFiles) {
    // An empty folder returns 0 yet still ends as complete, after saying no files were found.
    EXPECT_EQ(packer.packTables(dir.path(), view), 0);
    EXPECT_EQ(view.messages,
              QStringList({"No files were found. Exiting now.", "Packing and re-indexing of 0 files has completed"}));
    EXPECT_EQ(view.statuses.last(), "Complete");
    EXPECT_FALSE(view.packing);
}

// A table in use stops the pass: the tables before it stay packed, it and those after it are
// left as they were.
TEST_F(PackerTest, TheSecondOfFiveTablesHeldOpenStopsThePassAfterOne) {
    for (const char* name : {"A", "B", "C", "D", "E"}) makeTable(name, 30);
    const QStringList tables = tableFiles(dir.path());
    ASSERT_EQ(tables.size(), 5);
    // `other` lives until the test ends, so `tables[1]` stays open by another connection for the
    // whole pass.
    db::Connection other(dir.path());
    other.connect();
    db::Table held(other);
    held.setTableName(tables[1]);
    held.open();
    std::vector<QByteArray> before;
    for (const QString& t : tables) before.push_back(bytesOf(path(t)));

    // Only `tables[0]` is packed before the held table stops the pass.
    EXPECT_EQ(packer.packTables(dir.path(), view), 1);

    EXPECT_EQ(view.messages, QStringList({"Could not pack the " + tables[1] + " table\r" + InUse,
                                          "Packing and re-indexing stopped after 1 files"}));
    EXPECT_EQ(view.statuses.last(), "Stopped");
    EXPECT_EQ(view.log.last(), "ended stopped");
    EXPECT_FALSE(view.packing);
    // Starts at index 1: `tables[0]` was packed and is expected to change.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(bytesOf(path(tables[i])), before[size_t(i)]) << tables[i].toStdString();
    // The holder can still read all its rows after the failed attempt.
    EXPECT_EQ(held.recordCount(), 30);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// A running program holds every table it opened: the packer packs none of them.
TEST_F(PackerTest, NothingIsPackedWhileAnotherProgramHoldsTheDataFolder) {
    for (const char* name : {"Person", "Meals", "Foods"}) makeTable(name, 40);
    const QStringList tables = tableFiles(dir.path());
    db::Connection program(dir.path());
    program.connect();
    // Every table stays open through `program` until the test ends, so the very first table
    // already stops the pass.
    std::vector<std::unique_ptr<db::Table>> open;
    std::vector<QByteArray> before;
    for (const QString& t : tables) {
        open.push_back(std::make_unique<db::Table>(program));
        open.back()->setTableName(t);
        open.back()->open();
        // The bytes are read after each open, so the comparison includes whatever opening did to
        // the file.
        before.push_back(bytesOf(path(t)));
    }

    EXPECT_EQ(packer.packTables(dir.path(), view), 0);

    EXPECT_EQ(view.messages, QStringList({"Could not pack the " + tables[0] + " table\r" + InUse,
                                          "Packing and re-indexing stopped after 0 files"}));
    for (int i = 0; i < tables.size(); ++i) EXPECT_EQ(bytesOf(path(tables[i])), before[size_t(i)]);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(PackerTest, OnlyRegularFilesNamedAdtInAnyCaseAreTables) {
    makeTable("Person", 3);
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.adt"));
    ASSERT_TRUE(QFile::link(path("Person.adt"), path("link.adt")));
    ASSERT_TRUE(QFile::copy(path("Person.adt"), path(".hidden.ADT")));
    // Opening a temporary `QFile` for writing creates an empty file; it is closed again when the
    // temporary is destroyed.
    QFile(path("notes.txt")).open(QIODevice::WriteOnly);
    QFile(path("person.adt.bak")).open(QIODevice::WriteOnly);
    const QStringList tables = tableFiles(dir.path());
    EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()), QSet<QString>({"Person.adt", ".hidden.ADT"}));
    // A folder that does not exist throws rather than returning an empty list.
    EXPECT_THROW(tableFiles(path("none")), db::Error);

    // The hidden copy is a table like any other and is packed too; the directory and the link must
    // keep their kind.
    EXPECT_EQ(packer.packTables(dir.path(), view), 2);
    EXPECT_EQ(view.messages.last(), "Packing and re-indexing of 2 files has completed");
    EXPECT_TRUE(QFileInfo(path("x.adt")).isDir());
    EXPECT_TRUE(QFileInfo(path("link.adt")).isSymLink());
}

// A damaged table, or a packed copy that fails its check, stops the pass and stays byte for byte.
TEST_F(PackerTest, ATableThatCannotBePackedStopsThePassAndStaysAsItWas) {
    // Each case spoils "junk.adt" in its own way before the same pass is run and the same checks
    // are made.
    struct Case {
        const char* name;
        std::function<void(const QString& file)> prepare;
    };
    const Case cases[] = {
        {"junk",
         [](const QString& file) {
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // For "junk" no table is made, so the file is just 3000 bytes that no table layer
             // wrote.
             f.write(QByteArray(3000, 'j'));
         }},
        {"spoiled copy",
         [](const QString&) {
             // The hook receives the path of the packed copy. It deletes row 2 there directly
             // through SQLite, so the copy no longer matches the original it was made from.
             db::setPackedCopyHook([](const QString& copy) {
                 sqlite3* db = nullptr;
                 ASSERT_EQ(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
                 sqlite3_exec(db, "delete from junk where Key = 2", nullptr, nullptr, nullptr);
                 sqlite3_close(db);
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, while the same packer is reused across cases.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (QString(c.name) != "junk") makeTable("junk", 10);
        c.prepare(path("junk.adt"));
        const QByteArray bytes = bytesOf(path("junk.adt"));
        RecordingView seen;

        EXPECT_EQ(packer.packTables(dir.path(), seen), 0);

        // The hook is cleared before any `ASSERT`, which would leave the test early and let the
        // hook reach later passes.
        db::setPackedCopyHook({});
        ASSERT_EQ(seen.messages.size(), 2);
        // Only the start is fixed, because the text after "It is damaged: " carries the underlying
        // error.
        EXPECT_TRUE(seen.messages[0].startsWith("Could not pack the junk.adt table\rIt is damaged: "))
            << seen.messages[0].toStdString();
        EXPECT_EQ(seen.messages[1], "Packing and re-indexing stopped after 0 files");
        EXPECT_EQ(seen.statuses.last(), "Stopped");
        EXPECT_EQ(bytesOf(path("junk.adt")), bytes);
        // Nothing but the original table may remain: no packed copy and no hidden temporary.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"junk.adt"}));
    }
}

// Each click starts from the connection: another folder, or one that is gone, is connected anew.
TEST_F(PackerTest, EachClickConnectsAgainToTheFolderChosen) {
    makeTable("Person", 3);
    QTemporaryDir other;
    // Tables with only a key and no index are enough for this folder.
    db::Connection::createTable(other.path(), db::TableDef{"A", {{"Key", db::FieldType::AutoInc}}, {}});
    db::Connection::createTable(other.path(), db::TableDef{"B", {{"Key", db::FieldType::AutoInc}}, {}});

    EXPECT_EQ(packer.packTables(dir.path(), view), 1);
    EXPECT_EQ(packer.packTables(other.path(), view), 2);
    EXPECT_TRUE(packer.connection().connected());
    // The connection's path carries a trailing "/".
    EXPECT_EQ(packer.connection().path(), other.path() + "/");
    EXPECT_EQ(view.messages.last(), "Packing and re-indexing of 2 files has completed");

    // The missing folder gets a fresh view: its log has no "Connected" and no "packing on",
    // because the pass ends at the failed connect.
    const QString gone = other.path() + "/gone";
    RecordingView failed;
    EXPECT_EQ(packer.packTables(gone, failed), 0);
    EXPECT_EQ(failed.log,
              QStringList({"message Error: Could not connect to " + gone + "/",
                           "status Error: Could not connect. Please select a path where the database "
                           "files exist. (*.adt)",
                           "ended stopped"}));
}

} // namespace
