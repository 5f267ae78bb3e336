/*
 * Presents a GridModel's rows as a tree that is filtered, sorted and grouped, with optional group
 * footer rows, and works out footer and per-group summaries over that tree. Each setter stores its
 * setting and, where the rows change, calls sourceReset, which wraps rebuild() in a model reset.
 * rebuild turns the source rows into order_, the shown source rows in display order, and nodes_,
 * one flat vector of group, data and footer nodes linked by parent index. Each model index carries
 * its node's position in nodes_ as its internal id. Column values are fetched from the source in
 * bulk into columnCache_ and kept while the source's rowsKey stays the same. Summaries are
 * computed lazily and dropped whenever rows, values or layout change.
 */
#include "grouped_model.h"
#include "platform/db/error.h"
#include "platform/ui/formats.h"

#include <array>

namespace grid {

GroupedModel::GroupedModel(GridModel* source, QObject* parent) : QAbstractItemModel(parent), source_(source) {
    connect(source_, &QAbstractItemModel::modelReset, this, &GroupedModel::sourceReset);
    connect(source_, &QAbstractItemModel::dataChanged, this, &GroupedModel::sourceDataChanged);
    // Columns map one to one onto the source's columns, so header changes pass straight through.
    connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    // The tree is built before any view is attached, so no reset is signalled here.
    rebuild();
}

GroupedModel::~GroupedModel() = default;

void GroupedModel::sourceReset() {
    beginResetModel();
    rebuild();
    endResetModel();
    // This is emitted after the reset, so listeners read summaries from the new tree.
    emit summariesChanged();
}

void GroupedModel::setGridMode(bool on) {
    if (gridMode_ == on) return;
    gridMode_ = on;
    sourceReset();
}

void GroupedModel::setCaseInsensitive(bool on) {
    if (caseInsensitive_ == on) return;
    caseInsensitive_ = on;
    sourceReset();
}

void GroupedModel::setSort(const db::Sort& sort) {
    sort_ = sort;
    // In grid mode rebuild ignores the sort and the filter, so storing them is enough. They take
    // effect when grid mode is turned off, because setGridMode rebuilds.
    if (!gridMode_) sourceReset();
}

void GroupedModel::setGrouping(const QStringList& columns) {
    grouping_ = columns;
    sourceReset();
}

void GroupedModel::setFilter(const db::Filter& filter) {
    // Every condition, including those in nested groups, must name a source column. The check runs
    // before anything is stored, so a thrown db::Error leaves the old filter in place.
    std::function<void(const db::Filter&)> check = [&](const db::Filter& f) {
        for (const db::Condition& c : f.conditions)
            if (source_->columnIndex(c.column) < 0)
                throw db::Error(QStringLiteral("The grid has no column %1").arg(c.column));
        for (const db::Filter& g : f.groups)
            check(g);
    };
    check(filter);
    filter_ = filter;
    if (!gridMode_) sourceReset();
}

void GroupedModel::setFooterSummaries(std::vector<SummaryItem> items) {
    footer_ = std::move(items);
    invalidateSummaries();
    // The mapping from items to columns is worked out again on next use.
    itemColumnsValid_ = false;
    emit summariesChanged();
}

void GroupedModel::setGroupSummaries(std::vector<SummaryItem> items) {
    groupItems_ = std::move(items);
    invalidateSummaries();
    itemColumnsValid_ = false;
    // Group footer rows exist only when there are group items, so while footers are shown the tree
    // must be rebuilt.
    if (groupFooters_) sourceReset();
}

void GroupedModel::setGroupFooters(bool shown) {
    if (groupFooters_ == shown) return;
    groupFooters_ = shown;
    sourceReset();
}

std::vector<int> GroupedModel::columnIndexes(const QStringList& names) const {
    std::vector<int> out;
    // Unknown names are dropped, so a grouping may name columns the source no longer has.
    for (const QString& n : names)
        if (const int c = source_->columnIndex(n); c >= 0) out.push_back(c);
    return out;
}

void GroupedModel::cacheColumns(const std::vector<int>& columns) const {
    std::vector<int> missing;
    // Only columns not yet cached are fetched, each once even if listed twice, all in one
    // columnValues call.
    for (int c : columns)
        if (!columnCache_.contains(c) && std::find(missing.begin(), missing.end(), c) == missing.end())
            missing.push_back(c);
    if (missing.empty()) return;
    // values[k] is taken as the column for missing[k].
    std::vector<std::vector<QVariant>> values = source_->columnValues(missing);
    for (size_t k = 0; k < missing.size(); ++k)
        columnCache_.insert(missing[k], std::move(values[k]));
}

const std::vector<QVariant>& GroupedModel::columnData(int column) const {
    cacheColumns({column});
    // The first call for a column fetches it; later calls read the cache.
    return *columnCache_.constFind(column);
}

namespace {

// Where each node stands: the same shape over the same rows gives the same summaries.
std::vector<std::array<int, 4>> shapeOf(const auto& nodes) {
    std::vector<std::array<int, 4>> shape;
    shape.reserve(nodes.size());
    for (const auto& n : nodes)
        shape.push_back({int(n.kind), n.parent, n.first, n.last});
    // For example, a top-level group over order_ positions 0 to 5 gives {kind, -1, 0, 5}.
    return shape;
}

void filterColumns(const db::Filter& filter, const GridModel& source, std::vector<int>& out) {
    // This collects the column of every condition, nested groups included, so that rebuild can
    // prefetch them in one read.
    for (const db::Condition& c : filter.conditions)
        out.push_back(source.columnIndex(c.column));
    for (const db::Filter& g : filter.groups)
        filterColumns(g, source, out);
}

} // namespace

void GroupedModel::rebuild() {
    itemColumnsValid_ = false; // the source's columns may have changed
    // What was read stays while the rows are the same rows with the same values.
    const GridModel::RowsKey key = source_->rowsKey();
    // Cached values are reused only when both keys are valid and equal.
    const bool sameRows = key.valid && cacheKey_.valid && key == cacheKey_;
    if (!sameRows) columnCache_.clear();
    cacheKey_ = key;
    // The old order and shape are kept so that the end of rebuild can tell whether cached
    // summaries still fit the new tree.
    const std::vector<int> oldOrder = std::move(order_);
    const auto oldShape = shapeOf(nodes_);

    nodes_.clear();
    top_.clear();
    order_.clear();
    const int n = source_->rowCount();
    const int insertRow = source_->insertRow();
    // -1 marks a source row hidden by the filter; build fills in the node of each shown row.
    nodeOfRow_.assign(size_t(n), -1);

    // Grid mode shows the source rows flat, unfiltered and in source order: there are no groups,
    // no filter and no sort keys.
    std::vector<int> groups = gridMode_ ? std::vector<int>{} : columnIndexes(grouping_);
    // Every column the filter, the groups and the sort read, in one read.
    if (!gridMode_) {
        std::vector<int> keyColumns = groups;
        filterColumns(filter_, *source_, keyColumns);
        for (const db::SortKey& k : sort_)
            keyColumns.push_back(source_->columnIndex(k.column));
        cacheColumns(keyColumns);
    }
    order_.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        // The insert row skips the filter, so a row being entered stays visible.
        if (!gridMode_ && !filter_.isEmpty() && r != insertRow) {
            auto valueOf = [&](const QString& column) {
                return columnData(source_->columnIndex(column))[size_t(r)];
            };
            if (!db::evaluate(filter_, valueOf)) continue;
        }
        order_.push_back(r);
    }

