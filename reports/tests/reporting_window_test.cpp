/*
 * Drives ReportingWindow end to end against a TestProgramFolder, with ScriptedDialogs recording
 * each message box instead of showing it. Each test builds a ReportDataModule and a window over
 * it, and calls startUp before show. It then checks three things: the texts the dialogs took, the
 * state the data module holds, and widgets found by object name. The cases cover failed starts (a
 * removed table file, a nearly full disk, a table another program holds) and the Production
 * Reports lookup ahead of the command-line dispatcher. They also cover narrowing to one person,
 * loading templates, and the window's height.
 */
#include "reports/reporting_window.h"

#include "platform/db/error.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/report_data_module.h"
#include "reports/template_store.h"
#include "testsupport/held_table.h"
#include "testsupport/report_fixture.h"
#include "testsupport/small_disk.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <gtest/gtest.h>

using pelmo::reports::ReportDataModule;
using pelmo::reports::ReportingWindow;
using pelmo::reports::TemplateStore;
using pelmo::test::TestProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// The folder member is built with the fixture, before SetUp. SetUp installs the scripted dialogs
// before any window exists, so every message of startUp is recorded.
class ReportingWindowTest : public ::testing::Test {
protected:
    void SetUp() override { dialogs = &ScriptedDialogs::install(); }

    // A template whose only mark is its name, so a load shows which item it came from.
    static QByteArray templateNamed(const QString& name) {
        report::ReportDef def;
        def.name = name;
        return report::writeTemplate(def);
    }

    TestProgramFolder folder;
    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(ReportingWindowTest, AMissingExplorerTableIsSaidAndTheWindowOpensWithNothingOfTheModule) {
    // Removing the join table's file before the module opens anything makes that connection the
    // failing step. The ASSERT stops the test if there was no file to remove.
    ASSERT_TRUE(QFile::remove(QDir(folder.dataPath()).filePath("rbJoin.adt")));
    ReportDataModule dm;
    ReportingWindow window(dm);
    bool dispatched = false;
    window.setCommandLineDispatcher([&] { dispatched = true; });

    // startUp reports the failure by returning false. The window is still shown afterwards, to
    // check that it opens with the failure in its status panel.
    EXPECT_FALSE(window.startUp());
    window.show();

    // The whole list is compared, so a second message or a missing trailing space fails the test.
    EXPECT_EQ(dialogs->takeTexts(),
              QStringList{"Could not connect to tblJoin. It must exist in the /data directory. "});
    // Every table in the module's open order must be left closed, and a failure prints the table's
    // name.
    for (const auto& step : dm.openOrder())
        EXPECT_FALSE(step.table->active()) << step.table->name().toStdString();
    EXPECT_TRUE(window.isVisible());
    // The status panel shows the dialog's text without its trailing space.
    EXPECT_EQ(window.statusText(), "Could not connect to tblJoin. It must exist in the /data directory.");
    // Neither the folder lookup nor the command line runs after a failed start.
    EXPECT_FALSE(dispatched);
}

// A data folder on a disk with little or no room left: the start says once that the disk is full and
// the program ends, whatever table would have failed first for it; with room enough it starts.
TEST(ReportingWindowDiskFull, AStartOnANearlyFullDiskSaysOnceThatTheDiskIsFullAndEnds) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    // Data::None gives a folder without data files, so the data path is made by hand and the small
    // data set is copied onto the mounted disk.
    TestProgramFolder folder(TestProgramFolder::Data::None);
    const QString data = folder.dataPath();
    ASSERT_TRUE(QDir().mkpath(data));
    // Mounts a 16m ext4 disk with small blocks on the data path. Where that cannot be done, the
    // test is skipped with the reason rather than failing.
    pelmo::test::SmallDisk disk("16m", pelmo::test::SmallDisk::Kind::SmallBlocks, data);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small ext4 disk on this machine (" << disk.why() << ")";
    }
    const QDir from(TestProgramFolder::smallDataTemplate());
    for (const QString& name : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), QDir(data).filePath(name))) << name.toStdString();
    const QString full = "The disk of the data folder " + data +
                         " is full.\rThe program needs some room on it to open its tables. Make room on that disk, "
                         "then start the program again.";
    int started = 0, said = 0;
    // Bytes to leave free on the disk: 0, 6 KiB, 40 KiB, 64 KiB, 200 KiB, 1 MiB and 2 MiB; for
    // example qint64(6) << 10 is 6144. The value -1 skips the fill, so the disk keeps all its
    // room.
    for (const qint64 leave : {qint64(0), qint64(6) << 10, qint64(40) << 10, qint64(64) << 10, qint64(200) << 10,
                               qint64(1) << 20, qint64(2) << 20, qint64(-1)}) {
        SCOPED_TRACE(leave);
        // Each pass starts from an empty disk, so the previous pass's fill cannot add to this one.
        disk.unfill();
        if (leave >= 0) {
            ASSERT_TRUE(disk.fill(leave));
        }
        dialogs.clearLog();
        ReportDataModule dm;
        ReportingWindow window(dm);
        // Either outcome is allowed for any one amount. A start must show no message, and a failed
        // start must show exactly the one full-disk text and ask the program to end.
        if (window.startUp()) {
            ++started;
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
            EXPECT_FALSE(window.mustEnd());
        } else {
            ++said;
            EXPECT_EQ(dialogs.texts(), QStringList{full});
            EXPECT_TRUE(window.mustEnd());
        }
    }
    // At least three amounts must fail and at least one must start, so the loop cannot pass by
    // only ever taking one branch.
    EXPECT_GE(said, 3);
    EXPECT_GE(started, 1) << "with the disk's room all free the program starts";
}

