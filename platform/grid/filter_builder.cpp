/*
 * A dialog that edits a filter as rows of conditions, each with a column, an operator and one or
 * two values, joined by AND or OR. setFilter fills the rows from a filter and filter() builds one
 * back from them. Values are turned into the column's type on the way back, and text holding a NUL
 * is refused. The filter's negation and its nested groups have no rows of their own: they are kept
 * as given and returned unchanged. Open and Save As read and write filter files in the folder
 * given at construction.
 */
#include "filter_builder.h"
#include "filter_text.h"
#include "grid_model.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace grid {

using Op = db::Condition::Op;

namespace {
// The description and the file pattern are split by the bar.
const QString FilterFiles = QStringLiteral("Filters (*.flt)|*.flt");

// How many value boxes an operator shows and reads: none for the null tests, two for the between
// tests, one for all others.
int valueCount(Op op) {
    switch (op) {
    case Op::IsNull:
    case Op::IsNotNull:
        return 0;
    case Op::Between:
    case Op::NotBetween:
        return 2;
    default:
        return 1;
    }
}

QString editText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Fifteen significant digits keep a stored 0.1 as "0.1" instead of its full binary expansion.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A NUL is no character anyone means to filter by, and text that holds one compares differently
// wherever it crosses into C strings: refused rather than given a meaning.
void refuseNul(const db::Filter& f) {
    for (const db::Condition& c : f.conditions)
        for (const QVariant& v : c.values)
            if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
                throw db::Error(
                    QStringLiteral("The value for %1 holds a NUL character, which a filter cannot use.")
                        .arg(c.column));
    for (const db::Filter& g : f.groups)
        refuseNul(g);
}
} // namespace

