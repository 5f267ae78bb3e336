/*
 * Tests the saving and loading of a person's "People All" export file, which is a chain of
 * sections, each a 128-byte header followed by a table image. The fixture saves the current person
 * through scripted file and Yes/No dialogs, then writes byte arrays back to disk and loads them,
 * so that each test can rebuild, reorder, cut or corrupt sections. A load adds a new person and
 * must leave every person table unchanged when it is refused. The tests cover the header layout,
 * name collisions, concurrent writers, older section layouts, size limits and the export dialog as
 * the People window opens it.
 */
#include "people/people_window.h"
#include "people/person_all_file.h"
#include "people/person_ops.h"
#include "people/tests/people_fixture.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/memdata/tests/image_bytes.h"
#include "testsupport/child.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QtEndian>
#include <sqlite3.h>

using namespace pelmo::people;
using pelmo::files::TPeopleAllHead;
using Kind = pelmo::ui::ScriptedDialogs::Kind;
namespace Section = pelmo::files::PeopleAllSection;

namespace {

using pelmo::test::child;

// 2024-03-05 14:07: the stamp "yymmddhhmmss" is "240305140700".
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 7));
// The 12-character stamp a load appends to a name that is already taken, built from Now as year,
// month, day, hour, minute and second.
const QString Stamp = "240305140700";
const QString NotAPeopleAllFile = "This is not a valid \"People All\" file. Cannot load this file.";

struct FileSection {
    TPeopleAllHead head;
    QByteArray image;
};

// Splits a file into sections by reading a header and then the number of image bytes its
// Tablelength gives. The walk goes on only while a whole header still fits, so a tail shorter than
// 128 bytes is dropped, and mid() clamps an image that runs past the end.
std::vector<FileSection> sectionsOf(const QByteArray& file) {
    std::vector<FileSection> sections;
    for (qsizetype at = 0; at + TPeopleAllHead::Size <= file.size();) {
        FileSection s{TPeopleAllHead::fromBytes(QByteArrayView(file).sliced(at)), {}};
        s.image = file.mid(at + TPeopleAllHead::Size, s.head.Tablelength);
        at += TPeopleAllHead::Size + s.head.Tablelength;
        sections.push_back(s);
    }
    return sections;
}

// Builds one section. The -2 default takes the image's real size as the length; any other value,
// -1 included, is written as given, so that tests can make headers that do not match their image.
QByteArray sectionBytes(qint32 id, const QByteArray& image, qint32 length = -2) {
    TPeopleAllHead head;
    head.TableID = id;
    head.Tablelength = length == -2 ? qint32(image.size()) : length;
    return head.bytes() + image;
}

QByteArray bytesOf(const FileSection& s) {
    return s.head.bytes() + s.image;
}

class PersonAllFileTest : public pelmo::people::test::PeopleFixture {
protected:
    // The table the load fills on the dialog's behalf; the tests check it is inactive once a load
    // ends.
    memdata::MemTable dxMemAll{"dxMemAll"};

    // Saves through the scripted dialogs: Yes to the opening question, then the path in the export
    // folder, then Yes again to the replace prompt when an earlier save left the file there.
    // Returns the bytes that were written.
    QByteArray save(bool pictures = false) {
        const QString path = folder->filePath("People_Exports_All/saved.p09");
        dialogs.answerYes();
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        if (QFile::exists(path)) dialogs.answerYes(); // the earlier save is replaced
        EXPECT_EQ(savePersonAllFile(*dm, pictures, Now), path);
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }
    // Writes the bytes into the test folder, truncating any earlier file of that name, and returns
    // the path that load() then hands to the open-file answer.
    QString write(const QByteArray& bytes, const QString& name = "load.p09") {
        const QString path = folder->filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    }
    // Opens the file and answers Yes to its questions.
    LoadOutcome load(const QByteArray& bytes, int yes = 1) {
        dialogs.answerOpenFile(pelmo::ui::FileChoice{write(bytes), 1});
        for (int i = 0; i < yes; ++i)
            dialogs.answerYes();
        return loadPersonAllFile(*dm, dxMemAll, Now);
    }
    // Collects the texts of every message shown, leaving out the open and save file pickers, in
    // the order they appeared.
    QStringList said() {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind != Kind::OpenFile && shown.kind != Kind::SaveFile) texts << shown.text;
        return texts;
    }
    // Rows in every person table, people included: what a refused load must leave as it was.
    QList<int> everyCount() {
        // The condition "1 = :v" with v bound to 1 holds for every row, so each entry is the
        // table's full row count.
        QList<int> counts{count("Person", "1 = :v", 1)};
        for (const auto& t : pelmo::people::test::PersonTables)
            counts << count(t.table, "1 = :v", 1);
        return counts;
    }
};

