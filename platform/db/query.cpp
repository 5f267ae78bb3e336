#include "query.h"
#include "connection.h"
#include "error.h"
#include "sqlite_file.h"
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <sqlite3.h>

namespace db {

Query::Query(Connection& connection, QString componentName) : SqlDataSet(connection, std::move(componentName)) {}

Query::~Query() = default;

void Query::setSqlLine(int line, const QString& text) {
    while (sql_.size() <= line) sql_ << QString();
    sql_[line] = text;
}

void Query::setParam(const QString& name, const QVariant& value) {
    const QString key = name.startsWith(u':') ? name.mid(1) : name;
    for (auto& p : params_)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    params_.emplace_back(key, value);
}

void Query::setSort(const Sort& sort) {
    sort_ = sort;
    if (active()) {
        checkBrowseMode();
        resync(true);
    }
}

QString Query::statement() const { return sql_.join(u'\n').trimmed(); }

namespace {

// Table names a statement mentions: every identifier that names a table file of the folder.
QStringList tablesNamed(const QString& sql, const Connection& connection) {
    static const QRegularExpression word(QStringLiteral("\"([^\"]+)\"|'(?:[^']|'')*'|([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList names;
    QSet<QString> seen;
    auto it = word.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (name.isEmpty() || seen.contains(name.toLower())) continue;
        seen.insert(name.toLower());
        names << name;
    }
    QStringList tables;
    for (const QString& name : connection.tablesAmong(names)) tables << Connection::tableNameOf(name);
    return tables;
}

// The part of "SELECT <list> FROM <rest>" from FROM on, at the top level of the statement.
qsizetype topLevelFrom(const QString& sql) {
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted) continue;
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                 sql.mid(i, 4).compare(QLatin1String("from"), Qt::CaseInsensitive) == 0 &&
                 (i + 4 >= sql.size() || !sql[i + 4].isLetterOrNumber()))
            return i;
    }
    return -1;
}

// The table a live statement reads: the name right after its top-level FROM.
QString liveTable(const QString& sql) {
    const qsizetype from = topLevelFrom(sql);
    if (from < 0) return {};
    static const QRegularExpression name(QStringLiteral("^\\s*(?:\"([^\"]+)\"|([A-Za-z_][A-Za-z0-9_.]*))"));
    const auto m = name.match(sql.mid(from + 4));
    return m.hasMatch() ? (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)) : QString();
}

} // namespace

void Query::bindParams(QVariantList& binds, QString& sql) const {
    // Named parameters become positional ones so that our own binds can follow them.
    static const QRegularExpression named(QStringLiteral("'(?:[^']|'')*'|:([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype last = 0;
    auto it = named.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).isEmpty()) continue;
        out += sql.mid(last, m.capturedStart() - last) + u'?';
        last = m.capturedEnd();
        QVariant value;
        for (const auto& p : params_)
            if (p.first.compare(m.captured(1), Qt::CaseInsensitive) == 0) value = p.second;
        binds << value;
    }
    sql = out + sql.mid(last);
}

std::shared_ptr<SqliteFile> Query::prepareFiles() {
    if (live_) {
        // A live statement edits the one table it reads; other names in it (a column that happens
        // to share a table's name) need no file.
        const QString table = liveTable(statement());
        if (table.isEmpty() || connection().tableFile(table).isEmpty())
            throw Error(QStringLiteral("%1: a live query must read FROM one table of the data folder").arg(name()),
                        Error::Kind::NotFound);
        return connection().file(table);
    }
    const QStringList tables = tablesNamed(statement(), connection());
    if (tables.isEmpty()) throw Error(QStringLiteral("%1: the statement names no table of the data folder").arg(name()), Error::Kind::NotFound);
    if (tables.size() == 1) return connection().file(tables.first());
    if (live_) throw Error(QStringLiteral("%1: a live query must name one table").arg(name()));
    if (tables.size() > 10) throw Error(QStringLiteral("%1: a statement may name at most 10 tables").arg(name()));
    // Another handle reads these files: it must see what open batches hold. What an open
    // transaction holds it cannot see, and a write through it could not join that transaction.
    for (const QString& t : tables)
        if (connection().transactionHolds(t))
            throw Error(QStringLiteral("%1: a statement over several tables cannot read %2 while a transaction "
                                       "holds changes to it")
                            .arg(name(), t));
    connection().commitPending();
    auto scratch = std::make_shared<SqliteFile>(QString(), false);
    const bool readOnly = connection().readOnly();
    for (const QString& t : tables) scratch->attach(t, connection().tableFile(t), readOnly);
    if (readOnly) scratch->restrictToReads(connection());
    return scratch;
}

