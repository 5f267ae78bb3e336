/*
 * Tests the chart model on its own, with nothing drawn. They cover how a Series numbers and
 * colours its points and how Chart keeps, finds, swaps and removes series objects in place. They
 * also check which edits send a notice to listeners registered with onEdited, and what an
 * assignment keeps. The rest cover zoom and title state and the day-count x values used for dates.
 * Each test builds its own Chart or Series, so their order does not matter.
 */
#include "platform/chart/chart.h"

#include <gtest/gtest.h>

using namespace chart;

// add and addNull take the next whole-number x (0, 1, 2), while addXY sets x itself (10.25). Point
// 0 has its own red. Point 2 was given no colour, so pointColour falls back to the series' blue.
TEST(ChartModel, PointsKeepTheirSlotsAndFallBackToTheSeriesColour) {
    Series s(SeriesKind::HorizBar, QStringLiteral("Series1"));
    s.setColour(Qt::blue);
    s.add(2.5, QStringLiteral("Water g"), Qt::red);
    s.addNull(QStringLiteral("Ash g"));
    s.add(0, QStringLiteral("Protein g"));
    s.addXY(10.25, 7, QStringLiteral("x"));

    ASSERT_EQ(s.count(), 4);
    const auto& p = s.points();
    EXPECT_EQ(p[0].x, 0);
    EXPECT_EQ(p[1].x, 1);
    EXPECT_TRUE(p[1].isNull());
    EXPECT_EQ(p[1].label, QStringLiteral("Ash g"));
    EXPECT_FALSE(p[2].isNull()); // zero is a value, not a null
    EXPECT_EQ(p[2].x, 2);
    EXPECT_EQ(p[3].x, 10.25);
    EXPECT_EQ(s.pointColour(0), QColor(Qt::red));
    EXPECT_EQ(s.pointColour(2), QColor(Qt::blue));
    s.clear();
    EXPECT_EQ(s.count(), 0);
    s.add(1);
    EXPECT_EQ(s.points()[0].x, 0); // positions start again after a clear
}

TEST(ChartModel, SeriesListOperationsKeepReferencesAndOrder) {
    Chart c;
    Series& a = c.addSeries(SeriesKind::Line, QStringLiteral("SeriesA"));
    c.addSeries(SeriesKind::Bar, QStringLiteral("SeriesB"));
    c.addSeries(SeriesKind::FastLine, QStringLiteral("SeriesC"));
    a.add(1);
    EXPECT_EQ(&c.series(0), &a);

    // Swapping 0 and 2 turns A, B, C into C, B, A; B stays at index 1.
    c.exchangeSeries(0, 2);
    EXPECT_EQ(c.series(0).name(), QStringLiteral("SeriesC"));
    EXPECT_EQ(&c.series(2), &a); // the series object moved, it was not copied
    // findSeries ignores case, so "seriesb" finds "SeriesB"; no match gives null.
    EXPECT_EQ(c.findSeries(QStringLiteral("seriesb")), &c.series(1));
    EXPECT_EQ(c.findSeries(QStringLiteral("none")), nullptr);

    // Removing index 1 (B) leaves C, A, so index 2 is now out of range, like -1.
    c.removeSeries(1);
    ASSERT_EQ(c.seriesCount(), 2);
    EXPECT_EQ(c.series(1).name(), QStringLiteral("SeriesA"));
    EXPECT_THROW(c.series(2), std::out_of_range);
    EXPECT_THROW(c.removeSeries(-1), std::out_of_range);
}

TEST(ChartModel, EveryChangeReachesTheListenerAndACopyKeepsIt) {
    Chart c;
    int calls = 0;
    // The listener hears only while `counting` lives. afterAdd takes however many notices
    // addSeries sent, since only later increments are checked.
    const db::Subscription counting = c.onEdited([&] { ++calls; });
    Series& s = c.addSeries(SeriesKind::Bar);
    const int afterAdd = calls;
    EXPECT_GT(afterAdd, 0);
    s.add(1, QStringLiteral("a"));
    s.setMarksVisible(true);
    c.setTitleText(QStringLiteral("Title"));
    // One notice each for the point added, the marks switched on and the title.
    EXPECT_EQ(calls, afterAdd + 3);
    s.setMarksVisible(true); // no change, no notice
    EXPECT_EQ(calls, afterAdd + 3);
    // Points set again as they stand change nothing; another value is one notice.
    s.setPoints({{0, 1.0, QStringLiteral("a"), QColor()}});
    EXPECT_EQ(calls, afterAdd + 3);
    s.setPoints({{0, 2.0, QStringLiteral("a"), QColor()}});
    EXPECT_EQ(calls, afterAdd + 4);
    s.setPoints({{0, 1.0, QStringLiteral("a"), QColor()}});
    // Going back to 1.0 is again a change from 2.0, so it is the fifth notice.
    EXPECT_EQ(calls, afterAdd + 5);
    // Brings calls back to afterAdd + 3, so the assignment below must send exactly one notice to
    // reach afterAdd + 4.
    calls -= 2;

    Chart other;
    other.addSeries(SeriesKind::Pie, QStringLiteral("Pie"));
    c = other; // a loaded design replaces this chart's content, the view's listener stays
    EXPECT_EQ(calls, afterAdd + 4);
    c.series(0).add(3);
    EXPECT_EQ(calls, afterAdd + 5);
    EXPECT_EQ(c.series(0).kind(), SeriesKind::Pie);
    other.series(0).add(4); // the copy is deep
    EXPECT_EQ(c.series(0).count(), 1);

    // A second listener does not replace the first; each hears until its handle goes.
    int secondCalls = 0;
    db::Subscription second = c.onEdited([&] { ++secondCalls; });
    c.setTitleText(QStringLiteral("Another"));
    EXPECT_EQ(calls, afterAdd + 6);
    EXPECT_EQ(secondCalls, 1);
    // Resetting the handle ends only the second subscription; the first keeps counting.
    second.reset();
    c.setTitleText(QStringLiteral("Third"));
    EXPECT_EQ(calls, afterAdd + 7);
    EXPECT_EQ(secondCalls, 1);
}

TEST(ChartModel, ZoomAndTitle) {
    Chart c;
    EXPECT_FALSE(c.isZoomed());
    c.zoomTo({1, 2, 3, 4});
    EXPECT_TRUE(c.isZoomed());
    c.undoZoom();
    EXPECT_FALSE(c.isZoomed());

    Title t = c.title();
    t.text = QStringList{QStringLiteral("one"), QStringLiteral("two")};
    c.setTitle(t);
    // setTitleText replaces the whole list of title lines, not just the first.
    c.setTitleText(QStringLiteral("only"));
    EXPECT_EQ(c.title().text, QStringList{QStringLiteral("only")});
}

// From noon on the 15th to 06:00 on the 16th is 18 hours, 18 / 24 = 0.75 of a day. The round trip
// keeps even the last millisecond of a day.
TEST(ChartModel, DateTimeXCountsDaysWithTheTimeAsFraction) {
    const QDateTime noon(QDate(2008, 3, 15), QTime(12, 0));
    const QDateTime nextMorning(QDate(2008, 3, 16), QTime(6, 0));
    EXPECT_DOUBLE_EQ(dateTimeToX(nextMorning) - dateTimeToX(noon), 0.75);
    EXPECT_EQ(xToDateTime(dateTimeToX(noon)), noon);
    const QDateTime late(QDate(2008, 3, 15), QTime(23, 59, 59, 999));
    EXPECT_EQ(xToDateTime(dateTimeToX(late)), late);
}