// Checks the 128-byte layout: id at 0, a name of one length byte plus 20 characters at 4, three
// zero bytes, the length at 28, a day-count double at 32, the person as a length byte plus 30 at
// 40, the note as a length byte plus 50 at 71, and six zero bytes at 122.
TEST_F(PersonAllFileTest, TheHeaderHoldsItsFieldsAtTheirOffsets) {
    TPeopleAllHead head;
    head.TableID = Section::Meals;
    head.TableName = "a table name longer than twenty";
    head.Tablelength = 4242;
    head.HeadDate = QDateTime(QDate(2024, 3, 5), QTime(18, 0), Qt::UTC);
    head.HeadPerson = "Ann";
    head.HeadNote = QString(60, u'n');
    const QByteArray bytes = head.bytes();
    ASSERT_EQ(bytes.size(), 128);
    // The id is read back as a little-endian 32-bit integer from the first four bytes.
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 198115);
    // The 31-character name is cut to 20, so its length byte is 0x14 and only the first 20
    // characters follow.
    EXPECT_EQ(bytes.mid(4, 21), QByteArray("\x14" "a table name longer "));
    EXPECT_EQ(bytes.mid(25, 3), QByteArray(3, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 28), 4242);
    double days;
    std::memcpy(&days, bytes.constData() + 32, 8);
    // The date is whole days since 1899-12-30 plus the fraction of the day, so 18:00 adds 0.75.
    EXPECT_DOUBLE_EQ(days, QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5)) + 0.75);
    EXPECT_EQ(bytes.mid(40, 31), QByteArray("\x03" "Ann").leftJustified(31, '\0'));
    // The 60-character note is cut to 50, and its length byte is 0x32.
    EXPECT_EQ(bytes.mid(71, 51), QByteArray("\x32") + QByteArray(50, 'n'));
    EXPECT_EQ(bytes.mid(122, 6), QByteArray(6, '\0'));

    const TPeopleAllHead back = TPeopleAllHead::fromBytes(bytes);
    EXPECT_EQ(back.TableName, "a table name longer ");
    EXPECT_EQ(back.HeadDate, head.HeadDate);
    EXPECT_EQ(back.HeadNote, QString(50, u'n'));

    // A length byte past its field reads no further than the field.
    QByteArray hostile = bytes;
    hostile[40] = char(255);
    // A length of 255 at offset 40 reads only the 30 bytes of the person field: "Ann" followed by
    // its 27 padding NULs.
    EXPECT_EQ(TPeopleAllHead::fromBytes(hostile).HeadPerson, QString("Ann").leftJustified(30, u'\0'));
}

