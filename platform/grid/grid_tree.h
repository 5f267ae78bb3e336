#pragma once
#include <QTreeView>

namespace grid {

class GridView;

// The rows of a grid view: a tree view whose group rows span the row. A view has two, the
// second over the first one's left edge for the fixed band.
class GridTree : public QTreeView {
public:
    explicit GridTree(GridView* view);

    using QTreeView::edit;
    using QTreeView::updateGeometries; // the header's height follows its wrapped captions

    // A best fit measures the rows' texts; row layout asks the delegate for heights alone.
    int sizeHintForColumn(int column) const override;

    // Commits an open cell editor and closes it; false (the editor left open) when what was typed
    // in it is refused.
    bool finishEditing();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The key that opens a cell's editor is typed into it and goes no further: the fixed band's
    // tree lies within the rows' tree, which would take it again and open a second editor.
    void keyPressEvent(QKeyEvent* event) override;

    // A click on a selected cell edits it after the double-click time (SelectedClicked); the view's
    // timer then asks for a plain edit of the current cell, which is where a dropped one is refused.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

    // Group rows are drawn across the row: the tree decoration and the group's text start at the
    // first shown column, whichever column that is.
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

    // Both trees share one delegate, which tells both about every editor: each takes its own.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    GridView* view_;
    enum class ClickEdit { None, Pending, Dropped };
    ClickEdit clickEdit_ = ClickEdit::None;
    int committedColumn_ = -1; // the column of the editor whose value was taken last
    bool committing_ = false;  // an editor's value going into the row, which may post it and so ask again
};

} // namespace grid
