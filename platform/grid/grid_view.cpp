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

GridView::GridView(ViewKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind == ViewKind::Card ? ViewKind::Table : kind) {
    model_ = new GridModel(this);
    rows_ = new GroupedModel(model_, this);
    delegate_ = new GridDelegate(model_, this);

    groupBox_ = new GroupByBox(this);
    bandHeader_ = new BandHeader(this);
    tree_ = new GridTree(this);
    header_ = new GridHeader(this);
    tree_->setHeader(header_);
    tree_->setModel(rows_);
    tree_->setItemDelegate(delegate_);
    footer_ = new FooterBar(this);
    filterBox_ = new FilterBox(this);
    navigator_ = new Navigator(this);

    // The fixed band: a second tree over the left edge of the first, sharing its model and selection.
    frozen_ = new GridTree(this);
    frozenHeader_ = new GridHeader(this);
    frozen_->setParent(tree_);
    frozen_->setHeader(frozenHeader_);
    // A tree view turns its header's clicks off with its own sorting; the view sorts on them.
    header_->setSectionsClickable(true);
    frozenHeader_->setSectionsClickable(true);
    frozen_->setModel(rows_);
    frozen_->setSelectionModel(tree_->selectionModel());
    frozen_->setItemDelegate(delegate_);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, tree_->verticalScrollBar(),
            &QScrollBar::setValue);
    for (GridTree* t : {tree_, frozen_}) {
        connect(t, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
            const int row = rows_->sourceRow(index);
            if (row >= 0) emit cellClicked(model_->dataPosition(row), model_->column(index.column()).name);
        });
        GridTree* other = t == tree_ ? frozen_ : tree_;
        connect(t, &QTreeView::expanded, this, [this, other](const QModelIndex& i) {
            expanded_.insert(rows_->groupKey(i));
            if (!other->isExpanded(i)) other->expand(i);
        });
        connect(t, &QTreeView::collapsed, this, [this, other](const QModelIndex& i) {
            expanded_.remove(rows_->groupKey(i));
            if (other->isExpanded(i)) other->collapse(i);
        });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupBox_);
    layout->addWidget(bandHeader_);
    indicator_ = new RowIndicator(this);
    auto* rows = new QHBoxLayout;
    rows->setSpacing(0);
    rows->addWidget(indicator_);
    rows->addWidget(tree_, 1);
    layout->addLayout(rows, 1);
    layout->addWidget(footer_);
    layout->addWidget(filterBox_);
    layout->addWidget(navigator_);
    footer_->hide();
    filterBox_->hide();
    navigator_->hide();
    indicator_->hide();
    bandHeader_->setVisible(kind_ == ViewKind::Banded);

    for (GridHeader* h : {header_, frozenHeader_}) {
        connect(h, &QHeaderView::sectionClicked, this, &GridView::headerClicked);
        connect(h, &QHeaderView::sectionResized, this, [this, h](int logical, int, int size) {
            GridHeader* other = h == header_ ? frozenHeader_ : header_;
            if (other->sectionSize(logical) != size) other->resizeSection(logical, size);
            updateFrozen();
        });
    }
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        normalizeBandOrder();
        updateFrozen();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, &GridView::updateParts);

    connect(model_, &GridModel::currentRowChanged, this, &GridView::syncCurrentFromModel);
    connect(model_, &GridModel::editError, this, &GridView::reportError);
    connect(model_, &QAbstractItemModel::modelReset, this, &GridView::rebuildColumns);
    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { selectionOrder_.clear(); });
    connect(rows_, &QAbstractItemModel::modelReset, this, &GridView::afterRowsReset);
    connect(rows_, &GroupedModel::summariesChanged, footer_, qOverload<>(&QWidget::update));
    connect(rows_, &QAbstractItemModel::headerDataChanged, footer_, qOverload<>(&QWidget::update));
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { treeCurrentChanged(current); });
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GridView::treeSelectionChanged);
    connect(navigator_, &Navigator::error, this, &GridView::reportError);
    connect(delegate_->pictures(), &PictureCache::ready, this, [this] {
        for (GridTree* t : {tree_, frozen_})
            t->viewport()->update();
    });
    // A row inserted or opened for editing from the navigator is typed into at once.
    connect(navigator_, &Navigator::clicked, this, [this](Navigator::Button which) {
        if (which == Navigator::Insert || which == Navigator::Edit) editCurrentRow();
    });
    setMultiSelect(false);
}

