/*
 * Presents the rows of a db::DataSet, reached through a db::DataSource, as a Qt table model whose
 * columns are bound to fields by name. The source's signals drive everything: activeChanged and
 * dataChanged lead to reset() or only a cursor update, scrolled moves the current row, and
 * recordChanged and stateChanged repaint the current row. Values are read per row through
 * valueAt() into a row cache, except blob and unbound columns, which are never cached. While the
 * data set inserts, one extra row is shown for the record being inserted, and it is read from the
 * fields' present values. Edits go through setData(), which moves the data set to the row, checks
 * and writes the value, and may post it.
 */
#include "grid_model.h"
#include "platform/db/datasource.h"
#include "platform/ui/formats.h"

namespace grid {

using pelmo::ui::Formats;

namespace {

// The row cache is cleared whole once it holds this many rows. columnValues() reads every row at
// once only when there are at most half as many rows (256).
constexpr int CacheRows = 512;

// A string field gets 7 per character, kept within 60..250. For example, size 5 gives 35, which is
// raised to 60; size 20 gives 140; size 50 gives 350, which is cut to 250.
int defaultWidth(const db::Field& field) {
    switch (field.type()) {
    case db::FieldType::String:
        return std::clamp(field.size() * 7, 60, 250);
    case db::FieldType::Memo:
        return 200;
    case db::FieldType::Date:
        return 110;
    case db::FieldType::DateTime:
        return 140;
    case db::FieldType::Boolean:
        return 50;
    case db::FieldType::Blob:
        return 100;
    default:
        return 70;
    }
}

// Numeric fields are right-aligned by data() unless the column shows lookup text.
bool isNumeric(db::FieldType type) {
    return type == db::FieldType::Integer || type == db::FieldType::AutoInc || type == db::FieldType::Float;
}

} // namespace

// The column's name starts out as the field's name, so columnIndex() finds it by either name.
GridColumn GridColumn::forField(const db::Field& field) {
    GridColumn c;
    c.name = field.name();
    c.fieldName = field.name();
    c.width = defaultWidth(field);
    c.visible = field.visible();
    return c;
}

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel() = default;

db::DataSet* GridModel::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

// The old source is disconnected first so its signals no longer reach this model. On destruction
// source_ is cleared before reset(), so that dataSet() returns null and the model empties.
void GridModel::setDataSource(db::DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &QObject::destroyed, this, [this] {
            source_ = nullptr;
            reset();
        });
        // Re-enabled controls report "active" and then a resync: one reset is enough.
        connect(source_, &db::DataSource::activeChanged, this, [this](bool active) {
            // Only a real change of the active flag resets; a repeated "active" notice is followed
            // by a dataChanged that handles the resync.
            if (active != active_) reset();
        });
        connect(source_, &db::DataSource::dataChanged, this, &GridModel::sourceDataChanged);
        connect(source_, &db::DataSource::scrolled, this, &GridModel::sourceScrolled);
        connect(source_, &db::DataSource::recordChanged, this, &GridModel::sourceRecordChanged);
        connect(source_, &db::DataSource::stateChanged, this, &GridModel::sourceStateChanged);
    }
    reset();
}

// A column without a name takes its field name. Both caches are cleared because their entries are
// keyed by column position.
void GridModel::setColumns(std::vector<GridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    for (GridColumn& c : columns_)
        if (c.name.isEmpty()) c.name = c.fieldName;
    columnsFromFields_ = false;
    bindFields();
    cache_.clear();
    lookupCache_.clear();
    endResetModel();
}

void GridModel::setColumnsFromFields() {
    std::vector<GridColumn> columns;
    if (db::DataSet* ds = dataSet())
        for (int i = 0; i < ds->fieldCount(); ++i)
            columns.push_back(GridColumn::forField(ds->field(i)));
    setColumns(std::move(columns));
    // This is set after setColumns(), which clears it. If the data set has no fields yet, reset()
    // fills the columns once fields appear.
    columnsFromFields_ = true;
}

