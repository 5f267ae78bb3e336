/*
 * Shows the data dictionary in three grids, one per tab, and moves it between those grids and a
 * DataDictionary value. The constructor builds the grids and buttons, then fills them from
 * readDictionaryRows. setRows writes a DataDictionary into the grids, and rows() reads it back,
 * trimming text and splitting the join lists on semicolons. addMissing goes through rows() and
 * setRows, so whatever addMissingFromSchema adds lands among the rows being edited. accept runs
 * store, which checks with dictionaryFault before writeDictionary, and the dialog closes only when
 * both succeed.
 */
#include "reports/designer/dictionary_editor.h"

#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelmo::reports {

using pelmo::ui::Dialogs;

namespace {

// Header labels in column order; rows() and setRows address cells by these positions, so
// reordering a list means changing their index numbers too.
const QStringList TableColumns{QStringLiteral("TableName"), QStringLiteral("TableAlias")};
// Columns 0 to 3 hold text, and from FirstFlag on come the five check-box flags, in the order
// setRows and rows() pair them with DictionaryField's members.
const QStringList FieldColumns{QStringLiteral("TableName"),  QStringLiteral("FieldName"),  QStringLiteral("FieldAlias"),
                               QStringLiteral("DataType"),   QStringLiteral("Selectable"), QStringLiteral("Searchable"),
                               QStringLiteral("Sortable"),   QStringLiteral("AutoSearch"), QStringLiteral("Mandatory")};
// The last three columns show lists joined with ';', which listOf splits again when the grid is
// read.
const QStringList JoinColumns{QStringLiteral("TableName1"),  QStringLiteral("TableName2"),  QStringLiteral("JoinType"),
                              QStringLiteral("FieldNames1"), QStringLiteral("FieldNames2"), QStringLiteral("Operators")};
constexpr int FirstFlag = 4; // of the field grid

// Creates an empty grid with one column per header label, selecting whole rows and sizing each
// column to its contents.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& columns) {
    auto* grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

// Trimmed text of a cell; an empty string for a cell that has no item.
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// False for a missing item as well as for an unchecked one.
bool checked(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

void setText(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// A check-box cell the user can tick but not type into; setItem replaces whatever item the cell
// held before.
void setFlag(QTableWidget* grid, int row, int column, bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    grid->setItem(row, column, item);
}

// Splits a ';'-separated cell into trimmed, non-empty entries, so "ID; ;Code;" gives ID and Code.
QStringList listOf(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty()) items << item.trimmed();
    return items;
}

} // namespace

DictionaryEditor::DictionaryEditor(ExplorerTables& tables, db::Connection& connection, QWidget* parent)
    : QDialog(parent), tables_(tables), connection_(connection) {
    setObjectName(QStringLiteral("DictionaryEditor"));
    setWindowTitle(QStringLiteral("Data Dictionary"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("DictionaryTabs"));
    tableGrid_ = makeGrid(tabs_, "TableGrid", TableColumns);
    fieldGrid_ = makeGrid(tabs_, "FieldGrid", FieldColumns);
    joinGrid_ = makeGrid(tabs_, "JoinGrid", JoinColumns);
    tabs_->addTab(tableGrid_, QStringLiteral("Tables"));
    tabs_->addTab(fieldGrid_, QStringLiteral("Fields"));
    tabs_->addTab(joinGrid_, QStringLiteral("Joins"));

    // Each button's action runs inside pelmo::ui::runGuarded rather than directly in the clicked
    // slot.
    const auto button = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [run] { pelmo::ui::runGuarded(run); });
        return b;
    };
    auto* row = new QHBoxLayout;
    row->addWidget(button("AddMissingButton", QStringLiteral("Add missing tables and fields from the schema"),
                          [this] { addMissing(); }));
    row->addWidget(button("AddRowButton", QStringLiteral("Add &Row"), [this] { addRow(); }));
    row->addWidget(button("DeleteRowButton", QStringLiteral("&Delete Row"), [this] { removeRow(); }));
    row->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Every column of the field grid in sight where the screen has room; on a smaller one within it,
    // the grids scrolling, over the designer.
    resize(980, 560);
    pelmo::ui::placeOver(*this, parent);
    // The grids must exist before this call, since setRows writes straight into all three.
    setRows(readDictionaryRows(tables_));
}

// Tab index to grid: 0 is tables, 1 is fields and any other index is joins, matching the order the
// tabs were added.
QTableWidget* DictionaryEditor::grid(int tab) const {
    return tab == 0 ? tableGrid_ : tab == 1 ? fieldGrid_ : joinGrid_;
}

