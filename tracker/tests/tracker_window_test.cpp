/*
 * Drives the Progress Tracker window end to end over the fixture's data folder: the values its
 * boxes and labels show for a person with and without rows, how its tabs, grids and chart store
 * their layouts as files in the program folder and read them back, how it reports files it cannot
 * read or write, and how it treats pending edits, Escape, the reports menu, library choices, add
 * buttons and the results toggle. Each test seeds the data module, opens the window with open()
 * and finds widgets by object name through w(). Layouts are written when the window closes, so
 * tests close and destroy the form before checking files or reopening.
 */
#include "tracker/tracker_window.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/grid_header.h"
#include "platform/grid/grid_view.h"
#include "common/report_starter.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/starter.h"
#include "testsupport/small_disk.h"
#include "tracker/tracker_chart.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <memory>

namespace pelmo::tracker::test {
namespace {

class TrackerWindowTest : public TrackerWindowFixture {
protected:
    // A label's text, looked up by the label's object name.
    QString text(const char* name) { return w<QLabel>(name)->text(); }
    QString path(const QString& name) { return ui::ProgramFolder::filePath(name); }
};

TEST_F(TrackerWindowTest, APersonWithoutRowsGetsTheDefaults) {
    add(dm->PersonDB, {{"Person", "Ann"}, {"Sex", "Female"}, {"Preferred_Measure", "Metric"}});
    open();
    EXPECT_EQ(form->windowTitle(), "Progress Tracker for Ann");
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit15")->value(), 0);
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit16")->value(), 0);
    // With no glucose rows the reading box starts at 5.5 in mmol/L and the date box at today.
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit1")->value(), 5.5);
    EXPECT_EQ(w<QComboBox>("cxComboBox10")->currentText(), "mmol/L");
    EXPECT_EQ(w<QDateEdit>("cxDateEdit6")->date(), QDate::currentDate());
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit12")->value(), 78); // as designed
    // A person is stored with a birth date a year back when none was given: not yet one year old.
    EXPECT_EQ(text("Label66"), "132");
    EXPECT_EQ(text("Label68"), "154");
    EXPECT_EQ(text("Label4"), "kgs");
    EXPECT_EQ(text("Label57"), "1.000");
    // The loading counter is back to 0 once the window is shown.
    EXPECT_EQ(form->TrackerLoading, 0);
    // A person without rows opens with no dialog at all.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(TrackerWindowTest, APersonWithRowsSeesTheNewestOfEach) {
    addWorkedExamplePerson("English");
    addWeight(QDate(2024, 3, 1), 82);
    // The April row is newer than the March one, so its goal 75 and actual 80.5 fill the boxes;
    // the English measure shows "lbs".
    add(dm->Weights, {{"Date", QDate(2024, 4, 1)}, {"GoalWeight", 75.0}, {"ActualWeight", 80.5}});
    add(dm->Cholesterol, {{"Date", QDate(2024, 4, 1)}, {"LDL", 3.1}, {"HDL", 1.2}});
    add(dm->BloodPress, {{"Date", QDate(2024, 4, 1)}, {"Time", QDateTime(QDate(2024, 4, 1), QTime(8, 0))},
                         {"Systolic", 120.0}, {"Diastolic", 80.0}, {"Heart_Rate", 64.0}});
    add(dm->Exercise, {{"Date", QDate(2024, 4, 1)}, {"Exercise", "Cycling"}, {"METS", 8.0},
                       {"DurationInMinutes", 45}, {"Heart_Rate", 130}});
    add(dm->BloodGlucose, {{"Date", QDate(2024, 4, 1)}, {"Reading", 110.0}, {"Measure", "mg/dL"}});
    add(dm->Medications, {{"Date", QDate(2024, 4, 1)}, {"Medication", "Aspirin"}, {"Medication_Amount", 81.0}});
    open();
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit15")->value(), 75);
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit16")->value(), 80.5);
    EXPECT_EQ(text("Label4"), "lbs");
    EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>("cxSpinEdit5")->value(), 3.1);
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit2")->value(), 120);
    EXPECT_EQ(w<QComboBox>("cxExtLookupComboBox2")->currentText(), "Cycling");
    // The exercise's METS of 8 shows with three decimals, as the default shows "1.000".
    EXPECT_EQ(text("Label57"), "8.000");
    EXPECT_EQ(w<QSpinBox>("cxSpinEdit9")->value(), 45);
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit1")->value(), 110);
    // The glucose unit box takes the newest row's own unit, not the default mmol/L.
    EXPECT_EQ(w<QComboBox>("cxComboBox10")->currentText(), "mg/dL");
    EXPECT_EQ(w<QComboBox>("cxExtLookupComboBox1")->currentText(), "Aspirin");
    // 45.5 years
    EXPECT_EQ(text("Label66"), "105");
    EXPECT_EQ(text("Label68"), "122");
}

TEST_F(TrackerWindowTest, LeavingExerciseListsItsNewExerciseAndKeepsTheChoice) {
    addWorkedExamplePerson();
    open();
    auto* picker = w<QComboBox>("cxComboBox8");
    picker->setCurrentText("Calories Burned");
    auto* tabs = w<QTabWidget>("cxPageControl1");
    // The exercise is added while cxTabSheet5 is current; leaving that tab for cxTabSheet3 is what
    // fills the picker again.
    tabs->setCurrentWidget(w<QWidget>("cxTabSheet5"));
    add(dm->Exercise, {{"Date", QDate(2024, 4, 1)}, {"Exercise", "Cycling"}});
    tabs->setCurrentWidget(w<QWidget>("cxTabSheet3"));
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    // The new "Cycling" is listed among the fixed items, and the choice made before the refresh is
    // still current.
    EXPECT_EQ(items, (QStringList{"All Exercises", "Calories Burned", "Cycling", "Exercise Heart Rate", "None"}));
    EXPECT_EQ(picker->currentText(), "Calories Burned");
}

TEST_F(TrackerWindowTest, AGridResetDeletesItsTwoFilesAndTheOthersAreWritten) {
    addWorkedExamplePerson();
    open();
    // A 0 for the Exercise grid's entry makes the close delete that grid's two files instead of
    // writing them, while every other grid, the chart and the window's own file are written.
    form->SaveTrackerGridLayout[3] = 0; // Exercise
    form->close();
    form.reset();
    EXPECT_FALSE(QFile::exists(path("ExView146.ini")));
    EXPECT_FALSE(QFile::exists(path("styles/ExStyle.ini")));
    for (const char* file : {"BGView146.ini", "styles/BGStyle.ini", "MedView146.ini", "styles/MedStyle.ini",
                             "PMPChrt1146.tee", "pm146progress.ini"})
        EXPECT_TRUE(QFile::exists(path(file))) << file;

    // Next time the eight are read back and the Exercise grid has its design; then it is reset too.
    open();
    form->SaveTrackerGridLayout[3] = 0;
    form->close();
    form.reset();
    EXPECT_FALSE(QFile::exists(path("ExView146.ini")));
    // The second reset finds the Exercise files already gone and still shows no dialog.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(TrackerWindowTest, ResetAllToDefaultsAnsweredNoChangesNothing) {
    addWorkedExamplePerson();
    open();
    // The current tab is stored on close and made current again by the next showing.
    w<QTabWidget>("cxPageControl1")->setCurrentWidget(w<QWidget>("cxTabSheet10"));
    form->close();
    form.reset();
    ASSERT_TRUE(QFile::exists(path("pm146progress.ini")));
    open();
    EXPECT_EQ(w<QTabWidget>("cxPageControl1")->currentWidget()->objectName(), "cxTabSheet10");
    dialogs.answerNo();
    // Answered No, everything stays: the window is shown and its file is kept.
    form->resetAllToDefaults();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(QFile::exists(path("pm146progress.ini")));

    dialogs.answerYes();
    // Answered Yes, the window closes and its own file is deleted, while the chart's design file
    // stays.
    form->resetAllToDefaults();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(path("pm146progress.ini")));
    EXPECT_TRUE(QFile::exists(path("PMPChrt1146.tee")));
}