void Query::openStorage() {
    const QString sql = statement();
    if (sql.isEmpty()) throw Error(QStringLiteral("%1: no SQL statement").arg(name()));
    auto file = prepareFiles();
    rows_.clear();
    if (live_) {
        attachTable(file, Connection::tableNameOf(liveTable(sql)), declared_);
        return;
    }
    scratch_ = file;
    readResult(*file);
    // A statement over one table reads through that table's shared handle: a rollback there re-reads it.
    if (!file->path().isEmpty()) watchFile(file.get());
}

void Query::rereadRows() {
    if (!live_ && scratch_) {
        rows_.clear();
        readResult(*scratch_);
    }
    reread();
}

namespace {

// What the allocator adds to each block it hands out, as the row count takes it.
constexpr qint64 kBlockOverhead = 32;

// What a kept row takes beside its values' own bytes: its slot in the rows, counted three times
// over as the rows' growth copies them into a block twice as large, its place in the view and the
// sort's order (doubled as they grow too), and its block of values.
qint64 rowCost(int fields) {
    return 3 * qint64(sizeof(std::vector<QVariant>)) + 4 * qint64(sizeof(DataSet::Bookmark)) +
           qint64(fields) * qint64(sizeof(QVariant)) + kBlockOverhead;
}

// The bytes a value holds outside its QVariant.
qint64 valueCost(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString: {
        const qsizetype n = value.toString().size();
        return n == 0 ? 0 : 2 * (qint64(n) + 1) + kBlockOverhead;
    }
    case QMetaType::QByteArray: {
        const qsizetype n = value.toByteArray().size();
        return n == 0 ? 0 : qint64(n) + 1 + kBlockOverhead;
    }
    default: return 0;
    }
}

// What the kept copy of a value of `column` of the current row takes at its most, told from its
// size as SQLite holds it before any copy is made (a text's every byte may become a character of
// two bytes). SQLite's own bytes of it are counted with the rest of what SQLite holds.
qint64 copyCost(sqlite3_stmt* statement, int column, FieldType type) {
    const int stored = sqlite3_column_type(statement, column);
    if (stored != SQLITE_TEXT && stored != SQLITE_BLOB) return 0;
    const qint64 n = sqlite3_column_bytes(statement, column);
    if (n == 0) return 0;
    if (type == FieldType::Blob) return n + 1 + kBlockOverhead;
    if (type == FieldType::String || type == FieldType::Memo) return 2 * (n + 1) + kBlockOverhead;
    return 0;
}

} // namespace

void Query::readResult(SqliteFile& file) {
    // Read-only: run it once and keep the rows, within the memory the connection allows them.
    const qint64 limit = connection().rowMemoryLimit();
    const auto stopped = [&] {
        return RowMemoryError(
            QStringLiteral("%1: its rows would take more than %2 MB of memory").arg(name()).arg(limit >> 20), limit);
    };
    qint64 held = 0;
    try {
        // What SQLite builds on the way to the rows counts with them: the statement has the room
        // the rows kept so far leave.
        std::optional<SqliteHeapBudget> budget;
        if (limit > 0) budget.emplace(limit, limit);
        runStatement(file, [&](Statement& st) {
            std::vector<QVariant> row(static_cast<size_t>(fieldCount()));
            // The fields are made as the first row comes.
            qint64 cost = rowCost(fieldCount());
            for (int i = 0; i < fieldCount(); ++i) {
                // A value counts before it is copied, beside all SQLite holds for the row (the
                // value itself and what it was built from): a single value of hundreds of megabytes
                // is stopped before it is taken at all.
                if (budget &&
                    held + cost + budget->taken() + copyCost(st.handle(), i, field(i).type()) > limit)
                    throw stopped();
                row[size_t(i)] = st.column(i, field(i).type());
                cost += valueCost(row[size_t(i)]);
            }
            held += cost;
            if (limit > 0 && held > limit) throw stopped();
            rows_.push_back(std::move(row));
            if (budget) budget->setRoom(limit - held);
        });
    } catch (const RowMemoryError&) {
        // What was read is let go at once, its room with it; a value SQLite itself would not make
        // within the limit (SqliteFile::restrictToReads) is stopped as the rows are.
        std::vector<std::vector<QVariant>>().swap(rows_);
        if (limit > 0) throw stopped();
        throw;
    }
}

