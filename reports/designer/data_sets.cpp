/*
 * Reads the reports' data dictionary from the explorer's three tables against the program's
 * schema, checks and writes it back, turns a query design into one SELECT statement and reads such
 * a statement back into a design, and runs statements read-only. Table and field names are matched
 * case-insensitively and turned into the schema's own spelling through schemaTableName and
 * schemaFieldName, so a dictionary row the schema does not know is dropped on reading or reported
 * by dictionaryFault. buildSelect writes a fixed layout of lines, aliases "T1", "T2" and
 * parameters ":p1", ":p2"; builtDesign relies on that layout and accepts a design only when
 * buildSelect rebuilds the very same text. statementColumns and testRun check the text with
 * looksLikeOneSelect first, then each opens a read-only connection of its own.
 */
#include "reports/designer/data_sets.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/sql_dataset.h"
#include "platform/db/stored_row.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/report/expression.h"
#include "platform/report/pipeline.h"
#include "platform/report/template.h"
#include "platform/ui/formats.h"
#include "reports/template_store.h"
#include "schema/schema.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace pelmo::reports {

// Shown both when looksLikeOneSelect refuses the text and when the read-only connection rejects a
// statement, so the user sees the same message either way.
const QString OnlyOneSelectMessage = QStringLiteral("Only one SELECT statement can be used here.");

namespace {

// The stored tables the data module reads: the explorer's own tables are not for reports.
const std::vector<db::TableDef>& schemaTables() {
    // Built once, on the first call, and kept for the rest of the run; when two components give
    // the same table name, ignoring case, only the first is kept.
    static const std::vector<db::TableDef> tables = [] {
        std::vector<db::TableDef> result;
        QSet<QString> seen;
        for (const schema::Component& c : schema::components()) {
            if (!c.ownsTable()) continue;
            db::TableDef def = c.tableDef();
            // Names pass through db::Connection::tableNameOf here and in schemaTable, so both
            // sides of every lookup are compared in the same form.
            def.name = db::Connection::tableNameOf(def.name);
            if (seen.contains(def.name.toLower())) continue;
            seen.insert(def.name.toLower());
            result.push_back(std::move(def));
        }
        return result;
    }();
    return tables;
}

// The pointer is into the static list and stays valid; nullptr when no table of that name, after
// trimming and ignoring case, is known.
const db::TableDef* schemaTable(const QString& name) {
    const QString wanted = db::Connection::tableNameOf(name.trimmed());
    for (const db::TableDef& t : schemaTables())
        if (t.name.compare(wanted, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// An invalid or null cell gives `otherwise`: an empty Selectable cell reads as true, an empty
// AutoSearch cell as false.
bool flag(const QVariant& value, bool otherwise) {
    return value.isValid() && !value.isNull() ? value.toBool() : otherwise;
}

// Splits on ";" or "," and drops blank items, so "Id; ,Code" gives ["Id", "Code"]; writeDictionary
// joins with ";", which this reads back.
QStringList list(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty()) items << item.trimmed();
    return items;
}

QString quoted(const QString& identifier) {
    return db::SqlDataSet::quote(identifier);
}

} // namespace

// In schemaTables' order, each in the schema's spelling.
QStringList schemaTableNames() {
    QStringList names;
    for (const db::TableDef& t : schemaTables()) names << t.name;
    return names;
}

// Empty for an unknown table, so callers use it both to spell a name and to test whether the
// schema has it.
QString schemaTableName(const QString& name) {
    const db::TableDef* t = schemaTable(name);
    return t ? t->name : QString();
}

// The schema's spelling of the field, or empty when either the table or the field is unknown.
QString schemaFieldName(const QString& table, const QString& field) {
    if (const db::TableDef* t = schemaTable(table))
        for (const db::FieldDef& f : t->fields)
            if (f.name.compare(field.trimmed(), Qt::CaseInsensitive) == 0) return f.name;
    return {};
}

QStringList schemaFieldNames(const QString& table) {
    QStringList names;
    if (const db::TableDef* t = schemaTable(table))
        for (const db::FieldDef& f : t->fields) names << f.name;
    return names;
}

// An unknown table or field counts as text, so conditionValue then keeps the value as typed.
int schemaFieldType(const QString& table, const QString& field) {
    if (const db::TableDef* t = schemaTable(table))
        for (const db::FieldDef& f : t->fields)
            if (f.name.compare(field.trimmed(), Qt::CaseInsensitive) == 0) return int(f.type);
    return int(db::FieldType::String);
}

// Turns a condition's typed text into the value bound for the field's kind; `fault` may be null.
// Integer fields also get a double.
std::optional<QVariant> conditionValue(const QString& table, const QString& field, const QString& text, QString* fault) {
    const auto type = db::FieldType(schemaFieldType(table, field));
    const QString t = text.trimmed();
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
    case db::FieldType::Float: {
        bool ok = false;
        // A decimal comma is read as a point: "3,5" gives 3.5, while "1,234.5" turns into
        // "1.234.5" and is refused.
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok) return QVariant(d);
        if (fault) *fault = QStringLiteral("\"%1\" is not a number, as the field %2 needs.").arg(text, field);
        return std::nullopt;
    }
    case db::FieldType::Boolean:
        // Only "true", "false" (any case), "1" and "0" are accepted.
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) return QVariant(true);
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return QVariant(false);
        if (fault) *fault = QStringLiteral("The field %1 is true or false.").arg(field);
        return std::nullopt;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        // Compared as the tables keep dates, a date as the program shows it would match nothing.
        if (const std::optional<QDate> date = readTypedDate(t)) return QVariant(*date);
        if (fault)
            *fault = QStringLiteral("\"%1\" is not a date, as the field %2 needs: type it as %3.")
                         .arg(text, field, typedValue(QDate(2024, 3, 2)));
        return std::nullopt;
    // Any other kind keeps the text untrimmed, as typed.
    default: return QVariant(text);
    }
}

