/*
 * Checks the People window against a recording main window and a host whose callbacks capture what
 * the window asks of them. SetUp registers the recorder with the meal-day windows, sends opened
 * URLs into `opened`, and has the host record the picker refill and the visibility check. Each
 * test opens a window through openWindow and queues the scripted dialog answers before the click
 * or key that asks. It then checks the data module, the dialog texts and the recorded calls. Later
 * tests check the layout: the window keeps one size across pages, uses and edits, and fits a small
 * screen.
 */
#include "nutrition/body_formulas.h"
#include "people/people_window.h"
#include "people/person_ops.h"
#include "people/tests/people_fixture.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/links.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/starter.h"
#include "testsupport/birthday_morning.h"
#include "testsupport/child.h"
#include "testsupport/clock_change.h"
#include "testsupport/quiet_main_window.h"
#include "testsupport/screen_reach.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

using namespace pelmo::people;
using pelmo::ui::FileChoice;

namespace {

using pelmo::test::child;

// The main window as the People window and the table events see it: what they asked of it, in
// order.
class MainWindowRecorder : public pelmo::test::QuietMainWindow {
public:
    // The calls the window and the table events made, in order. The close test reads how they end.
    QStringList calls;
    // Not an override: the window reaches it only through host.checkVisibility, which SetUp points
    // here.
    void CheckVisibility() { calls << "CheckVisibility"; }
    void Dototals() override { calls << "Dototals"; }
    void BulkMealChangeBegins() override { calls << "BulkMealChangeBegins"; }
    void BulkMealChangeEnds() override { calls << "BulkMealChangeEnds"; }
};

class PeopleWindowTest : public pelmo::people::test::PeopleFixture {
protected:
    // The fixture's SetUp installs its own URL opener first. This one must come after it to
    // replace it and record the URLs.
    void SetUp() override {
        PeopleFixture::SetUp();
        registration = dm->windows.mealDay.add(mainWindow);
        pelmo::ui::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        // The host callbacks store what the window hands back on closing: the refilled list of
        // names and the name to show.
        host.refillPersonPicker = [this](const QStringList& names, const QString& current) {
            picker = names;
            pickerText = current;
        };
        host.checkVisibility = [this] { mainWindow.CheckVisibility(); };
    }
    // The registration is dropped before the fixture closes the data folder. The launcher is reset
    // so a report test's launcher does not stay installed.
    void TearDown() override {
        registration.reset();
        pelmo::ui::Starter::setLauncher({});
        PeopleFixture::TearDown();
    }

    // Shows the window so visibility checks and events behave as they do for a user. The caller
    // owns it and closes it.
    std::unique_ptr<PeopleWindow> openWindow() {
        auto form = std::make_unique<PeopleWindow>(*dm, host);
        form->show();
        return form;
    }
    QLineEdit* editor(PeopleWindow& form, const char* name) { return form.findChild<QLineEdit*>(name); }
    QAction* action(PeopleWindow& form, const char* name) { return form.findChild<QAction*>(name); }
    // Writes the bytes exactly as given, with no text conversion. That lets the memo test feed
    // CRLF lines and a non-UTF-8 byte.
    QString written(const QString& name, const QByteArray& bytes) {
        const QString path = folder->filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    MainWindowRecorder mainWindow;
    db::Subscription registration;
    PeopleWindowHost host;
    QStringList picker;
    QString pickerText;
    QStringList opened;
};

// Opening the window raises SuppressTotals and sends BulkMealChangeBegins. Closing with a typed
// but unposted city first asks whether to save it; Yes writes it. Closing then refills the picker
// sorted by name with the current person and hands totals back to the main window.
TEST_F(PeopleWindowTest, ClosingSettlesTheEditRefillsThePickerInNameOrderAndHandsTheTotalsBack) {
    for (const char* name : {"Carol", "Alice", "Dave", "Bob"})
        addPerson(name);
    gotoPerson("Bob");
    mainWindow.calls.clear();
    {
        std::unique_ptr<PeopleWindow> form = openWindow();
        EXPECT_EQ(dm->windows.person.size(), 1u) << "the window hears the person events";
        EXPECT_EQ(dm->SuppressTotals, 1);
        EXPECT_EQ(mainWindow.calls, QStringList{"BulkMealChangeBegins"});
        EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "Label15")->text(), "lbs, in and ft")
            << "filled as moving to the person fills it";

