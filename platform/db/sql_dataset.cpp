#include "sql_dataset.h"
#include "connection.h"
#include "sqlite_file.h"
#include "transaction.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace db {

SqlDataSet::SqlDataSet(Connection& connection, QString name) : DataSet(std::move(name)), connection_(connection) {}

SqlDataSet::~SqlDataSet() {
    try {
        detachTable();
    } catch (const Error& e) {
        // Ending a batch here commits it; a failure has been rolled back and cannot be thrown.
        reportLateError(e);
    }
}

QString SqlDataSet::quote(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

namespace {

FieldDef fieldFromDecl(const QString& name, const QString& declared, bool primaryKey) {
    FieldDef f;
    f.name = name;
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR\\s*\\((\\d+)\\)"));
    const auto m = sized.match(t);
    if (primaryKey && t == u"INTEGER") f.type = FieldType::AutoInc;
    else if (m.hasMatch()) {
        f.type = FieldType::String;
        f.size = m.captured(1).toInt();
    } else if (t == u"INTEGER" || t == u"INT") f.type = FieldType::Integer;
    else if (t == u"FLOAT" || t == u"REAL" || t == u"DOUBLE") f.type = FieldType::Float;
    else if (t == u"DATE") f.type = FieldType::Date;
    else if (t == u"DATETIME" || t == u"TIMESTAMP") f.type = FieldType::DateTime;
    else if (t == u"BOOLEAN" || t == u"LOGICAL") f.type = FieldType::Boolean;
    else if (t == u"BLOB") f.type = FieldType::Blob;
    else f.type = FieldType::Memo;
    return f;
}

// Whether an edit left a value as it was: of the same type and equal (a NaN never is).
bool unchanged(const QVariant& before, const QVariant& after) {
    if (before.isValid() != after.isValid()) return false;
    return !before.isValid() || (before.typeId() == after.typeId() && before == after);
}

} // namespace

std::vector<SqlDataSet::StoredIndex> SqlDataSet::storedIndexes(SqliteFile& file, const QString& table) {
    std::vector<StoredIndex> indexes;
    Statement list(file.db(), QStringLiteral("SELECT name, \"unique\", partial FROM pragma_index_list(?)"));
    list.bind(1, table);
    Statement columns(file.db(),
                      QStringLiteral("SELECT name, desc FROM pragma_index_xinfo(?) WHERE key=1 ORDER BY seqno"));
    while (list.step()) {
        StoredIndex index;
        index.def.name = list.columnText(0);
        index.def.unique = list.columnInt64(1) != 0;
        index.partial = list.columnInt64(2) != 0;
        columns.reset();
        columns.bind(1, index.def.name);
        while (columns.step()) {
            index.def.columns << (columns.columnIsNull(0) ? QString() : columns.columnText(0));
            index.def.descending = columns.columnInt64(1) != 0;
        }
        indexes.push_back(std::move(index));
    }
    return indexes;
}

std::vector<FieldDef> SqlDataSet::columnsOf(SqliteFile& file, const QString& table, QString* autoIncColumn,
                                            std::vector<StoredColumn>* stored) {
    std::vector<FieldDef> columns;
    Statement st(file.db(), QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    st.bind(1, table);
    RowidColumnFinder rowid;
    while (st.step()) {
        const QString declared = st.columnText(1);
        FieldDef f = fieldFromDecl(st.columnText(0), declared, st.columnInt64(2) == 1);
        if (f.type == FieldType::AutoInc && autoIncColumn) *autoIncColumn = f.name;
        columns.push_back(f);
        if (stored) stored->push_back({StoredColumn::affinityOf(declared), false});
        rowid.add(int(columns.size()) - 1, st.columnInt64(2) > 0, declared);
    }
    if (stored && rowid.column() >= 0) (*stored)[size_t(rowid.column())].rowid = true;
    if (columns.empty()) throw Error(QStringLiteral("The table %1 is missing from %2").arg(table, file.path()), Error::Kind::NotFound);
    return columns;
}

void SqlDataSet::attachTable(std::shared_ptr<SqliteFile> file, const QString& table, const std::vector<FieldDef>& declared) {
    std::vector<StoredColumn> storedForm;
    const std::vector<FieldDef> stored = columnsOf(*file, table, nullptr, &storedForm);
    if (fieldCount() == 0) {
        for (const FieldDef& f : declared.empty() ? stored : declared) addField(f);
    }
    columns_.clear();
    names_.clear();
    autoIncField_ = -1;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = field(i);
        auto it = std::find_if(stored.begin(), stored.end(),
                               [&](const FieldDef& c) { return c.name.compare(f.name(), Qt::CaseInsensitive) == 0; });
        if (it == stored.end())
            throw Error(QStringLiteral("%1: the column %2 is missing from the table %3").arg(name(), f.name(), table),
                        Error::Kind::NotFound);
        columns_.push_back(quote(it->name));
        names_.push_back(it->name);
        if (f.type() == FieldType::AutoInc) autoIncField_ = i;
    }
    binary_.assign(columns_.size(), -1);
    storedForm_.clear();
    for (size_t c = 0; c < stored.size(); ++c) {
        auto it = std::find_if(names_.begin(), names_.end(), [&](const QString& n) {
            return n.compare(stored[c].name, Qt::CaseInsensitive) == 0;
        });
        const int field = it == names_.end() ? -1 : int(it - names_.begin());
        // A column no field binds takes its default; the field left out of inserts is the rowid's own.
        if (!storedForm[c].rowid && (field < 0 || field == autoIncField_)) {
            storedForm_.clear();
            break;
        }
        storedForm_.emplace_back(field, storedForm[c]);
    }
    tableName_ = table.toUtf8();
    file_ = std::move(file);
    table_ = table;
    connection_.watch(this, file_.get());
    const QString t = quote(table);
    QStringList insertCols, marks;
    for (int i = 0; i < fieldCount(); ++i) {
        if (i == autoIncField_) continue;
        insertCols << columns_[size_t(i)];
        marks << QStringLiteral("?");
    }
    QStringList all(columns_.begin(), columns_.end());
    selectRow_ = &file_->statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(all.join(u','), t));
    insert_ = &file_->statement(insertCols.isEmpty()
                                    ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, insertCols.join(u','), marks.join(u',')));
    delete_ = &file_->statement(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(t));
    indexBit_.clear();
    updatesLeaving_.clear();
    update_ = insertCols.isEmpty() ? nullptr : &updateLeaving(0);
    // An index with an expression or a condition may read any column: then every update writes all.
    QStringList indexed;
    bool known = true;
    for (const StoredIndex& index : storedIndexes(*file_, table)) {
        known = known && !index.partial && !index.def.columns.contains(QString());
        indexed << index.def.columns;
    }
    if (known) {
        int bits = 0;
        indexBit_.assign(columns_.size(), -1);
        for (int i = 0; i < fieldCount(); ++i)
            if (i != autoIncField_ && indexed.contains(names_[size_t(i)], Qt::CaseInsensitive))
                indexBit_[size_t(i)] = static_cast<signed char>(bits++);
        if (bits == 0 || bits > 32) indexBit_.clear();
    }
    if (controlsDisabled()) {
        file_->beginBatch();
        batching_ = true;
    }
}

