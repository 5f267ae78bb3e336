/*
 * Tests the totals graph window, which draws the totals rows against the person's goals in eight
 * charts and moves between rows with a navigator. On close the window saves each chart's design to
 * a file in the program folder and loads it back on the next opening. The tests also cover load
 * and save failures, the chart editor's OK and Cancel, Reset, Hide Marks, the main window's modal
 * command and the Alt keys of captions. The fixture writes one person with goals and a day of two
 * meals through its own DataModule, then starts the program. Tests open the graph directly,
 * without a modal loop, except where the main window's command itself is under test.
 */
#include "app/totals_graph.h"

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_file.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/meal_day_fixture.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using pelmo::test::child;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// The chart of Chart<n>.
chart::Chart& chartOf(const TotalsGraphWindow& graph, int n) {
    // Finds the ChartView named Chart<n> among the window's children and returns its chart.
    return child<chart::ChartView>(graph, QStringLiteral("Chart%1").arg(n))->chart();
}

// The value of the bar labelled `label`, nullopt for a labelled empty place; throws when the series
// has no such place.
std::optional<double> bar(const chart::Series& series, const QString& label) {
    // The first point with the label wins. Throwing instead of returning nullopt keeps a missing
    // place apart from an empty one and fails the test.
    for (const chart::Point& p : series.points())
        if (p.label == label) return p.y;
    throw std::runtime_error("no place labelled " + label.toStdString());
}

// One person with goals and one day of two meals, and the program started on them.
class TotalsGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A main window closed by an earlier test asked the application to quit, which ends every
        // modal loop at once until the application's own loop has run.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // The exit is queued before exec, so exec returns once the application's loop has run and
        // reached it.
        QCoreApplication::exec();
        // Clears any request to end left by an earlier test, so the program started below does not
        // begin with it set.
        pelmo::clearProgramEndRequest();
        {
            // The data are written through a module of their own, which ends at the closing brace
            // before startProgram builds the program's module.
            DataModule m;
            pelmo::test::addPerson(m, "Ann");
            m.PersonDB.edit();
            // Goals of 100 g protein and 2000 kcal; the tests expect these as the goals series'
            // values.
            m.PersonDB.setValue("Protein_g", 100.0);
            m.PersonDB.setValue("Calories_kcal", 2000.0);
            m.PersonDB.post();
            pelmo::test::addDay(m, QDate(2024, 3, 5));
            // Meals of 10 g and 30 g protein, so the first totals row, 1 Breakfast, shows 10 g.
            const std::pair<const char*, double> foods[] = {{"1 Breakfast", 10.0}, {"2 Lunch", 30.0}};
            for (const auto& [meal, protein] : foods) {
                m.Meals.append();
                m.Meals.setValue("Meal", meal);
                m.Meals.setValue("Food", "toast");
                m.Meals.setValue("Time", QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
                m.Meals.setValue("Grams_g", 50.0);
                m.Meals.setValue("Protein_g", protein);
                m.Meals.post();
            }
        }
        program = pelmo::app::startProgram();
        ASSERT_TRUE(program->mainWindow);
        // Messages from startup are cleared so tests see only their own.
        dialogs.clearLog();
    }
    void TearDown() override {
        // The graph goes first. It is a child of the main window, and closing or destroying the
        // main window first would leave graph holding a widget Qt has already deleted.
        closeGraph();
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        pelmo::clearProgramEndRequest();
    }

    MainWindow& main() { return *program->mainWindow; }
    // The window as the main window's command makes it, shown without a modal loop.
    TotalsGraphWindow& openGraph() {
        // Totals1 is triggered only when unchecked, because triggering a checked toggle would
        // uncheck it. This mirrors the main window's command, which shows the totals grid first.
        if (!main().action("Totals1")->isChecked()) main().action("Totals1")->trigger();
        graph = std::make_unique<TotalsGraphWindow>(*program->dataModule, &main());
        graph->show();
        return *graph;
    }
    void closeGraph() {
        if (!graph) return;
        // close runs before reset so the window's close-time saving of chart files takes place.
        graph->close();
        graph.reset();
    }
    // Runs `inEditor` on the chart editor that `command` opens.
    void inChartEditor(QAction* command, std::function<void(chart::ChartEditor&)> inEditor) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            // The timer fires inside the modal loop that the command starts. If no ChartEditor is
            // active, ran stays false and the check below fails.
            auto* editor = qobject_cast<chart::ChartEditor*>(QApplication::activeModalWidget());
            if (!editor) return;
            ran = true;
            inEditor(*editor);
        });
        command->trigger();
        EXPECT_TRUE(ran) << "no chart editor";
    }
    static QStringList chartFiles() {
        // The stored chart files in the program folder, one per chart once all are saved.
        return QDir(pelmo::ui::ProgramFolder::path()).entryList({"pmTotalChrt*146.tee"}, QDir::Files);
    }

    TestProgramFolder folder;
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
    std::unique_ptr<TotalsGraphWindow> graph;
};

} // namespace

