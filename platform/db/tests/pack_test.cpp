/*
 * Tests packTableFile on a table file with many deleted rows. A pack must shrink the file while
 * what programs read stays the same. It must refuse a table another program holds and a copy that
 * fails its check, rebuild damaged indexes, and leave the table as it was when any write fails.
 * The tests compare file bytes and the folder's entries before and after, so a pack that leaves a
 * stray file behind fails too.
 */
#include "fault_vfs.h"
#include "fixture.h"
#include "platform/db/error.h"
#include "platform/db/pack.h"
#include "platform/db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace db;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList rowsOf(DataSet& ds, const QString& field) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName(field).asString();
    return out;
}

class PackTest : public DbFixture {
protected:
    // Inserts 600 people, P1 to P600. Every third person gets one day: Key 3 gets '2024-01-0' ||
    // 4, since 3 % 9 + 1 is 4. Deleting all keys that are not a multiple of 4 then leaves 150
    // people.
    void SetUp() override {
        DbFixture::SetUp();
        Query q(connection);
        q.setSql({"insert into person (Name) with recursive n(i) as (select 1 union all select i + 1 from n "
                  "where i < 600) select 'P' || i from n"});
        q.execSql();
        q.setSql({"insert into personday (PersonKey, Day, Note) select Key, '2024-01-0' || (Key % 9 + 1), 'n' || Key "
                  "from person where Key % 3 = 0"});
        q.execSql();
        // Three rows in four deleted: the room a pack gives back.
        q.setSql({"delete from person where Key % 4 <> 0"});
        q.execSql();
    }

    QString personFile() const { return dir.filePath("Person.adt"); }

    // What the rest of the program reads from the folder: the people in name order, the indexes
    // and a statement over both tables.
    QStringList whatProgramsRead() {
        // Builds one list so a single comparison covers the rows, the index definitions (a "!"
        // marks a unique one) and the join's lines.
        QStringList out;
        auto t = people();
        out << rowsOf(*t, "Name");
        for (const IndexDef& idx : t->indexes())
            out << idx.name + (idx.unique ? "!" : "") + ":" + idx.columns.join(',');
        Query q(connection);
        q.setSql({"select p.Name || '/' || count(d.Day) as Line from person p join personday d on d.PersonKey = p.Key",
                  "group by p.Name order by p.Name"});
        q.open();
        out << rowsOf(q, "Line");
        return out;
    }