void SqlDataSet::detachTable() {
    connection_.unwatch(this);
    kept_.clear();
    dropReadAhead();
    const bool batching = batching_;
    batching_ = false;
    selectRow_ = insert_ = update_ = delete_ = nullptr;
    indexBit_.clear();
    updatesLeaving_.clear();
    const std::shared_ptr<SqliteFile> file = std::move(file_);
    view_.clear();
    positions_.clear();
    keys_.clear();
    keysRead_ = viewFollows_ = false;
    shape_.reset();
    placeRow_ = nullptr;
    if (file && batching) file->endBatch();
}

void SqlDataSet::watchFile(SqliteFile* file) {
    connection_.watch(this, file);
}

QString SqlDataSet::columnSql(const QString& name) const {
    const Field* f = findField(name);
    if (!f || size_t(f->index()) >= columns_.size())
        throw Error(QStringLiteral("%1: unknown column %2").arg(this->name(), name), Error::Kind::NotFound);
    return columns_[size_t(f->index())];
}

std::optional<SqlDataSet::BoundedValue> SqlDataSet::readBoundedValue(Bookmark rowid, const QString& fieldName,
                                                                     qint64 maxBytes) {
    requireActive();
    if (!file_) throw Error(QStringLiteral("%1 is not a table").arg(name()), Error::Kind::State);
    const QString column = columnSql(fieldName);
    // The kind and the bytes in one read of the file, so that the row cannot change in between.
    const std::shared_ptr<void> hold = file_->holdReading();
    Statement& kind = file_->statement(
        QStringLiteral("SELECT typeof(%1) FROM %2 WHERE rowid = ?").arg(column, quote(table_)));
    kind.bind(1, rowid);
    if (!kind.step()) {
        kind.reset();
        return std::nullopt;
    }
    const QString type = kind.columnText(0);
    kind.reset();
    BoundedValue value;
    if (type == QLatin1String("null")) {
        value.bytes = QByteArray();
        return value;
    }
    if (type != QLatin1String("text") && type != QLatin1String("blob")) {
        // A number: a few bytes, as a blob field reads it.
        Statement& number =
            file_->statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(column, quote(table_)));
        number.bind(1, rowid);
        if (number.step()) value.bytes = number.column(0, FieldType::Blob).toByteArray();
        number.reset();
        value.size = value.bytes->size();
        if (value.size > maxBytes) value.bytes.reset();
        return value;
    }
    // The column's own name, for the blob handle.
    const QString bare =
        column.mid(1, column.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    sqlite3_blob* blob = nullptr;
    const int opened = sqlite3_blob_open(file_->db(), "main", table_.toUtf8().constData(),
                                         bare.toUtf8().constData(), rowid, 0, &blob);
    if (opened != SQLITE_OK) {
        sqlite3_blob_close(blob);
        throwSqlite(file_->db(), opened, QStringLiteral("Database error in the table %1").arg(table_));
    }
    value.size = sqlite3_blob_bytes(blob);
    if (value.size <= maxBytes) {
        QByteArray bytes(qsizetype(value.size), Qt::Uninitialized);
        const int read = sqlite3_blob_read(blob, bytes.data(), int(value.size), 0);
        if (read != SQLITE_OK) {
            sqlite3_blob_close(blob);
            throwSqlite(file_->db(), read, QStringLiteral("Database error in the table %1").arg(table_));
        }
        value.bytes = std::move(bytes);
    }
    sqlite3_blob_close(blob);
    return value;
}

