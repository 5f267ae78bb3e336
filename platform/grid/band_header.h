#pragma once
#include <QWidget>

namespace grid {

class GridView;

// The strip above a banded view's column headers: each band's caption over its shown columns.
class BandHeader : public QWidget {
public:
    explicit BandHeader(GridView* view);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridView* view_;
};

} // namespace grid
