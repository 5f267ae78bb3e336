/*
 * Tests the db layer's tables, queries and connections against SQLite table files in the
 * DbFixture's directory. The areas covered are opening, value conversion, stored date text, index
 * ranges, master-detail links, locate, bookmarks, events and subscriptions, filters, locking, and
 * how much SQLite work a view costs. Most tests add rows through the fixture's people(), days(),
 * addPerson() and addDay(), act on a data set, and then check what it shows and what the file
 * holds. Some also read the file through a raw sqlite3 handle or a second Connection. Two local
 * helpers support this: column() collects one field over a whole data set, and SqlWork counts the
 * work SQLite does on a handle.
 */
#include "fixture.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/sqlite_file.h"
#include "testsupport/clock_change.h"
#include <QFile>
#include <cmath>
#include <cstring>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <sqlite3.h>

using namespace db;

namespace {

// Starts at first() and reads up to eof, so the caller's current row is left at eof. An empty data
// set gives an empty list. Every value is read through asString, so the list can be compared with
// plain string lists.
QStringList column(DataSet& ds, const QString& name) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) out << ds.fieldByName(name).asString();
    return out;
}

// What SQLite does on one handle while it lives: statements run, steps of its machine and rows
// stepped through in full scans.
class SqlWork {
public:
    // Reads and resets, through the third argument 1, the VM-step and full-scan counters of every
    // statement already prepared on the handle. Work those statements did before this object
    // existed is then not added when they next finish.
    explicit SqlWork(sqlite3* db) : db_(db) {
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
            sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
            sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        }
        // SQLITE_TRACE_PROFILE calls back once each time a statement finishes or is reset, so each
        // run is counted once. sqlite3_trace_v2 keeps one callback per handle, so this replaces
        // any other trace until the destructor clears it.
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &SqlWork::profile, this);
    }
    // Clears the trace, so the handle must outlive this object, and only one SqlWork can count on
    // a handle at a time.
    ~SqlWork() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    // statements counts finished statement runs. steps and scanned add up each run's VM steps and
    // its rows stepped in full table scans.
    int statements = 0;
    qint64 steps = 0, scanned = 0;

private:
    // The last argument, the elapsed time, is not used. Reading with reset means a prepared
    // statement that is run again adds only its new work. For example, a statement run twice for
    // 40 steps each adds 40 and then 40, not 40 and then 80. Returning 0 is what SQLite expects
    // from a trace callback.
    static int profile(unsigned, void* self, void* statement, void*) {
        auto* work = static_cast<SqlWork*>(self);
        auto* st = static_cast<sqlite3_stmt*>(statement);
        ++work->statements;
        work->steps += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
        work->scanned += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        return 0;
    }
    sqlite3* db_;
};

} // namespace

// A missing table file gives a NotFound error and leaves the table inactive, and neither the table
// nor the connection creates the file it failed to find.
TEST_F(DbFixture, MissingTableFileFailsAndIsNotCreated) {
    Table t(connection, "Ghost");
    t.setTableName("ghost");
    try {
        t.open();
        FAIL() << "opened a missing table";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::NotFound);
    }
    EXPECT_FALSE(t.active());
    // Table files carry the .adt extension, as the file-name test below also shows.
    EXPECT_FALSE(QFile::exists(dir.filePath("ghost.adt")));

    Connection missing(dir.filePath("nodata"));
    EXPECT_THROW(missing.connect(), Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("nodata")));
}