// Names are matched before field names, both case-insensitively, so a column named like another
// column's field wins. The result is -1 when nothing matches.
int GridModel::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].fieldName.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// An explicit editor kind wins. An unbound column edits as text, and a DateTime field keeps
// Default.
EditorKind GridModel::editorKind(int column) const {
    const GridColumn& c = columns_.at(size_t(column));
    if (c.editor.kind != EditorKind::Default) return c.editor.kind;
    const db::Field* f = field(column);
    if (!f) return EditorKind::Text;
    switch (f->type()) {
    case db::FieldType::Integer:
    case db::FieldType::AutoInc:
    case db::FieldType::Float:
        return EditorKind::Number;
    case db::FieldType::Date:
        return EditorKind::Date;
    case db::FieldType::Boolean:
        return EditorKind::CheckBox;
    case db::FieldType::Memo:
        return EditorKind::Memo;
    case db::FieldType::Blob:
        return EditorKind::Picture;
    case db::FieldType::DateTime:
        return EditorKind::Default;
    case db::FieldType::String:
        return EditorKind::Text;
    }
    return EditorKind::Text;
}

// Only this column's lookup texts are dropped. The row cache stays, since it is keyed by field
// binding, which bindFields() recomputes.
void GridModel::columnChanged(int index) {
    lookupCache_.remove(index);
    bindFields();
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (rowCount_ > 0) emit dataChanged(this->index(0, index), this->index(rowCount_ - 1, index));
}

// Both vectors always have one entry per column, even with no data set. An unbound column keeps -1
// and is not kept; a blob column is bound but not kept, so value() reads it afresh each time
// instead of caching it.
void GridModel::bindFields() {
    fieldIndex_.assign(columns_.size(), -1);
    kept_.assign(columns_.size(), false);
    db::DataSet* ds = dataSet();
    if (!ds) return;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (db::Field* f = ds->findField(columns_[i].fieldName)) {
            fieldIndex_[i] = f->index();
            kept_[i] = f->type() != db::FieldType::Blob;
        }
}

// While frozen no value is read from the data set, and cells show empty.
bool GridModel::frozen() const {
    db::DataSet* ds = dataSet();
    return !ds || !ds->active() || ds->controlsDisabled();
}

// While controls are disabled nothing changes; the re-enable notice triggers the reset. With 10
// records while inserting, rowCount_ becomes 11 and currentRow_ becomes 10, the extra row.
void GridModel::reset() {
    db::DataSet* ds = dataSet();
    if (ds && ds->controlsDisabled()) return; // the re-enable sends its own notice
    beginResetModel();
    if (columnsFromFields_ && ds && ds->fieldCount() > 0 && columns_.empty()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            columns_.push_back(GridColumn::forField(ds->field(i)));
    }
    bindFields();
    cache_.clear();
    lookupCache_.clear();
    active_ = ds && ds->active();
    if (active_) {
        inserting_ = ds->state() == db::DataSet::State::Insert;
        rowCount_ = ds->recordCount() + (inserting_ ? 1 : 0);
        currentRow_ = inserting_ ? rowCount_ - 1 : ds->currentPosition();
    } else {
        inserting_ = false;
        rowCount_ = 0;
        currentRow_ = -1;
    }
    state_ = ds ? int(ds->state()) : -1;
    // The key stored here lets sourceDataChanged() tell whether a later resync changed the rows.
    shownRows_ = rowsKey();
    endResetModel();
    emit currentRowChanged(currentRow_);
}

// A resync (the end of a bulk change among them) resets the rows only when they changed: the same
// rows with the same stored values keep the views' layout, and only the cursor follows.
void GridModel::sourceDataChanged() {
    db::DataSet* ds = dataSet();
    if (ds && ds->controlsDisabled()) return; // the re-enable sends its own notice
    // The layout is kept only when the rows are provably the same: same insert state, same row
    // count and an equal rows key (bookmarks, data version and bindings).
    if (shownRows_.valid && ds && ds->active() && (ds->state() == db::DataSet::State::Insert) == inserting_ &&
        rowCount_ == ds->recordCount() + (inserting_ ? 1 : 0) && rowsKey() == shownRows_) {
        sourceScrolled();
        return;
    }
    reset();
}

