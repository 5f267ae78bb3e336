/*
 * Three widgets for a report's own SQL data sets. QueryBuilderDialog builds a SELECT from a data
 * dictionary's tables, fields, joins, conditions and sorts, and rebuilds the statement preview on
 * every change. SqlEditDialog edits a statement as text, with a value for each named parameter it
 * binds. DataPage lists the design's data sets, opens either dialog and writes each result back
 * through ReportDesign::setDataSets; the design's changed signal then refreshes the list. Going
 * into the builder uses builtDesign and showDesign; coming out uses design() and buildSelect. Test
 * runs a data set on the GUI thread and shows its rows in a read-only grid.
 */
#include "reports/designer/data_page.h"

#include "platform/db/datasource.h"
#include "platform/db/types.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "reports/designer/report_design.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pelmo::reports {

using pelmo::ui::Dialogs;

namespace {

// Item data roles holding the real table and field names, since the item texts show aliases.
constexpr int TableRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;

// The action runs under runGuarded. The parent is also the connection's context, so the connection
// ends with the parent.
QPushButton* button(QWidget* parent, const char* objectName, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(b, &QPushButton::clicked, parent, [run] { pelmo::ui::runGuarded(run); });
    return b;
}

// A field box of the chosen tables' fields that may be used for `use`.
QComboBox* fieldBox(QWidget* parent, const DataDictionary& dictionary, const QStringList& tables,
                    bool DictionaryField::*use, const QueryColumn& current) {
    // Item data is the QStringList {table, field} that columnOf reads back. When nothing matches
    // current, QComboBox leaves its first item chosen, so a new condition or sort starts on the
    // first usable field.
    auto* box = new QComboBox(parent);
    // As wide as its longest field: the table's column follows it (fitFieldColumn).
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QString& table : tables)
        for (const DictionaryField& f : dictionary.fieldsOf(table)) {
            // use is a pointer to a bool member: &DictionaryField::searchable for conditions,
            // &DictionaryField::sortable for sorts.
            if (!(f.*use)) continue;
            box->addItem(dictionary.tableAlias(table) + QLatin1Char('.') + (f.alias.isEmpty() ? f.field : f.alias),
                         QStringList{table, f.field});
            if (table.compare(current.table, Qt::CaseInsensitive) == 0 &&
                f.field.compare(current.field, Qt::CaseInsensitive) == 0)
                box->setCurrentIndex(box->count() - 1);
        }
    return box;
}

QueryColumn columnOf(const QComboBox* box) {
    // A null box, or data that is not exactly two strings, gives an empty QueryColumn.
    const QStringList parts = box ? box->currentData().toStringList() : QStringList();
    return parts.size() == 2 ? QueryColumn{parts[0], parts[1]} : QueryColumn{};
}

// The test's rows in a grid of the platform's: an in-memory table of the columns the statement gave.
void showRows(QWidget* owner, const QString& name, const TestRun& run) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("TestRunDialog"));
    dialog.setWindowTitle(QStringLiteral("Test: %1").arg(name));
    memdata::MemTable rows(QStringLiteral("TestRows"));
    std::vector<db::FieldDef> defs;
    // The in-memory table's own record id name is taken from the start, so a result column with
    // that name gets a number added.
    QStringList used{memdata::MemTable::RecIdName.toLower()};
    for (qsizetype c = 0; c < run.columns.size(); ++c) {
        // Dates and date-times keep their kind, so that the grid shows them as it shows them everywhere
        // rather than as their ISO text.
        bool numbers = true, dates = true, dateTimes = true;
        // A column's type comes from its non-null values only. It is numeric when all are Double,
        // Int or LongLong, otherwise a date column when all are QDate, then a date-time column,
        // else text. A column with no non-null values leaves every flag true and becomes Float.
        for (const auto& row : run.rows) {
            const QVariant& v = row[size_t(c)];
            if (!v.isValid() || v.isNull()) continue;
            if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Int &&
                v.typeId() != QMetaType::LongLong)
                numbers = false;
            dates = dates && v.typeId() == QMetaType::QDate;
            dateTimes = dateTimes && v.typeId() == QMetaType::QDateTime;
        }
        QString fieldName = run.columns[c];
        // Names are compared in lower case: columns "Name", "name" become "Name", "name2"; if
        // "name2" were already used, "name3".
        for (int n = 2; used.contains(fieldName.toLower()); ++n) fieldName = run.columns[c] + QString::number(n);
        used << fieldName.toLower();
        const db::FieldType type = numbers     ? db::FieldType::Float
                                   : dates     ? db::FieldType::Date
                                   : dateTimes ? db::FieldType::DateTime
                                               : db::FieldType::String;
        // Only text fields get a size (1000); the other kinds pass 0.
        db::FieldDef def(fieldName, type, type == db::FieldType::String ? 1000 : 0);
        defs.push_back(def);
    }
    rows.setFieldDefs(defs);
    rows.open();
    for (const auto& row : run.rows) {
        rows.append();
        for (size_t c = 0; c < defs.size(); ++c) {
            const QVariant& v = row[c];
            // A text column stores each non-null value as its string, so in a column mixing
            // numbers and words the numbers show as text. Nulls stay null.
            rows.setValue(defs[c].name, defs[c].type == db::FieldType::String && v.isValid() && !v.isNull()
                                            ? QVariant(v.toString())
                                            : v);
        }
        rows.post();
    }
    rows.first();
    // rows and source live on this stack frame and are destroyed before the dialog, which owns the
    // view. That is why the view is detached from the source after the dialog closes.
    db::DataSource source(&rows);
    auto* view = new grid::GridView(grid::ViewKind::Table, &dialog);
    view->setObjectName(QStringLiteral("TestGrid"));
    view->setReadOnly(true);
    view->setDataSource(&source);
    // run.more marks a cut-off result, so the count reads as the first N rows rather than all of
    // them.
    const QString said = run.more               ? QStringLiteral("The first %1 rows.").arg(run.rows.size())
                         : run.rows.size() == 1 ? QStringLiteral("1 row.")
                                                : QStringLiteral("%1 rows.").arg(run.rows.size());
    auto* count = new QLabel(said, &dialog);
    count->setObjectName(QStringLiteral("TestRowCount"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(view, 1);
    layout->addWidget(count);
    layout->addWidget(buttons);
    dialog.resize(760, 480);
    pelmo::ui::execAbove(dialog, owner);
    view->setDataSource(nullptr);
}

} // namespace

