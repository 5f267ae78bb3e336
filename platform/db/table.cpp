/*
 * Implements the stored table on top of SqlDataSet. Opening attaches the table's file and then
 * reapplies the saved index name and master link. The active range, the link and the filter become
 * WHERE clauses with bound values in viewShape, and the active index's columns set the row order.
 * A MasterLink observer passes the master's events to masterChanged, which recomputes the link
 * values and resyncs. The link lives in range_ when the active index begins with the detail
 * fields, and in linkFilter_ otherwise.
 */
#include "table.h"
#include "connection.h"
#include "sqlite_file.h"

namespace db {

// Follows the master's current row on behalf of the detail table.
class Table::MasterLink : public DataSetObserver {
public:
    explicit MasterLink(Table& detail) : detail_(detail) {}
    // Opened, Closed and ControlsEnabled force the link to be reapplied even when the values are
    // unchanged. Scroll and state changes reapply it only if the master's emptiness or its link
    // values differ. RecordChange and EditsDue leave the detail alone.
    void dataSetEvent(DataSet&, DataEvent event, Field*) override {
        switch (event) {
        case DataEvent::Opened:
        case DataEvent::Closed:
        case DataEvent::ControlsEnabled: detail_.masterChanged(true); break;
        case DataEvent::Scroll:
        case DataEvent::StateChange:
        case DataEvent::DataSetChange: detail_.masterChanged(false); break;
        case DataEvent::RecordChange:
        case DataEvent::EditsDue: break;
        }
    }

private:
    Table& detail_;
};

Table::Table(Connection& connection, QString componentName) : SqlDataSet(connection, std::move(componentName)) {}

Table::~Table() {
    // Unhooks the link so the master no longer calls masterChanged on a destroyed table.
    if (master_ && link_) master_->removeObserver(link_.get());
}

void Table::setTableName(const QString& tableName) {
    if (active()) throw Error(QStringLiteral("%1: Cannot change the table of an open dataset").arg(name()));
    tableName_ = tableName;
}

void Table::setFieldDefs(std::vector<FieldDef> defs) {
    clearFields();
    declared_ = std::move(defs);
}

void Table::openStorage() {
    if (tableName_.isEmpty()) throw Error(QStringLiteral("%1: no table name").arg(name()));
    attachTable(connection().file(tableName_, exclusive_), Connection::tableNameOf(tableName_), declared_);
    // The cached index list belongs to the previous file, so it is dropped before the new one is
    // read.
    indexCache_.clear();
    if (!indexName_.isEmpty()) {
        const QString wanted = indexName_;
        indexName_.clear();
        try {
            // With the file now attached, setIndexName checks the saved name against the file's
            // indexes instead of only storing it.
            setIndexName(wanted);
        } catch (...) {
            // On failure the requested name is kept for a later open and the table is detached, so
            // the failed open leaves nothing attached.
            indexName_ = wanted;
            detachTable();
            throw;
        }
    }
    if (master_) {
        // Cleared so that applyLink reads the link values from the master afresh.
        linkValues_.clear();
        masterEmpty_ = false;
        applyLink();
    }
}

void Table::closeStorage() {
    detachTable();
    indexCache_.clear();
}

std::vector<IndexDef> Table::indexes() {
    if (!file()) throw Error(QStringLiteral("%1: the table is not open").arg(name()), Error::Kind::State);
    // The cache lasts until storage closes or reopens.
    if (!indexCache_.empty()) return indexCache_;
    for (StoredIndex& stored : storedIndexes(*file(), baseTable())) {
        // Only stored indexes named with the "ix_" prefix are listed, under the name without it:
        // "ix_byName" lists as "byName".
        if (!stored.def.name.startsWith(QLatin1String("ix_"))) continue;
        stored.def.name.remove(0, 3);
        indexCache_.push_back(std::move(stored.def));
    }
    return indexCache_;
}

QStringList Table::indexColumns() {
    if (indexName_.isEmpty() || !file()) return {};
    for (const IndexDef& idx : indexes())
        if (idx.name.compare(indexName_, Qt::CaseInsensitive) == 0) return idx.columns;
    return {};
}

void Table::setIndexName(const QString& indexName) {
    if (!active() && !file()) {
        // Before the file is attached the name is only stored; openStorage validates it then.
        indexName_ = indexName;
        return;
    }
    if (!indexName.isEmpty()) {
        const auto all = indexes();
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const IndexDef& i) { return i.name.compare(indexName, Qt::CaseInsensitive) == 0; });
        if (it == all.end())
            throw Error(QStringLiteral("%1: index %2 not found").arg(name(), indexName), Error::Kind::NotFound);
        // Keeps the index's own spelling, so a request for "BYNAME" stores "byName".
        indexName_ = it->name;
    } else {
        indexName_.clear();
    }
    if (master_ && linkEnabled_) applyLink(); // the link may move between range and filter
    if (active()) {
        checkBrowseMode();
        resync(true);
    }
}

