// GridView: its column layout, its style sheet and its export.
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

// ---- Layout ----

GridLayout GridView::columnLayout() const {
    // Each column's record comes from the header as it stands now: its screen position, width and
    // visibility. Its sort index and direction come from the matching sort key, and its group
    // index from its place in the grouping, both matched ignoring case. For example, with a sort
    // of [Name ascending, Date descending], the Date column gets sortIndex 1 and descending true.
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
    // A band's position is its index in bandOrder_. A band missing from bandOrder_ gets
    // bandOrder_.size(), because std::find then returns the end.
    for (int b = 0; b < int(bands_.size()); ++b) {
        const auto at = std::find(bandOrder_.begin(), bandOrder_.end(), b);
        layout.bands.push_back({b, int(at - bandOrder_.begin()), bands_[size_t(b)].visible});
    }
    return layout;
}

void GridView::applyColumnLayout(const GridLayout& layout) {
    // The stored copy replaces any layout held back earlier. Sort, grouping and bands are left
    // untouched until the columns exist.
    if (model_->columnCount() == 0) {
        pendingLayout_ = layout; // the columns come when the data set opens
        return;
    }
    // A layout applied to existing columns drops the one held back, so that it is not applied a
    // second time.
    pendingLayout_.reset();
    // Columns the file does not know keep their design; unknown names are skipped.
    std::vector<std::pair<int, int>> positions; // position, column
    db::Sort sortKeys;
    std::vector<std::pair<int, QString>> groups;
    std::vector<std::pair<int, db::SortKey>> sorted;
    for (const ColumnLayout& col : layout.columns) {
        const int c = columnIndex(col.name);
        if (c < 0) continue;
        // Widths are capped at 4000, so a stored 5000 becomes 4000. A width of zero or less leaves
        // the column's current width.
        if (col.width > 0) header_->resizeSection(c, std::min(col.width, 4000));
        // In a banded view with bands, a column also stays hidden while its band is hidden in
        // bands_ as it is at this point.
        header_->setSectionHidden(c, !col.visible || (kind_ == ViewKind::Banded && !bands_.empty() &&
                                                      !bands_[size_t(bandOf(c))].visible));
        positions.emplace_back(col.position, c);
        if (col.sortIndex >= 0)
            sorted.emplace_back(col.sortIndex, db::SortKey{model_->column(c).name, col.descending});
        if (col.groupIndex >= 0) groups.emplace_back(col.groupIndex, model_->column(c).name);
    }
    // Columns are placed in stored-position order, ties going to the lower column index. Columns
    // the file does not list end up to the right of the listed ones. For example, with the header
    // [A,B,C] and the file giving B 0 and A 1, B moves to slot 0, giving [B,A,C], and A is already
    // at slot 1.
    std::sort(positions.begin(), positions.end());
    {
        // Header signals are blocked, so the intermediate moves reach no handler.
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
    // The band order is taken only when the file has as many bands as the view. The stable sort
    // keeps the file's order among equal positions. If an out-of-range index was dropped, the
    // order falls back to 0..n-1.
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
    // Gaps in the indexes are allowed: sort indexes 0 and 2 give two keys, in that order.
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
    // The comparison ignores case, so [name ascending] against a current [Name ascending] counts
    // as unchanged, and no sortingChanged is sent.
    const bool changed = before.size() != sortKeys.size() ||
                         !std::equal(before.begin(), before.end(), sortKeys.begin(),
                                     [](const db::SortKey& a, const db::SortKey& b) {
                                         return a.column.compare(b.column, Qt::CaseInsensitive) == 0 &&
                                                a.descending == b.descending;
                                     });
    setSortKeys(sortKeys, changed);
    // In grid mode the grouping is left as it is, so an empty grouping in the file does not clear
    // it either.
    if (!gridMode()) setGrouping(grouping);
    updateFrozen();
}

void GridView::storeLayout(const QString& path) const {
    // The layout is filed under the view's objectName.
    grid::storeLayout(path, objectName(), columnLayout());
}

void GridView::restoreLayout(const QString& path) {
    // A read error is thrown before anything is applied. A layout read before the columns exist is
    // held back by applyColumnLayout.
    applyColumnLayout(grid::restoreLayout(path, objectName()));
}

void GridView::resetLayout() {
    // -1 matches no column count, so the next build sizes the header again.
    columnsBuilt_ = -1;
    setColumns(design_);
    bandOrder_.clear();
    for (int b = 0; b < int(bands_.size()); ++b)
        bandOrder_.push_back(b);
    rebuildColumns();
    // Steps run in this order: design columns, bands in design order, rebuild, then sort and
    // grouping. The reset sort is not told to the owner, but setGrouping still emits
    // groupingChanged.
    setSortKeys(designSort_, false);
    setGrouping(designGrouping_);
}

void GridView::setDesignDefaults() {
    // Only the sort and grouping are captured; the column design is left as it is.
    designSort_ = sort();
    designGrouping_ = grouping();
}

// ---- Style sheet ----

void GridView::setGridStyleSheet(const std::optional<StyleSheet>& sheet) {
    sheet_ = sheet;
    // A sheet of another view kind is rebuilt as a sheet of this view's kind, with the same
    // caption and styles. An empty optional clears the sheet.
    if (sheet_ && sheet_->kind() != kind_) {
        StyleSheet converted(kind_, sheet_->caption());
        converted.assignStyles(*sheet_);
        sheet_ = converted;
    }
    styleSheetChanged();
}

void GridView::styleSheetChanged() {
    // The delegate is given a pointer into sheet_, so edits made in place reach it. The palettes
    // only follow once this method runs again.
    delegate_->setStyleSheet(gridStyleSheet());
    applyStyles();
}

void GridView::applyStyles() {
    // The parts drawn by Qt itself take their colours and fonts from palettes.
    auto apply = [this](QWidget* w, const QString& element, QPalette::ColorRole back,
                        QPalette::ColorRole text) {
        // Each element starts from the application's default palette and font, so a style removed
        // from the sheet falls back to those defaults.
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
        // Running after the Background style, the Content font wins for the rows' font.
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
    // Visual indexes are mapped to logical columns, so the export follows screen order. Hidden
    // columns are skipped, and widths stays parallel to columns.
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
    // Without multi-select, selectedOnly is ignored and every row is exported, not just the
    // current one.
    if (selectedOnly && multiSelect_) {
        std::vector<int> rows;
        for (int p : selectedPositions())
            rows.push_back(p);
        source->setOnlyRows(rows);
    }
    return source;
}

} // namespace grid
