/*
 * Tests the tracker window's exercise panel and the exercise and medications library windows
 * through TrackerWindowFixture, whose data module dm, seeding helpers, widget lookup by object
 * name, scripted dialogs and row counts every test here uses. Each test seeds a person, weights
 * and library rows, then opens the window. It drives widgets by their object names and checks the
 * messages shown, the labels and the rows stored. The calories expected throughout are METS times
 * body weight in kilograms times hours, with an English weight in pounds divided by 2.2046 first.
 */
#include "tracker/exercise_paste.h"
#include "tracker/library_windows.h"
#include "tracker/tracker_window.h"

#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/ui/program_folder.h"
#include "testsupport/clock_change.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <memory>

namespace pelmo::tracker::test {
namespace {

// Helpers shared by every exercise test; they act on the window and data module that the fixture
// opens.
class ExerciseTest : public TrackerWindowFixture {
protected:
    // Adds an exercise library row; passing an empty QVariant stores the exercise without a METS
    // rating.
    void library(const char* name, QVariant mets) {
        add(dm->Ex_Names, {{"Exercise_Name", name}, {"METS", mets}});
    }
    // Sets the panel's exercise and minutes the way a user picks them, so Add and Replace read
    // these values.
    void choose(const char* exercise, int minutes) {
        w<QComboBox>("cxExtLookupComboBox2")->setCurrentText(QString::fromLatin1(exercise));
        w<QSpinBox>("cxSpinEdit9")->setValue(minutes);
    }
    // Moves to the first row of the exercise data set and reads a column from it; the tests treat
    // that row as the one just written.
    QVariant newest(const char* column) {
        dm->Exercise.first();
        return dm->Exercise.value(QString::fromLatin1(column));
    }
};

// Running at 8 METS for 30 minutes: 180 lbs / 2.2046 = 81.647 kg, and 8 × 81.647 × 0.5 h = 326.59;
// the metric case is 8 × 80 × 0.5 = 320.00.
TEST_F(ExerciseTest, CaloriesComeFromTheMetsTheNewestWeightInItsUnitAndTheMinutes) {
    const struct {
        const char* measure;
        double weight;
        const char* shown;
        double calories;
    } cases[] = {{"English", 180,
                  "Using current Weight of: 180.00 lbs for the calories burned calculation.\r"
                  "You have burned 326.59 calories.",
                  326.59},
                 {"Metric", 80,
                  "Using current Weight of: 80.00 kgs for the calories burned calculation.\r"
                  "You have burned 320.00 calories.",
                  320.00}};
    // Each case builds its own person, weight and library row, so the loop tears the window down
    // and restarts the fixture at the end.
    for (const auto& c : cases) {
        addWorkedExamplePerson(c.measure);
        addWeight(QDate(2024, 3, 1), c.weight);
        library("Running", 8.0);
        open();
        choose("Running", 30);
        w<QPushButton>("cxButton25")->click();
        // The message must name the weight in the person's own unit and the calories rounded to
        // two places.
        EXPECT_EQ(dialogs.texts(), QStringList{c.shown});
        EXPECT_EQ(count("exercise"), 1);
        // Two-decimal tolerance, matching the figure shown in the message.
        EXPECT_NEAR(newest("Calories_Burned").toDouble(), c.calories, 0.005);
        EXPECT_EQ(newest("METS").toDouble(), 8.0);
        // The METS label shows the rating with three decimals.
        EXPECT_EQ(w<QLabel>("Label57")->text(), "8.000");
        // The window is destroyed before restart() so the next case opens a new one.
        form.reset();
        restart();
    }
}

// The checks run in order: exercise first, then its METS, then a weight. This is why Yoga (no
// METS) fails on METS even though there is no weight either.
TEST_F(ExerciseTest, AddRefusesWithoutAnExerciseItsMetsOrAWeightInThatOrder) {
    addWorkedExamplePerson();
    library("Yoga", QVariant());
    library("Running", 8.0);
    open();
    const QString mets =
        "The METS for this exercise does not exist.  \rIn order to calculate Calories burned, the "
        "exercise must have a METS rating.\rClick on the \"Manage Exercise Library\" button, find "
        "the exercise and enter the METS rating. ";
    // Each case gives the text typed, the button clicked (cxButton25 is Add, cxButton40 Replace),
    // the single message expected and what the METS label then reads.
    const struct {
        const char* exercise;
        const char* button;
        QString message;
        const char* label;
    } cases[] = {
        {"", "cxButton25", "You must pick an exercise before trying to add it to the table", "1.000"},
        {" ", "cxButton25", "You must pick an exercise before trying to add it to the table", "1.000"},
        {"Yoga", "cxButton25", mets, "No METS rating!"},
        {"Running", "cxButton25",
         "There are no weights in the Progress Tracker's Weights table. \rThis calculation cannot be "
         "performed. You "
         "must enter a Weight Entry\rin the Weight table and then try this again.",
         "8.000"},
        {"Running", "cxButton40",
         "ERROR: You must have at least one weight entry in the Progress Tracker Weight table.. ", "8.000"},
    };
    // The boxes after the METS label stay put whatever it says.
    const auto minutesAt = [this] {
        // Posted layout requests are flushed first so the position read reflects any relayout
        // caused by the new label text.
        QCoreApplication::sendPostedEvents();
        return w<QSpinBox>("cxSpinEdit9")->mapTo(form.get(), QPoint()).x();
    };
    // Reference x of the minutes box, taken before any label text changes.
    const int minutesX = minutesAt();
    EXPECT_GT(minutesX, 0);
    // A blank or whitespace-only name counts as no exercise, and the label keeps its starting
    // "1.000".
    for (const auto& c : cases) {
        dialogs.clearLog();
        choose(c.exercise, 30);
        w<QPushButton>(c.button)->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message}) << c.exercise;
        EXPECT_EQ(w<QLabel>("Label57")->text(), c.label) << c.exercise;
        // A long label such as "No METS rating!" must not push the minutes box sideways.
        EXPECT_EQ(minutesAt(), minutesX) << c.exercise;
    }
    // No case got past its check, so nothing was written.
    EXPECT_EQ(count("exercise"), 0);
}

