/*
 * Decides whether a record matches a Filter in two ways: evaluate() tests values in memory, and
 * toSql() turns the same filter into a parenthesised SQL condition whose values are appended to a
 * shared bind list in the order of their placeholders. In memory, compareValues() orders values of
 * mixed types, and likeMatch() runs LIKE patterns. compareText() orders text by code point, as the
 * bytes of UTF-8 do. Conditions and nested groups combine by the filter's join, and then its
 * negate flag applies.
 */
#include "filter.h"
#include "error.h"
#include "sqlite_file.h"
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace db {

Filter Filter::where(const QString& column, Condition::Op op, const QVariantList& values, bool caseInsensitive) {
    Filter f;
    f.add(column, op, values, caseInsensitive);
    return f;
}

// Nothing checks the number of values here: toSql throws on a missing one, while test reads it as
// null.
Filter& Filter::add(const QString& column, Condition::Op op, const QVariantList& values, bool caseInsensitive) {
    conditions.push_back(Condition{column, op, values, caseInsensitive});
    return *this;
}

namespace {

// Bool counts as a number, so true compares as 1 against numbers and numeric text.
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

// A date or a naive date and time as (day, milliseconds): cheap to compare, as sorting needs.
std::pair<qint64, int> dayAndTime(const QVariant& v) {
    // A date is taken as midnight of its day, so it equals a date and time at 00:00 of that day.
    if (v.typeId() == QMetaType::QDate) return {v.toDate().toJulianDay(), 0};
    const QDateTime dt = v.toDateTime();
    return {dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay()};
}

template <typename T> int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

// One character at i (a surrogate pair is one), and its length in code units.
char32_t characterAt(QStringView s, qsizetype i, qsizetype& length) {
    // A lone surrogate is returned as its own unit, with length 1.
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    length = 1;
    return c.unicode();
}

// UTF-16 code units in code point order: the surrogates above everything else of the BMP.
char16_t codePointOrder(char16_t u) {
    // For example 0xD800 becomes 0xF800 and 0xE000 becomes 0xD800, so surrogates (0xF800 to 0xFFFF
    // after the shift) sort above 0xE000 to 0xFFFF (0xD800 to 0xF7FF).
    if (u >= 0xD800 && u <= 0xDFFF) return char16_t(u + 0x2000);
    if (u >= 0xE000) return char16_t(u - 0x800);
    return u;
}

bool test(const Condition& c, const QVariant& v) {
    using Op = Condition::Op;
    // A missing value reads as null, which compareValues orders below every value: Greater then
    // holds and Equal fails.
    auto arg = [&](int i) { return i < c.values.size() ? c.values[i] : QVariant(); };
    auto compare = [&](const QVariant& other) { return compareValues(v, other, c.caseInsensitive); };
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
    case Op::Like: return likeMatch(likeText(v), arg(0).toString(), c.caseInsensitive);
    case Op::NotLike: return !likeMatch(likeText(v), arg(0).toString(), c.caseInsensitive);
    // Both ends are included, so a low bound above the high one matches nothing.
    case Op::Between: return compare(arg(0)) >= 0 && compare(arg(1)) <= 0;
    case Op::NotBetween: return !(compare(arg(0)) >= 0 && compare(arg(1)) <= 0);
    case Op::In:
    case Op::NotIn: {
        bool found = false;
        // With an empty list, In fails and NotIn holds, as the constants conditionSql writes for
        // it.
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
    // Null sorts first, and two nulls compare equal, which a sort needs.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (isNumeric(ta) && isNumeric(tb)) {
        // Whole numbers compare as 64-bit integers: as doubles, 9007199254740993 and
        // 9007199254740992 would be equal.
        if (ta != QMetaType::Double && tb != QMetaType::Double && ta != QMetaType::Float && tb != QMetaType::Float)
            return cmp(a.toLongLong(), b.toLongLong());
        return compareNumbers(a.toDouble(), b.toDouble());
    }
    if (isTemporal(ta) && isTemporal(tb)) return cmp(dayAndTime(a), dayAndTime(b));
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) return cmp(a.toByteArray(), b.toByteArray());
    // For example 5 against "12" reads the text as 12 and gives -1. Text that does not read as a
    // number falls through to comparing both as text.
    if (isNumeric(ta) != isNumeric(tb)) {
        // A number against text that reads as a number compares as numbers.
        bool ok = false;
        double other = (isNumeric(ta) ? b : a).toString().toDouble(&ok);
        if (ok) {
            double mine = (isNumeric(ta) ? a : b).toDouble();
            // The arguments keep their order, so the sign still means a against b.
            return isNumeric(ta) ? compareNumbers(mine, other) : compareNumbers(other, mine);
        }
    }
    return compareText(a.toString(), b.toString(), caseInsensitive);
}

int compareNumbers(double a, double b) {
    const bool an = std::isnan(a), bn = std::isnan(b);
    // NaN sorts above every number, and two NaNs are equal.
    if (an || bn) return an == bn ? 0 : (an ? 1 : -1);
    return cmp(a, b);
}

int compareText(QStringView a, QStringView b, bool caseInsensitive) {
    if (caseInsensitive) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return codePointOrder(a[i].unicode()) < codePointOrder(b[i].unicode()) ? -1 : 1;
    return cmp(a.size(), b.size());
}

bool likeMatch(QStringView text, QStringView pattern, bool caseInsensitive) {
    const auto fold = [caseInsensitive](char32_t c) { return caseInsensitive ? QChar::toCaseFolded(c) : c; };
    // Greedy with one way back: to just after the last '%', one character further into the text.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        qsizetype tl = 1, pl = 1;
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = ++p;
            starT = t;
            continue;
        }
        const char32_t tc = characterAt(text, t, tl);
        if (p < pattern.size()) {
            const char32_t pc = characterAt(pattern, p, pl);
            // '_' takes one whole character, a surrogate pair included.
            if (pc == U'_' || fold(pc) == fold(tc)) {
                p += pl;
                t += tl;
                continue;
            }
        }
        if (starP < 0) return false;
        p = starP;
        // Advancing by the character's length keeps every retry on a character boundary.
        characterAt(text, starT, tl);
        t = starT += tl;
    }
    // A pattern ending in '%' matches an empty rest of text.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