        // Typing into the city editor alone puts PersonDB into edit, which is what makes closing
        // ask.
        QTest::keyClicks(editor(*form, "cxDBTextEdit4"), "Springfield");
        ASSERT_TRUE(dm->PersonDB.editing());
        dialogs.answerYes();
        form->close();
        EXPECT_EQ(dialogs.texts(), QStringList{"The Current Person has changes that are uncomitted. Do you "
                                               "want to save those changes?"});
        EXPECT_EQ(count("Person", "City = :v", "Springfield"), 1);
        EXPECT_EQ(picker, (QStringList{"Alice", "Bob", "Carol", "Dave"}));
        EXPECT_EQ(pickerText, "Bob");
        EXPECT_EQ(dm->SuppressTotals, 0);
        // The picker's walk may move the days (and their totals) before the grids are released.
        EXPECT_EQ(mainWindow.calls.mid(mainWindow.calls.indexOf("BulkMealChangeEnds")),
                  (QStringList{"BulkMealChangeEnds", "CheckVisibility", "Dototals"}));
        EXPECT_EQ(mainWindow.calls.count("BulkMealChangeBegins"),
                  mainWindow.calls.count("BulkMealChangeEnds"));
    }
    EXPECT_FALSE(dm->windows.person);
}

TEST_F(PeopleWindowTest, WithoutPeopleOnlyAddingRemainsUntilAPersonIsAdded) {
    std::unique_ptr<PeopleWindow> form = openWindow();
    // isHidden reads each widget's own hidden flag, so a widget counts as shown even when its
    // parent is not visible yet. The QAction has no isHidden, so its visibility is read instead.
    auto shown = [&form] {
        QStringList names;
        for (QWidget* w : std::initializer_list<QWidget*>{
                 child<QTabWidget>(*form, "cxPageControl1"), child<QPushButton>(*form, "cxButton1"),
                 child<QPushButton>(*form, "cxButton2"), child<grid::GridView>(*form, "DBGrid1"),
                 child<QLineEdit>(*form, "cxTextEdit1"), child<QLabel>(*form, "Panel3Caption")})
            if (!w->isHidden()) names << w->objectName();
        if (child<QAction>(*form, "ChangeName1")->isVisible())
            names << child<QAction>(*form, "ChangeName1")->objectName();
        return names;
    };
    EXPECT_EQ(shown(), (QStringList{"cxButton1", "Panel3Caption"}));

    // Adding a person asks a question and then for the name: Yes first, then "Dana".
    dialogs.answerYes();
    dialogs.answerInput("Dana");
    child<QPushButton>(*form, "cxButton1")->click();
    EXPECT_EQ(dm->PersonDB.value("Person").toString(), "Dana");
    EXPECT_EQ(shown(), (QStringList{"cxPageControl1", "cxButton1", "cxButton2", "DBGrid1", "cxTextEdit1",
                                    "ChangeName1"}));
    EXPECT_EQ(child<QTabWidget>(*form, "cxPageControl1")->currentWidget(),
              child<QWidget>(*form, "cxTabSheet1"));

    // With one person left, deleting empties PersonDB and the window returns to showing only the
    // add button and caption.
    dialogs.answerYes();
    child<QPushButton>(*form, "cxButton2")->click();
    EXPECT_TRUE(dm->PersonDB.isEmpty());
    EXPECT_TRUE(dialogs.texts().filter("There are no people in the people database.").size() == 1)
        << dialogs.texts().join("\n").toStdString();
    EXPECT_EQ(shown(), (QStringList{"cxButton1", "Panel3Caption"}));
    form->close();
}

