// DataPage, the designer's "Data" tab: the report's own data sets by name and statement, each a
// pipeline of the report. New Data Set builds a SELECT over the data dictionary (QueryBuilderDialog),
// Edit SQL changes the statement as text, Test runs it read-only and shows its first rows.
#pragma once

#include "reports/designer/data_sets.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;

namespace pelmo::reports {

class ReportDesign;

// "Query Builder": tables by alias, their selectable fields, the dictionary's joins between them
// (each ticked to be used), conditions as rows of field, operator and value, and a sort.
class QueryBuilderDialog : public QDialog {
    Q_OBJECT
public:
    QueryBuilderDialog(DataDictionary dictionary, QStringList takenNames, QWidget* parent = nullptr);

    void setName(const QString& name);
    // Ticks the tables (schema names), in this order: the first is the one the others join to.
    void chooseTables(const QStringList& tables);
    // Ticks the fields; none ticked: every selectable field.
    void chooseColumns(const std::vector<QueryColumn>& columns);
    void addCondition(const QueryColumn& column, QueryOperator op, const QString& value);
    void addSort(const QueryColumn& column, bool descending);
    // Shows a design as the dialog would have made it: its tables, joins, fields, conditions and sorts.
    void showDesign(const QueryDesign& design);
    // The joins listed now: the dictionary's joins between the ticked tables, and whether each is used.
    std::vector<std::pair<DictionaryJoin, bool>> joins() const;
    // Ticks or unticks the listed joins between the two tables (either way round).
    void useJoin(const QString& table1, const QString& table2, bool use);

    // What the dialog holds now; nullopt (having said why) when it will not make a statement.
    std::optional<report::SqlDataSetDef> dataSet();
    // The statement as the dialog shows it, or why there is none.
    QString preview();

    void accept() override;

private:
    void fillFields();
    void fillJoins();
    void updatePreview();
    // Widens a table's field column to its widest field box, so that no field's name is cut.
    void fitFieldColumn(QTableWidget* rows);
    std::optional<QueryDesign> design(QString* fault);
    QStringList chosenTables() const;

    DataDictionary dictionary_;
    QStringList taken_;
    QStringList tableOrder_; // ticked tables, in the order ticked
    QLineEdit* name_ = nullptr;
    QListWidget* tables_ = nullptr;
    QListWidget* fields_ = nullptr;
    QTableWidget* joins_ = nullptr;
    std::vector<size_t> joinRows_;  // each listed join's place in the dictionary
    std::set<size_t> droppedJoins_; // the dictionary's joins the user unticked
    QTableWidget* conditions_ = nullptr;
    QTableWidget* sorts_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
    std::optional<report::SqlDataSetDef> result_;
};

// "Edit SQL": a data set's name and statement as text, and beside it the values the statement
// binds (the query builder's :p1, :p2 ...), one row for each name the statement uses.
class SqlEditDialog : public QDialog {
    Q_OBJECT
public:
    SqlEditDialog(const report::SqlDataSetDef& dataSet, QStringList takenNames, QWidget* parent = nullptr);
    void setName(const QString& name);
    void setSql(const QString& sql);
    // Types a value for a name the statement binds.
    void setValue(const QString& param, const QString& text);
    // The data set as the dialog holds it: only the values its statement still uses.
    report::SqlDataSetDef dataSet() const;
    // Refuses a name in use or not made of letters, digits and "_", anything but one SELECT, and a
    // value that does not fit the kind of value it replaces.
    void accept() override;

private:
    void fillValues();
    // The bound values as typed; nullopt (with `fault` said) when one does not fit.
    std::optional<std::vector<report::SqlParam>> values(QString* fault) const;

    report::SqlDataSetDef original_;
    QStringList taken_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* sql_ = nullptr;
    QTableWidget* values_ = nullptr;
    std::map<QString, QString> typed_; // a value's text by its name, folded, once shown or typed
};

class DataPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        QString dataFolder;                           // the folder the statements read
        std::function<DataDictionary()> dictionary;   // as it stands now
        std::function<QStringList()> modulePipelines; // names a data set may not take
    };

    DataPage(ReportDesign& design, Services services, QWidget* parent = nullptr);

    int currentRow() const;
    void selectRow(int row);
    void newDataSet();
    void editSql(int row);
    // The query builder again, on a data set it made; one typed or changed by hand is refused.
    void editInBuilder(int row);
    // Deletes the data set once the user has said Yes.
    void removeDataSet(int row);
    // Runs the statement and shows its first 200 rows, or why it did not run.
    void testDataSet(int row);

    // The names a data set other than the report's `except`-th may not take.
    QStringList takenNames(int except = -1) const;
    // Adds or replaces a data set as one undo step; a new name goes to the report's uses of the old.
    void putDataSet(int row, const report::SqlDataSetDef& dataSet);

private:
    void refresh();

    ReportDesign& design_;
    Services services_;
    QTableWidget* table_ = nullptr;
};

} // namespace pelmo::reports