QString likeText(const QVariant& value) {
    switch (value.typeId()) {
    // Numbers and bools become the text a LIKE sees, for example true as "1" and 0.1 as "0.1"
    // rather than a longer expansion.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate: return dateText(value.toDate());
    case QMetaType::QDateTime: return dateTimeText(value.toDateTime());
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: return value.toString();
    }
}

bool evaluate(const Filter& filter, const std::function<QVariant(const QString&)>& valueOf) {
    const bool isAnd = filter.join == Filter::Join::And;
    // And starts from true and Or from false, so each result folds in unchanged.
    bool result = isAnd;
    bool any = false;
    auto combine = [&](bool r) {
        any = true;
        result = isAnd ? (result && r) : (result || r);
    };
    // There is no early exit: valueOf is asked for the column of every condition.
    for (const Condition& c : filter.conditions) combine(test(c, valueOf(c.column)));
    for (const Filter& g : filter.groups) combine(evaluate(g, valueOf));
    // A filter with no conditions and no groups matches everything before negate, as toSql's "(1)"
    // does.
    if (!any) result = true;
    return filter.negate ? !result : result;
}

namespace {

QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(u',');
}

QString conditionSql(const Condition& c, const std::function<QString(const QString&)>& columnSql,
                     QVariantList& binds) {
    using Op = Condition::Op;
    const QString col = columnSql(c.column);
    const QString coll = c.caseInsensitive ? QStringLiteral(" COLLATE unicode_nocase") : QString();
    // Throws db::Error naming the column when an operator is given fewer values than it needs.
    auto need = [&](int n) {
        if (c.values.size() < n) throw Error(QStringLiteral("Filter on '%1' is missing a value").arg(c.column));
    };
    auto binary = [&](const char* op) {
        need(1);
        binds << c.values[0];
        // For example a case-insensitive Equal on x gives "x = ? COLLATE unicode_nocase".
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
        // SQLite's own LIKE folds ASCII letters only and caps the pattern's length, and GLOB
        // stops at a NUL: the pattern goes to the same match the rows in memory use.
        binds << c.values[0].toString();
        return QStringLiteral("%1unicode_like(%2, ?, %3)")
            .arg(c.op == Op::NotLike ? QStringLiteral("NOT ") : QString(), col,
                 c.caseInsensitive ? QStringLiteral("1") : QStringLiteral("0"));
    }
    case Op::Between:
    case Op::NotBetween:
        need(2);
        binds << c.values[0] << c.values[1];
        // For example "x COLLATE unicode_nocase NOT BETWEEN ? AND ?", with the low value bound
        // first.
        return QStringLiteral("%1%2 %3BETWEEN ? AND ?")
            .arg(col, coll, c.op == Op::NotBetween ? QStringLiteral("NOT ") : QString());
    case Op::In:
    case Op::NotIn:
        if (c.values.isEmpty()) return c.op == Op::In ? QStringLiteral("0") : QStringLiteral("1");
        // Every value gets one placeholder, in list order.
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
    // The parentheses keep a nested group's join intact when it is joined into its parent.
    sql = u'(' + sql + u')';
    return filter.negate ? QStringLiteral("NOT ") + sql : sql;
}

QString toSql(const Sort& sort, const std::function<QString(const QString&)>& columnSql) {
    QStringList parts;
    // An empty sort gives an empty string.
    for (const SortKey& k : sort) parts << columnSql(k.column) + (k.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.join(QStringLiteral(", "));
}

} // namespace db