// A person with no other rows saves as the person section alone; loading it back while the name is
// still taken adds a stamped copy with a new key.
TEST_F(PersonAllFileTest, APersonAloneIsOneSectionAndLoadsAsANewPerson) {
    addPerson("Ann");
    const qint64 oldKey = personKey();
    const QByteArray file = save();
    const auto options = dialogs.lastFileOptions();
    EXPECT_EQ(options.fileName, "Ann 2024-Mar-05 ALL.p09");
    EXPECT_EQ(options.title, "Export Person and All Tables");
    EXPECT_EQ(options.filter, "Person All Export file (*.p09)|*.p09");
    EXPECT_TRUE(options.overwritePrompt);
    const QRegularExpression summary(
        "^(Saving|Loading) All Tables for (\\w+) is now complete\r\rPerformance Results:\rStart time was "
        "\\d\\d:\\d\\d:\\d\\d  [AP]M\rEnd Time was \\d\\d:\\d\\d:\\d\\d  [AP]M\rTotal Time Taken "
        "\\(hh:mm:ss\\): \\d\\d:\\d\\d:\\d\\d$");
    // Two texts after a save: the opening question and then the summary, which the regular
    // expression must match.
    ASSERT_EQ(said().size(), 2);
    EXPECT_TRUE(summary.match(said()[1]).hasMatch()) << said()[1].toStdString();

    const auto sections = sectionsOf(file);
    ASSERT_EQ(sections.size(), 1u);
    const TPeopleAllHead& head = sections[0].head;
    // The id the person section carries, together with its name padded with spaces to 20.
    EXPECT_EQ(head.TableID, 13579);
    EXPECT_EQ(head.TableName, "persondb            ");
    EXPECT_EQ(head.Tablelength, file.size() - 128);
    EXPECT_EQ(head.HeadPerson, "Ann");
    // With no day description to carry, the note is 30 spaces.
    EXPECT_EQ(head.HeadNote, QString(30, u' '));
    EXPECT_EQ(head.HeadDate, Now);
    memdata::MemTable image;
    image.copyStructure(dm->PersonDB);
    EXPECT_EQ(image.loadImage(sections[0].image).rows, 1);
    EXPECT_EQ(image.value("Key").toLongLong(), oldKey) << "keys are written as stored";

    dialogs.clearLog();
    EXPECT_EQ(load(file), LoadOutcome::Loaded);
    // The load says three things: the question, which states the file size, the notice that the
    // name is taken, and the summary that names the stamped person.
    ASSERT_EQ(said().size(), 3);
    EXPECT_EQ(said()[0], "Do you want to load Ann's tables? \rThe file is " + QString::number(file.size()) +
                             " bytes in size.");
    EXPECT_EQ(said()[1], "The name Ann is already in the Database.  \rThis person's name will have the "
                         "date/time appended to it.\rYou can rename this person after.\rContinuing with the "
                         "load now...");
    EXPECT_EQ(summary.match(said()[2]).captured(2), "Ann" + Stamp);
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Ann" + Stamp) << "the new person is current";
    EXPECT_NE(personKey(), oldKey);
    EXPECT_FALSE(dxMemAll.active()) << "the dialog's table holds nothing afterwards";
}