GridView::~GridView() {
    // A view shown as a window of its own would otherwise be hidden by QWidget's destructor, and the
    // header would ask a view that is no longer one for its sort order while it lays itself out.
    hide();
    // The header, tree and models are destroyed after this body, and their last signals (geometry,
    // selection) must not reach a view that is no longer one.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// ---- Data and columns ----

void GridView::setDataSource(db::DataSource* source) {
    model_->setDataSource(source);
    navigator_->setDataSource(source);
}

db::DataSource* GridView::dataSource() const {
    return model_->dataSource();
}
db::DataSet* GridView::dataSet() const {
    return model_->dataSet();
}
QTreeView* GridView::treeView() const {
    return tree_;
}

void GridView::setColumns(std::vector<GridColumn> columns) {
    design_ = columns;
    columnsBuilt_ = -1;
    delegate_->forgetRowHeights();
    if (columns.empty())
        model_->setColumnsFromFields();
    else
        model_->setColumns(std::move(columns));
}

int GridView::columnCount() const {
    return model_->columnCount();
}

int GridView::columnIndex(const QString& name) const {
    return model_->columnIndex(name);
}

GridColumn& GridView::column(const QString& name) {
    const int c = columnIndex(name);
    if (c < 0) throw std::out_of_range("grid column " + name.toStdString());
    return model_->column(c);
}

void GridView::columnChanged(const QString& name) {
    const int c = columnIndex(name);
    if (c < 0) return;
    delegate_->forgetRowHeights();
    model_->columnChanged(c);
    normalizeBandOrder();
    updateFrozen();
}

void GridView::setColumnVisible(const QString& name, bool visible) {
    const int c = columnIndex(name);
    if (c < 0) return;
    header_->setSectionHidden(c, !visible);
    frozenHeader_->setSectionHidden(c, !visible || !fixedColumn(c));
    updateFrozen();
}

bool GridView::columnVisible(const QString& name) const {
    const int c = columnIndex(name);
    return c >= 0 && !header_->isSectionHidden(c);
}

void GridView::setColumnWidth(const QString& name, int width) {
    const int c = columnIndex(name);
    if (c >= 0) header_->resizeSection(c, width);
}

int GridView::columnWidth(const QString& name) const {
    const int c = columnIndex(name);
    return c < 0 ? 0 : header_->sectionSize(c);
}

QStringList GridView::visibleColumns() const {
    QStringList out;
    for (int v = 0; v < header_->count(); ++v) {
        const int c = header_->logicalIndex(v);
        if (!header_->isSectionHidden(c)) out << model_->column(c).name;
    }
    return out;
}

// Columns arrive with a model reset: size and show them as designed, then keep the layout.
void GridView::rebuildColumns() {
    if (header_->count() != model_->columnCount()) return;
    if (columnsBuilt_ == model_->columnCount()) return;
    columnsBuilt_ = model_->columnCount();
    delegate_->forgetRowHeights();
    {
        const QSignalBlocker block(header_);
        for (int c = 0; c < model_->columnCount(); ++c)
            if (header_->visualIndex(c) != c) header_->moveSection(header_->visualIndex(c), c);
    }
    for (int c = 0; c < model_->columnCount(); ++c) {
        const GridColumn& col = model_->column(c);
        header_->resizeSection(c, col.width);
        header_->setSectionHidden(c, !col.visible);
    }
    normalizeBandOrder();
    updateFrozen();
    if (pendingLayout_) {
        const GridLayout layout = std::move(*pendingLayout_);
        pendingLayout_.reset();
        applyColumnLayout(layout);
    }
}

// ---- Bands ----

int GridView::bandOf(int column) const {
    const int band = model_->column(column).band;
    return band >= 0 && band < int(bands_.size()) ? band : 0;
}

int GridView::bandFirstColumn(int band) const {
    for (int c = 0; c < model_->columnCount(); ++c)
        if (bandOf(c) == band) return c;
    return 0;
}

bool GridView::fixedColumn(int column) const {
    if (kind_ != ViewKind::Banded || bands_.empty()) return false;
    const Band& b = bands_[size_t(bandOf(column))];
    return b.fixedLeft && b.visible;
}

void GridView::setBands(std::vector<Band> bands) {
    bands_ = std::move(bands);
    bandOrder_.clear();
    for (int b = 0; b < int(bands_.size()); ++b)
        bandOrder_.push_back(b);
    normalizeBandOrder();
    updateFrozen();
}

void GridView::setBandVisible(int band, bool visible) {
    if (band < 0 || band >= int(bands_.size())) return;
    bands_[size_t(band)].visible = visible;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (bandOf(c) == band) header_->setSectionHidden(c, !visible || !model_->column(c).visible);
    updateFrozen();
}

void GridView::setHeadersVisible(bool visible) {
    tree_->setHeaderHidden(!visible);
    frozen_->setHeaderHidden(!visible);
    updateFrozen();
}

bool GridView::headersVisible() const {
    return !tree_->isHeaderHidden();
}

int GridView::headerHeight() const {
    return tree_->isHeaderHidden() ? 0 : header_->height();
}

void GridView::setBandHeadersVisible(bool visible) {
    bandHeadersVisible_ = visible;
    bandHeader_->setVisible(visible && kind_ == ViewKind::Banded);
}

// Keeps each band's columns together, bands in their order (fixed bands first), so that a column
// moved by the user stays within its band.
void GridView::normalizeBandOrder() {
    if (kind_ != ViewKind::Banded || bands_.empty() || header_->count() == 0) return;
    std::vector<int> order;
    for (int v = 0; v < header_->count(); ++v)
        order.push_back(header_->logicalIndex(v));
    std::vector<int> rank(bands_.size());
    int next = 0;
    for (int fixed = 1; fixed >= 0; --fixed)
        for (int b : bandOrder_)
            if (bands_[size_t(b)].fixedLeft == bool(fixed)) rank[size_t(b)] = next++;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rank[size_t(bandOf(a))] < rank[size_t(bandOf(b))]; });
    const QSignalBlocker block(header_);
    for (int v = 0; v < int(order.size()); ++v) {
        const int from = header_->visualIndex(order[size_t(v)]);
        if (from != v) header_->moveSection(from, v);
    }
    header_->viewport()->update();
}