// The name editor is read-only. A key that would change the name asks first. With Yes, Yes and a
// new name, the person is renamed everywhere. Parentheses are dropped as in imports, and all 6
// meal rows (2 days of 3 meals) take the new name.
TEST_F(PeopleWindowTest, TheNameEditorAsksBeforeItRenames) {
    addPerson("Alice");
    addRowsForCurrentPerson(1);
    std::unique_ptr<PeopleWindow> form = openWindow();
    QLineEdit* name = editor(*form, "cxDBTextEdit1");
    EXPECT_TRUE(name->isReadOnly());

    // Tab must not ask, so the queued No stays pending. The X key then uses it, and the name stays
    // as it was.
    dialogs.answerNo();
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(dialogs.pendingAnswers(), 1) << "Tab moves on without a question";
    QTest::keyClick(name, Qt::Key_X);
    EXPECT_EQ(dialogs.texts(), QStringList{"Would you like to change this person's name?"});

    dialogs.clearLog();
    dialogs.answerYes();
    dialogs.answerYes();
    dialogs.answerInput("Alicia (Ali)");
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().last(), "The name change has been performed.");
    EXPECT_EQ(name->text(), "Alicia Ali");
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(count("meals", "Person = :v", "Alicia Ali"), 6);
    form->close();
}

// Each typed text moves to the first name, in name order, that starts with it, ignoring case. "b"
// finds Bert before Bob. "x" matches nothing, so the person stays where "CA" left it.
TEST_F(PeopleWindowTest, QuickFindGoesToTheFirstNameThatBeginsWithTheText) {
    for (const char* name : {"Carol", "Alice", "Bob", "Bert"})
        addPerson(name);
    std::unique_ptr<PeopleWindow> form = openWindow();
    const struct {
        const char* typed;
        const char* current;
    } cases[] = {{"b", "Bert"}, {"bo", "Bob"}, {"CA", "Carol"}, {"x", "Carol"}};
    for (const auto& c : cases) {
        child<QLineEdit>(*form, "cxTextEdit1")->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dm->PersonDB.value("Person").toString(), c.current) << c.typed;
    }
    form->close();
}

// Each case stores an address and clicks its button. A plain address opens as a mailto URL, and an
// empty one opens a bare "mailto:" with a note. An address carrying a query part opens nothing and
// only says it cannot be opened.
TEST_F(PeopleWindowTest, MailButtonsHandOnlyTheAddressToTheMailProgram) {
    addPerson("Alice");
    const QString personNote =
        "If you had an email address in the email address edit box, it would appear in "
        "the \"TO:\" box automatically.";
    const QString doctorNote = "If you had a doctor's email address in the edit box, it would appear in the "
                               "\"TO:\" box automatically.";
    const struct {
        const char* field;
        const char* button;
        const char* address;
        QStringList opened;
        QStringList messages;
    } cases[] = {
        {"EmailAddress", "cxButton3", "alice@example.com", {"mailto:alice@example.com"}, {}},
        {"DoctorEmail", "cxButton4", "dr.who@example.org", {"mailto:dr.who@example.org"}, {}},
        {"EmailAddress", "cxButton3", "", {"mailto:"}, {personNote}},
        {"DoctorEmail", "cxButton4", "", {"mailto:"}, {doctorNote}},
        {"EmailAddress",
         "cxButton3",
         "alice@example.com?bcc=eve@example.com",
         {},
         {"This address cannot be opened: mailto:alice@example.com?bcc=eve@example.com"}},
    };
    std::unique_ptr<PeopleWindow> form = openWindow();
    for (const auto& c : cases) {
        dm->PersonDB.edit();
        dm->PersonDB.setValue(c.field, QString::fromLatin1(c.address));
        dm->PersonDB.post();
        opened.clear();
        dialogs.clearLog();
        form->findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(opened, c.opened) << c.address;
        EXPECT_EQ(dialogs.texts(), c.messages) << c.address;
    }
    form->close();
}