void Table::setRange(const QVariantList& from, const QVariantList& to) {
    const QStringList columns = indexColumns();
    // n is the longer of the two lists. For example, on an index (a,b), from {1} and to {1,5} give
    // n = 2 and are accepted, while three values would throw.
    const int n = int(std::max(from.size(), to.size()));
    if (columns.isEmpty() || n > columns.size())
        throw Error(QStringLiteral("%1: a range needs an active index with %2 columns").arg(name()).arg(n));
    if (active()) checkBrowseMode();
    range_.active = true;
    range_.columns = columns.mid(0, n);
    range_.from = from;
    range_.to = to;
    if (active()) resync(false);
}

void Table::cancelRange() {
    if (active()) checkBrowseMode();
    range_ = Range{};
    if (active()) resync(false);
}

void Table::setMaster(DataSet* master, const QStringList& masterFields, const QStringList& detailFields) {
    if (master_ && link_) master_->removeObserver(link_.get());
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    linkValues_.clear();
    masterEmpty_ = false;
    if (master_) {
        if (!link_) link_ = std::make_unique<MasterLink>(*this);
        master_->addObserver(link_.get());
    }
    if (active()) masterChanged(true);
}

void Table::setMasterLinkEnabled(bool enabled) {
    if (linkEnabled_ == enabled) return;
    linkEnabled_ = enabled;
    if (!enabled) {
        // Without its link the table shows every row, as a table without a master does.
        if (active()) checkBrowseMode();
        // A range on exactly the link columns, with no link filter active, is the link's own
        // range, so it goes with the link. A range the caller set on other columns stays.
        if (!linkFilter_.active && range_.active && range_.columns == detailFields_) range_ = Range{};
        linkFilter_ = Range{};
        masterEmpty_ = false;
        linkValues_.clear();
        if (active()) resync(false);
    } else if (active()) {
        masterChanged(true);
    }
}

QVariantList Table::masterValues() const {
    QVariantList values;
    for (const QString& f : masterFields_) values << master_->fieldByName(f).value();
    return values;
}

void Table::applyLink() {
    // A master that is closed, inserting or empty makes the detail show no rows, because viewShape
    // adds WHERE 0.
    masterEmpty_ = !master_->active() || master_->state() == State::Insert || master_->isEmpty();
    linkValues_ = masterEmpty_ ? QVariantList() : masterValues();
    const QStringList index = indexColumns();
    // The link is used as a range when the index starts with the detail fields, compared ignoring
    // case. On index (a,b,c), detail fields (a,b) match "a;b" and become the range; detail field
    // (b) becomes a filter instead.
    const bool asRange = index.mid(0, int(detailFields_.size())).join(u';').compare(detailFields_.join(u';'), Qt::CaseInsensitive) == 0;
    Range link;
    link.active = !masterEmpty_;
    link.columns = detailFields_;
    link.from = link.to = linkValues_;
    if (asRange) {
        linkFilter_ = Range{};
        range_ = link;
    } else {
        linkFilter_ = link;
    }
}

void Table::masterChanged(bool force) {
    if (!master_ || !linkEnabled_ || !active()) return;
    const bool empty = !master_->active() || master_->state() == State::Insert || master_->isEmpty();
    const QVariantList values = empty ? QVariantList() : masterValues();
    // Without force, nothing happens unless the emptiness or the link values changed, so a scroll
    // within equal link values does not resync.
    if (!force && empty == masterEmpty_ && values == linkValues_) return;
    checkBrowseMode();
    applyLink();
    resync(false);
    fireScroll();
}