// A table another program holds past the wait (as it writes the table's log into the file on
// closing it) is said plainly, and the window opens with the message in its status panel.
TEST_F(ReportingWindowTest, ATableAnotherProgramHoldsPastTheWaitIsSaidAsASaveGoingOn) {
    // A separate process holds meals.adt for the life of this object, and held() confirms the hold
    // took before the start depends on it.
    const pelmo::test::TableHeldByAnotherProgram other(QDir(folder.dataPath()).filePath("meals.adt"));
    ASSERT_TRUE(other.held());
    ReportDataModule dm;
    ReportingWindow window(dm);
    EXPECT_FALSE(window.startUp());
    const QString said = "Could not open Meals_Tbl: another program is saving to the data folder.\rStart this "
                         "program again when it has finished.";
    EXPECT_EQ(dialogs->takeTexts(), QStringList{said});
    // Unlike the full disk, a held table leaves mustEnd false, so the program does not end.
    EXPECT_FALSE(window.mustEnd());
}

TEST_F(ReportingWindowTest, ProductionReportsIsFoundInAnyLetterCaseBeforeTheCommandLineRuns) {
    // -1 means the dispatcher has not run yet. The dispatcher stores the folder id as it stood
    // when the command line ran.
    int lookedUpFolder = -1;
    {
        ReportDataModule dm;
        ReportingWindow window(dm);
        ASSERT_TRUE(window.startUp());
        TemplateStore& store = window.templates();
        store.addFolder("Mine", -1);
        // The folder is added in another letter case and after another folder, so the lookup must
        // ignore case and must not take the first folder.
        const int production = store.addFolder("production REPORTS", -1);
        window.setCommandLineDispatcher([&] { lookedUpFolder = dm.state.ProductionFolderId; });
        window.show();
        // By the end of show the dispatcher has run and seen the found folder's id.
        EXPECT_EQ(lookedUpFolder, production);
        // A missing folder leaves the id at 0, so a found id must differ from it.
        EXPECT_NE(production, 0);
        EXPECT_TRUE(dialogs->takeTexts().isEmpty());
        EXPECT_TRUE(window.findChild<QPushButton*>("btnLaunch")->isEnabled());
        EXPECT_EQ(window.windowTitle(), "Corvanne Reporting Module");
    }
    {
        // Without the folder the lookup says so once and the program goes on.
        TestProgramFolder empty;
        // lookedUpFolder still holds the first block's id here, so reading 0 afterwards proves the
        // dispatcher ran again after a failed lookup.
        ReportDataModule dm;
        ReportingWindow window(dm);
        ASSERT_TRUE(window.startUp());
        window.setCommandLineDispatcher([&] { lookedUpFolder = dm.state.ProductionFolderId; });
        window.show();
        EXPECT_EQ(lookedUpFolder, 0);
        EXPECT_EQ(dialogs->takeTexts(),
                  QStringList{"ERROR: Could not locate \"Production Reports\" from the Report Explorer.\r"
                              "If this folder is missing, the reports in the main menu will not work. "});
    }
}