// While inserting, the cursor stays on the inserted row whatever position the data set reports.
// The signal is emitted only on a real move.
void GridModel::sourceScrolled() {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active()) return;
    const int row = inserting_ ? insertRow() : ds->currentPosition();
    if (row == currentRow_) return;
    currentRow_ = row;
    emit currentRowChanged(row);
}

// Only the current row can have changed. Its cache entry is dropped and it is repainted. With a
// field, the repaint covers the span from the first to the last column bound to that field; a
// field no column shows repaints nothing. With no columns, last is -1 and nothing is emitted.
void GridModel::sourceRecordChanged(db::Field* field) {
    const int row = currentRow_;
    if (row < 0 || row >= rowCount_) return;
    cache_.remove(row);
    int first = 0, last = int(columns_.size()) - 1;
    if (field) {
        first = last = -1;
        for (size_t i = 0; i < fieldIndex_.size(); ++i)
            if (fieldIndex_[i] == field->index()) {
                if (first < 0) first = int(i);
                last = int(i);
            }
        if (first < 0) return;
    }
    if (last >= 0) emit dataChanged(index(row, first), index(row, last));
}

// Entering or leaving insert adds or removes the extra row, so it needs a reset. stateChanged is
// emitted on every notice, even one that repeats the state.
void GridModel::sourceStateChanged() {
    db::DataSet* ds = dataSet();
    const bool inserting = ds && ds->state() == db::DataSet::State::Insert;
    const int state = ds ? int(ds->state()) : -1;
    const bool changed = state != state_;
    state_ = state;
    if (inserting != inserting_) {
        reset();
    } else if (changed && currentRow_ >= 0 && currentRow_ < rowCount_ && !columns_.empty()) {
        // Only a change of state redraws the current row (a notice that repeats the state, as
        // enabling the controls again sends, changes nothing on screen).
        cache_.remove(currentRow_);
        emit dataChanged(index(currentRow_, 0), index(currentRow_, int(columns_.size()) - 1));
    }
    emit stateChanged();
}

int GridModel::currentRow() const {
    return currentRow_;
}

// The result is true when the cursor is on the row afterwards. The inserted row cannot be reached
// this way. Records are numbered from 1, so row 0 is record 1. An Abort is dropped silently, while
// other errors are reported through editError.
bool GridModel::setCurrentRow(int row) {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= rowCount_ || row == currentRow_) return row == currentRow_;
    if (row == insertRow()) return false;
    try {
        ds->setRecNo(row + 1);
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        emit editError(e.message());
    }
    sourceScrolled(); // the data set may have posted and moved elsewhere
    return currentRow_ == row;
}