// ---- QueryBuilderDialog ----

namespace {

// The dialog's controls in a scroller above its buttons: on a screen smaller than the controls need
// the dialog keeps within it and they scroll, the buttons always in view. The controls' layout.
QVBoxLayout* scrolledControls(QDialog* dialog, QWidget* buttons) {
    // The buttons stay outside the scroller, so they remain visible however far the controls
    // scroll. setWidgetResizable lets the controls take the scroller's width.
    auto* controls = new QWidget;
    auto* scroller = new QScrollArea(dialog);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(controls);
    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(scroller, 1);
    outer->addWidget(buttons);
    auto* layout = new QVBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

QueryBuilderDialog::QueryBuilderDialog(DataDictionary dictionary, QStringList takenNames, QWidget* parent)
    : QDialog(parent), dictionary_(std::move(dictionary)), taken_(std::move(takenNames)) {
    setObjectName(QStringLiteral("QueryBuilderDialog"));
    setWindowTitle(QStringLiteral("Query Builder"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("DataSetNameEdit"));
    // The name suggested is the first "DataSet<n>" that dataSetNameFault accepts against the taken
    // names: with DataSet1 taken, DataSet2.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("DataSet%1").arg(n);
        if (dataSetNameFault(name, taken_).isEmpty()) {
            name_->setText(name);
            break;
        }
    }
    tables_ = new QListWidget(this);
    tables_->setObjectName(QStringLiteral("TableList"));
    for (const DictionaryTable& t : dictionary_.tables) {
        // The list shows the alias when there is one; TableRole keeps the real name, which is what
        // the dialog uses everywhere else.
        auto* item = new QListWidgetItem(t.alias.isEmpty() ? t.name : t.alias, tables_);
        item->setData(TableRole, t.name);
        item->setToolTip(t.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    fields_ = new QListWidget(this);
    fields_->setObjectName(QStringLiteral("ColumnList"));
    joins_ = new QTableWidget(0, 3, this);
    joins_->setObjectName(QStringLiteral("JoinTable"));
    joins_->setHorizontalHeaderLabels(
        {QStringLiteral("Tables"), QStringLiteral("Type"), QStringLiteral("Fields")});
    joins_->horizontalHeader()->setStretchLastSection(true);
    joins_->verticalHeader()->hide();
    joins_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    joins_->setSelectionMode(QAbstractItemView::NoSelection);
    conditions_ = new QTableWidget(0, 3, this);
    conditions_->setObjectName(QStringLiteral("ConditionTable"));
    conditions_->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Operator"), QStringLiteral("Value")});
    conditions_->horizontalHeader()->setStretchLastSection(true);
    sorts_ = new QTableWidget(0, 2, this);
    sorts_->setObjectName(QStringLiteral("SortTable"));
    sorts_->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Descending")});
    sorts_->horizontalHeader()->setStretchLastSection(true);
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("SqlPreview"));
    preview_->setReadOnly(true);

    // tableOrder_ keeps the order of ticking: unticking removes a table and ticking appends it.
    // Ticking A and B, unticking A and ticking it again gives B, A, so B becomes the first table
    // the others join to.
    connect(tables_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString table = item->data(TableRole).toString();
        tableOrder_.removeAll(table);
        if (item->checkState() == Qt::Checked) tableOrder_ << table;
        // The joins are rebuilt before the fields. fillFields also drops the conditions and sorts
        // on unchosen tables and updates the preview.
        fillJoins();
        fillFields();
    });
    connect(fields_, &QListWidget::itemChanged, this, [this] { updatePreview(); });
    // Only the tick column of a mapped row counts. The choice is stored by dictionary join index
    // in droppedJoins_, so it survives fillJoins rebuilding the rows when the tables change.
    connect(joins_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() != 0 || size_t(item->row()) >= joinRows_.size()) return;
        const size_t join = joinRows_[size_t(item->row())];
        if (item->checkState() == Qt::Checked)
            droppedJoins_.erase(join);
        else
            droppedJoins_.insert(join);
        updatePreview();
    });
    connect(name_, &QLineEdit::textChanged, this, [this] { updatePreview(); });