// A table file with damaged pages: the read that meets them says which table it is, so that the
// user knows which file to mend.
TEST_F(DbFixture, AReadThatMeetsADamagedPageNamesTheTable) {
    {
        // 400 rows with zero-padded names such as "P00007" make the file span several pages. The
        // ASSERT_GT below checks that there are more than three.
        auto t = people();
        for (int i = 0; i < 400; ++i) {
            t->append();
            t->setValue("Name", QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')));
            t->post();
        }
    }
    // Disconnecting closes the handle, so the damage is written to a file nothing holds open, and
    // it is met fresh after connect().
    connection.disconnect();
    {
        // Every page past the first (which holds the table's design) is spoiled.
        QFile file(dir.filePath("Person.adt"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray head = file.read(100);
        // The SQLite header stores the page size big-endian in bytes 16 and 17. For example, bytes
        // 0x10 0x00 give 4096.
        const int pageSize = (uchar(head[16]) << 8) | uchar(head[17]);
        ASSERT_GT(file.size(), 3 * pageSize);
        file.seek(pageSize);
        // Overwrites every byte after the first page with one repeated filler byte, keeping the
        // file's length.
        file.write(QByteArray(int(file.size()) - pageSize, char(0x5a)));
    }
    connection.connect();
    try {
        auto t = people();
        // Reading the whole Name column forces the damaged pages to be read.
        column(*t, "Name");
        FAIL() << "read a damaged table";
    } catch (const Error& e) {
        // Only checks that the table name appears in the message, not the rest of its wording.
        EXPECT_TRUE(e.message().contains("Person")) << e.message().toStdString();
    }
}

// tableFile matches the name case-insensitively and returns the file's own spelling. It adds
// ".adt" only when the name lacks it, and returns an empty string for a name that points outside
// the directory.
TEST_F(DbFixture, FileNamesMatchIgnoringCaseAndKeepOneExtension) {
    EXPECT_EQ(connection.tableFile("PERSON"), dir.filePath("Person.adt"));
    EXPECT_EQ(connection.tableFile("personday.ADT"), dir.filePath("PersonDay.adt"));
    EXPECT_TRUE(connection.tableFile("../Person").isEmpty());
}

// The written key (999, then 1) is thrown away. Keys are handed out from 1 at post and can be read
// on the current row straight after it.
TEST_F(DbFixture, AutoIncIgnoresWrittenValueAndIsReadableAfterPost) {
    auto t = people();
    t->append();
    t->setValue("Key", 999);
    t->setValue("Name", "Ann");
    t->post();
    EXPECT_EQ(t->fieldByName("Key").asInteger(), 1);
    t->append();
    t->setValue("Key", 1);
    t->setValue("Name", "Bob");
    t->post();
    EXPECT_EQ(t->fieldByName("Key").asInteger(), 2);
    EXPECT_EQ(t->recordCount(), 2);
}

// In Days, a date-time set on Day keeps only its date, and Note keeps its first 20 characters. A
// double set on the integer PersonKey rounds (2.6 gives 3), and text that is not a number throws
// at setValue rather than at post.
TEST_F(DbFixture, ValuesAreConvertedToTheFieldType) {
    auto t = days();
    t->append();
    t->setValue("Day", QDateTime(QDate(2024, 3, 5), QTime(17, 45)));
    t->setValue("Note", QString(30, u'x'));
    t->setValue("PersonKey", 2.6);
    EXPECT_THROW(t->setValue("PersonKey", "abc"), Error);
    t->post();
    // refresh() reads the row back from the file, so the checks see stored values rather than the
    // edit buffer.
    t->refresh();
    EXPECT_EQ(t->fieldByName("Day").value(), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(t->fieldByName("Note").asString().size(), 20);
    EXPECT_EQ(t->fieldByName("PersonKey").asInteger(), 3);

    // Null stays apart from 0 and ''.
    t->edit();
    // clear() makes the field null; the empty string set next must read back as not null.
    t->fieldByName("Note").clear();
    t->post();
    EXPECT_TRUE(t->fieldByName("Note").isNull());
    t->edit();
    t->setValue("Note", "");
    t->post();
    EXPECT_FALSE(t->fieldByName("Note").isNull());
    // After post() the table is in Browse, so a write without edit() or append() throws.
    EXPECT_THROW(t->setValue("Note", "x"), Error); // not editing

    // A double written straight to a field that is not a Float converts as it does in a QVariant.
    EXPECT_THROW(t->fieldByName("PersonKey").setValue(1.0), Error); // not editing
    t->append();
    // QVariant rounds 2.6 to 3 for an integer field and renders 0.5 as "0.5" for a string field.
    t->fieldByName("PersonKey").setValue(2.6);
    t->fieldByName("Note").setValue(0.5);
    t->post();
    EXPECT_EQ(t->fieldByName("PersonKey").value(), QVariant(3));
    EXPECT_EQ(t->fieldByName("Note").value(), QVariant(QStringLiteral("0.5")));
}

// A time in an hour the clocks skip or repeat is stored as given, whichever form it comes in: a
// local date-time made from the day and the time, or the tables' own text, with or without "T".
TEST_F(DbFixture, ATimeInAnHourTheClocksChangeIsStoredAsGiven) {
    // A table with no indexes, made only for this test.
    Connection::createTable(
        dir.path(),
        TableDef{QStringLiteral("Times"), {{"Key", FieldType::AutoInc}, {"At", FieldType::DateTime}}, {}});
    Table t(connection);
    t.setTableName("Times");
    t.open();
    // Each clock change supplies a zone, a day and a wall-clock time inside a skipped or repeated
    // hour. TimeZoneScope switches the process time zone for that iteration.
    for (const pelmo::test::ClockChange& c : pelmo::test::clockChanges) {
        SCOPED_TRACE(c);
        const pelmo::test::TimeZoneScope zone(c.zone);
        // The expected file text, for example "2024-03-31 02:30:00.000": date, a space, then time
        // to the millisecond.
        const QString stored =
            c.day.toString(Qt::ISODate) + u' ' + c.time.toString(QStringLiteral("HH:mm:ss.zzz"));
        const QVariant given[] = {QDateTime(c.day, c.time), stored,
                                  c.day.toString(Qt::ISODate) + u'T' + c.time.toString(Qt::ISODate)};
        for (const QVariant& value : given) {
            SCOPED_TRACE(value.toString().toStdString());
            t.append();
            t.setValue("At", value);
            // Read back, the value must carry the same wall-clock fields tagged UTC, so a local
            // time in a skipped hour is not shifted by the zone's rules.
            EXPECT_EQ(pelmo::test::isoText(t.fieldByName("At").asDateTime()),
                      pelmo::test::isoText(QDateTime(c.day, c.time, Qt::UTC)));
            t.post();
            Query q(connection);
            // Concatenating with '' makes SQLite return the column as text, so the check sees the
            // exact stored characters rather than a converted value.
            q.setSql({"SELECT At || '' AS Written FROM Times WHERE Key = :key"});
            q.setParam("key", t.fieldByName("Key").asInteger());
            q.open();
            EXPECT_EQ(q.fieldByName("Written").asString().toStdString(), stored.toStdString());
        }
    }
}

// parseStoredDateTime turns stored text into a UTC-tagged value with the same fields, for
// date-only and date-time text alike. A day that does not exist (February 30), an unpadded month
// or non-date text gives a null QDateTime.
TEST(StoredDates, ReadAsNaiveValuesWithoutTimeZones) {
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-31 02:30:00.000", QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC)}, // a DST gap in Europe
        {"0001-01-01", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)},
        {"1899-12-30 12:00:01", QDateTime(QDate(1899, 12, 30), QTime(12, 0, 1), Qt::UTC)},
        {"2024-02-30", QDateTime()},
        {"2024-1-01", QDateTime()},
        {"garbage", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseStoredDateTime(c.text, int(strlen(c.text))), c.expected) << c.text;
}

// The fixture's first row already holds PersonKey 1 on 2024-01-01, so the second post breaks a
// unique index. The onPostError listener must run before the error reaches the caller.
TEST_F(DbFixture, UniqueIndexFailureRunsPostErrorThenReachesCaller) {
    Subscriptions subs;
    addDay(1, QDate(2024, 1, 1));
    auto t = days();
    QStringList log;
    // subscribe() returns a handle that subs keeps, and the listener stays attached while it is
    // held.
    subs += t->on.onPostError.subscribe([&](DataSet& ds, const Error& e, ErrorAction&) {
        log << "handler";
        EXPECT_EQ(e.kind(), Error::Kind::KeyViolation);
        ds.cancel(); // the data module's handlers cancel, then let the error through
    });
    t->append();
    t->setValue("PersonKey", 1);
    t->setValue("Day", QDate(2024, 1, 1));
    try {
        t->post();
        log << "posted";
    } catch (const Error&) {
        log << "caller";
    }
    // "posted" never appears because post() threw, and the listener's cancel() left Browse state
    // and one stored row.
    EXPECT_EQ(log, QStringList({"handler", "caller"}));
    EXPECT_EQ(t->state(), DataSet::State::Browse);
    EXPECT_EQ(t->recordCount(), 1);

    // An Abort action stops silently.
    subs.clear();
    subs += t->on.onPostError.subscribe(
        [](DataSet&, const Error&, ErrorAction& action) { action = ErrorAction::Abort; });
    t->append();
    t->setValue("PersonKey", 1);
    t->setValue("Day", QDate(2024, 1, 1));
    // Setting ErrorAction::Abort makes post() throw Abort instead of the key-violation Error.
    EXPECT_THROW(t->post(), Abort);
}

// Six Day rows, two people with three days each, noted "person/day" so that the order they come
// out in can be read directly.
TEST_F(DbFixture, RangesOnDescendingIndexWithPartialKeys) {
    for (int p : {1, 2})
        for (int d : {1, 2, 3}) addDay(p, QDate(2024, 1, d), QString("%1/%2").arg(p).arg(d));
    auto t = days();
    // The default order is descending on PersonKey and then on Day.
    EXPECT_EQ(column(*t, "Note"), QStringList({"2/3", "2/2", "2/1", "1/3", "1/2", "1/1"}));

    struct Case {
        QVariantList from, to;
        QStringList expected;
    } cases[] = {
        {{1}, {1}, {"1/3", "1/2", "1/1"}},                                     // partial key
        {{2, QDate(2024, 1, 2)}, {2, QDate(2024, 1, 1)}, {"2/2", "2/1"}},       // high to low
        {{2, QDate(2024, 1, 1)}, {2, QDate(2024, 1, 2)}, {"2/2", "2/1"}},       // either end first
        {{1, QDate(2024, 1, 3)}, {2, QDate(2024, 1, 1)}, {"2/1", "1/3"}},       // across the first column
        {{3}, {3}, {}},
    };
    // setRange takes lists of leading key values and accepts its ends in either order. Example:
    // (1, Jan 3) to (2, Jan 1) crosses from person 2 to person 1 and covers exactly 2/1 and 1/3. A
    // key with no rows gives an empty view.
    for (const Case& c : cases) {
        t->setRange(c.from, c.to);
        EXPECT_EQ(column(*t, "Note"), c.expected) << c.expected.join(',').toStdString();
    }
    // cancelRange() brings back all six rows.
    t->cancelRange();
    EXPECT_EQ(t->recordCount(), 6);
}

// The detail built with the master passed in shows only the Day rows of the master's current
// person.
TEST_F(DbFixture, MasterLinkFollowsRowsFillsInsertsAndYieldsToRanges) {
    Subscriptions subs;
    const int ann = addPerson("Ann"), bob = addPerson("Bob");
    addDay(ann, QDate(2024, 1, 1), "a1");
    addDay(ann, QDate(2024, 1, 2), "a2");
    addDay(bob, QDate(2024, 1, 1), "b1");
    auto master = people();
    auto detail = days(master.get());
    int scrolls = 0;
    // Counts detail scrolls, used below to show that a locate landing on the master's current row
    // does not refresh the detail.
    subs += detail->on.afterScroll.subscribe([&](DataSet&) { ++scrolls; });

    // The people table is ordered by name, so Ann is current after opening.
    EXPECT_EQ(master->value("Name").toString(), "Ann");
    EXPECT_EQ(column(*detail, "Note"), QStringList({"a2", "a1"}));
    master->next();
    EXPECT_EQ(column(*detail, "Note"), QStringList({"b1"}));

    // An insert takes the link value from the master's current row.
    detail->append();
    // append() on the detail copies PersonKey from the master's current row (Bob) into the new
    // row.
    EXPECT_EQ(detail->value("PersonKey").toInt(), bob);
    detail->setValue("Day", QDate(2024, 2, 1));
    detail->post();
    // Bob now has b1 and the new February row.
    EXPECT_EQ(detail->recordCount(), 2);

    // A user range replaces the link's range; CancelRange shows every row until the link sets it.
    detail->setRange({ann});
    EXPECT_EQ(detail->recordCount(), 2);
    detail->cancelRange();
    // With the range cancelled, all four rows show until the master moves and the link sets its
    // range again.
    EXPECT_EQ(detail->recordCount(), 4);
    master->first();
    EXPECT_EQ(column(*detail, "Note"), QStringList({"a2", "a1"}));

    // A master locating the row it stands on leaves the detail (and a range on it) alone.
    detail->setRange({bob});
    scrolls = 0;
    // The master is already on Ann, so locate() does not scroll, and the detail keeps the user's
    // Bob range of two rows.
    EXPECT_TRUE(master->locate("Name", "Ann"));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(detail->recordCount(), 2);
    EXPECT_EQ(detail->value("PersonKey").toInt(), bob);

    // While the master's controls are disabled the detail does not follow; enabling re-ranges.
    master->disableControls();
    master->next();
    EXPECT_EQ(detail->value("PersonKey").toInt(), bob);
    master->first();
    // Enabling the controls re-ranges the detail to the master's current row, Ann.
    master->enableControls();
    EXPECT_EQ(column(*detail, "Note"), QStringList({"a2", "a1"}));

    // Dropping the link shows every row; restoring it ranges again.
    detail->setMasterLinkEnabled(false);
    EXPECT_EQ(detail->recordCount(), 4);
    detail->setMasterLinkEnabled(true);
    EXPECT_EQ(detail->recordCount(), 2);

    // An inserting master gives an empty detail.
    master->append();
    EXPECT_TRUE(detail->isEmpty());
    master->cancel();
    EXPECT_EQ(detail->recordCount(), 2);
}

// The range covers only Bob, yet a posted Ann must stay current, even while a dataChanged listener
// re-reads the count during the post.
TEST_F(DbFixture, ARowPostedOutsideTheRangeStaysCurrentUntilTheNextMove) {
    Subscriptions subs;
    addPerson("Bob");
    auto t = people();
    t->setRange({"Bob"});
    DataSource source(t.get());
    // Stands in for a grid that asks for the record count when it is told to resync.
    QObject::connect(&source, &DataSource::dataChanged, [&] { t->recordCount(); }); // a grid resyncing
    QString seenAfterPost;
    subs += t->on.afterPost.subscribe([&](DataSet& ds) { seenAfterPost = ds.value("Name").toString(); });
    t->append();
    t->setValue("Name", "Ann");
    t->post();
    EXPECT_EQ(seenAfterPost, "Ann");
    EXPECT_EQ(t->value("Name").toString(), "Ann");
    // recordCount() counts only rows inside the range, so it is still one while Ann is current.
    EXPECT_EQ(t->recordCount(), 1);
    // The first move after the post leaves the outside row, and the view holds only Bob.
    t->first();
    EXPECT_EQ(t->value("Name").toString(), "Bob");

    // Deleting a row posted outside the range leaves the rows in it alone.
    t->append();
    t->setValue("Name", "Cy");
    t->post();
    // Cy lies outside the range, and removing it leaves Bob current and the range's one row
    // intact.
    t->remove();
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->value("Name").toString(), "Bob");
    t->cancelRange();
    // Without the range, Ann and Bob remain, because Cy was deleted.
    EXPECT_EQ(t->recordCount(), 2);
}

// With the NOTE index, which the link's column does not lead, the link filters rows beside any
// range on NOTE. Ann's rows are x and y, and person ann+1's x is left out.
TEST_F(DbFixture, LinkOnAnotherIndexActsAsFilterBesideTheRange) {
    const int ann = addPerson("Ann");
    addDay(ann, QDate(2024, 1, 1), "x");
    addDay(ann, QDate(2024, 1, 2), "y");
    addDay(ann + 1, QDate(2024, 1, 1), "x");
    auto master = people();
    auto detail = days(master.get());
    detail->setIndexName("NOTE");
    EXPECT_EQ(column(*detail, "Note"), QStringList({"x", "y"}));
    // The range on "x" and the link filter together leave only Ann's x row.
    detail->setRange({"x"});
    EXPECT_EQ(detail->recordCount(), 1);

    // A dropped link stays dropped when the index changes, and comes back with it restored.
    detail->cancelRange();
    detail->setMasterLinkEnabled(false);
    detail->setIndexName("");
    EXPECT_EQ(detail->recordCount(), 3);
    detail->setIndexName("NOTE");
    EXPECT_EQ(detail->recordCount(), 3);
    detail->setMasterLinkEnabled(true);
    EXPECT_EQ(detail->recordCount(), 2);
}

// Each case names the value sought, the options, and the name expected to be found; an empty name
// means the locate must fail.
TEST_F(DbFixture, LocateOptions) {
    for (const char* n : {"Anna", "anne", "Bob"}) addPerson(n);
    auto t = people();
    struct Case {
        QString value;
        LocateOptions options;
        QString found; // empty: not found
    } cases[] = {
        {"Bob", {}, "Bob"},
        {"bob", {}, ""},
        {"bob", LocateOption::CaseInsensitive, "Bob"},
        {"Ann", {}, ""},
        {"Ann", LocateOption::PartialKey, "Anna"},
        {"ANNE", LocateOption::CaseInsensitive, "anne"},
        {"ann", LocateOption::PartialKey | LocateOption::CaseInsensitive, "Anna"},
    };
    for (const Case& c : cases) {
        // Returns to the first row so every case starts from the same place.
        t->first();
        const bool found = t->locate("Name", c.value, c.options);
        EXPECT_EQ(found, !c.found.isEmpty()) << c.value.toStdString();
        if (found) {
            // A failed locate is not checked for position, only for its false result.
            EXPECT_EQ(t->value("Name").toString(), c.found);
        }
    }
    addDay(2, QDate(2024, 5, 6));
    auto d = days();
    // Several fields are named with semicolons and matched against a list of values in the same
    // order.
    EXPECT_TRUE(d->locate("PersonKey;Day", {2, QDate(2024, 5, 6)}));
    EXPECT_FALSE(d->locate("PersonKey;Day", {2, QDate(2024, 5, 7)}));
}

// Ordered by name the rows are Al, Bo, Cy. Adding Aa moves Bo from recNo 2 to 3, and recNo counts
// from 1.
TEST_F(DbFixture, BookmarksSurviveARequeryAndGoneRowsAreRefused) {
    for (const char* n : {"Cy", "Al", "Bo"}) addPerson(n);
    auto t = people();
    t->locate("Name", "Bo");
    const auto bm = t->bookmark();
    addPerson("Aa"); // moves Bo's position
    // refresh() re-reads the file, so Aa shows and the bookmark must be found by its row, not its
    // old position.
    t->refresh();
    t->first();
    EXPECT_TRUE(t->gotoBookmark(bm));
    EXPECT_EQ(t->value("Name").toString(), "Bo");
    EXPECT_EQ(t->recNo(), 3);
    // Removing Bo makes the row after it current, and the bookmark to the deleted row is then
    // invalid.
    t->remove();
    EXPECT_EQ(t->value("Name").toString(), "Cy"); // the next row becomes current
    EXPECT_FALSE(t->bookmarkValid(bm));
    EXPECT_FALSE(t->gotoBookmark(bm));
}

// disableControls() and ControlsGuard nest: leaving the guard's scope still leaves one level
// disabled. No dataChanged is emitted during the batch, and the outer enableControls() emits
// exactly one.
TEST_F(DbFixture, DisableControlsNestsAndResyncsOnce) {
    auto t = people();
    DataSource source(t.get());
    int changes = 0;
    QObject::connect(&source, &DataSource::dataChanged, [&] { ++changes; });
    t->disableControls();
    {
        ControlsGuard inner(*t);
        for (int i = 0; i < 5; ++i) {
            t->append();
            t->setValue("Name", QString::number(i));
            t->post();
        }
        EXPECT_TRUE(t->controlsDisabled());
    }
    EXPECT_TRUE(t->controlsDisabled());
    EXPECT_EQ(changes, 0);
    t->enableControls();
    EXPECT_FALSE(t->controlsDisabled());
    EXPECT_EQ(changes, 1);
    // The batch was committed: another connection sees every row.
    Connection other(dir.path());
    other.connect();
    Table again(other);
    // A lower-case name resolves to Person because table names match case-insensitively.
    again.setTableName("person");
    again.open();
    EXPECT_EQ(again.recordCount(), 5);
}

// An editor bound to the table may hold a value it has not written (a date still being typed): a post
// or a move asks for it first, so that it is posted with its row, and one the editor refuses stops the
// post or the move where it was.
TEST_F(DbFixture, AnEditorsHeldValueIsWrittenBeforeAPostOrAMoveAndARefusalStopsThem) {
    addPerson("Ann");
    addPerson("Bob");
    // Each case says whether to edit first, which step to run, and what the editor holds; nullopt
    // means the editor refuses. It also gives the names stored afterwards, whether the table is
    // still editing, and the row position afterwards.
    const struct {
        const char* what;
        bool editFirst;
        std::function<void(DataSet&)> step;
        std::optional<QString> held; // nullopt: the editor refuses what it holds
        QStringList names;           // stored afterwards, in order
        bool editing;
        int position;
    } cases[] = {
        {"post", true, [](DataSet& t) { t.post(); }, "Al", {"Al", "Bob"}, false, 0},
        {"next from browsing", false, [](DataSet& t) { t.next(); }, "Al", {"Al", "Bob"}, false, 1},
        {"next while editing", true, [](DataSet& t) { t.next(); }, "Al", {"Al", "Bob"}, false, 1},
        {"the check before a window settles", false, [](DataSet& t) { t.collectEdits(); }, "Al", {"Ann", "Bob"},
         true, 0},
        {"post, refused", true, [](DataSet& t) { t.post(); }, std::nullopt, {"Ann", "Bob"}, true, 0},
        {"next, refused", false, [](DataSet& t) { t.next(); }, std::nullopt, {"Ann", "Bob"}, false, 0},
    };
    // Each case opens a fresh table on Ann with its own DataSource, so editsDue listeners do not
    // pile up.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = people();
        t->first();
        DataSource source(t.get());
        // std::exchange makes the listener act only on the first editsDue of a step; later
        // requests in the same step find nothing held.
        bool held = true;
        QObject::connect(&source, &DataSource::editsDue, [&](bool* refused) {
            if (!std::exchange(held, false)) return; // written once
            if (!c.held) {
                *refused = true;
                return;
            }
            // The listener starts the edit itself, so from Browse a move still posts the held name
            // before leaving the row.
            t->edit();
            t->setValue("Name", *c.held);
        });
        if (c.editFirst) t->edit();
        // A refusal must make the step throw Abort, leaving the post unposted or the move unmade.
        if (c.held)
            c.step(*t);
        else
            EXPECT_THROW(c.step(*t), Abort);
        EXPECT_EQ(t->editing(), c.editing);
        EXPECT_EQ(t->currentPosition(), c.position);
        // cancel() drops any edit still open, so column() reads what the file holds.
        t->cancel();
        EXPECT_EQ(column(*t, "Name"), c.names);
        // Renames Al back to Ann so every case begins with the stored names Ann and Bob.
        if (t->locate("Name", "Al")) {
            t->edit();
            t->setValue("Name", "Ann");
            t->post();
        }
    }
    // A run of writes with the controls disabled asks no editor.
    auto t = people();
    DataSource source(t.get());
    int asked = 0;
    QObject::connect(&source, &DataSource::editsDue, [&](bool*) { ++asked; });
    {
        ControlsGuard quiet(*t);
        t->first();
        t->edit();
        t->post();
        t->next();
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(DbFixture, EventsRunInOrderAndMayReenter) {
    Subscriptions subs;
    auto t = people();
    // The log is shared by value into every listener, so it is not reached through a captured
    // reference to a local.
    auto log = std::make_shared<QStringList>();
    auto rec = [log](const char* what) { return [log, what](DataSet&) { *log << what; }; };
    subs += t->on.beforeInsert.subscribe(rec("beforeInsert"));
    // onNewRecord may set values on the new row; they are in place as soon as append() returns.
    subs += t->on.onNewRecord.subscribe([log](DataSet& ds) {
        *log << "onNewRecord";
        ds.setValue("Name", "new");
    });
    subs += t->on.afterInsert.subscribe(rec("afterInsert"));
    subs += t->on.beforePost.subscribe(rec("beforePost"));
    subs += t->on.afterScroll.subscribe(rec("afterScroll"));
    // The afterPost listener posts to the Day table and counts this table while the post is still
    // finishing, so events must allow both.
    subs += t->on.afterPost.subscribe([log, this](DataSet& ds) {
        *log << "afterPost";
        // A handler posting to another table and reading this one.
        addDay(ds.value("Key").toInt(), QDate(2024, 1, 1));
        EXPECT_EQ(ds.recordCount(), 1);
    });
    t->append();
    EXPECT_EQ(t->value("Name").toString(), "new");
    t->post();
    // Scroll comes between insert and post, because the new row becomes current at append().
    EXPECT_EQ(*log, QStringList({"beforeInsert", "onNewRecord", "afterInsert", "afterScroll", "beforePost",
                                 "afterPost"}));
    EXPECT_EQ(days()->recordCount(), 1);

    // Moving while editing posts the edit first.
    subs.clear();
    // Zed is added and re-read. The asserts below show that the first row is then Zed, so the
    // rename replaces it and no Zed remains.
    addPerson("Zed");
    t->refresh();
    t->first();
    t->edit();
    t->setValue("Name", "changed");
    // next() while editing posts the edit before moving and ends in Browse.
    t->next();
    EXPECT_EQ(t->state(), DataSet::State::Browse);
    EXPECT_TRUE(t->locate("Name", "changed"));
    EXPECT_FALSE(t->locate("Name", "Zed"));
}

// Listeners run in the order they subscribed, and a listener ends when its Subscription is reset
// or destroyed, in whatever order handles go.
TEST_F(DbFixture, ListenersRunInSubscriptionOrderAndEndWithTheirHandles) {
    auto t = days();
    QStringList log;
    auto listener = [&log](const char* name) { return [&log, name](DataSet&) { log << name; }; };
    Subscription first = t->on.beforeInsert.subscribe(listener("first"));
    std::optional<Subscription> second = t->on.beforeInsert.subscribe(listener("second"));
    std::optional<Subscription> third = t->on.beforeInsert.subscribe(listener("third"));
    t->append();
    t->cancel();
    EXPECT_EQ(log, QStringList({"first", "second", "third"}));

    // Handles dying in either order leave exactly the first listener.
    for (bool secondFirst : {true, false}) {
        if (!second) second = t->on.beforeInsert.subscribe(listener("second"));
        if (!third) third = t->on.beforeInsert.subscribe(listener("third"));
        if (secondFirst) second.reset();
        third.reset();
        second.reset();
        EXPECT_EQ(t->on.beforeInsert.size(), 1u);
    }
    log.clear();
    t->append();
    t->cancel();
    EXPECT_EQ(log, QStringList({"first"}));

    // An Abort stops the listeners after it and the operation; a listener may end another's
    // subscription while the event runs, and that one is not called.
    Subscription aborting = t->on.beforeInsert.subscribe([](DataSet&) { throw Abort(); });
    Subscription after = t->on.beforeInsert.subscribe(listener("after abort"));
    log.clear();
    EXPECT_THROW(t->append(), Abort);
    EXPECT_EQ(log, QStringList({"first"}));
    EXPECT_EQ(t->state(), DataSet::State::Browse);
    aborting.reset();
    // ender subscribes before ending, so it runs first on beforeScroll and ends ending's
    // subscription. The one ended mid-event must not be called.
    Subscription ending;
    Subscription ender = t->on.beforeScroll.subscribe([&](DataSet&) { ending.reset(); });
    ending = t->on.beforeScroll.subscribe(listener("ended"));
    log.clear();
    t->first();
    t->append();
    t->cancel();
    EXPECT_FALSE(log.contains("ended"));

    // A handle may outlive its data set.
    t.reset();
    first.reset();
}

// columnValues reads the view, not the table, and shows the current row's edit buffer. Here the
// range Al..Bo gives Al and Bz while Bo is being edited. After cancel() the keys are 2 and 3,
// since Cy was added first with key 1.
TEST_F(DbFixture, ColumnValuesFollowTheViewAndTheEditBuffer) {
    for (const char* n : {"Cy", "Al", "Bo"}) addPerson(n);
    auto t = people();
    t->setRange({"Al"}, {"Bo"});
    t->last();
    t->edit();
    t->setValue("Name", "Bz");
    EXPECT_EQ(t->columnValues(t->fieldByName("Name").index()), std::vector<QVariant>({"Al", "Bz"}));
    t->cancel();
    EXPECT_EQ(t->columnValues(t->fieldByName("Key").index()), std::vector<QVariant>({2, 3}));
}

// Day is i/10, so each day has ten rows; day 500 holds i = 5000..5009, with Food "food i" and
// Amount i*0.5.
TEST_F(DbFixture, AViewReadsItsOwnRowsUnlessItIsMostOfTheTable) {
    Connection::createTable(dir.path(), TableDef{QStringLiteral("Big"),
                                                 {{"Key", FieldType::AutoInc},
                                                  {"Day", FieldType::Integer},
                                                  {"Food", FieldType::String, 20},
                                                  {"Amount", FieldType::Float}},
                                                 {{"DAY", {"Day"}}}});
    Query fill(connection);
    // The recursive CTE yields i from 0 to 99999, one inserted row each.
    fill.setSql({"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)",
                 "INSERT INTO Big (Day, Food, Amount) SELECT i / 10, 'food ' || i, i * 0.5 FROM n"});
    // execSql() returns the number of rows changed, here every inserted row.
    ASSERT_EQ(fill.execSql(), 100000);
    Table t(connection);
    t.setTableName("Big");
    t.setIndexName("DAY");
    t.open();
    t.setRange({500});
    ASSERT_EQ(t.recordCount(), 10);
    const int food = t.fieldByName("Food").index(), amount = t.fieldByName("Amount").index();

    // Ten rows of a hundred thousand: the columns, a locate and a miss read those ten rows only.
    {
        // SqlWork counts only statements run on the Big file's handle while this scope lasts.
        const SqlWork work(connection.file("Big")->db());
        const auto values = t.columnValues({food, amount});
        EXPECT_EQ(values[0].front(), "food 5000");
        EXPECT_EQ(values[1].back(), 5009 * 0.5);
        // "FOOD 5007" matches case-insensitively as the eighth row of the range: 5000 is recNo 1,
        // so 5007 is 8.
        EXPECT_TRUE(t.locate("Food", "FOOD 5007", LocateOption::CaseInsensitive));
        EXPECT_EQ(t.recNo(), 8);
        // Row i = 7 exists in the table on day 0, but outside the range the locate must miss it.
        EXPECT_FALSE(t.locate("Food", "food 7")) << "a row outside the view";
        // No full-scan steps and fewer than 2000 VM steps mean the ten rows were reached through
        // the DAY index.
        EXPECT_EQ(work.scanned, 0);
        EXPECT_LT(work.steps, 2000);
    }

    // The whole table: one pass for both columns, not one per column.
    t.cancelRange();
    ASSERT_EQ(t.recordCount(), 100000);
    {
        const SqlWork work(connection.file("Big")->db());
        const auto values = t.columnValues({food, amount});
        EXPECT_EQ(values[0][99999], "food 99999");
        EXPECT_EQ(values[1][12345], 12345 * 0.5);
        // Between 99999 and 100000 full-scan steps is one pass over the table; reading once per
        // column would give about twice that.
        EXPECT_GE(work.scanned, 99999) << "the one pass is seen";
        EXPECT_LE(work.scanned, 100000);
    }
}

// A short view keeps the rows it read and wrote: what it gives afterwards is what the file holds,
// whoever wrote last.
TEST_F(DbFixture, KeptRowsAreWhatTheFileHoldsAfterOwnAndOtherWrites) {
    Connection::createTable(dir.path(), TableDef{QStringLiteral("Amounts"),
                                                 {{"Key", FieldType::AutoInc},
                                                  {"Amount", FieldType::Float},
                                                  {"Day", FieldType::DateTime}},
                                                 {}});
    Table t(connection);
    t.setTableName("Amounts");
    t.open();
    // Three rows with amounts 1 to 3, each on its own December day with milliseconds 10, 20 and
    // 30.
    for (int i = 1; i <= 3; ++i) {
        t.append();
        t.setValue("Amount", i);
        t.setValue("Day", QDateTime(QDate(2026, 12, i), QTime(7, 8, 9, 10 * i), Qt::UTC));
        t.post();
    }
    const int amount = t.fieldByName("Amount").index(), day = t.fieldByName("Day").index();
    // Reads through a new Table, so it gives what the file holds rather than t's kept rows.
    const auto stored = [&] {
        Table fresh(connection);
        fresh.setTableName("Amounts");
        fresh.open();
        return fresh.columnValues({amount, day});
    };
    const auto edit = [&](int row, const QVariant& value) {
        t.setRecNo(row);
        t.edit();
        t.setValue("Amount", value);
        t.post();
    };
    // Reading each row makes t keep all three before the edits.
    for (t.first(); !t.eof(); t.next()) t.fieldByName("Amount").asFloat(); // every row read and kept
    edit(2, 20.5);
    EXPECT_EQ(t.columnValues({amount, day}), stored());
    EXPECT_EQ(t.columnValues(amount), std::vector<QVariant>({1.0, 20.5, 3.0}));

    Query other(connection);
    // A write the table did not make, run through a Query on the same connection before t's next
    // edit.
    other.setSql({"UPDATE Amounts SET Amount = 30 WHERE Key = 3"});
    other.execSql();
    edit(1, 10.0);
    EXPECT_EQ(t.columnValues(amount), std::vector<QVariant>({10.0, 20.5, 30.0})) << "another write seen";

    // A NaN is written as null, and the kept row must show an invalid QVariant too.
    edit(2, std::nan(""));
    EXPECT_EQ(t.columnValues(amount), stored().front()) << "a NaN is stored as null";
    EXPECT_FALSE(t.columnValues(amount)[1].isValid());
}

// A walk through a long view reads its rows ahead, yet each row it reaches is what the file holds:
// after a write through the same connection at once, after another program's write once a read just
// then would have seen it.
TEST_F(DbFixture, AWalkSeesEveryWriteMadeWhileItGoes) {
    Connection::createTable(dir.path(), TableDef{QStringLiteral("Amounts"),
                                                 {{"Key", FieldType::AutoInc}, {"Amount", FieldType::Float}},
                                                 {}});
    Table t(connection);
    t.setTableName("Amounts");
    t.open();
    {
        // The guard batches the 300 posts.
        const ControlsGuard batch(t);
        for (int i = 1; i <= 300; ++i) {
            t.append();
            t.setValue("Amount", i);
            t.post();
        }
    }
    // A second Table on the same connection writes rows that t's walk has not reached yet.
    Table mine(connection);
    mine.setTableName("Amounts");
    mine.open();
    Connection another(dir.path());
    another.connect();
    Query theirs(another);
    // Runs a write, moves t one row, checks it reached the expected key, and returns the Amount t
    // reads there.
    const auto seenAfter = [&](const std::function<void()>& write, int key) {
        write();
        t.next();
        EXPECT_EQ(t.fieldByName("Key").asInteger(), key);
        return t.fieldByName("Amount").asFloat();
    };
    int walked = 0;
    // Walks keys 1 to 99, stopping with key 100 current.
    for (t.first(); t.fieldByName("Key").asInteger() < 100; t.next())
        ++walked;
    EXPECT_EQ(walked, 99);
    EXPECT_EQ(seenAfter(
                  [&] {
                      ASSERT_TRUE(mine.locate("Key", 101));
                      mine.edit();
                      mine.setValue("Amount", -101);
                      mine.post();
                  },
                  101),
              -101);
    // Fifty moves go from 101 to 151, so seenAfter's move lands on 152.
    for (int i = 0; i < 50; ++i) t.next();
    EXPECT_EQ(seenAfter(
                  [&] {
                      theirs.setSql({"UPDATE Amounts SET Amount = -152 WHERE Key = 152"});
                      theirs.execSql();
                      // The walk is expected to show another connection's commit only after this
                      // pause.
                      std::this_thread::sleep_for(std::chrono::milliseconds(30));
                  },
                  152),
              -152);
    double sum = 0;
    // Keys 153 to 300 are untouched, so their amounts sum to (153 + 300) * 148 / 2 = 33522.
    for (t.next(); !t.eof(); t.next()) sum += t.fieldByName("Amount").asFloat();
    EXPECT_EQ(sum, (153 + 300) * 148 / 2);
}

// An edit rewrites an indexed column only when it changed it, so that SQLite leaves that
// column's indexes alone; the file holds the edited row either way.
TEST_F(DbFixture, AnUpdateWritesIndexedColumnsOnlyWhenTheEditChangedThem) {
    // Two indexes cover Name, and one of them covers Amount too. Text is indexed by neither.
    Connection::createTable(dir.path(), TableDef{QStringLiteral("Notes"),
                                                 {{"Key", FieldType::AutoInc},
                                                  {"Name", FieldType::String, 20},
                                                  {"Text", FieldType::String, 40},
                                                  {"Amount", FieldType::Float}},
                                                 {{"NAME", {"Name"}}, {"NAME_AMOUNT", {"Name", "Amount"}}}});
    Table t(connection);
    t.setTableName("Notes");
    t.setIndexName("NAME");
    t.open();
    for (const char* name : {"Ann", "Bob"}) {
        t.append();
        t.setValue("Name", name);
        t.setValue("Text", "a");
        t.setValue("Amount", 1.0);
        t.post();
    }
    QStringList updates;
    sqlite3* db = connection.file("Notes")->db();
    // A lambda without captures converts to the C callback. SQLITE_TRACE_STMT fires as each
    // statement starts, and sqlite3_sql gives its prepared text.
    const auto traced = [](unsigned, void* list, void* statement, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (std::strncmp(sql, "UPDATE", 6) == 0) static_cast<QStringList*>(list)->append(QString::fromUtf8(sql));
        return 0;
    };
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, &updates);
    const auto stored = [&] {
        Query q(connection);
        // ifnull shows a null Amount as "null", and SQLite renders a real 1.0 as "1.0" in the
        // concatenation.
        q.setSql({"SELECT Name || '/' || Text || '/' || ifnull(Amount, 'null') FROM Notes ORDER BY Key"});
        q.open();
        return column(q, q.field(0).name());
    };
    struct Case {
        const char* column;
        QVariant value;
        const char* row;         // Ann's row as stored afterwards
        // Cases run in order on Ann's row, each starting from what the previous one stored.
        // Setting a null Amount again writes nothing for Amount, while a NaN is written even over
        // null, because it never compares equal.
        bool setsName, setsAmount; // what the update wrote of the indexed columns
    } cases[] = {
        {"Text", "b", "Ann/b/1.0", false, false},
        {"Amount", 2.5, "Ann/b/2.5", false, true},
        {"Amount", QVariant(), "Ann/b/null", false, true},
        {"Amount", QVariant(), "Ann/b/null", false, false}, // null stays null
        {"Name", "Anne", "Anne/b/null", true, false},
        {"Amount", std::nan(""), "Anne/b/null", false, true}, // a NaN is never the same
    };
    for (const Case& c : cases) {
        updates.clear();
        // Ann has Key 1; locating it each time makes her row the one edited.
        t.locate("Key", 1);
        t.edit();
        t.setValue(c.column, c.value);
        t.post();
        EXPECT_EQ(stored(), QStringList({c.row, "Bob/a/1.0"})) << c.column;
        // Each post must run exactly one UPDATE.
        ASSERT_EQ(updates.size(), 1) << c.column;
        EXPECT_EQ(updates[0].contains("\"Name\"="), c.setsName) << updates[0].toStdString();
        EXPECT_EQ(updates[0].contains("\"Amount\"="), c.setsAmount) << updates[0].toStdString();
        EXPECT_TRUE(updates[0].contains("\"Text\"=")) << "columns without an index are always written";
    }
    // Removes the trace before updates, which the callback writes into, goes out of scope.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    t.locate("Key", 1);
    EXPECT_EQ(t.fieldByName("Name").asString(), "Anne");
}

// dateText and dateTimeText must match Qt's own formatting for the earliest date, millisecond
// precision, a five-digit year and an invalid value.
TEST(StoredDates, WrittenAsQtWritesThem) {
    const QDateTime cases[] = {
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2026, 12, 14), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 5), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime& c : cases) {
        EXPECT_EQ(dateText(c.date()), c.date().toString(QStringLiteral("yyyy-MM-dd"))) << c.toString().toStdString();
        EXPECT_EQ(dateTimeText(c), c.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                                       c.time().toString(QStringLiteral("HH:mm:ss.zzz")))
            << c.toString().toStdString();
    }
}