// The returned pointer points into cache_ and is read right away by value(); a later call may
// clear the cache. Only kept columns are filled, and the others stay invalid.
const std::vector<QVariant>* GridModel::cachedRow(int row) const {
    auto it = cache_.constFind(row);
    if (it != cache_.constEnd()) return &*it;
    if (frozen()) return nullptr;
    db::DataSet* ds = dataSet();
    if (cache_.size() >= CacheRows) cache_.clear();
    std::vector<QVariant> values(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        if (kept_[c]) values[c] = ds->valueAt(row, fieldIndex_[c]);
    return &*cache_.insert(row, std::move(values));
}

// Null when there is no data set, the column is out of range, or it is unbound.
db::Field* GridModel::field(int column) const {
    db::DataSet* ds = dataSet();
    if (!ds || column < 0 || column >= int(fieldIndex_.size()) || fieldIndex_[size_t(column)] < 0)
        return nullptr;
    return &ds->field(fieldIndex_[size_t(column)]);
}

// The inserted row has no stored record yet, so its cells come from the fields' current values.
QVariant GridModel::value(int row, int column) const {
    if (row < 0 || row >= rowCount_ || column < 0 || column >= int(columns_.size())) return {};
    if (row == insertRow()) {
        if (frozen()) return {};
        db::Field* f = field(column);
        return f ? f->value() : QVariant();
    }
    // Blob and unbound columns bypass the cache: blobs are read each time, and unbound columns are
    // empty.
    if (!kept_[size_t(column)]) {
        if (frozen() || fieldIndex_[size_t(column)] < 0) return {};
        return dataSet()->valueAt(row, fieldIndex_[size_t(column)]);
    }
    const std::vector<QVariant>* values = cachedRow(row);
    return values ? (*values)[size_t(column)] : QVariant();
}

// Returns one vector per requested column with a value for every row; out-of-range columns come
// back as invalid values.
std::vector<std::vector<QVariant>> GridModel::columnValues(const std::vector<int>& columns) const {
    std::vector<std::vector<QVariant>> values(columns.size(), std::vector<QVariant>(size_t(rowCount_)));
    db::DataSet* ds = dataSet();
    // The stored columns in one read where the data set can do that, then the rows the model
    // shows differently (the row being inserted, cached rows that may hold an edit).
    std::vector<int> fields;
    std::vector<int> fieldOf(columns.size(), -1); // position in `fields`
    // Rows painted are read already: when every row is, nothing is read again. A few rows (a day's
    // foods) are read whole into the cache, which the rows scrolled into sight then draw from.
    bool allCached = true;
    // The scan stops at the first row that is neither cached nor the inserted row.
    for (int r = 0; r < rowCount_ && allCached; ++r)
        allCached = r == insertRow() || cache_.contains(r);
    // For example, 200 rows with some uncached are all read in one call and cached. With 300 rows
    // the per-column read below is used instead.
    if (!allCached && !frozen() && rowCount_ <= CacheRows / 2) {
        // Every kept column of every row in one read of the data set.
        std::vector<int> every;
        for (size_t c = 0; c < columns_.size(); ++c)
            if (kept_[c]) every.push_back(fieldIndex_[c]);
        const std::vector<std::vector<QVariant>> whole = ds->columnValues(every);
        for (int r = 0; r < rowCount_; ++r) {
            if (r == insertRow() || cache_.contains(r)) continue;
            std::vector<QVariant> row(columns_.size());
            size_t k = 0;
            for (size_t c = 0; c < columns_.size(); ++c)
                if (kept_[c]) {
                    // whole[k] is the k-th kept column; rows beyond what the read returned stay
                    // empty.
                    if (size_t(r) < whole[k].size()) row[c] = whole[k][size_t(r)];
                    ++k;
                }
            cache_.insert(r, std::move(row));
        }
        allCached = true;
    }
    // fieldOf stays -1 for every column when everything is cached or frozen, so the assembly below
    // falls back to value().
    if (!frozen() && !allCached)
        for (size_t k = 0; k < columns.size(); ++k) {
            const int c = columns[k];
            if (c < 0 || c >= int(columns_.size()) || fieldIndex_[size_t(c)] < 0) continue;
            fieldOf[k] = int(fields.size());
            fields.push_back(fieldIndex_[size_t(c)]);
        }
    const std::vector<std::vector<QVariant>> stored =
        fields.empty() ? std::vector<std::vector<QVariant>>() : ds->columnValues(fields);
    for (size_t k = 0; k < columns.size(); ++k) {
        const int c = columns[k];
        if (c < 0 || c >= int(columns_.size())) continue;
        std::vector<QVariant>& out = values[k];
        for (int r = 0; r < rowCount_; ++r) {
            // Unkept columns never use the cache, since cached rows hold invalid values for them.
            const auto cached = kept_[size_t(c)] ? cache_.constFind(r) : cache_.constEnd();
            if (r == insertRow()) {
                out[size_t(r)] = value(r, c);
            } else if (cached != cache_.constEnd()) {
                out[size_t(r)] = (*cached)[size_t(c)];
            } else if (fieldOf[k] < 0) {
                out[size_t(r)] = value(r, c);
            } else if (const auto& column = stored[size_t(fieldOf[k])]; size_t(r) < column.size()) {
                out[size_t(r)] = column[size_t(r)];
            }
        }
    }
    return values;
}

std::vector<QVariant> GridModel::columnValues(int column) const {
    // Reads a single column through the many-column read.
    return std::move(columnValues(std::vector<int>{column}).front());
}

// A frozen model gets an empty key whose valid flag is false, so it never matches in
// sourceDataChanged().
GridModel::RowsKey GridModel::rowsKey() const {
    if (frozen()) return {};
    db::DataSet* ds = dataSet();
    return {ds, fieldIndex_, ds->viewBookmarks(), ds->dataVersion(), inserting_, true};
}

// The column's position comes from its address, so the column must be an element of columns_. Its
// key-to-text map is built once, from one read of the list's key and text fields. Keys are
// compared as strings, and for a repeated key the first text is kept. When the list is inactive,
// an empty map is cached until columnChanged() or a reset drops it.
QString GridModel::lookupText(const GridColumn& column, const QVariant& key) const {
    const int c = int(&column - columns_.data());
    auto cached = lookupCache_.find(c);
    if (cached == lookupCache_.end()) {
        cached = lookupCache_.insert(c, {});
        db::DataSet* list = column.editor.lookupDataSet;
        const db::Field* keyField = list ? list->findField(column.editor.lookupKeyField) : nullptr;
        const db::Field* textField = list ? list->findField(column.editor.lookupListField) : nullptr;
        if (keyField && textField && list->active() && !list->controlsDisabled()) {
            const auto both = list->columnValues(std::vector<int>{keyField->index(), textField->index()});
            for (size_t p = 0; p < both[0].size(); ++p) {
                const QString k = both[0][p].toString();
                if (!cached->contains(k)) cached->insert(k, both[1][p].toString());
            }
        }
    }
    return cached->value(key.toString());
}

QString GridModel::formatValue(int column, const QVariant& v) const {
    if (v.isNull() || column < 0 || column >= int(columns_.size())) return {};
    const GridColumn& c = columns_[size_t(column)];
    if (c.editor.kind == EditorKind::Lookup) return lookupText(c, v);
    const db::Field* f = field(column);
    // The column's display format overrides the field's.
    const QString format = !c.displayFormat.isEmpty() ? c.displayFormat : f ? f->displayFormat() : QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return format.isEmpty() ? v.toString() : Formats::number(v.toDouble(), format);
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a format, up to 15 significant digits are used, so 0.1 shows as "0.1" rather
        // than a long binary expansion.
        return format.isEmpty() ? QString::number(v.toDouble(), 'g', 15)
                                : Formats::number(v.toDouble(), format);
    case QMetaType::QDate:
        return Formats::date(v.toDate(), format.isEmpty() ? QStringLiteral("yyyy-mm-dd") : format);
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
        QString picture = format;
        // Pictures use "nn" for minutes. For example, showSeconds on and use24Hour off gives
        // "hh:nn:ss ampm".
        if (picture.isEmpty() && c.editor.kind == EditorKind::Time)
            picture = QStringLiteral("hh:nn") + QLatin1String(c.editor.showSeconds ? ":ss" : "") +
                      QLatin1String(c.editor.use24Hour ? "" : " ampm");
        if (picture.isEmpty()) picture = QStringLiteral("yyyy-mm-dd hh:nn:ss");
        return v.typeId() == QMetaType::QTime ? Formats::time(v.toTime(), picture)
                                              : Formats::dateTime(v.toDateTime(), picture);
    }
    case QMetaType::QByteArray:
        return {};
    default: {
        QString text = v.toString();
        // A memo shows on one line. "\r\n" is replaced first, so "a\r\nb" becomes "a b" with one
        // space, not two.
        if (c.editor.kind == EditorKind::Memo || (f && f->type() == db::FieldType::Memo)) {
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(u'\n', u' ');
            text.replace(u'\r', u' ');
        }
        return text;
    }
    }
}

