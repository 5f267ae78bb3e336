#include "grid_tree.h"

#include "grid_delegate.h"
#include "grid_model.h"
#include "grid_view.h"
#include "grouped_model.h"
#include "platform/ui/typed_date_time.h"
#include <QAbstractSpinBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace grid {

GridTree::GridTree(GridView* view) : QTreeView(view), view_(view) {
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(true);
    setItemsExpandable(true);
    setRootIsDecorated(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void GridTree::contextMenuEvent(QContextMenuEvent* event) {
    emit view_->contextMenuRequested(event->globalPos());
}

void GridTree::mousePressEvent(QMouseEvent* event) {
    clickEdit_ = ClickEdit::None;
    // A column's button: the row becomes current and the owner hears the click.
    const QModelIndex index = indexAt(event->pos());
    const int row = view_->rows()->sourceRow(index);
    if (event->button() == Qt::LeftButton && row >= 0 && view_->delegate_->hasButton(index.column()) &&
        GridDelegate::buttonRect(visualRect(index)).contains(event->pos())) {
        setCurrentIndex(index);
        emit view_->cellButtonClicked(view_->model()->dataPosition(row),
                                      view_->model()->column(index.column()).name);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void GridTree::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    const int row = view_->rows()->sourceRow(index);
    if (row >= 0 && view_->hasDoubleClickHandler()) {
        if (view_->doubleClickEditsInPlace_ && (index.flags() & Qt::ItemIsEditable)) {
            // A cell that edits in place takes the double click itself: its editor opens (now,
            // or when the first click's pending edit comes due), and the owner hears nothing.
            if (clickEdit_ != ClickEdit::Pending) edit(index);
            return;
        }
        // The owner's handler takes the double click instead of the cell editor: the edit the
        // first click left pending must not open behind whatever the handler shows.
        if (clickEdit_ == ClickEdit::Pending) clickEdit_ = ClickEdit::Dropped;
        emit view_->cellDoubleClicked(view_->model()->dataPosition(row),
                                      view_->model()->column(index.column()).name);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void GridTree::keyPressEvent(QKeyEvent* event) {
    const bool editing = state() == EditingState;
    QTreeView::keyPressEvent(event);
    if (!editing && state() == EditingState) event->accept();
}

bool GridTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A column the user cannot see is never typed into, whatever cell is current.
    if (index.isValid() && view_->tree_->header()->isSectionHidden(index.column())) return false;
    if (trigger == AllEditTriggers && !event && clickEdit_ != ClickEdit::None) {
        const bool dropped = clickEdit_ == ClickEdit::Dropped;
        clickEdit_ = ClickEdit::None;
        if (dropped) return false;
    }
    // A date or time cell's editor opens with its whole text selected, as a text cell's does, so that
    // what is typed next replaces the whole value and is read whole; Qt's box would select its first
    // section and take the typing a section at a time. The key that opens it is typed only once the
    // whole text is selected. A section is typed into where the user picks one in the open editor.
    const bool opens =
        index.isValid() && !indexWidget(index) && view_->delegate_->editsDateOrTime(index.column());
    const bool keyOpens = opens && trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress;
    const bool started = QTreeView::edit(index, trigger, keyOpens ? nullptr : event);
    if (trigger == SelectedClicked && started && state() != EditingState) clickEdit_ = ClickEdit::Pending;
    if (opens && started)
        if (auto* editor = qobject_cast<QAbstractSpinBox*>(indexWidget(index))) {
            editor->selectAll();
            if (keyOpens) QCoreApplication::sendEvent(editor, event);
        }
    return started;
}

void GridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    if (RowKind(index.data(RowKindRole).toInt()) != RowKind::Group) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const Style* style = view_->delegate_->style(QStringLiteral("Group"));
    QBrush back = style ? view_->delegate_->background(*style) : QBrush();
    if (back.style() == Qt::NoBrush) back = option.palette.brush(QPalette::AlternateBase);
    painter->fillRect(option.rect, back);
    if (selectionModel()->isSelected(index) ||
        currentIndex().siblingAtColumn(0) == index.siblingAtColumn(0)) {
        QColor focus = option.palette.color(QPalette::Highlight);
        focus.setAlpha(64);
        painter->fillRect(option.rect, focus);
    }
    const int x = columnViewportPosition(treePosition());
    if (x < 0) return;
    const int level = index.data(LevelRole).toInt();
    const QRect branches(x, option.rect.top(), indentation() * (level + 1), option.rect.height());
    drawBranches(painter, branches, index);
    painter->save();
    QFont font = option.font;
    if (style && style->font) font = style->font->toQFont();
    painter->setFont(font);
    painter->setPen(style && style->textColor ? toQColor(*style->textColor)
                                              : option.palette.color(QPalette::Text));
    const QRect text(branches.right() + 4, option.rect.top(), viewport()->width() - branches.right(),
                     option.rect.height());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    painter->restore();
}

void GridTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    view_->updateParts();
}

void GridTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    view_->updateParts(); // the fixed band follows the rows' height
}

int GridTree::sizeHintForColumn(int column) const {
    const GridDelegate::WidthMeasure measure(*view_->delegate_);
    return QTreeView::sizeHintForColumn(column);
}

bool GridTree::finishEditing() {
    if (committing_ || state() != QAbstractItemView::EditingState) return true;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return true;
    // A date or time typed over the editor's whole text is read as leaving the cell would read it.
    if (!pelmo::ui::readTypedText(*editor)) return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridTree::commitData(QWidget* editor) {
    if (!editor || editor->parentWidget() != viewport()) return;
    committedColumn_ = currentIndex().column();
    const QScopedValueRollback committing(committing_, true);
    QTreeView::commitData(editor);
}

void GridTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!editor || editor->parentWidget() != viewport()) return;
    // A cell that posts its row as its value is taken makes the rows read again, which takes every
    // editor away with the old rows: the one in hand is gone already and only the move is left.
    const bool released = state() != EditingState;
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        if (!released) QTreeView::closeEditor(editor, hint);
        return;
    }
    // Tab and Shift+Tab go along the row, as in a spreadsheet, not down the tree; the next cell may
    // be in the other tree (the fixed band's or the rows'). The row is asked for after closing: a
    // row posted as its value was chosen may have moved. The column is the one whose value was
    // taken, which a reading of the rows again does not keep current.
    const int column = released ? committedColumn_ : currentIndex().column();
    if (!released) QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int row = view_->rows()->sourceRow(currentIndex());
    if (row >= 0 && column >= 0) view_->editBeside(row, column, hint == QAbstractItemDelegate::EditNextItem);
}

} // namespace grid
