// The chart on screen: a thin widget over a chart model and the renderer, with the legend's check
// boxes and a zoom rectangle (drag right and down to zoom in, drag left to undo the zoom).
#pragma once

#include "platform/chart/chart.h"
#include "platform/chart/renderer.h"

#include <QWidget>

namespace chart {

class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    ~ChartView() override;

    // The chart this view shows and owns; assigning another chart to it replaces the design.
    Chart& chart() { return chart_; }
    const Chart& chart() const { return chart_; }

    const Layout& layout() const { return layout_; } // of the last paint
    QImage image() const;                            // the chart at the view's size
    void copyToClipboard() const;

signals:
    void seriesToggled(int index, bool active);
    void zoomed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Chart chart_;
    db::Subscription repaint_; // ends before the chart
    Layout layout_;
    std::optional<QPointF> dragStart_;
    QPointF dragNow_;
};

} // namespace chart