    auto* conditionButtons = new QHBoxLayout;
    // Adding does nothing with no table chosen, since the field box would have no items.
    conditionButtons->addWidget(button(this, "AddConditionButton", QStringLiteral("Add Condition"), [this] {
        if (chosenTables().isEmpty()) return;
        addCondition({}, QueryOperator::Equal, {});
    }));
    conditionButtons->addWidget(button(this, "RemoveConditionButton", QStringLiteral("Remove Condition"), [this] {
        conditions_->removeRow(conditions_->currentRow());
        updatePreview();
    }));
    conditionButtons->addStretch();
    auto* sortButtons = new QHBoxLayout;
    sortButtons->addWidget(button(this, "AddSortButton", QStringLiteral("Add Sort"), [this] {
        if (chosenTables().isEmpty()) return;
        addSort({}, false);
    }));
    sortButtons->addWidget(button(this, "RemoveSortButton", QStringLiteral("Remove Sort"), [this] {
        sorts_->removeRow(sorts_->currentRow());
        updatePreview();
    }));
    sortButtons->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // &QDialog::accept is virtual, so OK reaches the override below, which closes only when
    // dataSet() succeeds.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lists = new QHBoxLayout;
    auto* tableColumn = new QVBoxLayout;
    tableColumn->addWidget(
        new QLabel(QStringLiteral("Tables (the others are joined to the first ticked):"), this));
    tableColumn->addWidget(tables_);
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->addWidget(new QLabel(QStringLiteral("Fields (none ticked: all of them):"), this));
    fieldColumn->addWidget(fields_);
    lists->addLayout(tableColumn);
    lists->addLayout(fieldColumn);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), name_);
    QVBoxLayout* layout = scrolledControls(this, buttons);
    layout->addLayout(form);
    layout->addLayout(lists, 2);
    layout->addWidget(
        new QLabel(QStringLiteral("Joins between the ticked tables, from the data dictionary (untick one to "
                                  "leave it out):"),
                   this));
    layout->addWidget(joins_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Conditions (all must hold):"), this));
    layout->addWidget(conditions_, 1);
    layout->addLayout(conditionButtons);
    layout->addWidget(new QLabel(QStringLiteral("Sort:"), this));
    layout->addWidget(sorts_, 1);
    layout->addLayout(sortButtons);
    layout->addWidget(new QLabel(QStringLiteral("Statement:"), this));
    layout->addWidget(preview_, 1);
    // As large as that where the screen has room; on a smaller one within it, over the designer.
    resize(760, 720);
    pelmo::ui::placeOver(*this, parent);
    // The preview is filled once, after every widget it reads exists.
    updatePreview();
}

QStringList QueryBuilderDialog::chosenTables() const {
    return tableOrder_;
}

void QueryBuilderDialog::setName(const QString& name) {
    name_->setText(name);
}

void QueryBuilderDialog::chooseTables(const QStringList& tables) {
    // Signals are blocked so setting each tick does not run the itemChanged handler and rebuild
    // per item. tableOrder_ follows the order of the tables argument and the dictionary's spelling
    // of each name. Names the list lacks are ignored.
    const QSignalBlocker blocker(tables_);
    tableOrder_.clear();
    for (int i = 0; i < tables_->count(); ++i) tables_->item(i)->setCheckState(Qt::Unchecked);
    for (const QString& wanted : tables)
        for (int i = 0; i < tables_->count(); ++i)
            if (tables_->item(i)->data(TableRole).toString().compare(wanted, Qt::CaseInsensitive) == 0) {
                tables_->item(i)->setCheckState(Qt::Checked);
                tableOrder_ << tables_->item(i)->data(TableRole).toString();
            }
    fillJoins();
    fillFields();
}

void QueryBuilderDialog::fillJoins() {
    // Signals are blocked so setCheckState on the new rows does not reach the joins handler. Joins
    // of a table to itself, and joins with either table unchosen, get no row.
    const QSignalBlocker blocker(joins_);
    joins_->setRowCount(0);
    joinRows_.clear();
    const QStringList tables = chosenTables();
    const auto caption = [this](const QString& table, const QString& field) {
        const DictionaryField* f = dictionary_.field(table, field);
        return dictionary_.tableAlias(table) + QLatin1Char('.') +
               (f && !f->alias.isEmpty() ? f->alias : field);
    };
    for (size_t i = 0; i < dictionary_.joins.size(); ++i) {
        const DictionaryJoin& j = dictionary_.joins[i];
        if (j.table1.compare(j.table2, Qt::CaseInsensitive) == 0 ||
            !tables.contains(j.table1, Qt::CaseInsensitive) ||
            !tables.contains(j.table2, Qt::CaseInsensitive))
            continue;
        const int row = joins_->rowCount();
        joins_->insertRow(row);
        auto* use = new QTableWidgetItem(dictionary_.tableAlias(j.table1) + QStringLiteral(" - ") +
                                         dictionary_.tableAlias(j.table2));
        use->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        use->setCheckState(droppedJoins_.count(i) ? Qt::Unchecked : Qt::Checked);
        joins_->setItem(row, 0, use);
        joins_->setItem(row, 1, new QTableWidgetItem(j.joinType));
        QStringList on;
        // Fields are paired up to the shorter list, and a missing operator reads "=". For example,
        // fields1 {A,B}, fields2 {X,Y} and operators {"<"} give "T1.A < T2.X and T1.B = T2.Y".
        for (qsizetype f = 0; f < j.fields1.size() && f < j.fields2.size(); ++f)
            on << caption(j.table1, j.fields1[f]) + QLatin1Char(' ') +
                      j.operators.value(f, QStringLiteral("=")) + QLatin1Char(' ') +
                      caption(j.table2, j.fields2[f]);
        joins_->setItem(row, 2, new QTableWidgetItem(on.join(QStringLiteral(" and "))));
        // The type and fields cells are enabled only, neither editable nor checkable, so only the
        // tick can change.
        for (int c = 1; c < 3; ++c)
            joins_->item(row, c)->setFlags(Qt::ItemIsEnabled);
        // joinRows_[row] is the dictionary index of each shown row, which joins(), useJoin and
        // updatePreview rely on.
        joinRows_.push_back(i);
    }
    joins_->resizeColumnsToContents();
}

