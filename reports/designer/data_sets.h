// The report's own data sets, without widgets: the data dictionary as the designer reads it
// (only rows that name what the schema has), the SELECT the query builder writes from it, the rules
// for a data set's name and statement, and a test run of a statement on a read-only connection.
#pragma once

#include "platform/report/expression.h"
#include "platform/report/report_def.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace db {
class Connection;
}

namespace pelmo::reports {

struct ExplorerTables;

// ---- the schema: the tables a data set may read ----
// The stored tables of the data module, by their SQL names ("Person", "Weights", "canusda").
QStringList schemaTableNames();
// The schema's spelling of a table ("weights.adt" -> "Weights"); empty when the schema has none.
QString schemaTableName(const QString& name);
// The schema's spelling of a field of that table; empty when it has none.
QString schemaFieldName(const QString& table, const QString& field);
QStringList schemaFieldNames(const QString& table);
// The type of a field of the schema; String when it has none.
int schemaFieldType(const QString& table, const QString& field); // a db::FieldType
// A condition's value as typed, as the field's type holds it: a number for a numeric field, true or
// false for a logical one, a date for a date (readTypedDate), the text otherwise; nullopt (with
// `fault` said) when it does not fit.
std::optional<QVariant> conditionValue(const QString& table, const QString& field, const QString& text, QString* fault);
// A date typed as the program shows dates ("2024-Mar-02", "Sat, 2024-Mar-02", the month's and
// the day's names in any letter case) or as the tables keep them ("2024-03-02"); nullopt when the
// text is no date, or names a day of the week that date is not.
std::optional<QDate> readTypedDate(const QString& text);
// A bound value as a value box shows it: a date as the program shows dates ("2024-Mar-02"), a
// number in its shortest form, true or false, a text as it is; nothing for null.
QString typedValue(const QVariant& value);

// ---- the dictionary ----
struct DictionaryTable {
    QString name; // as the schema spells it
    QString alias;
    bool operator==(const DictionaryTable&) const = default;
};

struct DictionaryField {
    QString table, field; // as the schema spells them
    QString alias, dataType;
    bool selectable = true, searchable = true, sortable = true, autoSearch = false, mandatory = false;
    bool operator==(const DictionaryField&) const = default;
};

struct DictionaryJoin {
    QString table1, table2;
    QString joinType; // "Inner", "Left Outer", ...
    QStringList fields1, fields2, operators; // pairwise: table1.fields1[i] operators[i] table2.fields2[i]
    bool operator==(const DictionaryJoin&) const = default;
};

struct DataDictionary {
    std::vector<DictionaryTable> tables;
    std::vector<DictionaryField> fields;
    std::vector<DictionaryJoin> joins;
    bool operator==(const DataDictionary&) const = default;

    // The rows of rbTable, rbField and rbJoin that name tables and fields of the schema, spelled
    // as the schema spells them; the others are left out.
    static DataDictionary read(ExplorerTables& tables);

    QString tableAlias(const QString& table) const; // the name itself when it has none
    const DictionaryField* field(const QString& table, const QString& field) const;
    // The table's fields, in the dictionary's order.
    std::vector<DictionaryField> fieldsOf(const QString& table) const;
    // The joins between two different tables of `tables`, in the dictionary's order.
    std::vector<DictionaryJoin> joinsAmong(const QStringList& tables) const;
};

// ---- editing the dictionary ----
// Every row of the three tables as stored, spelled as stored, nothing left out.
DataDictionary readDictionaryRows(ExplorerTables& tables);
// Why the rows cannot be stored (empty when they can): a table or field the schema does not have.
QString dictionaryFault(const DataDictionary& rows);
// Adds a row for every schema table and field the rows lack, never removing or changing one;
// the number of rows added.
int addMissingFromSchema(DataDictionary& rows);
// Replaces the three tables' rows with `rows` in one transaction: all of it is stored or none.
// Throws db::Error; refuses rows with a fault (QueryBuildError with the fault's words).
void writeDictionary(ExplorerTables& tables, db::Connection& connection, const DataDictionary& rows);

// ---- the query builder ----
struct QueryColumn {
    QString table, field;
    bool operator==(const QueryColumn&) const = default;
};

enum class QueryOperator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, IsNull, IsNotNull };
// "=", "<>", "<", "<=", ">", ">=", "like", "is null", "is not null", in the enum's order.
QStringList queryOperatorNames();