namespace {

// The form typedValue writes dates in, through ui::Formats::date.
const QString ShownDate = QStringLiteral("yyyy-mmm-dd");

// The month (1 to 12) whose name the program shows as `name`, ignoring case; 0 when none is.
int monthNamed(const QString& name) {
    // Month names come from ui::Formats, so they match what the program shows; the first day of
    // each month in 2000 is used only as a valid date to format. Both the short and the long name
    // are accepted.
    for (int month = 1; month <= 12; ++month) {
        const QDate first(2000, month, 1);
        if (name.compare(ui::Formats::date(first, QStringLiteral("mmm")), Qt::CaseInsensitive) == 0 ||
            name.compare(ui::Formats::date(first, QStringLiteral("mmmm")), Qt::CaseInsensitive) == 0)
            return month;
    }
    return 0;
}

} // namespace

// Reads an optional weekday name (with an optional comma), then year, month and day joined by "-",
// the month as a name or as one or two digits: "2024-3-2" gives 2 March 2024.
std::optional<QDate> readTypedDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^(?:([A-Za-z]+),?\\s+)?(\\d{4})-([A-Za-z]+|\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    bool numeric = false;
    int month = m.captured(3).toInt(&numeric);
    // A month name that is not recognised gives 0, so the QDate is invalid and the text is
    // refused.
    if (!numeric) month = monthNamed(m.captured(3));
    const QDate date(m.captured(2).toInt(), month, m.captured(4).toInt());
    // Also refuses days that do not exist, such as 2024-02-30.
    if (!date.isValid()) return std::nullopt;
    const QString day = m.captured(1);
    // A weekday that was given must be the date's own, in its short or long name; otherwise the
    // whole text is refused.
    if (!day.isEmpty() &&
        day.compare(ui::Formats::date(date, QStringLiteral("ddd")), Qt::CaseInsensitive) != 0 &&
        day.compare(ui::Formats::date(date, QStringLiteral("dddd")), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return date;
}

// Writes a value as it would be typed back: dates in ShownDate, a date-time by its day only,
// booleans as the words conditionValue reads. Invalid or null gives an empty string.
QString typedValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return ui::Formats::date(value.toDate(), ShownDate);
    case QMetaType::QDateTime:
        return ui::Formats::date(value.toDateTime().date(), ShownDate);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString(); // a number in the shortest form that reads back as it
    }
}

// ---- the dictionary ----

DataDictionary DataDictionary::read(ExplorerTables& tables) {
    // Only rows whose tables and fields the schema knows are kept, spelled as the schema spells
    // them; for a repeated table or field the first row wins.
    DataDictionary d;
    // Reads the named columns through columnValues and turns them into rows, each row's values in
    // the order of `names`; an inactive table gives no rows.
    const auto rows = [](db::Table& t, const QStringList& names) {
        std::vector<std::vector<QVariant>> values;
        if (!t.active()) return values;
        std::vector<int> indexes;
        for (const QString& n : names) indexes.push_back(t.fieldByName(n).index());
        const auto columns = t.columnValues(indexes);
        // The first column's length sets the row count; with no names at all there are no rows.
        for (size_t r = 0; !columns.empty() && r < columns[0].size(); ++r) {
            std::vector<QVariant> row;
            for (const auto& column : columns) row.push_back(column[r]);
            values.push_back(std::move(row));
        }
        return values;
    };
    // The alias is trimmed and may be empty, in which case tableAlias falls back to the table's
    // name.
    for (const auto& row : rows(tables.tblTable, {QStringLiteral("TableName"), QStringLiteral("TableAlias")})) {
        const QString name = schemaTableName(row[0].toString());
        if (name.isEmpty() || std::any_of(d.tables.begin(), d.tables.end(),
                                          [&](const DictionaryTable& t) { return t.name == name; }))
            continue;
        d.tables.push_back({name, row[1].toString().trimmed()});
    }
    for (const auto& row :
         rows(tables.tblField, {QStringLiteral("TableName"), QStringLiteral("FieldName"), QStringLiteral("FieldAlias"),
                                QStringLiteral("DataType"), QStringLiteral("Selectable"), QStringLiteral("Searchable"),
                                QStringLiteral("Sortable"), QStringLiteral("AutoSearch"), QStringLiteral("Mandatory")})) {
        const QString table = schemaTableName(row[0].toString());
        const QString field = table.isEmpty() ? QString() : schemaFieldName(table, row[1].toString());
        // Skips a field of an unknown table, an unknown field, and a second row for the same table
        // and field.
        if (field.isEmpty() || d.field(table, field)) continue;
        d.fields.push_back({table, field, row[2].toString().trimmed(), row[3].toString().trimmed(),
                            flag(row[4], true), flag(row[5], true), flag(row[6], true), flag(row[7], false),
                            flag(row[8], false)});
    }
    for (const auto& row :
         rows(tables.tblJoin, {QStringLiteral("TableName1"), QStringLiteral("TableName2"), QStringLiteral("JoinType"),
                               QStringLiteral("FieldNames1"), QStringLiteral("FieldNames2"), QStringLiteral("Operators")})) {
        DictionaryJoin j;
        j.table1 = schemaTableName(row[0].toString());
        j.table2 = schemaTableName(row[1].toString());
        j.joinType = row[2].toString().trimmed();
        // A join is kept only if both tables are known, both field lists are non-empty and the
        // same length, and every field exists on its side: "A;B" against "X" is dropped. Operators
        // are not checked here.
        bool fits = !j.table1.isEmpty() && !j.table2.isEmpty();
        const QStringList f1 = list(row[3].toString()), f2 = list(row[4].toString());
        fits = fits && !f1.isEmpty() && f1.size() == f2.size();
        // The loop stops at the first unknown field, leaving `fits` false.
        for (qsizetype i = 0; fits && i < f1.size(); ++i) {
            j.fields1 << schemaFieldName(j.table1, f1[i]);
            j.fields2 << schemaFieldName(j.table2, f2[i]);
            fits = !j.fields1.last().isEmpty() && !j.fields2.last().isEmpty();
        }
        if (!fits) continue;
        j.operators = list(row[5].toString());
        d.joins.push_back(std::move(j));
    }
    return d;
}

