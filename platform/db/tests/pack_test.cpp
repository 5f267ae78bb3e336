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
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(PackTest, PackingGivesBackTheRoomOfDeletedRowsAndKeepsRowsIndexesQueriesAndPermissions) {
    const QStringList before = whatProgramsRead();
    ASSERT_EQ(before.first(), "P100");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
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
    EXPECT_EQ(t->fieldByName("Key").asInteger(), 601);
}

TEST_F(PackTest, ATableThatAnotherProgramHasOpenIsNotPacked) {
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
        setPackedCopyHook([&](const QString& copyPath) {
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
    setPackedCopyHook({});
}

// A write that fails at any point of the pack (a full disk, a bad sector) leaves the table as it
// was and no other file behind.
TEST_F(PackTest, AWriteThatFailsAnywhereInThePackLeavesTheTableAsItWas) {
    const QStringList before = whatProgramsRead();
    const QByteArray bytes = bytesOf(personFile());
    const QStringList entries = folderEntries();
    int failed = 0;
    for (long long n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool packed = false;
        {
            db::test::FaultVfs faults;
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
        ASSERT_LT(n, 1000) << "the pack never succeeded";
    }
    EXPECT_GT(failed, 5);
    EXPECT_EQ(whatProgramsRead(), before);
}

} // namespace
