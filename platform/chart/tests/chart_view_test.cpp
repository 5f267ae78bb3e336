/*
 * Tests the interactive ChartView through real mouse events sent with QTest. Each test reads
 * screen positions from view.layout(), such as a legend item's check box or the plot rectangle,
 * and clicks or drags there. It then checks what changed in view.chart() and which signals came
 * out. One test switches a series off and on from its legend; the other zooms by dragging and
 * undoes the zoom.
 */
#include "platform/chart/chart_view.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace chart;

namespace {

// A shown view with two line series and legend check boxes, painted once so its layout is known.
class ChartViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(500, 300);
        chart::Chart& c = view.chart();
        Legend legend = c.legend();
        legend.checkBoxes = true;
        c.setLegend(legend);
        // Series k gets y = i * (k + 1): Series0 rises from 0 to 9, Series1 from 0 to 18.
        for (int k = 0; k < 2; ++k) {
            Series& s = c.addSeries(SeriesKind::Line, QStringLiteral("Series%1").arg(k));
            s.setTitle(QStringLiteral("Line %1").arg(k));
            for (int i = 0; i < 10; ++i)
                s.addXY(i, i * (k + 1));
        }
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // repaint paints at once, unlike update, so layout() is filled before a test reads it.
        view.repaint();
    }
    ChartView view;
};

} // namespace

TEST_F(ChartViewTest, LegendCheckBoxSwitchesASeriesOnAndOff) {
    ASSERT_EQ(view.layout().legend.size(), 2u);
    QSignalSpy toggled(&view, &ChartView::seriesToggled);

    // The centre of the second legend item's check box; clicking it toggles series 1 and emits
    // seriesToggled with that index.
    const QPoint box = view.layout().legend[1].checkBox.center().toPoint();
    QTest::mouseClick(&view, Qt::LeftButton, {}, box);
    EXPECT_FALSE(view.chart().series(1).isActive());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0][0].toInt(), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, box);
    EXPECT_TRUE(view.chart().series(1).isActive());
}

TEST_F(ChartViewTest, DragRightAndDownZoomsDragLeftUndoes) {
    const QRectF plot = view.layout().plot;
    // The drag runs from a quarter to three quarters of the plot, to the right and downward.
    const QPoint from = (plot.topLeft() + QPointF(plot.width() * 0.25, plot.height() * 0.25)).toPoint();
    const QPoint to = (plot.topLeft() + QPointF(plot.width() * 0.75, plot.height() * 0.75)).toPoint();

    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    ASSERT_TRUE(view.chart().isZoomed());
    const ZoomWindow z = *view.chart().zoom();
    EXPECT_LT(z.hMin, z.hMax);
    EXPECT_LT(z.vMin, z.vMax);
    const QPointF fromValue = view.layout().toValues(from);
    EXPECT_NEAR(z.hMin, fromValue.x(), 0.05);
    // Screen y grows downward, so the drag's starting corner is the top of the zoom window: vMax,
    // not vMin.
    EXPECT_NEAR(z.vMax, fromValue.y(), 0.2);

    // A click is not a zoom; a drag to the left undoes it.
    QTest::mouseClick(&view, Qt::LeftButton, {}, to);
    EXPECT_TRUE(view.chart().isZoomed());
    // From `to` back to `from` is a drag to the left.
    QTest::mousePress(&view, Qt::LeftButton, {}, to);
    QTest::mouseMove(&view, from);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from);
    EXPECT_FALSE(view.chart().isZoomed());
}