QString SqlDataSet::filterSql(QVariantList& binds) const {
    if (!filtered() || filter().isEmpty()) return {};
    return toSql(filter(), [this](const QString& c) { return columnSql(c); }, binds);
}

void SqlDataSet::fillView(const QString& sql, const QVariantList& binds) {
    view_.clear();
    positions_.clear();
    dropReadAhead();
    Statement& st = file_->statement(sql);
    st.bindAll(binds);
    while (st.step()) view_.push_back(st.columnInt64(0));
    st.reset();
    if (hasFilterFunction()) {
        std::vector<QVariant> row(static_cast<size_t>(fieldCount()));
        std::vector<Bookmark> kept;
        for (Bookmark bm : view_) {
            readRow(bm, row);
            if (acceptsRow(row)) kept.push_back(bm);
        }
        view_.swap(kept);
    }
    viewVersion_ = file_->version();
    viewFollows_ = false;
    keys_.clear();
    keysRead_ = false;
}

QString SqlDataSet::viewSql(QVariantList& binds) {
    const std::optional<ViewShape> shape = viewShape();
    if (!shape) throw Error(QStringLiteral("%1: no statement for the rows to show").arg(name()));
    binds << shape->binds;
    return shapeSql(*shape, QStringLiteral("rowid"));
}

void SqlDataSet::buildView() {
    shape_ = viewShape();
    placeRow_ = nullptr;
    if (shape_) {
        fillView(shapeSql(*shape_, QStringLiteral("rowid")), shape_->binds);
        return;
    }
    QVariantList binds;
    const QString sql = viewSql(binds);
    fillView(sql, binds);
}

int SqlDataSet::viewPosition(Bookmark bookmark) {
    if (positions_.empty() && !view_.empty()) {
        positions_.reserve(view_.size());
        for (size_t i = 0; i < view_.size(); ++i) positions_.emplace(view_[i], int(i));
    }
    auto it = positions_.find(bookmark);
    return it == positions_.end() ? -1 : it->second;
}

bool SqlDataSet::dropFromView(int position) {
    if (!viewFollows_ || position < 0 || size_t(position) >= view_.size()) return false;
    keys_.erase(view_[size_t(position)]);
    view_.erase(view_.begin() + position);
    positions_.clear();
    return true;
}

QString SqlDataSet::shapeSql(const ViewShape& shape, const QString& columns) const {
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, quote(table_));
    if (!shape.where.isEmpty()) sql += QStringLiteral(" WHERE ") + shape.where.join(QStringLiteral(" AND "));
    QStringList order;
    const QString direction = shape.descending ? QStringLiteral(" DESC") : QString();
    for (int f : shape.order) order << columns_.at(size_t(f)) + direction;
    order << QStringLiteral("rowid") + direction;
    return sql + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

template <typename Write> void SqlDataSet::writeOne(Write write) {
    viewFollows_ = false;
    const quint64 before = file_->version();
    write();
    const quint64 after = file_->version();
    // Versions only grow: one more means that this write changed its one row and nothing else
    // changed the file since the view was read.
    if (before == viewVersion_ && after == before + 1) {
        viewFollows_ = true;
        viewVersion_ = after;
    }
}

void SqlDataSet::readOrderValue(Statement& st, int column, OrderValue& value) {
    sqlite3_stmt* h = st.handle();
    value.type = sqlite3_column_type(h, column);
    switch (value.type) {
    case SQLITE_INTEGER: value.integer = sqlite3_column_int64(h, column); break;
    case SQLITE_FLOAT: value.real = sqlite3_column_double(h, column); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = value.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(h, column))
                                                     : sqlite3_column_blob(h, column);
        value.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(h, column));
        break;
    }
    default: break;
    }
}

