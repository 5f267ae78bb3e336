/*
 * Stores chart set-ups as rows of a table and reads them back: text and flag columns, three
 * nutrient and three vitalog pickers, a version stamp and the chart's definition. Both
 * readChartSetup and writeQuickChart go through the same member-pointer tables, so a column added
 * there is read and written alike. quickChartReads tests a row's definition against the series
 * count its version implies, and upgradeQuickChart brings an older-layout chart to the current one
 * by appending series and exchanging positions.
 */
#include "tracker/quick_charts.h"

#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/db/dataset.h"
#include "platform/db/row_write.h"
#include "platform/db/table.h"
#include "tracker/tracker_chart.h"

#include <algorithm>

namespace pelmo::tracker {

namespace {

// Entry i pairs with ChartSetup::nutrients[i] and vitalog[i]; the loops below assume three
// entries.
const char* const NutrientColumns[] = {"Nutrient1", "Nutrient2", "Nutrient3"};
const char* const VitalogColumns[] = {"VLG1", "VLG2", "VLG3"};

// The set-up's other columns, each with the member it keeps: read and written through these alone.
struct TextColumn {
    const char* column;
    QString ChartSetup::*member;
};
const TextColumn TextColumns[] = {
    {"DateType", &ChartSetup::dateType},         {"BloodPress", &ChartSetup::bloodPress},
    {"Cholesterol", &ChartSetup::cholesterol},   {"Measurements", &ChartSetup::measurements},
    {"Exercise", &ChartSetup::exercise},         {"Medications", &ChartSetup::medications},
};
struct FlagColumn {
    const char* column;
    bool ChartSetup::*member;
};
const FlagColumn FlagColumns[] = {
    {"GlucoseChecked", &ChartSetup::glucose},       {"KetosisChecked", &ChartSetup::ketosis},
    {"GoalWeightChecked", &ChartSetup::goalWeight}, {"WeightChecked", &ChartSetup::weight},
    {"NutTotals", &ChartSetup::nutrientTotals},     {"VLGTotals", &ChartSetup::vitalogTotals},
    {"GoalTotals", &ChartSetup::goals},
};

} // namespace

// Parses into a throwaway chart only to learn whether it parses; any FileVersion other than
// exactly QuickChartVersion is tried against the older 30-series layout.
bool quickChartReads(const db::DataSet& row) {
    const QByteArray definition = row.fieldByName(QStringLiteral("SaveChart")).asString().toUtf8();
    // An empty definition counts as readable, so a set-up saved without a chart never fails this
    // test.
    if (definition.isEmpty()) return true;
    const bool current = row.fieldByName(QStringLiteral("FileVersion")).asString() == QuickChartVersion;
    chart::Chart read;
    return readTrackerChart(definition, read, current ? TrackerSeriesCount : OlderQuickChartSeries);
}

ChartSetup readChartSetup(const db::DataSet& row) {
    const auto field = [&row](const char* column) -> const db::Field& {
        return row.fieldByName(QString::fromLatin1(column));
    };
    ChartSetup s;
    for (const TextColumn& c : TextColumns)
        s.*c.member = field(c.column).asString();
    for (const FlagColumn& c : FlagColumns)
        s.*c.member = field(c.column).asBoolean();
    for (size_t i = 0; i < 3; ++i) {
        s.nutrients[i] = field(NutrientColumns[i]).asString();
        s.vitalog[i] = field(VitalogColumns[i]).asString();
    }
    return s;
}

void writeQuickChart(db::Table& t, const ChartSetup& s, const chart::Chart& chart) {
    const auto set = [&t](const char* column, const QVariant& value) {
        t.fieldByName(QString::fromLatin1(column)).setValue(value);
    };
    // All setting happens inside the callback, so writeRow decides when the row is posted; the
    // version stamp set here makes a later quickChartReads use the current series count.
    db::writeRow(t, [&] {
        for (const TextColumn& c : TextColumns)
            set(c.column, s.*c.member);
        for (const FlagColumn& c : FlagColumns)
            set(c.column, s.*c.member);
        for (size_t i = 0; i < 3; ++i) {
            set(NutrientColumns[i], s.nutrients[i]);
            set(VitalogColumns[i], s.vitalog[i]);
        }
        set("FileVersion", QuickChartVersion);
        set("SaveChart", QString::fromUtf8(chart::writeChartDefinition(chart)));
    });
}

// An empty name returns false without calling locate, leaving the cursor where it was.
bool findQuickChart(db::Table& t, const QString& name) {
    return !name.isEmpty() && t.locate(QStringLiteral("ChartName"), name, db::LocateOption::CaseInsensitive);
}

// Duplicate names are kept, and "None" is sorted in with the rest rather than held first; the
// stable sort keeps names equal ignoring case in table order.
QStringList quickChartNames(db::Table& t) {
    QStringList names{QStringLiteral("None")};
    {
        const db::ControlsGuard still(t);
        for (t.first(); !t.eof(); t.next())
            names << t.fieldByName(QStringLiteral("ChartName")).asString();
        t.first();
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

namespace {

// The pen carries only the width, with a default QColor; points show in the given style at
// vertical size 2, and marks are hidden.
chart::Series& appendLine(chart::Chart& c, const char* name, const QString& title, QColor colour, int width,
                          chart::PointStyle style) {
    chart::Series& s = c.addSeries(chart::SeriesKind::Line, QString::fromLatin1(name));
    s.setTitle(title);
    s.setColour(colour);
    s.setLinePen({QColor(), width, true});
    chart::Pointer pointer;
    pointer.visible = true;
    pointer.style = style;
    pointer.vertSize = 2;
    s.setPointer(pointer);
    s.setMarksVisible(false);
    return s;
}

} // namespace

void upgradeQuickChart(chart::Chart& c, bool english) {
    constexpr int RightWrist = 16;
    appendLine(c, "Series15", english ? QStringLiteral("Right Wrist in") : QStringLiteral("Right Wrist cm"),
               QColor(0x00, 0x00, 0xFF), 1, chart::PointStyle::Square);
    // The new series starts last, at 30 for a 30-series chart; exchanging downward walks it to 16
    // and moves the old 16 onward up by one.
    for (int i = c.seriesCount() - 1; i > RightWrist; --i)
        c.exchangeSeries(i, i - 1);
    appendLine(c, "Series5", QStringLiteral("Nutr Goal 1"), QColor(0x00, 0x00, 0xFF), 3, chart::PointStyle::Square);
    appendLine(c, "Series13", QStringLiteral("Nutr Goal 2"), QColor(0xFF, 0x00, 0x00), 3, chart::PointStyle::Circle);
    appendLine(c, "Series14", QStringLiteral("Nutr Goal 3"), QColor(0x00, 0xFF, 0x00), 3,
               chart::PointStyle::Triangle);
    // The user's own series sat at 31 up to the new ones: each pass moves the one at 31 to the end.
    constexpr int FirstGoal = 31;
    const int count = c.seriesCount();
    // With one user series at 31 and the goals at 32 to 34, one pass exchanges 31/32, 32/33 and
    // 33/34, leaving the goals at 31 to 33 and the user series at 34; further passes keep the user
    // series in order.
    for (int pass = 0; pass < count - TrackerSeriesCount; ++pass)
        for (int j = FirstGoal; j <= count - 2; ++j)
            c.exchangeSeries(j, j + 1);
}

} // namespace pelmo::tracker
