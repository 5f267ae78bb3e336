/*
 * Summarises one column's values in a single pass: add skips nulls, counts the rest and updates a
 * running sum or the best value so far, and result turns that state into the summary.
 */
#include "summary.h"
#include "platform/db/filter.h"

namespace grid {

void SummaryAccumulator::add(const QVariant& v) {
    if (v.isNull()) return;
    ++count_;
    switch (kind_) {
    case SummaryKind::Sum:
    case SummaryKind::Average:
        sum_ += v.toDouble();
        break;
    case SummaryKind::Min:
        if (best_.isNull() || db::compareValues(v, best_) < 0) best_ = v;
        break;
    case SummaryKind::Max:
        if (best_.isNull() || db::compareValues(v, best_) > 0) best_ = v;
        break;
    case SummaryKind::Count:
        break;
    }
}

QVariant SummaryAccumulator::result() const {
    switch (kind_) {
    case SummaryKind::Count:
        return count_;
    case SummaryKind::Sum:
        return sum_;
    case SummaryKind::Average:
        // No values give null rather than a division by zero; 2 and 5 give 7 / 2 = 3.5.
        return count_ ? QVariant(sum_ / count_) : QVariant();
    case SummaryKind::Min:
    case SummaryKind::Max:
        return best_;
    }
    return {};
}

QVariant computeSummary(SummaryKind kind, const std::vector<QVariant>& values) {
    SummaryAccumulator summary(kind);
    for (const QVariant& v : values)
        summary.add(v);
    return summary.result();
}

} // namespace grid