struct QueryCondition {
    QueryColumn column;
    QueryOperator op = QueryOperator::Equal;
    QVariant value; // bound; unused by is null and is not null
};

struct QuerySort {
    QueryColumn column;
    bool descending = false;
};

struct QueryDesign {
    QStringList tables; // the first is the one the others join to, each through a dictionary join
    std::vector<QueryColumn> columns; // none: every selectable field of the tables
    std::vector<QueryCondition> conditions; // all must hold
    std::vector<QuerySort> sorts;
    // The dictionary's joins in use, each between two chosen tables; nullopt: every join the
    // dictionary has between them.
    std::optional<std::vector<DictionaryJoin>> joins;
};

// A fault in what the builder was asked for, in words for the user.
class QueryBuildError : public std::runtime_error {
public:
    explicit QueryBuildError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The SELECT for the design, its identifiers quoted and taken only from dictionary rows that match
// the schema, its values as parameters. Throws QueryBuildError.
// `outerJoins`, when given, says for each join in use (those of design.joins, or every join among
// the tables) whether the statement writes it as a LEFT OUTER JOIN: a step read from the detail's
// side, or with an inner join in it, is an inner JOIN whatever the dictionary calls it.
report::SqlDataSetDef buildSelect(const QString& name, const QueryDesign& design, const DataDictionary& dictionary,
                                  std::vector<bool>* outerJoins = nullptr);
// The design buildSelect turns into the data set's statement, word for word, over this dictionary,
// its conditions' values those the data set binds; nullopt when the builder did not write the
// statement (it was typed, or changed in Edit SQL) or the dictionary no longer gives it.
std::optional<QueryDesign> builtDesign(const report::SqlDataSetDef& dataSet,
                                       const DataDictionary& dictionary);

// The names of the parameters a statement binds (":p1", ":Day"), each once, in the order they first
// appear; a name inside a quoted text is none.
QStringList statementParamNames(const QString& sql);

// ---- names and statements ----
// Why `name` cannot name a new data set of the report (empty when it can): letters, digits and
// "_", not starting with a digit, at most 40 characters, and unique among `taken` (the report's
// other data sets and the data module's pipelines), ignoring case, and no word of the expressions.
QString dataSetNameFault(const QString& name, const QStringList& taken);
// The statement is one SELECT (or a WITH that leads to one), judged by its words before it runs;
// the read-only connection refuses whatever else gets through.
bool looksLikeOneSelect(const QString& sql);
extern const QString OnlyOneSelectMessage; // "Only one SELECT statement can be used here."

// ---- a test run ----
struct TestRun {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows; // at most the rows asked for
    bool more = false;                       // the statement had rows beyond them
    QString error;                           // empty when it ran
    bool cancelled = false;                  // stopped by Cancel or by the time limit
};

struct TestRunLimits {
    int rows = 200;
    int timeLimitMs = 10000;
    std::function<bool()> cancelled; // asked as the statement runs; true stops it
};

// The names of the columns the data set's statement gives, found on a read-only connection of the
// data folder `folder` without reading a row; empty, with `error` said, when the statement is
// refused or SQLite cannot prepare it. `kinds`, when given, gets what each column's values are
// where its declared type settles that.
QStringList statementColumns(const QString& folder, const report::SqlDataSetDef& dataSet,
                             QString* error = nullptr, std::vector<report::ValueKind>* kinds = nullptr);

// Runs the data set's statement on a read-only connection of the data folder `folder`, keeping the
// first rows. A refused statement, a SQLite error, Cancel and the time limit come back in `error`;
// nothing is ever written.
TestRun testRun(const QString& folder, const report::SqlDataSetDef& dataSet, const TestRunLimits& limits);

} // namespace pelmo::reports
