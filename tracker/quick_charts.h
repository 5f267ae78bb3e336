// Quick charts: named set-ups of the tracker chart (the span type, every picker and check box of
// the chart tab and the chart's definition) kept as rows of QuickChart and shared by all people.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace chart {
class Chart;
}
namespace db {
class DataSet;
class Table;
} // namespace db

namespace pelmo::tracker {

// Every row this version writes carries it; rows without it hold the older 30-series layout.
inline const QString QuickChartVersion = QStringLiteral("version 14");
inline constexpr int OlderQuickChartSeries = 30;

// The chart tab's selections as a quick chart stores them.
struct ChartSetup {
    QString dateType;
    QString bloodPress, cholesterol, measurements, exercise;
    bool glucose = false, ketosis = false, weight = false, goalWeight = false;
    std::array<QString, 3> nutrients;
    QString medications;
    std::array<QString, 3> vitalog;
    bool nutrientTotals = false, vitalogTotals = false, goals = false;
};

ChartSetup readChartSetup(const db::DataSet& row);

// What applying a quick chart says when its chart definition does not read.
inline const QString ChartNotLoaded = QStringLiteral("There was an error trying to load the chart.");
// Whether the row's chart definition reads as applying it reads it: empty, or a chart of the layout
// the row's FileVersion names.
bool quickChartReads(const db::DataSet& row);
// Writes the set-up, "version 14" and the chart's definition (without points) into the current
// row, which is being inserted or edited, and posts it; a failed post cancels the row and the error
// goes on.
void writeQuickChart(db::Table& quickCharts, const ChartSetup& setup, const chart::Chart& chart);

// Moves to the quick chart of that name, ignoring case.
bool findQuickChart(db::Table& quickCharts, const QString& name);
// "None" and every name, sorted alphabetically.
QStringList quickChartNames(db::Table& quickCharts);

// Brings a definition of the older layout to the current one: "Right Wrist" at 16, the three goal
// series at 31 to 33, and the user's own series after them in their order.
void upgradeQuickChart(chart::Chart& chart, bool english);

} // namespace pelmo::tracker
