// The tracker's three libraries, each a grid over its table kept as the user edits it in place:
// ExerciseLibraryWindow "Exercise Library" (Ex_Names), MedicationsLibraryWindow "Medications Library"
// (Med_Names) and VitalogLibraryWindow "Vitalog Library " (VLGDefaults). One scheme for all three: window
// placement, grid layout and style sheet kept between runs, "Reset Grid" and the grid's pop-up menu.
#pragma once

#include <QDialog>

class QAction;
class QMenu;
class DataModule;

namespace db {
class Table;
}
namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::tracker {

struct LibraryDesign;

class TrackerLibrary : public QDialog {
    Q_OBJECT
public:
    ~TrackerLibrary() override;

    // 1 from the opening; 0 after "Reset Grid": the close then deletes the grid's files.
    int KeepLayout = 1;

    void prepareGridMenu(); // the group items show only while the grid is grouped
    void resetGrid();
    void settleAndStoreLayout();

protected:
    TrackerLibrary(DataModule& dm, const LibraryDesign& design, QWidget* parent);
    void done(int result) override;

private:
    void settlePendingEdit();

    const LibraryDesign& design_;
    db::Table& table_;
    grid::GridView* view_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* expand_ = nullptr;
    QAction* collapse_ = nullptr;
    QAction* afterGroups_ = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
    bool closing_ = false;
};

} // namespace pelmo::tracker

class ExerciseLibraryWindow : public pelmo::tracker::TrackerLibrary {
    Q_OBJECT
public:
    explicit ExerciseLibraryWindow(DataModule& dm, QWidget* parent = nullptr);
};

class MedicationsLibraryWindow : public pelmo::tracker::TrackerLibrary {
    Q_OBJECT
public:
    explicit MedicationsLibraryWindow(DataModule& dm, QWidget* parent = nullptr);
};

class VitalogLibraryWindow : public pelmo::tracker::TrackerLibrary {
    Q_OBJECT
public:
    explicit VitalogLibraryWindow(DataModule& dm, QWidget* parent = nullptr);
};