// Loading replaces the memo: CRLF lines become plain newlines and the last newline is dropped.
// Appending adds the text on a new line, and an empty file changes nothing. Saving writes UTF-8
// with a final newline. The memo stays an unposted edit until closing saves it.
TEST_F(PeopleWindowTest, TheMedicalConditionsMemoLoadsAppendsAndSavesTextFiles) {
    addPerson("Alice");
    std::unique_ptr<PeopleWindow> form = openWindow();
    const QString first = written("first.txt", "Asthma\r\nHay fever\r\n");
    const QString second = written("second.txt", "Caf\xe9 allergy\n"); // the Windows code page
    const QString saved = folder->filePath("saved.txt");

    dialogs.answerOpenFile(FileChoice{first, 1});
    action(*form, "Loadtextfromfile1")->trigger();
    EXPECT_EQ(dialogs.lastFileOptions().filter, "text files|*.txt");
    EXPECT_EQ(child<QPlainTextEdit>(*form, "DBMemo1")->toPlainText(), "Asthma\nHay fever");
    EXPECT_TRUE(dm->PersonDB.editing());
    EXPECT_EQ(dm->PersonDB.value("MedicalConditions").toString(), "Asthma\nHay fever");

    dialogs.answerOpenFile(FileChoice{second, 1});
    action(*form, "Appendtextfromfile1")->trigger();
    EXPECT_EQ(child<QPlainTextEdit>(*form, "DBMemo1")->toPlainText(),
              QString::fromUtf8("Asthma\nHay fever\nCafé allergy"));
    dialogs.answerOpenFile(FileChoice{written("empty.txt", ""), 1});
    action(*form, "Appendtextfromfile1")->trigger();
    EXPECT_EQ(child<QPlainTextEdit>(*form, "DBMemo1")->toPlainText(),
              QString::fromUtf8("Asthma\nHay fever\nCafé allergy"));

    dialogs.answerSaveFile(FileChoice{saved, 1});
    action(*form, "Savetexttofile1")->trigger();
    EXPECT_EQ(dialogs.lastFileOptions().title, "Save Recipe text to a file");
    EXPECT_TRUE(dialogs.lastFileOptions().overwritePrompt);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QString::fromUtf8("Asthma\nHay fever\nCafé allergy\n"));

    dialogs.answerFont(QFont("DejaVu Serif", 15));
    action(*form, "Font1")->trigger();
    EXPECT_EQ(child<QPlainTextEdit>(*form, "DBMemo1")->font().pointSize(), 15);

    dialogs.answerYes(); // save the memo on closing
    form->close();
    EXPECT_EQ(count("Person", "MedicalConditions = :v", QString::fromUtf8("Asthma\nHay fever\nCafé allergy")),
              1);
}

// Each report menu item starts the reporting program through the captured launcher. The Reporting
// Module starts with no arguments; every other item passes its report word and the current
// person's key. Bob, added last, is current, so `key` is Bob's.
TEST_F(PeopleWindowTest, ReportCommandsSendTheirWordWithThePersonKey) {
    addPerson("Alice");
    addPerson("Bob");
    const QString key = QString::number(personKey());
    QList<QStringList> starts;
    pelmo::ui::Starter::setLauncher(
        [&](const QString&, const QStringList& arguments, const QString&, qint64*) {
            starts << arguments;
            return true;
        });
    std::unique_ptr<PeopleWindow> form = openWindow();
    const struct {
        const char* item;
        const char* caption;
        QStringList arguments;
    } cases[] = {
        {"ReportingModule1", "Reporting Module", {}},
        {"PersonalDataCurrentPerson1", "Personal Data (Current Person)", {"Personal_Data_Cur", key}},
        {"PersonalDataAllPersons1", "Personal Data (All Persons)", {"Personal_Data_All", key}},
        {"WeightCalculationsCurrentPerson1",
         "Weight Calculations (Current Person)",
         {"Personal_Calcs_Cur", key}},
        {"WeightCalculationsAllPersons1", "Weight Calculations (All Persons)", {"Personal_Calcs_All", key}},
        {"NutritionalGoalsCurrentPerson1",
         "Nutritional Goals (Current Person)",
         {"Nutritional_Goals_Cur", key}},
        {"NutritionalGoalsAllPersons1", "Nutritional Goals (All Persons)", {"Nutritional_Goals_All", key}},
    };
    for (const auto& c : cases) {
        starts.clear();
        QAction* item = action(*form, c.item);
        ASSERT_TRUE(item) << c.item;
        EXPECT_EQ(item->text(), c.caption);
        item->trigger();
        EXPECT_EQ(starts, QList<QStringList>{c.arguments}) << c.item;
    }

    // A pending change is settled first; while the reporting program runs nothing starts.
    pelmo::ui::InstanceLock running(pelmo::ui::Starter::lockPath("PelmoReports1"));
    ASSERT_TRUE(running.tryLock());
    starts.clear();
    dialogs.clearLog();
    QTest::keyClicks(editor(*form, "cxDBTextEdit4"), "Springfield");
    dialogs.answerYes();
    action(*form, "PersonalDataCurrentPerson1")->trigger();
    action(*form, "ReportingModule1")->trigger();
    EXPECT_TRUE(starts.isEmpty());
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{"The Current Person has changes that are uncomitted. Do you want to save those changes?",
                     "The Pelmo Reporting module is already running",
                     "The Pelmo Reporting module is already running. "}));
    EXPECT_EQ(count("Person", "City = :v", "Springfield"), 1);
    form->close();
}

