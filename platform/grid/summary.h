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

// One summary gathered a value at a time, so that many summaries take one pass over the rows.
class SummaryAccumulator {
public:
    explicit SummaryAccumulator(SummaryKind kind = SummaryKind::Sum) : kind_(kind) {}
    void add(const QVariant& value);
    QVariant result() const;

private:
    SummaryKind kind_;
    int count_ = 0;
    double sum_ = 0;
    QVariant best_;
};

} // namespace grid