int SqlDataSet::compareOrderValues(const OrderValue& a, const OrderValue& b) {
    // SQLite's order of storage classes: NULL, numbers (integer and real alike), text, blob.
    auto rank = [](int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1; };
    const int ra = rank(a.type), rb = rank(b.type);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        // An integer against a real compares exactly in long double, as SQLite does.
        const long double x = a.type == SQLITE_INTEGER ? (long double)a.integer : (long double)a.real;
        const long double y = b.type == SQLITE_INTEGER ? (long double)b.integer : (long double)b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
        // BINARY: the bytes, then the length.
        const qsizetype n = std::min(a.bytes.size(), b.bytes.size());
        const int c = n == 0 ? 0 : std::memcmp(a.bytes.constData(), b.bytes.constData(), size_t(n));
        if (c != 0) return c < 0 ? -1 : 1;
        return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
    }
    }
}

bool SqlDataSet::binaryOrder(const ViewShape& shape) {
    for (int f : shape.order) {
        signed char& known = binary_.at(size_t(f));
        if (known < 0) {
            const char* collation = nullptr;
            const int rc = sqlite3_table_column_metadata(file_->db(), "main", table_.toUtf8().constData(),
                                                         names_[size_t(f)].toUtf8().constData(), nullptr,
                                                         &collation, nullptr, nullptr, nullptr);
            known = rc == SQLITE_OK && collation && qstricmp(collation, "BINARY") == 0 ? 1 : 0;
        }
        if (known == 0) return false;
    }
    return true;
}

bool SqlDataSet::readViewKeys(const ViewShape& shape) {
    if (keysRead_) return true;
    keys_.clear();
    keys_.reserve(view_.size() + view_.size() / 2);
    QStringList columns{QStringLiteral("rowid")};
    for (int f : shape.order) columns << columns_[size_t(f)];
    Statement& st = file_->statement(shapeSql(shape, columns.join(u',')));
    st.bindAll(shape.binds);
    // The view holds these rows in this order, less those a filter function turned away.
    size_t next = 0;
    while (next < view_.size() && st.step()) {
        if (st.columnInt64(0) != view_[next]) continue;
        OrderKey& key = keys_[view_[next++]];
        key.resize(shape.order.size());
        for (size_t k = 0; k < key.size(); ++k) readOrderValue(st, int(k) + 1, key[k]);
    }
    st.reset();
    keysRead_ = next == view_.size();
    if (!keysRead_) keys_.clear();
    return keysRead_;
}

std::optional<int> SqlDataSet::placeInView(Bookmark row, int from) {
    if (!viewFollows_ || !file_ || !shape_) return std::nullopt;
    if (from >= 0 && (size_t(from) >= view_.size() || view_[size_t(from)] != row)) return std::nullopt;
    const ViewShape* shape = &*shape_;
    // A view of every row in rowid order (a table without range, filter or index, as a load
    // fills): the row belongs in it by its rowid alone, and nothing needs reading.
    if (shape->where.isEmpty() && shape->order.empty() && !hasFilterFunction()) {
        const auto at = std::lower_bound(view_.begin(), view_.end(), row, [&](Bookmark a, Bookmark b) {
            return shape->descending ? a > b : a < b;
        });
        if (from >= 0) return from;
        if (at != view_.end() && *at == row) return std::nullopt; // in the view, but not where the cursor said
        positions_.clear();
        keys_.clear(); // order keys are not kept for such a view
        keysRead_ = false;
        const int position = int(at - view_.begin());
        view_.insert(at, row);
        return position;
    }
    if (!binaryOrder(*shape) || !readViewKeys(*shape)) return std::nullopt;
    if (from < 0 && keys_.count(row)) return std::nullopt; // in the view, but not where the cursor said

    // The row's order key, when the row meets the view's conditions.
    if (!placeRow_) {
        QStringList columns{QStringLiteral("1")};
        for (int f : shape->order) columns << columns_[size_t(f)];
        ViewShape one = *shape;
        one.where << QStringLiteral("rowid = ?");
        placeRow_ = &file_->statement(shapeSql(one, columns.join(u',')));
    }
    Statement& st = *placeRow_;
    st.reset();
    st.bindAll(shape->binds);
    st.bind(int(shape->binds.size()) + 1, row);
    OrderKey key;
    const bool meets = st.step();
    if (meets) {
        key.resize(shape->order.size());
        for (size_t k = 0; k < key.size(); ++k) readOrderValue(st, int(k) + 1, key[k]);
    }
    st.reset();
    bool inView = meets;
    if (inView && hasFilterFunction()) {
        std::vector<QVariant> values(static_cast<size_t>(fieldCount()));
        readRow(row, values);
        inView = acceptsRow(values);
    }

    if (from >= 0) view_.erase(view_.begin() + from);
    positions_.clear();
    if (!inView) {
        keys_.erase(row);
        return -1;
    }
    // After every row that comes before it: order columns, then rowid, all in one direction.
    auto before = [&](Bookmark a, const OrderKey& ka, Bookmark b, const OrderKey& kb) {
        for (size_t k = 0; k < ka.size(); ++k)
            if (const int c = compareOrderValues(ka[k], kb[k]); c != 0) return shape->descending ? c > 0 : c < 0;
        return shape->descending ? a > b : a < b;
    };
    const auto at = std::partition_point(view_.begin(), view_.end(),
                                         [&](Bookmark other) { return before(other, keys_.at(other), row, key); });
    const int position = int(at - view_.begin());
    view_.insert(at, row);
    keys_[row] = std::move(key);
    return position;
}

