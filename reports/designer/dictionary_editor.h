// DictionaryEditor "Data Dictionary": the dictionary's tables, fields and joins in three grids
// (aliases, the selectable, searchable, sortable, auto-search and mandatory flags, the joins), rows
// added from the schema where missing, and all of it stored at once on OK.
#pragma once

#include "reports/designer/data_sets.h"

#include <QDialog>

class QTabWidget;
class QTableWidget;

namespace db {
class Connection;
}

namespace pelmo::reports {

struct ExplorerTables;

class DictionaryEditor : public QDialog {
    Q_OBJECT
public:
    DictionaryEditor(ExplorerTables& tables, db::Connection& connection, QWidget* parent = nullptr);

    // The rows as the grids hold them.
    DataDictionary rows() const;
    void setRows(const DataDictionary& rows);
    // Adds the schema's tables and fields that have no row; never removes one.
    void addMissing();
    void addRow();
    void removeRow();
    // Stores the rows in one transaction; false (having said why) when a row names a table or field
    // the schema does not have, or the tables could not be written, and nothing is stored then.
    bool store();
    void accept() override;

    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* grid(int tab) const;

private:
    ExplorerTables& tables_;
    db::Connection& connection_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* tableGrid_ = nullptr;
    QTableWidget* fieldGrid_ = nullptr;
    QTableWidget* joinGrid_ = nullptr;
};

} // namespace pelmo::reports
