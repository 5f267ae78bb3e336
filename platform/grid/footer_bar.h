#pragma once
#include <QWidget>

namespace grid {

class GridView;

// The strip below a view's rows: each column's summary in line with its header section.
class FooterBar : public QWidget {
public:
    explicit FooterBar(GridView* view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridView* view_;
};

} // namespace grid
