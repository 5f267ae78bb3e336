/*
 * Tests the renderer by drawing charts into images, PNG files and a PDF. Each test checks pixel
 * colours and the Layout that render() returns: plot rectangle, value ranges, legend items and
 * mark boxes. chartOf builds a one-series chart of a given kind with known colours, and pixelsNear
 * counts how many pixels show one of them. Together the tests cover every series kind, the legend,
 * fixed and zoomed axes, print margins, grid switches, pie callout placement, the automatic value
 * range, callouts beside negative bars, a very fine axis increment, and how line joins are drawn.
 */
#include "platform/chart/chart.h"
#include "platform/chart/renderer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace chart;

namespace {

// Counts pixels whose red, green and blue each lie within `tolerance` of `colour`; alpha is not
// looked at. With the default of 12, (250, 250, 250) counts as white; with 0, only an exact match
// counts.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 12) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// Series1 is blue with marks on and a 3-wide pen.
Chart chartOf(SeriesKind kind) {
    Chart c;
    c.setTitleText(QStringLiteral("Kind test"));
    Series& s = c.addSeries(kind, QStringLiteral("Series1"));
    s.setColour(QColor(0, 0, 255));
    s.setMarksVisible(true);
    LinePen pen = s.linePen();
    pen.width = 3;
    s.setLinePen(pen);
    // A gauge gets one green point and a green pen, and returns before the shared values are
    // added.
    if (kind == SeriesKind::Gauge) {
        s.setGauge({0, 50, 360, 270, 11, true});
        s.add(23.5, {}, QColor(0, 255, 0));
        pen.colour = QColor(0, 255, 0);
        s.setLinePen(pen);
        return c;
    }
    const QColor slices[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 255, 0)};
    const double values[] = {40, 80, 45, 12, 60};
    for (int i = 0; i < 5; ++i) {
        // A pie takes only the first three values (40, 80, 45), each with its own slice colour.
        if (kind == SeriesKind::Pie) {
            if (i < 3) s.add(values[i], QStringLiteral("Slice %1").arg(i), slices[i]);
        } else if (i == 3) {
            s.addNull(QStringLiteral("Empty slot"));
        } else {
            s.add(values[i], QStringLiteral("Slot %1").arg(i));
        }
    }
    return c;
}

} // namespace

TEST(ChartRenderer, EveryKindRendersToAPng) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Bars and lines are looked for in the series' blue. For the pie the check uses the second
    // slice's green, because the slices have their own colours. For the gauge it uses the green of
    // its point and pen.
    const struct {
        SeriesKind kind;
        const char* file;
        QColor expected; // a colour that only the series' drawing produces
    } cases[] = {
        {SeriesKind::Bar, "bar.png", QColor(0, 0, 255)},
        {SeriesKind::HorizBar, "horizbar.png", QColor(0, 0, 255)},
        {SeriesKind::Line, "line.png", QColor(0, 0, 255)},
        {SeriesKind::FastLine, "fastline.png", QColor(0, 0, 255)},
        {SeriesKind::Pie, "pie.png", QColor(0, 128, 0)},
        {SeriesKind::Gauge, "gauge.png", QColor(0, 255, 0)},
    };
    const QSize size(480, 320);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        QString error;
        // saveImage fills `error` when it fails, so the assertion message says why.
        ASSERT_TRUE(saveImage(chartOf(c.kind), size, path, &error)) << error.toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_GT(QFileInfo(path).size(), 1000);
        EXPECT_GT(pixelsNear(image, c.expected), 40);
        // More than 2000 of the 480 x 320 = 153600 pixels are not pure white.
        EXPECT_GT(image.width() * image.height() - pixelsNear(image, Qt::white, 0), 2000); // not blank
    }
}