// Escape while a field is typed gives the person back what the row held and leaves the window open;
// the close box still closes it.
TEST_F(PeopleWindowTest, EscapeCancelsTheTypedFieldAndLeavesTheWindowOpen) {
    addPerson("Bob");
    std::unique_ptr<PeopleWindow> form = openWindow();
    QApplication::setActiveWindow(form.get());
    QLineEdit* city = editor(*form, "cxDBTextEdit4");
    city->setFocus();
    QTest::keyClicks(city, "Springfield");
    ASSERT_TRUE(dm->PersonDB.editing());
    QTest::keyClick(city, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "the window stays open";
    EXPECT_FALSE(dm->PersonDB.editing());
    EXPECT_EQ(city->text(), "");
    EXPECT_EQ(count("Person", "City = :v", "Springfield"), 0);
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join('\n').toStdString();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.log().isEmpty()) << "nothing was left to ask about";
}

// The age labels show years and months from the birth date to now. A new person's default birth
// date shows 0 years 11 months. The date editor's minimum date means no birth date and empties
// both labels. A future date is refused when closing tries to save it.
TEST_F(PeopleWindowTest, PersonalInfoShowsTheAgeOfTheBirthDate) {
    addPerson("Alice");
    dm->PersonDB.edit();
    dm->PersonDB.setValue("BirthDate", QDate(1985, 4, 20).startOfDay());
    dm->PersonDB.post();
    addPerson("Bob"); // no birth date
    gotoPerson("Alice");
    std::unique_ptr<PeopleWindow> form = openWindow();
    const auto shows = [&form](const QDate& birth) {
        // The expected age is computed by the same personAge from the current time, so the check
        // does not depend on the day it runs.
        const PersonAge age = personAge(birth.startOfDay(), QDateTime::currentDateTime());
        EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text(),
                  QString::number(age.years));
        EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text(),
                  QString::number(age.months));
    };
    shows(QDate(1985, 4, 20));
    gotoPerson("Bob");
    // A new person's default is 365 days before the moment it was made, time of day included: just
    // short of the 365.25 days of a year.
    EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text(), "0");
    EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text(), "11");
    const QDateTime bobsBirth = dm->PersonDB.value("BirthDate").toDateTime();
    // The date editor's minimum stands for "no birth date", so both labels must go empty rather
    // than show a huge age.
    child<QDateEdit>(*form, "cxDBDateEdit1")
        ->setDate(child<QDateEdit>(*form, "cxDBDateEdit1")->minimumDate()); // no birth date
    EXPECT_TRUE(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text().isEmpty());
    EXPECT_TRUE(pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text().isEmpty());
    child<QDateEdit>(*form, "cxDBDateEdit1")->setDate(QDate(2001, 9, 30));
    shows(QDate(2001, 9, 30));

    // A birth date still to come is refused when the change is saved; the stored one stays.
    child<QDateEdit>(*form, "cxDBDateEdit1")->setDate(QDate::currentDate().addDays(1));
    dialogs.clearLog();
    dialogs.answerYes(); // save the change
    form->close();
    EXPECT_TRUE(dialogs.texts().contains(
        "The birth date cannot be after today. Please enter the date this person was born."))
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dm->PersonDB.value("BirthDate").toDateTime(), bobsBirth);
}