// Compared ignoring case; an unknown table or an empty alias gives the name as passed.
QString DataDictionary::tableAlias(const QString& table) const {
    for (const DictionaryTable& t : tables)
        if (t.name.compare(table, Qt::CaseInsensitive) == 0 && !t.alias.isEmpty()) return t.alias;
    return table;
}

// The first match, ignoring case on both table and field; nullptr when none matches.
const DictionaryField* DataDictionary::field(const QString& table, const QString& field) const {
    for (const DictionaryField& f : fields)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0 && f.field.compare(field, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

std::vector<DictionaryField> DataDictionary::fieldsOf(const QString& table) const {
    std::vector<DictionaryField> result;
    for (const DictionaryField& f : fields)
        if (f.table.compare(table, Qt::CaseInsensitive) == 0) result.push_back(f);
    return result;
}

// Keeps the dictionary's order and leaves out joins of a table to itself. builtDesign numbers its
// join choices by this order.
std::vector<DictionaryJoin> DataDictionary::joinsAmong(const QStringList& tables) const {
    std::vector<DictionaryJoin> result;
    for (const DictionaryJoin& j : joins)
        if (j.table1.compare(j.table2, Qt::CaseInsensitive) != 0 &&
            tables.contains(j.table1, Qt::CaseInsensitive) && tables.contains(j.table2, Qt::CaseInsensitive))
            result.push_back(j);
    return result;
}

// ---- editing the dictionary ----

DataDictionary readDictionaryRows(ExplorerTables& tables) {
    // Unlike read, takes every stored row as it is, without matching it against the schema or
    // dropping repeats, so an editor can show every row and dictionaryFault can judge it.
    DataDictionary d;
    const auto each = [](db::Table& t, const std::function<void(db::Table&)>& row) {
        if (!t.active()) return;
        // Leaves each table's cursor at its end.
        t.first();
        while (!t.eof()) {
            row(t);
            t.next();
        }
    };
    const auto text = [](db::Table& t, const char* name) { return t.fieldByName(QString::fromLatin1(name)).value().toString(); };
    const auto truth = [](db::Table& t, const char* name, bool otherwise) {
        return flag(t.fieldByName(QString::fromLatin1(name)).value(), otherwise);
    };
    each(tables.tblTable, [&](db::Table& t) { d.tables.push_back({text(t, "TableName"), text(t, "TableAlias")}); });
    each(tables.tblField, [&](db::Table& t) {
        d.fields.push_back({text(t, "TableName"), text(t, "FieldName"), text(t, "FieldAlias"), text(t, "DataType"),
                            truth(t, "Selectable", true), truth(t, "Searchable", true), truth(t, "Sortable", true),
                            truth(t, "AutoSearch", false), truth(t, "Mandatory", false)});
    });
    each(tables.tblJoin, [&](db::Table& t) {
        d.joins.push_back({text(t, "TableName1"), text(t, "TableName2"), text(t, "JoinType"), list(text(t, "FieldNames1")),
                           list(text(t, "FieldNames2")), list(text(t, "Operators"))});
    });
    return d;
}

// Gives the first fault found, looking at tables, then fields, then joins; an empty string when
// every row fits the schema. Join operators are not checked.
QString dictionaryFault(const DataDictionary& rows) {
    const auto noTable = [](const QString& table) {
        return QStringLiteral("The table \"%1\" is not in the database.").arg(table);
    };
    const auto noField = [](const QString& table, const QString& field) {
        return QStringLiteral("The field \"%1\" is not in the table \"%2\".").arg(field, table);
    };
    for (const DictionaryTable& t : rows.tables)
        if (schemaTableName(t.name).isEmpty()) return noTable(t.name);
    for (const DictionaryField& f : rows.fields) {
        if (schemaTableName(f.table).isEmpty()) return noTable(f.table);
        if (schemaFieldName(f.table, f.field).isEmpty()) return noField(f.table, f.field);
    }
    for (const DictionaryJoin& j : rows.joins) {
        for (const QString& table : {j.table1, j.table2})
            if (schemaTableName(table).isEmpty()) return noTable(table);
        // Here mismatched or empty field lists are reported, where read would just drop the join.
        if (j.fields1.isEmpty() || j.fields1.size() != j.fields2.size())
            return QStringLiteral("The join of \"%1\" and \"%2\" needs as many fields on each side.").arg(j.table1, j.table2);
        for (const QString& field : j.fields1)
            if (schemaFieldName(j.table1, field).isEmpty()) return noField(j.table1, field);
        for (const QString& field : j.fields2)
            if (schemaFieldName(j.table2, field).isEmpty()) return noField(j.table2, field);
    }
    return {};
}

// Adds a row, with the name as its alias, for every schema table and field the rows lack; rows
// already there are left as they are. Returns how many rows were added.
int addMissingFromSchema(DataDictionary& rows) {
    int added = 0;
    for (const db::TableDef& t : schemaTables()) {
        if (std::none_of(rows.tables.begin(), rows.tables.end(), [&](const DictionaryTable& x) {
                // Matched by the schema's spelling, so a row stored in another case counts as
                // present.
                return schemaTableName(x.name) == t.name;
            })) {
            rows.tables.push_back({t.name, t.name});
            ++added;
        }
        for (const db::FieldDef& f : t.fields) {
            const bool has = std::any_of(rows.fields.begin(), rows.fields.end(), [&](const DictionaryField& x) {
                return schemaTableName(x.table) == t.name && x.field.compare(f.name, Qt::CaseInsensitive) == 0;
            });
            if (has) continue;
            // Pictures and long texts can be shown but not searched or sorted on.
            const bool plain = f.type != db::FieldType::Blob && f.type != db::FieldType::Memo;
            rows.fields.push_back({t.name, f.name, f.name, db::fieldTypeName(f.type), true, plain, plain, false, false});
            ++added;
        }
    }
    return added;
}

// The rows are checked before anything is touched: a fault throws QueryBuildError and the stored
// dictionary stays as it was.
void writeDictionary(ExplorerTables& tables, db::Connection& connection, const DataDictionary& rows) {
    if (const QString fault = dictionaryFault(rows); !fault.isEmpty()) throw QueryBuildError(fault);
    db::Transaction transaction(connection);
    // Deletes the first row until none is left.
    const auto empty = [](db::Table& t) {
        while (!t.isEmpty()) {
            t.first();
            t.remove();
        }
    };
    for (db::Table* t : {&tables.tblTable, &tables.tblField, &tables.tblJoin}) {
        // An inactive table is opened so that it can be emptied and appended to.
        if (!t->active()) t->open();
        empty(*t);
    }
    const auto append = [](db::Table& t, std::initializer_list<std::pair<const char*, QVariant>> values) {
        t.append();
        for (const auto& [name, value] : values) t.setValue(QString::fromLatin1(name), value);
        t.post();
    };
    // Rows are written in the vectors' order.
    for (const DictionaryTable& t : rows.tables)
        append(tables.tblTable, {{"TableName", t.name}, {"TableAlias", t.alias}});
    for (const DictionaryField& f : rows.fields)
        append(tables.tblField, {{"TableName", f.table},
                                 {"FieldName", f.field},
                                 {"FieldAlias", f.alias},
                                 {"DataType", f.dataType},
                                 {"Selectable", f.selectable},
                                 {"Searchable", f.searchable},
                                 {"Sortable", f.sortable},
                                 {"AutoSearch", f.autoSearch},
                                 {"Mandatory", f.mandatory}});
    for (const DictionaryJoin& j : rows.joins)
        append(tables.tblJoin, {{"TableName1", j.table1},
                                {"TableName2", j.table2},
                                {"JoinType", j.joinType},
                                {"FieldNames1", j.fields1.join(QLatin1Char(';'))},
                                {"FieldNames2", j.fields2.join(QLatin1Char(';'))},
                                {"Operators", j.operators.join(QLatin1Char(';'))}});
    // Committed only after all three tables have been emptied and refilled.
    transaction.commit();
}

// ---- the query builder ----

QStringList queryOperatorNames() {
    // The order is fixed: a QueryOperator's value is its index here (buildSelect and builtDesign
    // both rely on that), and the first six are the comparisons a join may use.
    return {QStringLiteral("="),    QStringLiteral("<>"),      QStringLiteral("<"),
            QStringLiteral("<="),   QStringLiteral(">"),       QStringLiteral(">="),
            QStringLiteral("like"), QStringLiteral("is null"), QStringLiteral("is not null")};
}

// Throws QueryBuildError with a message for the user whenever the design cannot be made. When
// `outerJoins` is given, it is set to one flag for each join in use, true where that join's step
// became a LEFT OUTER JOIN.
report::SqlDataSetDef buildSelect(const QString& name, const QueryDesign& design, const DataDictionary& dictionary,
                                  std::vector<bool>* outerJoins) {
    if (design.tables.isEmpty()) throw QueryBuildError(QStringLiteral("Choose a table first."));
    // Every table as the dictionary and the schema both know it, once, under an alias of its own
    // ("T1", "T2", ...), so that a table joined to itself or a column named like a table stays apart.
    QStringList tables;
    for (const QString& t : design.tables) {
        const QString table = schemaTableName(t);
        if (table.isEmpty() || std::none_of(dictionary.tables.begin(), dictionary.tables.end(),
                                            [&](const DictionaryTable& d) { return d.name == table; }))
            throw QueryBuildError(QStringLiteral("The table \"%1\" is not in the data dictionary.").arg(t));
        // A repeat is refused because aliasOf looks a table up by its first place, so two copies
        // would share one alias.
        if (tables.contains(table)) throw QueryBuildError(QStringLiteral("The table \"%1\" is chosen twice.").arg(t));
        tables << table;
    }
    // An alias comes from the table's place in the chosen order: the third table is "T3".
    const auto aliasOf = [&](const QString& table) { return QStringLiteral("T%1").arg(tables.indexOf(table) + 1); };
    // A column of a chosen table that the dictionary offers for `use`.
    const auto column = [&](const QueryColumn& c, bool DictionaryField::*use, const char* what) {
        const QString table = schemaTableName(c.table);
        const DictionaryField* f = table.isEmpty() ? nullptr : dictionary.field(table, c.field);
        if (!f || !tables.contains(table))
            throw QueryBuildError(QStringLiteral("The field \"%1.%2\" is not a field of the chosen tables in the data "
                                                 "dictionary.")
                                      .arg(c.table, c.field));
        if (!(f->*use))
            throw QueryBuildError(QStringLiteral("The field \"%1\" cannot be %2.")
                                      .arg(dictionary.tableAlias(table) + QLatin1Char('.') +
                                               (f->alias.isEmpty() ? f->field : f->alias),
                                           QLatin1String(what)));
        return quoted(aliasOf(table)) + QLatin1Char('.') + quoted(f->field);
    };

    QStringList select;
    QSet<QString> columnNames;
    // A repeated output name gets its table in front, then a number: selecting Name from Customer,
    // then Name from Order, then Customer.Name again gives "Name", "Order_Name", then "Name2"
    // (since "Customer_Name" is taken).
    const auto addColumn = [&](const QueryColumn& c) {
        const QString expression = column(c, &DictionaryField::selectable, "selected");
        // The pipeline's field is the column's name; a second of that name is told by its table.
        QString as = schemaFieldName(c.table, c.field);
        if (columnNames.contains(as.toLower())) as = schemaTableName(c.table) + QLatin1Char('_') + as;
        for (int n = 2; columnNames.contains(as.toLower()); ++n) as = schemaFieldName(c.table, c.field) + QString::number(n);
        columnNames.insert(as.toLower());
        select << expression + QStringLiteral(" AS ") + quoted(as);
    };
    // With no columns named, every selectable field of each table is used, the tables in chosen
    // order and the fields in dictionary order.
    if (design.columns.empty()) {
        for (const QString& table : tables)
            for (const DictionaryField& f : dictionary.fieldsOf(table))
                if (f.selectable) addColumn({table, f.field});
    } else {
        for (const QueryColumn& c : design.columns) addColumn(c);
    }
    if (select.isEmpty()) throw QueryBuildError(QStringLiteral("The chosen tables have no field that can be selected."));

    // The joins in use: only the dictionary's own, each between two chosen tables.
    std::vector<DictionaryJoin> joins;
    // A given join list must hold only joins equal to one of the dictionary's, each between two
    // chosen tables. An empty list means no joins, so with more than one table the placing below
    // throws.
    if (design.joins) {
        for (const DictionaryJoin& j : *design.joins) {
            const bool known =
                std::find(dictionary.joins.begin(), dictionary.joins.end(), j) != dictionary.joins.end();
            if (!known || j.table1.compare(j.table2, Qt::CaseInsensitive) == 0 ||
                !tables.contains(j.table1, Qt::CaseInsensitive) ||
                !tables.contains(j.table2, Qt::CaseInsensitive))
                throw QueryBuildError(
                    QStringLiteral(
                        "The join of \"%1\" and \"%2\" is not a join of the data dictionary between two "
                        "chosen tables.")
                        .arg(j.table1, j.table2));
            joins.push_back(j);
        }
    } else {
        joins = dictionary.joinsAmong(tables);
    }
    // True when the join connects `table` to a table already placed, whichever side each is on.
    const auto links = [](const DictionaryJoin& j, const QString& table, const QStringList& placed) {
        return (j.table2.compare(table, Qt::CaseInsensitive) == 0 &&
                placed.contains(j.table1, Qt::CaseInsensitive)) ||
               (j.table1.compare(table, Qt::CaseInsensitive) == 0 &&
                placed.contains(j.table2, Qt::CaseInsensitive));
    };

    // The first table, then each other table as soon as a join in use links it to one already
    // there, in the order chosen; every join in use between the two goes into its ON.
    QString from = quoted(tables[0]) + QStringLiteral(" AS ") + quoted(aliasOf(tables[0]));
    QStringList placed{tables[0]};
    // Each pass places exactly one table or throws. With A, B, C chosen and joins A–C and C–B, C
    // is placed second, giving FROM A JOIN C JOIN B.
    while (placed.size() < tables.size()) {
        QString next;
        for (const QString& t : tables)
            if (!placed.contains(t) && std::any_of(joins.begin(), joins.end(), [&](const DictionaryJoin& j) {
                    return links(j, t, placed);
                })) {
                next = t;
                break;
            }
        // The message names the first unplaced table in chosen order, by its alias.
        if (next.isEmpty()) {
            QString lost;
            for (const QString& t : tables)
                if (!placed.contains(t) && lost.isEmpty()) lost = t;
            throw QueryBuildError(
                (design.joins
                     ? QStringLiteral("No join in use links \"%1\" to the other chosen tables.")
                     : QStringLiteral("The data dictionary has no join between \"%1\" and the other chosen "
                                      "tables."))
                    .arg(dictionary.tableAlias(lost)));
        }
        QStringList on;
        // A left outer join keeps the master's rows without details, read from the master's side;
        // one inner join, or one read from the detail's side, makes the whole step inner.
        bool outer = true;
        std::vector<size_t> stepJoins;
        for (size_t index = 0; index < joins.size(); ++index) {
            const DictionaryJoin& join = joins[index];
            if (!links(join, next, placed)) continue;
            stepJoins.push_back(index);
            // `forward` means the new table is the join's second, so the placed table's fields are
            // the first list; for a reversed join the lists swap, so every ON term reads
            // placed-table field, operator, new-table field.
            const bool forward = join.table2.compare(next, Qt::CaseInsensitive) == 0;
            const QString& other = forward ? join.table1 : join.table2;
            const QStringList& mine = forward ? join.fields2 : join.fields1;
            const QStringList& theirs = forward ? join.fields1 : join.fields2;
            for (qsizetype f = 0; f < mine.size(); ++f) {
                // The operator comes from a fixed list, never from the row as it stands.
                QString op = join.operators.value(f, QStringLiteral("="));
                // Any operator other than the six comparisons, a missing one included, becomes
                // "=".
                if (!queryOperatorNames().mid(0, 6).contains(op)) op = QStringLiteral("=");
                on << quoted(aliasOf(schemaTableName(other))) + QLatin1Char('.') + quoted(theirs[f]) +
                          QLatin1Char(' ') + op + QLatin1Char(' ') + quoted(aliasOf(next)) +
                          QLatin1Char('.') + quoted(mine[f]);
            }
            const QString type = join.joinType.toLower();
            // The join type must contain "outer" or "left" (any case) and the join must run from
            // the placed table to the new one. If a second join of the same step is inner, the
            // step becomes inner.
            outer = outer && forward &&
                    (type.contains(QLatin1String("outer")) || type.contains(QLatin1String("left")));
        }
        // Every join of this step gets the step's outcome; the vector is first grown to the number
        // of joins in use, filled with false.
        if (outerJoins) {
            outerJoins->resize(joins.size(), false);
            for (const size_t index : stepJoins) (*outerJoins)[index] = outer;
        }
        from += QLatin1Char(' ') + (outer ? QStringLiteral("LEFT OUTER JOIN") : QStringLiteral("JOIN")) +
                QLatin1Char(' ') + quoted(next) + QStringLiteral(" AS ") + quoted(aliasOf(next)) +
                QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        placed << next;
    }

    report::SqlDataSetDef def;
    def.name = name;
    QStringList where;
    // Each condition with a value takes the next parameter name in condition order; IS NULL and IS
    // NOT NULL take none, so after one of them the next value may still be p1.
    for (const QueryCondition& c : design.conditions) {
        const QString left = column(c.column, &DictionaryField::searchable, "searched");
        // The operator's name comes by the enum's index and is written in upper case, so "like"
        // becomes LIKE.
        const QString op = queryOperatorNames().value(int(c.op));
        if (c.op == QueryOperator::IsNull || c.op == QueryOperator::IsNotNull) {
            where << left + QLatin1Char(' ') + op.toUpper();
            continue;
        }
        const QString param = QStringLiteral("p%1").arg(def.params.size() + 1);
        // The value is bound as given, with no conversion.
        def.params.push_back({param, c.value});
        // A date given for a field of dates and times is a whole day: the field is compared by its
        // day, or "2024-03-02 08:00" would be later than the date "2024-03-02" and equal to none.
        // A stored report keeps the date as its ISO text.
        static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        // For example, a DateTime field with the value QDate(2024, 3, 2), or the text
        // "2024-03-02", is written as date("T1"."field") = :p1.
        const bool byDay = db::FieldType(schemaFieldType(c.column.table, c.column.field)) == db::FieldType::DateTime &&
                           (c.value.typeId() == QMetaType::QDate ||
                            (c.value.typeId() == QMetaType::QString && isoDate.match(c.value.toString()).hasMatch()));
        where << (byDay ? QStringLiteral("date(%1)").arg(left) : left) + QLatin1Char(' ') + op.toUpper() +
                     QStringLiteral(" :") + param;
    }
    QStringList order;
    for (const QuerySort& s : design.sorts)
        order << column(s.column, &DictionaryField::sortable, "sorted on") +
                     (s.descending ? QStringLiteral(" DESC") : QString());

    // SELECT, FROM, WHERE and ORDER BY each take one line, in that order; builtDesign reads
    // statements back by exactly this layout.
    def.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral("\nFROM ") + from;
    if (!where.isEmpty()) def.sql += QStringLiteral("\nWHERE ") + where.join(QStringLiteral(" AND "));
    if (!order.isEmpty()) def.sql += QStringLiteral("\nORDER BY ") + order.join(QStringLiteral(", "));
    return def;
}

std::optional<QueryDesign> builtDesign(const report::SqlDataSetDef& dataSet,
                                       const DataDictionary& dictionary) {
    // The statement is read as buildSelect writes it: the tables from FROM by their aliases, the
    // columns, conditions and sorts by alias and field. Whatever the reading takes, the design is
    // the builder's only if buildSelect gives back the very statement.
    const QStringList lines = dataSet.sql.split(QLatin1Char('\n'));
    // The first line must be SELECT and the second FROM; then at most one WHERE line and after it
    // at most one ORDER BY. Any other line means the statement is not the builder's.
    if (lines.size() < 2 || !lines[0].startsWith(QLatin1String("SELECT ")) ||
        !lines[1].startsWith(QLatin1String("FROM ")))
        return std::nullopt;
    QString whereLine, orderLine;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("WHERE ")) && whereLine.isEmpty() && orderLine.isEmpty())
            whereLine = lines[i].mid(6);
        else if (lines[i].startsWith(QLatin1String("ORDER BY ")) && orderLine.isEmpty())
            orderLine = lines[i].mid(9);
        else
            return std::nullopt;
    }
    static const QRegularExpression tableAs(QStringLiteral("\"([^\"]+)\" AS \"T(\\d+)\""));
    static const QRegularExpression columnRef(QStringLiteral("\"T(\\d+)\"\\.\"([^\"]+)\""));
    static const QRegularExpression condition(
        QStringLiteral("(?:date\\()?\"T(\\d+)\"\\.\"([^\"]+)\"\\)? (=|<>|<=|>=|<|>|LIKE|IS NOT NULL|IS NULL)(?: "
                       ":([A-Za-z_][A-Za-z0-9_]*))?"));
    static const QRegularExpression sort(QStringLiteral("\"T(\\d+)\"\\.\"([^\"]+)\"( DESC)?"));

    QueryDesign design;
    for (auto it = tableAs.globalMatch(lines[1]); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Aliases must come as T1, T2, ... in that order; a gap or a jump gives nullopt.
        if (m.captured(2).toInt() != design.tables.size() + 1) return std::nullopt;
        design.tables << m.captured(1);
    }
    if (design.tables.isEmpty()) return std::nullopt;
    // An alias outside the tables gives an empty table name, which buildSelect refuses, so no
    // design can pass.
    const auto tableOf = [&](const QString& alias) { return design.tables.value(alias.toInt() - 1); };
    for (auto it = columnRef.globalMatch(lines[0]); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        design.columns.push_back({tableOf(m.captured(1)), m.captured(2)});
    }
    const QStringList operators = queryOperatorNames();
    for (auto it = condition.globalMatch(whereLine); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QueryCondition c;
        c.column = {tableOf(m.captured(1)), m.captured(2)};
        // In the pattern, IS NOT NULL is tried before IS NULL and <= before <, so the longer
        // operator wins; lowering the case then finds the operator's index.
        c.op = QueryOperator(operators.indexOf(m.captured(3).toLower()));
        // The value comes from the data set's parameter of the same name; with none, the
        // condition's value stays invalid.
        for (const report::SqlParam& p : dataSet.params)
            if (p.name == m.captured(4)) c.value = p.value;
        design.conditions.push_back(c);
    }
    for (auto it = sort.globalMatch(orderLine); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        design.sorts.push_back({{tableOf(m.captured(1)), m.captured(2)}, !m.captured(3).isEmpty()});
    }

    // Which of the dictionary's joins between the tables it used: every choice is tried, none
    // ticked first. A design of more joins than that is no design the dialog would have made.
    const std::vector<DictionaryJoin> among = dictionary.joinsAmong(design.tables);
    // Twelve joins already give 4096 choices, each tried twice by a full buildSelect.
    if (among.size() > 12) return std::nullopt;
    const auto gives = [&](const QueryDesign& d) {
        try {
            const report::SqlDataSetDef built = buildSelect(dataSet.name, d, dictionary);
            // Only the statement's text and the parameters' names, in order, must match; the
            // values are the data set's own.
            if (built.sql != dataSet.sql || built.params.size() != dataSet.params.size()) return false;
            for (size_t i = 0; i < built.params.size(); ++i)
                if (built.params[i].name != dataSet.params[i].name) return false;
            return true;
        } catch (const QueryBuildError&) {
            return false;
        }
    };
    const std::vector<QueryColumn> named = design.columns;
    // The pass without columns comes first, and with no joins first, so the simplest design that
    // rebuilds the statement is the one returned.
    for (const bool every : {true, false}) {
        // Every selectable field is what a design without columns selects: so it is shown.
        design.columns = every ? std::vector<QueryColumn>{} : named;
        // Bit j of the mask takes among[j]; mask 0 gives an empty join list, which is enough for a
        // single table.
        for (size_t mask = 0; mask < (size_t(1) << among.size()); ++mask) {
            design.joins.emplace();
            for (size_t j = 0; j < among.size(); ++j)
                if (mask & (size_t(1) << j)) design.joins->push_back(among[j]);
            if (gives(design)) return design;
        }
    }
    return std::nullopt;
}

