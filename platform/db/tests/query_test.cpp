#include "fixture.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "testsupport/small_disk.h"

#include <QDir>
#include <sqlite3.h>

using namespace db;

TEST_F(DbFixture, LiveQueryEditsThroughItsTable) {
    for (const char* n : {"Cy", "Al", "Bo"}) addPerson(n);
    Query q(connection, "q");
    q.setSql({"select * from person ", "where ( 1 = 1 ) ", "and (Name <> :skip) and (Key <> :personday)",
              "order by name asc"});
    q.setParam("skip", "Cy");
    q.setLive(true);
    // "personday" is a table of the folder too: naming it as a parameter must not confuse the query.
    q.setParam("personday", 1);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.value("Name").toString(), "Al");
    q.edit();
    q.setValue("Name", "Ax");
    q.post();
    q.append();
    q.setValue("Name", "Di");
    q.post();
    EXPECT_GT(q.value("Key").toInt(), 3);
    auto t = people();
    EXPECT_TRUE(t->locate("Name", "Ax"));
    EXPECT_TRUE(t->locate("Name", "Di"));

    // Structured sort and filter over the statement.
    q.setSort({{"Name", true}});
    q.setFilter(Filter::where("Name", Condition::Op::Like, {"%x"}));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 1);
    q.setFiltered(false);
    q.first();
    EXPECT_EQ(q.value("Name").toString(), "Di");
    EXPECT_THROW(q.setFilter(Filter::where("Name; drop table person", Condition::Op::Equal, {1})), Error);
}

TEST_F(DbFixture, ReadOnlyQueryOverTwoTables) {
    const int ann = addPerson("Ann");
    addPerson("Bob");
    addDay(ann, QDate(2024, 1, 1));
    addDay(ann, QDate(2024, 1, 2));
    Query q(connection, "q");
    q.setSql({"select p.Name, count(d.Day) as Days from person p",
              "left join personday d on d.PersonKey = p.Key group by p.Name order by p.Name", ""});
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.value("Name").toString(), "Ann");
    EXPECT_EQ(q.value("Days").toInt(), 2);
    q.next();
    EXPECT_EQ(q.value("Days").toInt(), 0);
    EXPECT_THROW(q.edit(), Error);

    // Rows posted under disabled controls are visible to a query run meanwhile.
    auto t = people();
    ControlsGuard batch(*t);
    t->append();
    t->setValue("Name", "Cyd");
    t->post();
    q.close();
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(DbFixture, ExecSqlBindsParameters) {
    addPerson("Ann");
    Query q(connection, "q");
    q.setSql({"update person set Name = :name where Name = :old"});
    q.setParam("name", "Robert'); drop table person; --");
    q.setParam("old", "Ann");
    EXPECT_EQ(q.execSql(), 1);
    auto t = people();
    EXPECT_EQ(t->value("Name").toString(), "Robert'); drop table person; --");
}

// A statement's words are looked up with one read of the folder: the words that name a table file,
// ignoring case, and none that reach outside the folder.
TEST_F(DbFixture, TablesAmongTakesTheWordsThatNameTableFiles) {
    EXPECT_EQ(connection.tablesAmong({"Name", "PERSON", "personday.ADT", "../person", ".person", "sub/person",
                                      "sub\\person", "nothing", ""}),
              (QStringList{"PERSON", "personday.ADT"}));
}

// A query whose sort outgrows memory sorts in SQLite's temporary files. Where their folder is full,
// or has no room for another file, the folder is named as full: the table the query reads is whole.
TEST_F(DbFixture, AQueryOnAFullTemporaryFolderNamesTheFolderNotTheTable) {
    addPerson("Ann");
    const struct {
        const char* name;
        const char* disk; // tmpfs options
    } cases[] = {{"no room", "1m"}, {"no file entries", "1m,nr_inodes=1"}};
    int disks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pelmo::test::SmallDisk disk(c.disk);
        if (!disk.mounted()) continue;
        ++disks;
        // Where SQLite keeps its temporary files: as SQLITE_TMPDIR would say, read once at its start.
        char* const before = sqlite3_temp_directory;
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(disk.path()).constData());
        Query q(connection, "q");
        q.setSql({"with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000)",
                  "select i, randomblob(100) as Noise from n, person order by Noise", ""});
        QString said;
        try {
            q.open();
        } catch (const Error& e) {
            said = e.message();
        }
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = before;
        EXPECT_EQ(said.toStdString(), ("Database error in the temporary folder " +
                                       QDir::toNativeSeparators(disk.path()) + ": the disk is full")
                                          .toStdString());
        // The table reads as it did.
        auto people = this->people();
        EXPECT_EQ(people->recordCount(), 1);
    }
    if (disks == 0) GTEST_SKIP() << "no small disk on this machine";
}