    // Sort keys: the grouping columns first (in their own sort direction), then the sorted columns.
    struct Key {
        int column;
        bool descending;
    };
    std::vector<Key> keys;
    // A grouping column takes its direction from a sort key on the same column, and is ascending
    // if there is none.
    auto descendingOf = [&](int column) {
        for (const db::SortKey& k : sort_)
            if (source_->columnIndex(k.column) == column) return k.descending;
        return false;
    };
    for (int g : groups)
        keys.push_back({g, descendingOf(g)});
    if (!gridMode_)
        for (const db::SortKey& k : sort_) {
            const int c = source_->columnIndex(k.column);
            // Sort keys on grouping columns are already in keys, and unknown columns are skipped.
            if (c >= 0 && std::find(groups.begin(), groups.end(), c) == groups.end())
                keys.push_back({c, k.descending});
        }
    if (!keys.empty()) {
        std::vector<const std::vector<QVariant>*> values;
        for (const Key& k : keys)
            values.push_back(&columnData(k.column));
        // When the insert row is last it is left out of the sort, so it stays at the bottom.
        const auto end = !order_.empty() && order_.back() == insertRow ? order_.end() - 1 : order_.end();
        // stable_sort keeps tied rows in source order. Example with keys Region ascending and
        // Amount descending: every A row comes before every B row, and within A the larger amounts
        // come first.
        std::stable_sort(order_.begin(), end, [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const int c =
                    db::compareValues((*values[k])[size_t(a)], (*values[k])[size_t(b)], caseInsensitive_);
                if (c != 0) return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // Appends the node to nodes_ and to its parent's children (top_ for -1). Its row is its
    // position among its siblings, which index() and parent() use.
    auto addNode = [&](Node node, int parent) {
        const int id = int(nodes_.size());
        std::vector<int>& siblings = parent < 0 ? top_ : nodes_[size_t(parent)].children;
        node.parent = parent;
        node.row = int(siblings.size());
        siblings.push_back(id);
        nodes_.push_back(std::move(node));
        return id;
    };
    // Splits order_[first, last) into runs of equal values in groups[level]. Rows are sorted by
    // the grouping columns first, so equal values are adjacent. Below the last level, each row
    // becomes a data node.
    std::function<void(int, int, int, int)> build = [&](size_t level, int first, int last, int parent) {
        if (level >= groups.size()) {
            for (int i = first; i < last; ++i) {
                Node d;
                d.sourceRow = order_[size_t(i)];
                d.level = int(level);
                // nodeOfRow_ lets sourceDataChanged and indexOfRow go from a source row to its
                // node.
                nodeOfRow_[size_t(d.sourceRow)] = addNode(std::move(d), parent);
            }
            return;
        }
        const int column = groups[level];
        const std::vector<QVariant>& values = columnData(column);
        int start = first;
        while (start < last) {
            const QVariant& value = values[size_t(order_[size_t(start)])];
            int end = start + 1;
            // With values A, A, B at positions 0 to 2, this gives the groups [0,2) and [2,3).
            while (end < last &&
                   db::compareValues(values[size_t(order_[size_t(end)])], value, caseInsensitive_) == 0)
                ++end;
            Node g;
            g.kind = RowKind::Group;
            g.level = int(level);
            g.groupColumn = column;
            g.groupValue = value;
            g.first = start;
            g.last = end;
            const int id = addNode(std::move(g), parent);
            build(level + 1, start, end, id);
            // The footer is added after the group's rows, so it is the group's last child, one
            // level deeper, covering the same rows.
            if (groupFooters_ && !groupItems_.empty()) {
                Node f;
                f.kind = RowKind::GroupFooter;
                f.level = int(level) + 1;
                f.first = start;
                f.last = end;
                addNode(std::move(f), id);
            }
            start = end;
        }
    };
    nodes_.reserve(order_.size() + 16);
    build(0, 0, int(order_.size()), -1);
    // Summaries are kept only when the rows, their order and the tree shape are all unchanged.
    if (!sameRows || order_ != oldOrder || shapeOf(nodes_) != oldShape) invalidateSummaries();
}

void GroupedModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    // The changed rows are read again; a change of many rows starts afresh.
    if (bottomRight.row() - topLeft.row() > 64) {
        // When more than 64 rows change, the whole cache is dropped and cacheKey_ is reset, so the
        // next rebuild cannot reuse it. Smaller changes refetch each changed value in every cached
        // column.
        columnCache_.clear();
        cacheKey_ = {};
    } else {
        for (auto it = columnCache_.begin(); it != columnCache_.end(); ++it)
            for (int r = topLeft.row(); r <= bottomRight.row() && r < int(it->size()); ++r)
                (*it)[size_t(r)] = source_->value(r, it.key());
    }
    invalidateSummaries();
    // A large change sends one signal spanning the top-level rows instead of one signal for each
    // row.
    if (bottomRight.row() - topLeft.row() > 64) {
        if (!top_.empty())
            emit dataChanged(index(0, topLeft.column()), index(int(top_.size()) - 1, bottomRight.column()),
                             roles);
    } else {
        // Rows hidden by the filter have no node and are skipped. Each shown row is signalled at
        // its own position under its parent.
        for (int r = topLeft.row(); r <= bottomRight.row() && r < int(nodeOfRow_.size()); ++r) {
            const int node = nodeOfRow_[size_t(r)];
            if (node < 0) continue;
            const int row = nodes_[size_t(node)].row;
            emit dataChanged(createIndex(row, topLeft.column(), quintptr(node)),
                             createIndex(row, bottomRight.column(), quintptr(node)), roles);
        }
    }
    emit summariesChanged();
}

QVariant GroupedModel::summaryOver(const SummaryItem& item, int first, int last) const {
    // Sums the item over order_ positions [first, last); this serves items in neither cached list.
    // An unknown column gives a null result.
    const int column = source_->columnIndex(item.column);
    if (column < 0) return {};
    const std::vector<QVariant>& all = columnData(column);
    SummaryAccumulator summary(item.kind);
    for (int i = first; i < last; ++i)
        summary.add(all[size_t(order_[size_t(i)])]);
    return summary.result();
}

// Both column lists are built together. Which one is returned depends on the address passed:
// footer_ gives the footer list, any other vector gives the group list.
const std::vector<int>& GroupedModel::itemColumns(const std::vector<SummaryItem>& items) const {
    if (!itemColumnsValid_) {
        auto columnsOf = [&](const std::vector<SummaryItem>& of) {
            std::vector<int> columns;
            for (const SummaryItem& item : of)
                columns.push_back(source_->columnIndex(item.column));
            return columns;
        };
        footerColumns_ = columnsOf(footer_);
        groupColumns_ = columnsOf(groupItems_);
        itemColumnsValid_ = true;
    }
    return &items == &footer_ ? footerColumns_ : groupColumns_;
}

// This is const so that lazy readers can drop their own results. Emptying footerKnown_ makes the
// footer's piecemeal values be computed again.
void GroupedModel::invalidateSummaries() const {
    summariesValid_ = false;
    footerKnown_.clear();
}

void GroupedModel::computeSummaries() const {
    if (summariesValid_) return;
    const std::vector<int>& footerColumns = itemColumns(footer_);
    const std::vector<int>& groupColumns = itemColumns(groupItems_);
    std::vector<int> all = footerColumns;
    all.insert(all.end(), groupColumns.begin(), groupColumns.end());
    // Unknown columns (-1) are not fetched; valuesOf maps them to null, and add skips them.
    all.erase(std::remove(all.begin(), all.end(), -1), all.end());
    cacheColumns(all);
    auto valuesOf = [&](const std::vector<int>& columns) {
        std::vector<const std::vector<QVariant>*> values;
        for (int c : columns)
            values.push_back(c < 0 ? nullptr : &*columnCache_.constFind(c));
        return values;
    };
    const auto footerValues = valuesOf(footerColumns);
    const auto groupValues = valuesOf(groupColumns);
    auto accumulators = [](const std::vector<SummaryItem>& items) {
        std::vector<SummaryAccumulator> out;
        for (const SummaryItem& item : items)
            out.emplace_back(item.kind);
        return out;
    };
    auto add = [](std::vector<SummaryAccumulator>& to,
                  const std::vector<const std::vector<QVariant>*>& values, int row) {
        for (size_t k = 0; k < to.size(); ++k)
            if (values[k]) to[k].add((*values[k])[size_t(row)]);
    };

    // One pass over the rows in view: each row counts in the footer and in every group around it.
    std::vector<SummaryAccumulator> footer = accumulators(footer_);
    // Accumulators are indexed by node id, and only group nodes get any.
    std::vector<std::vector<SummaryAccumulator>> groups(nodes_.size());
    const bool grouped = !groupItems_.empty() && !nodes_.empty();
    if (grouped)
        for (size_t id = 0; id < nodes_.size(); ++id)
            if (nodes_[id].kind == RowKind::Group) groups[id] = accumulators(groupItems_);
    for (int row : order_) {
        add(footer, footerValues, row);
        if (!grouped) continue;
        // Walks from the row's data node up through every enclosing group. Example: a row under
        // Region=A and City=X adds to the City=X group and then to the Region=A group.
        for (int id = nodes_[size_t(nodeOfRow_[size_t(row)])].parent; id >= 0; id = nodes_[size_t(id)].parent)
            add(groups[size_t(id)], groupValues, row);
    }
    auto results = [](const std::vector<SummaryAccumulator>& from) {
        std::vector<QVariant> out;
        out.reserve(from.size());
        for (const SummaryAccumulator& a : from)
            out.push_back(a.result());
        return out;
    };
    footerValues_ = results(footer);
    groupValues_.assign(nodes_.size(), {});
    for (size_t id = 0; id < groups.size(); ++id)
        groupValues_[id] = results(groups[id]);
    summariesValid_ = true;
}

int GroupedModel::summaryNode(const QModelIndex& group) const {
    int node = nodeOf(group);
    if (node < 0) return -1;
    // A group footer reports its parent group's summaries. Any other node that is not a group
    // gives -1, which means the grand footer.
    if (nodes_[size_t(node)].kind == RowKind::GroupFooter) node = nodes_[size_t(node)].parent;
    return node >= 0 && nodes_[size_t(node)].kind == RowKind::Group ? node : -1;
}

QVariant GroupedModel::summaryValue(const SummaryItem& item, const QModelIndex& group) const {
    const int node = summaryNode(group);
    const std::vector<SummaryItem>& items = node >= 0 ? groupItems_ : footer_;
    // The window's own items come from the cache; any other item is summed on the spot.
    int at = -1;
    // std::less gives a total order on pointers, so it is well defined to test whether item lies
    // inside the storage of items.
    const std::less<const SummaryItem*> before;
    if (!items.empty() && !before(&item, items.data()) && before(&item, items.data() + items.size()))
        at = int(&item - items.data());
    // Failing that, an item of the same kind on the same column, in any letter case, counts as the
    // same item.
    for (size_t i = 0; i < items.size() && at < 0; ++i)
        if (items[i].kind == item.kind && items[i].column.compare(item.column, Qt::CaseInsensitive) == 0)
            at = int(i);
    // An item found in neither list is summed on the spot over the group's rows or over all rows.
    if (at < 0)
        return node >= 0 ? summaryOver(item, nodes_[size_t(node)].first, nodes_[size_t(node)].last)
                         : summaryOver(item, 0, int(order_.size()));
    // While the full summaries are stale, the grand footer works out only the item asked for
    // instead of running the whole pass.
    if (node < 0 && !summariesValid_) {
        // The footer works out the items it is asked for (the columns in sight), each once.
        if (footerKnown_.size() != footer_.size()) {
            // The known-flags are sized here after invalidateSummaries has emptied them.
            footerKnown_.assign(footer_.size(), false);
            footerValues_.assign(footer_.size(), QVariant());
        }
        if (!footerKnown_[size_t(at)]) {
            footerValues_[size_t(at)] = summaryOver(footer_[size_t(at)], 0, int(order_.size()));
            footerKnown_[size_t(at)] = true;
        }
        return footerValues_[size_t(at)];
    }
    computeSummaries();
    return node >= 0 ? groupValues_[size_t(node)][size_t(at)] : footerValues_[size_t(at)];
}

QString GroupedModel::summaryText(const SummaryItem& item, const QVariant& value) const {
    if (value.isNull()) return {};
    // A format applies only to double or int results. Count results are shown as plain text, and
    // all others use the column's own formatting.
    if (!item.format.isEmpty() && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int))
        return pelmo::ui::Formats::number(value.toDouble(), item.format);
    if (item.kind == SummaryKind::Count) return value.toString();
    return source_->formatValue(source_->columnIndex(item.column), value);
}

QString GroupedModel::footerText(int column, const QModelIndex& group) const {
    // An invalid group index means the grand footer.
    const std::vector<SummaryItem>& items = group.isValid() ? groupItems_ : footer_;
    const std::vector<int>& columns = itemColumns(items);
    // Several items on one column are joined with spaces, for example a sum and a count.
    QStringList texts;
    for (size_t i = 0; i < items.size(); ++i)
        if (columns[i] == column) texts << summaryText(items[i], summaryValue(items[i], group));
    return texts.join(u' ');
}

QModelIndex GroupedModel::indexOfRow(int sourceRow, int column) const {
    if (sourceRow < 0 || sourceRow >= int(nodeOfRow_.size())) return {};
    const int node = nodeOfRow_[size_t(sourceRow)];
    // A row hidden by the filter has no node and gives an invalid index.
    return node < 0 ? QModelIndex() : createIndex(nodes_[size_t(node)].row, column, quintptr(node));
}

int GroupedModel::sourceRow(const QModelIndex& index) const {
    const int node = nodeOf(index);
    return node < 0 ? -1 : nodes_[size_t(node)].sourceRow;
}

RowKind GroupedModel::rowKind(const QModelIndex& index) const {
    const int node = nodeOf(index);
    return node < 0 ? RowKind::Data : nodes_[size_t(node)].kind;
}

QString GroupedModel::groupKey(const QModelIndex& index) const {
    QStringList parts;
    for (int node = nodeOf(index); node >= 0; node = nodes_[size_t(node)].parent)
        parts.prepend(nodes_[size_t(node)].groupValue.toString());
    // Values run from the outermost group inward, joined by the 0x1F separator, so values that
    // contain spaces or commas stay distinct.
    return parts.join(QChar(0x1F));
}

void GroupedModel::forEachRow(const std::function<void(const QModelIndex&)>& visit) const {
    // This walks depth-first in pre-order, so a group comes before its rows and its footer after
    // them, the same as display order.
    std::function<void(int)> walk = [&](int parent) {
        for (int node : childrenOf(parent)) {
            visit(createIndex(nodes_[size_t(node)].row, 0, quintptr(node)));
            walk(node);
        }
    };
    walk(-1);
}

QModelIndex GroupedModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 has children, as in a tree view.
    if (parent.isValid() && parent.column() != 0) return {};
    const std::vector<int>& children = childrenOf(nodeOf(parent));
    if (row < 0 || row >= int(children.size()) || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex GroupedModel::parent(const QModelIndex& child) const {
    const int node = nodeOf(child);
    if (node < 0) return {};
    const int p = nodes_[size_t(node)].parent;
    return p < 0 ? QModelIndex() : createIndex(nodes_[size_t(p)].row, 0, quintptr(p));
}

int GroupedModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int GroupedModel::columnCount(const QModelIndex&) const {
    return source_->columnCount();
}

bool GroupedModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant GroupedModel::data(const QModelIndex& index, int role) const {
    const int id = nodeOf(index);
    if (id < 0) return {};
    const Node& node = nodes_[size_t(id)];
    if (role == RowKindRole) return int(node.kind);
    if (role == LevelRole) return node.level;
    switch (node.kind) {
    case RowKind::Data:
        return source_->data(source_->index(node.sourceRow, index.column()), role);
    case RowKind::Group:
        if (role == ValueRole) return node.groupValue;
        // A group row shows "header : value" in column 0 only, for example "Region : North".
        if (role == Qt::DisplayRole && index.column() == 0)
            return source_->headerData(node.groupColumn, Qt::Horizontal).toString() + QStringLiteral(" : ") +
                   source_->formatValue(node.groupColumn, node.groupValue);
        return {};
    case RowKind::GroupFooter:
        // A footer row shows the summaries of the group that contains it.
        if (role == Qt::DisplayRole) return footerText(index.column(), parent(index));
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

bool GroupedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = sourceRow(index);
    // Edits go through to the source only for nodes that have a source row.
    return row >= 0 && source_->setData(source_->index(row, index.column()), value, role);
}

Qt::ItemFlags GroupedModel::flags(const QModelIndex& index) const {
    const int row = sourceRow(index);
    if (row >= 0) return source_->flags(source_->index(row, index.column()));
    // Other valid indexes get only ItemIsEnabled.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant GroupedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return source_->headerData(section, orientation, role);
}

} // namespace grid