TEST_F(TotalsGraphTest, ShowsTheFirstTotalsRowAgainstTheGoalsAndFollowsTheNavigator) {
    TotalsGraphWindow& g = openGraph();
    // TotalsGraphOpen is 1 while the window is open and returns to 0 on close.
    EXPECT_EQ(program->dataModule->TotalsGraphOpen, 1);
    EXPECT_EQ(g.windowTitle(), "Totals Graph");
    // Above the main window, its owner, but not above other programs' windows.
    EXPECT_FALSE(g.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(g.windowType(), Qt::Dialog);
    EXPECT_EQ(g.parentWidget(), program->mainWindow.get());
    // The labels show the current totals row, the person and the date as weekday, year, month and
    // day.
    EXPECT_EQ(child<QLabel>(g, "DBText1")->text(), "1 Breakfast");
    EXPECT_EQ(child<QLabel>(g, "DBText2")->text(), "Ann");
    EXPECT_EQ(child<QLabel>(g, "DBText3")->text(), "Tue, 2024-Mar-05");

    const pelmo::NutrientChartPages pages = g.TotalsChartPages();
    const chart::Chart& basic = *pages[0];
    // The page list does not follow chart numbers: its third page is Chart8.
    EXPECT_EQ(pages[0], &chartOf(g, 1));
    EXPECT_EQ(pages[2], &chartOf(g, 8));
    EXPECT_EQ(basic.series(0).count(), 19);
    // 19 totals places against 18 goals, since the gram weight has no goal.
    EXPECT_EQ(basic.series(1).count(), 18) << "no goal for the gram weight";
    EXPECT_EQ(bar(basic.series(0), "Protein g"), 10.0);
    EXPECT_EQ(bar(basic.series(1), "Protein g"), 100.0);
    // The title joins person, date and totals row name.
    EXPECT_EQ(basic.title().text, QStringList{"Ann Tue 2024-Mar-05 1 Breakfast"});
    // Marks show on the totals series only.
    EXPECT_TRUE(basic.series(0).marks().visible);
    EXPECT_FALSE(basic.series(1).marks().visible);
    EXPECT_EQ(chartOf(g, 7).series(0).name(), "HorizBarSeries1");
    EXPECT_EQ(chartOf(g, 7).series(1).name(), "HorizBarSeries13");

    // The navigator only moves: the totals rows are rebuilt by the engine.
    const std::pair<grid::Navigator::Button, QString> shown[] = {
        {grid::Navigator::First, "First record in the Totals Grid"},
        {grid::Navigator::Prior, "Prior record in the Totals Grid"},
        {grid::Navigator::Next, "Next record in the Totals Grid"},
        {grid::Navigator::Last, "Last record in the Totals Grid"},
        {grid::Navigator::Refresh, "Refresh data"}};
    grid::Navigator* navigator = child<grid::Navigator>(g, "DBNavigator1");
    // The moving buttons stay visible with their tool tips, while every editing button is hidden.
    for (const auto& [button, hint] : shown) {
        EXPECT_FALSE(navigator->button(button)->isHidden()) << hint.toStdString();
        EXPECT_EQ(navigator->button(button)->toolTip(), hint);
    }
    for (auto button : {grid::Navigator::Insert, grid::Navigator::Delete, grid::Navigator::Edit,
                        grid::Navigator::Post, grid::Navigator::Cancel})
        EXPECT_TRUE(navigator->button(button)->isHidden());

    navigator->click(grid::Navigator::Last);
    // The last totals row is GOALS, so both series show the goals: 100 against 100 for protein,
    // and 2000 kcal.
    EXPECT_EQ(child<QLabel>(g, "DBText1")->text(), "GOALS");
    EXPECT_EQ(bar(basic.series(0), "Protein g"), 100.0) << "the goals twice";
    EXPECT_EQ(bar(basic.series(1), "Protein g"), 100.0);
    EXPECT_EQ(bar(basic.series(0), "Calories kcal"), 2000.0);
    EXPECT_EQ(chartOf(g, 3).title().text, QStringList{"Ann Tue 2024-Mar-05 GOALS"});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    closeGraph();
    EXPECT_EQ(program->dataModule->TotalsGraphOpen, 0);
    // Closing saves all eight chart files.
    EXPECT_EQ(chartFiles().size(), 8);
}

TEST_F(TotalsGraphTest, DamagedChartFilesKeepTheBuiltInDesignAndTheOthersLoad) {
    openGraph();
    // The first opening and closing write the eight files that the loop below rewrites.
    closeGraph(); // writes all eight
    const auto path = [](int n) { return TotalsGraphWindow::chartFilePath(n); };
    for (int n = 1; n <= 8; ++n) { // every design marked, with series names of another chart
        chart::Chart design;
        ASSERT_TRUE(chart::loadChartFile(design, path(n)));
        design.series(0).setTitle(QStringLiteral("Mine %1").arg(n));
        design.series(0).setName("Other1");
        design.series(1).setName("Other2");
        if (n == 5) design.removeSeries(1); // reads, but the goals have nowhere to go
        ASSERT_TRUE(chart::saveChartFile(design, path(n)));
    }
    // Chart3's file is replaced by a short definition that the loader refuses.
    QFile damaged(path(3));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("Pelmo chart definition\nversion=1\n[chart]\ntitle.lines=x\n[end]\n");
    damaged.close();

    TotalsGraphWindow& g = openGraph();
    // One message per failed chart, in chart order. The other charts load without a message.
    EXPECT_EQ(dialogs.texts(), (QStringList{"Could not load Chart3 from " + path(3),
                                            "Could not load Chart5 from " + path(5)}));
    for (int n = 1; n <= 8; ++n) {
        const chart::Chart& c = g.findChild<chart::ChartView*>(QStringLiteral("Chart%1").arg(n))->chart();
        SCOPED_TRACE(n);
        ASSERT_EQ(c.seriesCount(), 2);
        // A failed chart keeps the built-in design, with its title "Totals". The others take "Mine
        // n" from their files.
        EXPECT_EQ(c.series(0).title(),
                  n == 3 || n == 5 ? QStringLiteral("Totals") : QStringLiteral("Mine %1").arg(n));
        // Every chart is drawn: the totals count matches the goals count, except chart 1 with 19
        // against 18.
        EXPECT_EQ(c.series(0).count(), n == 1 ? 19 : c.series(1).count()) << "drawn";
    }
    // Charts 3 to 7 are reached by their series' names, the others by position.
    EXPECT_EQ(chartOf(g, 4).series(0).name(), "HorizBarSeries5");
    EXPECT_EQ(chartOf(g, 4).series(1).name(), "HorizBarSeries10");
    EXPECT_EQ(chartOf(g, 2).series(0).name(), "Other1");
}

TEST_F(TotalsGraphTest, AnEditedChartKeepsItsLookAtTheNextOpeningAndCancelChangesNothing) {
    TotalsGraphWindow& g = openGraph();
    // EditChart1 opens the editor on chart 1, and OK applies the new title and legend position.
    inChartEditor(g.findChild<QAction*>("EditChart1"), [](chart::ChartEditor& editor) {
        editor.findChild<QLineEdit*>("seriesTitle")->setText("Eaten");
        editor.findChild<QComboBox*>("legendPosition")->setCurrentText("Top");
        editor.findChild<QPushButton*>("ok")->click();
    });
    EXPECT_EQ(chartOf(g, 1).series(0).title(), "Eaten");
    EXPECT_EQ(chartOf(g, 1).series(0).count(), 19) << "drawn again";

    // A copy of chart 2 before its editor, opened by MenuItem1, is cancelled.
    const chart::Chart before = chartOf(g, 2);
    inChartEditor(g.findChild<QAction*>("MenuItem1"), [](chart::ChartEditor& editor) {
        editor.findChild<QLineEdit*>("seriesTitle")->setText("Dropped");
        editor.findChild<QPushButton*>("cancel")->click();
    });
    EXPECT_TRUE(chartOf(g, 2).sameDesign(before));
    closeGraph();

    TotalsGraphWindow& again = openGraph();
    // The reopened window loads the saved files: chart 1 keeps its edits and chart 2 its default
    // title.
    EXPECT_EQ(chartOf(again, 1).series(0).title(), "Eaten");
    EXPECT_EQ(chartOf(again, 1).legend().position, chart::LegendPosition::Top);
    EXPECT_EQ(chartOf(again, 2).series(0).title(), "Totals");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(TotalsGraphTest, ResetDeletesEveryChartFileAndClosesTheWindow) {
    openGraph();
    closeGraph();
    // Asserted because the reset below must have files to delete.
    ASSERT_EQ(chartFiles().size(), 8);

    TotalsGraphWindow& g = openGraph();
    chartOf(g, 1).series(0).setTitle("Custom");
    child<QAction>(g, "ResetAllChartstoDefault1")->trigger();
    // Reset deletes every chart file, closes the window with a message and clears TotalsGraphOpen.
    // The custom title is not saved.
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Closing the Totals Graph Window now.. \rDefaults will display next "
                          "time you open the Totals Graph window."});
    EXPECT_EQ(program->dataModule->TotalsGraphOpen, 0);
    EXPECT_TRUE(chartFiles().isEmpty());
    // Closing the already hidden window writes no files back, as the default title at the next
    // opening shows.
    closeGraph();

    EXPECT_EQ(chartOf(openGraph(), 1).series(0).title(), "Totals");
}

