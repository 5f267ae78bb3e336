#include "filter.h"
#include "error.h"
#include <QDateTime>

namespace db {

Filter Filter::where(const QString& column, Condition::Op op, const QVariantList& values, bool caseInsensitive) {
    Filter f;
    f.add(column, op, values, caseInsensitive);
    return f;
}

Filter& Filter::add(const QString& column, Condition::Op op, const QVariantList& values, bool caseInsensitive) {
    conditions.push_back(Condition{column, op, values, caseInsensitive});
    return *this;
}

namespace {

bool isNumeric(int type) {
    switch (type) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

bool isTemporal(int type) { return type == QMetaType::QDate || type == QMetaType::QDateTime; }

QDateTime asDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
    QDateTime dt = v.toDateTime();
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

template <typename T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

// SQL LIKE on one string: '%' any run, '_' one character.
bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs) {
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'_' || QStringView(text.mid(t, 1)).compare(pattern.mid(p, 1), cs) == 0)) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%') ++p;
    return p == pattern.size();
}

bool test(const Condition& c, const QVariant& v) {
    using Op = Condition::Op;
    auto arg = [&](int i) { return i < c.values.size() ? c.values[i] : QVariant(); };
    auto compare = [&](const QVariant& other) { return compareValues(v, other, c.caseInsensitive); };
    const auto cs = c.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (c.op) {
    case Op::IsNull: return !v.isValid();
    case Op::IsNotNull: return v.isValid();
    default: break;
    }
    if (!v.isValid()) return false; // as in SQL: a comparison with null holds for no value
    switch (c.op) {
    case Op::Equal: return compare(arg(0)) == 0;
    case Op::NotEqual: return compare(arg(0)) != 0;
    case Op::Less: return compare(arg(0)) < 0;
    case Op::LessEqual: return compare(arg(0)) <= 0;
    case Op::Greater: return compare(arg(0)) > 0;
    case Op::GreaterEqual: return compare(arg(0)) >= 0;
    case Op::Like: return likeMatch(v.toString(), arg(0).toString(), cs);
    case Op::NotLike: return !likeMatch(v.toString(), arg(0).toString(), cs);
    case Op::Between: return compare(arg(0)) >= 0 && compare(arg(1)) <= 0;
    case Op::NotBetween: return !(compare(arg(0)) >= 0 && compare(arg(1)) <= 0);
    case Op::In:
    case Op::NotIn: {
        bool found = false;
        for (const QVariant& x : c.values)
            if (compare(x) == 0) found = true;
        return c.op == Op::In ? found : !found;
    }
    default: return false;
    }
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive) {
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (isNumeric(ta) && isNumeric(tb)) {
        if (ta != QMetaType::Double && tb != QMetaType::Double && ta != QMetaType::Float && tb != QMetaType::Float)
            return cmp(a.toLongLong(), b.toLongLong());
        return cmp(a.toDouble(), b.toDouble());
    }
    if (isTemporal(ta) && isTemporal(tb)) return cmp(asDateTime(a), asDateTime(b));
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) return cmp(a.toByteArray(), b.toByteArray());
    if (isNumeric(ta) != isNumeric(tb)) {
        // A number against text that reads as a number compares as numbers.
        bool ok = false;
        double other = (isNumeric(ta) ? b : a).toString().toDouble(&ok);
        if (ok) {
            double mine = (isNumeric(ta) ? a : b).toDouble();
            return isNumeric(ta) ? cmp(mine, other) : cmp(other, mine);
        }
    }
    const int r = a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool evaluate(const Filter& filter, const std::function<QVariant(const QString&)>& valueOf) {
    const bool isAnd = filter.join == Filter::Join::And;
    bool result = isAnd;
    bool any = false;
    auto combine = [&](bool r) {
        any = true;
        result = isAnd ? (result && r) : (result || r);
    };
    for (const Condition& c : filter.conditions) combine(test(c, valueOf(c.column)));
    for (const Filter& g : filter.groups) combine(evaluate(g, valueOf));
    if (!any) result = true;
    return filter.negate ? !result : result;
}