// dataVersion must change after every write to the file, whichever way it is made, and stay put
// when nothing is written.
TEST_F(DbFixture, TheDataVersionMovesWithEveryWriteWhoeverMakesIt) {
    addPerson("Ann");
    auto t = people();
    struct Case {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    const Case cases[] = {
        {"a refresh", [&] { t->refresh(); }, false},
        {"a post through another data set", [&] { addPerson("Bob"); }, true},
        {"a statement through a query",
         [&] {
             Query q(connection);
             q.setSql({"UPDATE Person SET Name = 'Cy' WHERE Name = 'Bob'"});
             q.execSql();
         },
         true},
        {"a commit through another connection",
         [&] {
             // A separate sqlite3 connection whose UPDATE commits on its own, outside the layer
             // altogether.
             sqlite3* other = nullptr;
             sqlite3_open(dir.filePath("Person.adt").toUtf8().constData(), &other);
             sqlite3_exec(other, "UPDATE Person SET Name = 'Di'", nullptr, nullptr, nullptr);
             sqlite3_close(other);
         },
         true},
        {"a rollback",
         [&] {
             SqliteFile& file = *connection.file("Person");
             // An explicit transaction on the connection's own handle, so the rollback below
             // undoes a write already made.
             file.exec("BEGIN");
             file.exec("UPDATE Person SET Name = 'Ed'");
             const quint64 written = t->dataVersion();
             file.exec("ROLLBACK");
             // A rolled-back write still moves the version, because the rows changed twice.
             EXPECT_NE(t->dataVersion(), written) << "the rows are back as they were";
         },
         true},
    };
    for (const Case& c : cases) {
        const quint64 before = t->dataVersion();
        c.run();
        EXPECT_EQ(t->dataVersion() != before, c.changes) << c.what;
    }
}

// A held read (a report's walk) sees the rows as they were when it began, whoever commits
// meanwhile, until its last holder lets go; a write through the same file ends it first.
TEST_F(DbFixture, AHeldReadKeepsItsRowsUntilReleasedAndGivesWayToAWrite) {
    // Ann is renamed from outside while reads are held; the name seen shows whether the held read
    // still applies.
    const int ann = addPerson("Ann");
    auto t = people(), other = people();
    const auto nameNow = [&] {
        t->refresh();
        EXPECT_TRUE(t->locate("Key", ann));
        return t->value("Name").toString();
    };
    const auto commitElsewhere = [&](const char* sql) {
        sqlite3* elsewhere = nullptr;
        sqlite3_open(dir.filePath("Person.adt").toUtf8().constData(), &elsewhere);
        EXPECT_EQ(sqlite3_exec(elsewhere, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(elsewhere);
    };
    // holdReading() returns a shared token, and reads keep their rows until the last copy is
    // released.
    std::shared_ptr<void> held = t->holdReading();
    ASSERT_TRUE(held);
    EXPECT_EQ(nameNow(), "Ann");
    std::shared_ptr<void> alsoHeld = other->holdReading();
    // A second data set on the same file receives the same token.
    EXPECT_EQ(alsoHeld, held) << "one read of the file, shared";
    commitElsewhere("UPDATE Person SET Name = 'Bob'");
    EXPECT_EQ(nameNow(), "Ann");
    held.reset();
    EXPECT_EQ(nameNow(), "Ann") << "another holder still reads";
    alsoHeld.reset();
    EXPECT_EQ(nameNow(), "Bob");

    held = t->holdReading();
    EXPECT_EQ(nameNow(), "Bob");
    // A write through the same file ends the held read, so the outside commit after it shows up
    // although held is still set.
    addPerson("Cy"); // a write through the same file
    commitElsewhere("UPDATE Person SET Name = 'Di' WHERE Name = 'Bob'");
    EXPECT_EQ(nameNow(), "Di") << "the write ended the held read";
    held.reset();
    addPerson("Ed");
    int count = 0;
    // Three rows remain: Ann's row now named Di, Cy and Ed.
    for (t->refresh(), t->first(); !t->eof(); t->next()) ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(DbFixture, APostIntoAnEmptyTableLeavesACurrentRow) {
    auto t = people();
    // An empty table is at eof before the insert.
    EXPECT_TRUE(t->eof());
    t->append();
    t->setValue("Name", "Ann");
    t->post();
    EXPECT_FALSE(t->eof());
    EXPECT_FALSE(t->isEmpty());
    t->append();
    // Cancelling a second append returns to the posted row, Ann.
    t->cancel();
    EXPECT_EQ(t->value("Name").toString(), "Ann");
    int seen = 0;
    for (; !t->eof(); t->next()) ++seen; // walks from the current row without a First
    EXPECT_EQ(seen, 1);
}

// One Ann row is open for editing in one data set while another data set deletes it.
TEST_F(DbFixture, PostingARowDeletedMeanwhileFails) {
    addPerson("Ann");
    auto editor = people(), other = people();
    editor->edit();
    editor->setValue("Name", "Anne");
    other->remove();
    EXPECT_THROW(editor->post(), Error);
    // A failed post leaves the table in Edit, so the user can still cancel or retry.
    EXPECT_EQ(editor->state(), DataSet::State::Edit); // the edit is still there to cancel or keep
    editor->cancel();
}

TEST_F(DbFixture, CancelRestoresTheRowAndAbortStopsAnInsert) {
    Subscriptions subs;
    addPerson("Ann");
    auto t = people();
    t->edit();
    t->setValue("Name", "Other");
    t->cancel();
    EXPECT_EQ(t->value("Name").toString(), "Ann");
    // An Abort in beforeInsert stops the append before any new row exists; the count stays 1.
    subs += t->on.beforeInsert.subscribe([](DataSet&) { throw Abort(); });
    EXPECT_THROW(t->append(), Abort);
    EXPECT_EQ(t->state(), DataSet::State::Browse);
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(DbFixture, StructuredAndFunctionFilters) {
    for (const char* n : {"Ann", "Bob", "O'Hara", "Cyd"}) addPerson(n);
    auto t = people();
    // The In condition matches Bob and O'Hara; the apostrophe in the value must pass through the
    // filter intact.
    t->setFilter(Filter::where("Name", Condition::Op::In, {"Bob", "O'Hara"}));
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "Name"), QStringList({"Bob", "O'Hara"}));
    // Only O'Hara contains an apostrophe, so one row passes the function.
    t->setFilterFunction([](DataSet& ds) { return ds.value("Name").toString().contains('\''); });
    EXPECT_EQ(column(*t, "Name"), QStringList({"O'Hara"}));
    // Turning filtering off shows all four rows again.
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 4);
}

// An exclusive open on a second connection fails with Locked while the fixture's connection has
// Person open.
TEST_F(DbFixture, ExclusiveOpenFailsWhileTheTableIsInUse) {
    auto t = people();
    Connection packer(dir.path());
    packer.connect();
    Table exclusive(packer);
    exclusive.setTableName("person");
    exclusive.setExclusive(true);
    try {
        exclusive.open();
        FAIL() << "opened exclusively while in use";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    // The table is closed and destroyed before the exclusive open is tried again.
    t->close();
    t.reset();
    exclusive.open();
    // And a normal open fails while the packer holds it.
    EXPECT_THROW(people(), Error);
}