std::vector<std::pair<DictionaryJoin, bool>> QueryBuilderDialog::joins() const {
    std::vector<std::pair<DictionaryJoin, bool>> result;
    for (int r = 0; r < joins_->rowCount(); ++r)
        result.push_back(
            {dictionary_.joins[joinRows_[size_t(r)]], joins_->item(r, 0)->checkState() == Qt::Checked});
    return result;
}

void QueryBuilderDialog::useJoin(const QString& table1, const QString& table2, bool use) {
    // The two tables match in either order. Signals are not blocked here, so the joins handler
    // records the change in droppedJoins_ and updates the preview.
    for (int r = 0; r < joins_->rowCount(); ++r) {
        const DictionaryJoin& j = dictionary_.joins[joinRows_[size_t(r)]];
        const bool between = (j.table1.compare(table1, Qt::CaseInsensitive) == 0 &&
                              j.table2.compare(table2, Qt::CaseInsensitive) == 0) ||
                             (j.table1.compare(table2, Qt::CaseInsensitive) == 0 &&
                              j.table2.compare(table1, Qt::CaseInsensitive) == 0);
        if (between) joins_->item(r, 0)->setCheckState(use ? Qt::Checked : Qt::Unchecked);
    }
}

void QueryBuilderDialog::fillFields() {
    {
        const QSignalBlocker blocker(fields_);
        // Every field item is recreated unticked, so changing the tables clears the field ticks;
        // chooseColumns ticks them again.
        fields_->clear();
        for (const QString& table : chosenTables())
            for (const DictionaryField& f : dictionary_.fieldsOf(table)) {
                if (!f.selectable) continue;
                auto* item = new QListWidgetItem(
                    dictionary_.tableAlias(table) + QLatin1Char('.') + (f.alias.isEmpty() ? f.field : f.alias), fields_);
                item->setData(TableRole, table);
                item->setData(FieldRole, f.field);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
    }
    // Conditions and sorts on a table no longer chosen go.
    for (QTableWidget* rows : {conditions_, sorts_})
        for (int r = rows->rowCount() - 1; r >= 0; --r)
            if (!chosenTables().contains(columnOf(static_cast<QComboBox*>(rows->cellWidget(r, 0))).table))
                rows->removeRow(r);
    updatePreview();
}

void QueryBuilderDialog::chooseColumns(const std::vector<QueryColumn>& columns) {
    const QSignalBlocker blocker(fields_);
    // Fields are matched case-insensitively; a column with no item in the list is ignored.
    for (int i = 0; i < fields_->count(); ++i) {
        QListWidgetItem* item = fields_->item(i);
        const bool on = std::any_of(columns.begin(), columns.end(), [&](const QueryColumn& c) {
            return c.table.compare(item->data(TableRole).toString(), Qt::CaseInsensitive) == 0 &&
                   c.field.compare(item->data(FieldRole).toString(), Qt::CaseInsensitive) == 0;
        });
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    updatePreview();
}

void QueryBuilderDialog::addCondition(const QueryColumn& column, QueryOperator op, const QString& value) {
    const int row = conditions_->rowCount();
    conditions_->insertRow(row);
    QComboBox* field = fieldBox(conditions_, dictionary_, chosenTables(), &DictionaryField::searchable, column);
    auto* ops = new QComboBox(conditions_);
    ops->addItems(queryOperatorNames());
    // The operator box's index is cast to and from QueryOperator here and in design(), so
    // queryOperatorNames must list the names in the enum's order.
    ops->setCurrentIndex(int(op));
    auto* edit = new QLineEdit(value, conditions_);
    conditions_->setCellWidget(row, 0, field);
    conditions_->setCellWidget(row, 1, ops);
    conditions_->setCellWidget(row, 2, edit);
    connect(field, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(ops, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(edit, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    fitFieldColumn(conditions_);
    updatePreview();
}

void QueryBuilderDialog::addSort(const QueryColumn& column, bool descending) {
    const int row = sorts_->rowCount();
    sorts_->insertRow(row);
    QComboBox* field = fieldBox(sorts_, dictionary_, chosenTables(), &DictionaryField::sortable, column);
    auto* down = new QCheckBox(sorts_);
    down->setChecked(descending);
    sorts_->setCellWidget(row, 0, field);
    sorts_->setCellWidget(row, 1, down);
    connect(field, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(down, &QCheckBox::toggled, this, [this] { updatePreview(); });
    fitFieldColumn(sorts_);
    updatePreview();
}

// Each column but the stretched last one takes the larger of its header's size hint and its widest
// cell widget's hint, plus one pixel for the grid line.
void QueryBuilderDialog::fitFieldColumn(QTableWidget* rows) {
    // Every column but the last, which stretches: the field boxes, and the operators beside them.
    for (int column = 0; column + 1 < rows->columnCount(); ++column) {
        int width = rows->horizontalHeader()->sectionSizeHint(column);
        for (int r = 0; r < rows->rowCount(); ++r)
            if (const QWidget* box = rows->cellWidget(r, column))
                width = std::max(width, box->sizeHint().width());
        // The cell's widget leaves its grid line beside it.
        rows->setColumnWidth(column, width + (rows->showGrid() ? 1 : 0));
    }
}

void QueryBuilderDialog::showDesign(const QueryDesign& design) {
    // The joins the design leaves out are unticked as the tables list them.
    droppedJoins_.clear();
    if (design.joins)
        for (size_t i = 0; i < dictionary_.joins.size(); ++i)
            if (std::find(design.joins->begin(), design.joins->end(), dictionary_.joins[i]) ==
                design.joins->end())
                droppedJoins_.insert(i);
    // Old conditions and sorts are cleared before the tables change, so none survive from an
    // earlier design.
    conditions_->setRowCount(0);
    sorts_->setRowCount(0);
    chooseTables(design.tables);
    chooseColumns(design.columns);
    for (const QueryCondition& c : design.conditions) {
        // A template keeps a date as the tables do: it is shown as the program shows dates.
        QVariant value = c.value;
        const auto type = db::FieldType(schemaFieldType(c.column.table, c.column.field));
        if ((type == db::FieldType::Date || type == db::FieldType::DateTime) &&
            value.typeId() == QMetaType::QString)
            if (const std::optional<QDate> date = readTypedDate(value.toString())) value = *date;
        addCondition(c.column, c.op, typedValue(value));
    }
    for (const QuerySort& sort : design.sorts)
        addSort(sort.column, sort.descending);
}

// The widgets' state becomes a QueryDesign. On the first condition whose value cannot be read, it
// returns nullopt with the reason in fault, as conditionValue sets it.
std::optional<QueryDesign> QueryBuilderDialog::design(QString* fault) {
    QueryDesign d;
    d.tables = chosenTables();
    // joins is always set, even when empty, so a built design records which joins it uses.
    // showDesign treats a design without joins as using all of them.
    d.joins.emplace();
    for (const auto& [join, used] : joins())
        if (used) d.joins->push_back(join);
    for (int i = 0; i < fields_->count(); ++i)
        if (fields_->item(i)->checkState() == Qt::Checked)
            d.columns.push_back({fields_->item(i)->data(TableRole).toString(), fields_->item(i)->data(FieldRole).toString()});
    for (int r = 0; r < conditions_->rowCount(); ++r) {
        QueryCondition c;
        c.column = columnOf(static_cast<QComboBox*>(conditions_->cellWidget(r, 0)));
        c.op = QueryOperator(static_cast<QComboBox*>(conditions_->cellWidget(r, 1))->currentIndex());
        // IsNull and IsNotNull take no value, so their value cell is not read.
        if (c.op != QueryOperator::IsNull && c.op != QueryOperator::IsNotNull) {
            const QString text = static_cast<QLineEdit*>(conditions_->cellWidget(r, 2))->text();
            // "like" takes a pattern, but on a field of dates, or of dates and times, a pattern of the
            // date as shown would match nothing as the tables keep it: there it takes a date, and the
            // day is compared as the other operators compare it.
            const auto type = db::FieldType(schemaFieldType(c.column.table, c.column.field));
            const bool pattern =
                c.op == QueryOperator::Like && type != db::FieldType::Date && type != db::FieldType::DateTime;
            const std::optional<QVariant> value =
                pattern ? std::optional<QVariant>(text)
                        : conditionValue(c.column.table, c.column.field, text, fault);
            if (!value) return std::nullopt;
            c.value = *value;
        }
        d.conditions.push_back(c);
    }
    for (int r = 0; r < sorts_->rowCount(); ++r)
        d.sorts.push_back({columnOf(static_cast<QComboBox*>(sorts_->cellWidget(r, 0))),
                           static_cast<QCheckBox*>(sorts_->cellWidget(r, 1))->isChecked()});
    return d;
}

// When the design or the build fails, the preview shows the reason in place of the statement.
QString QueryBuilderDialog::preview() {
    QString fault;
    const std::optional<QueryDesign> d = design(&fault);
    if (!d) return fault;
    try {
        return buildSelect(name_->text().trimmed(), *d, dictionary_).sql;
    } catch (const QueryBuildError& e) {
        return e.message();
    }
}

void QueryBuilderDialog::updatePreview() {
    preview_->setPlainText(preview());
    // Each join in use reads as the statement writes it: a dictionary's outer join read from the
    // detail's side is an inner one.
    std::vector<bool> outer;
    QString fault;
    if (const std::optional<QueryDesign> d = design(&fault)) {
        try {
            buildSelect(name_->text().trimmed(), *d, dictionary_, &outer);
        } catch (const QueryBuildError&) {
            outer.clear();
        }
    }
    // Signals are blocked because the type cells' text and tips change; the handler would ignore
    // them in any case.
    const QSignalBlocker blocker(joins_);
    size_t used = 0;
    for (int r = 0; r < joins_->rowCount() && size_t(r) < joinRows_.size(); ++r) {
        const DictionaryJoin& j = dictionary_.joins[joinRows_[size_t(r)]];
        QString kind = j.joinType;
        QString tip;
        if (joins_->item(r, 0)->checkState() == Qt::Checked) {
            if (used < outer.size()) {
                kind = outer[used] ? QStringLiteral("Left Outer") : QStringLiteral("Inner");
                if (kind.compare(j.joinType, Qt::CaseInsensitive) != 0)
                    tip = QStringLiteral("The data dictionary calls this join \"%1\"; the tables as ticked make it "
                                         "\"%2\".")
                              .arg(j.joinType, kind);
            }
            // used counts every ticked row, so each ticked row takes the next flag even when a tip
            // is not needed.
            ++used;
        }
        joins_->item(r, 1)->setText(kind);
        joins_->item(r, 1)->setToolTip(tip);
    }
}

// The name is checked first, then the design, then the build. Each failure is shown as an error
// and gives nullopt.
std::optional<report::SqlDataSetDef> QueryBuilderDialog::dataSet() {
    const QString name = name_->text().trimmed();
    if (const QString fault = dataSetNameFault(name, taken_); !fault.isEmpty()) {
        Dialogs::instance().error(fault);
        return std::nullopt;
    }
    QString fault;
    const std::optional<QueryDesign> d = design(&fault);
    if (!d) {
        Dialogs::instance().error(fault);
        return std::nullopt;
    }
    try {
        return buildSelect(name, *d, dictionary_);
    } catch (const QueryBuildError& e) {
        Dialogs::instance().error(e.message());
        return std::nullopt;
    }
}

void QueryBuilderDialog::accept() {
    pelmo::ui::runGuarded([&] {
        // The dialog stays open when the data set cannot be made; result_ then holds nullopt.
        result_ = dataSet();
        if (result_) QDialog::accept();
    });
}

// ---- SqlEditDialog ----

SqlEditDialog::SqlEditDialog(const report::SqlDataSetDef& dataSet, QStringList takenNames, QWidget* parent)
    : QDialog(parent), original_(dataSet), taken_(std::move(takenNames)) {
    setObjectName(QStringLiteral("SqlEditDialog"));
    setWindowTitle(QStringLiteral("Edit SQL"));
    name_ = new QLineEdit(dataSet.name, this);
    name_->setObjectName(QStringLiteral("DataSetNameEdit"));
    sql_ = new QPlainTextEdit(dataSet.sql, this);
    sql_->setObjectName(QStringLiteral("SqlEdit"));
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    sql_->setFont(fixed);
    values_ = new QTableWidget(0, 2, this);
    values_->setObjectName(QStringLiteral("ParamTable"));
    values_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    values_->horizontalHeader()->setStretchLastSection(true);
    values_->verticalHeader()->hide();
    // typed_ maps each case-folded parameter name to the text shown for it, seeded as typedValue
    // renders the data set's values. It outlives the rows, so a name dropped from the statement
    // and typed again gets its text back.
    for (const report::SqlParam& p : dataSet.params)
        typed_[p.name.toCaseFolded()] = typedValue(p.value);
    connect(values_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only the value column writes to typed_, under the name in the same row; the name cells
        // are not editable.
        if (item->column() == 1 && values_->item(item->row(), 0))
            typed_[values_->item(item->row(), 0)->text().toCaseFolded()] = item->text();
    });
    // The rows follow the statement: a name it no longer uses goes, and comes back with its value.
    connect(sql_, &QPlainTextEdit::textChanged, this, [this] { fillValues(); });
    fillValues();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), name_);
    auto* valueColumn = new QVBoxLayout;
    valueColumn->addWidget(new QLabel(QStringLiteral("Values it binds:"), this));
    valueColumn->addWidget(values_, 1);
    auto* texts = new QHBoxLayout;
    texts->addWidget(sql_, 3);
    texts->addLayout(valueColumn, 1);
    QVBoxLayout* layout = scrolledControls(this, buttons);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QStringLiteral("One SELECT statement; the values of :p1, :p2 ... are typed beside it, "
                                  "a date as 2024-Mar-02."),
                   this));
    layout->addLayout(texts, 1);
    // As large as that where the screen has room; on a smaller one within it, over the designer.
    resize(860, 420);
    pelmo::ui::placeOver(*this, parent);
}

void SqlEditDialog::fillValues() {
    const QStringList names = statementParamNames(sql_->toPlainText());
    QStringList shown;
    for (int r = 0; r < values_->rowCount(); ++r)
        shown << values_->item(r, 0)->text();
    // The rows are rebuilt only when the names, in order, differ from those shown, so typing
    // elsewhere in the statement leaves an edited cell alone.
    if (shown == names) return;
    // Signals are blocked so filling the value cells does not write back into typed_. typed_[...]
    // inserts an empty text for a name never seen.
    const QSignalBlocker quiet(values_);
    values_->setRowCount(int(names.size()));
    for (int r = 0; r < int(names.size()); ++r) {
        auto* name = new QTableWidgetItem(names[r]);
        name->setFlags(Qt::ItemIsEnabled);
        values_->setItem(r, 0, name);
        values_->setItem(r, 1, new QTableWidgetItem(typed_[names[r].toCaseFolded()]));
    }
    values_->resizeColumnToContents(0);
}

void SqlEditDialog::setValue(const QString& param, const QString& text) {
    // setText on the matching rows also fires itemChanged, which stores the same text again.
    typed_[param.toCaseFolded()] = text;
    for (int r = 0; r < values_->rowCount(); ++r)
        if (values_->item(r, 0)->text().compare(param, Qt::CaseInsensitive) == 0)
            values_->item(r, 1)->setText(text);
}

// One value per name the statement uses, in its order. Text unchanged from how the original value
// was shown keeps the original parameter, type and all. Other text is read by the original value's
// type. A number accepts a comma as decimal point and is stored as a double even for an Int: "2,5"
// gives 2.5. A bool accepts true/1 or false/0, in any case. Anything else, including a new name,
// becomes a date when readTypedDate reads it, otherwise text. fault is written only when given.
std::optional<std::vector<report::SqlParam>> SqlEditDialog::values(QString* fault) const {
    std::vector<report::SqlParam> result;
    for (const QString& name : statementParamNames(sql_->toPlainText())) {
        const auto typed = typed_.find(name.toCaseFolded());
        const QString text = typed == typed_.end() ? QString() : typed->second;
        const report::SqlParam* was = nullptr;
        for (const report::SqlParam& p : original_.params)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) was = &p;
        // A value left as it was shown stays the value it was.
        if (was && text == typedValue(was->value)) {
            result.push_back(*was);
            continue;
        }
        // Otherwise it is read as the kind of value it replaces; a date as the program shows dates.
        const int type = was ? was->value.typeId() : QMetaType::UnknownType;
        QVariant value;
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) {
            bool ok = false;
            value = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok) {
                if (fault)
                    *fault =
                        QStringLiteral("The value of :%1 is a number: \"%2\" is not one.").arg(name, text);
                return std::nullopt;
            }
        } else if (type == QMetaType::Bool) {
            const QString t = text.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
                value = true;
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
                value = false;
            else {
                if (fault) *fault = QStringLiteral("The value of :%1 is true or false.").arg(name);
                return std::nullopt;
            }
        } else if (const std::optional<QDate> date = readTypedDate(text)) {
            value = *date;
        } else {
            value = text;
        }
        result.push_back({name, value});
    }
    return result;
}