// The age turns on the birthday at the same hour of the local clock in every zone, as the Progress
// Tracker counts it: the stored birth date carries no zone to set against the moment now.
TEST_F(PeopleWindowTest, PersonalInfoAndTheTrackerTurnTheAgeAtTheSameLocalHourInEveryZone) {
    addPerson("Alice");
    dm->PersonDB.edit();
    dm->PersonDB.setValue("BirthDate", pelmo::test::birthdayBirth.startOfDay());
    dm->PersonDB.post();
    std::unique_ptr<PeopleWindow> form = openWindow();
    for (const char* zone : pelmo::test::birthdayZones) {
        // The zone is set before the moments run, so each fixed local moment is read in that zone.
        const pelmo::test::TimeZoneScope inZone(zone);
        for (const pelmo::test::BirthdayMoment& m : pelmo::test::birthdayMoments) {
            SCOPED_TRACE(testing::Message() << zone << ' ' << m);
            // showAgeAt computes the labels for the given moment rather than the clock, so each
            // birthday moment can be checked exactly.
            form->showAgeAt(m.now());
            EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text(), QString::number(m.years));
            EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text(), QString::number(m.months));
            // The tracker's ageInYears must agree with the window's years for the same stored
            // birth date and moment.
            EXPECT_EQ(pelmo::nutrition::ageInYears(dm->PersonDB.fieldByName("BirthDate").asDateTime(), m.now()),
                      m.years);
        }
    }
    form->close();
}

// A birth date typed over the whole box, in the form it shows or as digits, is taken whole: not the
// typed month and day under the old year.
TEST_F(PeopleWindowTest, ABirthDateTypedOverTheWholeBoxIsTakenWhole) {
    addPerson("Alice");
    dm->PersonDB.edit();
    dm->PersonDB.setValue("BirthDate", QDate(1985, 4, 20).startOfDay());
    dm->PersonDB.post();
    addPerson("Bob"); // a new person's birth date, a year before today
    const struct {
        const char* person;
        const char* typed;
        QDate taken;
    } cases[] = {{"Alice", "1990-06-15", QDate(1990, 6, 15)}, {"Bob", "19850420", QDate(1985, 4, 20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        gotoPerson(c.person);
        std::unique_ptr<PeopleWindow> form = openWindow();
        // The Personal Info sheet is shown first so the date editor is visible and can take focus
        // and keys.
        child<QTabWidget>(*form, "cxPageControl1")->setCurrentWidget(child<QWidget>(*form, "cxTabSheet2"));
        QApplication::setActiveWindow(form.get());
        auto* birth = child<QDateEdit>(*form, "cxDBDateEdit1");
        birth->setFocus();
        // Ctrl+A selects every section of the date box, so the typed text replaces the whole date
        // and Tab then commits it. Alice's old year and Bob's default must not survive.
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(birth, QString::fromLatin1(c.typed));
        QTest::keyClick(birth, Qt::Key_Tab);
        EXPECT_EQ(birth->date(), c.taken);
        const PersonAge age = personAge(c.taken.startOfDay(), QDateTime::currentDateTime());
        EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel3")->text(),
                  QString::number(age.years));
        EXPECT_EQ(pelmo::people::test::personalInfoLabel(*form, "cxLabel4")->text(),
                  QString::number(age.months));
        dialogs.clearLog();
        dialogs.answerYes(); // save the change
        form->close();
        EXPECT_EQ(dm->PersonDB.value("BirthDate").toDate(), c.taken);
    }
}

// mnemonicClashes returns one line per shared Alt key. An empty join means every caption's key is
// unique.
TEST_F(PeopleWindowTest, NoTwoCaptionsShareTheirAltKey) {
    addPerson("Alice");
    std::unique_ptr<PeopleWindow> form = openWindow();
    EXPECT_EQ(pelmo::ui::mnemonicClashes(form.get()).join('\n').toStdString(), "");
    form->close();
}

// With the host's tracker and album callbacks unset, both buttons are disabled. Once set, the
// clicks reach them. Alice has no meal days, so the tracker click also warns that nothing will
// appear.
TEST_F(PeopleWindowTest, WindowsThatComeLaterAreDisabledUntilTheMainWindowOffersThem) {
    addPerson("Alice");
    {
        std::unique_ptr<PeopleWindow> form = openWindow();
        for (QWidget* w : std::initializer_list<QWidget*>{child<QPushButton>(*form, "cxButton14"),
                                                          child<QPushButton>(*form, "cxButton15")})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        form->close();
    }
    QStringList openedWindows;
    host.openProgressTracker = [&] { openedWindows << "tracker"; };
    host.openPhotoAlbum = [&] { openedWindows << "album"; };
    std::unique_ptr<PeopleWindow> form = openWindow();
    dialogs.clearLog();
    child<QPushButton>(*form, "cxButton14")->click();
    child<QPushButton>(*form, "cxButton15")->click();
    EXPECT_EQ(openedWindows, (QStringList{"tracker", "album"}));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There are no days in the meal grid for this person. \rIf you try to "
                          "plot a nutrient in the progress tracker chart, \rthere is no meal data "
                          "entered so nothing will appear."});
    form->close();
}

