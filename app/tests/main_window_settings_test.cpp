/*
 * Tests that the main window's settings outlast a restart and that the reset commands delete the
 * right settings files. Each test starts the program in a test program folder and changes checks,
 * panel sizes, fonts, gradients, colours or grid layouts. It then closes the window so the
 * settings are stored, and starts again to compare. resetWithYes runs a confirmation answered No
 * and then Yes and expects the window to close. SetUp seeds one person with one day of two foods
 * before any start; TearDown closes what is still open and clears the end request.
 */
#include "app/main_window_settings.h"
#include "testsupport/meal_day_fixture.h"

#include "app/main_window.h"
#include "app/main_window_widgets.h"
#include "app/meal_frames.h"
#include "app/startup.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using pelmo::app::LookAndFeel;
using pelmo::test::TestProgramFolder;
using pelmo::ui::GradientPanel;
using pelmo::ui::ScriptedDialogs;

namespace {

// Layout file, then style file, of the totals grid; index 0 is the layout.
const QString TotalsFiles[] = {"TotalsView146.ini", "styles/TotalsStyle.ini"};
// Layout file, then style file, of the meals grid.
const QString MealsFiles[] = {"MealsView146.ini", "styles/MealsStyle.ini"};

class MainWindowSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An end request left by an earlier test would otherwise carry over into this one.
        pelmo::clearProgramEndRequest();
        // One person with one day of two foods.
        DataModule m;
        // Building the data module must not itself ask the program to end.
        ASSERT_FALSE(pelmo::programEndRequested());
        pelmo::test::addPerson(m, "Ann");
        pelmo::test::addDay(m, QDate(2024, 3, 5));
        for (const char* food : {"apple", "bread"}) {
            m.Meals.append();
            m.Meals.setValue("Meal", "1 Breakfast");
            m.Meals.setValue("Food", food);
            m.Meals.setValue("Protein_g", 3.0);
            m.Meals.post();
        }
    }
    void TearDown() override {
        // Closing in TearDown stores the settings of a window a test left open, and then the end
        // request is cleared for the next test.
        stop();
        pelmo::clearProgramEndRequest();
    }

    MainWindow& start() {
        program = pelmo::app::startProgram();
        // Throws instead of asserting because the function returns a reference.
        if (!program->mainWindow) throw std::runtime_error("the main window was not made");
        return *program->mainWindow;
    }
    // Closes the window as the user would (its settings are stored) and releases the program.
    void stop() {
        // Only a window still shown is closed, so one already closed by a reset command is not
        // closed a second time; then the program is released.
        if (program && program->mainWindow && program->mainWindow->isVisible()) program->mainWindow->close();
        program.reset();
    }

    // Valid only between start and stop.
    MainWindow& window() { return *program->mainWindow; }
    template <class T> T& find(const char* name) {
        // Looks up a child by object name; a missing name throws so the test fails instead of
        // dereferencing null.
        T* found = window().findChild<T*>(QString::fromLatin1(name));
        if (!found) throw std::runtime_error(std::string("no ") + name);
        return *found;
    }
    QAction& item(const char* name) { return find<QAction>(name); }
    grid::GridView& totals() { return find<grid::GridView>("TotalsView"); }
    grid::GridView& meals() { return find<grid::GridView>("MealsView"); }

    bool exists(const QString& name) const { return QFile::exists(folder.filePath(name)); }
    void write(const QString& name) const {
        // Makes the parent folder of a relative name such as styles/x.ini before writing into it.
        QDir(folder.path()).mkpath(QFileInfo(name).path());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        // A minimal ini section, enough for the file to exist.
        file.write("[x]\n");
    }

    // Runs a reset command answered No (nothing happens), then Yes: the program closes.
    void resetWithYes(const char* command, const QString& question) {
        // The question is expected twice: No leaves the window shown, Yes closes it.
        dialogs.clearLog();
        dialogs.answerNo();
        item(command).trigger();
        EXPECT_TRUE(window().isVisible()) << "No does nothing";
        dialogs.answerYes();
        item(command).trigger();
        EXPECT_FALSE(window().isVisible()) << "the program closed";
        EXPECT_EQ(dialogs.texts(), (QStringList{question, question}));
    }

    // Test program folder that holds the data and every settings file written.
    TestProgramFolder folder;
    // Scripted dialogs installed for the fixture's lifetime; answers are queued before the action
    // that shows a dialog.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    std::unique_ptr<pelmo::app::StartedProgram> program;
};