TEST_F(TrackerWindowTest, WithoutAFolderForStyleSheetsNoGridKeepsItsFilesAndTheWindowStillCloses) {
    addWorkedExamplePerson();
    QFile blocker(path("styles"));
    // With a file named "styles", the folder for style sheets cannot be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    open();
    form->close();
    EXPECT_FALSE(form->isVisible());
    // One dialog names the path with the platform's separators.
    EXPECT_EQ(dialogs.texts(), QStringList{"Cannot create " + QDir::toNativeSeparators(path("styles"))});
    // No grid's layout file is written either, while the window's own file still is.
    EXPECT_FALSE(QFile::exists(path("BGView146.ini")));
    EXPECT_TRUE(QFile::exists(path("pm146progress.ini")));
}

TEST_F(TrackerWindowTest, AChartFileWithoutTheDesignsSeriesIsRefusedAndTheDesignStays) {
    addWorkedExamplePerson();
    // A stored chart of the design cut down to its first two series.
    chart::Chart shortChart;
    designTrackerChart(shortChart);
    // The designed chart is cut down to its first two series and stored where the window reads its
    // chart.
    while (shortChart.seriesCount() > 2)
        shortChart.removeSeries(2);
    ASSERT_TRUE(chart::saveChartFile(shortChart, path("PMPChrt1146.tee")));

    open();
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not load Chart1 from " + path("PMPChrt1146.tee")});
    // The refused file leaves the chart with the designed number of series.
    EXPECT_EQ(form->findChild<chart::ChartView*>("Chart1")->chart().seriesCount(), TrackerSeriesCount);
}

