#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pelmo::app {

// A bar between two parts of a window that the user drags to resize the part on one side of it:
// the part below a horizontal bar (its height), or the part right of a vertical bar (its width).
// The part keeps that size while the window resizes; only the other side stretches.
class PanelSplitter : public QWidget {
    Q_OBJECT
public:
    PanelSplitter(Qt::Orientation orientation, QWidget* target, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation orientation_;
    QPointer<QWidget> target_;
    int pressAt_ = -1;
    int startSize_ = 0;
};

// Gives a widget a fixed height or width, the way the window's bottom and right parts are sized.
void setPartSize(QWidget* part, Qt::Orientation orientation, int size);

} // namespace pelmo::app
