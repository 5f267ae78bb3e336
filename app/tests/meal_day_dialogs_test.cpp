/*
 * Tests adding a person's day through addPersonDay and the New Day window, deleting days in the
 * person-day table window, and refusing meal names in the Meal Names window. All of them run on
 * the MealDayTest fixture, which supplies the data module, scripted dialogs, host, main window and
 * program folder. The tests rely on the fixture's person Ann, her day of 2024-03-05 and four meal
 * names. Most tests check that a window or call takes the SuppressTotals hold and gives it back on
 * every path. They also check that the host and main window see each release once, and that grid
 * files land in the folder.
 */
#include "testsupport/meal_day_fixture.h"

#include "app/add_person_day.h"
#include "app/meals_table.h"
#include "app/person_day_table.h"
#include "datamodule/table_events.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "testsupport/child.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using pelmo::app::addPersonDay;
using pelmo::app::NewDayOutcome;
using pelmo::test::child;

namespace {

// The refusal that addPersonDay and the New Day window both give when the person already has a day
// on that date. Both tests compare against this one text.
const QString DayExistsMessage =
    QStringLiteral("There is already a date stored in the database for that person.");

class MealDayDialogsTest : public pelmo::test::MealDayTest {
protected:
    // The current person's days as "yyyy-MM-dd description".
    QStringList days() {
        // The walk moves PersonDay's current record, so a caller that needs a particular day must
        // locate it again afterwards. Expected lists come out later dates first, in the table's
        // order.
        QStringList result;
        for (data.PersonDay.first(); !data.PersonDay.eof(); data.PersonDay.next())
            result << data.PersonDay.fieldByName("Day").asDate().toString(Qt::ISODate) + " " +
                          data.PersonDay.fieldByName("Description").asString();
        return result;
    }
    // Meal rows stored for a day, whichever day is current.
    int mealsOfDay(int dayKey) {
        db::Table& meals = data.Meals;
        // With the master link off, Meals holds the rows of every day and not only the current
        // day's, so the count does not depend on which day is current. The link is switched back
        // on before returning so later steps see only the current day's meals again.
        meals.setMasterLinkEnabled(false);
        int count = 0;
        for (meals.first(); !meals.eof(); meals.next())
            if (meals.fieldByName("PerDayKey").asInteger() == dayKey) ++count;
        meals.setMasterLinkEnabled(true);
        return count;
    }
    void addMeal(const QString& meal, const QString& food) {
        writeRow(data.Meals,
                 {{"Meal", meal},
                  {"Time", QDateTime(data.PersonDay.fieldByName("Day").asDate(), QTime(8, 0), Qt::UTC)},
                  {"Food", food}},
                 true);
    }
};

TEST_F(MealDayDialogsTest, ASecondDayOnTheSameDateIsRefused) {
    addPerson("Bob");
    struct Case {
        const char* person;
        QDate day;
        NewDayOutcome outcome;
        QStringList messages;
    };
    // The cases run in order on the same data. "aNN" is refused like "Ann", so the person match
    // ignores case. Bob's 2024-03-05 is accepted because the date check is per person. Carol is
    // not in PersonDB, and her message keeps its \r breaks.
    const Case cases[] = {
        {"Ann", QDate(2024, 3, 5), NewDayOutcome::DayExists, {DayExistsMessage}},
        {"aNN", QDate(2024, 3, 5), NewDayOutcome::DayExists, {DayExistsMessage}}, // typed in other case
        {"Ann", QDate(2024, 3, 6), NewDayOutcome::Added, {}},
        {"Bob", QDate(2024, 3, 5), NewDayOutcome::Added, {}},
        {"Carol",
         QDate(2024, 3, 5),
         NewDayOutcome::NoSuchPerson,
         {"Could not locate this person in the person database. \rIf you want to create a day for someone "
          "new, please add them\rto the people database first."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.person) + " " + c.day.toString().toStdString());
        // Clearing the log lets each case's messages be compared on their own.
        dialogs.clearLog();
        EXPECT_EQ(addPersonDay(data, c.person, c.day, "notes"), c.outcome);
        // The count must drop back to 0 after every outcome, refusals included, so the call's own
        // hold is always released.
        EXPECT_EQ(data.SuppressTotals, 0) << "the totals run again as before";
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_FALSE(data.PersonDay.controlsDisabled());
        // A refused call leaves no new day to inspect.
        if (c.outcome != NewDayOutcome::Added) continue;
        // The new day is current and carries the person as stored.
        EXPECT_EQ(data.PersonDay.fieldByName("Day").asDate(), c.day);
        EXPECT_EQ(data.PersonDay.fieldByName("Person").asString(), c.person);
        // The new day's PersonKey matches PersonDB's current Key, so the call leaves the person
        // located as well.
        EXPECT_EQ(data.PersonDay.fieldByName("PersonKey").asInteger(),
                  data.PersonDB.fieldByName("Key").asInteger());
    }
    // The last day added was Bob's, so Ann must be made current before days() lists her days.
    ASSERT_TRUE(data.PersonDB.locate("Person", "Ann"));
    // The refused calls did not touch the fixture's day: it keeps its empty description.
    EXPECT_EQ(days(), QStringList({"2024-03-06 notes", "2024-03-05 "}));

    // Under a caller's hold (the New Day window's) the totals stay idle.
    {
        // With the caller's guard held, the count stays at 1 during and after the call. The call's
        // own hold nests on top of the caller's instead of dropping the count to 0. The guard's
        // destructor then releases it.
        const pelmo::events::SuppressTotalsGuard held(data);
        EXPECT_EQ(addPersonDay(data, "Ann", QDate(2024, 3, 7), {}), NewDayOutcome::Added);
        EXPECT_EQ(data.SuppressTotals, 1);
    }
    EXPECT_EQ(data.SuppressTotals, 0);
}

TEST_F(MealDayDialogsTest, NewDayWindowHoldsTheTotalsUntilItCloses) {
    addPerson("Bob");
    AddPersonDayDialog window(data, host);
    window.show();
    auto* person = child<QComboBox>(window, "cxComboBox1");
    auto* date = child<QDateEdit>(window, "cxDateEdit1");
    auto* add = child<QPushButton>(window, "cxButton1");
    // Opening the window takes the totals hold. The person list holds both people and starts on
    // Bob, the one added last. The date starts on today.
    EXPECT_EQ(data.SuppressTotals, 1);
    EXPECT_EQ(person->currentText(), "Bob");
    EXPECT_EQ(person->count(), 2);
    EXPECT_EQ(date->date(), QDate::currentDate());

    date->setDate(QDate(2024, 7, 4));
    // For 2024-07-04 the label reads "Thu, Jul 04, 2024", with the weekday and month abbreviated.
    EXPECT_EQ(child<QLabel>(window, "Label3")->text(), "Thu, Jul 04, 2024");
    // Picking a person makes that person current; Cancel keeps it so.
    person->setCurrentText("Ann");
    // The handler is called directly after setting the text. It reports the pick to the host and
    // locates the person in PersonDB.
    window.personChosen();
    EXPECT_EQ(host.picked, QStringList{"Ann"});
    EXPECT_EQ(data.PersonDB.fieldByName("Person").asString(), "Ann");
    EXPECT_EQ(child<QLabel>(window, "DBText1")->text(), "Ann");

    date->setDate(QDate(2024, 3, 5));
    add->click();
    EXPECT_EQ(dialogs.texts(), QStringList{DayExistsMessage});
    // A refusal shows one message and leaves the window open.
    EXPECT_TRUE(window.isVisible()) << "a refused day leaves the window open with its entries";

    child<QLineEdit>(window, "cxTextEdit1")->setText("Birthday");
    date->setDate(QDate(2024, 7, 4));
    add->click();
    // An accepted day closes the window, releases the hold and runs the host's visibility check
    // once. The new day with its description is listed first.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_EQ(host.visibilityChecks, 1);
    EXPECT_EQ(days(), QStringList({"2024-07-04 Birthday", "2024-03-05 "}));
}

TEST_F(MealDayDialogsTest, DeletingADayInTheTableRemovesItsMeals) {
    addMeal("1 Breakfast", "Oats");
    addMeal("2 Lunch", "Soup");
    // The old day's key is read first, because addDay makes the new day current.
    const int oldDay = data.PersonDay.fieldByName("AutoIncKey").asInteger();
    addDay(QDate(2024, 3, 6));
    addMeal("1 Breakfast", "Eggs");
    const int newDay = data.PersonDay.fieldByName("AutoIncKey").asInteger();
    ASSERT_EQ(mealsOfDay(oldDay), 2);

    PersonDayTableWindow window(data, host);
    window.show();
    ASSERT_TRUE(data.PersonDay.locate("AutoIncKey", oldDay));
    auto* view = child<grid::GridView>(window, "PersonDayView");
    view->clearSelection();
    // recNo counts from one and the grid position from zero, hence the minus one.
    view->selectPosition(data.PersonDay.recNo() - 1);
    // The queued OK answers the delete question. The zero count of pending answers afterwards
    // shows the question was asked.
    dialogs.answerOk();
    child<QAction>(window, "DeleteSelectedRows1")->trigger();
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(days(), QStringList{"2024-03-06 "});
    child<QPushButton>(window, "cxButton2")->click();
    // The meals are checked after the window is closed with cxButton2. Only the deleted day's two
    // meals are gone; the other day's meal stays.
    EXPECT_EQ(mealsOfDay(oldDay), 0);
    EXPECT_EQ(mealsOfDay(newDay), 1);
}

TEST_F(MealDayDialogsTest, TableHoldsTheMainWindowAndStoresItsGridUntilReset) {
    // dototals is read before opening so the single extra run at close can be counted.
    const int totals = mainWindow.dototals;
    auto window = std::make_unique<PersonDayTableWindow>(data, host);
    window->show();
    // While open, the window holds the totals, disables the Meals controls and keeps one bulk
    // change on the main window. Closing undoes all three.
    EXPECT_EQ(data.SuppressTotals, 1);
    EXPECT_TRUE(data.Meals.controlsDisabled());
    EXPECT_EQ(mainWindow.bulkChanges, 1);
    EXPECT_EQ(child<QComboBox>(*window, "cxComboBox1")->currentText(), "Ann");
    EXPECT_TRUE(child<QAction>(*window, "StyleEditor1")->isEnabled());

    // An edited description at close: No discards it.
    data.PersonDay.edit();
    data.PersonDay.fieldByName("Description").setValue("changed");
    // No answers the unsaved-changes question asked at close, so the edited description is
    // discarded.
    dialogs.answerNo();
    child<QPushButton>(*window, "cxButton2")->click();
    EXPECT_EQ(mainWindow.dototals, totals + 1);
    EXPECT_EQ(host.keysShown, 1);
    EXPECT_EQ(host.visibilityChecks, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{"You have unsaved changes. Do you wish to save them now?"});
    EXPECT_EQ(days(), QStringList{"2024-03-05 "});
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_FALSE(data.Meals.controlsDisabled());
    EXPECT_EQ(mainWindow.bulkChanges, 0);
    // Closing stores the grid layout in PerDayView146.ini in the folder. No style file is written
    // because the sheet has no style.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("PerDayView146.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("styles/PerDayStyle.ini"))) << "its sheet has no style";
    // The first window is destroyed before the second is made.
    window.reset();

    // Yes keeps it; "Reset Grid" deletes the grid's files at close.
    window = std::make_unique<PersonDayTableWindow>(data, host);
    window->show();
    data.PersonDay.edit();
    data.PersonDay.fieldByName("Description").setValue("kept");
    // The answers are used in queue order: the reset question comes before the unsaved-changes
    // question.
    dialogs.answerYes(); // reset the grid
    dialogs.answerYes(); // save the description
    child<QAction>(*window, "ResetGrid1")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(days(), QStringList{"2024-03-05 kept"});
    // Reset Grid closes the window and removes both grid files. The Yes still saves the
    // description.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("PerDayView146.ini")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("styles/PerDayStyle.ini")));
}

// A folder "styles" that cannot be made stops the storing, not the release of the main window.
TEST_F(MealDayDialogsTest, TableReleasesTheMainWindowWhenClosingFails) {
    // A plain file named "styles" stands where the folder would be made, so creating it fails.
    QFile blocker(folder.filePath("styles"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const int totals = mainWindow.dototals;
    PersonDayTableWindow window(data, host);
    window.show();
    child<QPushButton>(window, "cxButton2")->click();
    // The assertion guards the call to last() below.
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().startsWith("Cannot create ")) << dialogs.texts().last().toStdString();
    // All holds are released and the totals and keys run once even though storing failed.
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_FALSE(data.Meals.controlsDisabled());
    EXPECT_EQ(mainWindow.bulkChanges, 0);
    EXPECT_EQ(mainWindow.dototals, totals + 1);
    EXPECT_EQ(host.keysShown, 1);
}

TEST_F(MealDayDialogsTest, MealsTableRefusesDuplicatesAndTotalsRowNames) {
    MealsTableWindow window(data);
    window.show();
    grid::Navigator& navigator = *child<grid::GridView>(window, "MealNameView")->navigator();
    struct Case {
        const char* name;
        QString message;
    };
    // Each case must be refused with its message. "Enter Meal Name!" is treated like an empty
    // name, and the totals-row names are quoted as typed.
    const Case cases[] = {
        {"2 Lunch", "There is an identical entry already in the table. No duplicates allowed."},
        {"DAY TOTALS", "\"DAY TOTALS\" is the name of a totals row and cannot be used as a meal name."},
        {"Goals", "\"Goals\" is the name of a totals row and cannot be used as a meal name."},
        {"Enter Meal Name!", "Please pick a meal name first."},
        {"", "Please pick a meal name first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearLog();
        navigator.click(grid::Navigator::Insert);
        data.MealName.fieldByName("Meal").setValue(c.name);
        navigator.click(grid::Navigator::Post);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().first(), c.message);
        // Cancelling drops the refused insert so the next case starts from browsing. The count
        // stays at the fixture's four names.
        navigator.click(grid::Navigator::Cancel);
        EXPECT_EQ(data.MealName.recordCount(), 4);
    }
    navigator.click(grid::Navigator::Insert);
    data.MealName.fieldByName("Meal").setValue("5 Supper");
    navigator.click(grid::Navigator::Post);
    // An accepted name posts and brings the count to five.
    EXPECT_EQ(data.MealName.recordCount(), 5);

    // A refused name still being edited is dropped as the window closes.
    navigator.click(grid::Navigator::Insert);
    data.MealName.fieldByName("Meal").setValue("GOALS");
    child<QPushButton>(window, "Button2")->click();
    // Closing with Button2 cancels the pending insert, leaving the table browsing with five rows.
    EXPECT_EQ(data.MealName.state(), db::DataSet::State::Browse);
    EXPECT_EQ(data.MealName.recordCount(), 5);
}

// Each Meal Names window adds its check to the table's own handlers and takes it away as it
// closes, whichever closes first.
TEST_F(MealDayDialogsTest, MealsTableWindowsClosedInEitherOrderLeaveTheTablesOwnHandlers) {
    // The table's own beforePost handlers, before any window adds its check.
    const size_t own = data.MealName.on.beforePost.size();
    for (bool firstClosesFirst : {true, false}) {
        SCOPED_TRACE(firstClosesFirst ? "first closes first" : "second closes first");
        auto first = std::make_unique<MealsTableWindow>(data);
        auto second = std::make_unique<MealsTableWindow>(data);
        (firstClosesFirst ? first : second).reset();
        dialogs.clearLog();
        data.MealName.append();
        data.MealName.fieldByName("Meal").setValue("GOALS");
        // The remaining window's check refuses GOALS by throwing db::Abort. The cancel below
        // leaves the insert.
        EXPECT_THROW(data.MealName.post(), db::Abort);
        data.MealName.cancel();
        // Only one message appears, so the closed window's check is no longer attached.
        EXPECT_EQ(dialogs.texts().size(), 1) << "the window still open refuses the name once";
        first.reset();
        second.reset();
        // After both windows close, only the table's own handlers remain.
        EXPECT_EQ(data.MealName.on.beforePost.size(), own);
    }
}

} // namespace