bool SqlDataSet::readsWholeTable(size_t rows) {
    // A read by rowid costs a few steps down the table's tree where a pass costs one step a row.
    // Rowids are dense in these tables, so their span stands in for the row count without counting.
    constexpr qint64 SeekCost = 4;
    Statement& st = file_->statement(
        QStringLiteral("SELECT (SELECT max(rowid) FROM %1) - (SELECT min(rowid) FROM %1) + 1")
            .arg(quote(table_)));
    const qint64 span = st.step() ? st.columnInt64(0) : 0;
    st.reset();
    return qint64(rows) * SeekCost >= span;
}

int SqlDataSet::findRow(const std::vector<int>& fieldIndexes, const QVariantList& values, LocateOptions options) {
    if (!file_) return DataSet::findRow(fieldIndexes, values, options);
    const std::vector<QVariant> targets = locateTargets(fieldIndexes, values);
    std::vector<QVariant> row(static_cast<size_t>(fieldCount()));
    if (!readsWholeTable(view_.size())) {
        std::vector<std::vector<QVariant>> columns(fieldIndexes.size(), std::vector<QVariant>(view_.size()));
        readColumns(fieldIndexes, view_, columns);
        for (size_t p = 0; p < view_.size(); ++p) {
            for (size_t k = 0; k < fieldIndexes.size(); ++k)
                row[size_t(fieldIndexes[k])] = columns[k][p];
            if (locateMatches(row, fieldIndexes, targets, options)) return int(p);
        }
        return -1;
    }
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    QStringList where;
    QVariantList binds;
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const QString col = columns_[size_t(fieldIndexes[i])];
        const QVariant& t = targets[i];
        if (!t.isValid()) {
            where << col + QStringLiteral(" IS NULL");
        } else if (t.typeId() == QMetaType::QString) {
            const QString text = t.toString();
            bool ascii = true;
            for (QChar c : text) ascii = ascii && c.unicode() < 128;
            if (ci && !ascii) continue; // SQLite folds ASCII only: leave this one to the check below
            if (options.testFlag(LocateOption::PartialKey)) {
                where << QStringLiteral("substr(%1, 1, %2) = ?%3").arg(col).arg(text.size()).arg(ci ? QStringLiteral(" COLLATE NOCASE") : QString());
            } else {
                where << col + (ci ? QStringLiteral(" = ? COLLATE NOCASE") : QStringLiteral(" = ?"));
            }
            binds << text;
        } else {
            where << col + QStringLiteral(" = ?");
            binds << t;
        }
    }
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(quote(table_));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    Statement st(file_->db(), sql);
    st.bindAll(binds);
    std::vector<int> positions;
    while (st.step()) {
        const int p = viewPosition(st.columnInt64(0));
        if (p >= 0) positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end());
    for (int p : positions) {
        readRow(viewBookmark(p), row);
        if (locateMatches(row, fieldIndexes, targets, options)) return p;
    }
    return -1;
}

void SqlDataSet::readColumns(const std::vector<int>& fieldIndexes, const std::vector<Bookmark>& rows,
                             std::vector<std::vector<QVariant>>& values) {
    if (!file_) {
        DataSet::readColumns(fieldIndexes, rows, values);
        return;
    }
    // A day's rows just read or written are kept whole: nothing to read again.
    if (!kept_.empty() && rows.size() <= kept_.size() && file_->version() == keptVersion_ &&
        std::all_of(rows.begin(), rows.end(), [this](Bookmark b) { return kept_.count(b) != 0; })) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::vector<QVariant>& row = kept_.find(rows[i])->second;
            for (size_t k = 0; k < fieldIndexes.size(); ++k) values[k][i] = row[size_t(fieldIndexes[k])];
        }
        return;
    }
    QStringList list;
    std::vector<FieldType> types;
    for (int f : fieldIndexes) {
        list << columns_[size_t(f)];
        types.push_back(field(f).type());
    }
    const size_t n = fieldIndexes.size();
    if (readsWholeTable(rows.size())) {
        std::unordered_map<Bookmark, size_t> at;
        at.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            at.emplace(rows[i], i);
        Statement& st =
            file_->statement(QStringLiteral("SELECT rowid, %1 FROM %2").arg(list.join(u','), quote(table_)));
        while (st.step()) {
            const auto it = at.find(st.columnInt64(0));
            if (it == at.end()) continue;
            for (size_t k = 0; k < n; ++k)
                values[k][it->second] = st.column(int(k) + 1, types[k]);
        }
        st.reset();
        return;
    }
    // In rowid order, so that the reads walk the file forward.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows[a] < rows[b]; });
    // A statement left on a row holds one read of the file for all the lookups, not one each.
    Statement& hold = file_->statement(QStringLiteral("SELECT 1 FROM %1").arg(quote(table_)));
    hold.reset();
    hold.step();
    struct ResetAtEnd {
        Statement& st;
        ~ResetAtEnd() { st.reset(); }
    } endHold{hold};
    Statement& st = file_->statement(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(list.join(u','), quote(table_)));
    for (size_t i : order) {
        st.reset();
        st.bind(1, rows[i]);
        if (st.step())
            for (size_t k = 0; k < n; ++k)
                values[k][i] = st.column(int(k), types[k]);
    }
    st.reset();
}

