// QuickChartManager "Quick Chart Manager": every quick chart in a grid over QuickChart, where names
// are changed and rows deleted in place, and the selected ones exported to a quick chart file
// (*.qc1) or such a file's charts added.
#pragma once
#include <QDialog>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class DataModule;

namespace grid {
class GridView;
}
namespace memdata {
class MemTable;
}
namespace pelmo::ui {
class WindowState;
}

class QuickChartManager : public QDialog {
    Q_OBJECT
public:
    explicit QuickChartManager(DataModule& dm, QWidget* parent = nullptr);
    ~QuickChartManager() override;

    // 1 from the opening; 0 after "Reset Grid": the close then deletes the grid's files.
    int SaveQCManagerLayout = 1;

    void exportSelected();  // "Export Selected "
    void importCharts();    // "Import"
    void prepareGridMenu(); // the group items show only while the grid is grouped
    void resetGrid();
    void settleAndStoreLayout();

protected:
    void done(int result) override;

private:
    void settlePendingEdit();

    DataModule& dm_;
    grid::GridView* QCManagerView = nullptr;
    QPushButton* exportSelectedButton = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* closeButton = nullptr;
    QMenu* gridMenu = nullptr;
    QAction* expandAllItem = nullptr;
    QAction* collapseAllItem = nullptr;
    QAction* afterGroups_ = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
    // Holds the rows of a file being written or read.
    std::unique_ptr<memdata::MemTable> dxMemChart;
    bool closing_ = false;
};