TEST_F(ReportingWindowTest, UseThisPersonOnlyNarrowsTheTableAndUncheckingListsEveryoneAgain) {
    ReportDataModule dm;
    ReportingWindow window(dm);
    ASSERT_TRUE(window.startUp());
    window.show();
    // Discards whatever the start said, so only the clicks' messages are compared below.
    dialogs->takeTexts();
    auto* box = window.findChild<QCheckBox*>("CheckBox1");
    auto* grid = window.findChild<grid::GridView*>("DBGrid1");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(grid, nullptr);

    // With no person in the table, checking is refused: an error is shown, the box unchecks itself
    // and the current key stays -1.
    box->click();
    EXPECT_EQ(dialogs->takeTexts(), QStringList{"ERROR: There is no person to report on.."});
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(dm.state.CurrentPersonKey, -1);

    pelmo::test::addPerson(dm, "Ann Walker");
    const int bob = pelmo::test::addPerson(dm, "Bob Stone");
    // Checking now narrows Person_Tbl to one record and sets the current key to Bob's, the person
    // added last.
    box->click();
    EXPECT_EQ(dm.state.CurrentPersonKey, bob);
    EXPECT_EQ(dm.Person_Tbl.recordCount(), 1);
    // Unchecking lifts the narrowing for the table and the grid alike, but does not clear the
    // current key.
    box->click();
    EXPECT_EQ(dm.Person_Tbl.recordCount(), 2);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(dm.state.CurrentPersonKey, bob); // left as it was
}

TEST_F(ReportingWindowTest, ATemplateLoadsOnlyFromItsFolderAndNeverFromTheRecycleBin) {
    ReportDataModule dm;
    ReportingWindow window(dm);
    ASSERT_TRUE(window.startUp());
    TemplateStore& store = window.templates();
    const int production = store.addFolder("Production Reports", -1);
    const int other = store.addFolder("Copies", -1);
    store.addTemplate(other, "Weights", templateNamed("copy"));
    const int deleted = store.addTemplate(production, "Weights", templateNamed("deleted"));
    db::Table& items = window.explorer().tblItem;
    // Giving the production copy a date in Deleted puts it in the explorer's recycle bin.
    ASSERT_TRUE(items.locate("ItemId", deleted));
    items.edit();
    items.setValue("Deleted", TemplateStore::explorerDate(QDateTime::currentDateTime()));
    items.post();

    const report::Catalog catalog = dm.pipelines().catalog();
    const report::Hooks hooks;
    // The folder's only Weights is deleted and the live one sits in Copies, so load must throw a
    // db::Error that names both report and folder.
    try {
        store.load(production, "Weights", catalog, hooks);
        ADD_FAILURE() << "a deleted template or another folder's was loaded";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The report \"Weights\" is not in the folder \"Production Reports\".");
    }

    // Two live templates now differ only in letter case. The load of Weights must return the one
    // written as Weights, which the def's name shows.
    store.addTemplate(production, "Weights", templateNamed("the one"));
    store.addTemplate(production, "weights", templateNamed("other case"));
    EXPECT_EQ(store.load(production, "Weights", catalog, hooks).name, "the one");
}

// The window is as high as its controls need down to the status panel under the launch button, with
// the people list at its own height; a taller window gives the list the rest.
TEST_F(ReportingWindowTest, TheWindowIsAsHighAsItsControls) {
    ReportDataModule dm;
    ReportingWindow window(dm);
    ASSERT_TRUE(window.startUp());
    window.show();
    // Lets the layout run after show, so sizes and positions are final before they are measured.
    QApplication::processEvents();
    auto* people = window.findChild<grid::GridView*>("DBGrid1");
    auto* launch = window.findChild<QPushButton*>("btnLaunch");
    auto* status = window.findChild<QLabel*>("pnlStatusBar");
    ASSERT_TRUE(people && launch && status);
    QWidget* controls = window.centralWidget();
    // Maps a widget's bottom edge into the central widget's coordinates, so widgets in nested
    // layouts compare on one scale.
    const auto bottomOf = [controls](QWidget* widget) {
        return widget->mapTo(controls, QPoint(0, widget->height())).y();
    };
    EXPECT_EQ(people->height(), people->sizeHint().height());
    EXPECT_LT(bottomOf(launch), bottomOf(status));
    // The status panel's bottom plus the layout's bottom margin reaches the central widget's
    // bottom, so nothing lies under the panel.
    EXPECT_EQ(bottomOf(status) + controls->layout()->contentsMargins().bottom(), controls->height());
    // QRect::bottom is top + height - 1, hence the + 1: the central widget ends at the window's
    // bottom edge.
    EXPECT_EQ(controls->geometry().bottom() + 1, window.height());

    window.resize(window.width(), window.height() + 100);
    QApplication::processEvents();
    // The 100 extra pixels go to the people list alone, which grows by exactly that much.
    EXPECT_EQ(people->height(), people->sizeHint().height() + 100);
}

} // namespace