int GridView::frozenRight() const {
    return frozen_->isVisible() ? tree_->x() + frozen_->geometry().right() + 1 + tree_->frameWidth() : 0;
}

QRect GridView::sectionRect(int column, int) const {
    const int offset = tree_->x() + tree_->frameWidth();
    if (fixedColumn(column) && frozen_->isVisible())
        return QRect(offset + frozenHeader_->sectionViewportPosition(column), 0,
                     frozenHeader_->sectionSize(column), height());
    return QRect(offset + header_->sectionViewportPosition(column), 0, header_->sectionSize(column),
                 height());
}

void GridView::updateFrozen() {
    // The tree decoration goes in the first shown column.
    for (int v = 0; v < header_->count(); ++v) {
        const int logical = header_->logicalIndex(v);
        if (header_->isSectionHidden(logical)) continue;
        if (tree_->treePosition() != logical) tree_->setTreePosition(logical);
        if (frozen_->treePosition() != logical) frozen_->setTreePosition(logical);
        break;
    }
    int width = 0;
    std::vector<bool> covered(size_t(model_->columnCount()), false);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool show = fixedColumn(c) && !header_->isSectionHidden(c);
        covered[size_t(c)] = show;
        frozenHeader_->setSectionHidden(c, !show);
        if (show) {
            if (frozenHeader_->sectionSize(c) != header_->sectionSize(c))
                frozenHeader_->resizeSection(c, header_->sectionSize(c));
            width += header_->sectionSize(c);
        }
    }
    // The rows leave the fixed band's cells to the band drawn over them.
    delegate_->setCoveredColumns(width == 0 ? nullptr : tree_, std::move(covered));
    if (width == 0) {
        frozen_->hide();
    } else {
        // Same visual order as the main header for the fixed columns.
        const QSignalBlocker block(frozenHeader_);
        for (int v = 0; v < header_->count(); ++v) {
            const int logical = header_->logicalIndex(v);
            const int from = frozenHeader_->visualIndex(logical);
            if (from != v) frozenHeader_->moveSection(from, v);
        }
        frozen_->setRootIsDecorated(tree_->rootIsDecorated());
        // Each move or raise repaints the rows around the band, so only a change is applied.
        const QRect geometry(tree_->frameWidth(), tree_->frameWidth(), width,
                             tree_->viewport()->height() + headerHeight());
        if (frozen_->geometry() != geometry) frozen_->setGeometry(geometry);
        frozenHeader_->setFixedHeight(header_->height());
        frozen_->show();
        const QObjectList& layers = tree_->children();
        for (qsizetype i = layers.indexOf(frozen_) + 1; i < layers.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(layers[i]);
            if (above && !above->isHidden() && above->geometry().intersects(geometry)) {
                frozen_->raise();
                break;
            }
        }
    }
    updateParts();
}