void Query::streamRows(const RowVisitor& visit) {
    if (live_) throw Error(QStringLiteral("%1: a live query reads its rows through its table").arg(name()));
    if (statement().isEmpty()) throw Error(QStringLiteral("%1: no SQL statement").arg(name()));
    const std::shared_ptr<SqliteFile> file = prepareFiles();
    std::vector<FieldType> types;
    runStatement(*file, [&](Statement& st) {
        if (types.size() != size_t(fieldCount()))
            for (int i = int(types.size()); i < fieldCount(); ++i) types.push_back(field(i).type());
        visit(StoredRow(st.handle(), types));
    });
}

namespace {

// The type a result column's declared type settles, whatever its rows hold (with a text's size);
// nullopt where the first row's value chooses it.
std::optional<FieldType> settledType(sqlite3_stmt* statement, int column, int* size = nullptr) {
    const char* decl = sqlite3_column_decltype(statement, column);
    const QString d = QString::fromUtf8(decl ? decl : "").toUpper();
    if (d.startsWith(u"VARCHAR") || d.startsWith(u"CHAR")) {
        if (size) *size = d.section(u'(', 1).section(u')', 0, 0).toInt();
        return FieldType::String;
    }
    if (d == u"DATE") return FieldType::Date;
    if (d == u"DATETIME") return FieldType::DateTime;
    if (d == u"BOOLEAN") return FieldType::Boolean;
    if (d == u"FLOAT") return FieldType::Float;
    return std::nullopt;
}

} // namespace

