#pragma once
#include "export.h"
#include "grid_column.h"
#include "layout.h"
#include "picture_codec.h"
#include "platform/db/filter.h"
#include "style_sheet.h"
#include "summary.h"
#include <QItemSelection>
#include <QMetaMethod>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTreeView;

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace grid {

class GridDelegate;
class GridModel;
class GroupedModel;
class Navigator;
class PictureCache;
class GridTree;
class GridHeader;
class BandHeader;
class FooterBar;
class GroupByBox;
class FilterBox;
class RowIndicator;

// A band of a banded view: a caption over a group of columns; a fixed band stays at the left
// while the other columns scroll.
struct Band {
    QString caption;
    bool fixedLeft = false;
    bool visible = true;
};

// A table or banded grid view over a data source. Rows come from the data set on demand; the
// current row follows the data set's cursor both ways. Sorting, grouping and filtering are done
// in memory, or in grid mode handed to the owner (sortingChanged, filterChanged) to rewrite its
// query. The view's name (objectName) names it in layout files. Card views are CardView.
class GridView : public QWidget {
    Q_OBJECT
public:
    explicit GridView(ViewKind kind = ViewKind::Table, QWidget* parent = nullptr);
    ~GridView() override;

    ViewKind kind() const { return kind_; }

    // ---- Data and columns ----
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    db::DataSet* dataSet() const;
    GridModel* model() const { return model_; }
    GroupedModel* rows() const { return rows_; }

    // The design of the columns (empty: one per field, made when the data set opens). Also the
    // defaults that resetLayout returns to.
    void setColumns(std::vector<GridColumn> columns);
    int columnCount() const;
    // By column name or field name, ignoring case; throws std::out_of_range for an unknown one.
    GridColumn& column(const QString& name);
    int columnIndex(const QString& name) const; // -1 when unknown
    // Applies a changed caption, format, editor, read-only flag or band of a column.
    void columnChanged(const QString& name);
    void setColumnVisible(const QString& name, bool visible);
    bool columnVisible(const QString& name) const;
    void setColumnWidth(const QString& name, int width);
    int columnWidth(const QString& name) const;
    // The names of the shown columns, in screen order.
    QStringList visibleColumns() const;

    // ---- Bands (banded views) ----
    void setBands(std::vector<Band> bands);
    const std::vector<Band>& bands() const { return bands_; }
    void setBandVisible(int band, bool visible);
    void setBandHeadersVisible(bool visible);
    bool bandHeadersVisible() const { return bandHeadersVisible_; }

    // ---- Behaviour ----
    void setReadOnly(bool readOnly);
    bool readOnly() const;
    void setGridMode(bool on);
    bool gridMode() const;
    void setCaseInsensitive(bool on);
    void setMultiSelect(bool on);
    bool multiSelect() const { return multiSelect_; }
    void setSortingAllowed(bool allowed) { sortingAllowed_ = allowed; }
    void setGroupingAllowed(bool allowed);
    void setFilteringAllowed(bool allowed);
    void setConfirmDelete(bool confirm);
    bool confirmDelete() const { return confirmDelete_; }
    // A double click on a cell that edits in place opens its editor instead of reaching the owner's
    // cellDoubleClicked (off: every double click on a row reaches the owner).
    void setDoubleClickEditsInPlace(bool on) { doubleClickEditsInPlace_ = on; }

    // ---- Parts ----
    // The column headers (off: the rows start at the top; band headers are set apart).
    void setHeadersVisible(bool visible);
    bool headersVisible() const;
    void setGroupByBoxVisible(bool visible);
    bool groupByBoxVisible() const;
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    void setGroupFootersVisible(bool visible);
    void setNavigatorVisible(bool visible);
    // The strip at the left of the rows that marks the current row.
    void setRowIndicatorVisible(bool visible);
    bool rowIndicatorVisible() const;
    // The user may drag the rows' height at a row's lower edge in the row indicator.
    void setRowSizingAllowed(bool allowed) { rowSizingAllowed_ = allowed; }
    bool rowSizingAllowed() const { return rowSizingAllowed_; }
    // Every row's height; 0: measured from the fonts.
    void setDataRowHeight(int height);
    int dataRowHeight() const { return dataRowHeight_; }
    Navigator* navigator() const { return navigator_; }
    QTreeView* treeView() const;
    // How the picture columns' cells decode their bytes.
    void setPictureCodec(PictureCodec codec);
    PictureCache* pictures() const;

    // ---- Sorting, grouping, filtering ----
    void setSort(const db::Sort& sort);
    db::Sort sort() const;
    void setGrouping(const QStringList& columns);
    QStringList grouping() const;
    bool isGrouped() const { return !grouping().isEmpty(); }
    void expandAll();
    void collapseAll();
    void setFilter(const db::Filter& filter, bool active = true);
    db::Filter filter() const { return filter_; }
    bool filterActive() const { return filterActive_ && !filter_.isEmpty(); }
    // The filter builder: the operators it offers (default: all), the folder of saved filters
    // and a check before it opens (false keeps it closed, e.g. when the folder can't be made).
    void setFilterOperators(const QList<db::Condition::Op>& operators) { filterOperators_ = operators; }
    const QList<db::Condition::Op>& filterOperators() const { return filterOperators_; }
    void setFilterFolder(const QString& folder) { filterFolder_ = folder; }
    const QString& filterFolder() const { return filterFolder_; }
    std::function<bool()> beforeFilterDialog;
    void showFilterBuilder();
    // "Filter Builder...": the builder from the header menu and from a window's pop-up menu of the
    // grid, so that a filter can be made where none exists yet (the filter box shows only once one does).
    QAction* filterBuilderAction();
    void showColumnChooser();

    // ---- Summaries ----
    void setFooterSummaries(std::vector<SummaryItem> items);
    void setGroupSummaries(std::vector<SummaryItem> items);
    QString footerText(const QString& column) const;

    // ---- Rows and selection ----
    int currentPosition() const; // the data set position of the current row; -1 none
    // The name of the column whose data cell is at a point of the screen (a right click's); ""
    // elsewhere, on group rows too.
    QString columnAt(const QPoint& globalPos) const;
    // The selected rows as data set positions, in the order the user selected them (after Select
    // All, the order shown); without multi-select, the current row.
    std::vector<int> selectedPositions() const;
    void selectAll();
    void clearSelection();
    // Adds a row to the selection (multi-select), as a Ctrl-click does.
    void selectPosition(int position);
    // Deletes the selected rows through the data set (each with its events), after the
    // "Delete all selected records?" confirmation when confirmDelete is on. Returns the rows
    // deleted; an error stops there and is rethrown (rows already deleted stay deleted).
    int deleteSelected();

    // Commits an open cell editor and closes it, as a window does before it settles its data, and as
    // the view does before its data set posts or leaves its row; false (the editor left open) when
    // what was typed in it is refused.
    bool finishEditing();
    // Opens the editor of the first editable shown column of the row being edited or inserted.
    void editCurrentRow();

    // ---- Update ----
    void beginUpdate();
    void endUpdate();
    bool updating() const { return updateCount_ > 0; }

    // ---- Layout ----
    GridLayout columnLayout() const;
    void applyColumnLayout(const GridLayout& layout);
    void storeLayout(const QString& path) const; // throws LayoutError
    void restoreLayout(const QString& path);     // throws LayoutError (the view keeps its layout)
    void resetLayout();                          // the design-time columns, sort and grouping
    // Takes the current sort and grouping as the design that resetLayout returns to.
    void setDesignDefaults();

    // ---- Style sheet ----
    void setGridStyleSheet(const std::optional<StyleSheet>& sheet);
    const StyleSheet* gridStyleSheet() const { return sheet_ ? &*sheet_ : nullptr; }
    StyleSheet* gridStyleSheet() { return sheet_ ? &*sheet_ : nullptr; }
    void styleSheetChanged(); // after the sheet was edited in place

    // ---- Export ----
    // The shown columns in screen order and the rows with every group expanded; only the
    // selected rows when asked for and the view is in multi-select mode.
    std::unique_ptr<ExportSource> exportSource(bool selectedOnly = false) const;

signals:
    // The sort and filter as set by the user or code, by field name, ready for a query.
    void sortingChanged(const db::Sort& sort);
    void filterChanged(const db::Filter& filter, bool active);
    void groupingChanged();
    void selectionChanged();
    void cellDoubleClicked(int position, const QString& column);
    // A click on a row's cell, in the fixed band or in the columns that scroll.
    void cellClicked(int position, const QString& column);
    // The button of a column whose editor has one (ColumnEditor::button) was clicked.
    void cellButtonClicked(int position, const QString& column);
    // The column header menu is about to show; its entries may be hidden by position.
    void headerMenuAboutToShow(QMenu* menu);
    // A right click on the rows or the empty grid area (global position).
    void contextMenuRequested(const QPoint& globalPos);
    void error(const QString& message);

private:
    friend class GridTree;
    friend class GridHeader;
    friend class BandHeader;
    friend class FooterBar;
    friend class GroupByBox;
    friend class FilterBox;
    friend class RowIndicator;
    void rebuildColumns();
    void afterRowsReset();
    void applyStyles();
    void syncCurrentFromModel(int row);
    int firstShownColumn() const; // in screen order; 0 when none is shown
    void treeCurrentChanged(const QModelIndex& current);
    void treeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void headerClicked(int logical);
    void showHeaderMenu(const QPoint& globalPos, int logical);
    void normalizeBandOrder();
    void bestFit(int column);
    void updateFrozen();
    void updateParts();
    int headerHeight() const; // 0 while the headers are hidden
    void reportError(const QString& message);
    // Opens the editor of the next (previous) editable shown column after `from` in its row, in the
    // tree that shows it; at the row's end nothing opens. A `from` column of -1 starts at the row's
    // edge. Returns whether an editor opened.
    bool editBeside(int row, int from, bool forward);
    int bandOf(int column) const;
    int bandFirstColumn(int band) const;
    int frozenRight() const;
    bool hasDoubleClickHandler() const {
        return isSignalConnected(QMetaMethod::fromSignal(&GridView::cellDoubleClicked));
    }
    bool fixedColumn(int column) const;
    void setSortKeys(const db::Sort& sort, bool tell);
    QString fieldNameOf(const QString& column) const;
    db::Filter withFieldNames(db::Filter filter) const;
    void applyFilter(bool tell);
    // The rectangle (in the strip's coordinates) of a column, for bands and the footer.
    QRect sectionRect(int column, int stripWidth) const;

    ViewKind kind_;
    GridModel* model_;
    GroupedModel* rows_;
    GridDelegate* delegate_;
    GridTree* tree_;
    GridTree* frozen_; // the fixed band, over the tree's left edge
    GridHeader* header_;
    GridHeader* frozenHeader_;
    BandHeader* bandHeader_;
    // Where the band header and the footer last drew their parts, and the band captions.
    std::vector<int> partsLayout_;
    QStringList partsCaptions_;
    FooterBar* footer_;
    GroupByBox* groupBox_;
    FilterBox* filterBox_;
    Navigator* navigator_;
    RowIndicator* indicator_;
    QMetaObject::Connection editsDue_; // the data source asking for the open editor's value

    std::vector<GridColumn> design_;
    db::Sort designSort_;
    QStringList designGrouping_;
    std::vector<Band> bands_;
    std::vector<int> bandOrder_;              // band indexes in screen order
    int columnsBuilt_ = -1;                   // the column count the header was last sized for
    std::optional<GridLayout> pendingLayout_; // restored before the columns existed
    bool bandHeadersVisible_ = true;
    bool multiSelect_ = false;
    bool sortingAllowed_ = true;
    bool groupingAllowed_ = true;
    bool filteringAllowed_ = true;
    bool confirmDelete_ = true;
    bool rowSizingAllowed_ = false;
    int dataRowHeight_ = 0;
    bool doubleClickEditsInPlace_ = false;
    db::Filter filter_;
    bool filterActive_ = true;
    QList<db::Condition::Op> filterOperators_;
    QAction* filterBuilderAction_ = nullptr;
    QString filterFolder_;
    std::optional<StyleSheet> sheet_;
    int updateCount_ = 0;
    bool syncing_ = false;
    std::vector<int> selectionOrder_; // flat rows
    QSet<QString> expanded_;          // group keys
};

// Keeps a view from redrawing for a scope, also when an error escapes.
class UpdateGuard {
public:
    explicit UpdateGuard(GridView& view) : view_(view) { view_.beginUpdate(); }
    ~UpdateGuard() { view_.endUpdate(); }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    GridView& view_;
};

} // namespace grid