// Gives each bound name once, in the order first met, ignoring case and keeping the first
// spelling: "a = :P1 AND b = ':p2' AND c = :p1" gives ["P1"].
QStringList statementParamNames(const QString& sql) {
    // As the query binds them: a quoted text is skipped whole.
    static const QRegularExpression named(QStringLiteral("'(?:[^']|'')*'|:([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList names;
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

// ---- names and statements ----

QString dataSetNameFault(const QString& name, const QStringList& taken) {
    // Empty names, names over 40 characters, and names report::isPlainName refuses all get the
    // first message.
    if (name.isEmpty() || name.size() > 40 || !report::isPlainName(name))
        return QStringLiteral("A data set's name is 1 to 40 letters, digits and \"_\", not starting with a digit.");
    // The rule every place that names things follows: expressions would read a word of their own
    // where they name the data set's fields, and a name taken would find one for the other.
    bool used = false;
    const QString fault = report::givenNameFault(name, taken, QStringLiteral("data set"), &used);
    // When givenNameFault sets `used`, the name is taken; otherwise its fault is wrapped into a
    // sentence.
    if (fault.isEmpty()) return {};
    if (used)
        return QStringLiteral("The name \"%1\" is already used by another data set or pipeline.").arg(name);
    return QStringLiteral("The name %1.").arg(fault);
}

// "SELECT 1; -- done" passes; "SELECT 1; SELECT 2" fails after the semicolon; "WITH x AS (SELECT
// 1) DELETE FROM t" fails at DELETE. Words inside parentheses are not checked.
bool looksLikeOneSelect(const QString& sql) {
    // Walks the text past quotes and comments: the first word must open a query, no word at the
    // top level may change rows (a WITH can lead to a DELETE), and nothing but blanks and
    // comments may follow a semicolon.
    QString first;
    bool ended = false;
    int depth = 0;
    QString previous;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c.isSpace()) continue;
        if (c == u'-' && sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(u'\n', i);
            // A line comment with no line end runs to the end of the text.
            if (end < 0) break;
            i = end;
            continue;
        }
        if (c == u'/' && sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment refuses the text.
            if (end < 0) return false;
            i = end + 1;
            continue;
        }
        // After a semicolon, only blanks and comments may follow.
        if (ended) return false; // something after the statement's end
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A quote skips to the next matching character, so a doubled quote inside a text reads
            // as two texts side by side. An unclosed quote refuses the text.
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = sql.indexOf(close, i + 1);
            if (end < 0) return false;
            i = end;
            // A quoted item before the first word refuses the text.
            if (first.isEmpty()) return false;
            continue;
        }
        if (c == u';') {
            ended = true;
            continue;
        }
        // Parentheses are counted so that only top-level words are checked; they also fall through
        // to the test below, so "(SELECT 1)" fails.
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c.isLetter() || c == u'_') {
            qsizetype end = i;
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_')) ++end;
            const QString word = sql.mid(i, end - i).toUpper();
            i = end - 1;
            if (first.isEmpty()) {
                first = word;
                if (first != QLatin1String("SELECT") && first != QLatin1String("WITH")) return false;
            } else if (depth == 0 && (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") ||
                                      word == QLatin1String("DELETE") ||
                                      (word == QLatin1String("INTO") && previous == QLatin1String("REPLACE")))) {
                return false;
            }
            previous = word;
        } else if (first.isEmpty()) {
            return false;
        }
    }
    // Text of only blanks and comments is refused.
    return !first.isEmpty();
}