QStringList Query::columnNames() {
    QStringList names;
    forPreparedStatement([&](sqlite3_stmt* statement, int columns) {
        for (int i = 0; i < columns; ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
    });
    return names;
}

std::vector<std::optional<FieldType>> Query::settledColumnTypes() {
    std::vector<std::optional<FieldType>> types;
    forPreparedStatement([&](sqlite3_stmt* statement, int columns) {
        for (int i = 0; i < columns; ++i)
            types.push_back(settledType(statement, i));
    });
    return types;
}

void Query::forPreparedStatement(const std::function<void(sqlite3_stmt*, int)>& look) {
    if (statement().isEmpty()) throw Error(QStringLiteral("%1: no SQL statement").arg(name()));
    const std::shared_ptr<SqliteFile> file = prepareFiles();
    QVariantList binds;
    QString text = statement();
    bindParams(binds, text);
    const Statement st(file->db(), text, file->restricted());
    look(st.handle(), st.columnCount());
}

void Query::runStatement(SqliteFile& file, const std::function<void(Statement&)>& eachRow) {
    const QString sql = statement();
    QVariantList binds;
    QString text = sql;
    bindParams(binds, text);
    Statement st(file.db(), text, file.restricted());
    st.bindAll(binds);
    file.startClock();
    const int columns = st.columnCount();
    bool more = st.step();
    if (fieldCount() == 0) {
        if (!declared_.empty()) {
            for (const FieldDef& f : declared_) addField(f);
        } else {
            for (int i = 0; i < columns; ++i) {
                FieldDef f;
                f.name = QString::fromUtf8(sqlite3_column_name(st.handle(), i));
                const char* decl = sqlite3_column_decltype(st.handle(), i);
                const QString d = QString::fromUtf8(decl ? decl : "").toUpper();
                const int stored = more ? sqlite3_column_type(st.handle(), i) : SQLITE_TEXT;
                if (const std::optional<FieldType> settled = settledType(st.handle(), i, &f.size))
                    f.type = *settled;
                else if (stored == SQLITE_FLOAT)
                    f.type = FieldType::Float;
                else if (d == u"INTEGER" || stored == SQLITE_INTEGER) f.type = FieldType::Integer;
                else if (d == u"BLOB" || stored == SQLITE_BLOB) f.type = FieldType::Blob;
                else f.type = FieldType::Memo;
                addField(f);
            }
        }
    }
    if (fieldCount() > columns) throw Error(QStringLiteral("%1: the statement returns %2 columns").arg(name()).arg(columns));
    for (; more; more = st.step()) eachRow(st);
}

void Query::closeStorage() {
    detachTable();
    rows_.clear();
    view_.clear();
    scratch_.reset();
}

QString Query::viewSql(QVariantList& binds) {
    QString sql = statement();
    bindParams(binds, sql);
    const qsizetype from = topLevelFrom(sql);
    if (from < 0) throw Error(QStringLiteral("%1: a live query must read FROM one table").arg(name()));
    const QString rowid = quote(baseTable()) + QStringLiteral(".rowid");
    QVariantList outer;
    const QString filter = filterSql(outer);
    if (filter.isEmpty() && sort_.empty()) return QStringLiteral("SELECT %1 %2").arg(rowid, sql.mid(from));
    QString wrapped = QStringLiteral("SELECT __rid FROM (SELECT %1 AS __rid, %2.* %3)").arg(rowid, quote(baseTable()), sql.mid(from));
    if (!filter.isEmpty()) wrapped += QStringLiteral(" WHERE ") + filter;
    if (!sort_.empty())
        wrapped += QStringLiteral(" ORDER BY ") + toSql(sort_, [this](const QString& c) { return columnSql(c); });
    binds << outer;
    return wrapped;
}

void Query::buildView() {
    if (live_) {
        SqlDataSet::buildView();
        return;
    }
    view_.clear();
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) order[i] = i;
    if (!sort_.empty()) {
        std::vector<int> keys;
        for (const SortKey& k : sort_) keys.push_back(fieldByName(k.column).index());
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const int c = compareValues(rows_[a][size_t(keys[k])], rows_[b][size_t(keys[k])]);
                if (c != 0) return sort_[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    for (size_t i : order)
        if (!filtered() || acceptsRow(rows_[i])) view_.push_back(Bookmark(i));
}

int Query::viewCount() { return int(view_.size()); }

DataSet::Bookmark Query::viewBookmark(int position) { return view_.at(size_t(position)); }

int Query::viewPosition(Bookmark bookmark) {
    if (live_) return SqlDataSet::viewPosition(bookmark);
    auto it = std::find(view_.begin(), view_.end(), bookmark);
    return it == view_.end() ? -1 : int(it - view_.begin());
}

void Query::readRow(Bookmark bookmark, std::vector<QVariant>& values) {
    if (live_) {
        SqlDataSet::readRow(bookmark, values);
        return;
    }
    if (bookmark < 0 || size_t(bookmark) >= rows_.size()) {
        std::fill(values.begin(), values.end(), QVariant());
        return;
    }
    values = rows_[size_t(bookmark)];
}

bool Query::rowExists(Bookmark bookmark) {
    if (live_) return SqlDataSet::rowExists(bookmark);
    return bookmark >= 0 && size_t(bookmark) < rows_.size();
}

int Query::execSql() {
    if (active()) close();
    if (connection().readOnly())
        throw Error(QStringLiteral("%1: the connection only reads").arg(name()), Error::Kind::ReadOnly);
    auto file = prepareFiles();
    if (file->path().isEmpty() && connection().inTransaction())
        throw Error(QStringLiteral("%1: a statement over several tables cannot write inside a transaction").arg(name()));
    QVariantList binds;
    QString text = statement();
    bindParams(binds, text);
    file->beforeWrite(text.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive));
    Statement st(file->db(), text);
    st.bindAll(binds);
    while (st.step()) {
    }
    return sqlite3_changes(file->db());
}

} // namespace db
