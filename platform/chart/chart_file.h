// Chart files: a chart's design (settings and series settings, no points, no zoom) as versioned
// text, written to and read from a file or a byte buffer (a memo column).
#pragma once

#include <QByteArray>
#include <QString>

namespace chart {

class Chart;

inline constexpr int kChartFileVersion = 1;

QByteArray writeChartDefinition(const Chart& chart);

// Replaces the design of `chart` (its series too) only when the whole text reads; otherwise the
// chart stays as it was and `error` says what is wrong. The points of the old series are gone
// after a successful read.
bool readChartDefinition(const QByteArray& text, Chart& chart, QString* error = nullptr);

bool saveChartFile(const Chart& chart, const QString& path, QString* error = nullptr);
bool loadChartFile(Chart& chart, const QString& path, QString* error = nullptr);

} // namespace chart
