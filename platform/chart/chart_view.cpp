/*
 * Shows a chart model in a widget: each paint draws it through the renderer and keeps the returned
 * layout, which the mouse handlers use to hit-test legend check boxes and to turn pixels into
 * values. A left press on a legend check box flips that series; a press inside a cartesian plot
 * starts a drag, moves redraw its rectangle, and the release either zooms in, undoes the zoom or
 * does nothing.
 */
#include "platform/chart/chart_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace chart {

namespace {
constexpr double kMinZoomDrag = 4; // pixels; a smaller drag is a click
}

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    // Every edit of the model schedules a repaint.
    repaint_ = chart_.onEdited([this] { update(); });
    setMinimumSize(120, 80);
}

ChartView::~ChartView() = default;

QImage ChartView::image() const {
    return renderImage(chart_, size());
}

void ChartView::copyToClipboard() const {
    QGuiApplication::clipboard()->setImage(image());
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    layout_ = chart::render(chart_, painter, QRectF(rect()));
    if (dragStart_) {
        const LinePen& pen = chart_.zoomPen();
        painter.setPen(QPen(pen.colour.isValid() ? pen.colour : Qt::black, std::max(1, pen.width)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(*dragStart_, dragNow_).normalized());
    }
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    for (const LegendItem& item : layout_.legend) {
        // Only rows with a drawn check box and a series (pie slice rows carry a point index)
        // toggle.
        if (!item.checkBox.isEmpty() && item.box.contains(at) && item.point < 0) {
            Series& s = chart_.series(item.series);
            s.setActive(!s.isActive());
            emit seriesToggled(item.series, s.isActive());
            return;
        }
    }
    if (layout_.cartesian && layout_.plot.contains(at)) {
        dragStart_ = at;
        dragNow_ = at;
    }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragStart_) return QWidget::mouseMoveEvent(event);
    dragNow_ = event->position();
    update();
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragStart_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QPointF start = *dragStart_, end = event->position();
    dragStart_.reset();
    update();
    // Dragging left or up by more than the threshold undoes: start (100,100), end (90,150) gives
    // 90 < 96.
    if (end.x() < start.x() - kMinZoomDrag || end.y() < start.y() - kMinZoomDrag) {
        chart_.undoZoom();
        emit zoomed();
        return;
    }
    // A short drag right or down is a click: end (102,150) gives 2 < 4, so nothing zooms.
    if (end.x() - start.x() < kMinZoomDrag || end.y() - start.y() < kMinZoomDrag) return;
    const QRectF r = QRectF(start, end).intersected(layout_.plot);
    // Pixel y grows downward, so the bottom-left corner holds the lowest values.
    const QPointF lo = layout_.toValues(r.bottomLeft()), hi = layout_.toValues(r.topRight());
    chart_.zoomTo({lo.x(), hi.x(), lo.y(), hi.y()});
    emit zoomed();
}

} // namespace chart