    QStringList folderEntries() const {
        // Hidden entries are included, so a leftover journal or temporary copy shows up.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(PackTest, PackingGivesBackTheRoomOfDeletedRowsAndKeepsRowsIndexesQueriesAndPermissions) {
    const QStringList before = whatProgramsRead();
    // Names sort as text, so among the kept names P4, P8, ..., P600, P100 comes before P104 and
    // P12.
    ASSERT_EQ(before.first(), "P100");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // A mask of the nine rwx bits, so only those are compared.
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(personFile(), permissions);
    const QStringList entries = folderEntries();
    const qint64 size = QFileInfo(personFile()).size();

    packTableFile(personFile());
    packTableFile(dir.filePath("PersonDay.adt"));

    EXPECT_LT(QFileInfo(personFile()).size(), size);
    EXPECT_EQ(whatProgramsRead(), before);
    EXPECT_EQ(QFile::permissions(personFile()) & everyone, permissions);
    EXPECT_EQ(folderEntries(), entries);
    // The packed file takes new rows, numbered after the highest number it ever gave.
    addPerson("New");
    auto t = people();
    ASSERT_TRUE(t->locate("Name", "New"));
    // Keys 1 to 600 were given out before, so the next is 601.
    EXPECT_EQ(t->fieldByName("Key").asInteger(), 601);
}

TEST_F(PackTest, ATableThatAnotherProgramHasOpenIsNotPacked) {
    // Holding the table open through the connection plays the other program. The pack must throw
    // Locked and leave the bytes alone, and the held table must still read its 150 rows.
    auto held = people();
    const QByteArray bytes = bytesOf(personFile());
    try {
        packTableFile(personFile());
        FAIL() << "packed a table in use";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    EXPECT_EQ(bytesOf(personFile()), bytes);
    EXPECT_EQ(rowsOf(*held, "Name").size(), 150);
}

// A copy that does not match its table is refused, whatever is wrong with it.
TEST_F(PackTest, ACopyThatFailsItsCheckLeavesTheTableAsItWas) {
    const QByteArray bytes = bytesOf(personFile());
    const QStringList entries = folderEntries();
    const struct {
        const char* spoil;
        const char* refusal;
    } cases[] = {
        {"delete from person where Key = 8", "the table Person has other rows"},
        {"drop index ix_NAME", "its tables or indexes differ"},
        {"create table extra (x)", "its tables or indexes differ"},
        {"pragma writable_schema = 1; update sqlite_schema set rootpage = 1 where name = 'ix_NAME'", "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoil);
        // The hook gets the packed copy's path before the copy takes the table's place. Each case
        // spoils the copy in its own way through a separate connection.
        setPackedCopyHook([&](const QString& copyPath) {
            // The copy must not look like a table file.
            EXPECT_FALSE(copyPath.endsWith(".adt", Qt::CaseInsensitive));
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(copyPath.toUtf8().constData(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.spoil, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        });
        try {
            packTableFile(personFile());
            ADD_FAILURE() << "a spoiled copy took the table's place";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.refusal)) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(personFile()), bytes);
        EXPECT_EQ(folderEntries(), entries);
    }
    // Clears the hook so later packs in the process run unspoiled.
    setPackedCopyHook({});
}

// Rows added while the table's indexes were out of its schema: they are in the table but in none
// of its indexes, as after a crash on a disk that lied about its writes.
void damageIndexes(const QString& path, const char* table, const char* insert) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const auto exec = [&](const QString& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
    };
    const auto reopen = [&] {
        sqlite3_close(db);
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    };
    // Saves the table's index rows into a temp table before they are removed from the schema.
    exec(QStringLiteral("create temp table kept as select * from sqlite_schema where type = 'index' and tbl_name = '%1'")
             .arg(table));
    QStringList restore;
    sqlite3_stmt* st = nullptr;
    // Builds one insert per saved row. quote() turns names and SQL text into literals and rootpage
    // stays a number, so the same index entries come back pointing at their old pages.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select 'insert into sqlite_schema values (' || quote(type) || ',' || quote(name) "
                                     "|| ',' || quote(tbl_name) || ',' || rootpage || ',' || quote(sql) || ')' from kept",
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW) restore << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    ASSERT_FALSE(restore.isEmpty());
    // With its index rows gone from sqlite_schema, the next connection sees the table without
    // indexes.
    exec(QStringLiteral("pragma writable_schema = 1; delete from sqlite_schema where type = 'index' and tbl_name = '%1'")
             .arg(table));
    // Reopening reloads the schema, so the insert writes only to the table's own pages.
    reopen();
    exec(QString::fromUtf8(insert));
    reopen();
    // Restoring the schema rows brings the indexes back, still lacking the inserted rows.
    exec(QStringLiteral("pragma writable_schema = 1; ") + restore.join("; "));
    sqlite3_close(db);
}

// What SQLite's check says of a file, its lines joined.
QString integrityOf(const QString& path) {
    sqlite3* db = nullptr;
    QStringList lines;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return lines.join('\n');
}

TEST_F(PackTest, PackingRebuildsADamagedIndexFromTheTablesRows) {
    damageIndexes(personFile(), "Person", "insert into person (Name) values ('Late1'), ('Late2')");
    // Makes sure the damage took before packing.
    ASSERT_TRUE(integrityOf(personFile()).contains("missing from index")) << integrityOf(personFile()).toStdString();
    packTableFile(personFile());
    EXPECT_EQ(integrityOf(personFile()), "ok");
    auto t = people();
    // The 150 kept rows plus Late1 and Late2 make 152.
    EXPECT_EQ(rowsOf(*t, "Name").size(), 152);
    EXPECT_TRUE(t->locate("Name", "Late2"));
}

// A write that fails at any point of the pack (a full disk, a bad sector) leaves the table as it
// was and no other file behind.
TEST_F(PackTest, AWriteThatFailsAnywhereInThePackLeavesTheTableAsItWas) {
    const QStringList before = whatProgramsRead();
    const QByteArray bytes = bytesOf(personFile());
    const QStringList entries = folderEntries();
    int failed = 0;
    // n counts up from 1, and each round fails the n-th write of the pack. Once n passes the
    // number of writes a pack makes, the pack succeeds and the loop ends.
    for (long long n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool packed = false;
        {
            // The layer lives only for this round. It is destroyed before the checks, which then
            // read through SQLite's own layer again.
            db::test::FaultVfs faults;
            // The empty action returns, so the n-th write fails with SQLITE_IOERR_WRITE.
            faults.atWrite(n, [](const char*) {});
            try {
                packTableFile(personFile());
                packed = true;
            } catch (const Error&) {
                ++failed;
            }
        }
        if (packed) break;
        ASSERT_EQ(bytesOf(personFile()), bytes);
        ASSERT_EQ(folderEntries(), entries);
        // Bounds the rounds, so a pack that never finishes stops the test.
        ASSERT_LT(n, 1000) << "the pack never succeeded";
    }
    // More than 5 failed rounds show the pack made at least that many writes, each one tried as a
    // failure point.
    EXPECT_GT(failed, 5);
    EXPECT_EQ(whatProgramsRead(), before);
}

} // namespace