quint64 SqlDataSet::dataVersion() {
    return file_ ? file_->version() : DataSet::dataVersion();
}

std::shared_ptr<void> SqlDataSet::holdReading() {
    return file_ ? file_->holdReading() : nullptr;
}

void SqlDataSet::readRow(Bookmark bookmark, std::vector<QVariant>& values) {
    // Only the rows of a short view are kept (a day's foods): a walk through a long one reads
    // each row once anyway.
    const bool keep = !view_.empty() && view_.size() <= KeptRows;
    if (keep) {
        const quint64 version = file_->version();
        if (version != keptVersion_ || (!kept_.empty() && kept_.begin()->second.size() != values.size())) {
            kept_.clear();
            keptVersion_ = version;
        }
        if (const auto it = kept_.find(bookmark); it != kept_.end()) {
            values = it->second;
            return;
        }
        if (readShortView(bookmark, values)) return;
    } else if (!kept_.empty()) {
        kept_.clear();
    }
    if (!keep && readAhead(bookmark, values)) return;
    Statement& st = *selectRow_;
    st.reset();
    st.bind(1, bookmark);
    if (!st.step()) {
        st.reset();
        std::fill(values.begin(), values.end(), QVariant());
        return;
    }
    const int n = fieldCount();
    for (int i = 0; i < n; ++i) values[size_t(i)] = st.column(i, field(i).type());
    st.reset();
    if (!keep) return;
    if (kept_.size() >= KeptRows) kept_.clear();
    kept_.emplace(bookmark, values);
}

// A short view (a day's foods) is mostly walked row by row, as a report or a grid shows it: at
// its first row not kept, every row of it is read under one read of the file rather than one
// each, and kept.
bool SqlDataSet::readShortView(Bookmark bookmark, std::vector<QVariant>& values) {
    if (!selectRow_ || std::find(view_.begin(), view_.end(), bookmark) == view_.end()) return false;
    if (kept_.size() + view_.size() > KeptRows) kept_.clear();
    Statement& hold = file_->statement(QStringLiteral("SELECT 1 FROM %1").arg(quote(table_)));
    hold.reset();
    hold.step();
    Statement& st = *selectRow_;
    struct ResetAtEnd {
        Statement& st;
        Statement& hold;
        ~ResetAtEnd() {
            st.reset();
            hold.reset();
        }
    } resetAtEnd{st, hold};
    const int n = int(values.size());
    for (const Bookmark row : view_) {
        if (kept_.count(row)) continue;
        st.reset();
        st.bind(1, row);
        std::vector<QVariant> read(values.size());
        if (st.step())
            for (int f = 0; f < n; ++f) read[size_t(f)] = st.column(f, field(f).type());
        kept_.emplace(row, std::move(read));
    }
    values = kept_.at(bookmark);
    return true;
}

void SqlDataSet::dropReadAhead() {
    ahead_.rows.clear();
    ahead_.values.clear();
    aheadNext_ = -1;
}

