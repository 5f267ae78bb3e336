/*
 * Tests the text form of a chart definition. writeChartDefinition and readChartDefinition should
 * round-trip the whole design but drop every point. An older file missing some keys should read
 * with defaults. Any damaged text should fail with an error and leave the chart as it was.
 * saveChartFile and loadChartFile should report missing or unwritable paths. customised moves
 * every setting off its default, so a round trip that lost any one of them would fail sameDesign.
 */
#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace chart;

namespace {

// A chart with every setting away from its default, and points that a file must not keep.
Chart customised() {
    Chart c;
    c.setName(QStringLiteral("Chart1"));
    Title t;
    // Title lines with "=", a backslash, a line break and an empty middle line check that awkward
    // text and empty lines survive the trip.
    t.text = QStringList{QStringLiteral("Line = one \\ with\nbreak"), QString(), QStringLiteral("three")};
    t.visible = true;
    t.font = QFont(QStringLiteral("Lucida Bright"));
    t.font.setPixelSize(16);
    t.colour = QColor(255, 0, 0);
    t.customPosition = true;
    t.position = QPointF(8, 4.5);
    c.setTitle(t);
    c.setLegend({true, LegendPosition::Bottom, true});
    Axis bottom;
    bottom.automatic = false;
    // Fractional bounds and an increment of 1/24 check that axis numbers are written without loss.
    bottom.minimum = 2454526.0;
    bottom.maximum = 2454556.999305556;
    bottom.increment = 1.0 / 24;
    bottom.dateTime = true;
    bottom.dateTimeFormat = QStringLiteral("hh:mm ampm");
    bottom.labels = AxisLabels::Values;
    bottom.labelAngle = 90;
    bottom.grid = false;
    bottom.title = QStringLiteral("Date");
    c.setBottomAxis(bottom);
    Axis left;
    left.visible = false;
    left.labelsVisible = false;
    left.valueFormat = QStringLiteral("0.##");
    c.setLeftAxis(left);
    c.setBackColour(QColor(1, 2, 3));
    c.setBackWallColour(QColor(0x40, 0x00, 0x40));
    c.setGradient({true, QColor(0xC0, 0xC0, 0xC0), QColor(Qt::white), QColor(0xE0, 0xE0, 0xE0)});
    c.setFrameVisible(false);
    c.setZoomPen({QColor(Qt::black), 2, true});
    c.setPrintMargins({15, 31, 15, 31});

    Series& line = c.addSeries(SeriesKind::Line, QStringLiteral("Series29"));
    line.setTitle(QStringLiteral("Actual Weight"));
    line.setColour(QColor(0xFF, 0x80, 0x40));
    line.setPointer({true, PointStyle::DiagonalCross, 2, 2});
    line.setLinePen({QColor(0, 255, 0), 4, true});
    // Marks carry both a value format and a percent format.
    line.setMarks({true, MarksStyle::LabelPercent, QStringLiteral("#,##0.##"), QStringLiteral("0 %")});
    // One point that the written definition must leave out.
    line.addXY(2454530.5, 180, QStringLiteral("a"));
    Series& base = c.addSeries(SeriesKind::Line, QStringLiteral("Series11"));
    // An inactive series hidden from the legend checks that both flags are stored.
    base.setActive(false);
    base.setShowInLegend(false);
    Series& bar = c.addSeries(SeriesKind::Bar, QStringLiteral("Series12"));
    bar.setBarWidthPercent(1);
    Series& gauge = c.addSeries(SeriesKind::Gauge, QStringLiteral("Series2"));
    gauge.setGauge({0, 50, 360, 270, 11, false});
    c.addSeries(SeriesKind::Pie, QStringLiteral("PieSeries2"));
    // Series of several further kinds, one with a point, so each kind's name is written and read
    // back.
    c.addSeries(SeriesKind::HorizBar, QStringLiteral("HorizBarSeries1")).add(3, QStringLiteral("x"));
    c.addSeries(SeriesKind::FastLine, QStringLiteral("Series30"));
    return c;
}

} // namespace