// Returns a copy of sheet whose Content style carries only the given colour, so a changed sheet
// differs from its design.
grid::StyleSheet withContentColour(const grid::StyleSheet& sheet, const QColor& colour) {
    grid::StyleSheet changed = sheet;
    grid::Style style;
    style.color = grid::fromQColor(colour);
    changed.setStyle("Content", style);
    return changed;
}

} // namespace

TEST_F(MainWindowSettingsTest, ARestartKeepsChecksPanelSizesFontsGradientsColoursAndGridLayouts) {
    start();
    // AutoFitTotalsGrid1 starts checked, so one trigger unchecks it, while the other items end up
    // checked; the restart check below relies on that split.
    const char* const toggled[] = {"AutoFitTotalsGrid1",       "ShowPies1",        "Totals1",
                                   "ViewPiesandBarsinGrams1",  "MultiSelectMode2", "N24Hour1",
                                   "StayexpandedwhenGrouped1", "ShowSeconds1",     "Office111"};
    for (const char* name : toggled)
        item(name).trigger();
    // Panel6 gets a fixed height directly, while Panel17 is sized through setPartSize; after the
    // restart both heights must come back.
    find<QWidget>("Panel6").setFixedHeight(111);
    pelmo::app::setPartSize(&find<QWidget>("Panel17"), Qt::Horizontal, 333);
    const QFont dayFont("DejaVu Serif", 15, QFont::Bold);
    const QFont descriptionFont("Liberation Sans", 11, QFont::Normal, true);
    find<QLabel>("DBText3").setFont(dayFont);
    find<QLabel>("DBText1").setFont(descriptionFont);
    GradientPanel& tools = find<GradientPanel>("EsGradient2");
    tools.setFromColor(Qt::red);
    tools.setToColor(Qt::blue);
    tools.setDirection(GradientPanel::Direction::Horizontal);
    find<GradientPanel>("EsGradient1main").setToColor(QColor(0x12, 0x34, 0x56));
    // Custom colour slot 0 is changed so its restore can be checked.
    QList<QColor> custom = dialogs.customColors();
    custom[0] = QColor(0xAB, 0xCD, 0xEF);
    dialogs.setCustomColors(custom);
    totals().setColumnWidth("Protein_g", 171);
    totals().setGridStyleSheet(withContentColour(*totals().gridStyleSheet(), QColor(0x20, 0x40, 0x60)));
    meals().setColumnWidth("Food", 222);
    meals().setColumnVisible("Unit", false);
    const grid::StyleSheet totalsSheet = *totals().gridStyleSheet();
    // The person key is stored as Label1.Caption and shown again after the restart.
    const QString key = program->dataModule->PersonDB.fieldByName("Key").asString();
    stop();

    // The properties stand in the file in their order, after the window's placement.
    const pelmo::ui::IniFile ini(folder.filePath("pm146main.ini"));
    // Form1 keys in the order they were written.
    QStringList keys = ini.keys("Form1");
    // Each placement key must appear exactly once; removing them leaves the property keys to be
    // compared in order.
    for (const char* placement : {"Left", "Top", "Width", "Height", "Maximized"})
        EXPECT_EQ(keys.removeAll(placement), 1) << placement;
    EXPECT_EQ(keys, (QStringList{"AutoFitTotalsGrid1.Checked",
                                 "ShowPies1.Checked",
                                 "Totals1.Checked",
                                 "Panel6.Visible",
                                 "Panel6.Height",
                                 "Panel15.Height",
                                 "Panel15.Visible",
                                 "Panel17.Visible",
                                 "Panel17.Height",
                                 "Splitter3.Visible",
                                 "ViewPiesandBarsinCalories1.Checked",
                                 "ViewPiesandBarsinGrams1.Checked",
                                 "EsGradient2.FromColor",
                                 "EsGradient2.ToColor",
                                 "EsGradient2.Direction",
                                 "EsGradient1main.FromColor",
                                 "EsGradient1main.ToColor",
                                 "EsGradient1main.Direction",
                                 "DBText3.Font",
                                 "Label1.Caption",
                                 "MultiSelectMode2.Checked",
                                 "AMPM1.Checked",
                                 "N24Hour1.Checked",
                                 "StayexpandedwhenGrouped1.Checked",
                                 "ShowSeconds1.Checked",
                                 "Flat1.Checked",
                                 "UltraFlat1.Checked",
                                 "Standard1.Checked",
                                 "Office111.Checked",
                                 "DBText1.Font"}));
    for (const char* name : {"pm146colors.ini", "TotalsView146.ini", "styles/TotalsStyle.ini",
                             "MealsView146.ini", "styles/MealsStyle.ini"})
        EXPECT_TRUE(exists(name)) << name;

    // The custom colours are set to white before the restart, so slot 0 can only come back from
    // what was stored.
    dialogs.setCustomColors(QList<QColor>(ScriptedDialogs::customColorCount, Qt::white));
    MainWindow& w = start();
    // A restart that reads its settings without trouble shows no dialogs.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    // Every toggled item except AutoFitTotalsGrid1 must come back checked.
    for (const char* name : toggled)
        EXPECT_NE(item(name).isChecked(), QString(name) == "AutoFitTotalsGrid1") << name;
    // The partners of the checked items (calories, AM/PM and the other looks) stay unchecked.
    for (const char* name : {"ViewPiesandBarsinCalories1", "AMPM1", "UltraFlat1", "Standard1", "Flat1"})
        EXPECT_FALSE(item(name).isChecked()) << name;
    // The look is checked both as the window's name for it and as the program-wide value.
    EXPECT_EQ(w.lookAndFeel(), "Office 11");
    EXPECT_EQ(pelmo::app::lookAndFeel(), LookAndFeel::Office11);
    EXPECT_TRUE(meals().multiSelect());
    for (const char* name : {"Panel17", "Panel6", "Panel15", "Splitter3"})
        EXPECT_FALSE(find<QWidget>(name).isHidden()) << name;
    EXPECT_EQ(find<QWidget>("Panel6").height(), 111);
    EXPECT_EQ(find<QWidget>("Panel17").height(), 333);
    EXPECT_EQ(find<QLabel>("DBText3").font(), dayFont);
    EXPECT_EQ(find<QLabel>("DBText1").font(), descriptionFont);
    EXPECT_EQ(find<GradientPanel>("EsGradient2").fromColor(), QColor(Qt::red));
    EXPECT_EQ(find<GradientPanel>("EsGradient2").toColor(), QColor(Qt::blue));
    EXPECT_EQ(find<GradientPanel>("EsGradient2").direction(), GradientPanel::Direction::Horizontal);
    EXPECT_EQ(find<GradientPanel>("EsGradient1main").toColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialogs.customColors().value(0), QColor(0xAB, 0xCD, 0xEF));
    // Label1 shows the stored person key.
    EXPECT_EQ(find<QLabel>("Label1").text(), key);
    EXPECT_EQ(totals().columnWidth("Protein_g"), 171);
    EXPECT_EQ(*totals().gridStyleSheet(), totalsSheet);
    EXPECT_EQ(meals().columnWidth("Food"), 222);
    EXPECT_FALSE(meals().columnVisible("Unit"));
}

