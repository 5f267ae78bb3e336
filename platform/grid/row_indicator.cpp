/*
 * Paints a narrow strip beside a grid view's tree and lets the user drag the rows' height from it.
 * It repaints whenever the tree's viewport paints, found through an event filter. Both painting
 * and hit-testing walk the visible rows from indexAt(0, 0) down through indexBelow and shift each
 * row's rectangle by rowsTop() into strip coordinates. A left press near a row's lower edge
 * records where the drag began and that row's height; the release sets the view's data row height
 * from the distance moved.
 */
#include "row_indicator.h"

#include "grid_model.h"
#include "grid_view.h"
#include "grouped_model.h"
#include "platform/db/dataset.h"
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTreeView>

namespace grid {

namespace {
constexpr int EdgeReach = 3; // pixels either side of a row's lower edge that take a drag
constexpr int MinimumHeight = 8;
} // namespace

RowIndicator::RowIndicator(GridView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("RowIndicator"));
    setFixedWidth(14);
    // Tracking delivers moves with no button held, so the cursor can change over row edges.
    setMouseTracking(true);
    // The strip follows whatever redraws the rows: scrolling, the current row, edits, groups.
    view_->treeView()->viewport()->installEventFilter(this);
}

bool RowIndicator::eventFilter(QObject* watched, QEvent* event) {
    // update() coalesces repaints, and the base filter's result is returned, so the viewport still
    // gets its paint.
    if (event->type() == QEvent::Paint && watched == view_->treeView()->viewport()) update();
    return QWidget::eventFilter(watched, event);
}

int RowIndicator::rowsTop() const {
    const QTreeView* tree = view_->treeView();
    // The tree's offset within the strip plus the viewport's offset within the tree (its header
    // and frame): with both widgets at y 0 and a 22-pixel header, rows start at 22.
    return tree->geometry().top() - geometry().top() + tree->viewport()->geometry().top();
}

QModelIndex RowIndicator::edgeAt(int y) const {
    const QTreeView* tree = view_->treeView();
    const int top = rowsTop();
    // The walk stops at the first row starting below the strip.
    for (QModelIndex i = tree->indexAt(QPoint(0, 0)); i.isValid(); i = tree->indexBelow(i)) {
        const QRect r = tree->visualRect(i);
        if (r.top() + top > height()) break;
        // r.bottom() + 1 is the first pixel under the row: a row ending at viewport y 39 with
        // rowsTop 22 has its edge at 62, so presses at y 59 through 65 take it.
        if (std::abs(r.bottom() + 1 + top - y) <= EdgeReach) return i;
    }
    return {};
}

void RowIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QTreeView* tree = view_->treeView();
    const int top = rowsTop();
    // The corner beside the column headers.
    QStyleOptionHeader corner;
    corner.initFrom(this);
    // The corner is exactly as high as the rows' top, so it lines up with the column headers.
    corner.rect = QRect(0, 0, width(), top);
    style()->drawControl(QStyle::CE_HeaderSection, &corner, &p, this);
    p.fillRect(QRect(0, top, width(), height() - top), palette().brush(QPalette::Button));
    // The clip keeps rows that extend past the viewport from being painted below it.
    p.setClipRect(QRect(0, top, width(), tree->viewport()->height()));

    // currentRow is a source row; each visible index is mapped through sourceRow before it is
    // compared. A negative value means no current row, and no mark is drawn.
    const int current = view_->model()->currentRow();
    const db::DataSet* ds = view_->dataSet();
    p.setPen(palette().color(QPalette::Mid));
    for (QModelIndex i = tree->indexAt(QPoint(0, 0)); i.isValid(); i = tree->indexBelow(i)) {
        QRect r = tree->visualRect(i);
        r.setLeft(0);
        r.setWidth(width());
        r.translate(0, top);
        if (r.top() > height()) break;
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (current < 0 || view_->rows()->sourceRow(i) != current) continue;
        // The mark's pen and brush are restored so that the next row's dividing line keeps the Mid
        // colour.
        p.save();
        p.setPen(palette().color(QPalette::ButtonText));
        p.setBrush(palette().color(QPalette::ButtonText));
        const QPoint c = r.center();
        if (ds && ds->state() == db::DataSet::State::Insert) {
            p.drawText(r, Qt::AlignCenter, QStringLiteral("*"));
        } else if (ds && ds->state() == db::DataSet::State::Edit) {
            p.drawText(r, Qt::AlignCenter, QStringLiteral("I"));
        } else {
            // A solid triangle 4 pixels wide and 8 high, pointing right, centred on the row.
            const QPoint arrow[] = {{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
            p.drawPolygon(arrow, 3);
        }
        p.restore();
    }
}

void RowIndicator::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !view_->rowSizingAllowed()) return;
    const QModelIndex edge = edgeAt(event->position().toPoint().y());
    if (!edge.isValid()) return;
    dragFrom_ = event->position().toPoint().y();
    // The height of the row whose edge was taken.
    dragStart_ = view_->treeView()->visualRect(edge).height();
}

void RowIndicator::mouseMoveEvent(QMouseEvent* event) {
    // While dragging, the split cursor stays as it is.
    if (dragFrom_ >= 0) return;
    const bool onEdge = view_->rowSizingAllowed() && edgeAt(event->position().toPoint().y()).isValid();
    setCursor(onEdge ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void RowIndicator::mouseReleaseEvent(QMouseEvent* event) {
    if (dragFrom_ < 0) return;
    // New height is the start height plus the distance moved, at least 8: a 20-pixel row dragged
    // from y 62 to 72 becomes 30, and one dragged up to 40 stops at 8.
    const int height = std::max(MinimumHeight, dragStart_ + event->position().toPoint().y() - dragFrom_);
    // Cleared before the height is applied, so moves show the hover cursor again and a later
    // release does nothing.
    dragFrom_ = -1;
    view_->setDataRowHeight(height);
}

} // namespace grid