TEST_F(TrackerWindowTest, AChartDesignThatCannotBeSavedOnAFullDiskKeepsTheEarlierOneAndSaysSoOnce) {
    pelmo::test::SmallDisk disk("4m");
    // The test needs a small mounted disk and is skipped, with the reason given, when none can be
    // had.
    if (!disk.mounted()) GTEST_SKIP() << "no small disk on this machine (" << disk.why() << ")";
    addWorkedExamplePerson();
    open();
    // The settings go to a folder on the small disk, where an earlier design waits.
    const QString folder = ui::ProgramFolder::path();
    // The folder is switched after open(), so only the close writes onto the small disk.
    ui::ProgramFolder::setPath(disk.path());
    const QString design = path("PMPChrt1146.tee");
    const QByteArray earlier("the design saved before");
    {
        QFile file(design);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    ASSERT_TRUE(disk.fill(0));
    form->close();
    form.reset();
    // The folder is restored before the checks, while design still holds the path on the disk,
    // which was taken before the switch.
    ui::ProgramFolder::setPath(folder);
    QFile kept(design);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The full disk leaves the earlier bytes of the design file as they were.
    EXPECT_EQ(kept.readAll(), earlier);
    // The failed close reports once, naming the disk's folder with the platform's separators.
    EXPECT_EQ(dialogs.texts(), QStringList{"The settings could not be saved in " +
                                           QDir::toNativeSeparators(disk.path()) + ": the disk is full."});
}

// The design's file says why it could not be written, in the words the Totals Graph's designs use.
TEST_F(TrackerWindowTest, AChartDesignThatCannotBeSavedSaysWhy) {
    addWorkedExamplePerson();
    open();
    const QString design = path("PMPChrt1146.tee");
    // A folder at the file's own path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(design)); // a folder where the file should go
    form->close();
    form.reset();
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not save Chart1: The file \"" + design +
                                           "\" could not be written: a folder has that name"});
    // The folder that blocked the write is left as it was.
    EXPECT_TRUE(QFileInfo(design).isDir());
}

