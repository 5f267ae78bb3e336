#pragma once
#include <QWidget>

namespace grid {

class GridView;

// The strip at the left of a view's rows: a mark at the current row (an arrow while browsing, "I"
// while it is edited, "*" while it is inserted) and, when row sizing is allowed, the handle by
// which the user drags the rows' height from a row's lower edge.
class RowIndicator : public QWidget {
public:
    explicit RowIndicator(GridView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The top of the tree's viewport in this strip's coordinates.
    int rowsTop() const;
    // The row whose lower edge is at y (within a few pixels), or an invalid index.
    QModelIndex edgeAt(int y) const;

    GridView* view_;
    int dragFrom_ = -1; // where a drag began
    int dragStart_ = 0; // the rows' height then
};

} // namespace grid