// ---- a test run ----

namespace {
// Thrown from the row callback to stop streaming once enough rows are held, and caught right
// around streamRows.
struct EnoughRows {};
} // namespace

// Gives the statement's column names without reading rows, and through `kinds` their value kinds;
// on any refusal, an empty list with `error` set (when given).
QStringList statementColumns(const QString& folder, const report::SqlDataSetDef& dataSet, QString* error,
                             std::vector<report::ValueKind>* kinds) {
    if (!looksLikeOneSelect(dataSet.sql)) {
        if (error) *error = OnlyOneSelectMessage;
        return {};
    }
    try {
        db::Connection connection(folder);
        connection.setReadOnly(true);
        connection.connect();
        // A data set without a name runs under the name "Test".
        db::Query query(connection, dataSet.name.isEmpty() ? QStringLiteral("Test") : dataSet.name);
        query.setSql({dataSet.sql});
        for (const report::SqlParam& p : dataSet.params)
            query.setParam(p.name, p.value);
        if (kinds) *kinds = report::valueKindsOf(query.settledColumnTypes());
        return query.columnNames();
    } catch (const db::Error& e) {
        // A read-only refusal from the connection is reported as the one-SELECT message.
        if (error) *error = e.kind() == db::Error::Kind::ReadOnly ? OnlyOneSelectMessage : e.message();
        return {};
    }
}