TEST_F(MainWindowSettingsTest, ResetGridBringsBackOneGridsDesignWhileTheOtherKeepsItsLayout) {
    const struct {
        const char* command;
        const char* resetView;
        const char* keptView;
        const char* column;
        QStringList resetFiles, keptFiles;
        QString question;
    } cases[] = {
        {"ResetGrid1", "TotalsView", "MealsView", "Protein_g",
         QStringList(std::begin(TotalsFiles), std::end(TotalsFiles)),
         QStringList(std::begin(MealsFiles), std::end(MealsFiles)),
         "Performing this function will reset the grid to factory defaults. \rIt will reset the grid's "
         "columns' placements and also the grid's style.\rIn order to do this this application must be "
         "closed. When you restart it, the defaults will be set.\rNote: This does not cause you to lose any "
         "data, it only affects the cosmetic appearance of the grid.\rDo you wish to continue?"},
        {"ResetGrid2", "MealsView", "TotalsView", "Protein_g",
         QStringList(std::begin(MealsFiles), std::end(MealsFiles)),
         QStringList(std::begin(TotalsFiles), std::end(TotalsFiles)),
         "Performing this function will reset the Meals grid to factory defaults. \rIt will reset the grid's "
         "columns' placements and also the grid's style.\rIn order to do this, this application must be "
         "closed. When you restart it, the defaults will be set.\rNote: This does not cause you to lose any "
         "data, it only affects the cosmetic appearance of the grid.\rDo you wish to continue?"},
    };
    // One case per grid: the reset grid must return to its design while the other keeps the width
    // and style set in the same run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Both grids' files are removed so each case starts from the design.
        for (const QString& name : c.resetFiles + c.keptFiles)
            QFile::remove(folder.filePath(name));
        start();
        grid::GridView* reset = &find<grid::GridView>(c.resetView);
        const grid::StyleSheet design = *reset->gridStyleSheet();
        const int designWidth = reset->columnWidth(c.column);
        // Widened by 50 from the design so the stored layout and the later reset can each be told
        // apart.
        reset->setColumnWidth(c.column, designWidth + 50);
        reset->setGridStyleSheet(withContentColour(design, Qt::darkRed));
        grid::GridView* kept = &find<grid::GridView>(c.keptView);
        kept->setColumnWidth(c.column, 199);
        const grid::StyleSheet keptSheet = withContentColour(*kept->gridStyleSheet(), Qt::darkGreen);
        kept->setGridStyleSheet(keptSheet);
        stop();

        // Second start: the widened layout must have been stored before the reset is run.
        start();
        ASSERT_EQ(find<grid::GridView>(c.resetView).columnWidth(c.column), designWidth + 50);
        resetWithYes(c.command, c.question);
        for (const QString& name : c.resetFiles)
            EXPECT_FALSE(exists(name)) << name.toStdString();
        for (const QString& name : c.keptFiles)
            EXPECT_TRUE(exists(name)) << name.toStdString();
        // The window is already closed by the reset, so the program is only released.
        program.reset();

        // Third start: the reset grid has its design width and sheet; the other keeps 199 and its
        // changed sheet.
        start();
        reset = &find<grid::GridView>(c.resetView);
        kept = &find<grid::GridView>(c.keptView);
        EXPECT_EQ(reset->columnWidth(c.column), designWidth);
        EXPECT_EQ(*reset->gridStyleSheet(), design);
        EXPECT_EQ(kept->columnWidth(c.column), 199);
        EXPECT_EQ(*kept->gridStyleSheet(), keptSheet);
        stop();
    }
}

