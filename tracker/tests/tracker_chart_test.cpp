/*
 * Tests for the tracker chart's date spans and the controls of the tracker window. Free tests fix
 * the span rule (spanDates) and the bottom axis scaling on a bare chart. TrackerChartTest drives
 * the open window through its span combo, date boxes, buttons and menu actions, then checks the
 * boxes, labels, title, series and dialog texts. The last test walks one person's Weights rows
 * inside a span and checks that a throwing handler still leaves the table, the grid and the cursor
 * as they were.
 */
#include "tracker/tracker_chart.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_view.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "tracker_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <stdexcept>

namespace pelmo::tracker::test {
namespace {

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// With To on Saturday 2008-03-15, week spans count back whole days ending on To: One Week is seven
// days from the 9th and Two Weeks is fourteen days from the 2nd. Month spans cover whole calendar
// months up to the end of To's month, so One Year runs from 2007-04-01 to 2008-03-31.
TEST(TrackerSpan, TheRuleGivesWholeDaysOrWholeMonthsEndingWithTo) {
    const QDate to = d(2008, 3, 15);
    const struct {
        Span span;
        DateSpan expected;
    } cases[] = {
        {Span::OneDay, {to, to}},
        {Span::OneWeek, {d(2008, 3, 9), to}},
        {Span::TwoWeeks, {d(2008, 3, 2), to}},
        {Span::OneMonth, {d(2008, 3, 1), d(2008, 3, 31)}},
        {Span::TwoMonths, {d(2008, 2, 1), d(2008, 3, 31)}},
        {Span::ThreeMonths, {d(2008, 1, 1), d(2008, 3, 31)}},
        {Span::SixMonths, {d(2007, 10, 1), d(2008, 3, 31)}},
        {Span::OneYear, {d(2007, 4, 1), d(2008, 3, 31)}},
        {Span::Custom, {d(2008, 3, 20), to}}, // both kept, To before From too
    };
    for (const auto& c : cases) {
        // The name list is indexed by the enum's value, so its order must follow Span.
        SCOPED_TRACE(spanNames()[int(c.span)].toStdString());
        EXPECT_EQ(spanDates(c.span, {d(2008, 3, 20), to}), c.expected);
    }
    // Nine names, one per span; spanOf gives no value for a name outside the list, such as All.
    EXPECT_EQ(spanNames().size(), 9);
    EXPECT_FALSE(spanOf("All").has_value());
}

TEST(TrackerSpan, TheAxisRunsHourlyAcrossOneDayAndDailyAcrossTheSpanOtherwise) {
    chart::Chart c;
    designTrackerChart(c);
    const DateSpan span{d(2008, 3, 1), d(2008, 3, 15)};
    // For a single day the axis runs from midnight to 23:59 with a tick every hour; x counts days,
    // so an hour is 1/24.
    scaleBottomAxis(c, Span::OneDay, {d(2008, 3, 15), d(2008, 3, 15)});
    EXPECT_FALSE(c.bottomAxis().automatic);
    EXPECT_EQ(chart::xToDateTime(c.bottomAxis().minimum), QDateTime(d(2008, 3, 15), QTime(0, 0)));
    EXPECT_EQ(chart::xToDateTime(c.bottomAxis().maximum), QDateTime(d(2008, 3, 15), QTime(23, 59)));
    EXPECT_DOUBLE_EQ(c.bottomAxis().increment, 1.0 / 24);
    EXPECT_EQ(c.bottomAxis().dateTimeFormat, "hh:mm ampm");

    // Any other span covers whole days, from 00:00 of From to 23:59 of To, with one tick a day
    // labelled by month and day.
    scaleBottomAxis(c, Span::TwoWeeks, span);
    EXPECT_FALSE(c.bottomAxis().automatic);
    EXPECT_EQ(chart::xToDateTime(c.bottomAxis().minimum), QDateTime(d(2008, 3, 1), QTime(0, 0)));
    EXPECT_EQ(chart::xToDateTime(c.bottomAxis().maximum), QDateTime(d(2008, 3, 15), QTime(23, 59)));
    EXPECT_DOUBLE_EQ(c.bottomAxis().increment, 1);
    EXPECT_EQ(c.bottomAxis().dateTimeFormat, "mmm-dd");
}

// Shorthands for the window: from() and to() read the two date boxes the span rule fills, span()
// picks a span by the combo's display text, so the text must match a span name exactly, and
// click() presses a button by its object name.
class TrackerChartTest : public TrackerWindowFixture {
protected:
    chart::Chart& chart() { return w<chart::ChartView>("Chart1")->chart(); }
    QDate from() { return w<QDateEdit>("cxDateEdit1")->date(); }
    QDate to() { return w<QDateEdit>("cxDateEdit2")->date(); }
    void span(const char* entry) { w<QComboBox>("cxComboBox1")->setCurrentText(entry); }
    void click(const char* button) { w<QPushButton>(button)->click(); }
};

TEST_F(TrackerChartTest, TheSpanPanelAppliesTheRuleToTheBoxesTheLabelsAndTheTitle) {
    addWorkedExamplePerson();
    open();
    // Setting To after choosing One Week recomputes From: 2008-03-15 minus six days gives the 9th.
    span("One Week");
    w<QDateEdit>("cxDateEdit2")->setDate(d(2008, 3, 15));
    EXPECT_EQ(from(), d(2008, 3, 9));
    EXPECT_EQ(to(), d(2008, 3, 15));
    // Only Custom shows the From box; every other span derives From.
    EXPECT_TRUE(w<QDateEdit>("cxDateEdit1")->isHidden());
    EXPECT_EQ(w<QLabel>("Label96")->text(), "Sun, Mar 09, 2008   to ");
    EXPECT_EQ(w<QLabel>("Label97")->text(), "Sat, Mar 15, 2008");
    EXPECT_EQ(chart().title().text, QStringList{"Sam from Sun, Mar 09, 2008 to Sat, Mar 15, 2008"});

    // Changing the span applies the rule again to the current To, 15 March, which gives the whole
    // of March.
    span("One Month");
    EXPECT_EQ(from(), d(2008, 3, 1));
    EXPECT_EQ(to(), d(2008, 3, 31));
    // Under One Month, Today puts To on the last day of the current month, not on today itself.
    click("cxButton2"); // "&Today"
    EXPECT_EQ(to(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), QDate::currentDate().daysInMonth()));
    // The dialog log must stay empty; if it is not, its texts are printed.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(TrackerChartTest, PreviousAndNextMoveBySpanSteps) {
    addWorkedExamplePerson();
    open();
    span("One Month");
    w<QDateEdit>("cxDateEdit2")->setDate(d(2008, 1, 31));
    // Next (cxButton15) moves one month forward, to the whole of February; 2008 is a leap year, so
    // the month ends on the 29th.
    click("cxButton15");
    EXPECT_EQ(from(), d(2008, 2, 1));
    EXPECT_EQ(to(), d(2008, 2, 29));
    // Previous (cxButton14) steps back to the whole of January.
    click("cxButton14");
    EXPECT_EQ(from(), d(2008, 1, 1));
    EXPECT_EQ(to(), d(2008, 1, 31));