void SqlEditDialog::setName(const QString& name) {
    name_->setText(name);
}

void SqlEditDialog::setSql(const QString& sql) {
    sql_->setPlainText(sql);
}

report::SqlDataSetDef SqlEditDialog::dataSet() const {
    // The data set starts from the original, so members not edited here carry over.
    report::SqlDataSetDef d = original_;
    d.name = name_->text().trimmed();
    d.sql = sql_->toPlainText().trimmed();
    // Only the values the statement binds stay with it.
    if (std::optional<std::vector<report::SqlParam>> bound = values(nullptr)) {
        d.params = std::move(*bound);
    } else {
        const QStringList used = statementParamNames(d.sql);
        std::erase_if(d.params,
                      [&](const report::SqlParam& p) { return !used.contains(p.name, Qt::CaseInsensitive); });
    }
    return d;
}

void SqlEditDialog::accept() {
    // Checked in order: name against the taken names, a single SELECT, then the values. The first
    // failure is shown and the dialog stays open.
    pelmo::ui::runGuarded([&] {
        const report::SqlDataSetDef d = dataSet();
        if (const QString fault = dataSetNameFault(d.name, taken_); !fault.isEmpty()) {
            Dialogs::instance().error(fault);
            return;
        }
        if (!looksLikeOneSelect(d.sql)) {
            Dialogs::instance().error(OnlyOneSelectMessage);
            return;
        }
        QString fault;
        if (!values(&fault)) {
            Dialogs::instance().error(fault);
            return;
        }
        QDialog::accept();
    });
}