// Reset commands for other windows' grids delete those grids' layout and style files; two of them
// also clear a data-module flag.
TEST_F(MainWindowSettingsTest, ResetsOfOtherWindowsGridsDeleteTheirFilesAndKeepThemFromBeingStored) {
    const QString tail =
        " to factory defaults. \rIt will reset the grid's columns' placements and also the grid's "
        "style (theme).\rIn order to do this, this application will be closed. When you restart "
        "it, the defaults will be set.\rPerforming this function does not cause you to lose any "
        "data.\rDo you wish to continue?";
    const struct {
        const char* command;
        QString layout, style;
        // The DataModule flag the command must clear, or nullptr where both flags must stay set.
        int DataModule::*saveLayout;
        QString question;
    } cases[] = {
        {"ResetFavoritesGrid1", "FavoritesView146.ini", "styles/FavoritesStyle.ini",
         &DataModule::FavsSaveLayout,
         "Performing this function will reset the Favorites Food DB grid" + tail},
        {"ResetFoodDBGrid1", "FoodDBView146.ini", "styles/FoodDBStyle.ini", &DataModule::FoodDBSaveLayout,
         "Performing this function will reset the Food Database grid" + tail},
        {"ResetAdvancedFindGrid1", "PMADVFIND146.ini", "styles/AdvFindStyle.ini", nullptr,
         "Performing this function will reset the Food Database's Advanced Find grid" + tail},
        {"ResetFindIngredientsGrid1", "IngredFindGrid146.ini", "styles/IngredFindStyle.ini", nullptr,
         "Performing this function will reset the Find Ingredient's grid" + tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        start();
        write(c.layout);
        write(c.style);
        // Both flags are set to 1 so a cleared one reads 0 afterwards.
        program->dataModule->FavsSaveLayout = program->dataModule->FoodDBSaveLayout = 1;
        resetWithYes(c.command, c.question);
        EXPECT_FALSE(exists(c.layout));
        EXPECT_FALSE(exists(c.style));
        EXPECT_EQ(program->dataModule->FavsSaveLayout, c.saveLayout == &DataModule::FavsSaveLayout ? 0 : 1);
        EXPECT_EQ(program->dataModule->FoodDBSaveLayout,
                  c.saveLayout == &DataModule::FoodDBSaveLayout ? 0 : 1);
        // The reset's close still stores the main window's own totals layout.
        EXPECT_TRUE(exists(TotalsFiles[0])) << "the main window's own grids are stored as usual";
        program.reset();
    }
}

TEST_F(MainWindowSettingsTest, ResetAllCustomizationsLeavesNoSettingsFile) {
    start();
    // Settings files at the top and in styles, plus files that must survive: a .bnd in styles, a
    // text file and an ini in a nested folder.
    for (const char* name : {"pm146fooddb.ini", "PMADVFIND146.INI", "Chart1.tee", "styles/Night.ini",
                             "styles/Night.bnd", "notes.txt", "filters/FoodDBFilters/a.ini"})
        write(name);
    resetWithYes(
        "ResetAllCustomizations1",
        "Performing this function will reset all customizations that are saved in ini files.\rIt will "
        "render Corvanne back to look like it did when you first installed it.\rPerforming this "
        "function will not cause any loss of personal data.\rAfter the deletion of the ini files is "
        "performed, Corvanne will close.\rDo you wish to continue?");
    // No .ini or .tee file remains at the top of the folder; on failure the leftover names are
    // printed.
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.ini", "*.tee"}, QDir::Files).isEmpty())
        << QDir(folder.path()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(QDir(folder.filePath("styles")).entryList({"*.ini"}, QDir::Files).isEmpty());
    // Only those: other files, other folders and the data stay.
    for (const char* name : {"styles/Night.bnd", "notes.txt", "filters/FoodDBFilters/a.ini"})
        EXPECT_TRUE(exists(name)) << name;
    // The window is already closed by the reset; releasing the program lets the next start read
    // the emptied folder.
    program.reset();
    dialogs.clearLog();

    // The next start has the design.
    MainWindow& w = start();
    // With no settings files the start shows no dialogs and uses the design: Ultra Flat and the
    // default totals style.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(item("UltraFlat1").isChecked());
    EXPECT_EQ(w.lookAndFeel(), "Ultra Flat");
    EXPECT_EQ(*totals().gridStyleSheet(), TotalsGridFrame::TotalsViewDefault());
}

TEST_F(MainWindowSettingsTest, AFileThatCannotBeDeletedIsReportedAndTheRestAreDeleted) {
    // Written before any start, so only the function under test touches them.
    for (const char* name : {"a.ini", "b.ini", "c.tee", "styles/d.ini", "styles/e.ini"})
        write(name);
    dialogs.clearLog();
    QStringList tried;
    // Two files the remover refuses, one at the top and one in styles.
    const QString stuck = QDir(folder.path()).filePath("b.ini");
    const QString stuckToo = QDir(folder.path()).filePath("styles/d.ini");
    // The remover callback is called once per settings file and returns whether it deleted it; the
    // function returns the paths it could not delete.
    const QStringList left = pelmo::app::deleteCustomizationFiles(folder.path(), [&](const QString& path) {
        tried << QFileInfo(path).fileName();
        return path != stuck && path != stuckToo && QFile::remove(path);
    });
    // Top-level files are tried before those in styles, each once.
    EXPECT_EQ(tried, (QStringList{"a.ini", "b.ini", "c.tee", "d.ini", "e.ini"}))
        << "each file once, in order";
    // Failed paths come back in native separators and are listed in one message joined by carriage
    // returns.
    EXPECT_EQ(left, (QStringList{QDir::toNativeSeparators(stuck), QDir::toNativeSeparators(stuckToo)}));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"These settings files could not be deleted:\r" + QDir::toNativeSeparators(stuck) +
                          "\r" + QDir::toNativeSeparators(stuckToo)});
    for (const char* name : {"a.ini", "c.tee", "styles/e.ini"})
        EXPECT_FALSE(exists(name)) << name;

    dialogs.clearLog();
    // With the default remover the two files refused before are deleted now, so nothing is left
    // and no message is shown.
    EXPECT_TRUE(pelmo::app::deleteCustomizationFiles(folder.path()).isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(MainWindowSettingsTest, ResetDisplayDefaultsForgetsTheWindowsSettingsButNotTheGridLayouts) {
    start();
    item("Flat1").trigger();
    find<GradientPanel>("EsGradient2").setFromColor(Qt::red);
    find<QLabel>("DBText3").setFont(QFont("DejaVu Serif", 15));
    totals().setColumnWidth("Protein_g", 171);
    stop();

    // Second start, with Flat and the changed gradient, font and width stored by the first.
    MainWindow* w = &start();
    ASSERT_EQ(w->lookAndFeel(), "Flat");
    // An uncommitted meal edit makes the reset ask about saving it before its own question.
    program->dataModule->Meals.edit();
    program->dataModule->Meals.setValue("Meal", "2 Lunch");
    dialogs.clearLog();
    // The No answers the pending-edit question; the Yes then confirms the reset.
    dialogs.answerNo(); // the pending meal edit
    dialogs.answerYes();
    item("Rese1").trigger();
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{"The Meals table has changes that are uncomitted. Do you want to save those changes?",
                     "This choice will reset the gradient, the gradient text and the Look and Feel.\r\rDo "
                     "you want to reset these properties back to factory defaults?",
                     "Closing Pelmo now. To see the defaults, please start Pelmo once again...\r "}));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(item("UltraFlat1").isChecked());
    EXPECT_EQ(pelmo::app::lookAndFeel(), LookAndFeel::UltraFlat);
    // The reset deletes the window's settings file and does not store it again at this close,
    // while the colours file stays.
    EXPECT_FALSE(exists("pm146main.ini")) << "nothing stored at this close";
    EXPECT_TRUE(exists("pm146colors.ini"));
    program.reset();

    // Third start: the default look, teal gradient and default font return, but the grid width
    // from the first run is kept.
    w = &start();
    EXPECT_EQ(w->lookAndFeel(), "Ultra Flat");
    EXPECT_EQ(find<GradientPanel>("EsGradient2").fromColor(), QColor(QColorConstants::Svg::teal));
    EXPECT_NE(find<QLabel>("DBText3").font().family(), "DejaVu Serif");
    EXPECT_EQ(totals().columnWidth("Protein_g"), 171) << "the grid layouts of the last run";
}