TEST(ChartRenderer, LegendWithCheckBoxesAndHiddenSeries) {
    Chart c = chartOf(SeriesKind::Line);
    Legend legend = c.legend();
    legend.checkBoxes = true;
    legend.position = LegendPosition::Bottom;
    c.setLegend(legend);
    // Series2 is inactive, and Base has no points and stays out of the legend, so only Series1 and
    // Series2 get legend items.
    Series& hidden = c.addSeries(SeriesKind::Line, QStringLiteral("Series2"));
    hidden.setColour(QColor(255, 0, 255));
    hidden.add(10);
    hidden.add(20);
    hidden.setActive(false);
    Series& outOfLegend = c.addSeries(SeriesKind::Line, QStringLiteral("Base"));
    outOfLegend.setShowInLegend(false);

    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    const Layout layout = render(c, painter, QRectF(0, 0, 400, 300));
    painter.end();
    ASSERT_EQ(layout.legend.size(), 2u); // the series kept out of the legend has no item
    // The second legend item points at series index 1, the inactive one, and still has a check box
    // to switch it back on.
    EXPECT_EQ(layout.legend[1].series, 1);
    EXPECT_FALSE(layout.legend[1].checkBox.isEmpty());
    EXPECT_GT(layout.legend[0].box.top(), layout.plot.bottom()); // legend below the plot
    // An inactive series keeps its legend item (to switch it on again) but is not drawn.
    EXPECT_LT(pixelsNear(image, QColor(255, 0, 255), 0), 150);
}

