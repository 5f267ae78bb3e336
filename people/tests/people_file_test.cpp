/*
 * Checks that a person saved to a people file comes back as a new person, and that loading refuses
 * files that hold no person. The helpers queue the scripted dialog answers each step asks for
 * before calling into the code. `save` answers the save chooser, and `load` answers the open
 * chooser and the confirming question. `writePerson` and `writeBytes` make files as another
 * installation or a broken copy would leave them. `said` collects what the user was told, in
 * order, so each case can compare the whole conversation.
 */
#include "people/people_file.h"
#include "people/people_window.h"
#include "people/person_ops.h"
#include "people/tests/people_fixture.h"
#include "platform/memdata/memtable.h"
#include "testsupport/child.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>

using namespace pelmo::people;
using Kind = pelmo::ui::ScriptedDialogs::Kind;

namespace {

using pelmo::test::child;

// Every refused file in the tests below shows exactly this one message, with no question before
// it.
const QString NotAPeopleFile =
    "ERROR: Cannot load that people file into the mem table.\rThis may not be a valid people file. Please "
    "select another file to load";
// 2024-03-05 14:07: the stamp "yyyymmddhhmmampm" is "202403050207PM".
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 7));
// The clash and reserved-name cases expect this text right after the name. The 30-character name
// keeps only its first 16 characters so that, with these 14, the stored name is still 30 long and
// within PersonNameSize.
const QString Stamp = "202403050207PM";

// Each test gets its own data folder and scripted dialogs from the people fixture. This class adds
// only the load table and the helpers that answer the file choosers.
class PeopleFileTest : public pelmo::people::test::PeopleFixture {
protected:
    // The table that loadPeopleFile reads the chosen file into. The round-trip test expects it to
    // be closed again once the load is done.
    memdata::MemTable file{"dxMemPeople"};

    // The chooser is answered with a path under People_Exports, and the result is whatever path
    // savePeopleFile reports back. That lets the caller compare it with the path it asked for.
    QString save(const QString& name) {
        const QString path = folder->filePath("People_Exports/" + name);
        dialogs.answerSaveFile(pelmo::ui::FileChoice{path, 1});
        return savePeopleFile(*dm, QDate(2024, 3, 5));
    }
    // Two answers are queued: the file and then Yes or No to the "Do you want to load" question. A
    // refused file stops before the question, so refusal cases answer only the chooser.
    bool load(const QString& path, bool yes = true) {
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        yes ? dialogs.answerYes() : dialogs.answerNo();
        return loadPeopleFile(*dm, file, Now);
    }
    // A people file of one person, as another installation would write it.
    QString writePerson(const QString& person) {
        // The image copies PersonDB's structure, so it has every person column. Only Person and
        // City are filled, and City lets a test see that the row's other values came through.
        memdata::MemTable table;
        table.copyStructure(dm->PersonDB);
        table.open();
        table.append();
        table.setValue("Person", person);
        table.setValue("City", "Oslo");
        table.post();
        const QString path = folder->filePath("other.bin");
        table.saveImageFile(path);
        return path;
    }
    // Truncate makes each refusal case replace the previous case's bytes in the same junk.bin,
    // instead of leaving a longer tail behind.
    QString writeBytes(const QByteArray& bytes) {
        const QString path = folder->filePath("junk.bin");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return path;
    }
    // Walks PersonDB from first to end, in the table's order, which the tests expect to be by
    // name. It leaves the cursor at the end, so call it only after the current-person checks.
    QStringList names() {
        QStringList all;
        for (dm->PersonDB.first(); !dm->PersonDB.eof(); dm->PersonDB.next())
            all << dm->PersonDB.value("Person").toString();
        return all;
    }
    // File chooser entries are left out, so only messages and questions are compared.
    QStringList said() {
        QStringList texts;
        for (const auto& shown : dialogs.log())
            if (shown.kind != Kind::OpenFile && shown.kind != Kind::SaveFile) texts << shown.text;
        return texts;
    }
};

