/*
 * Exercises the tracker window's grid menus over a data folder that already holds the
 * worked-example person: the time formats of the six timed grids, exporting a grid to text, the
 * names proposed for saving, when the group items show, deleting selected rows and resetting one
 * grid's layout. Each test seeds tables through the data module, opens the window with open(),
 * then drives it through named QActions or the window's SaveGrid, prepareGridMenu and ResetGrid,
 * reading cells back through the grid's model. Dialog answers are queued on dialogs before the
 * call that asks, and the texts are checked afterwards. Closing and reopening shows which choices
 * outlive a showing.
 */
#include "tracker/tracker_window.h"

#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QFile>
#include <QTimeEdit>
#include <memory>

namespace pelmo::tracker::test {
namespace {

// Grid numbers for SaveGrid, prepareGridMenu and ResetGrid, in order from BG as 0 to Med as 8. The
// menu actions' name suffixes are not these values: Chol is 2 but its group items end in 3.
enum Grid { BG, BP, Chol, Ex, VLG, Ketosis, Weight, Measure, Med };

class TrackerGridMenusTest : public TrackerWindowFixture {
protected:
    void SetUp() override {
        TrackerWindowFixture::SetUp();
        // Every test then opens the window for this person without adding one itself.
        addWorkedExamplePerson();
    }
    // Destroying the form after closing it means the next open() builds a new window that reads
    // back whatever the close wrote.
    void closeWindow() {
        form->close();
        form.reset();
    }
    grid::GridView* view(const char* name) { return w<grid::GridView>(QString::fromLatin1(name)); }
    // The text comes from the model's display data, so it is what the grid formats, such as "02:05
    // PM", not the stored value.
    QString cell(grid::GridView* v, int row, const char* column) {
        return v->model()
            ->data(v->model()->index(row, v->columnIndex(QString::fromLatin1(column))))
            .toString();
    }
    // The window's settings files and exports are looked for in the program folder.
    QString path(const QString& name) { return ui::ProgramFolder::filePath(name); }

};

// Each timed grid and its entry time box follow the grid's "Time Format" at once: a row at
// 14:05:30 in the four settings of the clock and the seconds.
TEST_F(TrackerGridMenusTest, TheTimeFormatOfEachTimedGridShowsItsRowsAndTheEntryBoxAlike) {
    const QDate day(2024, 4, 1);
    // The non-zero seconds (30) make the formats with and without seconds give different texts.
    const QDateTime at(day, QTime(14, 5, 30));
    add(dm->BloodGlucose, {{"Date", day}, {"Time", at}, {"Reading", 5.0}});
    add(dm->BloodPress, {{"Date", day}, {"Time", at}, {"Systolic", 120.0}});
    add(dm->Exercise, {{"Date", day}, {"Time", at}, {"Exercise", "Cycling"}});
    add(dm->Vitalog, {{"Date", day}, {"Time", at}, {"Field_Name", "Mood"}});
    add(dm->Ketosis, {{"Date", day}, {"Time", at}, {"mg/dL", 10.0}});
    add(dm->Medications, {{"Date", day}, {"Time", at}, {"Medication", "Aspirin"}});
    open();
    // Each grid with the number that suffixes its time box and its format actions: KetosisView
    // uses cxTimeEdit5, AMPM5, N24HOUR5 and ShowSeconds5.
    const struct {
        const char* view;
        int timed;
    } grids[] = {{"BGView", 1},  {"BPView", 2},      {"ExView", 3},
                 {"VLGView", 4}, {"KetosisView", 5}, {"MedView", 6}};
    // The expected text of 14:05:30 in each setting, e.g. 12-hour without seconds gives "02:05
    // PM".
    const struct {
        bool clock24, seconds;
        const char* shown;
    } formats[] = {{false, false, "02:05 PM"},
                   {false, true, "02:05:30 PM"},
                   {true, false, "14:05"},
                   {true, true, "14:05:30"}};
    for (const auto& g : grids) {
        grid::GridView* v = view(g.view);
        // A grouped grid, such as the medications grid grouped by date, is expanded before its
        // first row is read.
        if (v->isGrouped()) v->expandAll();
        auto* box = w<QTimeEdit>(QStringLiteral("cxTimeEdit%1").arg(g.timed));
        // The box holds the row's time so its text can be compared with the cell in every format.
        box->setTime(at.time());
        for (const auto& f : formats) {
            w<QAction>(QStringLiteral("%1%2").arg(f.clock24 ? "N24HOUR" : "AMPM").arg(g.timed))->trigger();
            QAction* seconds = w<QAction>(QStringLiteral("ShowSeconds%1").arg(g.timed));
            // ShowSeconds toggles, so it is triggered only when its check differs from the wanted
            // state; triggering it every time would flip it off again on the next format.
            if (seconds->isChecked() != f.seconds) seconds->trigger();
            EXPECT_EQ(cell(v, 0, "Time"), f.shown) << g.view;
            EXPECT_EQ(box->text(), f.shown) << g.view;
            // The column's editor follows the seconds choice as well as the cell text.
            EXPECT_EQ(v->column("Time").editor.showSeconds, f.seconds) << g.view;
        }
    }
    // The checks are the window's settings: the next showing applies them.
    closeWindow();
    open();
    // The last format applied in the loop was 24-hour with seconds, so the new window shows
    // "14:05:30".
    EXPECT_EQ(cell(view("KetosisView"), 0, "Time"), "14:05:30");
    // The new window's box does not hold the earlier time, so it is set again before its text is
    // read.
    w<QTimeEdit>("cxTimeEdit5")->setTime(at.time());
    EXPECT_EQ(w<QTimeEdit>("cxTimeEdit5")->text(), "14:05:30");
}

TEST_F(TrackerGridMenusTest, AGridExportsEveryRowEvenWithOneSelectedAndANoOpensNothing) {
    addWeight(QDate(2024, 3, 1), 82);
    addWeight(QDate(2024, 3, 2), 81.5);
    addWeight(QDate(2024, 3, 3), 81);
    open();
    // One row is selected, yet all three rows must reach the file.
    view("WeightView")->selectPosition(1);
    const QString file = path("weights.txt");
    dialogs.answerSaveFile(ui::FileChoice{file, 4});
    // The second queued answer declines opening the written file in a word processor.
    dialogs.answerNo();
    form->SaveGrid(Weight);
    // The save dialog is offered the program folder.
    EXPECT_EQ(dialogs.lastFileOptions().folder, ui::ProgramFolder::path());
    EXPECT_EQ(dialogs.texts(), (QStringList{"Save Weight Table to a file",
                                            "Do you want to open this file using your word processor?"}));
    QFile text(file);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(text.readAll());
    // Each weight must stand as a whole field, after a bar and before a bar or a line end, so "81"
    // is not found inside "|81.5|".
    for (const char* weight : {"82", "81.5", "81"})
        EXPECT_TRUE(written.contains(QStringLiteral("|%1|").arg(weight)) ||
                    written.contains(QStringLiteral("|%1\r").arg(weight)) ||
                    written.contains(QStringLiteral("|%1\n").arg(weight)))
            << weight << "\n"
            << written.toStdString();
}

TEST_F(TrackerGridMenusTest, TheMedicationsGridAloneProposesANameWithoutMy) {
    open();
    const char* names[] = {"MyGlucose", "MyBloodPressure", "MyCholesterol",  "MyExercise", "MyVitalog",
                           "MyKetosis", "MyWeights",       "MyMeasurements", "Medications"};
    for (int g = 0; g < 9; ++g) {
        // Cancelling each save dialog leaves only the proposed options to check, and no file is
        // written.
        dialogs.answerSaveFile(std::nullopt);
        form->SaveGrid(g);
        EXPECT_EQ(dialogs.lastFileOptions().fileName, names[g]);
    }
    // The last options belong to grid 8, the medications grid.
    EXPECT_EQ(dialogs.lastFileOptions().title, "Save Medications Table to a file");
}

TEST_F(TrackerGridMenusTest, TheGroupItemsShowOnlyWhileTheGridIsGroupedAndPasteWaitsForACopy) {
    open();
    const auto shown = [this](int n) {
        return w<QAction>(QStringLiteral("ExpandAllRows%1").arg(n))->isVisible() &&
               w<QAction>(QStringLiteral("CollapseAllRows%1").arg(n))->isVisible();
    };
    // prepareGridMenu sets the items from the grid's grouping at the time it runs, so it is called
    // again after each change.
    form->prepareGridMenu(Chol);
    EXPECT_FALSE(w<QAction>("ExpandAllRows3")->isVisible());
    EXPECT_FALSE(w<QAction>("CollapseAllRows3")->isVisible());
    view("CholView")->setGrouping({"Notes"});
    form->prepareGridMenu(Chol);
    EXPECT_TRUE(shown(3));
    // The medications grid needs no change to show its group items.
    form->prepareGridMenu(Med); // grouped by date as designed
    EXPECT_TRUE(shown(9));
    form->prepareGridMenu(Ex);
    // Nothing has been copied in this window, so paste stays disabled.
    EXPECT_FALSE(w<QAction>("PasteintoOneDay1")->isEnabled());
}

TEST_F(TrackerGridMenusTest, DeleteSeletedRemovesExactlyTheSelectedVitalogRows) {
    for (int day = 1; day <= 5; ++day)
        add(dm->Vitalog, {{"Date", QDate(2024, 4, day)}, {"Field_Name", QStringLiteral("Item %1").arg(day)}});
    open();
    grid::GridView* v = view("VLGView"); // sorted by date ascending as designed
    // Sorted by date ascending, positions 0, 2 and 4 are April 1, 3 and 5, the rows "Item 1",
    // "Item 3" and "Item 5".
    for (int position : {0, 2, 4})
        v->selectPosition(position);
    dialogs.answerOk();
    w<QAction>("DeleteSeleted1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"Delete all selected records?"});
    // Two of the five rows remain, exactly the unselected "Item 2" and "Item 4".
    EXPECT_EQ(count("Vitalog"), 2);
    EXPECT_EQ(count("Vitalog", "Field_Name in ('Item 2', 'Item 4')"), 2);
}

TEST_F(TrackerGridMenusTest, ResetGridClosesAndTheNextShowingHasTheDesignWhileOtherGridsKeepTheirs) {
    open();
    view("MeasureView")->setSort({{"Date", true}});
    view("WeightView")->setSort({{"Notes", true}});
    // Closing stores both grids' sorts, so the next window starts with them.
    closeWindow();

    open();
    ASSERT_EQ(view("MeasureView")->sort().front().column, "Date");
    // Answered No, the reset does nothing and the window stays shown; answered Yes, it closes the
    // window.
    dialogs.answerNo();
    form->ResetGrid(Measure);
    EXPECT_TRUE(form->isVisible());
    dialogs.answerYes();
    form->ResetGrid(Measure);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.texts().last().startsWith(
        "Performing this function will reset the Measurements grid back to factory defaults.\r"));
    form.reset();
    // The Measurements layout file is gone after the reset, and destroying the form does not write
    // it again.
    EXPECT_FALSE(QFile::exists(path("MeasureView146.ini")));

    open();
    // The reset grid comes back with its design, a single ascending sort on Notes and the
    // "UserFormat4" style sheet, while the Weight grid keeps the sort stored for it.
    const db::Sort measures = view("MeasureView")->sort();
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures.front().column, "Notes");
    EXPECT_FALSE(measures.front().descending);
    EXPECT_EQ(view("MeasureView")->gridStyleSheet()->caption(), "UserFormat4");
    EXPECT_EQ(view("WeightView")->sort().front().column, "Notes");
}

} // namespace
} // namespace pelmo::tracker::test