// The METS is the one of the exercise named when Add is clicked, whatever the label showed before.
TEST_F(ExerciseTest, AddTakesTheMetsOfTheExerciseNamedAtTheClick) {
    addWorkedExamplePerson();
    addWeight(QDate(2024, 3, 1), 80);
    library("Running", 8.0);
    library("Walking", 3.5);
    open();
    choose("Running", 60);
    // The label now shows Running's 8.000; the next Add must ignore that and look up Walking.
    form->showExerciseMets();
    EXPECT_EQ(w<QLabel>("Label57")->text(), "8.000");
    choose("Walking", 60);
    w<QPushButton>("cxButton25")->click();
    EXPECT_EQ(newest("METS").toDouble(), 3.5);
    // 3.5 METS × 80 kg × 1 h = 280.
    EXPECT_NEAR(newest("Calories_Burned").toDouble(), 280.0, 1e-9);

    // A name that is not in the library; declining the offer to add it leaves it with no METS.
    choose("Jogging", 60); // not in the library; not added
    dialogs.answerNo();
    form->offerNewExercise();
    dialogs.clearLog();
    w<QPushButton>("cxButton25")->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    // Add then refuses with the missing-METS message, and the earlier row stays the only one.
    EXPECT_TRUE(dialogs.texts().front().startsWith("The METS for this exercise does not exist."));
    EXPECT_EQ(count("exercise"), 1);
}