TEST_F(PeopleFileTest, APersonRoundTripsIntoANewPersonWithANewKey) {
    addPerson("Zed");
    addPerson("Ann");
    dm->PersonDB.edit();
    dm->PersonDB.setValue("City", "Bergen");
    dm->PersonDB.setValue("MedicalConditions", "Asthma\nHay fever");
    dm->PersonDB.setValue("Protein_g", 55.5);
    dm->PersonDB.post();
    // Kept so the test can show that the reloaded person gets a key of its own while the file
    // still holds this one.
    const qint64 oldKey = personKey();

    const QString path = save("Ann 2024-Mar-05.bin");
    ASSERT_EQ(path, folder->filePath("People_Exports/Ann 2024-Mar-05.bin"));
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Ann 2024-Mar-05.bin");
    EXPECT_EQ(dialogs.lastFileOptions().title, "Saving Ann to a file");
    EXPECT_EQ(said(), QStringList{"Ann has been saved to " + path});
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Ann") << "the person stays current";
    // Two rows still visible means saving one person left no filter on PersonDB.
    EXPECT_EQ(dm->PersonDB.recordCount(), 2) << "no range is left on the people";

    // The file is the image of exactly this person's row, key included.
    memdata::MemTable check;
    check.copyStructure(dm->PersonDB);
    // Loading the image into a structure-only copy shows the file is a complete one-row image with
    // all of PersonDB's columns.
    const memdata::ImageLoadResult image = check.loadImageFile(path);
    EXPECT_TRUE(image.complete);
    EXPECT_EQ(image.rows, 1);
    EXPECT_EQ(image.columns, dm->PersonDB.fieldCount());
    EXPECT_EQ(check.value("Key").toLongLong(), oldKey);

    // Under another installation's name the person comes back whole, as a new person.
    dm->PersonDB.edit();
    dm->PersonDB.setValue("Person", "Anna");
    dm->PersonDB.post();
    dialogs.clearLog();
    ASSERT_TRUE(load(path));
    EXPECT_EQ(said(), QStringList{"Do you want to load Ann into the People database?"});
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Ann") << "the new person is current";
    EXPECT_NE(personKey(), oldKey);
    EXPECT_EQ(dm->PersonDB.value("City").toString(), "Bergen");
    EXPECT_EQ(dm->PersonDB.value("MedicalConditions").toString(), "Asthma\nHay fever");
    EXPECT_DOUBLE_EQ(dm->PersonDB.value("Protein_g").toDouble(), 55.5);
    EXPECT_EQ(names(), (QStringList{"Ann", "Anna", "Zed"}));
    EXPECT_EQ(file.active(), false) << "the dialog's table holds nothing afterwards";
}

// Each case starts from a fresh data folder holding `existing`, loads a file naming `loaded`, and
// checks the stored name and the notice. Punctuation is dropped, "Bobby" does not clash with
// "Bob", and a clash ignores letter case. Reserved names take the stamp whatever their case. A
// name whose stamped form also exists is refused.
TEST_F(PeopleFileTest, ImportedNamesFollowTheNameRulesAndAClashGetsTheStamp) {
    const QString thirty = "Abcdefghij Abcdefghij Abcdefgh";
    const struct {
        QStringList existing;
        QString loaded;
        QString stored; // empty: refused, nothing added
        QString notice;
    } cases[] = {
        {{}, "O'Brien (Jr.)", "OBrien Jr", {}},
        {{"Bobby"}, "Bob", "Bob", {}},
        {{"bob"}, "Bob", "Bob" + Stamp,
         "The name Bob is already in the Database. Appending date/time to the current name now..."},
        {{}, "All Favorites", "All Favorites" + Stamp,
         "All Favorites is a reserved name. Appending date/time to the current name now..."},
        {{}, "all lists", "all lists" + Stamp,
         "all lists is a reserved name. Appending date/time to the current name now..."},
        {{thirty}, thirty, thirty.left(16) + Stamp,
         "The name " + thirty + " is already in the Database. Appending date/time to the current name now..."},
        {{"Bob", "Bob" + Stamp}, "BOB", {}, "Could not load BOB: the name BOB" + Stamp +
                                                " is already in the Database too."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded.toStdString());
        // TearDown and SetUp are called by hand so each case gets an empty database. The log is
        // cleared between them so no earlier message leaks into `said`.
        TearDown();
        dialogs.clearLog();
        SetUp();
        for (const QString& name : c.existing)
            addPerson(name);
        const QString path = writePerson(c.loaded);
        // The load reports success exactly when a name was stored, and failure for the refused
        // case.
        EXPECT_EQ(load(path), !c.stored.isEmpty());
        QStringList expected{"Do you want to load " + c.loaded + " into the People database?"};
        if (!c.notice.isEmpty()) expected << c.notice;
        EXPECT_EQ(said(), expected);
        if (c.stored.isEmpty()) {
            EXPECT_EQ(dm->PersonDB.recordCount(), c.existing.size());
            continue;
        }
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.stored);
        // Holds even for the 30-character name: cutting it to 16 before the stamp keeps it within
        // the limit.
        EXPECT_LE(c.stored.size(), PersonNameSize);
        EXPECT_EQ(dm->PersonDB.value("City").toString(), "Oslo");
        EXPECT_EQ(dm->PersonDB.recordCount(), c.existing.size() + 1);
    }
}