QString Table::rangeSql(const Range& range, QVariantList& binds) const {
    if (!range.active) return {};
    QStringList cols;
    for (const QString& c : range.columns) cols << columnSql(c);
    const int n = int(cols.size());
    // Both ends are cut or padded to n values, padding with invalid QVariants.
    QVariantList lo = range.from.mid(0, n), hi = range.to.mid(0, n);
    while (lo.size() < n) lo << QVariant();
    while (hi.size() < n) hi << QVariant();
    // Equal ends give one equality per column, and a padded or null value gives IS NULL. Columns
    // (a,b) with from = to = {1} give "a = ? AND b IS NULL", binding 1.
    if (lo == hi) {
        QStringList parts;
        for (int i = 0; i < n; ++i) {
            if (lo[i].isValid()) {
                parts << cols[i] + QStringLiteral(" = ?");
                binds << lo[i];
            } else {
                parts << cols[i] + QStringLiteral(" IS NULL");
            }
        }
        return parts.join(QStringLiteral(" AND "));
    }
    // The same keys whichever end the caller named first (descending indexes list them high to low).
    bool swap = false;
    // The first column whose values differ decides the order. From {5} to {2} on column a swaps
    // the ends to bind 2 then 5.
    for (int i = 0; i < n; ++i) {
        const int c = compareValues(lo[i], hi[i]);
        if (c != 0) {
            swap = c > 0;
            break;
        }
    }
    if (swap) std::swap(lo, hi);
    // Two or more columns use row-value comparison: "(a,b) >= (?,?) AND (a,b) <= (?,?)", binding
    // lo's values and then hi's.
    const QString tuple = n == 1 ? cols[0] : u'(' + cols.join(u',') + u')';
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    const QString values = n == 1 ? QStringLiteral("?") : u'(' + marks.join(u',') + u')';
    binds << lo << hi;
    return QStringLiteral("%1 >= %2 AND %1 <= %2").arg(tuple, values);
}

std::optional<SqlDataSet::ViewShape> Table::viewShape() {
    ViewShape shape;
    // The master is empty or inserting, so no row matches.
    if (master_ && linkEnabled_ && masterEmpty_) shape.where << QStringLiteral("0");
    const QString range = rangeSql(range_, shape.binds);
    if (!range.isEmpty()) shape.where << range;
    const QString link = rangeSql(linkFilter_, shape.binds);
    if (!link.isEmpty()) shape.where << link;
    const QString filter = filterSql(shape.binds);
    if (!filter.isEmpty()) shape.where << filter;
    if (!indexName_.isEmpty()) {
        for (const IndexDef& idx : indexes()) {
            if (idx.name.compare(indexName_, Qt::CaseInsensitive) != 0) continue;
            // The rows are ordered by the active index's columns, in the direction the index is
            // stored.
            shape.descending = idx.descending;
            for (const QString& c : idx.columns) {
                columnSql(c); // names the column in the error when the table lacks it
                shape.order.push_back(fieldByName(c).index());
            }
        }
    }
    return shape;
}

void Table::initNewRecord(std::vector<QVariant>& values) {
    DataSet::initNewRecord(values);
    // New rows take the master's link values, but only while the link is enabled and the master
    // has a current row.
    if (!master_ || !linkEnabled_ || masterEmpty_ || !master_->active()) return;
    const QVariantList link = masterValues();
    for (int i = 0; i < detailFields_.size(); ++i) {
        Field& f = fieldByName(detailFields_[i]);
        // A detail field with no matching master field gets an invalid QVariant, coerced to the
        // field's type.
        values[size_t(f.index())] = f.coerce(link.value(i));
    }
}

void Table::emptyTable() {
    requireActive();
    checkBrowseMode();
    // beforeWrite is called before the DELETE runs. resync then shows the emptied table.
    file()->beforeWrite();
    file()->exec(QStringLiteral("DELETE FROM %1").arg(quote(baseTable())));
    resync(false);
}

} // namespace db