// Every read outside a transaction is a read of the file of its own, with its locks: a system call
// or several, whose price varies from one machine to another far more than the reading does. A
// walk row by row through a long view (a whole table, a report's rows) pays it for every row; so
// its rows are read ahead, in batches that double while the walk takes each batch to its end, each
// under one read. A batch serves only while it is fresh: nothing written or rolled back through
// this handle since, and read a moment ago, so a row is never older than a read just before it
// would have been. Any other access reads one row, as before.
bool SqlDataSet::readAhead(Bookmark bookmark, std::vector<QVariant>& values) {
    if (!selectRow_ || view_.empty()) return false;
    const auto now = std::chrono::steady_clock::now();
    const quint64 version = file_->ownVersion();
    const bool fresh = !ahead_.rows.empty() && ahead_.version == version && now - ahead_.readAt < AheadFresh &&
                       ahead_.width == values.size();
    if (fresh) {
        for (size_t i = 0; i < ahead_.rows.size(); ++i) {
            if (ahead_.rows[i] != bookmark) continue;
            // Handed over rather than copied: a walk reads each row once. Asked again, it is read again.
            values.swap(ahead_.values[i]);
            ahead_.rows[i] = NoBookmark;
            aheadNext_ = ahead_.from + int(i) + 1;
            return true;
        }
    }
    // Where the row is: the next of a walk, or the cursor's row.
    const auto at = [this, bookmark](int p) { return p >= 0 && size_t(p) < view_.size() && view_[size_t(p)] == bookmark; };
    int p = -1;
    if (at(aheadNext_))
        p = aheadNext_;
    else if (at(cursorPosition()))
        p = cursorPosition();
    if (p < 0) {
        dropReadAhead();
        return false;
    }
    size_t count = 1;
    if (fresh && p == ahead_.from + int(ahead_.rows.size())) count = std::min(2 * ahead_.rows.size(), AheadRows);
    count = std::min(count, view_.size() - size_t(p));

    ahead_.from = p;
    ahead_.rows.assign(view_.begin() + p, view_.begin() + p + qsizetype(count));
    // The vectors of the last batch are used again: every value is written below.
    ahead_.values.resize(count);
    for (std::vector<QVariant>& row : ahead_.values) row.resize(values.size());
    ahead_.width = values.size();
    ahead_.version = version;
    // A statement left on a row holds one read of the file for the whole batch.
    Statement* hold = nullptr;
    if (count > 1) {
        hold = &file_->statement(QStringLiteral("SELECT 1 FROM %1").arg(quote(table_)));
        hold->reset();
        hold->step();
    }
    struct ResetAtEnd {
        Statement& st;
        Statement* hold;
        ~ResetAtEnd() {
            st.reset();
            if (hold) hold->reset();
        }
    } resetAtEnd{*selectRow_, hold};
    Statement& st = *selectRow_;
    const int n = int(values.size());
    for (size_t i = 0; i < count; ++i) {
        st.reset();
        st.bind(1, ahead_.rows[i]);
        std::vector<QVariant>& row = ahead_.values[i];
        if (!st.step()) {
            std::fill(row.begin(), row.end(), QVariant()); // gone
            continue;
        }
        for (int f = 0; f < n; ++f) row[size_t(f)] = st.column(f, field(f).type());
    }
    ahead_.readAt = std::chrono::steady_clock::now();
    values.swap(ahead_.values.front());
    ahead_.rows.front() = NoBookmark;
    aheadNext_ = p + 1;
    return true;
}

void SqlDataSet::lockForWriting() {
    if (!file_) throw Error(QStringLiteral("%1: the data set is not open").arg(name()), Error::Kind::State);
    file_->beforeWrite();
    // Another program may have committed since the view was read.
    refresh();
}

void SqlDataSet::streamView(const RowVisitor& visit) {
    if (!active()) return;
    checkBrowseMode();
    const std::vector<Bookmark> rows = viewBookmarks();
    if (!selectRow_) throw Error(QStringLiteral("%1: the rows are not a table's").arg(name()));
    std::vector<FieldType> types;
    for (int i = 0; i < fieldCount(); ++i) types.push_back(field(i).type());
    if (rows.empty()) return;
    // A lookup outside a transaction opens and ends a read of the file of its own; a statement
    // left on a row holds one read open for all of them, until it is done with.
    Statement hold(file_->db(), QStringLiteral("SELECT 1 FROM %1").arg(quote(table_)));
    hold.step();
    Statement& st = *selectRow_;
    struct ResetAtEnd {
        Statement& st;
        ~ResetAtEnd() { st.reset(); }
    } resetAtEnd{st};
    for (const Bookmark bookmark : rows) {
        st.reset();
        st.bind(1, bookmark);
        if (st.step()) visit(StoredRow(st.handle(), types));
    }
}

bool SqlDataSet::rowExists(Bookmark bookmark) {
    Statement& st = file_->statement(QStringLiteral("SELECT 1 FROM %1 WHERE rowid=?").arg(quote(table_)));
    st.bind(1, bookmark);
    const bool found = st.step();
    st.reset();
    return found;
}

DataSet::Bookmark SqlDataSet::insertRow(std::vector<QVariant>& values) {
    file_->beforeWrite(true);
    Statement& st = *insert_;
    st.rewind(); // every value is bound below
    int b = 1;
    for (int i = 0; i < fieldCount(); ++i)
        if (i != autoIncField_) st.bind(b++, values[size_t(i)]);
    writeOne([&] {
        st.step();
        st.rewind();
    });
    const Bookmark rowid = sqlite3_last_insert_rowid(file_->db());
    if (!storedForm_.empty() && connection_.inTransaction() && file_->inTransaction())
        noteInserted(rowid, values);
    if (autoIncField_ >= 0) values[size_t(autoIncField_)] = int(rowid);
    return rowid;
}