// ---- DataPage ----

DataPage::DataPage(ReportDesign& design, Services services, QWidget* parent)
    : QWidget(parent), design_(design), services_(std::move(services)) {
    setObjectName(QStringLiteral("DataPage"));
    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("DataSetTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Data set"), QStringLiteral("SQL")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double-click opens Edit SQL on that row.
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { pelmo::ui::runGuarded([&] { editSql(row); }); });
    // Beside the list, one under another: a row of them made the designer too wide for a small screen.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(button(this, "NewDataSetButton", QStringLiteral("&New Data Set..."), [this] { newDataSet(); }));
    buttons->addWidget(button(this, "EditSqlButton", QStringLiteral("&Edit SQL..."), [this] { editSql(currentRow()); }));
    buttons->addWidget(button(this, "QueryBuilderButton", QStringLiteral("&Query Builder..."),
                              [this] { editInBuilder(currentRow()); }));
    buttons->addWidget(button(this, "DeleteDataSetButton", QStringLiteral("&Delete"), [this] { removeDataSet(currentRow()); }));
    buttons->addWidget(button(this, "TestDataSetButton", QStringLiteral("&Test"), [this] { testDataSet(currentRow()); }));
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    // Wrapped: one line of it would make the whole designer too wide for a small screen.
    layout->addWidget(pelmo::ui::wrappedText(QStringLiteral("The report's own data sets: each is a pipeline of the "
                                                            "report. \"Use this person only\" does not apply to them."),
                                             this));
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(table_, 1);
    listRow->addLayout(buttons);
    layout->addLayout(listRow, 1);
    // Every edit goes through design_.setDataSets, and this refresh shows it.
    connect(&design_, &ReportDesign::changed, this, &DataPage::refresh);
    refresh();
}