// Bob's rows are there so that the test can tell the copy's keys apart from those of every other
// person, not only Ann's.
TEST_F(PersonAllFileTest, EveryTableRoundTripsIntoANewPersonWithFreshKeys) {
    addPerson("Bob");
    addRowsForCurrentPerson(9);
    addPerson("Ann");
    addRowsForCurrentPerson(5);
    dm->PersonDay.first();
    dm->PersonDay.edit();
    dm->PersonDay.setValue("Description", "Ann's birthday");
    dm->PersonDay.post();
    const qint64 ann = personKey();
    const auto dayShown = dm->PersonDay.bookmark();
    const int mealsShown = dm->Meals.recordCount();

    // Without the box: no pictures. With it: every table of Ann's, in writing order.
    EXPECT_EQ(sectionsOf(save(false)).back().head.TableID, Section::Favorites);
    const QByteArray file = save(true);
    // Saving moves through the person's tables, so these check that the shown day, the meal grid's
    // rows and its filter state are put back afterwards.
    EXPECT_EQ(dm->PersonDay.bookmark(), dayShown) << "the day shown stays";
    EXPECT_EQ(dm->Meals.recordCount(), mealsShown) << "the meal grid keeps its day";
    EXPECT_FALSE(dm->Meals.filtered());
    QList<qint32> ids;
    for (const FileSection& s : sectionsOf(file)) {
        ids << s.head.TableID;
        EXPECT_EQ(s.head.HeadPerson, "Ann") << s.head.TableID;
    }
    EXPECT_EQ(ids, (QList<qint32>{Section::Person, Section::Days, Section::Meals, Section::Weights,
                                  Section::Ketosis, Section::Measurements, Section::BloodPress,
                                  Section::Cholesterol, Section::Exercise, Section::BloodGlucose,
                                  Section::Medications, Section::Vitalog, Section::Favorites,
                                  Section::Pictures}));
    // Index 2 is the meals section, whose note carries the day description set above.
    EXPECT_EQ(sectionsOf(file)[2].head.HeadNote, "Ann's birthday");

    ASSERT_EQ(load(file), LoadOutcome::Loaded);
    const QString name = "Ann" + Stamp;
    const qint64 copy = personKey();
    const auto& tables = pelmo::people::test::PersonTables;
    for (size_t i = 0; i < std::size(tables); ++i) {
        SCOPED_TRACE(tables[i].table);
        // Shopping list rows are not part of the file, so the copy gets none of them, and Ann's
        // own rows are not checked for that table.
        const bool carried = QLatin1String(tables[i].table) != QLatin1String("shoplist");
        const int rows = carried ? pelmo::people::test::RowsPerPerson[i] : 0;
        EXPECT_EQ(rowsNamed(tables[i], name), rows);
        // Tables with no key column are checked by the person's name only.
        if (!tables[i].keyColumn) continue;
        EXPECT_EQ(rowsKeyed(tables[i], copy), rows);
        if (carried) {
            EXPECT_EQ(rowsKeyed(tables[i], ann), pelmo::people::test::RowsPerPerson[i]) << "Ann's stay";
        }
    }
    // Each food sits on the new person's day of its date; no key of Ann's is reused.
    db::Query meals(dm->connection, "Check");
    // Every copied food must point, through PerDayKey, at a day row that belongs to the copy,
    // under the same name and on the same date.
    meals.setSql({"select count(*) as n from meals m join PersonDay d on d.AutoIncKey = m.PerDayKey",
                  "where m.Person = :v and d.Person = m.Person and d.Day = m.Day and d.PersonKey = :k"});
    meals.setParam("v", name);
    meals.setParam("k", copy);
    meals.open();
    EXPECT_EQ(meals.value("n").toInt(), 6);
    EXPECT_EQ(count("PersonDay", "Description = :v", "Ann's birthday"), 2);
    EXPECT_EQ(count("favorites", "Food = :v", "Milk"), 3);
    EXPECT_EQ(count("pictures", "Comment = :v", "Beach"), 3);
}

// Each case starts from a fresh fixture. The original is renamed before the first load so that the
// file's name is free; the second load then meets the name and must stamp it.
TEST_F(PersonAllFileTest, ATakenNameGetsTheStampAndALongOneIsCutToThirty) {
    const struct {
        QString name;
        QString stored;
    } cases[] = {
        {"Ann", "Ann" + Stamp},
        {"Abcdefghij Abcdefg", "Abcdefghij Abcdef " + Stamp}, // 18 characters
        {"Abcdefghij Abcdefghij Abcdefgh", "Abcdefghij Abcdef " + Stamp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TearDown();
        dialogs.clearLog();
        SetUp();
        addPerson(c.name);
        const QByteArray file = save();
        dm->PersonDB.edit();
        dm->PersonDB.setValue("Person", "Renamed " + c.name.left(10));
        dm->PersonDB.post();
        ASSERT_EQ(load(file), LoadOutcome::Loaded);
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.name) << "a free name is kept";
        ASSERT_EQ(load(file), LoadOutcome::Loaded);
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.stored);
        EXPECT_LE(c.stored.size(), 30);
    }
}