// Fills TestRun with up to limits.rows rows; `more` is set when one more row arrives. With a limit
// of 200, the 201st row sets `more` and stops the stream, leaving 200 rows.
TestRun testRun(const QString& folder, const report::SqlDataSetDef& dataSet, const TestRunLimits& limits) {
    TestRun run;
    if (!looksLikeOneSelect(dataSet.sql)) {
        run.error = OnlyOneSelectMessage;
        return run;
    }
    bool userCancelled = false;
    QElapsedTimer clock;
    clock.start();
    try {
        // A connection of its own: a connection's table handles take its cancel check and time limit
        // as they open, and those of the data module's read-only connection may be open already.
        db::Connection connection(folder);
        connection.setReadOnly(true);
        connection.setTimeLimit(limits.timeLimitMs);
        // The check latches: once limits.cancelled (if it is set) has returned true, every later
        // check returns true too, and userCancelled later tells a cancel apart from other errors.
        connection.setCancelCheck([&] {
            if (limits.cancelled && limits.cancelled()) userCancelled = true;
            return userCancelled;
        });
        connection.connect();
        db::Query query(connection, dataSet.name.isEmpty() ? QStringLiteral("Test") : dataSet.name);
        query.setSql({dataSet.sql});
        for (const report::SqlParam& p : dataSet.params) query.setParam(p.name, p.value);
        try {
            query.streamRows([&](const db::StoredRow& row) {
                if (int(run.rows.size()) >= limits.rows) {
                    run.more = true;
                    throw EnoughRows{};
                }
                std::vector<QVariant> values;
                for (int i = 0; i < query.fieldCount(); ++i) values.push_back(row.variant(i));
                run.rows.push_back(std::move(values));
            });
        } catch (const EnoughRows&) {
        }
        // The column names are read after streaming, also when the row limit stopped it.
        for (int i = 0; i < query.fieldCount(); ++i) run.columns << query.field(i).name();
    } catch (const db::Error& e) {
        // Any database error drops the rows read so far. The causes are tried in order: read-only
        // refusal, the user's cancel, the time limit judged by the clock, then the error's own
        // message.
        run.rows.clear();
        if (e.kind() == db::Error::Kind::ReadOnly) {
            run.error = OnlyOneSelectMessage;
        } else if (userCancelled) {
            run.cancelled = true;
            run.error = QStringLiteral("The test was cancelled.");
        } else if (limits.timeLimitMs > 0 && clock.elapsed() >= limits.timeLimitMs) {
            run.cancelled = true;
            // The limit is shown in seconds: 2500 ms gives "2.5 seconds".
            run.error = QStringLiteral("The test was stopped: the statement ran longer than %1 seconds.")
                            .arg(limits.timeLimitMs / 1000.0);
        } else {
            run.error = e.message();
        }
    }
    return run;
}

} // namespace pelmo::reports
