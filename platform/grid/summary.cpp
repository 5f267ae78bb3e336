#include "summary.h"
#include "platform/db/filter.h"

namespace grid {

QVariant computeSummary(SummaryKind kind, const std::vector<QVariant>& values) {
    int count = 0;
    double sum = 0;
    QVariant best;
    for (const QVariant& v : values) {
        if (v.isNull()) continue;
        ++count;
        switch (kind) {
        case SummaryKind::Sum:
        case SummaryKind::Average:
            sum += v.toDouble();
            break;
        case SummaryKind::Min:
            if (best.isNull() || db::compareValues(v, best) < 0) best = v;
            break;
        case SummaryKind::Max:
            if (best.isNull() || db::compareValues(v, best) > 0) best = v;
            break;
        case SummaryKind::Count:
            break;
        }
    }
    switch (kind) {
    case SummaryKind::Count:
        return count;
    case SummaryKind::Sum:
        return sum;
    case SummaryKind::Average:
        return count ? QVariant(sum / count) : QVariant();
    case SummaryKind::Min:
    case SummaryKind::Max:
        return best;
    }
    return {};
}

} // namespace grid