void DataPage::refresh() {
    // The selection is kept by row index. The list shows the statement on one line; the tooltip
    // holds it as written.
    const int row = currentRow();
    const auto& sets = design_.def().sqlDataSets;
    table_->setRowCount(int(sets.size()));
    for (size_t i = 0; i < sets.size(); ++i) {
        table_->setItem(int(i), 0, new QTableWidgetItem(sets[i].name));
        auto* sql = new QTableWidgetItem(QString(sets[i].sql).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        sql->setToolTip(sets[i].sql);
        table_->setItem(int(i), 1, sql);
    }
    if (row >= 0 && row < table_->rowCount()) table_->selectRow(row);
}

int DataPage::currentRow() const {
    const int row = table_->currentRow();
    // Gives -1 unless the table's current row is a data set of the design.
    return row >= 0 && size_t(row) < design_.def().sqlDataSets.size() ? row : -1;
}

void DataPage::selectRow(int row) {
    table_->selectRow(row);
    table_->setCurrentCell(row, 0);
}

// Names are taken by the module's pipelines and by every other data set. except is the row being
// edited, so its own name stays free; -1 leaves none out.
QStringList DataPage::takenNames(int except) const {
    QStringList names = services_.modulePipelines ? services_.modulePipelines() : QStringList();
    const auto& sets = design_.def().sqlDataSets;
    for (size_t i = 0; i < sets.size(); ++i)
        if (int(i) != except) names << sets[i].name;
    return names;
}

// A row in range is replaced and any change of name goes with it in the same step: renaming
// "Foods" to "Meals" passes {"Foods": "Meals"}. Any other row, -1 included, appends a new data
// set, which is then selected.
void DataPage::putDataSet(int row, const report::SqlDataSetDef& dataSet) {
    std::vector<report::SqlDataSetDef> sets = design_.def().sqlDataSets;
    if (row >= 0 && size_t(row) < sets.size()) {
        // A new name goes wherever the report names the data set, in the same step.
        std::map<QString, QString> renamed;
        if (sets[size_t(row)].name != dataSet.name) renamed[sets[size_t(row)].name] = dataSet.name;
        sets[size_t(row)] = dataSet;
        design_.setDataSets(sets, QStringLiteral("Edit Data Set"), renamed);
    } else {
        sets.push_back(dataSet);
        design_.setDataSets(sets, QStringLiteral("New Data Set"));
        row = int(sets.size()) - 1;
    }
    selectRow(row);
}

void DataPage::newDataSet() {
    if (design_.def().sqlDataSets.size() >= 16) {
        Dialogs::instance().error(QStringLiteral("A report has at most 16 data sets."));
        return;
    }
    // Without a dictionary service the dictionary is empty, so the builder is refused.
    const DataDictionary dictionary = services_.dictionary ? services_.dictionary() : DataDictionary{};
    if (dictionary.tables.empty()) {
        Dialogs::instance().error(QStringLiteral("The data dictionary names no table of the database: add them in the "
                                                 "data dictionary first."));
        return;
    }
    QueryBuilderDialog dialog(dictionary, takenNames(), this);
    if (pelmo::ui::execAbove(dialog, this) != QDialog::Accepted) return;
    // The accepted dialog's data set is built once more from its controls.
    if (const std::optional<report::SqlDataSetDef> d = dialog.dataSet()) putDataSet(-1, *d);
}

void DataPage::editSql(int row) {
    const auto& sets = design_.def().sqlDataSets;
    report::SqlDataSetDef current;
    // With no row selected, Edit SQL starts from an empty data set and putDataSet appends it as a
    // new one.
    if (row >= 0 && size_t(row) < sets.size()) current = sets[size_t(row)];
    SqlEditDialog dialog(current, takenNames(row), this);
    if (pelmo::ui::execAbove(dialog, this) != QDialog::Accepted) return;
    putDataSet(row, dialog.dataSet());
}

void DataPage::editInBuilder(int row) {
    const auto& sets = design_.def().sqlDataSets;
    if (row < 0 || size_t(row) >= sets.size()) return;
    const report::SqlDataSetDef current = sets[size_t(row)];
    const DataDictionary dictionary = services_.dictionary ? services_.dictionary() : DataDictionary{};
    // builtDesign gives nullopt when the statement is not one the builder could have made from
    // this dictionary.
    const std::optional<QueryDesign> made = builtDesign(current, dictionary);
    if (!made) {
        Dialogs::instance().error(
            QStringLiteral(
                "The statement of \"%1\" was not made by the query builder, or was changed since: change "
                "it with Edit SQL.")
                .arg(current.name));
        return;
    }
    QueryBuilderDialog dialog(dictionary, takenNames(row), this);
    // The name is set before showDesign, so the preview built while the design is shown uses it.
    dialog.setName(current.name);
    dialog.showDesign(*made);
    if (pelmo::ui::execAbove(dialog, this) != QDialog::Accepted) return;
    if (const std::optional<report::SqlDataSetDef> d = dialog.dataSet()) putDataSet(row, *d);
}

void DataPage::removeDataSet(int row) {
    std::vector<report::SqlDataSetDef> sets = design_.def().sqlDataSets;
    if (row < 0 || size_t(row) >= sets.size()) return;
    if (!Dialogs::instance().yesNo(
            QStringLiteral("Do you want to delete the data set \"%1\"?").arg(sets[size_t(row)].name)))
        return;
    sets.erase(sets.begin() + row);
    design_.setDataSets(sets, QStringLiteral("Delete Data Set"));
}

void DataPage::testDataSet(int row) {
    const auto& sets = design_.def().sqlDataSets;
    if (row < 0 || size_t(row) >= sets.size()) return;
    // The data set is copied, since the dialogs and event processing below can change the design's
    // list.
    const report::SqlDataSetDef dataSet = sets[size_t(row)];

    // The statement runs here, on this thread; the box's Cancel is heard while it runs.
    QDialog running(this);
    running.setObjectName(QStringLiteral("TestRunning"));
    running.setWindowTitle(QStringLiteral("Test"));
    bool cancelled = false;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &running);
    cancel->setObjectName(QStringLiteral("CancelTestButton"));
    connect(cancel, &QPushButton::clicked, &running, [&cancelled] { cancelled = true; });
    auto* layout = new QVBoxLayout(&running);
    layout->addWidget(new QLabel(QStringLiteral("Running \"%1\" (at most 10 seconds)...").arg(dataSet.name), &running));
    layout->addWidget(cancel);
    running.setModal(true);
    running.show();
    // Events are processed once so the box is shown before the statement blocks this thread.
    QCoreApplication::processEvents();
    QElapsedTimer pumped;
    pumped.start();
    TestRunLimits limits;
    // testRun calls this callback while it runs. Events are processed at most every 50 ms so a
    // Cancel click can set cancelled, which the callback then returns.
    limits.cancelled = [&] {
        if (pumped.elapsed() >= 50) {
            QCoreApplication::processEvents();
            pumped.restart();
        }
        return cancelled;
    };
    const TestRun run = testRun(services_.dataFolder, dataSet, limits);
    // The box is hidden before any error or the rows are shown.
    running.hide();
    if (!run.error.isEmpty()) {
        Dialogs::instance().error(run.error);
        return;
    }
    showRows(this, dataSet.name, run);
}

} // namespace pelmo::reports