// Replaces every row of all three grids: setRowCount resizes each grid and every cell gets a new
// item, so nothing of the previous contents remains.
void DictionaryEditor::setRows(const DataDictionary& rows) {
    tableGrid_->setRowCount(int(rows.tables.size()));
    for (int r = 0; r < int(rows.tables.size()); ++r) {
        setText(tableGrid_, r, 0, rows.tables[size_t(r)].name);
        setText(tableGrid_, r, 1, rows.tables[size_t(r)].alias);
    }
    fieldGrid_->setRowCount(int(rows.fields.size()));
    for (int r = 0; r < int(rows.fields.size()); ++r) {
        const DictionaryField& f = rows.fields[size_t(r)];
        setText(fieldGrid_, r, 0, f.table);
        setText(fieldGrid_, r, 1, f.field);
        setText(fieldGrid_, r, 2, f.alias);
        setText(fieldGrid_, r, 3, f.dataType);
        // Same order as the field grid's flag columns, starting at FirstFlag.
        const bool flags[] = {f.selectable, f.searchable, f.sortable, f.autoSearch, f.mandatory};
        for (int i = 0; i < 5; ++i) setFlag(fieldGrid_, r, FirstFlag + i, flags[i]);
    }
    joinGrid_->setRowCount(int(rows.joins.size()));
    for (int r = 0; r < int(rows.joins.size()); ++r) {
        const DictionaryJoin& j = rows.joins[size_t(r)];
        const QString texts[] = {j.table1, j.table2, j.joinType, j.fields1.join(QLatin1Char(';')),
                                 j.fields2.join(QLatin1Char(';')), j.operators.join(QLatin1Char(';'))};
        for (int i = 0; i < 6; ++i) setText(joinGrid_, r, i, texts[i]);
    }
}

// Reads every grid row, blank ones included, into a DataDictionary; rejecting bad rows is left to
// dictionaryFault in store.
DataDictionary DictionaryEditor::rows() const {
    DataDictionary d;
    for (int r = 0; r < tableGrid_->rowCount(); ++r)
        d.tables.push_back({cell(tableGrid_, r, 0), cell(tableGrid_, r, 1)});
    for (int r = 0; r < fieldGrid_->rowCount(); ++r)
        d.fields.push_back({cell(fieldGrid_, r, 0), cell(fieldGrid_, r, 1), cell(fieldGrid_, r, 2), cell(fieldGrid_, r, 3),
                            checked(fieldGrid_, r, FirstFlag), checked(fieldGrid_, r, FirstFlag + 1),
                            checked(fieldGrid_, r, FirstFlag + 2), checked(fieldGrid_, r, FirstFlag + 3),
                            checked(fieldGrid_, r, FirstFlag + 4)});
    for (int r = 0; r < joinGrid_->rowCount(); ++r)
        d.joins.push_back({cell(joinGrid_, r, 0), cell(joinGrid_, r, 1), cell(joinGrid_, r, 2),
                           listOf(cell(joinGrid_, r, 3)), listOf(cell(joinGrid_, r, 4)), listOf(cell(joinGrid_, r, 5))});
    return d;
}

// Works on the grids' current contents rather than the stored dictionary, so unsaved edits are
// kept, and setRows then redraws every grid with the added rows.
void DictionaryEditor::addMissing() {
    DataDictionary d = rows();
    const int added = addMissingFromSchema(d);
    setRows(d);
    Dialogs::instance().information(added == 0 ? QStringLiteral("Every table and field of the schema has its row.")
                                               : QStringLiteral("%1 rows were added.").arg(added));
}

// Appends a row to the current tab's grid, giving every cell an item so that cell() and checked()
// find one.
void DictionaryEditor::addRow() {
    QTableWidget* g = grid(tabs_->currentIndex());
    const int r = g->rowCount();
    g->insertRow(r);
    for (int c = 0; c < g->columnCount(); ++c) {
        // A new field row starts with columns 4 to 6 (Selectable, Searchable, Sortable) ticked and
        // columns 7 and 8 (AutoSearch, Mandatory) clear.
        if (g == fieldGrid_ && c >= FirstFlag) setFlag(g, r, c, c < FirstFlag + 3);
        else setText(g, r, c, {});
    }
    g->setCurrentCell(r, 0);
}

void DictionaryEditor::removeRow() {
    QTableWidget* g = grid(tabs_->currentIndex());
    // Does nothing when the grid has no current row, since currentRow is then -1.
    if (g->currentRow() >= 0) g->removeRow(g->currentRow());
}

// The check runs before any write, so a dictionary that dictionaryFault rejects is never written.
// A db::Error from writeDictionary is shown to the user, and false is returned.
bool DictionaryEditor::store() {
    const DataDictionary d = rows();
    if (const QString fault = dictionaryFault(d); !fault.isEmpty()) {
        Dialogs::instance().error(fault);
        return false;
    }
    try {
        writeDictionary(tables_, connection_, d);
    } catch (const db::Error& e) {
        Dialogs::instance().error(QStringLiteral("The data dictionary could not be stored: %1").arg(e.message()));
        return false;
    }
    return true;
}

// Closes the dialog only when store succeeds; on failure the error has been shown and the edits
// stay in the grids.
void DictionaryEditor::accept() {
    pelmo::ui::runGuarded([&] {
        if (store()) QDialog::accept();
    });
}

} // namespace pelmo::reports
