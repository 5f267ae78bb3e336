/*
 * Implements a drag bar that resizes one neighbouring part by giving it a fixed height or width. A
 * left press records the pointer's global coordinate and the part's current size, each move sets
 * the size to that start size minus the distance moved, and a release ends the drag.
 */
#include "app/main_window_widgets.h"

#include <QMouseEvent>
#include <algorithm>

namespace pelmo::app {

PanelSplitter::PanelSplitter(Qt::Orientation orientation, QWidget* target, QWidget* parent)
    : QWidget(parent), orientation_(orientation), target_(target) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(5);
        setCursor(Qt::SplitVCursor);
    } else {
        setFixedWidth(5);
        setCursor(Qt::SplitHCursor);
    }
}

void PanelSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !target_) return;
    const QPoint at = event->globalPosition().toPoint();
    // Until a left press sets this, pressAt_ stays -1 and mouseMoveEvent ignores every move.
    pressAt_ = orientation_ == Qt::Horizontal ? at.y() : at.x();
    startSize_ = orientation_ == Qt::Horizontal ? target_->height() : target_->width();
}

void PanelSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (pressAt_ < 0 || !target_) return;
    const QPoint at = event->globalPosition().toPoint();
    // Dragging towards the part makes it smaller.
    const int moved = (orientation_ == Qt::Horizontal ? at.y() : at.x()) - pressAt_;
    // For a horizontal bar over a part 200 high, moving the pointer 30 down gives 200 - 30 = 170,
    // and moving it 250 up gives 450; dragging past the part's far edge stops at 0.
    setPartSize(target_, orientation_, std::max(0, startSize_ - moved));
}

void PanelSplitter::mouseReleaseEvent(QMouseEvent*) {
    pressAt_ = -1;
}

void setPartSize(QWidget* part, Qt::Orientation orientation, int size) {
    if (orientation == Qt::Horizontal)
        part->setFixedHeight(size);
    else
        part->setFixedWidth(size);
}

} // namespace pelmo::app
