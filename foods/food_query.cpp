/*
 * Builds the three narrowing lines of the food query (the where line for the chosen group, the AND
 * line for the grid's filter and the order line for the grid's sort) together with the values they
 * bind, and applyChoice writes them into the query. Every column name, from the filter or the
 * sort, goes through foodColumnSql. That function checks it against the "canusda" schema
 * component, so an unknown column throws before the query is touched. The filter's positional "?"
 * marks are renamed ":f1", ":f2" and so on, which keeps them apart from the group's ":fgroup".
 */
#include "foods/food_query.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <sqlite3.h>

namespace pelmo::foods {

// fieldIndex gives a negative index for a name the component lacks. The returned text is the
// schema's spelling, not the caller's, so "FOOD" and "food" give the same name.
// sqlite3_keyword_check is nonzero for an SQL keyword, and only then is the name wrapped in double
// quotes.
QString foodColumnSql(const QString& column) {
    const auto& component = schema::component(QStringLiteral("canusda"));
    const int index = component.fieldIndex(column);
    if (index < 0) throw db::Error(QStringLiteral("The food table has no column \"%1\"").arg(column));
    const QString& name = component.fields[size_t(index)].name;
    const QByteArray utf8 = name.toUtf8();
    if (sqlite3_keyword_check(utf8.constData(), int(utf8.size()))) return u'"' + name + u'"';
    return name;
}

SqlLine categoryLine(const QString& category) {
    // The every-food line matches null groups as well, and it still opens a where clause so that
    // the "AND " line can follow it.
    if (category == QLatin1String(AllCategories))
        return {QStringLiteral("where ((Food_Group is null) or (Food_Group is not null))"), {}};
    return {QStringLiteral("where (Food_Group = :fgroup)"), {{QStringLiteral("fgroup"), category}}};
}

SqlLine filterLine(const db::Filter& filter, bool active) {
    if (!active || filter.isEmpty()) return {QStringLiteral(" "), {}};
    QVariantList binds;
    const QString condition = db::toSql(filter, foodColumnSql, binds);
    // The compiled condition holds a "?" for each value and no other: identifiers are plain
    // column names and values never reach the text. Each becomes a named value of its own.
    SqlLine line;
    line.text = QStringLiteral("AND ");
    // `next` counts the "?" marks seen so far. For example, "(a = ?) and (b > ?)" with two binds
    // becomes "AND (a = :f1) and (b > :f2)", binding f1 and f2 in order.
    qsizetype next = 0;
    for (QChar ch : condition) {
        if (ch != u'?') {
            line.text += ch;
            continue;
        }
        // A "?" without a matching bind throws here, and a leftover bind throws after the loop, so
        // a line is returned only when the counts agree.
        if (next >= binds.size()) throw db::Error(QStringLiteral("The filter has a value too few"));
        const QString name = QStringLiteral("f%1").arg(next + 1);
        line.text += u':' + name;
        line.params.emplace_back(name, binds[next++]);
    }
    if (next != binds.size()) throw db::Error(QStringLiteral("The filter has a value too many"));
    return line;
}

SqlLine nameSearchLine(const QString& text, const QString& category) {
    QString pattern = text.trimmed();
    // Backslashes are escaped first; done later, they would double the escapes added for "%" and
    // "_". For example, "50%_x" becomes the pattern "%50\%\_x%".
    pattern.replace(u'\\', QStringLiteral("\\\\"));
    pattern.replace(u'%', QStringLiteral("\\%"));
    pattern.replace(u'_', QStringLiteral("\\_"));
    SqlLine line{QStringLiteral("where food like :pattern escape '\\'"),
                 {{QStringLiteral("pattern"), u'%' + pattern + u'%'}}};
    if (category != QLatin1String(AllCategories)) {
        line.text += QStringLiteral(" and Food_Group = :fgroup");
        line.params.emplace_back(QStringLiteral("fgroup"), category);
    }
    return line;
}

QStringList readFoodGroups(db::Query& lookup) {
    QStringList groups;
    // The guard keeps the lookup's controls disabled while closing and reopening re-reads the
    // groups.
    db::ControlsGuard controls(lookup);
    lookup.close();
    lookup.open();
    for (lookup.first(); !lookup.eof(); lookup.next())
        groups << lookup.fieldByName(col::Food_Group).asString();
    return groups;
}

QString orderLine(const db::Sort& sort) {
    // With no sort keys, foods are ordered by name.
    if (sort.empty()) return QStringLiteral("order by food asc");
    QStringList parts;
    for (const db::SortKey& key : sort)
        parts << foodColumnSql(key.column) +
                     (key.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    return QStringLiteral("order by ") + parts.join(QStringLiteral(", "));
}

void applyChoice(db::Query& query, const FoodDbChoice& choice) {
    // Everything is built before the query changes, so a bad column leaves the query as it was.
    const SqlLine where = categoryLine(choice.category);
    const SqlLine filter = filterLine(choice.filter, choice.filterActive);
    const QString order = orderLine(choice.sort);
    // The query lines change only after all three are built. clearParams drops values such as
    // ":fgroup" that the new lines no longer use.
    query.setSqlLine(WhereLine, where.text);
    query.setSqlLine(AndLine, filter.text);
    query.setSqlLine(OrderLine, order);
    query.clearParams();
    for (const SqlLine* line : {&where, &filter})
        for (const auto& [name, value] : line->params)
            query.setParam(name, value);
}

} // namespace pelmo::foods