namespace {

// Every page of a page control and of the page controls on its pages, each shown in turn and named by
// its control and caption.
void showEveryPage(QTabWidget* pages, const std::function<void(const QString&)>& shown) {
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        shown(pages->objectName() + '/' + pages->tabText(i));
        for (QTabWidget* inner : pages->widget(i)->findChildren<QTabWidget*>()) {
            QWidget* outer = inner->parentWidget();
            // Ends at latest at `pages`, which is an ancestor of every widget on its pages.
            while (!qobject_cast<QTabWidget*>(outer))
                outer = outer->parentWidget();
            if (outer == pages) showEveryPage(inner, shown);
        }
    }
}

} // namespace

// Every page, nested ones included, is shown in turn, and any page after which the window's size
// changed is recorded. This is done once as opened and again after returning to the first page and
// moving to Bob, who has rows. Both runs must record nothing.
TEST_F(PeopleWindowTest, TheWindowKeepsItsSizeAsEachPageIsShown) {
    // A new person's weight entry page and a person with weights and lengths beside the weight plan
    // each need more room than the page shown first.
    addPerson("Bob");
    addRowsForCurrentPerson(3);
    addPerson("Ann");
    std::unique_ptr<PeopleWindow> form = openWindow(); // at its size as it shows
    auto* pages = form->findChild<QTabWidget*>("cxPageControl1");
    ASSERT_NE(pages, nullptr);
    // The pages after which the window had another size, with that size.
    auto resizedAfter = [&form, pages] {
        QSize size = form->size();
        QStringList resized;
        showEveryPage(pages, [&](const QString& page) {
            if (form->size() == size) return;
            size = form->size();
            resized << QStringLiteral("%1 %2x%3").arg(page).arg(size.width()).arg(size.height());
        });
        return resized;
    };
    EXPECT_EQ(resizedAfter(), QStringList());
    pages->setCurrentIndex(0);
    gotoPerson("Bob");
    QApplication::processEvents();
    EXPECT_EQ(resizedAfter(), QStringList()) << "after another person";
    form->close();
}

// Each of three uses opens a fresh window, shows every page and returns to the first. The window
// size and the list panel's width must be the same each time.
TEST_F(PeopleWindowTest, TheWindowKeepsItsSizeFromOneUseToTheNext) {
    addPerson("Bob");
    addRowsForCurrentPerson(3);
    addPerson("Ann");
    QStringList sizes;
    for (int use = 0; use < 3; ++use) {
        std::unique_ptr<PeopleWindow> form = openWindow();
        auto* pages = form->findChild<QTabWidget*>("cxPageControl1");
        ASSERT_NE(pages, nullptr);
        showEveryPage(pages, [](const QString&) {});
        pages->setCurrentIndex(0);
        QApplication::processEvents();
        sizes << QStringLiteral("%1x%2 list %3")
                     .arg(form->width())
                     .arg(form->height())
                     .arg(form->findChild<QWidget*>("Panel3")->width());
        form->close();
    }
    // Three copies of the first use's text: the later uses must match the first exactly.
    EXPECT_EQ(sizes, QStringList(3, sizes[0]));
}