QString GridModel::displayText(int row, int column) const {
    return formatValue(column, value(row, column));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// Rows past rowCount_ give nothing, so a view still holding old indexes gets empty data.
QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= int(columns_.size())) return {};
    const GridColumn& c = columns_[size_t(index.column())];
    const db::Field* f = field(index.column());
    const bool checkBox = editorKind(index.column()) == EditorKind::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        // A blob shows no text: it is not read for one.
        return checkBox || !kept_[size_t(index.column())] ? QVariant()
                                                          : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole:
    case ValueRole:
        return value(index.row(), index.column());
    case Qt::CheckStateRole:
        if (!checkBox) return {};
        return value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // An explicit horizontal alignment still gets vertical centring.
        if (c.alignment) return QVariant::fromValue(*c.alignment | Qt::AlignVCenter);
        return QVariant::fromValue((f && isNumeric(f->type()) && c.editor.kind != EditorKind::Lookup
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    case PositionRole:
        return dataPosition(index.row());
    case RowKindRole:
        return int(RowKind::Data);
    case LevelRole:
        return 0;
    default:
        return {};
    }
}

// The caption is, in order: the column's caption, the field's display label, then the field name.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    const GridColumn& c = columns_[size_t(section)];
    if (role == Qt::DisplayRole) {
        if (!c.caption.isEmpty()) return c.caption;
        if (const db::Field* f = field(section)) return f->displayLabel();
        return c.fieldName;
    }
    return {};
}