TEST_F(TotalsGraphTest, HideMarksHidesTheTotalsMarksOnEveryChartAndPersists) {
    TotalsGraphWindow& g = openGraph();
    const auto totalsMarks = [](TotalsGraphWindow& w) {
        QList<bool> marks;
        for (chart::Chart* c : w.TotalsChartPages()) {
            // The goals series never shows marks; only the totals marks are collected.
            EXPECT_FALSE(c->series(1).marks().visible);
            marks << c->series(0).marks().visible;
        }
        return marks;
    };
    const QList<bool> all(8, true), none(8, false);
    EXPECT_EQ(totalsMarks(g), all);
    QAction* hideMarks = child<QAction>(g, "HideMarks1");
    hideMarks->trigger();
    EXPECT_TRUE(hideMarks->isChecked());
    EXPECT_EQ(totalsMarks(g), none);
    hideMarks->trigger();
    EXPECT_EQ(totalsMarks(g), all);
    // A third trigger leaves the marks hidden before closing, so the reopened window shows the
    // setting was kept.
    hideMarks->trigger();
    closeGraph();

    TotalsGraphWindow& again = openGraph();
    EXPECT_TRUE(child<QAction>(again, "HideMarks1")->isChecked());
    EXPECT_EQ(totalsMarks(again), none);
}