// Two programs loading at once. The name is checked again under the people table's write lock,
// in the load's own transaction: a name another program took after the first check is not given
// twice, and a load that meets another program writing to the people says the data is in use.
TEST_F(PersonAllFileTest, TwoProgramsLoadingAtOnceNeverAddTheSameNameTwice) {
    addPerson("Ann");
    const QByteArray file = save();
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Person", "Renamed");
    dm->PersonDB.post();
    // A second raw SQLite connection to the people table's own file plays the other program.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dm->connection.tableFile("Person").toUtf8().constData(), &other,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const auto errors = [&] {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind == Kind::Error) texts << shown.text;
        return texts;
    };
    {
        SCOPED_TRACE("the other program writes to the people table");
        // BEGIN IMMEDIATE takes the write lock at once. The busy timeout is cut to 50 ms so that
        // the load gives up quickly, and it is set back to 5000 ms after the rollback.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        dm->connection.setBusyTimeout(50);
        const QList<int> before = everyCount();
        dialogs.clearLog();
        EXPECT_EQ(load(file), LoadOutcome::Stayed);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        dm->connection.setBusyTimeout(5000);
        EXPECT_EQ(everyCount(), before);
        ASSERT_EQ(errors().size(), 1);
        // The error must name the table it could not lock, "Person", and end by saying nothing was
        // imported.
        EXPECT_TRUE(errors()[0].startsWith("Could not load Ann: the data is in use by another program.")) << errors()[0].toStdString();
        EXPECT_TRUE(errors()[0].contains("Person")) << errors()[0].toStdString();
        EXPECT_TRUE(errors()[0].endsWith("\rNothing was imported.")) << errors()[0].toStdString();
    }
    {
        SCOPED_TRACE("the other program adds the name after this one looked");
        // This program's view of the people was read before the other program's row came.
        dm->PersonDB.first();
        // Inserted outside this program's connection, so the people table view opened above does
        // not show the new row.
        ASSERT_EQ(sqlite3_exec(other, "INSERT INTO Person (Person) VALUES ('Ann')", nullptr, nullptr, nullptr), SQLITE_OK);
        const QList<int> before = everyCount();
        dialogs.clearLog();
        EXPECT_EQ(load(file), LoadOutcome::Stayed);
        // Still one Ann: the row the other program added, and not one from this load.
        EXPECT_EQ(count("Person", "Person = :v", "Ann"), 1);
        EXPECT_EQ(everyCount(), before);
        ASSERT_EQ(errors().size(), 1);
        EXPECT_EQ(errors()[0], "Could not load Ann: another program added a person named Ann meanwhile.\rNothing "
                               "was imported.");
        // Tried again, the load sees the name taken and gives the stamp.
        EXPECT_EQ(load(file), LoadOutcome::Loaded);
        EXPECT_EQ(count("Person", "Person = :v", "Ann"), 1);
        EXPECT_EQ(count("Person", "Person = :v", "Ann" + Stamp), 1);
    }
    sqlite3_close(other);
}

// Built from one saved file with five rows per table; the asserts pin the order of sections that
// the assembled file relies on.
TEST_F(PersonAllFileTest, SectionsComeInAnyOrderAndUnknownOnesAreSkipped) {
    addPerson("Ann");
    addRowsForCurrentPerson(5);
    const auto s = sectionsOf(save());
    ASSERT_EQ(s[1].head.TableID, Section::Days);
    ASSERT_EQ(s[2].head.TableID, Section::Meals);
    ASSERT_EQ(s[3].head.TableID, Section::Weights);
    // Meals before days, a section of an id no reader knows (a second person too), and two bytes
    // of trailing garbage.
    const QByteArray file = bytesOf(s[0]) + bytesOf(s[2]) + sectionBytes(42, "not an image at all") +
                            bytesOf(s[1]) + bytesOf(s[0]) + bytesOf(s[3]) + QByteArray("\x01\x02", 2);
    ASSERT_EQ(load(file), LoadOutcome::Loaded);
    const qint64 copy = personKey();
    // Both saved days arrive even though their section comes after the meals.
    EXPECT_EQ(count("PersonDay", "PersonKey = :v", copy), 2);
    // The meals section is read before any of the copy's days exist, so none of its foods can be
    // placed.
    EXPECT_EQ(count("meals", "Person = :v", "Ann" + Stamp), 0) << "no day yet for the foods";
    EXPECT_EQ(count("Weights", "PersonKey = :v", copy), 2);
    // The second person section does not add another person.
    EXPECT_EQ(count("Person", "1 = :v", 1), 2) << "one person added";
}