// A double-clicked row fills the panel; Replace writes the panel back into that row with new calories.
TEST_F(ExerciseTest, ReplaceRewritesTheDoubleClickedRow) {
    addWorkedExamplePerson();
    addWeight(QDate(2024, 3, 1), 80);
    library("Running", 8.0);
    library("Walking", 3.5);
    const QDate day(2024, 3, 2);
    // One stored row for loadExerciseRow to read into the panel; it has no Calories_Burned yet.
    add(dm->Exercise, {{"Date", day},
                       {"Time", QDateTime(day, QTime(7, 30))},
                       {"Exercise", "Running"},
                       {"METS", 8.0},
                       {"DurationInMinutes", 30},
                       {"Sets", 2},
                       {"Heart_Rate", 140}});
    open();
    // Each panel field takes its value from the row: date, the time part of Time, exercise,
    // minutes, sets and heart rate.
    form->loadExerciseRow();
    EXPECT_EQ(w<QDateEdit>("cxDateEdit6")->date(), day);
    EXPECT_EQ(w<QTimeEdit>("cxTimeEdit3")->time(), QTime(7, 30));
    EXPECT_EQ(w<QComboBox>("cxExtLookupComboBox2")->currentText(), "Running");
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit9")->value(), 30);
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit10")->value(), 2);
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit12")->value(), 140);
    choose("Walking", 60);
    // Replace recalculates from the panel: 3.5 × 80 kg × 1 h = 280, still in the same single row.
    w<QPushButton>("cxButton40")->click();
    EXPECT_EQ(count("exercise"), 1);
    EXPECT_EQ(newest("Exercise").toString(), "Walking");
    EXPECT_NEAR(newest("Calories_Burned").toDouble(), 280.0, 1e-9);
    // Sets was not touched after loading, so the value loaded from the row is written back.
    EXPECT_EQ(newest("Sets").toInt(), 2);
}