TEST_F(TotalsGraphTest, AChartThatCannotBeSavedIsSaidAndTheOthersAreSaved) {
    openGraph();
    const QString blocked = TotalsGraphWindow::chartFilePath(8);
    // A folder at chart 8's file path makes saving that one chart fail.
    ASSERT_TRUE(QDir().mkpath(blocked)); // a folder where the file should go
    closeGraph();
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not save Chart8: The file \"" + blocked +
                                           "\" could not be written: a folder has that name"});
    // The other seven charts are still saved.
    EXPECT_EQ(chartFiles().size(), 7);
}

TEST_F(TotalsGraphTest, TheMainWindowsCommandHoldsTheWindowWhileItIsOpenHoweverItEnds) {
    MainWindow& w = main();
    // Totals1 starts unchecked so the test can see the command check it.
    ASSERT_FALSE(w.action("Totals1")->isChecked());
    QAction* command = w.action("ShowGraph2");
    ASSERT_TRUE(command->isEnabled());

    struct Seen {
        bool modal = false, held = false, open = false, totalsGrid = false;
        QStringList messages;
    } seen;
    // The timer fires inside the graph's modal loop, which the command starts below.
    QTimer::singleShot(0, [&] {
        auto* g = qobject_cast<TotalsGraphWindow*>(QApplication::activeModalWidget());
        if (!g) return;
        seen.modal = g->isModal();
        // The data module holds the window while it is open, so the window hears the totals rows.
        seen.held = program->dataModule->windows.totalsGraph.size() == 1; // it hears the totals rows
        seen.open = program->dataModule->TotalsGraphOpen == 1;
        seen.totalsGrid = w.findChild<QWidget*>("Panel15")->isVisible();
        // A redraw that fails inside the window is said, and the window goes on.
        chartOf(*g, 3).removeSeries(1);
        // The nested timer clicks OK in the editor that EditChart1 opens next.
        QTimer::singleShot(0, [] {
            if (auto* editor = qobject_cast<chart::ChartEditor*>(QApplication::activeModalWidget()))
                editor->findChild<QPushButton*>("ok")->click();
        });
        g->findChild<QAction*>("EditChart1")->trigger();
        // The messages are read before Exit ends the modal loop and lets the command return.
        seen.messages = dialogs.texts();
        child<QAction>(*g, "Exit1")->trigger();
    });
    command->trigger();
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.held);
    EXPECT_TRUE(seen.open);
    EXPECT_TRUE(seen.totalsGrid) << "the totals grid is shown first";
    EXPECT_TRUE(w.action("Totals1")->isChecked());
    ASSERT_EQ(seen.messages.size(), 1);
    EXPECT_TRUE(seen.messages[0].contains("has no series")) << seen.messages[0].toStdString();
    // After the window ends, the module no longer holds it and TotalsGraphOpen is back to 0.
    EXPECT_FALSE(program->dataModule->windows.totalsGraph);
    EXPECT_EQ(program->dataModule->TotalsGraphOpen, 0);
}

TEST_F(TotalsGraphTest, NoTwoCaptionsShareTheirAltKey) {
    TotalsGraphWindow& g = openGraph();
    // An empty string means no two captions share an Alt key, in the graph window and in the About
    // box.
    EXPECT_EQ(pelmo::ui::mnemonicClashes(&g).join('\n').toStdString(), "");
    AboutDialog about(&main());
    EXPECT_EQ(pelmo::ui::mnemonicClashes(&about).join('\n').toStdString(), "");
    closeGraph();
}