TEST(ChartRenderer, ZoomAndFixedAxesDecideTheVisibleRange) {
    Chart c = chartOf(SeriesKind::Line);
    Axis bottom = c.bottomAxis();
    bottom.dateTime = true;
    bottom.automatic = false;
    // A fixed date axis over March: the layout range must equal these two x values exactly, and
    // the plot's centre must map to their midpoint.
    bottom.minimum = dateTimeToX(QDateTime(QDate(2008, 3, 1), QTime(0, 0)));
    bottom.maximum = dateTimeToX(QDateTime(QDate(2008, 3, 31), QTime(23, 59)));
    bottom.dateTimeFormat = QStringLiteral("mmm-dd");
    bottom.labelAngle = 90;
    c.setBottomAxis(bottom);
    QImage image(500, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    Layout layout = render(c, painter, QRectF(0, 0, 500, 300));
    EXPECT_DOUBLE_EQ(layout.hMin, bottom.minimum);
    EXPECT_DOUBLE_EQ(layout.hMax, bottom.maximum);
    const QPointF mid = layout.toValues(layout.plot.center());
    EXPECT_NEAR(mid.x(), (bottom.minimum + bottom.maximum) / 2, 1e-6);

    // x counts days, so the zoom window shows days 5 to 10 of the axis, with the value axis topped
    // at 50; it replaces the fixed range.
    c.zoomTo({bottom.minimum + 5, bottom.minimum + 10, 0, 50});
    layout = render(c, painter, QRectF(0, 0, 500, 300));
    EXPECT_DOUBLE_EQ(layout.hMin, bottom.minimum + 5);
    EXPECT_DOUBLE_EQ(layout.vMax, 50);
}

TEST(ChartRenderer, PrintsIntoAPdfInsideItsMargins) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    // Printing to a PDF file; here only that the file is written with more than 1000 bytes is
    // checked.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printChart(chartOf(SeriesKind::HorizBar), printer);
    EXPECT_GT(QFileInfo(path).size(), 1000);

    // The margins are percentages of the page: 15/31/15/31 leaves the middle 70 % x 38 %.
    Chart c = chartOf(SeriesKind::Bar);
    c.setPrintMargins({15, 31, 15, 31});
    c.setBackColour(QColor(10, 20, 30));
    QImage page(1000, 1000, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderPage(c, painter, QRectF(0, 0, 1000, 1000), 192);
    painter.end();
    // Margins of 15 % and 31 % of 1000 put the chart between x 150 and 850 and between y 310 and
    // 690. So (140, 500) in the left margin and (500, 300) in the top margin stay white. (160,
    // 320) and (840, 680), just inside two corners, show the back colour.
    EXPECT_EQ(page.pixelColor(140, 500), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(500, 300), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(160, 320), QColor(10, 20, 30));
    EXPECT_EQ(page.pixelColor(840, 680), QColor(10, 20, 30));
}

TEST(ChartRenderer, AxisGridLinesAndLabelsFollowTheirSwitches) {
    const QColor grid(220, 220, 220);
    Chart c = chartOf(SeriesKind::Bar);
    QImage image(480, 320, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const Layout shown = render(c, painter, QRectF(0, 0, 480, 320));
    painter.end();
    // Grid lines are drawn in exactly (220, 220, 220), so more than 200 exact pixels means they
    // are there.
    EXPECT_GT(pixelsNear(image, grid, 0), 200);

    // Each axis is replaced by a default Axis with its grid and labels switched off, through a
    // pointer to the setter.
    for (auto set : {&Chart::setLeftAxis, &Chart::setBottomAxis}) {
        Axis a;
        a.grid = false;
        a.labelsVisible = false;
        (c.*set)(a);
    }
    image.fill(Qt::white);
    painter.begin(&image);
    const Layout hidden = render(c, painter, QRectF(0, 0, 480, 320));
    painter.end();
    EXPECT_LT(pixelsNear(image, grid, 0), 20); // antialiased edges may touch the shade
    // Without labels the plot takes the room they had.
    EXPECT_LT(hidden.plot.left(), shown.plot.left());
    EXPECT_GT(hidden.plot.bottom(), shown.plot.bottom());
}

TEST(ChartRenderer, PieCalloutsStayInsideTheChartAndNeverCoverOneAnother) {
    // Macro pies as the main window draws them: percent callouts, no legend, in the narrow and
    // wide places the windows give them; a callout keeps clear of the chart's edges, which may be
    // a window's, and of every other callout, also where small slices lie side by side.
    const struct {
        const char* name;
        std::vector<double> slices;
    } cases[] = {
        {"one per cent", {1, 99}},
        {"half", {50, 50}},
        {"ninety-eight per cent", {98, 1, 1}},
        {"three near thirds", {53.84, 30.2, 15.96}},
        {"butter: protein and carbs at twelve o'clock", {0.46, 0.03, 99.51}},
        {"small slices on both sides of twelve o'clock", {0.4, 0.2, 98.8, 0.3, 0.3}},
        {"small slices at six o'clock", {49.6, 0.3, 0.2, 0.3, 49.6}},
    };
    // The sizes run from a narrow 80 x 150 to a wide 400 x 120.
    const QSize sizes[] = {{80, 150}, {130, 150}, {177, 150}, {220, 160}, {400, 120}};
    for (const auto& c : cases) {
        Chart chart;
        Legend legend = chart.legend();
        legend.visible = false;
        chart.setLegend(legend);
        Series& pie = chart.addSeries(SeriesKind::Pie, QStringLiteral("Macros"));
        Marks marks = pie.marks();
        marks.visible = true;
        marks.style = MarksStyle::Percent;
        pie.setMarks(marks);
        for (double v : c.slices)
            pie.add(v, {}, Qt::red);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()) + "x" +
                         std::to_string(size.height()));
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            const QRectF area(QPointF(0, 0), QSizeF(size));
            const Layout layout = render(chart, painter, area);
            // One mark box for each slice, even for slices as small as 0.03 %.
            ASSERT_EQ(layout.marks.size(), c.slices.size());
            // The pie keeps at least 40 % of the smaller side less one pixel: for 80 x 150 that is
            // 31 pixels.
            EXPECT_GE(layout.plot.width(), 0.4 * std::min(size.width(), size.height()) - 1)
                << "the pie stays more than a dot";
            for (size_t i = 0; i < layout.marks.size(); ++i) {
                const QRectF& box = layout.marks[i];
                // Each callout box lies at least 4 pixels inside the image.
                EXPECT_TRUE(area.adjusted(4, 4, -4, -4).contains(box))
                    << box.left() << "," << box.top() << " " << box.width() << "x" << box.height();
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(box.intersected(layout.marks[j]).isValid())
                        << "callouts " << j << " and " << i << " at " << box.left() << "," << box.top();
            }
        }
    }
}