TEST_F(PeopleFileTest, FilesThatHoldNoPersonAreRefusedAndNothingIsAdded) {
    addPerson("Ann");
    memdata::MemTable keysOnly;
    keysOnly.setFieldDefs({{"Key", db::FieldType::Integer}});
    keysOnly.open();
    keysOnly.append();
    keysOnly.post();
    memdata::MemTable noRows;
    noRows.copyStructure(dm->PersonDB);
    noRows.open();
    memdata::MemTable personTable;
    personTable.copyStructure(dm->PersonDB);
    // A valid one-row person image. The "cut short" case drops its last five bytes, so the header
    // is intact but the data is not.
    const QByteArray person =
        pelmo::test::oneRowImage(personTable, {{"Person", "Bob"}, {"City", "A city with a long name"}});
    // A favorites file renamed into the people folder: it names a person and carries nutrients.
    memdata::MemTable favoritesTable;
    favoritesTable.copyStructure(dm->Favorites);
    const QByteArray favorites =
        pelmo::test::oneRowImage(favoritesTable, {{"Person", "Bob"}, {"Food", "Milk"}, {"Protein_g", 8.0}});
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a favorites file", favorites},
        {"empty", {}},
        {"junk", QByteArray("This is not a table image at all, just some text.")},
        {"another table", keysOnly.saveImage()},
        {"no person", noRows.saveImage()},
        {"cut short", person.chopped(5)},
    };
    for (const auto& c : cases) {
        dialogs.clearLog();
        // Only the chooser is answered: every case must be refused before the load question is
        // asked.
        dialogs.answerOpenFile(pelmo::ui::FileChoice{writeBytes(c.bytes), 1});
        EXPECT_FALSE(loadPeopleFile(*dm, file, Now)) << c.what;
        EXPECT_EQ(said(), QStringList{NotAPeopleFile}) << c.what;
        EXPECT_EQ(names(), QStringList{"Ann"}) << c.what;
    }

    // Answering No adds nothing either.
    dialogs.clearLog();
    // With No the load fails, adds nothing and says "Cancelling now..", so two texts are expected.
    EXPECT_FALSE(load(writePerson("Bob"), false));
    EXPECT_EQ(said(), (QStringList{"Do you want to load Bob into the People database?", "Cancelling now.."}));
    EXPECT_EQ(names(), QStringList{"Ann"});
}

TEST_F(PeopleFileTest, TheExportTabIsOfferedOnlyWithAPerson) {
    // The export tab is page 0 of cxPageControl1. When it is hidden, the dialog must open on the
    // import sheet instead.
    const auto pages = [](QWidget& dialog) { return pelmo::test::child<QTabWidget>(dialog, "cxPageControl1"); };
    {
        // Scoped so this dialog, built with no people, is destroyed before a person is added and
        // the second dialog is built.
        PeopleFileDialog dialog(*dm);
        EXPECT_FALSE(pages(dialog)->isTabVisible(0));
        EXPECT_EQ(pages(dialog)->currentWidget()->objectName(), "cxTabSheet2");
        EXPECT_EQ(dialog.windowTitle(), "Import Export People ");
    }
    addPerson("Ann");
    PeopleFileDialog dialog(*dm);
    EXPECT_TRUE(pages(dialog)->isTabVisible(0));
    EXPECT_EQ(pages(dialog)->currentWidget()->objectName(), "cxTabSheet1");
    EXPECT_EQ(pelmo::test::child<QLabel>(dialog, "Label2")->text(), "Ann");
}

// Goes through the People window's menu item, so the window's empty state must give way to the
// page control once the import adds Bob.
TEST_F(PeopleFileTest, ThePeopleWindowLoadsAPersonAndLeavesItsEmptyState) {
    const QString path = writePerson("Bob");
    PeopleWindow form{*dm, pelmo::people::PeopleWindowHost{}};
    form.show();
    ASSERT_FALSE(child<QTabWidget>(form, "cxPageControl1")->isVisible()) << "no person yet";
    bool seen = false;
    // The dialog runs modally, so trigger() returns only after it closes. The zero-delay timer
    // fires inside the dialog's event loop, queues the answers and presses the import button.
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = qobject_cast<PeopleFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        dialogs.answerOpenFile(pelmo::ui::FileChoice{path, 1});
        dialogs.answerYes();
        pelmo::test::child<QPushButton>(*dialog, "cxButton4")->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    form.findChild<QAction*>("ImportExportPersononly1")->trigger();
    // Shows the timer really found a modal PeopleFileDialog. Without it the checks below could
    // pass for another reason.
    EXPECT_TRUE(seen);
    EXPECT_EQ(names(), QStringList{"Bob"});
    EXPECT_TRUE(child<QTabWidget>(form, "cxPageControl1")->isVisible());
    form.close();
}

} // namespace
