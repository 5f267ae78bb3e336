// One data tab of the Progress Tracker: the header panel (gradient, the person's name, the title),
// the entry panel above and the grid of the person's rows below.
#pragma once

#include <QWidget>

class QLabel;
class DataModule;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class GradientPanel;
}

namespace pelmo::tracker {

struct TrackerGrid;

class ReadingPage : public QWidget {
    Q_OBJECT
public:
    ReadingPage(DataModule& dm, const TrackerGrid& grid, QWidget* parent = nullptr);

    // Where the tab's entry panel (or the Measurements tab's frames) goes.
    QWidget* entryArea() const { return entryArea_; }
    grid::GridView* view() const { return view_; }
    ui::GradientPanel* gradient() const { return gradient_; }
    QLabel* title() const { return title_; }
    QLabel* personName() const { return personName_; }

    // The grid as designed: the style sheet the view is built with.
    void applyDesignedStyleSheet();

private:
    const TrackerGrid& grid_;
    QWidget* entryArea_ = nullptr;
    grid::GridView* view_ = nullptr;
    ui::GradientPanel* gradient_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* personName_ = nullptr;
};

} // namespace pelmo::tracker