TEST_F(MainWindowSettingsTest, ExitClosesTheFoodWindowsShownFromHereAndEndsTheMessageLoop) {
    MainWindow& w = start();
    QWidget foods, favorites, other;
    for (QWidget* shown : {&foods, &favorites, &other})
        shown->show();
    // foods is registered and flagged as shown from the main window, favorites is registered but
    // flagged not shown, so only foods must close with the window.
    w.setFoodDatabaseWindow(&foods);
    w.setFavoritesWindow(&favorites);
    w.FoodDBShown = true;
    w.FavoritesShown = false;
    // Without a style sheet the layout is stored and no style file written.
    totals().setGridStyleSheet(std::nullopt);

    // The close runs from the message loop, with another window still open.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    // If close does not end the message loop within five seconds, the loop exits with 1 and the
    // exec check fails instead of hanging.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    giveUp.start(5000);
    // exec returns 0 only when closing the main window ended the loop, with other still open.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(foods.isVisible());
    EXPECT_TRUE(favorites.isVisible()) << "not shown from the main window";
    // With no style sheet the totals layout is stored but no totals style file is written, while
    // the meals style file is.
    EXPECT_TRUE(exists(TotalsFiles[0]));
    EXPECT_FALSE(exists(TotalsFiles[1]));
    EXPECT_TRUE(exists(MealsFiles[1]));
}