    span("Custom");
    // Custom makes the From box visible.
    EXPECT_FALSE(w<QDateEdit>("cxDateEdit1")->isHidden());
    w<QDateEdit>("cxDateEdit2")->setDate(d(2008, 3, 15));
    w<QDateEdit>("cxDateEdit1")->setDate(d(2008, 3, 10));
    // A custom span moves by its own length: 10 to 15 March is five days, so Next gives 15 to 20
    // March.
    click("cxButton15");
    EXPECT_EQ(from(), d(2008, 3, 15));
    EXPECT_EQ(to(), d(2008, 3, 20));
    w<QDateEdit>("cxDateEdit1")->setDate(d(2008, 3, 20));
    click("cxButton14"); // From = To moves by one day, never To before From on the way
    EXPECT_EQ(from(), d(2008, 3, 19));
    EXPECT_EQ(to(), d(2008, 3, 19));
    click("cxButton15");
    EXPECT_EQ(from(), d(2008, 3, 20));
    EXPECT_EQ(to(), d(2008, 3, 20));
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

TEST_F(TrackerChartTest, ACustomToBeforeFromSaysSoOnceAndStartsAWeekEarlier) {
    addWorkedExamplePerson();
    open();
    span("Custom");
    w<QDateEdit>("cxDateEdit1")->setDate(d(2008, 3, 10));
    // Putting To on the 5th while From is the 10th gives a single message, and From becomes To
    // minus seven days: 27 February in the leap year 2008.
    w<QDateEdit>("cxDateEdit2")->setDate(d(2008, 3, 5));
    EXPECT_EQ(dialogs.texts(), QStringList{"The From Date cannot be greater than the To Date.\rDefaulting to one week "
                                           "earlier for the From Date"});
    EXPECT_EQ(from(), d(2008, 2, 27));
    EXPECT_EQ(to(), d(2008, 3, 5));
}

TEST_F(TrackerChartTest, ClearAllDeletesTheUsersSeriesAndSetsThePickersToNone) {
    addWorkedExamplePerson();
    open();
    // Two user series, one of them with a point, are added on top of the tracker's own series.
    chart().addSeries(chart::SeriesKind::Line, "Series48").addXY(1, 2);
    chart().addSeries(chart::SeriesKind::Bar, "Series49");
    w<QCheckBox>("CheckBox1")->setChecked(true);
    w<QComboBox>("cxComboBox6")->setCurrentText("All");
    w<QCheckBox>("cxCheckBox3")->setChecked(true);
    // Clear All (cxButton17) must drop both and leave exactly TrackerSeriesCount series, the last
    // named Series14. It also unchecks the check boxes and puts the combo back on None.
    click("cxButton17");
    EXPECT_EQ(chart().seriesCount(), TrackerSeriesCount);
    EXPECT_EQ(chart().series(TrackerSeriesCount - 1).name(), "Series14");
    EXPECT_FALSE(w<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(w<QComboBox>("cxComboBox6")->currentText(), "None");
    EXPECT_FALSE(w<QCheckBox>("cxCheckBox3")->isChecked());
}

TEST_F(TrackerChartTest, HideMarksHidesEverySeriesButTheBaseAndTheButtonTurnsItBack) {
    addWorkedExamplePerson();
    open();
    auto* hide = w<QAction>("HideMarks1");
    hide->trigger();
    EXPECT_TRUE(hide->isChecked());
    // Series 0 is the base and keeps its marks; every other series must lose its marks.
    for (int i = 1; i < chart().seriesCount(); ++i)
        EXPECT_FALSE(chart().series(i).marks().visible) << i;
    // cxButton16 unchecks the action and shows the marks again.
    click("cxButton16");
    EXPECT_FALSE(hide->isChecked());
    for (int i = 1; i < chart().seriesCount(); ++i)
        EXPECT_TRUE(chart().series(i).marks().visible) << i;
}

TEST_F(TrackerChartTest, ViewOnlyChartShowsTheChartTabWithoutItsPickersAndBack) {
    addWorkedExamplePerson();
    open();
    auto* tabs = w<QTabWidget>("cxPageControl1");
    QWidget* pickers = w<QWidget>("cxTabSheet3")->findChild<QWidget*>("Panel1");
    // Another tab is made current first, so the switch to cxTabSheet3 can be seen.
    tabs->setCurrentWidget(w<QWidget>("cxTabSheet10"));
    // The menu action and ViewOnlyChart2 are kept in step: triggering one checks the other.
    // Triggering it again shows the pickers and unchecks both.
    w<QAction>("Viewonlychart1")->trigger();
    EXPECT_EQ(tabs->currentWidget()->objectName(), "cxTabSheet3");
    EXPECT_TRUE(pickers->isHidden());
    EXPECT_TRUE(w<QAction>("ViewOnlyChart2")->isChecked());
    w<QAction>("ViewOnlyChart2")->trigger();
    EXPECT_FALSE(pickers->isHidden());
    EXPECT_FALSE(w<QAction>("Viewonlychart1")->isChecked());
}

TEST_F(TrackerChartTest, ResetTheChartFromTheContextMenuAsksAndNoOnlySaysCancelled) {
    addWorkedExamplePerson();
    open();
    // Answering No to the reset question only reports Cancelled...; SaveTrackerChart stays 1 and
    // the form stays open.
    dialogs.answerNo();
    w<QAction>("ResettheChart2")->trigger();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Do you want to reset the chart back to factory settings?", "Cancelled..."}));
    EXPECT_EQ(form->SaveTrackerChart, 1);
    EXPECT_TRUE(form->isVisible());

    w<QAction>("ResettheChart1")->trigger(); // the Options menu's asks nothing
    // The reset from the Options menu sets SaveTrackerChart to 0 and hides the form.
    EXPECT_EQ(form->SaveTrackerChart, 0);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(TrackerChartTest, TheSpanWalkPutsThePersonsRangeBackWhenAHandlerFails) {
    addWorkedExamplePerson();
    // Five weights, from 1 to 5 March, with the cursor ending on the 5th.
    for (int day = 1; day <= 5; ++day)
        addWeight(d(2008, 3, day), 80 + day);
    db::Table& weights = dm->Weights;
    grid::GridView view;
    const QVariant key = dm->PersonDB.value("Key");
    QList<QDate> seen;
    // The span is 2 to 4 March. For every row the handler checks that the controls are disabled
    // and the grid is updating, records the date, and throws on the second row.
    EXPECT_THROW(walkSpan(weights, &view, key, {d(2008, 3, 2), d(2008, 3, 4)},
                          [&] {
                              EXPECT_TRUE(weights.controlsDisabled());
                              EXPECT_TRUE(view.updating());
                              seen << weights.fieldByName("Date").asDate();
                              if (seen.size() == 2) throw std::runtime_error("in the middle");
                          }),
                 std::runtime_error);
    EXPECT_EQ(seen, (QList<QDate>{d(2008, 3, 4), d(2008, 3, 3)})); // newest first, within the span
    // After the throw the controls are enabled again, the grid is no longer updating, no row is
    // lost, and the cursor is back on 5 March, where it was before the walk.
    EXPECT_FALSE(weights.controlsDisabled());
    EXPECT_FALSE(view.updating());
    EXPECT_EQ(weights.recordCount(), 5);
    EXPECT_EQ(weights.fieldByName("Date").asDate(), d(2008, 3, 5));

    seen.clear();
    // A null view is accepted; with no throw, all three days of the span are visited.
    walkSpan(weights, nullptr, key, {d(2008, 3, 2), d(2008, 3, 4)},
             [&] { seen << weights.fieldByName("Date").asDate(); });
    EXPECT_EQ(seen.size(), 3);
}

} // namespace
} // namespace pelmo::tracker::test
