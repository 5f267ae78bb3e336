#pragma once
#include "platform/db/types.h"
#include <QString>
#include <QStringList>
#include <vector>

// Every table, query and in-memory table of the data module, declared as data: the data module
// builds its components from it and tools/mkdata creates the table files from it.
namespace pelmo::schema {

enum class Kind { Table, Query, MemTable };

// A detail follows its master's current row: detailFields = the master's masterFields.
struct MasterLink {
    QString master; // component name
    QStringList masterFields;
    QStringList detailFields;
    bool isSet() const { return !master.isEmpty(); }
};

struct Component {
    QString name; // "PersonDB"
    Kind kind = Kind::Table;
    // The stored table it reaches ("Person", "quickChart.adt"); for a query, the table its
    // statement reads.
    QString tableName;
    std::vector<db::FieldDef> fields; // the field objects, in order
    // Columns the stored table holds that have no field objects (they follow the others).
    std::vector<db::FieldDef> storedOnly;
    std::vector<db::IndexDef> indexes; // of the stored table
    QString indexName;                 // the index it is opened on
    MasterLink master;
    QString dataSource; // "PersonDB_DS"
    QStringList sql;    // queries: the statement's lines
    bool live = false;  // queries: editable through the table's rows
    // In-memory tables: the field kept sorted.
    QString sortedField;
    bool sortCaseInsensitive = false;

    // Table components and live queries own their table file; other queries only read one.
    bool ownsTable() const { return kind == Kind::Table || (kind == Kind::Query && live); }
    int fieldIndex(const QString& column) const; // ignoring case; -1 when missing
    db::TableDef tableDef() const;               // columns in field-object order, then storedOnly
};

// Every component, in the order the schema declares them.
const std::vector<Component>& components();
// By component name (exact); nullptr when there is none.
const Component* findComponent(const QString& name);
const Component& component(const QString& name); // throws std::out_of_range
// The report explorer's tables: folders, report templates and the data dictionary. Only the
// reporting program opens them; the main program's data module does not.
std::vector<db::TableDef> reportExplorerTables();
// Every table file a data folder holds.
std::vector<db::TableDef> storedTables();

// The field object's name: component + column with '/' and '-' removed ("KetosismgdL").
QString fieldObjectName(const QString& component, const QString& column);

} // namespace pelmo::schema