// An empty operator list means every operator is offered.
FilterBuilder::FilterBuilder(const GridModel& model, const QList<Op>& operators, const QString& folder,
                             QWidget* parent)
    : QDialog(parent), model_(model), operators_(operators.isEmpty() ? allOperators() : operators),
      folder_(folder) {
    setWindowTitle(QStringLiteral("Filter Builder"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rows that meet"), this));
    join_ = new QComboBox(this);
    join_->setObjectName(QStringLiteral("join"));
    join_->addItems(
        {QStringLiteral("all of the conditions (AND)"), QStringLiteral("any of the conditions (OR)")});
    top->addWidget(join_);
    top->addStretch();
    layout->addLayout(top);
    rowsLayout_ = new QVBoxLayout;
    layout->addLayout(rowsLayout_);
    auto* add = new QPushButton(QStringLiteral("&Add Condition"), this);
    add->setObjectName(QStringLiteral("addCondition"));
    connect(add, &QPushButton::clicked, this, [this] { addCondition(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* openButton = buttons->addButton(QStringLiteral("&Open..."), QDialogButtonBox::ActionRole);
    auto* saveButton = buttons->addButton(QStringLiteral("Save &As..."), QDialogButtonBox::ActionRole);
    connect(openButton, &QPushButton::clicked, this, &FilterBuilder::open);
    connect(saveButton, &QPushButton::clicked, this, &FilterBuilder::saveAs);
    connect(buttons, &QDialogButtonBox::accepted, this, &FilterBuilder::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FilterBuilder::reject);
    layout->addWidget(add, 0, Qt::AlignLeft);
    layout->addStretch();
    layout->addWidget(buttons);
}

FilterBuilder::~FilterBuilder() = default;

void FilterBuilder::addCondition(const db::Condition& condition) {
    Row row;
    row.box = new QWidget(this);
    auto* h = new QHBoxLayout(row.box);
    h->setContentsMargins(0, 0, 0, 0);
    row.column = new QComboBox(row.box);
    for (int c = 0; c < model_.columnCount(); ++c)
        if (model_.column(c).filterable)
            row.column->addItem(model_.headerData(c, Qt::Horizontal).toString(), model_.column(c).name);
    row.op = new QComboBox(row.box);
    for (Op op : operators_)
        row.op->addItem(operatorName(op), int(op));
    row.value = new QLineEdit(row.box);
    row.value2 = new QLineEdit(row.box);
    auto* remove = new QToolButton(row.box);
    remove->setText(QStringLiteral("x"));
    remove->setToolTip(QStringLiteral("Remove this condition"));
    // Named by the condition's number, from 1.
    const QString number = QString::number(rows_.size() + 1);
    row.column->setObjectName(QStringLiteral("column") + number);
    row.op->setObjectName(QStringLiteral("operator") + number);
    row.value->setObjectName(QStringLiteral("value") + number);
    row.value2->setObjectName(QStringLiteral("secondValue") + number);
    // The value boxes take the room a long column name would otherwise leave them.
    row.column->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row.column->setMinimumContentsLength(22);
    for (QLineEdit* value : {row.value, row.value2})
        value->setMinimumWidth(value->fontMetrics().averageCharWidth() * 16);
    for (QWidget* w : std::initializer_list<QWidget*>{row.column, row.op, row.value, row.value2, remove})
        h->addWidget(w, w == row.value || w == row.value2 ? 1 : 0);
    if (!condition.column.isEmpty()) {
        const int c =
            row.column->findData(model_.column(std::max(0, model_.columnIndex(condition.column))).name);
        if (c >= 0) row.column->setCurrentIndex(c);
        const int o = row.op->findData(int(condition.op));
        if (o >= 0) row.op->setCurrentIndex(o);
        // A list is shown in the first box with its values joined by ", ". filter() splits it at
        // the commas again.
        if (condition.op == Op::In || condition.op == Op::NotIn) {
            QStringList texts;
            for (const QVariant& v : condition.values)
                texts << editText(v);
            row.value->setText(texts.join(QStringLiteral(", ")));
        } else {
            row.value->setText(editText(condition.values.value(0)));
            row.value2->setText(editText(condition.values.value(1)));
        }
    }
    rows_.push_back(row);
    rowsLayout_->addWidget(row.box);
    QWidget* box = row.box;
    // The row is found by its widget, not by its position, because removing a row moves the rows
    // after it.
    connect(row.op, &QComboBox::currentIndexChanged, this, [this, box] {
        for (const Row& r : rows_)
            if (r.box == box) updateRow(r);
    });
    connect(remove, &QToolButton::clicked, this, [this, box] {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].box == box) removeCondition(int(i));
    });
    updateRow(row);
}

void FilterBuilder::updateRow(const Row& row) {
    const int n = valueCount(Op(row.op->currentData().toInt()));
    row.value->setVisible(n >= 1);
    row.value2->setVisible(n >= 2);
}

void FilterBuilder::removeCondition(int index) {
    if (index < 0 || index >= int(rows_.size())) return;
    // deleteLater frees the widget only when control returns to the event loop. Hiding it takes it
    // off the dialog at once.
    rows_[size_t(index)].box->deleteLater();
    rows_[size_t(index)].box->hide();
    rows_.erase(rows_.begin() + index);
}

void FilterBuilder::setFilter(const db::Filter& filter) {
    // Emptying the list and then adding the new rows gives each condition a fresh row.
    while (!rows_.empty())
        removeCondition(0);
    join_->setCurrentIndex(filter.join == db::Filter::Join::And ? 0 : 1);
    // The negation and nested groups are not edited here. They are held so that filter() returns
    // them as they came.
    negate_ = filter.negate;
    groups_ = filter.groups;
    for (const db::Condition& c : filter.conditions)
        addCondition(c);
}

db::Filter FilterBuilder::filter() const {
    db::Filter f;
    f.join = join_->currentIndex() == 0 ? db::Filter::Join::And : db::Filter::Join::Or;
    f.negate = negate_;
    f.groups = groups_;
    for (const Row& row : rows_) {
        db::Condition c;
        c.column = row.column->currentData().toString();
        c.op = Op(row.op->currentData().toInt());
        // Every condition the dialog builds compares text without regard to case.
        c.caseInsensitive = true;
        const db::Field* field = model_.field(model_.columnIndex(c.column));
        // Values take the column's type, so that numbers and dates compare as such.
        auto typed = [&](const QString& text) -> QVariant {
            // A Like pattern stays as written. Without a field to ask, the text is used as it is.
            if (!field || c.op == Op::Like || c.op == Op::NotLike) return text;
            return field->coerce(text.trimmed());
        };
        if (c.op == Op::In || c.op == Op::NotIn) {
            // Parts are trimmed and empty ones dropped, so "1, 2,,3" gives three values.
            for (const QString& part : row.value->text().split(u',', Qt::SkipEmptyParts))
                c.values << typed(part.trimmed());
        } else {
            const int n = valueCount(c.op);
            if (n >= 1) c.values << typed(row.value->text());
            if (n >= 2) c.values << typed(row.value2->text());
        }
        f.conditions.push_back(c);
    }
    // Throws db::Error, so every caller of filter() must be ready to show the message.
    refuseNul(f);
    return f;
}

void FilterBuilder::accept() {
    try {
        // The filter is built here only to check it. A refused value shows its message and keeps
        // the dialog open.
        filter();
    } catch (const db::Error& e) {
        pelmo::ui::Dialogs::instance().error(e.message());
        return;
    }
    QDialog::accept();
}

void FilterBuilder::saveAs() {
    db::Filter f;
    try {
        // The filter is checked before the file dialog, so a bad value stops the save before a
        // file is chosen.
        f = filter();
    } catch (const db::Error& e) {
        pelmo::ui::Dialogs::instance().error(e.message());
        return;
    }
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save the filter");
    options.folder = folder_;
    options.filter = FilterFiles;
    options.defaultSuffix = QStringLiteral("flt");
    options.overwritePrompt = true;
    const auto choice = pelmo::ui::Dialogs::instance().saveFile(options);
    if (!choice) return;
    try {
        saveFilterFile(choice->path, f);
    } catch (const FilterFileError& e) {
        pelmo::ui::Dialogs::instance().error(e.message());
    }
}

void FilterBuilder::open() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Open a filter");
    options.folder = folder_;
    options.filter = FilterFiles;
    const auto choice = pelmo::ui::Dialogs::instance().openFile(options);
    if (!choice) return;
    try {
        const db::Filter f = loadFilterFile(choice->path);
        // The top-level columns are checked before setFilter, so a file that names a missing
        // column leaves the current rows as they were.
        for (const db::Condition& c : f.conditions)
            if (model_.columnIndex(c.column) < 0)
                throw FilterFileError(
                    QStringLiteral("The filter names the column %1, which this grid does not have")
                        .arg(c.column));
        setFilter(f);
    } catch (const FilterFileError& e) {
        pelmo::ui::Dialogs::instance().error(e.message());
    }
}

} // namespace grid