namespace {

QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(u',');
}

// A LIKE pattern as a case-sensitive GLOB pattern ('%' -> '*', '_' -> '?').
QString likeToGlob(const QString& like) {
    QString g;
    for (QChar ch : like) {
        if (ch == u'%') g += u'*';
        else if (ch == u'_') g += u'?';
        else if (ch == u'*' || ch == u'?' || ch == u'[') g += u'[' + QString(ch) + u']';
        else g += ch;
    }
    return g;
}

QString conditionSql(const Condition& c, const std::function<QString(const QString&)>& columnSql,
                     QVariantList& binds) {
    using Op = Condition::Op;
    const QString col = columnSql(c.column);
    const QString coll = c.caseInsensitive ? QStringLiteral(" COLLATE NOCASE") : QString();
    auto need = [&](int n) {
        if (c.values.size() < n) throw Error(QStringLiteral("Filter on '%1' is missing a value").arg(c.column));
    };
    auto binary = [&](const char* op) {
        need(1);
        binds << c.values[0];
        return QStringLiteral("%1 %2 ?%3").arg(col, QLatin1String(op), coll);
    };
    switch (c.op) {
    case Op::Equal: return binary("=");
    case Op::NotEqual: return binary("<>");
    case Op::Less: return binary("<");
    case Op::LessEqual: return binary("<=");
    case Op::Greater: return binary(">");
    case Op::GreaterEqual: return binary(">=");
    case Op::Like:
    case Op::NotLike: {
        need(1);
        const QString neg = c.op == Op::NotLike ? QStringLiteral("NOT ") : QString();
        if (c.caseInsensitive) {
            binds << c.values[0].toString();
            return QStringLiteral("%1 %2LIKE ?").arg(col, neg);
        }
        binds << likeToGlob(c.values[0].toString());
        return QStringLiteral("%1 %2GLOB ?").arg(col, neg);
    }
    case Op::Between:
    case Op::NotBetween:
        need(2);
        binds << c.values[0] << c.values[1];
        return QStringLiteral("%1%2 %3BETWEEN ? AND ?")
            .arg(col, coll, c.op == Op::NotBetween ? QStringLiteral("NOT ") : QString());
    case Op::In:
    case Op::NotIn:
        if (c.values.isEmpty()) return c.op == Op::In ? QStringLiteral("0") : QStringLiteral("1");
        binds << c.values;
        return QStringLiteral("%1%2 %3IN (%4)")
            .arg(col, coll, c.op == Op::NotIn ? QStringLiteral("NOT ") : QString(), placeholders(int(c.values.size())));
    case Op::IsNull: return col + QStringLiteral(" IS NULL");
    case Op::IsNotNull: return col + QStringLiteral(" IS NOT NULL");
    }
    return QStringLiteral("1");
}

} // namespace

QString toSql(const Filter& filter, const std::function<QString(const QString&)>& columnSql, QVariantList& binds) {
    QStringList parts;
    for (const Condition& c : filter.conditions) parts << conditionSql(c, columnSql, binds);
    for (const Filter& g : filter.groups)
        if (!g.isEmpty()) parts << toSql(g, columnSql, binds);
    QString sql = parts.isEmpty() ? QStringLiteral("1")
                                  : parts.join(filter.join == Filter::Join::And ? u" AND " : u" OR ");
    sql = u'(' + sql + u')';
    return filter.negate ? QStringLiteral("NOT ") + sql : sql;
}

QString toSql(const Sort& sort, const std::function<QString(const QString&)>& columnSql) {
    QStringList parts;
    for (const SortKey& k : sort) parts << columnSql(k.column) + (k.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.join(QStringLiteral(", "));
}

} // namespace db
