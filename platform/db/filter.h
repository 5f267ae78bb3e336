#pragma once
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

namespace db {

// Filters and sorts are data, never SQL text: grids, saved filter files and code build them,
// and each data set compiles them with its own schema's column names and bound values.
struct Condition {
    enum class Op {
        Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
        Like, NotLike,       // '%' any run, '_' one character
        Between, NotBetween, // values[0]..values[1], both ends included
        In, NotIn,
        IsNull, IsNotNull,
    };
    QString column;
    Op op = Op::Equal;
    QVariantList values;
    bool caseInsensitive = false;
};

struct Filter {
    enum class Join { And, Or };
    Join join = Join::And;
    bool negate = false;
    std::vector<Condition> conditions;
    std::vector<Filter> groups;

    bool isEmpty() const { return conditions.empty() && groups.empty(); }
    // Shorthands for the common single-condition filters.
    static Filter where(const QString& column, Condition::Op op, const QVariantList& values = {},
                        bool caseInsensitive = false);
    Filter& add(const QString& column, Condition::Op op, const QVariantList& values = {},
                bool caseInsensitive = false);
};

struct SortKey {
    QString column;
    bool descending = false;
};
using Sort = std::vector<SortKey>;

// Evaluates a filter against one row; `valueOf` returns a column's value (unknown columns throw).
bool evaluate(const Filter& filter, const std::function<QVariant(const QString&)>& valueOf);

// Compares two field values the way an index orders them: null first, numbers numerically,
// dates by time, text by compareText.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// Numbers in that order; NaN, which a damaged file can hold, after every number, so that the
// order stays one that sorting can rely on.
int compareNumbers(double a, double b);

// The one text order and the one pattern match of the table layer. Rows in memory are filtered
// and sorted with them, and every SQLite connection has them registered (the collation
// "unicode_nocase" and the function unicode_like(value, pattern, caseInsensitive)), so a filter
// keeps the same rows whichever kind of data set it runs on.
// Text compares by code point (as SQLite's own BINARY order does), or ignoring case by Unicode
// case folding.
int compareText(QStringView a, QStringView b, bool caseInsensitive);
// SQL LIKE: '%' any run of characters, '_' one character, everything else itself.
bool likeMatch(QStringView text, QStringView pattern, bool caseInsensitive);
// The text a pattern is matched against: numbers in their shortest form, booleans as 1 and 0,
// dates and times as they are stored.
QString likeText(const QVariant& value);

// Compiles a filter into an SQL condition. `columnSql` maps a column name (any case) to the quoted
// identifier of the schema and throws db::Error for an unknown column; values go to `binds`.
QString toSql(const Filter& filter, const std::function<QString(const QString&)>& columnSql,
              QVariantList& binds);
QString toSql(const Sort& sort, const std::function<QString(const QString&)>& columnSql);

} // namespace db