// The Date cell of the exercise grid, clicked and typed over at once ("21 Feb 2024", Return), is stored
// as the whole text reads, not taken a section at a time (2120-02-04).
TEST_F(ExerciseTest, ADateTypedStraightOntoTheGridsDateCellIsStoredAsItReads) {
    addWorkedExamplePerson();
    const QDate day(2024, 3, 2);
    add(dm->Exercise, {{"Date", day},
                       {"Time", QDateTime(day, QTime(7, 30))},
                       {"Exercise", "Running"},
                       {"METS", 8.0},
                       {"DurationInMinutes", 30}});
    open();
    // The exercise grid is on its own tab, which must be current before its cells can be clicked.
    w<QTabWidget>("cxPageControl1")->setCurrentWidget(w<QWidget>("cxTabSheet5"));
    // Simulated keys only reach the focus widget while the window is active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    grid::GridView* view = w<grid::GridView>("ExView");
    QTreeView* tree = view->treeView();
    const QModelIndex date = view->rows()->indexOfRow(0, view->columnIndex("Date"));
    // One click on the Date cell of the first row, then the keys go to whatever widget holds
    // focus, with no editor opened first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(date).center());
    for (const QChar c : QStringLiteral("21 Feb 2024"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The stored date is 21 Feb 2024, not the 2120-02-04 that section-by-section entry would give.
    EXPECT_EQ(dm->Exercise.value("Date").toDate(), QDate(2024, 2, 21));
}

// The label under the minutes splits them into hours and minutes: 90 reads as 1 h 30 m.
TEST_F(ExerciseTest, TheDurationReadsInHoursAndMinutes) {
    addWorkedExamplePerson();
    open();
    for (const auto& [minutes, shown] : {std::pair{45, "H: 0 m: 45"}, std::pair{90, "H: 1 m: 30"}}) {
        w<QSpinBox>("cxSpinEdit9")->setValue(minutes);
        EXPECT_EQ(w<QLabel>("Label52")->text(), shown);
    }
}

// Three rows differ in time, name, METS and minutes. Sets, reps, heart rate, notes and distance
// are the same in all three, and each holds a placeholder calorie value.
TEST_F(ExerciseTest, CopiedRowsArePastedIntoTheChosenDayWithTheirTimesAndNewCalories) {
    addWorkedExamplePerson("English");
    addWeight(QDate(2024, 3, 1), 180);
    const QDate day(2024, 3, 1);
    for (int i = 0; i < 3; ++i)
        add(dm->Exercise, {{"Date", day},
                           {"Time", QDateTime(day, QTime(7 + i, 15))},
                           {"Exercise", QStringLiteral("Ex %1").arg(i)},
                           {"METS", 4.0 + i},
                           {"DurationInMinutes", 20 + i},
                           {"Distance_Or_Weight", "5 km"},
                           {"Sets", 3},
                           {"Reps", 10},
                           {"Heart_Rate", 120},
                           {"Notes", "easy"},
                           {"Calories_Burned", 1.0}});
    open();
    // Paste is disabled while the copy buffer is still empty.
    form->prepareGridMenu(3);
    EXPECT_FALSE(w<QAction>("PasteintoOneDay1")->isEnabled());
    grid::GridView* view = w<grid::GridView>("ExView");
    // Selecting positions out of order still selects all three rows.
    for (int p : {2, 0, 1})
        view->selectPosition(p);
    // Copying fills dxExBuffer with one record per selected row.
    w<QAction>("CopySelected1")->trigger();
    EXPECT_EQ(dm->dxExBuffer.recordCount(), 3);
    form->prepareGridMenu(3);
    ASSERT_TRUE(w<QAction>("PasteintoOneDay1")->isEnabled());

    // Every paste below goes into this day, which has no weight entry of its own.
    const QDate target(2024, 3, 9);
    // The paste dialog, filled in by `fill` and confirmed.
    const auto paste = [&](const std::function<void(PasteExercisesDialog&)>& fill) {
        // The window's dialog hook is swapped so the paste dialog is filled and confirmed
        // (cxButton2) inside the trigger call instead of waiting for a user.
        form->showDialog = [&](QDialog& dialog) {
            dialog.show();
            auto& p = static_cast<PasteExercisesDialog&>(dialog);
            p.findChild<QDateEdit*>("cxDateEdit1")->setDate(target);
            fill(p);
            p.findChild<QPushButton*>("cxButton2")->click();
            dialog.close();
        };
        w<QAction>("PasteintoOneDay1")->trigger();
    };
    // With every box cleared and only boxes 2 and 3 checked, the pasted rows arrive with Sets and
    // Reps empty and every other field kept.
    paste([](PasteExercisesDialog& p) {
        p.findChild<QPushButton*>("cxButton4")->click(); // unselect all
        p.findChild<QCheckBox*>("cxCheckBox2")->setChecked(true);
        p.findChild<QCheckBox*>("cxCheckBox3")->setChecked(true);
        // With no weight on the target day, the dialog offers the newest weight, 180, and says no
        // entry exists for the day.
        EXPECT_EQ(p.findChild<QDoubleSpinBox*>("cxSpinEdit1")->value(), 180);
        EXPECT_EQ(p.findChild<QLabel*>("cxLabel2")->text(),
                  "* NO Entry found for 2024 Mar 09 in Weight Table.");
    });
    EXPECT_EQ(count("exercise", "Date = '2024-03-09'"), 3);
    EXPECT_EQ(count("exercise",
                    "Date = '2024-03-09' and Sets is null and Reps is null and Notes = 'easy' and "
                    "Heart_Rate = 120 and Distance_Or_Weight = '5 km'"),
              3);
    // Each row keeps its time of day moved onto the new date: Ex 1 was at 08:15.
    EXPECT_EQ(
        count("exercise", "Date = '2024-03-09' and Exercise = 'Ex 1' and Time like '2024-03-09 08:15%'"), 1);
    db::Query query(dm->connection, "Check");
    query.setSql({"select Calories_Burned from exercise where Date = '2024-03-09' and Exercise = 'Ex 2'"});
    query.open();
    // Calories are recomputed, not copied: Ex 2 has 6 METS and 22 minutes, so 6 × 180 / 2.2046 ×
    // 22 / 60 ≈ 179.62 kg-hours, replacing the 1.0 it held.
    EXPECT_NEAR(query.value("Calories_Burned").toDouble(), 6.0 * 180 / 2.2046 * 22 / 60, 0.001);

    // Clicking box 6 pastes the rows with no calories, giving a second set of three rows on the
    // same day.
    paste([](PasteExercisesDialog& p) { p.findChild<QCheckBox*>("cxCheckBox6")->click(); });
    EXPECT_EQ(count("exercise", "Date = '2024-03-09' and Calories_Burned is null"), 3);

    dialogs.clearLog();
    // A weight of 0.5 is refused with a message, and no rows are pasted.
    paste([](PasteExercisesDialog& p) { p.findChild<QDoubleSpinBox*>("cxSpinEdit1")->setValue(0.5); });
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The value for body weight: 0.5 cannot be accurate.\rCannot calculate "
                          "Calories Burned without an accurate body weight. Try again."});
    // Blanks the minutes of the first buffered row so that the next paste cannot compute its
    // calories.
    dm->dxExBuffer.first();
    dm->dxExBuffer.edit();
    dm->dxExBuffer.setValue("DurationInMinutes", QVariant());
    dm->dxExBuffer.post();
    dialogs.clearLog();
    paste([](PasteExercisesDialog&) {});
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The message quotes the exercise's name, which is why only its ending is checked.
    EXPECT_TRUE(dialogs.texts().front().endsWith("\" has no \"Duration in Minutes\". Cannot calculate "
                                                 "Calories Burned without it. Please enter the Duration "
                                                 "for this exercise and try again."));
    // Two pastes of three rows each; neither refused paste added anything.
    EXPECT_EQ(count("exercise", "Date = '2024-03-09'"), 6);
}

