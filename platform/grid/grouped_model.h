#pragma once
#include "grid_model.h"
#include "platform/db/filter.h"
#include "summary.h"
#include <QAbstractItemModel>
#include <functional>

namespace grid {

// The rows of a grid as a view shows them: the flat model's rows filtered, sorted and grouped
// in memory (group rows with their data rows and, when asked for, a group-footer row as
// children), with footer and group-footer summaries. In grid mode nothing is done in memory:
// sort and filter stay as marks that the owner hands to its query, and rows keep the data
// set's order.
class GroupedModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GroupedModel(GridModel* source, QObject* parent = nullptr);
    ~GroupedModel() override;

    GridModel* source() const { return source_; }

    void setGridMode(bool on);
    bool gridMode() const { return gridMode_; }
    void setCaseInsensitive(bool on); // sorting, grouping and filtering compare text ignoring case
    bool caseInsensitive() const { return caseInsensitive_; }

    // Column names (GridColumn::name).
    void setSort(const db::Sort& sort);
    const db::Sort& sort() const { return sort_; }
    void setGrouping(const QStringList& columns);
    const QStringList& grouping() const { return grouping_; }
    void setFilter(const db::Filter& filter); // in memory unless in grid mode
    const db::Filter& filter() const { return filter_; }

    void setFooterSummaries(std::vector<SummaryItem> items);
    const std::vector<SummaryItem>& footerSummaries() const { return footer_; }
    void setGroupSummaries(std::vector<SummaryItem> items);
    const std::vector<SummaryItem>& groupSummaries() const { return groupItems_; }
    void setGroupFooters(bool shown);
    bool groupFooters() const { return groupFooters_; }

    // Summary of all rows in view, or of one group (a group row's index).
    QVariant summaryValue(const SummaryItem& item, const QModelIndex& group = {}) const;
    QString summaryText(const SummaryItem& item, const QVariant& value) const;
    // The texts of a footer (group invalid) or a group footer per column: the summaries of that
    // column joined by a blank; empty for columns without one.
    QString footerText(int column, const QModelIndex& group = {}) const;

    // Mapping between the flat model's rows and this model's indexes.
    QModelIndex indexOfRow(int sourceRow, int column = 0) const;
    int sourceRow(const QModelIndex& index) const; // -1 for group and footer rows
    RowKind rowKind(const QModelIndex& index) const;
    // The flat rows in screen order (every group expanded); filtered rows are not in it.
    const std::vector<int>& rowsInOrder() const { return order_; }
    // A stable key of a group row (its values from the outermost group down), for keeping
    // groups expanded across rebuilds.
    QString groupKey(const QModelIndex& index) const;

    // Every row in screen order with every group expanded: group rows, data rows and (when
    // shown) group footers.
    void forEachRow(const std::function<void(const QModelIndex& row)>& visit) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Summaries may have changed (after any data change).
    void summariesChanged();

private:
    struct Node {
        RowKind kind = RowKind::Data;
        int parent = -1;    // node index; -1 top level
        int row = 0;        // row within the parent
        int sourceRow = -1; // data rows
        int level = 0;
        int groupColumn = -1; // group rows
        QVariant groupValue;
        int first = 0, last = 0; // group rows: their data rows are order_[first, last)
        std::vector<int> children;
    };
    void rebuild();
    void sourceReset();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    int nodeOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }
    const std::vector<int>& childrenOf(int node) const {
        return node < 0 ? top_ : nodes_[size_t(node)].children;
    }
    std::vector<int> columnIndexes(const QStringList& names) const;
    QVariant summaryOver(const SummaryItem& item, int first, int last) const;
    // Reads the columns not cached yet, all in one read of the source.
    void cacheColumns(const std::vector<int>& columns) const;
    const std::vector<QVariant>& columnData(int column) const;
    void computeSummaries() const;
    // Each summary item's column in the source, looked up once for footer paints of many columns.
    const std::vector<int>& itemColumns(const std::vector<SummaryItem>& items) const;
    // The node whose rows a summary covers (a group row, or the group of a group footer); -1 all rows.
    int summaryNode(const QModelIndex& group) const;

    GridModel* source_;
    bool gridMode_ = false;
    bool caseInsensitive_ = false;
    db::Sort sort_;
    QStringList grouping_;
    db::Filter filter_;
    std::vector<SummaryItem> footer_;
    std::vector<SummaryItem> groupItems_;
    bool groupFooters_ = false;

    std::vector<Node> nodes_;
    std::vector<int> top_;
    std::vector<int> order_;     // flat rows in view order
    std::vector<int> nodeOfRow_; // flat row -> node, -1 when filtered out
    // The values of the flat rows by column, for the rows cacheKey_ names: kept across rebuilds
    // that leave the rows as they were, patched where a row changes.
    mutable QHash<int, std::vector<QVariant>> columnCache_;
    GridModel::RowsKey cacheKey_;
    // Every footer item's summary and every group item's summary of every group row (by node),
    // computed together in one pass on first use, kept until the rows or the groups change.
    mutable bool itemColumnsValid_ = false;
    mutable std::vector<int> footerColumns_, groupColumns_;
    void invalidateSummaries() const;
    mutable bool summariesValid_ = false;
    mutable std::vector<bool> footerKnown_; // footer items worked out while the rest are not
    mutable std::vector<QVariant> footerValues_;
    mutable std::vector<std::vector<QVariant>> groupValues_;
};

} // namespace grid