// Editing needs a writable model and column, a bound field that is not AutoInc, and an editor
// other than a picture. Only a check-box column gets ItemIsUserCheckable, since only it answers
// CheckStateRole.
Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn& c = columns_[size_t(index.column())];
    const db::Field* f = field(index.column());
    if (!readOnly_ && !c.readOnly && f && f->type() != db::FieldType::AutoInc &&
        editorKind(index.column()) != EditorKind::Picture) {
        flags |= Qt::ItemIsEditable;
        if (data(index, Qt::CheckStateRole).isValid()) flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

namespace {

// Null and an empty text are the same to a user: both show an empty cell.
bool unchanged(const QVariant& stored, const QVariant& written) {
    const auto empty = [](const QVariant& v) {
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    };
    if (empty(stored) || empty(written)) return empty(stored) && empty(written);
    return stored == written;
}

} // namespace

// flags() has already required a bound field, so f is not null from here on.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    db::DataSet* ds = dataSet();
    db::Field* f = field(index.column());
    QVariant v = value;
    // A check state becomes a boolean: Qt::Checked gives true, anything else false.
    if (role == Qt::CheckStateRole) v = value.toInt() == Qt::Checked;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && f->type() != db::FieldType::String &&
        f->type() != db::FieldType::Memo)
        v = QVariant(); // clearing a number or date cell stores null
    try {
        // The data set must be on the edited row before its field is read or written. The inserted
        // row is already current.
        if (index.row() != insertRow() && !setCurrentRow(index.row())) return false;
        // An editor left as it was writes nothing: the row does not become a pending change.
        const QVariant stored = f->coerce(v);
        // The comparison uses the coerced value, so "5" written into an integer holding 5 changes
        // nothing.
        if (unchanged(f->value(), stored)) return true;
        if (const ColumnEditor& editor = columns_[size_t(index.column())].editor; editor.refusal) {
            // A refusal sees the coerced value and blocks the edit with its message.
            if (const QString why = editor.refusal(stored); !why.isEmpty()) {
                emit editError(why);
                return false;
            }
        }
        ds->edit();
        // The uncoerced value is written, and the field does its own conversion. With
        // postImmediately the record is saved right away rather than left in edit.
        f->setValue(v);
        if (columns_[size_t(index.column())].editor.postImmediately) ds->post();
    } catch (const db::Abort&) {
        return false;
    } catch (const db::Error& e) {
        emit editError(e.message());
        return false;
    }
    return true;
}

} // namespace grid
