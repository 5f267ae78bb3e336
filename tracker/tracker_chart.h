// The Progress Tracker's chart Chart1: its factory design of 34 series, each at a fixed index and
// reserved for one quantity, and the chart file that keeps the user's changes to it.
#pragma once

#include <QString>

namespace chart {
class Chart;
}

namespace pelmo::tracker {

inline constexpr int TrackerSeriesCount = 34;

// The chart as the factory made it: settings and the 34 series, without points.
void designTrackerChart(chart::Chart& chart);

// Takes the chart file into `chart` only when it reads whole and holds at least the 34 series of
// the design (index-addressed series would be out of range otherwise); otherwise "Could not load
// Chart1 from " + path is shown and the chart stays as it was.
bool loadTrackerChart(chart::Chart& chart, const QString& path);

} // namespace pelmo::tracker