void SqlDataSet::noteInserted(Bookmark rowid, const std::vector<QVariant>& values) {
    RowHash hash(RowHash::rowStart(quint64(storedForm_.size())));
    for (const auto& [field, column] : storedForm_) {
        if (column.rowid) {
            hash.integer(rowid);
            continue;
        }
        const QVariant& value = values[size_t(field)];
        // Most are numbers of the nutrient columns: they take the short way.
        if (column.affinity == StoredColumn::Affinity::Real &&
            value.metaType() == QMetaType::fromType<double>()) {
            const double v = *static_cast<const double*>(value.constData());
            if (!std::isnan(v)) {
                hash.real(storedReal(v));
                continue;
            }
        }
        if (!mixAsStored(hash, value, column.affinity)) return;
    }
    file_->noteInserted(tableName_.constData(), rowid, hash.value());
}

void SqlDataSet::updateRow(Bookmark bookmark, std::vector<QVariant>& values) {
    if (!update_) return;
    file_->beforeWrite();
    const bool keep = !view_.empty() && view_.size() <= KeptRows;
    const bool keptHeld = keep && !kept_.empty() && file_->version() == keptVersion_;
    // Every other column is written as it stands, which costs SQLite nothing more; an indexed
    // column rewritten unchanged would cost a delete and an insert in each of its indexes.
    quint32 leftOut = 0;
    const std::vector<QVariant>& before = rowBeforeEdit();
    if (!indexBit_.empty() && before.size() == values.size())
        for (size_t i = 0; i < indexBit_.size(); ++i)
            if (indexBit_[i] >= 0 && unchanged(before[i], values[i])) leftOut |= quint32(1) << indexBit_[i];
    Statement& st = leftOut ? updateLeaving(leftOut) : *update_;
    st.reset();
    int b = 1;
    for (int i = 0; i < fieldCount(); ++i)
        if (updateSets(i, leftOut)) st.bind(b++, values[size_t(i)]);
    st.bind(b, bookmark);
    writeOne([&] {
        st.step();
        st.reset();
    });
    // Another data set may have deleted the row since the edit began: say so rather than lose the edit.
    if (sqlite3_changes(file_->db()) == 0)
        throw Error(QStringLiteral("%1: the record was deleted by another user; the changes were not saved").arg(name()),
                    Error::Kind::NotFound);
    if (autoIncField_ >= 0) values[size_t(autoIncField_)] = int(bookmark);
    // The row now holds what was just bound (values are of their fields' types), except a NaN,
    // which SQLite stores as null: it is kept as written. The other kept rows stay good when this
    // write was the file's only change since they were read.
    if (!keep) return;
    const quint64 version = file_->version();
    if (!keptHeld || version != keptVersion_ + 1) kept_.clear();
    keptVersion_ = version;
    const bool exact = std::none_of(values.begin(), values.end(), [](const QVariant& v) {
        return v.typeId() == QMetaType::Double && std::isnan(v.toDouble());
    });
    if (!exact) {
        kept_.erase(bookmark);
        return;
    }
    if (kept_.size() >= KeptRows && !kept_.count(bookmark)) kept_.clear();
    kept_[bookmark] = values;
}

bool SqlDataSet::updateSets(int field, quint32 leftOut) const {
    if (field == autoIncField_) return false;
    return !leftOut || indexBit_[size_t(field)] < 0 || !(leftOut >> indexBit_[size_t(field)] & 1);
}

Statement& SqlDataSet::updateLeaving(quint32 bits) {
    if (const auto it = updatesLeaving_.find(bits); it != updatesLeaving_.end()) return *it->second;
    QStringList sets;
    for (int i = 0; i < fieldCount(); ++i)
        if (updateSets(i, bits)) sets << columns_[size_t(i)] + QStringLiteral("=?");
    // With nothing left to set, the row is still written so that a deleted row is noticed.
    if (sets.isEmpty()) sets << QStringLiteral("rowid=rowid");
    Statement* st = &file_->statement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(quote(table_), sets.join(u',')));
    updatesLeaving_.emplace(bits, st);
    return *st;
}

void SqlDataSet::deleteRow(Bookmark bookmark) {
    file_->beforeWrite();
    Statement& st = *delete_;
    st.reset();
    st.bind(1, bookmark);
    writeOne([&] {
        st.step();
        st.reset();
    });
}

void SqlDataSet::runAsUnit(const std::function<void()>& work) {
    Transaction unit(connection_);
    work();
    unit.commit();
}

void SqlDataSet::controlsDisabledChanged(bool disabled) {
    if (!file_) return;
    if (disabled && !batching_) {
        file_->beginBatch();
        batching_ = true;
    } else if (!disabled && batching_) {
        batching_ = false;
        file_->endBatch();
    }
}

} // namespace db
