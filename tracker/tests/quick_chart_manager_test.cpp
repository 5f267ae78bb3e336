/*
 * Tests the quick-chart manager dialog opened from the tracker's menu: renaming, exporting
 * selected charts, loading a file back, refusing bad files and resetting the grid layout. SetUp
 * adds a person and the charts "Blood" and "Weekly" before opening the tracker window, so every
 * test starts from those two rows. manage installs a showDialog hook that runs the test's work
 * while the manager is shown. Afterwards it presses Close unless the work already closed the
 * dialog. Answers to message boxes and file dialogs are queued on dialogs before the click that
 * asks for them.
 */
#include "tracker/quick_chart_manager.h"

#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <functional>

namespace pelmo::tracker::test {
namespace {

class QuickChartManagerTest : public TrackerWindowFixture {
protected:
    void SetUp() override {
        TrackerWindowFixture::SetUp();
        addWorkedExamplePerson();
        for (const char* name : {"Blood", "Weekly"})
            add(dm->QuickChart, {{"ChartName", name}, {"DateType", "One Week"}, {"FileVersion", "version 14"}});
        open();
    }
    // Opens the manager from the tracker's menu, runs `work` in it and closes it with "&Close"
    // unless the work closed it.
    void manage(const std::function<void(QuickChartManager&)>& work) {
        // The hook captures work by reference, so it relies on the trigger below showing the
        // dialog before manage returns.
        form->showDialog = [&](QDialog& dialog) {
            dialog.show();
            auto& manager = static_cast<QuickChartManager&>(dialog);
            work(manager);
            // Skipped when the work already closed the dialog, as the No-answer and reset tests
            // do.
            if (dialog.isVisible()) button(manager, "cxButton6")->click();
        };
        w<QAction>("QuickChartManager2")->trigger();
    }
    // Looks the button up by object name; the tests click the result without a null check.
    static QPushButton* button(QuickChartManager& manager, const char* name) {
        return manager.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static grid::GridView* grid(QuickChartManager& manager) {
        return manager.findChild<grid::GridView*>(QStringLiteral("QCManagerView"));
    }
    // Sorted, so comparisons don't depend on row order.
    QStringList names() {
        QStringList values;
        for (dm->QuickChart.first(); !dm->QuickChart.eof(); dm->QuickChart.next())
            values << dm->QuickChart.fieldByName("ChartName").asString();
        values.sort();
        return values;
    }
};

TEST_F(QuickChartManagerTest, ARenamedChartShowsInThePickerAndThePickedOneStaysWhileItIsThere) {
    // Picks Blood so the test can see whether the picker keeps it after the manager closes.
    picker()->setCurrentText("Blood");
    manage([&](QuickChartManager&) {
        ASSERT_TRUE(dm->QuickChart.locate("ChartName", "Weekly"));
        dm->QuickChart.edit();
        dm->QuickChart.setValue("ChartName", "Monthly");
        // The edit is left unposted, so closing asks whether to save; the Yes queued here answers
        // that question.
        dialogs.answerYes(); // the pending edit is saved at the close
    });
    EXPECT_EQ(dialogs.texts(), QStringList{"You have not saved your changes. \r\rDo you wish to save your changes? "});
    // The picker shows the new name once the manager closes, alongside "None".
    EXPECT_EQ(listed(), (QStringList{"Blood", "Monthly", "None"}));
    EXPECT_EQ(picker()->currentText(), "Blood");

    manage([&](QuickChartManager&) {
        ASSERT_TRUE(dm->QuickChart.locate("ChartName", "Blood"));
        dm->QuickChart.edit();
        dm->QuickChart.setValue("ChartName", "Pressure");
        dm->QuickChart.post();
    });
    EXPECT_EQ(listed(), (QStringList{"Monthly", "None", "Pressure"}));
    // The picked chart was renamed, so the picker falls back to "None".
    EXPECT_EQ(picker()->currentText(), "None");
}

TEST_F(QuickChartManagerTest, SelectedChartsAreExportedAndLoadAgainUnderDatedNames) {
    // The export folder under the program folder; the first, refused export must not create it.
    const QString folder = ui::ProgramFolder::filePath("quickcharts");
    QString path;
    manage([&](QuickChartManager& manager) {
        grid(manager)->clearSelection();
        // With nothing selected the export refuses and selects every row, so the next click
        // exports both.
        button(manager, "cxButton1")->click(); // nothing selected: all are, for the next try
        EXPECT_EQ(grid(manager)->selectedPositions().size(), 2u);
        EXPECT_FALSE(QDir(folder).exists());

        path = QDir(folder).filePath("two.qc1");
        dialogs.answerSaveFile(ui::FileChoice{path});
        button(manager, "cxButton1")->click();
        // The proposed file name starts with QuickCharts followed by the current year.
        EXPECT_TRUE(dialogs.lastFileOptions().fileName.startsWith("QuickCharts" +
                                                                  QDate::currentDate().toString("yyyy-")));
        EXPECT_EQ(dialogs.lastFileOptions().title, "Save Quick Chart(s) to a file");
        EXPECT_EQ(dialogs.texts().last(), "Done.");
        ASSERT_TRUE(QFile::exists(path));

        dialogs.answerOpenFile(ui::FileChoice{path});
        // Yes answers the question the load asks before adding rows.
        dialogs.answerYes();
        button(manager, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts().last(), "Finished loading: \r" + QDir::toNativeSeparators(path) + "\r2 Quick Chart(s) loaded.");
    });
    // The first message is the refusal from the click with nothing selected.
    EXPECT_TRUE(dialogs.texts().first().startsWith("There are no records selected to export."));
    ASSERT_EQ(names().size(), 4);
    // After sorting, the loaded copy of Blood comes right after the original.
    EXPECT_TRUE(names()[1].startsWith("Blood20")) << names().join(",").toStdString();
    // Five letters of "Blood" plus the 14-digit time suffix.
    EXPECT_EQ(names()[1].size(), 5 + 14);
    // Four charts plus "None".
    EXPECT_EQ(listed().size(), 5); // the picker lists the loaded ones at once
}

TEST_F(QuickChartManagerTest, AFileRefusedOrNotWantedAddsNothingAndNoClosesTheManager) {
    const QString path = ui::ProgramFolder::filePath("other.qc1");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Forty filler bytes that cannot pass the header check.
        f.write(QByteArray(40, '\x11'));
    }
    bool openAfterNo = true;
    manage([&](QuickChartManager& manager) {
        dialogs.answerOpenFile(ui::FileChoice{path});
        button(manager, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts().last(), "This is not a valid \"QuickChart\" file. Cannot load this file.");

        dialogs.answerSaveFile(ui::FileChoice{path});
        // Yes answers the question about replacing the existing file.
        dialogs.answerYes(); // the refused file is replaced
        grid(manager)->selectAll();
        button(manager, "cxButton1")->click();
        dialogs.answerOpenFile(ui::FileChoice{path});
        // No to the load question closes the manager, which the test records below.
        dialogs.answerNo();
        button(manager, "cxButton2")->click();
        openAfterNo = manager.isVisible();
    });
    EXPECT_FALSE(openAfterNo);
    // Neither load added a row.
    EXPECT_EQ(names(), (QStringList{"Blood", "Weekly"}));
}

TEST_F(QuickChartManagerTest, AFileWhoseSecondChartCannotBeStoredAddsNoneOfThem) {
    const QString path = ui::ProgramFolder::filePath("quickcharts/two.qc1");
    int posts = 0;
    manage([&](QuickChartManager& manager) {
        grid(manager)->selectAll();
        dialogs.answerSaveFile(ui::FileChoice{path});
        button(manager, "cxButton1")->click();
        // Throws on the second post only, after the first chart has been posted; the subscription
        // ends with the lambda's scope.
        const db::Subscription failing = dm->QuickChart.on.beforePost.subscribe([&](db::DataSet&) {
            if (++posts == 2) throw db::Error("disk full");
        });
        dialogs.answerOpenFile(ui::FileChoice{path});
        dialogs.answerYes();
        button(manager, "cxButton2")->click();
    });
    // Exactly two posts were tried, so the failure stopped the load.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2),
              (QStringList{"ERROR: Could not save to the QuickChart table.",
                           "Finished loading: \r" + QDir::toNativeSeparators(path) + "\r0 Quick Chart(s) loaded."}));
    // The first chart, already posted, is not kept either.
    EXPECT_EQ(names(), (QStringList{"Blood", "Weekly"}));
    EXPECT_EQ(listed(), (QStringList{"Blood", "None", "Weekly"}));
}

TEST_F(QuickChartManagerTest, AFileWithADamagedChartIsRefusedBeforeAnythingIsAskedOrAdded) {
    // A row whose SaveChart does not read as a chart; it is exported along with the others.
    add(dm->QuickChart, {{"ChartName", "Broken"}, {"SaveChart", "not a chart at all"}, {"FileVersion", "version 14"}});
    const QString path = ui::ProgramFolder::filePath("quickcharts/three.qc1");
    manage([&](QuickChartManager& manager) {
        grid(manager)->selectAll();
        dialogs.answerSaveFile(ui::FileChoice{path});
        button(manager, "cxButton1")->click();
        // Cleared so that only the load's messages are checked.
        dialogs.clearLog();
        dialogs.answerOpenFile(ui::FileChoice{path});
        button(manager, "cxButton2")->click();
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{"Load a Quick Chart File", "There was an error trying to load the chart.\rBroken"}));
        // The manager stays open after the refusal.
        EXPECT_TRUE(manager.isVisible());
    });
    // Only the three rows from before the load remain.
    EXPECT_EQ(names(), (QStringList{"Blood", "Broken", "Weekly"}));
}

TEST_F(QuickChartManagerTest, ResetGridClosesTheManagerAndForgetsItsLayout) {
    // The grid's layout file, written when the manager closes.
    const QString layout = ui::ProgramFolder::filePath("QCManagerView146.ini");
    manage([](QuickChartManager&) {});
    // The first, empty visit closes normally and saves the layout.
    EXPECT_TRUE(QFile::exists(layout));
    bool openAfterReset = true;
    manage([&](QuickChartManager& manager) {
        // Yes confirms the reset.
        dialogs.answerYes();
        manager.findChild<QAction*>("ResetGrid1")->trigger();
        openAfterReset = manager.isVisible();
    });
    EXPECT_FALSE(openAfterReset);
    // The reset removes both the layout and the style file, so the next open starts from defaults.
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(ui::ProgramFolder::filePath("styles/QCManagerStyle.ini")));
}

} // namespace
} // namespace pelmo::tracker::test