TEST(ChartFile, DesignRoundTripsWithoutPoints) {
    const Chart original = customised();
    Chart loaded;
    // The target starts with a series of its own; exactly seven afterwards shows that reading
    // replaces the series rather than adding to them.
    loaded.addSeries(SeriesKind::Bar, QStringLiteral("Old"));
    QString error;
    ASSERT_TRUE(readChartDefinition(writeChartDefinition(original), loaded, &error)) << error.toStdString();
    EXPECT_TRUE(loaded.sameDesign(original));
    ASSERT_EQ(loaded.seriesCount(), 7);
    // No series gets any points from the definition.
    for (int i = 0; i < loaded.seriesCount(); ++i)
        EXPECT_EQ(loaded.series(i).count(), 0);
    EXPECT_EQ(loaded.title().text[0], QStringLiteral("Line = one \\ with\nbreak"));

    // The same through a file under the name the totals graph uses.
    QTemporaryDir dir;
    // The same round trip goes through a real file with the ".tee" suffix.
    const QString path = dir.filePath(QStringLiteral("pmTotalChrt1146.tee"));
    ASSERT_TRUE(saveChartFile(original, path, &error)) << error.toStdString();
    Chart fromFile;
    ASSERT_TRUE(loadChartFile(fromFile, path, &error)) << error.toStdString();
    EXPECT_TRUE(fromFile.sameDesign(original));
}

TEST(ChartFile, AnOlderFileWithoutSomeKeysReadsWithDefaults) {
    // The least file: header, version, a chart with a name, and one series with only a kind and a
    // colour.
    const QByteArray text = "Pelmo chart definition\nversion=1\n[chart]\nname=Chart3\n"
                            "[series]\nkind=horizontal bar\ncolour=#ff0000ff\n[end]\n";
    Chart c;
    ASSERT_TRUE(readChartDefinition(text, c));
    EXPECT_EQ(c.name(), QStringLiteral("Chart3"));
    ASSERT_EQ(c.seriesCount(), 1);
    EXPECT_EQ(c.series(0).kind(), SeriesKind::HorizBar);
    // "#ff0000ff" reads as blue (0, 0, 255), so the alpha byte comes first, then red, green and
    // blue.
    EXPECT_EQ(c.series(0).colour(), QColor(0, 0, 255));
    // Every other series setting equals a default series' own.
    EXPECT_TRUE(c.series(0).sameDesign([] {
        Series s(SeriesKind::HorizBar);
        s.setColour(QColor(0, 0, 255));
        return s;
    }()));
}

TEST(ChartFile, ADamagedDefinitionLeavesTheChartAsItWas) {
    const QByteArray good = writeChartDefinition(customised());
    // The cases cover a foreign header, a newer or unreadable version, a cut-off text, a bad value
    // of each type, a stray line, an unknown section, a series before the chart and text after
    // [end]. The colour case matches the line series' (0xFF, 0x80, 0x40) written as "#ffff8040".
    // The bar width case includes the newline, so only that exact value is replaced.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"another format", "TPF0\x0bTChart"},
        {"newer version", QByteArray(good).replace("version=1", "version=7")},
        {"damaged version", QByteArray(good).replace("version=1", "version=x")},
        {"cut short", good.left(good.size() / 2)},
        {"bad colour", QByteArray(good).replace("colour=#ffff8040", "colour=#zz")},
        {"bad kind", QByteArray(good).replace("kind=gauge", "kind=radar")},
        {"bad bool", QByteArray(good).replace("frame.visible=false", "frame.visible=maybe")},
        {"bad number", QByteArray(good).replace("bar_width_percent=1\n", "bar_width_percent=wide\n")},
        {"line without key", QByteArray(good).replace("[end]", "garbage\n[end]")},
        {"unknown section", QByteArray(good).replace("[end]", "[points]\n[end]")},
        {"series before chart", "Pelmo chart definition\nversion=1\n[series]\nkind=bar\n[chart]\n[end]\n"},
        {"title line count", QByteArray(good).replace("title.lines=3", "title.lines=-4")},
        {"text after the end", good + "[series]\n"},
    };
    // Each failed read must leave the chart's design and its one point as they were: a read either
    // applies fully or not at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Chart chart;
        chart.setName(QStringLiteral("Built in"));
        chart.addSeries(SeriesKind::HorizBar, QStringLiteral("Series1")).add(5, QStringLiteral("kept"));
        const Chart before = chart;
        QString error;
        EXPECT_FALSE(readChartDefinition(c.text, chart, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(chart.sameDesign(before));
        EXPECT_EQ(chart.series(0).count(), 1);
    }
}

TEST(ChartFile, MissingOrUnwritableFiles) {
    QTemporaryDir dir;
    Chart c = customised();
    QString error;
    // A missing file fails with a message and leaves the chart unchanged.
    EXPECT_FALSE(loadChartFile(c, dir.filePath(QStringLiteral("absent.tee")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(c.sameDesign(customised()));
    error.clear();
    // A save into a folder that does not exist fails with a message.
    EXPECT_FALSE(saveChartFile(c, dir.filePath(QStringLiteral("no/such/folder/x.tee")), &error));
    EXPECT_FALSE(error.isEmpty());
}
