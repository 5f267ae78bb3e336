#pragma once
#include <QWidget>

namespace grid {

class GridView;

// What a column header dragged to the group-by box carries: the column's name.
inline constexpr const char* ColumnMime = "application/x-pelmo-grid-column";

// The group-by box: the grouping columns as buttons; a header dropped here groups by it.
class GroupByBox : public QWidget {
public:
    explicit GroupByBox(GridView* view);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRect chip(int i) const;
    GridView* view_;
};

} // namespace grid