TEST_F(MainWindowSettingsTest, AStylesFolderThatCannotBeMadeStopsTheExitAndTheWindowStaysOpen) {
    MainWindow& w = start();
    // A file named styles sits where the folder must be made.
    write("styles"); // a file where the folder should be
    dialogs.clearLog();
    // The exit sequence fails to make the folder, reports it and keeps the window open.
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Cannot create " + QDir::toNativeSeparators(folder.filePath("styles"))});
    // The window's own settings file is written before the step that fails.
    EXPECT_TRUE(exists("pm146main.ini")) << "stored before the exit sequence";

    // With the blocking file gone the close succeeds and the totals style is written.
    QFile::remove(folder.filePath("styles"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(exists(TotalsFiles[1]));
}

// Each look command checks its item, sets the program-wide look and the window's name for it, and
// must draw an editor's frame differently from every look before it.
TEST_F(MainWindowSettingsTest, LookAndFeelCommandsRedrawTheFramesOfEditors) {
    MainWindow& w = start();
    QLineEdit editor;
    editor.resize(120, 24);
    // Grabs the editor as an image; it is drawn off screen, so only the look's frame style can
    // change it.
    const auto frame = [&editor] { return editor.grab().toImage(); };
    const struct {
        const char* command;
        LookAndFeel look;
        const char* name;
    } cases[] = {{"Standard1", LookAndFeel::Standard, "Standard"},
                 {"Flat1", LookAndFeel::Flat, "Flat"},
                 {"UltraFlat1", LookAndFeel::UltraFlat, "Ultra Flat"},
                 {"Office111", LookAndFeel::Office11, "Office 11"}};
    std::vector<QImage> drawn;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        item(c.command).trigger();
        EXPECT_TRUE(item(c.command).isChecked());
        EXPECT_EQ(pelmo::app::lookAndFeel(), c.look);
        EXPECT_EQ(w.lookAndFeel(), c.name);
        drawn.push_back(frame());
        // Compares the newest image with every earlier one, so all four looks must draw distinct
        // frames.
        for (size_t i = 0; i + 1 < drawn.size(); ++i)
            EXPECT_NE(drawn[i], drawn.back()) << "the same frame as look " << i;
    }
    // Stopping stores the settings; the last look, Office 11, is written as checked.
    stop();
    EXPECT_EQ(pelmo::ui::IniFile(folder.filePath("pm146main.ini")).readString("Form1", "Office111.Checked"),
              "1");
}
