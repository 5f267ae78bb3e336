/*
 * Tests quick charts as the tracker window uses them: upgrading an older stored design when it is
 * picked, a single notice about missing meal days, refusing a definition that does not read, and
 * the save-as-new, replace and delete menu items. The fixture reaches the chart through the Chart1
 * view and triggers menu actions by object name. It reads stored values back through a direct SQL
 * query, so each check sees what the database holds rather than what the open table shows. Answers
 * to prompts are queued on dialogs before the action that asks for them.
 */
#include "tracker/quick_charts.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/chart/chart_view.h"
#include "tracker/tracker_chart.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <optional>
#include <stdexcept>

namespace pelmo::tracker::test {
namespace {

class QuickChartTest : public TrackerWindowFixture {
protected:
    chart::Chart& chart() { return w<chart::ChartView>("Chart1")->chart(); }
    void trigger(const char* item) { w<QAction>(item)->trigger(); }
    // Queues the name and, when replace is given, the answer to the replace question; with no
    // value no answer is queued, which suits names not yet taken.
    void saveAsNew(const QString& name, std::optional<bool> replace = std::nullopt) {
        dialogs.answerInput(name);
        if (replace) *replace ? dialogs.answerYes() : dialogs.answerNo();
        trigger("SaveasNewQuickChart2");
    }
    // Returns the first matching row's value as text; the default condition is true for every row,
    // which is enough while the table holds one chart.
    QString stored(const char* column, const QString& where = "1 = 1") {
        db::Query query(dm->connection, "Check");
        query.setSql({QString("select %1 as v from quickChart where %2").arg(column, where)});
        query.open();
        return query.value("v").toString();
    }
};

// The design as an older version stored it: without "Right Wrist" and the goal series, with a series
// of the user's after the 30.
QByteArray olderDefinition() {
    // Builds the current tracker design, then removes four series to get the older layout.
    chart::Chart c;
    designTrackerChart(c);
    // Removes from the highest index down, so earlier removals don't shift the indexes still to be
    // removed.
    for (int i : {33, 32, 31, 16})
        c.removeSeries(i);
    // The user's series is appended after the built-in ones; after the upgrade it must come last,
    // at index 34.
    c.addSeries(chart::SeriesKind::Bar, "Series48").setTitle("Mine");
    return chart::writeChartDefinition(c);
}

TEST_F(QuickChartTest, AnOlderQuickChartIsUpgradedOnceAndStoredInTheCurrentLayout) {
    addWorkedExamplePerson("Metric");
    add(dm->QuickChart, {{"ChartName", "Old"}, {"DateType", "One Week"}, {"WeightChecked", true},
                         {"SaveChart", QString::fromUtf8(olderDefinition())}});
    open();
    EXPECT_EQ(listed(), (QStringList{"None", "Old"}));
    picker()->setCurrentText("Old");
    // The built-in series plus the user's one.
    ASSERT_EQ(chart().seriesCount(), TrackerSeriesCount + 1);
    EXPECT_EQ(chart().series(15).title(), "Right Thigh");
    // The series inserted at 16 shifts the following ones up by one.
    EXPECT_EQ(chart().series(16).title(), "Right Wrist cm");
    EXPECT_EQ(chart().series(17).title(), "Waist");
    EXPECT_EQ(chart().series(30).title(), "VLG 3");
    // The goal series are inserted at 31 to 33, after "VLG 3".
    EXPECT_EQ(chart().series(31).title(), "Nutr Goal 1");
    EXPECT_EQ(chart().series(33).title(), "Nutr Goal 3");
    EXPECT_EQ(chart().series(34).title(), "Mine");
    EXPECT_TRUE(w<QCheckBox>("CheckBox1")->isChecked());
    // The upgrade stored the version and rewrote SaveChart in the current layout.
    EXPECT_EQ(stored("FileVersion"), "version 14");
    chart::Chart rewritten;
    ASSERT_TRUE(chart::readChartDefinition(stored("SaveChart").toUtf8(), rewritten));
    EXPECT_EQ(rewritten.seriesCount(), TrackerSeriesCount + 1);

    picker()->setCurrentText("None");
    // Picking None and then Old again reloads the stored, already upgraded row.
    picker()->setCurrentText("Old"); // again: nothing more to upgrade
    EXPECT_EQ(chart().seriesCount(), TrackerSeriesCount + 1);
    EXPECT_EQ(chart().series(16).title(), "Right Wrist cm");
    // Neither load showed a prompt or message.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

// A person without meal days hears so once per chart, however many nutrients the chart plots.
TEST_F(QuickChartTest, APersonWithoutMealDaysIsToldOncePerChart) {
    addWorkedExamplePerson();
    // Three nutrients are plotted, yet only one message is expected below.
    add(dm->QuickChart, {{"ChartName", "Three"},
                         {"Nutrient1", "Protein_g"},
                         {"Nutrient2", "Fat_Total_Lipids_g"},
                         {"Nutrient3", "Carbohydrates_g"}});
    open();
    const QString noDays = "There are no Person/Days (days with meals) for this person to add. \rTry creating some "
                           "days with meals and food items first";
    picker()->setCurrentText("Three");
    EXPECT_EQ(dialogs.texts(), QStringList{noDays});
    dialogs.clearLog();
    // A refresh loads the chart again and repeats the message once.
    trigger("RefreshChart1");
    EXPECT_EQ(dialogs.texts(), QStringList{noDays});
}

TEST_F(QuickChartTest, ADefinitionThatDoesNotReadLeavesTheChartAndTheRow) {
    addWorkedExamplePerson();
    add(dm->QuickChart, {{"ChartName", "Cut"}, {"SaveChart", "not a chart"}});
    open();
    picker()->setCurrentText("Cut");
    // The chart keeps its built-in series and the row gets no version, so a failed read neither
    // changes nor upgrades it.
    EXPECT_EQ(dialogs.texts(), QStringList{"There was an error trying to load the chart."});
    EXPECT_EQ(chart().seriesCount(), TrackerSeriesCount);
    EXPECT_EQ(stored("FileVersion"), "");
}

TEST_F(QuickChartTest, SavingUnderANameOfAnotherCaseReplacesItAfterAsking) {
    addWorkedExamplePerson();
    open();
    // Cancelling the name prompt leaves the blank preset, which is refused.
    dialogs.answerInput(std::nullopt); // cancelled: the preset blank stays
    trigger("SaveasNewQuickChart2");
    EXPECT_EQ(dialogs.texts().last(), "You must call the chart something. Nothing has been entered. Try again.");
    EXPECT_EQ(count("quickChart"), 0);

    w<QCheckBox>("CheckBox1")->setChecked(true);
    saveAsNew("Weekly");
    EXPECT_EQ(dialogs.texts().last(), "Chart has been saved");
    EXPECT_EQ(picker()->currentText(), "Weekly");
    // The checkbox state is stored with the chart.
    EXPECT_EQ(stored("WeightChecked"), "true");

    // A post that fails keeps the old quick chart as it was.
    {
        // Throws on every post until the subscription ends at the block's close.
        const db::Subscription failing = dm->QuickChart.on.beforePost.subscribe(
            [](db::DataSet&) { throw std::runtime_error("disk full"); });
        // "WEEKLY" differs from "Weekly" only in case and is treated as the same name, so the
        // replace question is asked and answered Yes.
        saveAsNew("WEEKLY", true);
        EXPECT_EQ(dialogs.texts().last(), "Could not save the chart to the QuickChart table..");
        EXPECT_EQ(count("quickChart"), 1);
        // The failed replace left the old row and its name.
        EXPECT_EQ(stored("ChartName"), "Weekly");
    }

    saveAsNew("WEEKLY", false);
    // No to the replace question cancels.
    EXPECT_EQ(dialogs.texts().last(), "Cancelled.");
    saveAsNew("WEEKLY", true);
    EXPECT_EQ(dialogs.texts().mid(dialogs.texts().size() - 2),
              (QStringList{"There is already a chart called WEEKLY\r\rDo you want to replace that chart with the "
                           "current chart?",
                           "Chart has been saved"}));
    EXPECT_EQ(count("quickChart"), 1);
    // One row remains, now with the new spelling.
    EXPECT_EQ(stored("ChartName"), "WEEKLY");
    EXPECT_EQ(listed(), (QStringList{"None", "WEEKLY"}));
}

TEST_F(QuickChartTest, ReplaceAndDeleteNeedAPickedQuickChart) {
    addWorkedExamplePerson();
    add(dm->QuickChart, {{"ChartName", "Only"}, {"FileVersion", "version 14"}});
    open();
    // No chart is picked, so the picker shows None and both items refuse.
    trigger("ReplaceCurrentQuickChart2");
    trigger("DeleteCurrentQuickChart2");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"You cannot overwrite the \"None\" choice. Try overwriting a different Quick Chart. Nothing "
                           "has been saved.",
                           "This is not a valid option. You can only delete valid quick charts."}));
    EXPECT_EQ(count("quickChart"), 1);

    picker()->setCurrentText("Only");
    // A changed setting that the replace must store.
    w<QCheckBox>("CheckBox2")->setChecked(true);
    trigger("ReplaceCurrentQuickChart2");
    EXPECT_EQ(dialogs.texts().last(), "The Current Quick Chart called: \rOnly\rhas been replaced.");
    EXPECT_EQ(stored("KetosisChecked"), "true");

    // Yes confirms the delete.
    dialogs.answerYes();
    trigger("DeleteCurrentQuickChart2");
    EXPECT_EQ(dialogs.texts().last(), "QuickChart: Only has been deleted.");
    EXPECT_EQ(count("quickChart"), 0);
    EXPECT_EQ(listed(), QStringList{"None"});
}

} // namespace
} // namespace pelmo::tracker::test