// An exercise added, and a copied one pasted, at a time in an hour the clocks skip or repeat keep
// that time.
TEST_F(ExerciseTest, ATimeInAnHourTheClocksChangeIsStoredAsGivenByAddAndPaste) {
    // Each clock change gives a zone, a day and a time in an hour that the zone skips or repeats.
    for (const pelmo::test::ClockChange& c : pelmo::test::clockChanges) {
        SCOPED_TRACE(c);
        // The zone stays in force only for this iteration.
        const pelmo::test::TimeZoneScope zone(c.zone);
        // The stored Time text, compared exactly down to the milliseconds.
        const QString stored =
            "Time = '" + c.day.toString(Qt::ISODate) + ' ' + c.time.toString("HH:mm:ss.zzz") + "'";
        addWorkedExamplePerson();
        addWeight(QDate(2024, 3, 1), 80);
        library("Running", 8.0);
        open();
        w<QDateEdit>("cxDateEdit6")->setDate(c.day);
        w<QTimeEdit>("cxTimeEdit3")->setTime(c.time);
        choose("Running", 30);
        // An added row keeps the time as typed, not shifted by the clock change.
        w<QPushButton>("cxButton25")->click();
        EXPECT_EQ(count("exercise", stored), 1);

        form->prepareGridMenu(3);
        w<grid::GridView>("ExView")->selectPosition(0);
        w<QAction>("CopySelected1")->trigger();
        form->prepareGridMenu(3);
        // Pasting the copied row into the same day must store the same time text again, giving a
        // second matching row.
        form->showDialog = [&](QDialog& dialog) {
            dialog.show();
            dialog.findChild<QDateEdit*>("cxDateEdit1")->setDate(c.day);
            dialog.findChild<QPushButton*>("cxButton2")->click();
            dialog.close();
        };
        w<QAction>("PasteintoOneDay1")->trigger();
        EXPECT_EQ(count("exercise", stored), 2);
        // The window is destroyed and the fixture restarted so the next zone starts from empty
        // tables.
        form.reset();
        restart();
    }
}

// Covers both answers to saving a new library entry: Skating is declined and Rowing is kept.
TEST_F(ExerciseTest, ANameTheLibraryLacksIsAddedThereAndItsMissingMetsShows) {
    addWorkedExamplePerson();
    open();
    for (const bool save : {false, true}) {
        dialogs.clearLog();
        // By the time the library dialog shows, a new Ex_Names row is being inserted; the scripted
        // answer then decides whether it is saved.
        form->showDialog = [&](QDialog& dialog) {
            dialog.show();
            EXPECT_TRUE(dm->Ex_Names.state() == db::DataSet::State::Insert);
            save ? dialogs.answerYes() : dialogs.answerNo();
            dialog.close();
        };
        choose(save ? "Rowing" : "Skating", 30);
        // Yes accepts the offer to add the unknown name to the library.
        dialogs.answerYes();
        form->offerNewExercise();
        // The declined name never reaches the table, on either pass.
        EXPECT_EQ(count("exerciseNames", "Exercise_Name = 'Skating'"), 0);
    }
    // A saved new name has no METS, so the warning to enter one appears and the label shows the
    // missing rating.
    EXPECT_EQ(count("exerciseNames", "Exercise_Name = 'Rowing' and METS is null"), 1);
    EXPECT_TRUE(dialogs.texts().contains(
        "You must enter a METS value for this exercise otherwise the calories burned cannot be "
        "calculated...\rIf "
        "you do not know the METS value (metabolic equivalent), find a similar exercise in the Exercise "
        "Library\rand use its' METS value.."));
    EXPECT_EQ(w<QLabel>("Label57")->text(), "No METS rating!");
}

