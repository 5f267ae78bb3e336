/*
 * Builds a grid widget from a GridModel over a data source, a GroupedModel laid over that model,
 * one GridDelegate, and two GridTree views: the rows' tree and a fixed-band tree placed over its
 * left edge. The group box, band header, rows (with the row indicator), footer, filter box and
 * navigator are stacked top to bottom. The two trees share their model, selection model and
 * delegate, and signal connections keep their scroll position, section sizes and expanded groups
 * the same. Columns arrive with the model's reset: rebuildColumns sizes them as designed,
 * normalizeBandOrder keeps bands together, and updateFrozen shows or hides the fixed band.
 * updateParts then redraws the band captions and footer only when the columns' geometry changed.
 */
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

// A Card kind is kept as Table; every other kind stands as given, and kind_ decides elsewhere
// whether bands, band headers and the fixed band apply at all.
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
    // Parented to the rows' tree rather than the view, so the geometry updateFrozen gives it is in
    // the tree's coordinates and it is drawn over the tree's own viewport.
    frozen_->setParent(tree_);
    frozen_->setHeader(frozenHeader_);
    // A tree view turns its header's clicks off with its own sorting; the view sorts on them.
    header_->setSectionsClickable(true);
    frozenHeader_->setSectionsClickable(true);
    frozen_->setModel(rows_);
    // One selection model for both trees: a row selected in the fixed band is the same selection
    // the rows' tree and treeSelectionChanged see.
    frozen_->setSelectionModel(tree_->selectionModel());
    frozen_->setItemDelegate(delegate_);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    // Scrolling is mirrored both ways; QScrollBar emits valueChanged only when the value actually
    // changes, so the echo from the other bar ends after one step.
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
        // The expanded group keys are remembered by groupKey, not by index, and the other tree is
        // expanded only when it is not already, which ends the echo of its own expanded signal.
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
        // A resize in either header is copied to the other only when the sizes differ, so the copy
        // does not come back; the fixed band's width is then recomputed.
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
    // selectionOrder_ is emptied before the grouped rows are replaced, so nothing in it outlives
    // the rows it was recorded against.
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
    // Starts in single selection, which also sets both trees' selection mode, since the
    // constructor sets no mode of its own.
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
    // Any connection to an earlier source's editsDue is dropped first; with a null source none is
    // made.
    disconnect(editsDue_);
    // An open cell editor holds a value the row has not had yet: it goes into the row before the
    // row is posted or left, whichever command did that, as leaving the cell would put it there.
    if (source)
        editsDue_ = connect(source, &db::DataSource::editsDue, this, [this](bool* refused) {
            // The flag is only ever set, never cleared, so a refusal from any connected handler
            // stands.
            if (!finishEditing()) *refused = true;
        });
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
    // The design copy is kept, and columnsBuilt_ is set to -1 so that the next model reset
    // rebuilds the header even when the column count has not changed.
    design_ = columns;
    columnsBuilt_ = -1;
    delegate_->forgetRowHeights();
    // An empty list means one column per field instead.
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
    // Unlike the other by-name accessors, which ignore unknown names, this one throws
    // std::out_of_range, since it has no column to return a reference to.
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
    // The fixed band's header shows a column only when it is visible and belongs to a fixed band.
    frozenHeader_->setSectionHidden(c, !visible || !fixedColumn(c));
    updateFrozen();
}

bool GridView::columnVisible(const QString& name) const {
    const int c = columnIndex(name);
    // An unknown name reads as hidden, and columnWidth below reads it as width 0.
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
    // Walks visual positions, so the names come in the order the user sees them, not the model's
    // order.
    for (int v = 0; v < header_->count(); ++v) {
        const int c = header_->logicalIndex(v);
        if (!header_->isSectionHidden(c)) out << model_->column(c).name;
    }
    return out;
}