TEST_F(PersonAllFileTest, OnlyAFileAboveTwoMillionBytesAsksAboutItsSize) {
    addPerson("Ann");
    const QByteArray person = save();
    // Pads the saved file to exactly the given size by appending a section with unknown id 42 that
    // is filled with junk.
    const auto padded = [&](qint64 size) {
        const qsizetype junk = size - person.size() - TPeopleAllHead::Size;
        return person + sectionBytes(42, QByteArray(junk, 'x'));
    };
    dialogs.clearLog();
    // Exactly 2,000,000 bytes asks nothing more than the usual load question.
    EXPECT_EQ(load(padded(2'000'000)), LoadOutcome::Loaded);
    EXPECT_EQ(said().size(), 3) << "load question, name notice, summary";

    dialogs.clearLog();
    // One byte more raises the size question: Yes to the load, then No to the size question, which
    // cancels before any row is written.
    dialogs.answerOpenFile(pelmo::ui::FileChoice{write(padded(2'000'001)), 1});
    dialogs.answerYes();
    dialogs.answerNo();
    const QList<int> before = everyCount();
    EXPECT_EQ(loadPersonAllFile(*dm, dxMemAll, Now), LoadOutcome::Stayed);
    ASSERT_EQ(said().size(), 3);
    EXPECT_TRUE(said()[1].startsWith("The Person you are about to load  has many records,\r"));
    EXPECT_EQ(said()[2], "Cancelling now..");
    EXPECT_EQ(everyCount(), before);

    dialogs.clearLog();
    dialogs.answerOpenFile(pelmo::ui::FileChoice{write(person), 1});
    // No to the first question gives Declined, not Stayed, and nothing is added.
    dialogs.answerNo();
    EXPECT_EQ(loadPersonAllFile(*dm, dxMemAll, Now), LoadOutcome::Declined);
    EXPECT_EQ(everyCount(), before);
}

TEST_F(PersonAllFileTest, ADamagedOrRefusedFileAddsNothing) {
    addPerson("Ann");
    addRowsForCurrentPerson(5);
    // Two blood pressures at the same time: the second post of the copy is refused.
    const QByteArray twin = [&] {
        memdata::MemTable rows;
        rows.copyStructure(dm->BloodPress);
        rows.open();
        for (double systolic : {120.0, 130.0}) {
            rows.append();
            rows.setValue("Date", QDate(2024, 4, 1));
            rows.setValue("Time", QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC));
            rows.setValue("Systolic", systolic);
            rows.post();
        }
        return sectionBytes(Section::BloodPress, rows.saveImage());
    }();
    const auto s = sectionsOf(save());
    const QByteArray person = bytesOf(s[0]);
    const QByteArray days = bytesOf(s[1]);
    const QByteArray weights = bytesOf(s[3]);
    const QString damaged = "load.p09 is damaged. Cannot load this file.\rNothing was imported.";
    const struct {
        const char* what;
        QByteArray bytes;
        QString message; // the last thing said
        int questions;
    } cases[] = {
        {"cut at 100 bytes", person.left(100), NotAPeopleAllFile, 0},
        {"not a person first", days + person, NotAPeopleAllFile, 0},
        {"length -1", sectionBytes(Section::Person, s[0].image, -1), damaged, 1},
        {"length past the end", person + sectionBytes(Section::Weights, s[3].image, 1 << 30), damaged, 1},
        {"second header cut", person + days + weights.left(100), damaged, 1},
        {"image stops early",
         person + days + sectionBytes(Section::Weights, s[3].image.chopped(3) + QByteArray("\x01", 1)), damaged, 1},
        {"refused post", person + days + twin,
         "Could not post to the bloodpress table while inserting.\rNothing was imported.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> before = everyCount();
        dialogs.clearLog();
        EXPECT_EQ(load(c.bytes, c.questions), LoadOutcome::Stayed);
        // No queued answer is left over, so each case asked exactly the number of questions it
        // expects.
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        ASSERT_FALSE(said().isEmpty());
        EXPECT_EQ(said().back(), c.message);
        EXPECT_FALSE(said().back().contains("is now complete"));
        EXPECT_EQ(everyCount(), before);
        // The original person stays current after every refused load.
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Ann");
    }
}