TEST(ChartRenderer, AutomaticValueAxisLeavesRoomAroundThePointsAndSkipsEmptyBars) {
    const struct {
        const char* name;
        SeriesKind kind;
        std::vector<double> values;
        bool emptyBars; // bar series without a value beside the points, as a tracker chart has them
        bool fromZero;  // the axis starts at 0
    } cases[] = {
        {"blood pressure", SeriesKind::Line, {118, 141, 125}, false, false},
        {"weight beside empty bars", SeriesKind::Line, {197, 197.6, 196.2}, true, false},
        {"bars", SeriesKind::Bar, {40, 80}, false, true},
        {"small values stay above 0", SeriesKind::Line, {0.5, 3}, false, true},
        {"one value", SeriesKind::Line, {141}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart;
        Series& s = chart.addSeries(c.kind, QStringLiteral("Series1"));
        s.setMarksVisible(true);
        Pointer pointer = s.pointer();
        pointer.visible = true;
        s.setPointer(pointer);
        // Point i sits at x = i.
        for (size_t i = 0; i < c.values.size(); ++i)
            s.addXY(double(i), c.values[i]);
        // Exercise has no points and Medications only nulls at x 0 and 1; neither may pull the
        // value range toward 0.
        if (c.emptyBars) {
            chart.addSeries(SeriesKind::Bar, QStringLiteral("Exercise"));
            Series& nulls = chart.addSeries(SeriesKind::Bar, QStringLiteral("Medications"));
            nulls.addNullXY(0);
            nulls.addNullXY(1);
        }
        QImage image(500, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        const Layout layout = render(chart, painter, QRectF(0, 0, 500, 300));
        painter.end();
        const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
        // Maps a value to its pixel row on the plot: vMin lies on the plot's bottom edge and vMax
        // on its top edge.
        const auto py = [&](double v) {
            return layout.plot.bottom() - (v - layout.vMin) / (layout.vMax - layout.vMin) * layout.plot.height();
        };
        // The highest point lies at least 8 pixels below the plot's top.
        EXPECT_GE(py(*high) - layout.plot.top(), 8) << "top " << layout.vMax;
        if (c.fromZero) {
            EXPECT_EQ(layout.vMin, 0);
        } else {
            // The axis does not drop to 0: for blood pressure, whose lowest value is 118, vMin
            // must stay above 94.4.
            EXPECT_GT(layout.vMin, *low * 0.8);
            EXPECT_GE(layout.plot.bottom() - py(*low), 8) << "bottom " << layout.vMin;
        }
    }
}

TEST(ChartRenderer, ANegativeBarsCalloutStaysClearOfTheNamesOnTheLeft) {
    Chart chart;
    Series& s = chart.addSeries(SeriesKind::HorizBar, QStringLiteral("Other"));
    s.setMarksVisible(true);
    s.add(12.5, QStringLiteral("Water g"));
    s.add(-7.25, QStringLiteral("Pot Renal Acid Load"));
    s.add(3, QStringLiteral("Caffeine mg"));
    QImage image(360, 240, QImage::Format_ARGB32);
    QPainter painter(&image);
    const Layout layout = render(chart, painter, QRectF(0, 0, 360, 240));
    painter.end();
    // The x pixel where the -7.25 bar ends, scaled from the horizontal range the layout chose; if
    // hMin were -7.25 this would be the plot's left edge.
    const double barEnd = layout.plot.left() + (-7.25 - layout.hMin) / (layout.hMax - layout.hMin) * layout.plot.width();
    // At least 35 pixels must lie between the plot's left edge and the bar's end, as room for the
    // callout.
    EXPECT_GE(barEnd - layout.plot.left(), 35) << "the callout (\"-7.25\" in its box) fits left of the bar";
}

TEST(ChartRenderer, AnIncrementFarSmallerThanItsAxisIsThinnedOutAtOnce) {
    // A billion along the bottom in steps of a hundredth: the labels are thinned to a few, counted
    // rather than added up one hundredth at a time.
    Chart c;
    Series& s = c.addSeries(SeriesKind::Line, QStringLiteral("Series1"));
    s.addXY(0, 1);
    s.addXY(1e9, 2);
    Axis bottom = c.bottomAxis();
    // Spanning 1e9 in steps of 0.01 would make 1e11 steps if they were walked one by one.
    bottom.increment = 0.01;
    c.setBottomAxis(bottom);
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QElapsedTimer clock;
    clock.start();
    {
        QPainter p(&image);
        render(c, p, QRectF(0, 0, 600, 400));
    }
    EXPECT_LT(clock.elapsed(), 1000);
    // More than 100 pixels within 60 of black show the axis and its labels were drawn.
    EXPECT_GT(pixelsNear(image, QColor(0, 0, 0), 60), 100); // its axis and labels
}

// A line at 600 dots per inch, where a pen of 2 pixels is 12.5 wide, through turns of every
// sharpness (a turn back on itself too), a point repeated and a break where a value is missing:
// drawn as QPainter draws each run as one polyline, with square ends and bevelled joins, nothing
// standing out past a sharp turn and no seam where two pieces of the line meet.
TEST(ChartRenderer, ALinesJoinsAreThoseOfAPolylineAt600Dpi) {
    const std::vector<QPolygonF> runs = {
        QPolygonF({{10, 60}, {40, 10}, {48, 100}, {60, 20}, {90, 22}, {120, 24}, {120, 24}, {150, 80},
                   {152, 20}, {180, 70}, {130, 70}}),
        QPolygonF({{20, 130}, {60, 130}, {100, 130}, {110, 110}, {70, 112}}),
        QPolygonF({{170, 110}}),
    };
    // At a scale of 600 / 96 = 6.25, pen widths 2, 3 and 6 become 12.5, 18.75 and 37.5 pixels.
    for (const int width : {2, 3, 6}) {
        SCOPED_TRACE(width);
        const auto drawn = [&](bool asPolylines) {
            // 1250 x 950 holds the runs' farthest points, 180 and 130, once scaled: 1125 and
            // 812.5.
            QImage image(1250, 950, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(600.0 / 96, 600.0 / 96);
            painter.setPen(QPen(Qt::black, width));
            if (asPolylines)
                for (const QPolygonF& run : runs)
                    painter.drawPolyline(run);
            else
                drawPolylines(painter, runs);
            return image;
        };
        const QImage line = drawn(false), polyline = drawn(true);
        // Smoothed edges of pieces drawn one by one differ a little from those of one outline where
        // two pieces share a pixel; a piece standing out, or a seam, differs by a quarter of the ink.
        int inked = 0, apart = 0, mostApart = 0;
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < line.width(); ++x) {
                // Both images are compared pixel by pixel in grey.
                const int difference = std::abs(qGray(line.pixel(x, y)) - qGray(polyline.pixel(x, y)));
                mostApart = std::max(mostApart, difference);
                inked += qGray(polyline.pixel(x, y)) < 255;
                apart += difference > 25;
            }
        // 64 is about a quarter of 255.
        EXPECT_LT(mostApart, 64);
        // Fewer than one in a thousand inked pixels may differ by more than 25 grey levels.
        EXPECT_LT(apart, inked / 1000) << "of " << inked;
    }
}