// Within one use, adding a person and then a weight leaves the window at the size it opened with, its
// pages needing no more room than they did: a window shown at its least size would grow (the chosen
// weight's date is wider than the empty label of a new person).
TEST_F(PeopleWindowTest, TheWindowKeepsItsSizeWhileAPersonAndAWeightAreAdded) {
    addPerson("Bob");
    addRowsForCurrentPerson(3);
    std::unique_ptr<PeopleWindow> form = openWindow();
    QApplication::processEvents();
    const QSize opened = form->size();
    // Minimum size hints of the page control and cxGroupBox5 as opened. Only their widths are
    // compared later, after each step.
    std::vector<std::pair<QWidget*, QSize>> least;
    for (const char* part : {"cxPageControl1", "cxGroupBox5"})
        least.emplace_back(child<QWidget>(*form, part), child<QWidget>(*form, part)->minimumSizeHint());
    QStringList grown;
    const auto check = [&](const char* after) {
        QApplication::processEvents();
        if (form->size() != opened)
            grown << QStringLiteral("%1: %2x%3").arg(after).arg(form->width()).arg(form->height());
        for (const auto& [part, size] : least)
            if (part->minimumSizeHint().width() > size.width())
                grown << QStringLiteral("%1: %2 needs %3")
                             .arg(after, part->objectName())
                             .arg(part->minimumSizeHint().width());
    };
    dialogs.answerYes();
    dialogs.answerInput("Dana");
    child<QPushButton>(*form, "cxButton1")->click();
    ASSERT_EQ(dm->PersonDB.value("Person").toString(), "Dana");
    check("a person added");
    auto* pages = child<QTabWidget>(*form, "cxPageControl1");
    pages->setCurrentWidget(child<QWidget>(*form, "cxTabSheet3"));
    check("the weight plan shown");
    // A goal and an actual weight are entered; cxButton33 then adds the weight record and confirms
    // with one message.
    child<pelmo::ui::NullableSpinBox>(*form, "cxSpinEdit15")->setValue(150);
    child<pelmo::ui::NullableSpinBox>(*form, "cxSpinEdit16")->setValue(162.5);
    dialogs.clearLog();
    child<QPushButton>(*form, "cxButton33")->click();
    ASSERT_EQ(dialogs.texts(), QStringList{"A new weight record has been entered"});
    check("a weight added");
    pages->setCurrentIndex(0);
    check("back on the first page");
    EXPECT_EQ(grown, QStringList());
    form->close();
}

// Three single-space lines, a tab-indented heading with the person and the day, three more
// single-space lines, then each memo line tab-indented.
TEST(MedicalConditionsPrintTest, AHeadingBetweenBlankLinesThenTheMemoIndented) {
    EXPECT_EQ(medicalConditionsPrintLines("Alice", {"Asthma", "Hay fever"}, QDate(2024, 3, 5)),
              (QStringList{" ", " ", " ", "\tMedical Conditions for Alice on: 2024-Mar-05", " ", " ", " ",
                           "\tAsthma", "\tHay fever"}));
}

} // namespace

namespace {

// On a screen of 1024 x 768 pixels (the test runs again on such a screen and skips on the usual one).
class SmallScreen : public PeopleWindowTest {};

// The window, its tool bar and each label, value, button, list and text box of every page are on the
// screen, the pages scrolled to them where the window is too small to show a page whole, and no label
// is cut.
TEST_F(SmallScreen, TheWindowFitsTheScreenWithEveryPartOfItInReach) {
    // The check applies only when the available area is at most 1024 by 768. A larger screen skips
    // it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 1024 || area.height() > 768) GTEST_SKIP() << "needs a screen of 1024 x 768 pixels";
    addPerson("Bob");
    addRowsForCurrentPerson(3);
    std::unique_ptr<PeopleWindow> form = openWindow();
    QApplication::processEvents();
    const auto sizeText = [](QSize s) {
        return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()).toStdString();
    };
    // The frame must lie inside the available area. Neither the minimum size nor the minimum size
    // hint may be larger than it: expandedTo leaves the area unchanged only when both dimensions
    // fit.
    EXPECT_TRUE(area.contains(form->frameGeometry())) << sizeText(form->frameGeometry().size());
    EXPECT_TRUE(area.size().expandedTo(form->minimumSize()) == area.size()) << sizeText(form->minimumSize());
    EXPECT_TRUE(area.size().expandedTo(form->minimumSizeHint()) == area.size())
        << sizeText(form->minimumSizeHint());
    // The quick-find box and the two window buttons must be on screen at the window's opening
    // size, with no scrolling.
    for (const char* name : {"cxTextEdit1", "cxButton14", "cxButton15"})
        EXPECT_TRUE(area.contains(pelmo::test::onScreen(child<QWidget>(*form, name)))) << name;

    QStringList outOfReach;
    // On each page, nested ones included, partsOutOfReach lists the parts that are not on screen
    // or are cut. Any such part fails the check.
    showEveryPage(child<QTabWidget>(*form, "cxPageControl1"), [&](const QString& page) {
        outOfReach << pelmo::test::partsOutOfReach(*form, area, page);
    });
    EXPECT_EQ(outOfReach, QStringList());
    form->close();
}

} // namespace