TEST_F(PersonAllFileTest, ASectionLargerThanATableImageMayBeIsRefusedUnread) {
    addPerson("Ann");
    const auto s = sectionsOf(save());
    // The section's bytes are there (a sparse file), so only its length can refuse it.
    const qint32 length = qint32(memdata::kImageMemoryBudget + 1);
    const QString path = write(bytesOf(s[0]) + sectionBytes(Section::Weights, {}, length));
    {
        QFile grow(path);
        // Resizing after writing extends the file by the section's length without writing those
        // bytes.
        ASSERT_TRUE(grow.resize(grow.size() + length));
    }
    const QList<int> before = everyCount();
    dialogs.clearLog();
    dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
    dialogs.answerYes();
    // The grown file is above two million bytes, so the size question comes and is answered Yes.
    dialogs.answerYes(); // the question about a large file
    EXPECT_EQ(loadPersonAllFile(*dm, dxMemAll, Now), LoadOutcome::Stayed);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    ASSERT_FALSE(said().isEmpty());
    // The refusal names the budget, and every table keeps its count.
    EXPECT_TRUE(said().back().contains("larger than the 512 MB a table image may take")) << said().back().toStdString();
    EXPECT_EQ(everyCount(), before);
}

// Hand-built images in the older exercise and vitalog layouts, loaded under their own older
// section ids.
TEST_F(PersonAllFileTest, OlderExerciseAndVitalogLayoutsAreMapped) {
    addPerson("Ann");
    const QByteArray person = save();
    using memdata::test::ImageBytes;
    const qint32 day = qint32(memdata::imageDayNumber(QDate(2020, 6, 1)));
    const QByteArray exercise = ImageBytes()
                                    .header()
                                    .i32(3)
                                    .column("Date", 9, 4)
                                    .column("Exertion_Factor", 6, 8)
                                    .column("Calories_Burned", 1, 50)
                                    .u8(1).i32(day).u8(1).f64(0.04).text("123.5")
                                    .u8(1).i32(day).u8(1).f64(0).text("lots");
    const QByteArray vitalog = ImageBytes()
                                   .header()
                                   .i32(3)
                                   .column("Date", 9, 4)
                                   .column("Time", 10, 4)
                                   .column("Field_Name", 1, 30)
                                   .u8(1).i32(day).u8(1).i32((9 * 60 + 30) * 60'000).text("Mood");
    dialogs.clearLog();
    ASSERT_EQ(load(person + sectionBytes(Section::OlderExercise, exercise) +
                   sectionBytes(Section::OlderVitalog, vitalog)),
              LoadOutcome::Loaded);
    // "lots" cannot be read as a number, so the load reports it and goes on, leaving that row's
    // calories null.
    EXPECT_TRUE(said().contains("Could not convert strToFloat on calories burned."));
    EXPECT_TRUE(said().contains("Loading the Vitalog table now... OLD FORMAT"));
    const qint64 copy = personKey();
    db::Query rows(dm->connection, "Check");
    rows.setSql({"select METS, Calories_Burned, Date, Person from exercise where PersonKey = :k order by AutoInc"});
    rows.setParam("k", copy);
    rows.open();
    ASSERT_EQ(rows.recordCount(), 2);
    // The expected METS for the first row's factor of 0.04.
    EXPECT_DOUBLE_EQ(rows.value("METS").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(rows.value("Calories_Burned").toDouble(), 123.5);
    EXPECT_EQ(rows.value("Date").toDate(), QDate(2020, 6, 1));
    EXPECT_EQ(rows.value("Person").toString(), "Ann" + Stamp);
    rows.next();
    EXPECT_TRUE(rows.field(0).isNull()) << "an exertion factor of 0 gives no METS";
    EXPECT_TRUE(rows.field(1).isNull());

    db::Query vlg(dm->connection, "Check");
    // The copied vitalog row is found through MasterKey, which holds the new person's key.
    vlg.setSql({"select Time, Field_Name from Vitalog where MasterKey = :k"});
    vlg.setParam("k", copy);
    vlg.open();
    ASSERT_EQ(vlg.recordCount(), 1);
    EXPECT_EQ(vlg.value("Time").toDateTime(), QDateTime(QDate(2020, 6, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(vlg.value("Field_Name").toString(), "Mood");
}

TEST_F(PersonAllFileTest, ASaveThatCannotFinishLeavesNoFile) {
    addPerson("Ann");
    // No to the opening question ends the save before any file is chosen, and an empty path is
    // returned.
    dialogs.answerNo();
    EXPECT_EQ(savePersonAllFile(*dm, false, Now), "");
    EXPECT_EQ(said().back(), "Exiting now...");

    dialogs.clearLog();
    // A path in a folder that does not exist makes the write fail; the save returns empty and
    // leaves no file there.
    const QString path = folder->filePath("no such folder/Ann.p09");
    dialogs.answerYes();
    dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
    EXPECT_EQ(savePersonAllFile(*dm, false, Now), "");
    EXPECT_EQ(said().back(), "There was an error trying to create or write to the file");
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Building the dialog creates the export folder. With no person the export tab is hidden and the
// second tab is current.
TEST_F(PersonAllFileTest, TheDialogOffersExportOnlyWithAPersonAndThePeopleWindowOpensIt) {
    {
        PersonAllFileDialog dialog(*dm);
        EXPECT_EQ(dialog.windowTitle(), "Export all tables for one person to a file.");
        const auto* pages = pelmo::test::child<QTabWidget>(dialog, "cxPageControl1");
        EXPECT_FALSE(pages->isTabVisible(0));
        EXPECT_EQ(pages->currentWidget()->objectName(), "cxTabSheet2");
        EXPECT_TRUE(QFileInfo(folder->filePath("People_Exports_All")).isDir());
    }
    addPerson("Ann");
    addRowsForCurrentPerson(5);
    const QByteArray file = save(true);
    // The person goes, and comes back from the file through the People window.
    dialogs.answerYes();
    // The Yes queued above confirms the deletion, so the file's name is free again when it is
    // loaded back.
    ASSERT_TRUE(deleteCurrentPerson(*dm));
    const QString path = write(file);
    PeopleWindow form{*dm, pelmo::people::PeopleWindowHost{}};
    form.show();
    bool seen = false;
    // The zero-delay timer fires only once the action's modal dialog is running its event loop, so
    // the dialog can be found as the active modal widget.
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<PersonAllFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_FALSE(pelmo::test::child<QCheckBox>(*dialog, "cxCheckBox1")->isChecked());
        EXPECT_EQ(pelmo::test::child<QTabWidget>(*dialog, "cxPageControl1")->currentWidget()->objectName(), "cxTabSheet2");
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        dialogs.answerYes();
        // The button loads the chosen file, and the dialog closes once the load succeeds.
        pelmo::test::child<QPushButton>(*dialog, "cxButton4")->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    form.findChild<QAction*>("ImportExportPersonAlltables1")->trigger();
    EXPECT_TRUE(seen);
    // The name is free, so it is kept without a stamp, and the pictures were carried because the
    // file was saved with the box checked.
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Ann");
    EXPECT_EQ(count("meals", "Person = :v", "Ann"), 6);
    EXPECT_EQ(count("pictures", "Person = :v", "Ann"), 1);
    EXPECT_TRUE(child<QTabWidget>(form, "cxPageControl1")->isVisible());
    form.close();
}

} // namespace
