// GridView: its rows as the user orders, groups, filters, sums, selects and edits them.
#include "grid_view.h"
#include "band_header.h"
#include "filter_box.h"
#include "filter_builder.h"
#include "footer_bar.h"
#include "grid_delegate.h"
#include "grid_header.h"
#include "grid_model.h"
#include "grid_tree.h"
#include "group_by_box.h"
#include "grouped_model.h"
#include "model_export.h"
#include "navigator.h"
#include "picture_cache.h"
#include "row_indicator.h"
#include "platform/db/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <optional>

namespace grid {

// ---- Sorting, grouping, filtering ----

db::Sort GridView::sort() const {
    // The sort lives in the grouped model; the view keeps no copy of it.
    return rows_->sort();
}

QString GridView::fieldNameOf(const QString& column) const {
    // A name that is not a column passes through unchanged.
    const int c = columnIndex(column);
    return c < 0 ? column : model_->column(c).fieldName;
}

// The filter is handled recursively through nested groups. It arrives by value and the renamed
// copy is returned.
db::Filter GridView::withFieldNames(db::Filter filter) const {
    for (db::Condition& c : filter.conditions)
        c.column = fieldNameOf(c.column);
    for (db::Filter& g : filter.groups)
        g = withFieldNames(g);
    return filter;
}

void GridView::setSortKeys(const db::Sort& sort, bool tell) {
    // The headers are widened and repainted, whether or not the owner is told. The signal carries
    // field names: a column "Cust" with field "CUSTOMER_ID" becomes the key "CUSTOMER_ID".
    rows_->setSort(sort);
    for (GridHeader* header : {header_, frozenHeader_}) {
        header->widenForCaptions();
        header->viewport()->update();
    }
    groupBox_->update();
    if (!tell) return;
    db::Sort byField = sort;
    for (db::SortKey& k : byField)
        k.column = fieldNameOf(k.column);
    emit sortingChanged(byField);
}

void GridView::setSort(const db::Sort& sort) {
    setSortKeys(sort, true);
}

void GridView::headerClicked(int logical) {
    // A logical index below 0 is a click outside any section.
    if (!sortingAllowed_ || logical < 0 || !model_->column(logical).sortable) return;
    const QString name = model_->column(logical).name;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    db::Sort sort = rows_->sort();
    auto it = std::find_if(sort.begin(), sort.end(), [&](const db::SortKey& k) {
        return k.column.compare(name, Qt::CaseInsensitive) == 0;
    });
    // Ctrl removes the column from the sort. Shift adds it ascending or flips its direction. A
    // plain click sorts by this column alone after the grouping columns. For example, with
    // grouping [Region] and sort [Region ascending, Name ascending], clicking Name gives [Region
    // ascending, Name descending], and clicking Date gives [Region ascending, Date ascending].
    if (mods & Qt::ControlModifier) {
        if (it != sort.end()) sort.erase(it); // Ctrl-click takes the column out of the order
    } else if (mods & Qt::ShiftModifier) {
        if (it != sort.end())
            it->descending = !it->descending;
        else
            sort.push_back({name, false});
    } else {
        // Descending only when the column is already sorted ascending; a new or descending column
        // becomes ascending.
        const bool descending = it != sort.end() && !it->descending;
        // Grouping columns keep their place at the front of the order.
        db::Sort kept;
        for (const db::SortKey& k : sort)
            if (grouping().contains(k.column, Qt::CaseInsensitive) &&
                k.column.compare(name, Qt::CaseInsensitive) != 0)
                kept.push_back(k);
        kept.push_back({name, descending});
        sort = kept;
    }
    setSort(sort);
}

QStringList GridView::grouping() const {
    return rows_->grouping();
}

void GridView::setGrouping(const QStringList& columns) {
    // A non-empty grouping is dropped silently here, with no groupingChanged. An empty one is
    // still applied.
    if (gridMode() && !columns.isEmpty()) return; // the query's rows are not grouped
    rows_->setGrouping(columns);
    groupBox_->update();
    emit groupingChanged();
}

void GridView::afterRowsReset() {
    const bool grouped = !rows_->grouping().isEmpty();
    // Expand markers show only while rows are grouped.
    tree_->setRootIsDecorated(grouped);
    frozen_->setRootIsDecorated(grouped);
    // expanded_ changes only through expandAll and collapseAll here, so a rebuild reopens the
    // groups opened by expandAll. Both trees are expanded, so the fixed band stays level with the
    // rows.
    if (grouped) {
        // Groups open as they were before the rebuild.
        rows_->forEachRow([&](const QModelIndex& row) {
            if (rows_->rowKind(row) != RowKind::Group) return;
            if (expanded_.contains(rows_->groupKey(row))) {
                tree_->expand(row);
                frozen_->expand(row);
            }
        });
    }
    // The rebuild may have moved the rows, so the current cell is set again from the model's
    // current row.
    syncCurrentFromModel(model_->currentRow());
    filterBox_->refresh();
    updateFrozen();
    emit selectionChanged();
}

void GridView::expandAll() {
    // The keys of every group are recorded, so that a later rebuild reopens them.
    rows_->forEachRow([&](const QModelIndex& row) {
        if (rows_->rowKind(row) == RowKind::Group) expanded_.insert(rows_->groupKey(row));
    });
    tree_->expandAll();
    frozen_->expandAll();
}

void GridView::collapseAll() {
    // The keys are cleared, so a rebuild leaves every group closed.
    expanded_.clear();
    tree_->collapseAll();
    frozen_->collapseAll();
}

void GridView::setFilter(const db::Filter& filter, bool active) {
    filter_ = filter;
    filterActive_ = active;
    // The owner is always told, even when the filter is set inactive.
    applyFilter(true);
}

void GridView::applyFilter(bool tell) {
    try {
        // An inactive or empty filter gives the rows no filter, while filter_ is kept for later. A
        // refused filter is reported and dropped, and the owner is then sent the empty filter.
        rows_->setFilter(filterActive() ? filter_ : db::Filter{});
    } catch (const db::Error& e) {
        reportError(e.message());
        filter_ = {};
        rows_->setFilter({});
    }
    filterBox_->refresh();
    if (tell) emit filterChanged(withFieldNames(filter_), filterActive_);
}

void GridView::showFilterBuilder() {
    // The checks run in this order: allowed, then the owner's check, then the modal builder.
    // Cancelling leaves the filter unchanged, and accepting always makes the filter active.
    if (!filteringAllowed_) return;
    if (beforeFilterDialog && !beforeFilterDialog()) return;
    FilterBuilder builder(*model_, filterOperators_, filterFolder_, this);
    builder.setFilter(filter_);
    if (builder.exec() == QDialog::Accepted) setFilter(builder.filter(), true);
}

QAction* GridView::filterBuilderAction() {
    // The action is made once, as a child of the view. Its enabled state then follows
    // setFilteringAllowed.
    if (!filterBuilderAction_) {
        filterBuilderAction_ = new QAction(QStringLiteral("Filter Builder..."), this);
        filterBuilderAction_->setObjectName(QStringLiteral("FilterBuilder1"));
        filterBuilderAction_->setEnabled(filteringAllowed_);
        // The owner's check before the builder may refuse with an error (a folder it cannot make).
        connect(filterBuilderAction_, &QAction::triggered, this,
                pelmo::ui::guarded(this, &GridView::showFilterBuilder));
    }
    return filterBuilderAction_;
}

void GridView::setFilteringAllowed(bool allowed) {
    filteringAllowed_ = allowed;
    if (filterBuilderAction_) filterBuilderAction_->setEnabled(allowed);
}

void GridView::showColumnChooser() {
    // Only columns that allow the chooser are listed, each holding its logical index under
    // UserRole. Every check change applies at once through setColumnVisible, so the dialog needs
    // only Close.
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Customize"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (!model_->column(c).chooserAllowed) continue;
        auto* item = new QListWidgetItem(model_->headerData(c, Qt::Horizontal).toString(), list);
        item->setData(Qt::UserRole, c);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(header_->isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        setColumnVisible(model_->column(item->data(Qt::UserRole).toInt()).name,
                         item->checkState() == Qt::Checked);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.exec();
}

void GridView::showHeaderMenu(const QPoint& globalPos, int logical) {
    QMenu menu(this);
    // A logical index of -1 is the header area beyond the columns. There the column entries are
    // disabled rather than left out, so every entry keeps its position.
    const bool onColumn = logical >= 0;
    const QString name = onColumn ? model_->column(logical).name : QString();
    const bool sortable = onColumn && sortingAllowed_ && model_->column(logical).sortable;
    const bool groupable = onColumn && groupingAllowed_ && !gridMode() && model_->column(logical).groupable;
    // The same rule as a plain header click, with a fixed direction: the grouping keys stay in
    // front.
    auto sortBy = [this, name](bool descending) {
        db::Sort kept;
        for (const db::SortKey& k : sort())
            if (grouping().contains(k.column, Qt::CaseInsensitive) &&
                k.column.compare(name, Qt::CaseInsensitive) != 0)
                kept.push_back(k);
        kept.push_back({name, descending});
        setSort(kept);
    };
    // Entries in a fixed order: windows hide some by position (4 to 9: grouping and footers).
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    // addEntries fills these pointers. The check items' lambdas read them while menu.exec runs,
    // while this frame still lives.
    QAction *ascending = nullptr, *descending = nullptr, *clearSort = nullptr, *groupByField = nullptr;
    QAction *box = nullptr, *footer = nullptr, *groupFooters = nullptr, *removeColumn = nullptr,
            *fit = nullptr;
    pelmo::ui::addEntries(
        this, &menu,
        {command(
             {}, QStringLiteral("Sort Ascending"), [sortBy] { sortBy(false); }, &ascending),
         command(
             {}, QStringLiteral("Sort Descending"), [sortBy] { sortBy(true); }, &descending),
         command(
             {}, QStringLiteral("Clear Sorting"),
             [this, name] {
                 db::Sort s = sort();
                 s.erase(std::remove_if(s.begin(), s.end(),
                                        [&](const db::SortKey& k) {
                                            return k.column.compare(name, Qt::CaseInsensitive) == 0;
                                        }),
                         s.end());
                 setSort(s);
             },
             &clearSort),
         separator(),
         command(
             {}, QStringLiteral("Group By This Field"),
             [this, name] {
                 QStringList g = grouping();
                 if (!g.contains(name, Qt::CaseInsensitive)) g << name;
                 setGrouping(g);
             },
             &groupByField),
         checkItem(
             {}, QStringLiteral("Group By Box"), [this, &box] { setGroupByBoxVisible(box->isChecked()); },
             groupByBoxVisible(), &box),
         separator(),
         checkItem(
             {}, QStringLiteral("Footer"), [this, &footer] { setFooterVisible(footer->isChecked()); },
             footerVisible(), &footer),
         checkItem(
             {}, QStringLiteral("Group Footers"),
             [this, &groupFooters] { setGroupFootersVisible(groupFooters->isChecked()); },
             rows_->groupFooters(), &groupFooters),
         separator(),
         command(
             {}, QStringLiteral("Remove This Column"), [this, name] { setColumnVisible(name, false); },
             &removeColumn),
         command({}, QStringLiteral("Field Chooser"), [this] { showColumnChooser(); }), separator(),
         command(
             {}, QStringLiteral("Best Fit"), [this, logical] { bestFit(logical); }, &fit),
         command({}, QStringLiteral("Best Fit (all columns)"),
                 [this] {
                     for (int c = 0; c < model_->columnCount(); ++c)
                         if (!header_->isSectionHidden(c)) bestFit(c);
                 }),
         separator(), pelmo::ui::existingItem(filterBuilderAction())});
    // Entries are disabled rather than removed, so the positions that windows hide by stay fixed.
    for (QAction* item : {ascending, descending, clearSort})
        item->setEnabled(sortable);
    groupByField->setEnabled(groupable);
    box->setEnabled(groupingAllowed_ && !gridMode());
    removeColumn->setEnabled(onColumn);
    fit->setEnabled(onColumn);
    // Sent after the enabling, so the owner's handler sees the menu's final state.
    emit headerMenuAboutToShow(&menu);
    menu.exec(globalPos);
}

// The width that shows the column's header and the rows on screen, within the column's limit.
void GridView::bestFit(int column) {
    // A limit of 0 means no cap. For example, contents 350 wide with a limit of 200 give a width
    // of 200.
    tree_->resizeColumnToContents(column);
    const int limit = model_->column(column).maxBestFitWidth;
    if (limit > 0 && header_->sectionSize(column) > limit) header_->resizeSection(column, limit);
}

// ---- Summaries ----

void GridView::setFooterSummaries(std::vector<SummaryItem> items) {
    // The footer is repainted here; group summaries get no repaint of their own.
    rows_->setFooterSummaries(std::move(items));
    footer_->update();
}

void GridView::setGroupSummaries(std::vector<SummaryItem> items) {
    rows_->setGroupSummaries(std::move(items));
}

QString GridView::footerText(const QString& column) const {
    // An unknown column reaches the model as -1.
    return rows_->footerText(columnIndex(column));
}

// ---- Rows and selection ----

int GridView::currentPosition() const {
    const int row = model_->currentRow();
    // The model's current row is mapped to its data set position.
    return row < 0 ? -1 : model_->dataPosition(row);
}

QString GridView::columnAt(const QPoint& globalPos) const {
    // The fixed band lies over the rows' left edge: it is asked first.
    for (const GridTree* t : {frozen_, tree_}) {
        if (!t->isVisible()) continue;
        const QPoint at = t->viewport()->mapFromGlobal(globalPos);
        if (!t->viewport()->rect().contains(at)) continue;
        const QModelIndex index = t->indexAt(at);
        return rows_->sourceRow(index) < 0 ? QString() : model_->column(index.column()).name;
    }
    return {};
}

int GridView::firstShownColumn() const {
    // When nothing is shown, the result is still 0, even though that column is hidden.
    for (int v = 0; v < header_->count(); ++v)
        if (const int c = header_->logicalIndex(v); !header_->isSectionHidden(c)) return c;
    return 0;
}

void GridView::syncCurrentFromModel(int row) {
    // syncing_ breaks the loop with treeCurrentChanged: setting the tree's current index fires its
    // handler, which would move the data set again.
    if (syncing_) return;
    // The cell a row becomes current in keeps the column the user was in, or else the first one
    // shown: never a hidden column (a key), which the next key typed would edit unseen.
    const int kept = tree_->currentIndex().column();
    const int column = kept >= 0 && !header_->isSectionHidden(kept) ? kept : firstShownColumn();
    const QModelIndex index = rows_->indexOfRow(row, column);
    // Nothing happens when the row has no index, or when the index is already current.
    if (!index.isValid() || index == tree_->currentIndex()) return;
    syncing_ = true;
    // With multi-select the selection the user made is left alone. Otherwise the current row
    // becomes the only one selected.
    const auto flags = multiSelect_ ? QItemSelectionModel::NoUpdate
                                    : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    tree_->selectionModel()->setCurrentIndex(index, flags);
    tree_->scrollTo(index);
    syncing_ = false;
}

void GridView::treeCurrentChanged(const QModelIndex& current) {
    if (syncing_) return;
    const int row = rows_->sourceRow(current);
    if (row < 0 || row == model_->currentRow()) return;
    // If the data set refuses to move, the tree is put back on the model's row. syncing_ is
    // cleared first, so that this call is not blocked.
    syncing_ = true;
    const bool moved = model_->setCurrentRow(row);
    syncing_ = false;
    if (!moved) syncCurrentFromModel(model_->currentRow()); // the data set stayed where it was
}

void GridView::treeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // By ranges of rows: a whole grid selected at once is one range, not a cell per column.
    QSet<int> gone;
    // selectionOrder_ holds source rows. Deselected rows leave it first, then new data rows are
    // appended; group rows have a negative source row and are never added.
    for (const QItemSelectionRange& range : deselected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            gone.insert(rows_->sourceRow(rows_->index(r, 0, range.parent())));
    if (!gone.isEmpty())
        selectionOrder_.erase(std::remove_if(selectionOrder_.begin(), selectionOrder_.end(),
                                             [&](int row) { return gone.contains(row); }),
                              selectionOrder_.end());
    QSet<int> have(selectionOrder_.begin(), selectionOrder_.end());
    std::vector<int> added;
    for (const QItemSelectionRange& range : selected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int row = rows_->sourceRow(rows_->index(r, 0, range.parent()));
            if (row >= 0 && !have.contains(row)) {
                added.push_back(row);
                have.insert(row);
            }
        }
    }
    // The ranks come from the screen order of the model's rows. A row absent from that order ranks
    // 0. Sorting matters when several ranges arrive together, such as runs in different groups.
    if (added.size() > 1) {
        // Rows selected together (a range, Select All) join in screen order.
        const std::vector<int>& order = rows_->rowsInOrder();
        std::vector<int> rank(size_t(model_->rowCount()), 0);
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
        std::sort(added.begin(), added.end(),
                  [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    }
    selectionOrder_.insert(selectionOrder_.end(), added.begin(), added.end());
    emit selectionChanged();
}

std::vector<int> GridView::selectedPositions() const {
    std::vector<int> out;
    // Without multi-select, the result is just the current row's position, or nothing.
    if (!multiSelect_) {
        if (currentPosition() >= 0) out.push_back(currentPosition());
        return out;
    }
    for (int row : selectionOrder_)
        if (const int p = model_->dataPosition(row); p >= 0) out.push_back(p);
    return out;
}

// Multi-select is switched on first, so the selection that follows keeps several rows.
void GridView::selectAll() {
    if (!multiSelect_) setMultiSelect(true);
    // One range per run of data rows under the same parent.
    QItemSelection all;
    QModelIndex first, last;
    auto flush = [&] {
        if (first.isValid()) all.select(first, last.siblingAtColumn(rows_->columnCount() - 1));
        first = last = QModelIndex();
    };
    // Group rows, and a change of parent or a gap in row numbers, close the current run. Each run
    // becomes one range over all columns.
    rows_->forEachRow([&](const QModelIndex& row) {
        if (rows_->rowKind(row) != RowKind::Data) {
            flush();
            return;
        }
        if (first.isValid() && (row.parent() != last.parent() || row.row() != last.row() + 1)) flush();
        if (!first.isValid()) first = row;
        last = row;
    });
    flush();
    // This selection fires treeSelectionChanged, which appends the new rows; the order is then
    // rebuilt from the rows shown.
    tree_->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Every row is selected now: their order is the order shown, rows picked before included.
    const QSet<int> selected(selectionOrder_.begin(), selectionOrder_.end());
    selectionOrder_.clear();
    for (int row : rows_->rowsInOrder())
        if (selected.contains(row)) selectionOrder_.push_back(row);
}

void GridView::clearSelection() {
    // The deselection reaches treeSelectionChanged, which empties selectionOrder_.
    tree_->selectionModel()->clearSelection();
}

void GridView::selectPosition(int position) {
    const QModelIndex index = rows_->indexOfRow(position);
    if (!index.isValid()) return;
    // Parents are expanded so the row shows. Without multi-select, the row replaces the selection.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        tree_->expand(p);
    tree_->selectionModel()->select(
        index, (multiSelect_ ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                   QItemSelectionModel::Rows);
}

int GridView::deleteSelected() {
    db::DataSet* ds = dataSet();
    const std::vector<int> positions = selectedPositions();
    // Returns 0 with no data set, no selection, or a cancelled confirmation.
    if (!ds || positions.empty()) return 0;
    if (confirmDelete_ && !pelmo::ui::Dialogs::instance().okCancel(
                              positions.size() == 1 ? QStringLiteral("Delete record?")
                                                    : QStringLiteral("Delete all selected records?")))
        return 0;
    // Rows are found by bookmark first: every deletion moves the positions after it.
    std::vector<db::DataSet::Bookmark> marks;
    {
        // setRecNo counts from 1, so position 0 is record 1. Bookmarks are taken in browse mode,
        // under db::ControlsGuard.
        db::ControlsGuard quiet(*ds);
        ds->checkBrowseMode();
        for (int p : positions) {
            ds->setRecNo(p + 1);
            marks.push_back(ds->bookmark());
        }
    }
    int deleted = 0;
    beginUpdate();
    try {
        // A bookmark that can no longer be reached is skipped and not counted.
        for (db::DataSet::Bookmark bm : marks)
            if (ds->gotoBookmark(bm)) {
                ds->remove();
                ++deleted;
            }
    } catch (...) {
        // The update count is released on the error path too, before the error is rethrown.
        endUpdate();
        throw;
    }
    endUpdate();
    return deleted;
}

bool GridView::finishEditing() {
    // The fixed band's editor is finished only when the main tree's succeeded; on false the open
    // editor stays.
    return tree_->finishEditing() && frozen_->finishEditing();
}

void GridView::editCurrentRow() {
    db::DataSet* ds = dataSet();
    // Only while the data set edits or inserts. When no column can be edited, the focus goes to
    // the rows.
    if (!ds || !ds->editing()) return;
    if (!editBeside(model_->currentRow(), -1, true)) tree_->setFocus();
}

bool GridView::editBeside(int row, int from, bool forward) {
    const int step = forward ? 1 : -1;
    // For example, going forward from a column at screen slot 2 starts at slot 3. From -1 the
    // search starts at the first slot, or at the last when going backwards.
    const int start = from < 0 ? (forward ? 0 : header_->count() - 1) : header_->visualIndex(from) + step;
    for (int visual = start; visual >= 0 && visual < header_->count(); visual += step) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        const QModelIndex index = rows_->indexOfRow(row, logical);
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)) continue;
        // Fixed columns are edited in the fixed band while it shows.
        GridTree* tree = fixedColumn(logical) && !frozen_->isHidden() ? frozen_ : tree_;
        tree->setFocus();
        tree->setCurrentIndex(index);
        tree->edit(index);
        // The editor may not open, for example when editing is refused; the result says whether an
        // editor widget is there.
        return tree->indexWidget(index) != nullptr;
    }
    return false;
}

// ---- Update ----

// Only the rows stop drawing: enabling a whole view again would redraw every part of it (headers,
// bands, scroll bars, footer) where the parts that changed redraw themselves.
void GridView::beginUpdate() {
    // Calls nest: only the outermost call stops the drawing.
    if (updateCount_++ > 0) return;
    for (GridTree* t : {tree_, frozen_})
        t->viewport()->setUpdatesEnabled(false);
}

void GridView::endUpdate() {
    // An endUpdate without a matching beginUpdate is ignored, so the count never goes below 0. The
    // last one turns drawing back on and refreshes the parts.
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    for (GridTree* t : {tree_, frozen_})
        t->viewport()->setUpdatesEnabled(true);
    updateParts();
}

} // namespace grid