void GridView::updateParts() {
    if (frozen_->isVisible()) {
        frozenHeader_->setFixedHeight(header_->height());
        frozen_->resize(frozen_->width(), tree_->viewport()->height() + headerHeight());
    }
    // The band captions and the footer cells stand where the columns stand; they are drawn
    // again only when that changes (the rows' own changes redraw the footer through its sums).
    std::vector<int> layout{width(), frozenRight()};
    layout.reserve(size_t(model_->columnCount()) * 4 + bands_.size() + 2);
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (header_->isSectionHidden(c)) {
            layout.push_back(-1);
            continue;
        }
        const QRect r = sectionRect(c, width());
        layout.insert(layout.end(), {r.left(), r.width(), bandOf(c), fixedColumn(c)});
    }
    QStringList captions;
    for (const Band& b : bands_) {
        layout.push_back(b.visible);
        captions << b.caption;
    }
    if (layout == partsLayout_ && captions == partsCaptions_) return;
    partsLayout_ = std::move(layout);
    partsCaptions_ = std::move(captions);
    bandHeader_->update();
    footer_->update();
}

// ---- Behaviour ----

void GridView::setReadOnly(bool readOnly) {
    model_->setReadOnly(readOnly);
}
bool GridView::readOnly() const {
    return model_->readOnly();
}
void GridView::setGridMode(bool on) {
    rows_->setGridMode(on);
}
bool GridView::gridMode() const {
    return rows_->gridMode();
}
void GridView::setCaseInsensitive(bool on) {
    rows_->setCaseInsensitive(on);
}

