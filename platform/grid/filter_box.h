#pragma once
#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

namespace grid {

class GridView;

// The filter box: the filter as text, a check box that turns it on and off, the builder.
class FilterBox : public QWidget {
public:
    explicit FilterBox(GridView* view);
    void refresh();

private:
    GridView* view_;
    QToolButton* clear_;
    QCheckBox* active_;
    QLabel* text_;
};

} // namespace grid
