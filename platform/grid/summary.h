#pragma once
#include <QString>
#include <QVariant>
#include <vector>

namespace grid {

enum class SummaryKind { Count, Sum, Min, Max, Average };

// A footer or group-footer summary of one column. The format is a number picture of Formats
// (quoted text allowed: "'Avg = '0.00"); empty: the column's own display format.
struct SummaryItem {
    QString column; // column name
    SummaryKind kind = SummaryKind::Sum;
    QString format;
};

// Null values are skipped: Count counts the values that are not null; Sum of nothing is 0;
// Min, Max and Average of nothing are null. Min and Max also order text and dates.
QVariant computeSummary(SummaryKind kind, const std::vector<QVariant>& values);

} // namespace grid
