#pragma once
#include "platform/db/filter.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class Query;
}

// The food database query as the Food Database window narrows it: its first line (the select) never
// changes; the window owns the other three, built here from the chosen food group, the grid's filter
// and the grid's sort. User text reaches the statement only as bound values; column names come only
// from the food table's own columns.
namespace pelmo::foods {

// The category combo's entry for every food, also those without a group.
inline constexpr const char* AllCategories = "all categories";

// Line numbers of the query's text.
inline constexpr int WhereLine = 1;
inline constexpr int AndLine = 2;
inline constexpr int OrderLine = 3;

// What the grid and the category combo have chosen.
struct FoodDbChoice {
    QString category = QString::fromLatin1(AllCategories);
    db::Filter filter;
    bool filterActive = false;
    db::Sort sort;
};

// One line of the statement with the named values it binds (":name" in the text).
struct SqlLine {
    QString text;
    std::vector<std::pair<QString, QVariant>> params;
};

// "where ((Food_Group is null) or (Food_Group is not null))" for every food, else the one group.
SqlLine categoryLine(const QString& category);
// " " (one blank) when the filter is off or empty, else "AND " and the filter.
SqlLine filterLine(const db::Filter& filter, bool active);
// "order by " and the sorted columns, each with " asc" or " desc"; "order by food asc" without any.
QString orderLine(const db::Sort& sort);

// A food table column as the statement names it, ignoring case: its own spelling, quoted only where
// SQL would read it as a keyword. Throws db::Error for a name that is not a column.
QString foodColumnSql(const QString& column);

// Advanced Find's where line: foods whose name holds `text` (blanks at either end removed) anywhere,
// matched literally ("%", "_" and "\" are no wildcards), within the one group unless `category` is
// every food.
SqlLine nameSearchLine(const QString& text, const QString& category);

// The groups a food group query lists ("select distinct Food_Group from canusda"), read afresh in
// its order; its controls are disabled while it is read. Throws db::Error when it cannot be read.
QStringList readFoodGroups(db::Query& lookup);

// Rewrites the query's three lines and its values for the choice (the query is not reopened).
// Throws db::Error for a filter or sort on a column the food table does not have.
void applyChoice(db::Query& query, const FoodDbChoice& choice);

} // namespace pelmo::foods