// The library window stores its grid layout and style in two files in the program folder; each
// block ends by destroying its window.
TEST_F(ExerciseTest, ALibraryResetShowsTheDesignNextTimeAndTheCloseAfterWritesItsFilesAgain) {
    const auto path = [](const char* name) { return ui::ProgramFolder::filePath(QString::fromLatin1(name)); };
    const auto viewOf = [](VitalogLibraryWindow& library) {
        return library.findChild<grid::GridView*>("VlgDefView");
    };
    {
        // Closing after a sort is set writes both files.
        VitalogLibraryWindow library(*dm);
        library.show();
        viewOf(library)->setSort({{"Notes", true}});
        library.close();
    }
    ASSERT_TRUE(QFile::exists(path("VlgDefView146.ini")));
    ASSERT_TRUE(QFile::exists(path("styles/VlgDefStyle.ini")));
    {
        VitalogLibraryWindow library(*dm);
        library.show();
        EXPECT_EQ(viewOf(library)->sort().size(), 1u);
        // Yes confirms the reset, which closes the window and removes both files.
        dialogs.answerYes();
        library.resetGrid();
        EXPECT_FALSE(library.isVisible());
    }
    EXPECT_FALSE(QFile::exists(path("VlgDefView146.ini")));
    EXPECT_FALSE(QFile::exists(path("styles/VlgDefStyle.ini")));
    {
        // With no files left, the window shows its design defaults.
        VitalogLibraryWindow library(*dm);
        library.show();
        EXPECT_TRUE(viewOf(library)->sort().empty());
        EXPECT_EQ(viewOf(library)->gridStyleSheet()->caption(), "Desert");
        EXPECT_EQ(viewOf(library)->visibleColumns(),
                  (QStringList{"Category", "Field_Name", "Number", "Notes"}));
        library.close();
    }
    // Closing again writes the design back out to both files.
    EXPECT_TRUE(QFile::exists(path("VlgDefView146.ini")));
    EXPECT_TRUE(QFile::exists(path("styles/VlgDefStyle.ini")));
}

// The Medications Library's amount is saved as soon as it is taken: Tab goes on to the measure,
// which takes what is typed next, and Escape while an amount is typed keeps the saved one.
TEST_F(ExerciseTest, ALibraryAmountIsLeftByTabAndKeptByEscape) {
    // One medication whose amount starts at 500 and whose measure is empty.
    add(dm->Med_Names, {{"Medication_Name", "Aspirin"}, {"Medication_Amount", 500.0}});
    MedicationsLibraryWindow library(*dm);
    library.show();
    library.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&library));
    auto* view = library.findChild<grid::GridView*>("MedNameView");
    QTreeView* tree = view->treeView();
    const auto amountCell = [&] { return view->rows()->indexOfRow(0, view->columnIndex("Medication_Amount")); };
    const auto type = [](const QString& text) {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    const auto key = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();
    };

    // Focus and the current index are set directly so the typed digits start an edit of the amount
    // cell.
    tree->setFocus();
    tree->setCurrentIndex(amountCell());
    type("250");
    // Tab commits 250 and moves on to the measure column, where "mg" is typed and Return commits
    // it.
    key(Qt::Key_Tab);
    type("mg");
    key(Qt::Key_Return);
        // The measure stays in the row being edited until the row is left.
    EXPECT_EQ(dm->Med_Names.value("Medication_Amount").toDouble(), 250);
    EXPECT_EQ(dm->Med_Names.value("Medication_Measure").toString(), "mg");

    tree->setFocus();
    tree->setCurrentIndex(amountCell());
    type("11");
    // Escape drops the typed 11 but neither closes the window nor loses the 250 saved earlier.
    key(Qt::Key_Escape);
    EXPECT_TRUE(library.isVisible());
    EXPECT_EQ(amountCell().data().toString(), "250");
    library.close();
    // Closing the window writes the row, and the table then holds the 250 mg values.
    EXPECT_EQ(count("med_names", "Medication_Amount = 250 and Medication_Measure = 'mg'"), 1);
}

} // namespace
} // namespace pelmo::tracker::test
