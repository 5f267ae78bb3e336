/*
 * Tests the main window by running the real start-up path against a data folder seeded beforehand.
 * Each test fills the folder through a DataModule of its own, starts the program, then finds
 * widgets, menus and actions by object name and checks what they show; ScriptedDialogs answers
 * questions in advance and records every message text. The fixture shares the folder, the dialogs
 * and the StartedProgram, which holds the data module, the main window and any windows made at
 * start-up. Seeding must come before start, and stop must come before seeding again.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/add_person_day.h"
#include "app/main_window_widgets.h"
#include "app/meal_frames.h"
#include "app/meals_table.h"
#include "app/person_day_table.h"
#include "app/startup.h"
#include "common/links_dialog.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/mnemonics.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// One PersonDay row to seed; foods is how many Meals rows go on that day, and the default of 0
// gives a day with no meals.
struct Day {
    QDate date;
    QString description;
    int foods = 0;
};

// A person to seed; an empty days vector gives a person with no PersonDay rows, which several
// tests need.
struct Person {
    QString name;
    std::vector<Day> days;
};

// Fixture giving each test a fresh folder and scripted dialogs; start and stop bracket one program
// run and may be repeated in one test.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A program-end request left by an earlier test would make seed's first assertion fail, so
        // it is cleared before every test.
        pelmo::clearProgramEndRequest();
    }
    void TearDown() override {
        // stop runs first so the window closes while its data module still exists; the end request
        // is then cleared for the next test.
        stop();
        pelmo::clearProgramEndRequest();
    }

    // Fills the data folder through a data module of its own, closed again before the program starts.
    void seed(const std::vector<Person>& people) {
        DataModule m;
        // A raised end request here means the data folder could not be opened, and nothing seeded
        // would reach the program.
        ASSERT_FALSE(pelmo::programEndRequested());
        for (const Person& p : people) {
            // Each person is added with a single Protein_g value of 100 handed to the support
            // helper.
            pelmo::test::addPerson(m, p.name, {{"Protein_g", 100.0}});
            for (const Day& d : p.days) {
                m.PersonDay.append();
                m.PersonDay.setValue("Day", d.date);
                m.PersonDay.setValue("Person", p.name);
                m.PersonDay.setValue("Description", d.description);
                m.PersonDay.post();
                // Meals alternate by index: foods = 3 gives food 0 in 1 Breakfast, food 1 in 2
                // Lunch and food 2 in 1 Breakfast, so any day with two or more foods has two meal
                // groups.
                for (int f = 0; f < d.foods; ++f) {
                    m.Meals.append();
                    m.Meals.setValue("Meal", f % 2 ? "2 Lunch" : "1 Breakfast");
                    m.Meals.setValue("Food", QStringLiteral("food %1").arg(f));
                    // Every food is timed 14:05:09, which the time-format tests read back as
                    // "02:05 PM", "14:05:09" and so on.
                    m.Meals.setValue("Time", QDateTime(d.date, QTime(14, 5, 9)));
                    m.Meals.setValue("Protein_g", 10.0);
                    m.Meals.setValue("Carbohydrates_g", 20.0);
                    m.Meals.setValue("Fat_Total_Lipids_g", 5.0);
                    m.Meals.post();
                }
            }
        }
    }

    MainWindow& start() {
        program = pelmo::app::startProgram();
        // Throwing instead of returning null stops a test that needs the window at once, rather
        // than letting it dereference nothing.
        if (!program->mainWindow) throw std::runtime_error("the main window was not made");
        return *program->mainWindow;
    }
    // Closes the window (its settings are stored) and releases everything start-up made.
    void stop() {
        // The close comes before the reset so the window stores its settings while the program
        // still exists; a restarted program reads them back.
        if (program && program->mainWindow) program->mainWindow->close();
        // After reset program is null, so a second stop, such as the one in TearDown, does
        // nothing.
        program.reset();
    }

    // A missing child is reported with its name through a non-fatal expectation, so one absent
    // widget does not hide the other checks.
    template <class T> T* find(const char* name) {
        T* found = program->mainWindow->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Returns the menu's own action, so visibility checks apply to the menu's entry in its parent
    // and not to the popup.
    QAction* menu(const char* name) { return find<QMenu>(name)->menuAction(); }
    QAction* item(const char* name) { return find<QAction>(name); }

    // Declared before the other members so the folder exists before any program is started against
    // it.
    TestProgramFolder folder;
    // Bound once per fixture; the tests queue answers on it and read the texts it logged.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
};

} // namespace

// A single person with one day of three foods starts straight into the day view with nothing asked
// or reported.
TEST_F(MainWindowTest, StartsOnOnePersonWithOneDay) {
    seed({{"Ann", {{QDate(2024, 3, 5), "A Tuesday", 3}}}});
    MainWindow& w = start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Corvanne 14.6");
    // Exactly one listener on the meal-day events; a second would mean the window registered
    // twice.
    EXPECT_EQ(program->dataModule->windows.mealDay.size(), 1u) << "the window hears the meal-day events";
    for (const QWidget* w : QApplication::allWidgets())
        EXPECT_NE(w->objectName(), "AboutBox") << "the splash is gone";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    for (const char* name : {"Panel7",  "EsGradient2", "Panel3",      "EsGradient1main", "Panel1",
                             "Panel14", "FrameMeals1", "cxGrid2",     "MealsView",       "Splitter3",
                             "Panel17", "Panel6",      "Image2",      "Panel15",         "FrameMealTotals1",
                             "cxGrid1", "TotalsView",  "cxSplitter1", "Panel2",          "cxPageControl1"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    // The charts are named Chart1 to Chart15, and the buttons below cxButton1 to cxButton13.
    for (int i = 1; i <= 15; ++i)
        EXPECT_NE(w.findChild<chart::ChartView*>(QStringLiteral("Chart%1").arg(i)), nullptr) << i;
    for (int i = 1; i <= 13; ++i)
        EXPECT_TRUE(w.findChild<QPushButton*>(QStringLiteral("cxButton%1").arg(i))) << i;
    EXPECT_TRUE(find<QPushButton>("Button5")->isHidden());
    EXPECT_TRUE(find<QLabel>("Label1")->isHidden());
    EXPECT_NE(find<QMenu>("PopupMeals"), nullptr);
    EXPECT_NE(find<QMenu>("PopupMenuTotals"), nullptr);

    // Who and which day.
    EXPECT_EQ(find<QComboBox>("cxComboBox1")->currentText(), "Ann");
    EXPECT_EQ(find<QComboBox>("cxComboBox1")->count(), 1);
    EXPECT_EQ(find<QLabel>("DBText3")->text(), "Tue, 2024-Mar-05");
    EXPECT_EQ(find<QLabel>("DBText1")->text(), "A Tuesday");
    // Label1 is hidden but still holds the Key of the current PersonDB row.
    EXPECT_EQ(find<QLabel>("Label1")->text(), program->dataModule->PersonDB.fieldByName("Key").asString());
    // Three seeded foods give three rows in the meal grid.
    EXPECT_EQ(find<grid::GridView>("MealsView")->model()->rowCount(), 3);
    EXPECT_TRUE(find<QWidget>("Panel1")->isVisible());

    // The design keeps the bottom panel closed, so nothing is summed until the user opens it.
    EXPECT_FALSE(find<QWidget>("Panel17")->isVisible());
    // The totals table stays inactive until Totals1 opens the bottom panel, so no sums are made at
    // start-up.
    EXPECT_FALSE(program->dataModule->dxTotals.active());
    item("Totals1")->trigger();
    EXPECT_TRUE(find<QWidget>("Panel15")->isVisible());
    // Three foods in two meal groups give two meal rows, plus one row for the day and one for the
    // goals: four.
    EXPECT_EQ(find<grid::GridView>("TotalsView")->model()->rowCount(), 4) << "two meals, the day, the goals";
    EXPECT_EQ(find<grid::GridView>("TotalsView")->column("meal").caption, "TOTALS:");

    // Commands of windows built elsewhere wait; this window's own run.
    for (const char* name : {"PersonDatabase1"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    for (const char* name : {"Exit1", "ShowHints1", "WebLinks1", "WWWLinks1", "Help2", "ShowPies1", "AMPM1",
                             "MealListbyDay1", "ReportingModule1", "Createanewday1", "SavetoExcelHTMLXML1", "ShowGraph2",
                             "ChangeAmountofFood1", "ScaleaMeal1"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    // A command without a handler is listed as disabled, and any button bound to it follows that
    // state.
    EXPECT_TRUE(w.disabledCommands().contains("PersonDatabase1"));
    EXPECT_FALSE(find<QPushButton>("cxButton7")->isEnabled()) << "the button follows its command";
    bool opened = false;
    // Connecting a handler enables both the action and cxButton7, and clicking the button runs the
    // handler.
    w.connectCommand("PersonDatabase1", [&opened] { opened = true; });
    EXPECT_TRUE(find<QPushButton>("cxButton7")->isEnabled());
    find<QPushButton>("cxButton7")->click();
    EXPECT_TRUE(opened);
}

// Table-driven check of which parts show for no people, a person without days and a person with a
// day.
TEST_F(MainWindowTest, WhatShowsWithoutPeopleOrDays) {
    const struct {
        const char* name;
        std::vector<Person> people;
        // One expected visibility per part of the window, in the order the checks below read them.
        bool body, picker, newDay, dayButtons, options, view, reports, importExport, createDay;
        // Expected dialog texts; only the case with no people produces a message, shown once at
        // start-up.
        QStringList messages;
    } cases[] = {
        {"no people",
         {},
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         {"There are no people in the people database. Before you can create new days \rto add meals/foods "
          "to, you "
          "must have at least one person in the people database.\rAfter you add that person or yourself to "
          "the people "
          "database, you will be able to \rcreate new days and add foods to those days. "}},
        {"a person without days",
         {{"Ann", {}}},
         false,
         true,
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         {}},
        {"a person with a day",
         {{"Ann", {{QDate(2024, 3, 5), "", 1}}}},
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case seeds into a folder of its own, so people from an earlier case do not carry
        // over.
        TestProgramFolder own;
        // Texts logged by the previous case would otherwise make the message comparison fail.
        dialogs.clearLog();
        seed(c.people);
        start();
        EXPECT_EQ(find<QWidget>("Panel1")->isVisible(), c.body);
        EXPECT_EQ(find<QWidget>("cxComboBox1")->isVisible(), c.picker);
        EXPECT_EQ(find<QWidget>("cxButton1")->isVisible(), c.newDay);
        // Enabled state is checked only when the button is shown, as a hidden button's state is
        // not asked for.
        if (c.newDay) {
            EXPECT_TRUE(find<QWidget>("cxButton1")->isEnabled()) << "a shown \"&New Day\" works";
        }
        for (const char* b : {"cxButton2", "cxButton3", "cxButton4", "cxButton5", "cxButton6"})
            EXPECT_EQ(find<QWidget>(b)->isVisible(), c.dayButtons) << b;
        EXPECT_EQ(menu("Totals2")->isVisible(), c.options);
        EXPECT_EQ(menu("View1")->isVisible(), c.view);
        EXPECT_EQ(menu("Reports1")->isVisible(), c.reports);
        EXPECT_EQ(item("ImportExport1")->isVisible(), c.importExport);
        EXPECT_EQ(item("Createanewday1")->isVisible(), c.createDay);
        EXPECT_EQ(dialogs.texts(), c.messages);
        // The two bars must not stretch to fill space left by a hidden body; they stay under twice
        // their size hint height.
        for (const char* bar : {"Panel7", "Panel3"})
            EXPECT_LT(find<QWidget>(bar)->height(), 2 * find<QWidget>(bar)->sizeHint().height())
                << bar << " keeps its height";
        // Stopping inside the loop lets the next case start a new window; after the last case
        // TearDown's stop finds nothing left.
        stop();
    }
}

TEST_F(MainWindowTest, NoTwoCaptionsOfAWindowShareTheirAltKey) {
    seed({{"Ann", {{QDate(2024, 3, 5), "A Tuesday", 2}}}});
    MainWindow& w = start();
    // Clashes are joined into one string so a failure prints every clashing caption.
    const auto clashes = [](const QWidget& window) {
        return pelmo::ui::mnemonicClashes(&window).join('\n').toStdString();
    };
    EXPECT_EQ(clashes(w), "");
    // Each dialog is built over the running window and its data module, then checked for clashing
    // Alt keys on its own.
    AddPersonDayDialog newDay(*program->dataModule, w, &w);
    EXPECT_EQ(clashes(newDay), "");
    PersonDayTableWindow days(*program->dataModule, w, &w);
    EXPECT_EQ(clashes(days), "");
    MealsTableWindow mealNames(*program->dataModule, &w);
    EXPECT_EQ(clashes(mealNames), "");
    PickMealDialog pick(*program->dataModule, &w);
    EXPECT_EQ(clashes(pick), "");
    GradientDialog gradient(&w);
    EXPECT_EQ(clashes(gradient), "");
    WebLinksDialog links(&w);
    EXPECT_EQ(clashes(links), "");
}

TEST_F(MainWindowTest, QtLooksForNoPluginsInTheProgramFolder) {
    // After the call, the canonical program folder must be absent from the library paths Qt
    // searches.
    pelmo::app::keepPluginsOutOfProgramFolder();
    EXPECT_FALSE(QCoreApplication::libraryPaths().contains(QDir(QCoreApplication::applicationDirPath()).canonicalPath()));
}

TEST_F(MainWindowTest, StartUpWindowsFollowTheMainWindowInTheirOrder) {
    seed({{"Ann", {}}});
    QStringList made;
    // Builds a start-up window whose factory records its name, adding " after Form1" only when the
    // main window passed in is named Form1 and " over its module" only when the module passed in
    // is the one that window uses.
    const auto window = [&made](const char* name) {
        return pelmo::app::StartupWindow{
            name, [&made, name](DataModule& data, MainWindow& main) {
                made << QString::fromLatin1(name) + (main.objectName() == "Form1" ? " after Form1" : "") +
                            (&data == &main.dataModule() ? " over its module" : "");
                // An empty widget is enough; the test checks order and arguments, not content.
                return std::make_unique<QWidget>();
            }};
    };
    // The factories are given in this order, and the expected list shows each called once, in the
    // same order, after the main window.
    program = pelmo::app::startProgram({window("Form3"), window("FavsForm"), window("Form14")});
    EXPECT_EQ(made, (QStringList{"Form3 after Form1 over its module", "FavsForm after Form1 over its module",
                                 "Form14 after Form1 over its module"}));
    // All three returned windows are kept by the started program.
    EXPECT_EQ(program->windows.size(), 3u);
    EXPECT_TRUE(program->mainWindow->isVisible());
}

TEST_F(MainWindowTest, CommandsAreConnectedByKnownNamesAndAFailingOneLeavesTheWindowUsable) {
    seed({{"Ann", {}}});
    MainWindow& w = start();
    // Unknown command names throw logic_error both when connecting and when asking for a handler.
    EXPECT_THROW(w.connectCommand("NoSuchCommand1", [] {}), std::logic_error);
    EXPECT_THROW(w.commandHandler("NoSuchCommand1"), std::logic_error);
    // A known command with nothing connected yields an empty handler, which tests false.
    EXPECT_FALSE(w.commandHandler("PhotoAlbum1")) << "waits for its window's code";

    int runs = 0;
    w.connectCommand("PhotoAlbum1", [&runs] {
        // Only the first run throws; later runs return normally.
        if (++runs == 1) throw db::Error("The album folder is missing");
    });
    find<QPushButton>("cxButton12")->click();
    // The thrown db::Error becomes one message showing its text, and the window stays open.
    EXPECT_EQ(dialogs.texts(), QStringList{"The album folder is missing"});
    EXPECT_TRUE(w.isVisible());
    // The same command runs again, from the menu or from another window through its handler.
    item("PhotoAlbum1")->trigger();
    w.commandHandler("PhotoAlbum1")();
    // Three runs: the button click, the menu trigger and the direct call of the handler.
    EXPECT_EQ(runs, 3);
    // Still one message, since only the first run failed.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(MainWindowTest, ADataFolderThatCannotBeOpenedEndsTheProgramWithoutAWindow) {
    // A program folder without data, so opening the connection fails.
    TestProgramFolder empty(TestProgramFolder::Data::None);
    bool made = false;
    // A start-up window that records whether its factory was called.
    program = pelmo::app::startProgram({{"Form3", [&made](DataModule&, MainWindow&) {
                                             made = true;
                                             return std::unique_ptr<QWidget>();
                                         }}});
    // Without a main window, no start-up window is made.
    EXPECT_FALSE(made);
    EXPECT_EQ(program->mainWindow, nullptr);
    for (const QWidget* w : QApplication::allWidgets())
        EXPECT_NE(w->objectName(), "Form1") << "no main window";
    // The failure requests the program end; TearDown clears this request after the test.
    EXPECT_TRUE(pelmo::programEndRequested());
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().front().startsWith("Cannot open the connection."));
}

TEST_F(MainWindowTest, BottomPanelFollowsTheViewSwitches) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 2}}}});
    start();
    struct Parts {
        bool panel17, pies, totals, splitter;
        // Defaulted equality lets whole Parts values be compared and printed by EXPECT_EQ.
        bool operator==(const Parts&) const = default;
    };
    // isHidden reads each widget's own flag, whereas isVisible would be false for every child
    // while Panel17 is hidden.
    const auto parts = [this] {
        return Parts{!find<QWidget>("Panel17")->isHidden(), !find<QWidget>("Panel6")->isHidden(),
                     !find<QWidget>("Panel15")->isHidden(), !find<QWidget>("Splitter3")->isHidden()};
    };
    const struct {
        const char* name;
        std::vector<const char*> clicks; // from the design: nothing checked, all hidden
        Parts after;
    } cases[] = {
        {"pies", {"ShowPies1"}, {true, true, false, true}},
        {"totals grid", {"Totals1"}, {true, false, true, true}},
        {"both", {"Totals1", "ShowPies1"}, {true, true, true, true}},
        {"totals then pies then no totals: pies alone without splitter",
         {"Totals1", "ShowPies1", "Totals1"},
         {true, true, false, false}},
        {"both off again", {"Totals1", "ShowPies1", "Totals1", "ShowPies1"}, {false, false, false, false}},
        {"the image hides both", {"Totals1", "ShowPies1", "Image2"}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Unchecks both switches through their actions so each case starts from the same menu
        // state.
        for (const char* name : {"ShowPies1", "Totals1"})
            if (item(name)->isChecked()) item(name)->trigger();
        for (QWidget* w : {find<QWidget>("Panel17"), find<QWidget>("Panel6"), find<QWidget>("Panel15"),
                           find<QWidget>("Splitter3")})
            w->setVisible(false);
        // Restores the design's state, in which the pies panel is shown but sits inside the hidden
        // bottom panel.
        find<QWidget>("Panel6")->setVisible(true); // the design's pies panel (inside the hidden bottom panel)
        for (const char* click : c.clicks) {
            // Image2 is not an action; its entry in the cases stands for calling hideBottomView.
            if (QString(click) == "Image2")
                program->mainWindow->hideBottomView();
            else
                item(click)->trigger();
        }
        EXPECT_EQ(parts(), c.after);
    }
}

// The pie row shares the panel's width, and with the food graph shown only five parts remain, of
// equal width.
TEST_F(MainWindowTest, FoodGraphGivesThePiesFiveEqualParts) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 1}}}});
    start();
    item("ShowPies1")->trigger();
    QWidget* pies = find<QWidget>("Panel6");
    const auto widths = [this] {
        std::vector<int> out;
        for (const char* name :
             {"Chart7", "Chart1", "Chart2", "Chart4", "Image2", "Chart6", "Chart3", "Chart5"})
            out.push_back(find<QWidget>(name)->isHidden() ? 0 : find<QWidget>(name)->width());
        return out;
    };
    // Each width is checked right after the panel took it, before another layout pass.
    const auto at = [pies](int width) { pies->resize(width, pies->height()); };
    at(900);
    // The eight widths add up to the panel's 900: 4 × 100 + 112 + 128 + 128 + 132.
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 100, 100, 112, 128, 128, 132}));

    item("ShowGraph1")->trigger();
    EXPECT_FALSE(find<QWidget>("Panel2")->isHidden());
    EXPECT_TRUE(item("ShowGraph1")->isChecked());
    // Turning the graph on draws the current food into Chart8's first series at once.
    EXPECT_GT(find<chart::ChartView>("Chart8")->chart().series(0).count(), 0) << "the current food is drawn";
    // 901 differs from the 900 before it, so the resize really happens and the panel lays out
    // again.
    at(901);
    // Five visible parts at 180 fill 900 of the 901; Chart6, Chart3 and Chart5 are hidden and
    // counted as 0.
    EXPECT_EQ(widths(), (std::vector<int>{180, 180, 180, 180, 180, 0, 0, 0}));

    item("ShowGraph1")->trigger();
    EXPECT_TRUE(find<QWidget>("Panel2")->isHidden());
    EXPECT_FALSE(item("ShowGraph1")->isChecked());
    at(900);
    // Back at 900 with the graph off, the eight parts return to their first widths.
    EXPECT_EQ(widths(), (std::vector<int>{100, 100, 100, 100, 112, 128, 128, 132}));
}

TEST_F(MainWindowTest, TimeFormatsOfTheMealGrid) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 1}}}});
    MainWindow& w = start();
    grid::GridView* meals = find<grid::GridView>("MealsView");
    const int time = meals->columnIndex("Time");
    // Each case pairs a clock action and a seconds setting with the text shown for the 14:05:09
    // food and the editor's two flags.
    const struct {
        const char* clock;
        bool seconds;
        const char* shown;
        bool editor24, editorSeconds;
    } cases[] = {
        {"AMPM1", false, "02:05 PM", false, false},
        {"AMPM1", true, "02:05:09 PM", false, true},
        {"N24Hour1", true, "14:05:09", true, true},
        {"N24Hour1", false, "14:05", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + (c.seconds ? " seconds" : ""));
        item(c.clock)->trigger();
        // ShowSeconds1 is a toggle, so it is triggered only when its checked state differs from
        // the one the case wants.
        if (item("ShowSeconds1")->isChecked() != c.seconds) item("ShowSeconds1")->trigger();
        EXPECT_EQ(meals->model()->displayText(0, time), c.shown);
        // The editor's 24-hour flag follows the chosen clock, and its seconds flag follows
        // ShowSeconds1.
        EXPECT_EQ(w.mealTimesIn24Hours(), c.editor24);
        EXPECT_EQ(w.mealTimesShowSeconds(), c.editorSeconds);
    }
}

TEST_F(MainWindowTest, ARestartKeepsThePersonAndTheSettings) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 1}}}, {"Bob", {{QDate(2024, 3, 6), "", 1}}}});
    start();
    // Picking "bob" makes Bob current, so the name is matched without regard to case.
    program->mainWindow->PickPerson("bob");
    EXPECT_EQ(program->dataModule->PersonDB.fieldByName("Person").asString(), "Bob");
    item("N24Hour1")->trigger();
    item("ShowSeconds1")->trigger();
    item("Totals1")->trigger();
    stop();

    MainWindow& w = start();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(find<QComboBox>("cxComboBox1")->currentText(), "Bob");
    EXPECT_EQ(find<QLabel>("DBText3")->text(), "Wed, 2024-Mar-06");
    EXPECT_TRUE(item("Totals1")->isChecked());
    EXPECT_FALSE(find<QWidget>("Panel15")->isHidden());
    // Bob's one food gives one meal row, plus the day and the goals: three.
    EXPECT_EQ(program->dataModule->dxTotals.recordCount(), 3) << "the day's totals at show";
    // The grid shows seconds again; its editor edits hours and minutes until "Show Seconds" is chosen.
    const int time = find<grid::GridView>("MealsView")->columnIndex("Time");
    EXPECT_EQ(find<grid::GridView>("MealsView")->model()->displayText(0, time), "14:05:09");
    // After a restart the grid shows seconds but the editor does not, until ShowSeconds1 is chosen
    // again.
    EXPECT_FALSE(w.mealTimesShowSeconds());

    // A stored person who has since gone: the first person by name.
    program->dataModule->PersonDB.locate("Person", "Bob");
    stop();
    {
        // Bob is removed through a module of its own, which closes at the end of the block before
        // the next start.
        DataModule m;
        ASSERT_TRUE(m.PersonDB.locate("Person", "Bob"));
        m.PersonDB.remove();
    }
    start();
    // The stored person no longer exists, so the picker falls back to Ann, the first person by
    // name.
    EXPECT_EQ(find<QComboBox>("cxComboBox1")->currentText(), "Ann");
}

TEST_F(MainWindowTest, PickerAndDayButtons) {
    seed({{"Ann", {{QDate(2024, 3, 4), "", 0}, {QDate(2024, 3, 5), "", 0}, {QDate(2024, 3, 6), "", 0}}},
          {"Bob", {}}});
    MainWindow& w = start();
    // Without stored settings the walk that fills the picker leaves the last person by name current.
    EXPECT_EQ(find<QComboBox>("cxComboBox1")->currentText(), "Bob");
    w.PickPerson("Ann");
    const auto day = [this] { return program->dataModule->PersonDay.fieldByName("Day").asDate().day(); };
    EXPECT_EQ(day(), 6) << "the newest day first";
    const struct {
        const char* button;
        int day;
    } steps[] = {{"cxButton5", 6}, {"cxButton4", 5}, {"cxButton4", 4}, {"cxButton4", 4},
                 {"cxButton6", 6}, {"cxButton3", 4}, {"cxButton5", 5}};
    for (const auto& s : steps) {
        find<QPushButton>(s.button)->click();
        EXPECT_EQ(day(), s.day) << s.button;
    }

    w.PickPerson("Bob");
    EXPECT_FALSE(find<QWidget>("Panel1")->isVisible()) << "Bob has no days";
    dialogs.clearLog();
    // An unknown name shows a message and leaves the current person unchanged.
    w.PickPerson("Carl");
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not locate Carl in the people database."});
    EXPECT_EQ(program->dataModule->PersonDB.fieldByName("Person").asString(), "Bob");
}

TEST_F(MainWindowTest, PendingMealEditIsSettledByTheQuestion) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 1}}}});
    MainWindow& w = start();
    db::Table& meals = program->dataModule->Meals;
    const struct {
        bool yes;
        QString meal;
    } cases[] = {{true, "3 Dinner"}, {false, "3 Dinner"}};
    for (const auto& c : cases) {
        dialogs.clearLog();
        meals.edit();
        meals.setValue("Meal", c.yes ? "3 Dinner" : "4 Snack");
        // The answer is queued before the call that asks the question.
        c.yes ? dialogs.answerYes() : dialogs.answerNo();
        w.CheckMealsState();
        // Either answer ends the edit: Yes by posting, No by cancelling.
        EXPECT_FALSE(meals.editing());
        EXPECT_EQ(meals.fieldByName("Meal").asString(), c.meal);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{
                      "The Meals table has changes that are uncomitted. Do you want to save those changes?"});
    }
    dialogs.clearLog();
    // With no edit pending the check asks nothing.
    w.CheckMealsState();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "nothing pending, nothing asked";
}

TEST_F(MainWindowTest, TotalsGridFitsItsRowsAndFollowsTheMeals) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 2}}}});
    start();
    DataModule& m = *program->dataModule;
    QWidget* bottom = find<QWidget>("Panel17");
    QWidget* pies = find<QWidget>("Panel6");
    const auto addFood = [&m](const char* meal) {
        m.Meals.append();
        m.Meals.setValue("Meal", meal);
        m.Meals.setValue("Food", "apple");
        m.Meals.setValue("Protein_g", 1.0);
        m.Meals.post(); // the table's events run the totals
    };

    item("Totals1")->trigger();
    // Two seeded foods in two meals give four totals rows.
    ASSERT_EQ(m.dxTotals.recordCount(), 4);
    const int fourRows = bottom->height();
    addFood("3 Dinner");
    // A 3 Dinner food starts a new meal group, so the totals grow to five rows.
    ASSERT_EQ(m.dxTotals.recordCount(), 5) << "a posted food rebuilds the totals";
    const int rowHeight = find<grid::GridView>("TotalsView")->treeView()->sizeHintForRow(0);
    // With AutoFit on, the bottom panel grows by exactly one grid row.
    EXPECT_EQ(bottom->height() - fourRows, rowHeight);
    const int fiveRows = bottom->height();

    item("ShowPies1")->trigger();
    // The pies stack above the grid, so their height is added to the panel's.
    EXPECT_EQ(bottom->height(), fiveRows + pies->height()) << "pies above the grid";
    item("Totals1")->trigger();
    EXPECT_EQ(bottom->height(), pies->height()) << "pies alone";

    item("Totals1")->trigger();
    // AutoFitTotalsGrid1 starts checked, so triggering it turns AutoFit off.
    item("AutoFitTotalsGrid1")->trigger();
    EXPECT_FALSE(item("AutoFitTotalsGrid1")->isChecked());
    const int before = bottom->height();
    addFood("4 Snack");
    // 4 Snack is another new meal, so the totals reach six rows while the panel height stays the
    // same.
    EXPECT_EQ(m.dxTotals.recordCount(), 6);
    EXPECT_EQ(bottom->height(), before) << "without AutoFit the panel keeps its height";
}

TEST_F(MainWindowTest, MealGridPopUpSettlesTheEditAndFollowsTheGrouping) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 2}}}});
    MainWindow& w = start();
    grid::GridView* meals = find<grid::GridView>("MealsView");
    for (const bool grouped : {false, true}) {
        // Grouping by Meal is what makes the expand and collapse entries show.
        meals->setGrouping(grouped ? QStringList{"Meal"} : QStringList{});
        program->dataModule->Meals.edit();
        program->dataModule->Meals.setValue("Meal", "3 Dinner");
        // One No answer is queued on each pass for the question about the pending edit.
        dialogs.answerNo();
        w.prepareMealsPopup();
        EXPECT_FALSE(program->dataModule->Meals.editing()) << "the question settled the edit";
        EXPECT_EQ(item("ExpandAll1")->isVisible(), grouped);
        EXPECT_EQ(item("CollapseAllRows1")->isVisible(), grouped);
    }
    // Nothing left in the queue means each popup consumed exactly one answer.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

// What the table events tell the window, and what it shows for it.

TEST_F(MainWindowTest, TheDayControlsShowOnceThePersonHasDaysAndGoWithTheLastDay) {
    seed({{"Ann", {}}});
    MainWindow& w = start();
    // The day controls are four menus and four items that should appear and vanish together.
    const auto dayControls = [this] {
        std::vector<QAction*> all{menu("Meals1"), menu("Totals2"), menu("View1"), menu("Reports1")};
        for (const char* name : {"ImportExport1", "Createanewday1", "DeleteThisDay1", "PersonDayTable1"})
            all.push_back(item(name));
        return all;
    };
    EXPECT_FALSE(find<QWidget>("cxButton2")->isVisible());

    DataModule& m = *program->dataModule;
    m.PersonDay.append();
    m.PersonDay.setValue("Day", QDate(2024, 3, 5));
    m.PersonDay.setValue("Person", "Ann");
    // Posting the first day makes the table events show the day buttons and controls without a
    // restart.
    m.PersonDay.post();
    EXPECT_TRUE(find<QWidget>("cxButton2")->isVisible());
    for (QAction* a : dayControls())
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();

    // NoDaysLeft hides the day button, the bottom panel, the splitter and every day control.
    w.NoDaysLeft();
    for (const char* part : {"cxButton2", "Panel17", "Splitter3"})
        EXPECT_FALSE(find<QWidget>(part)->isVisible()) << part;
    for (QAction* a : dayControls())
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
}

TEST_F(MainWindowTest, TheFoodGraphFollowsTheCurrentFoodOnlyWhileShown) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 2}}}});
    start();
    DataModule& m = *program->dataModule;
    // The first series of basicChart to vitaminsChart2.
    std::vector<chart::Series*> graph;
    // Collects the first series of Chart8 to Chart15, eight in all.
    for (int i = 8; i <= 15; ++i)
        graph.push_back(&find<chart::ChartView>(("Chart" + std::to_string(i)).c_str())->chart().series(0));
    const auto bars = [&graph] {
        int n = 0;
        for (const chart::Series* s : graph)
            n += s->count();
        return n;
    };
    const auto clearBars = [&graph] {
        for (chart::Series* s : graph)
            s->clear();
    };
    clearBars();
    // Moving the current food while the graph is hidden adds nothing to the cleared series.
    m.Meals.last();
    EXPECT_EQ(bars(), 0) << "graph hidden";

    item("ShowGraph1")->trigger();
    clearBars();
    m.Meals.first();
    // With the graph shown, moving to another food fills the series again; 155 is the total over
    // all eight charts.
    EXPECT_EQ(bars(), 155) << "the food moved to, one place per nutrient";
}

TEST_F(MainWindowTest, AnotherDaysFoodsShowExpandedOnlyWhileStayExpandedIsChecked) {
    seed({{"Ann", {{QDate(2024, 3, 5), "", 2}, {QDate(2024, 3, 6), "", 2}}}});
    start();
    DataModule& m = *program->dataModule;
    grid::GridView* meals = find<grid::GridView>("MealsView");
    meals->setGrouping({"Meal"});
    for (const bool stay : {false, true}) {
        SCOPED_TRACE(stay);
        // setChecked sets the state directly and needs no toggle.
        item("StayexpandedwhenGrouped1")->setChecked(stay);
        meals->collapseAll();
        // Each pass moves to another day, so the grid reloads that day's foods.
        stay ? m.PersonDay.first() : m.PersonDay.last();
        // The current food's group opens in any case, to show it.
        QTreeView* tree = meals->treeView();
        // Two foods on each day give two groups, 1 Breakfast and 2 Lunch.
        ASSERT_EQ(tree->model()->rowCount(), 2);
        bool all = true;
        for (int group = 0; group < 2; ++group)
            all = all && tree->isExpanded(tree->model()->index(group, 0));
        // Both groups are open only with StayexpandedwhenGrouped1 checked; without it, at most the
        // group of the current food opens.
        EXPECT_EQ(all, stay);
    }
}