// Columns arrive with a model reset: size and show them as designed, then keep the layout.
void GridView::rebuildColumns() {
    // The header can lag the model during a reset; nothing is built until it has as many sections
    // as the model has columns.
    if (header_->count() != model_->columnCount()) return;
    // Builds once per column count: a later reset with, say, the same 5 columns keeps the user's
    // widths and order, unless setColumns has set columnsBuilt_ to -1.
    if (columnsBuilt_ == model_->columnCount()) return;
    columnsBuilt_ = model_->columnCount();
    delegate_->forgetRowHeights();
    {
        // Signals are blocked so that the sectionMoved handler does not run normalizeBandOrder and
        // updateFrozen after every single move; the loop puts each column back at its own logical
        // position.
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
    // A layout asked for before the columns existed is applied now; it is moved out and cleared
    // first, so it is applied once only.
    if (pendingLayout_) {
        const GridLayout layout = std::move(*pendingLayout_);
        pendingLayout_.reset();
        applyColumnLayout(layout);
    }
}

// ---- Bands ----

int GridView::bandOf(int column) const {
    // A band number out of range, or any band while bands_ is empty, counts as band 0.
    const int band = model_->column(column).band;
    return band >= 0 && band < int(bands_.size()) ? band : 0;
}

int GridView::bandFirstColumn(int band) const {
    for (int c = 0; c < model_->columnCount(); ++c)
        if (bandOf(c) == band) return c;
    // Gives 0 when no column belongs to the band.
    return 0;
}

bool GridView::fixedColumn(int column) const {
    // Only a banded view with bands has fixed columns; this also keeps bands_ from being indexed
    // while it is empty.
    if (kind_ != ViewKind::Banded || bands_.empty()) return false;
    const Band& b = bands_[size_t(bandOf(column))];
    return b.fixedLeft && b.visible;
}

void GridView::setBands(std::vector<Band> bands) {
    bands_ = std::move(bands);
    // The band order restarts as 0, 1, 2, … in list order.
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
    // Fixed bands are ranked first, then the others, each group in bandOrder_ order. For bands 0
    // (not fixed), 1 (fixed), 2 (not fixed) the ranks are band 1: 0, band 0: 1, band 2: 2.
    for (int fixed = 1; fixed >= 0; --fixed)
        for (int b : bandOrder_)
            if (bands_[size_t(b)].fixedLeft == bool(fixed)) rank[size_t(b)] = next++;
    // A stable sort keeps the user's order of the columns within each band.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return rank[size_t(bandOf(a))] < rank[size_t(bandOf(b))]; });
    // Blocked so that the moves below do not come back through sectionMoved; positions before v
    // are already settled when v is placed.
    const QSignalBlocker block(header_);
    for (int v = 0; v < int(order.size()); ++v) {
        const int from = header_->visualIndex(order[size_t(v)]);
        if (from != v) header_->moveSection(from, v);
    }
    header_->viewport()->update();
}

int GridView::frozenRight() const {
    // The x just past the fixed band's right edge in this view's coordinates, or 0 while no band
    // is shown.
    return frozen_->isVisible() ? tree_->x() + frozen_->geometry().right() + 1 + tree_->frameWidth() : 0;
}

QRect GridView::sectionRect(int column, int) const {
    const int offset = tree_->x() + tree_->frameWidth();
    // A fixed column is measured in the band's header, since the rows' tree leaves that cell to
    // the band drawn over it; the rectangle spans the view's full height.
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
    // covered marks the columns the band shows, and width sums their widths from the rows' header,
    // whose sizes the band copies.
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
        // The band's header is moved into the rows' header's visual order with its signals
        // blocked.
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
        // Later children are drawn above earlier ones, so the band is raised only when a shown
        // sibling after it overlaps its area.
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

// Runs on every scroll and resize; the band's height follows the rows' viewport, which changes
// with the tree's size.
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
    // Nothing is redrawn unless this fingerprint or the band captions differ from the last one
    // kept.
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
    // Back in single selection, only the current row stays selected.
    if (!on) {
        tree_->selectionModel()->clearSelection();
        const QModelIndex current = tree_->currentIndex();
        if (current.isValid())
            tree_->selectionModel()->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void GridView::setGroupingAllowed(bool allowed) {
    groupingAllowed_ = allowed;
    // Disallowing grouping hides the group box, but allowing it does not show it again.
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
    // A negative height is clamped to 0 before the delegate hears it.
    dataRowHeight_ = std::max(0, height);
    delegate_->setDataRowHeight(dataRowHeight_);
    // The trees lay out their rows again, so each row's height is asked for anew; the band then
    // follows the new heights.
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
    // The message belongs to the window whose grid refused the edit, also while the window manager
    // still holds the activation elsewhere (with another box just closed): a box owned by another
    // window would open behind one that stays on top.
    const pelmo::ui::CommandWindow owner(this);
    // When the owner listens to error, it alone handles the message; otherwise a dialog shows it.
    if (isSignalConnected(QMetaMethod::fromSignal(&GridView::error)))
        emit error(message);
    else
        pelmo::ui::Dialogs::instance().error(message);
}

} // namespace grid