TEST_F(TrackerWindowTest, APictureThatCannotBeDecodedLeavesTheWeightsPictureEmpty) {
    addWorkedExamplePerson();
    add(dm->Pictures, {{"Picture", QByteArray("\xFF\xD8 not a picture")}});
    open();
    // Bytes that cannot be decoded give a null pixmap and no dialog.
    EXPECT_TRUE(w<QLabel>("Image2")->pixmap().isNull());
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(TrackerWindowTest, ClosingAsksAboutAPendingWeightFirstAndNoDropsIt) {
    addWorkedExamplePerson();
    open();
    // The new weight row is left pending, not posted, before the window closes.
    dm->Weights.insert();
    dm->Weights.setValue("ActualWeight", 81.0);
    dialogs.answerNo();
    form->close();
    // The question about the pending row is the first dialog of the close.
    EXPECT_EQ(dialogs.texts().value(0),
              "The Weights table has changes that are uncomitted. Do you want to save those changes?");
    EXPECT_FALSE(dm->Weights.editing());
    // The No cancels the pending row: the table leaves editing and nothing is stored.
    EXPECT_EQ(count("Weights"), 0);
}

// Escape cancels the edit in progress and never closes the tracker: the entry box typed into gets
// back what it held, a pending row of a tracker table is cancelled; the close box still closes.
TEST_F(TrackerWindowTest, EscapeCancelsTheEditInProgressAndLeavesTheTrackerOpen) {
    addWorkedExamplePerson();
    open();
    // The window is made active so the key events reach the box with focus.
    QApplication::setActiveWindow(form.get());
    auto* notes = w<QLineEdit>("cxTextEdit1"); // Blood Glucose's "Notes"
    // The tab holding the notes box is made current so the box can take focus.
    for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(notes)) tabs->setCurrentIndex(i);
    notes->setText("after breakfast");
    notes->setFocus();
    ASSERT_TRUE(notes->hasFocus());
    QTest::keyClicks(notes, " and a walk");
    QTest::keyClick(notes, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << "the tracker stays open";
    // Escape gives back the text the box held before typing began.
    EXPECT_EQ(notes->text(), "after breakfast");

    dm->Weights.insert();
    dm->Weights.setValue("ActualWeight", 81.0);
    // A pending weight row is cancelled by Escape without a question, and nothing is stored.
    QTest::keyClick(notes, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(dm->Weights.editing());
    EXPECT_EQ(count("Weights"), 0);
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join('\n').toStdString();

    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TrackerWindowTest, WhileTheReportingProgramRunsEveryReportsItemOnlySaysSo) {
    addWorkedExamplePerson();
    open();
    int starts = 0;
    // The launcher counts launches and reports success, so any start would show in starts.
    ui::Starter::setLauncher([&starts](const QString&, const QStringList&, const QString&, qint64*) {
        ++starts;
        return true;
    });
    // Holding the reporting program's lock makes the window see it as already running.
    ui::InstanceLock running(ui::Starter::lockPath(common::reportingProgram));
    ASSERT_TRUE(running.tryLock());
    const QList<QAction*> items = w<QMenu>("Reports1")->actions();
    ASSERT_EQ(items.size(), 12);
    for (QAction* item : items)
        item->trigger();
    ui::Starter::setLauncher({});
    EXPECT_EQ(starts, 0);
    // None of the twelve items starts anything; eleven say so without a final period and one with
    // it.
    EXPECT_EQ(dialogs.texts().count("The Pelmo Reporting module is already running"), 11);
    EXPECT_EQ(dialogs.texts().count("The Pelmo Reporting module is already running."), 1);
}

TEST_F(TrackerWindowTest, ASettingOfTheWrongTypeLeavesEveryDesignedSetting) {
    addWorkedExamplePerson();
    QFile ini(path("pm146progress.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The tab line holds a valid value, while the combo box index is not a number.
    ini.write("[Form2]\ncxPageControl1.ActivePage=cxTabSheet10\ncxComboBox1.ItemIndex=many\n");
    ini.close();
    open();
    EXPECT_EQ(dialogs.texts(), QStringList{"Error while loading ini file: " + path("pm146progress.ini")});
    // One bad value rejects the whole file: even the valid tab line is ignored, so the first tab
    // and "One Month" stay.
    EXPECT_EQ(w<QTabWidget>("cxPageControl1")->currentWidget()->objectName(), "cxTabSheet1");
    EXPECT_EQ(w<QComboBox>("cxComboBox1")->currentText(), "One Month");
}

TEST_F(TrackerWindowTest, TheAddButtonsStoreTheBoxesAndTimeBoxesKeepTheirSeconds) {
    addWorkedExamplePerson();
    open();
    auto* time = w<QTimeEdit>("cxTimeEdit1");
    // The time box keeps the 30 seconds it was given.
    time->setTime(QTime(8, 0, 30));
    EXPECT_EQ(time->time(), QTime(8, 0, 30));
    w<QDateEdit>("cxDateEdit3")->setDate(QDate(2024, 3, 5));
    w<QDoubleSpinBox>("cxSpinEdit1")->setValue(6.2);
    w<QLineEdit>("cxTextEdit1")->setText("before breakfast");
    // The second click asks to store the same date and time again and is refused with the message
    // checked below.
    w<QPushButton>("cxButton18")->click();
    w<QPushButton>("cxButton18")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"There is already an entry for this date and time. Only one entry per "
                                           "day per time allowed."});
    // Exactly one row was stored, with its time at 08:00:30, the default unit and the notes.
    EXPECT_EQ(count("Glucose", "Time = '2024-03-05 08:00:30.000' and Reading = 6.2 and Measure = 'mmol/L' and "
                               "Notes = 'before breakfast'"),
              1);
    // The boxes keep what they hold for the next entry.
    EXPECT_EQ(w<QLineEdit>("cxTextEdit1")->text(), "before breakfast");
    // The date label shows the date box's 2024-03-05 as "Tue, Mar 05, 2024".
    EXPECT_EQ(text("Label63"), "Tue, Mar 05, 2024");
}

TEST_F(TrackerWindowTest, ChoosingFromALibraryFillsTheBoxes) {
    addWorkedExamplePerson();
    add(dm->VLGDefaults, {{"Category", "Mood"}, {"Field_Name", "Energy"}, {"Number", 7.0}, {"Notes", "1 to 10"}});
    add(dm->Med_Names, {{"Medication_Name", "Insulin"}, {"Medication_Measure", "units"}});
    open();
    auto* field = w<QComboBox>("cxLookupComboBox2");
    field->showPopup(); // the list is read as it drops down
    field->hidePopup();
    ASSERT_EQ(field->findText("Energy"), 0);
    field->setCurrentIndex(0);
    // textActivated is emitted by hand because setting the index from code does not emit it; the
    // window fills the boxes on that signal.
    emit field->textActivated("Energy");
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit13")->value(), 7.0);
    EXPECT_EQ(w<QLineEdit>("cxTextEdit6")->text(), "1 to 10");
    // A name not in the library clears the number and the notes.
    field->setCurrentText("Steps");
    emit field->textActivated("Steps");
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit13")->value(), 0.0);
    EXPECT_EQ(w<QLineEdit>("cxTextEdit6")->text(), "");

    auto* medication = w<QComboBox>("cxExtLookupComboBox1");
    // Boxes filled before the choice show which ones choosing a medication clears.
    w<QDoubleSpinBox>("cxSpinEdit27")->setValue(5);
    w<QLineEdit>("cxTextEdit11")->setText("diabetes");
    w<QLineEdit>("cxTextEdit10")->setText("with food");
    medication->setCurrentIndex(medication->findText("Insulin"));
    emit medication->textActivated("Insulin");
    EXPECT_EQ(w<QDoubleSpinBox>("cxSpinEdit27")->value(), 0.0);
    // Choosing Insulin brings its measure "units" from the medication names library.
    EXPECT_EQ(w<QLineEdit>("cxTextEdit12")->text(), "units");
    EXPECT_EQ(w<QLineEdit>("cxTextEdit11")->text(), "");
    EXPECT_EQ(w<QLineEdit>("cxTextEdit10")->text(), "");
}

TEST_F(TrackerWindowTest, TheBoxesShowWhatTheyHold) {
    addWorkedExamplePerson();
    open();
    auto* goal = w<QDoubleSpinBox>("cxSpinEdit15");
    auto* actual = w<QDoubleSpinBox>("cxSpinEdit16");
    // Both weight boxes turn lime while the goal equals the actual weight, and both go back to
    // white as soon as they differ.
    const QColor lime(0x00, 0xff, 0x00);
    goal->setValue(70);
    actual->setValue(70);
    EXPECT_EQ(goal->palette().color(QPalette::Base), lime);
    EXPECT_EQ(actual->palette().color(QPalette::Base), lime);
    actual->setValue(69.5);
    EXPECT_EQ(goal->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(actual->palette().color(QPalette::Base), QColor(Qt::white));

    w<QTimeEdit>("cxTimeEdit5")->setTime(QTime(14, 5));
    // The time label shows 14:05 in 12-hour form.
    EXPECT_EQ(text("Label47"), "02:05 PM");

    auto* cholesterolDate = w<QDateEdit>("cxDateEdit5");
    cholesterolDate->setDate(QDate(1899, 12, 30));
    emit cholesterolDate->editingFinished();
    // Once editing finishes, that date is replaced with today.
    EXPECT_EQ(cholesterolDate->date(), QDate::currentDate());
}

TEST_F(TrackerWindowTest, TheResultsTogglePressedTwiceComesBackToAnEmptyEntry) {
    addWorkedExample();
    open();
    // Only the cxButton1 directly inside MeasurementsEntry is the toggle.
    auto* toggle = w<QWidget>("MeasurementsEntry")->findChild<QPushButton*>("cxButton1", Qt::FindDirectChildrenOnly);
    ASSERT_NE(toggle, nullptr);
    auto* frame41 = w<QWidget>("Frame41");
    auto* frame61 = w<QWidget>("Frame61");
    auto* date = w<QDateEdit>("cxDateEdit10");
    date->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(text("Label48"), "Tue, Mar 05, 2024");
    // The first press shows the results frame and hides the entry frame.
    toggle->click();
    EXPECT_EQ(toggle->text(), "Hide Results");
    EXPECT_FALSE(frame61->isHidden());
    EXPECT_TRUE(frame41->isHidden());
    frame61->findChild<QPushButton*>("cxButton6")->click();
    // Calculating replaces the "___" placeholder in the results.
    ASSERT_NE(text("cxLabel3"), "___");
    // The second press shows the entry frame again and empties it: the date is back to today and
    // the results placeholder returns.
    toggle->click();
    EXPECT_EQ(toggle->text(), "Calculate Progress Results");
    EXPECT_TRUE(frame61->isHidden());
    EXPECT_FALSE(frame41->isHidden());
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_EQ(text("cxLabel3"), "___");

    // The frame's own add: one row a day.
    w<QPushButton>("cxButton35")->click();
    w<QPushButton>("cxButton35")->click();
    // With the worked example's row of 2024-03-01, the first click adds today's row, making 2; the
    // second click is refused for the same date.
    EXPECT_EQ(count("Measurements"), 2);
    EXPECT_EQ(dialogs.texts().filter("There is already an identical date in the table. No duplicates allowed").size(),
              1);
}

TEST_F(TrackerWindowTest, TheOpenerGivesEverythingBackWhenTheWindowFails) {
    addWorkedExamplePerson();
    // SuppressTotals starts at 0 so the restore after the failure can be told apart from the
    // raised value.
    dm->SuppressTotals = 0;
    int inside = -1;
    EXPECT_THROW(ShowTrackerWindow(*dm, nullptr, nullptr,
                                   [&inside, this](ProgressTrackerWindow&) {
                                       // While the window is being set up, totals are suppressed
                                       // (1) and the Meals table's controls are disabled.
                                       inside = dm->SuppressTotals;
                                       EXPECT_TRUE(dm->Meals.controlsDisabled());
                                       throw db::Error(QStringLiteral("broken"));
                                   }),
                 db::Error);
    EXPECT_EQ(inside, 1);
    // After the throw the opener has put back the counter and re-enabled the Meals and dxTotals
    // tables.
    EXPECT_EQ(dm->SuppressTotals, 0);
    EXPECT_FALSE(dm->Meals.controlsDisabled());
    EXPECT_FALSE(dm->dxTotals.controlsDisabled());
}

// At the window's own size every grid whose captions wrap breaks them only between their words
// ("Lower_" "Abdomen", never "Lower_Abd" "omen"), and so do the Measurements grid's columns that a
// user drags narrow.
TEST_F(TrackerWindowTest, EveryWrappedGridCaptionBreaksOnlyBetweenItsWords) {
    addWorkedExamplePerson();
    open();
    // Pending events are processed so the headers have their real widths before their lines are
    // read.
    QCoreApplication::processEvents();
    QStringList broken;
    int wrapped = 0;
    const auto check = [&](grid::GridView* view) {
        auto* header = dynamic_cast<grid::GridHeader*>(view->treeView()->header());
        if (!header || !header->wrapsCaptions()) return;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            ++wrapped;
            const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
            const QStringList lines = header->captionLines(c);
            QStringList words;
            // The words of all the lines together equal the caption's words only when no word was
            // split across lines.
            for (const QString& line : lines) words += grid::captionWords(line);
            if (words != grid::captionWords(caption))
                broken << view->objectName() + QStringLiteral(": ") + lines.join(u'|');
        }
    };
    for (grid::GridView* view : form->findChildren<grid::GridView*>()) check(view);
    // More than 40 wrapped captions must be checked, so the test cannot pass by finding none.
    EXPECT_GT(wrapped, 40);
    auto* measurements = w<grid::GridView>("MeasureView");
    ASSERT_TRUE(measurements);
    for (const char* column : {"Lower_Abdomen", "Right_Bicep", "Right_Forearm", "Right_Thigh", "Right_Wrist"})
        measurements->setColumnWidth(QString::fromLatin1(column), 10);
    check(measurements);
    EXPECT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
}

} // namespace
} // namespace pelmo::tracker::test