void GridView::setMultiSelect(bool on) {
    multiSelect_ = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    tree_->setSelectionMode(mode);
    frozen_->setSelectionMode(mode);
    if (!on) {
        tree_->selectionModel()->clearSelection();
        const QModelIndex current = tree_->currentIndex();
        if (current.isValid())
            tree_->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void GridView::setGroupingAllowed(bool allowed) {
    groupingAllowed_ = allowed;
    if (!allowed) setGroupByBoxVisible(false);
}

void GridView::setConfirmDelete(bool confirm) {
    confirmDelete_ = confirm;
    navigator_->setConfirmDelete(confirm);
}

void GridView::setGroupByBoxVisible(bool visible) {
    groupBox_->setVisible(visible);
}
bool GridView::groupByBoxVisible() const {
    return !groupBox_->isHidden();
}
void GridView::setFooterVisible(bool visible) {
    footer_->setVisible(visible);
}
bool GridView::footerVisible() const {
    return !footer_->isHidden();
}
void GridView::setGroupFootersVisible(bool visible) {
    rows_->setGroupFooters(visible);
}
void GridView::setNavigatorVisible(bool visible) {
    navigator_->setVisible(visible);
}

void GridView::setRowIndicatorVisible(bool visible) {
    indicator_->setVisible(visible);
}
bool GridView::rowIndicatorVisible() const {
    return !indicator_->isHidden();
}

void GridView::setDataRowHeight(int height) {
    dataRowHeight_ = std::max(0, height);
    delegate_->setDataRowHeight(dataRowHeight_);
    for (GridTree* t : {tree_, frozen_})
        t->doItemsLayout();
    updateFrozen();
}

void GridView::setPictureCodec(PictureCodec codec) {
    delegate_->pictures()->setCodec(std::move(codec));
    for (GridTree* t : {tree_, frozen_})
        t->viewport()->update();
}

PictureCache* GridView::pictures() const {
    return delegate_->pictures();
}

void GridView::reportError(const QString& message) {
    if (isSignalConnected(QMetaMethod::fromSignal(&GridView::error)))
        emit error(message);
    else
        pelmo::ui::Dialogs::instance().error(message);
}

// ---- Sorting, grouping, filtering ----

db::Sort GridView::sort() const {
    return rows_->sort();
}

QString GridView::fieldNameOf(const QString& column) const {
    const int c = columnIndex(column);
    return c < 0 ? column : model_->column(c).fieldName;
}

db::Filter GridView::withFieldNames(db::Filter filter) const {
    for (db::Condition& c : filter.conditions)
        c.column = fieldNameOf(c.column);
    for (db::Filter& g : filter.groups)
        g = withFieldNames(g);
    return filter;
}

void GridView::setSortKeys(const db::Sort& sort, bool tell) {
    rows_->setSort(sort);
    header_->viewport()->update();
    frozenHeader_->viewport()->update();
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
    if (!sortingAllowed_ || logical < 0 || !model_->column(logical).sortable) return;
    const QString name = model_->column(logical).name;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    db::Sort sort = rows_->sort();
    auto it = std::find_if(sort.begin(), sort.end(), [&](const db::SortKey& k) {
        return k.column.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (mods & Qt::ControlModifier) {
        if (it != sort.end()) sort.erase(it); // Ctrl-click takes the column out of the order
    } else if (mods & Qt::ShiftModifier) {
        if (it != sort.end())
            it->descending = !it->descending;
        else
            sort.push_back({name, false});
    } else {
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
    if (gridMode() && !columns.isEmpty()) return; // the query's rows are not grouped
    rows_->setGrouping(columns);
    groupBox_->update();
    emit groupingChanged();
}

void GridView::afterRowsReset() {
    const bool grouped = !rows_->grouping().isEmpty();
    tree_->setRootIsDecorated(grouped);
    frozen_->setRootIsDecorated(grouped);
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
    syncCurrentFromModel(model_->currentRow());
    filterBox_->refresh();
    updateFrozen();
    emit selectionChanged();
}

void GridView::expandAll() {
    rows_->forEachRow([&](const QModelIndex& row) {
        if (rows_->rowKind(row) == RowKind::Group) expanded_.insert(rows_->groupKey(row));
    });
    tree_->expandAll();
    frozen_->expandAll();
}

void GridView::collapseAll() {
    expanded_.clear();
    tree_->collapseAll();
    frozen_->collapseAll();
}

void GridView::setFilter(const db::Filter& filter, bool active) {
    filter_ = filter;
    filterActive_ = active;
    applyFilter(true);
}

void GridView::applyFilter(bool tell) {
    try {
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
    if (!filteringAllowed_) return;
    if (beforeFilterDialog && !beforeFilterDialog()) return;
    FilterBuilder builder(*model_, filterOperators_, filterFolder_, this);
    builder.setFilter(filter_);
    if (builder.exec() == QDialog::Accepted) setFilter(builder.filter(), true);
}

QAction* GridView::filterBuilderAction() {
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
    const bool onColumn = logical >= 0;
    const QString name = onColumn ? model_->column(logical).name : QString();
    const bool sortable = onColumn && sortingAllowed_ && model_->column(logical).sortable;
    const bool groupable = onColumn && groupingAllowed_ && !gridMode() && model_->column(logical).groupable;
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
    menu.addAction(QStringLiteral("Sort Ascending"), this, [sortBy] { sortBy(false); })->setEnabled(sortable);
    menu.addAction(QStringLiteral("Sort Descending"), this, [sortBy] { sortBy(true); })->setEnabled(sortable);
    menu.addAction(QStringLiteral("Clear Sorting"), this,
                   [this, name] {
                       db::Sort s = sort();
                       s.erase(std::remove_if(s.begin(), s.end(),
                                              [&](const db::SortKey& k) {
                                                  return k.column.compare(name, Qt::CaseInsensitive) == 0;
                                              }),
                               s.end());
                       setSort(s);
                   })
        ->setEnabled(sortable);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Group By This Field"), this,
                   [this, name] {
                       QStringList g = grouping();
                       if (!g.contains(name, Qt::CaseInsensitive)) g << name;
                       setGrouping(g);
                   })
        ->setEnabled(groupable);
    QAction* box =
        menu.addAction(QStringLiteral("Group By Box"), this, [this](bool on) { setGroupByBoxVisible(on); });
    box->setCheckable(true);
    box->setChecked(groupByBoxVisible());
    box->setEnabled(groupingAllowed_ && !gridMode());
    menu.addSeparator();
    QAction* footer =
        menu.addAction(QStringLiteral("Footer"), this, [this](bool on) { setFooterVisible(on); });
    footer->setCheckable(true);
    footer->setChecked(footerVisible());
    QAction* groupFooters = menu.addAction(QStringLiteral("Group Footers"), this,
                                           [this](bool on) { setGroupFootersVisible(on); });
    groupFooters->setCheckable(true);
    groupFooters->setChecked(rows_->groupFooters());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Remove This Column"), this,
                   [this, name] { setColumnVisible(name, false); })
        ->setEnabled(onColumn);
    menu.addAction(QStringLiteral("Field Chooser"), this, &GridView::showColumnChooser);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Best Fit"), this, [this, logical] { bestFit(logical); })
        ->setEnabled(onColumn);
    menu.addAction(QStringLiteral("Best Fit (all columns)"), this, [this] {
        for (int c = 0; c < model_->columnCount(); ++c)
            if (!header_->isSectionHidden(c)) bestFit(c);
    });
    menu.addSeparator();
    menu.addAction(filterBuilderAction());
    emit headerMenuAboutToShow(&menu);
    menu.exec(globalPos);
}

// The width that shows the column's header and the rows on screen, within the column's limit.
void GridView::bestFit(int column) {
    tree_->resizeColumnToContents(column);
    const int limit = model_->column(column).maxBestFitWidth;
    if (limit > 0 && header_->sectionSize(column) > limit) header_->resizeSection(column, limit);
}

// ---- Summaries ----

void GridView::setFooterSummaries(std::vector<SummaryItem> items) {
    rows_->setFooterSummaries(std::move(items));
    footer_->update();
}

void GridView::setGroupSummaries(std::vector<SummaryItem> items) {
    rows_->setGroupSummaries(std::move(items));
}

QString GridView::footerText(const QString& column) const {
    return rows_->footerText(columnIndex(column));
}

// ---- Rows and selection ----

int GridView::currentPosition() const {
    const int row = model_->currentRow();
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
    for (int v = 0; v < header_->count(); ++v)
        if (const int c = header_->logicalIndex(v); !header_->isSectionHidden(c)) return c;
    return 0;
}

void GridView::syncCurrentFromModel(int row) {
    if (syncing_) return;
    // The cell a row becomes current in keeps the column the user was in, or else the first one
    // shown: never a hidden column (a key), which the next key typed would edit unseen.
    const int kept = tree_->currentIndex().column();
    const int column = kept >= 0 && !header_->isSectionHidden(kept) ? kept : firstShownColumn();
    const QModelIndex index = rows_->indexOfRow(row, column);
    if (!index.isValid() || index == tree_->currentIndex()) return;
    syncing_ = true;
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
    syncing_ = true;
    const bool moved = model_->setCurrentRow(row);
    syncing_ = false;
    if (!moved) syncCurrentFromModel(model_->currentRow()); // the data set stayed where it was
}

void GridView::treeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // By ranges of rows: a whole grid selected at once is one range, not a cell per column.
    QSet<int> gone;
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
    if (!multiSelect_) {
        if (currentPosition() >= 0) out.push_back(currentPosition());
        return out;
    }
    for (int row : selectionOrder_)
        if (const int p = model_->dataPosition(row); p >= 0) out.push_back(p);
    return out;
}

void GridView::selectAll() {
    if (!multiSelect_) setMultiSelect(true);
    // One range per run of data rows under the same parent.
    QItemSelection all;
    QModelIndex first, last;
    auto flush = [&] {
        if (first.isValid()) all.select(first, last.siblingAtColumn(rows_->columnCount() - 1));
        first = last = QModelIndex();
    };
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
    tree_->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GridView::clearSelection() {
    tree_->selectionModel()->clearSelection();
}

void GridView::selectPosition(int position) {
    const QModelIndex index = rows_->indexOfRow(position);
    if (!index.isValid()) return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        tree_->expand(p);
    tree_->selectionModel()->select(
        index, (multiSelect_ ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                   QItemSelectionModel::Rows);
}

int GridView::deleteSelected() {
    db::DataSet* ds = dataSet();
    const std::vector<int> positions = selectedPositions();
    if (!ds || positions.empty()) return 0;
    if (confirmDelete_ && !pelmo::ui::Dialogs::instance().okCancel(
                              positions.size() == 1 ? QStringLiteral("Delete record?")
                                                    : QStringLiteral("Delete all selected records?")))
        return 0;
    // Rows are found by bookmark first: every deletion moves the positions after it.
    std::vector<db::DataSet::Bookmark> marks;
    {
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
        for (db::DataSet::Bookmark bm : marks)
            if (ds->gotoBookmark(bm)) {
                ds->remove();
                ++deleted;
            }
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
    return deleted;
}

void GridView::finishEditing() {
    tree_->finishEditing();
    frozen_->finishEditing();
}

void GridView::editCurrentRow() {
    db::DataSet* ds = dataSet();
    if (!ds || !ds->editing()) return;
    if (!editBeside(model_->currentRow(), -1, true)) tree_->setFocus();
}

bool GridView::editBeside(int row, int from, bool forward) {
    const int step = forward ? 1 : -1;
    const int start = from < 0 ? (forward ? 0 : header_->count() - 1) : header_->visualIndex(from) + step;
    for (int visual = start; visual >= 0 && visual < header_->count(); visual += step) {
        const int logical = header_->logicalIndex(visual);
        if (header_->isSectionHidden(logical)) continue;
        const QModelIndex index = rows_->indexOfRow(row, logical);
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)) continue;
        GridTree* tree = fixedColumn(logical) && !frozen_->isHidden() ? frozen_ : tree_;
        tree->setFocus();
        tree->setCurrentIndex(index);
        tree->edit(index);
        return tree->indexWidget(index) != nullptr;
    }
    return false;
}

// ---- Update ----

// Only the rows stop drawing: enabling a whole view again would redraw every part of it (headers,
// bands, scroll bars, footer) where the parts that changed redraw themselves.
void GridView::beginUpdate() {
    if (updateCount_++ > 0) return;
    for (GridTree* t : {tree_, frozen_})
        t->viewport()->setUpdatesEnabled(false);
}

void GridView::endUpdate() {
    if (updateCount_ == 0 || --updateCount_ > 0) return;
    for (GridTree* t : {tree_, frozen_})
        t->viewport()->setUpdatesEnabled(true);
    updateParts();
}

// ---- Layout ----

GridLayout GridView::columnLayout() const {
    GridLayout layout;
    const db::Sort s = sort();
    const QStringList g = grouping();
    for (int c = 0; c < model_->columnCount(); ++c) {
        ColumnLayout col;
        col.name = model_->column(c).name;
        col.position = header_->visualIndex(c);
        col.width = header_->sectionSize(c);
        col.visible = !header_->isSectionHidden(c);
        for (size_t k = 0; k < s.size(); ++k)
            if (s[k].column.compare(col.name, Qt::CaseInsensitive) == 0) {
                col.sortIndex = int(k);
                col.descending = s[k].descending;
            }
        for (int k = 0; k < g.size(); ++k)
            if (g.at(k).compare(col.name, Qt::CaseInsensitive) == 0) col.groupIndex = k;
        layout.columns.push_back(col);
    }
    for (int b = 0; b < int(bands_.size()); ++b) {
        const auto at = std::find(bandOrder_.begin(), bandOrder_.end(), b);
        layout.bands.push_back({b, int(at - bandOrder_.begin()), bands_[size_t(b)].visible});
    }
    return layout;
}

void GridView::applyColumnLayout(const GridLayout& layout) {
    if (model_->columnCount() == 0) {
        pendingLayout_ = layout; // the columns come when the data set opens
        return;
    }
    pendingLayout_.reset();
    // Columns the file does not know keep their design; unknown names are skipped.
    std::vector<std::pair<int, int>> positions; // position, column
    db::Sort sortKeys;
    std::vector<std::pair<int, QString>> groups;
    std::vector<std::pair<int, db::SortKey>> sorted;
    for (const ColumnLayout& col : layout.columns) {
        const int c = columnIndex(col.name);
        if (c < 0) continue;
        if (col.width > 0) header_->resizeSection(c, std::min(col.width, 4000));
        header_->setSectionHidden(c, !col.visible || (kind_ == ViewKind::Banded && !bands_.empty() &&
                                                      !bands_[size_t(bandOf(c))].visible));
        positions.emplace_back(col.position, c);
        if (col.sortIndex >= 0)
            sorted.emplace_back(col.sortIndex, db::SortKey{model_->column(c).name, col.descending});
        if (col.groupIndex >= 0) groups.emplace_back(col.groupIndex, model_->column(c).name);
    }
    std::sort(positions.begin(), positions.end());
    {
        const QSignalBlocker block(header_);
        int v = 0;
        for (const auto& [position, c] : positions) {
            const int from = header_->visualIndex(c);
            if (from != v) header_->moveSection(from, v);
            ++v;
        }
    }
    for (const BandLayout& b : layout.bands)
        if (b.index >= 0 && b.index < int(bands_.size())) bands_[size_t(b.index)].visible = b.visible;
    if (!layout.bands.empty() && layout.bands.size() == bands_.size()) {
        std::vector<BandLayout> order = layout.bands;
        std::stable_sort(order.begin(), order.end(),
                         [](const BandLayout& a, const BandLayout& b) { return a.position < b.position; });
        bandOrder_.clear();
        for (const BandLayout& b : order)
            if (b.index >= 0 && b.index < int(bands_.size())) bandOrder_.push_back(b.index);
        if (bandOrder_.size() != bands_.size()) {
            bandOrder_.clear();
            for (int b = 0; b < int(bands_.size()); ++b)
                bandOrder_.push_back(b);
        }
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, key] : sorted)
        sortKeys.push_back(key);
    std::sort(groups.begin(), groups.end());
    QStringList grouping;
    for (const auto& [index, name] : groups)
        grouping << name;
    normalizeBandOrder();
    // A restored order that differs reaches the owner too, so that a grid-mode query follows it.
    const db::Sort before = sort();
    const bool changed = before.size() != sortKeys.size() ||
                         !std::equal(before.begin(), before.end(), sortKeys.begin(),
                                     [](const db::SortKey& a, const db::SortKey& b) {
                                         return a.column.compare(b.column, Qt::CaseInsensitive) == 0 &&
                                                a.descending == b.descending;
                                     });
    setSortKeys(sortKeys, changed);
    if (!gridMode()) setGrouping(grouping);
    updateFrozen();
}

void GridView::storeLayout(const QString& path) const {
    grid::storeLayout(path, objectName(), columnLayout());
}

void GridView::restoreLayout(const QString& path) {
    applyColumnLayout(grid::restoreLayout(path, objectName()));
}

void GridView::resetLayout() {
    columnsBuilt_ = -1;
    setColumns(design_);
    bandOrder_.clear();
    for (int b = 0; b < int(bands_.size()); ++b)
        bandOrder_.push_back(b);
    rebuildColumns();
    setSortKeys(designSort_, false);
    setGrouping(designGrouping_);
}

void GridView::setDesignDefaults() {
    designSort_ = sort();
    designGrouping_ = grouping();
}

// ---- Style sheet ----

void GridView::setGridStyleSheet(const std::optional<StyleSheet>& sheet) {
    sheet_ = sheet;
    if (sheet_ && sheet_->kind() != kind_) {
        StyleSheet converted(kind_, sheet_->caption());
        converted.assignStyles(*sheet_);
        sheet_ = converted;
    }
    styleSheetChanged();
}

void GridView::styleSheetChanged() {
    delegate_->setStyleSheet(gridStyleSheet());
    applyStyles();
}

void GridView::applyStyles() {
    // The parts drawn by Qt itself take their colours and fonts from palettes.
    auto apply = [this](QWidget* w, const QString& element, QPalette::ColorRole back,
                        QPalette::ColorRole text) {
        QPalette palette = QApplication::palette(w);
        QFont font = QApplication::font(w);
        if (const Style* s = delegate_->style(element)) {
            if (s->color) palette.setColor(back, toQColor(*s->color));
            if (s->textColor) palette.setColor(text, toQColor(*s->textColor));
            if (s->font) font = s->font->toQFont();
        }
        w->setPalette(palette);
        w->setFont(font);
    };
    for (GridTree* t : {tree_, frozen_}) {
        apply(t, QStringLiteral("Background"), QPalette::Base, QPalette::Text);
        if (const Style* content = delegate_->style(QStringLiteral("Content")); content && content->font)
            t->setFont(content->font->toQFont());
    }
    for (GridHeader* h : {header_, frozenHeader_})
        apply(h, QStringLiteral("Header"), QPalette::Button, QPalette::ButtonText);
    apply(filterBox_, QStringLiteral("FilterBox"), QPalette::Window, QPalette::WindowText);
    tree_->viewport()->update();
    frozen_->viewport()->update();
    for (QWidget* w : std::initializer_list<QWidget*>{bandHeader_, footer_, groupBox_})
        w->update();
}

// ---- Export ----

std::unique_ptr<ExportSource> GridView::exportSource(bool selectedOnly) const {
    std::vector<int> columns, widths;
    for (int v = 0; v < header_->count(); ++v) {
        const int c = header_->logicalIndex(v);
        if (header_->isSectionHidden(c)) continue;
        columns.push_back(c);
        widths.push_back(header_->sectionSize(c));
    }
    auto source = std::make_unique<ModelExportSource>(*rows_, columns, objectName());
    source->setWidths(widths);
    source->setFooter(footerVisible());
    if (selectedOnly && multiSelect_) {
        std::vector<int> rows;
        for (int p : selectedPositions())
            rows.push_back(p);
        source->setOnlyRows(rows);
    }
    return source;
}

} // namespace grid
