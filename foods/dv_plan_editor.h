// DailyValuePlanEditor, "Percent Daily Value Plan Editor": the plans of % daily values, each naming a set
// of nutrients with the daily value that 100 % stands for. Made for each opening and freed when it
// closes.
#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QMenu;
class QPushButton;
class DataModule;
class QSplitter;

namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

class DailyValuePlanEditor : public QDialog {
    Q_OBJECT
public:
    explicit DailyValuePlanEditor(DataModule& data, QWidget* owner = nullptr);

    // The names a plan's nutrient can take: the nutrient columns of a food after its gram weight,
    // sorted without regard to case.
    static QStringList nutrientNames();

    // Settles pending edits of the plans and then of their nutrients, with the user's answers.
    void settlePendingEdits();
    void finishClosing();
    // The website button of the current plan.
    void openPlanWebsite();
    void printDailyValuePlans();
    void openReports();
    void showHelp();          // "&Help"
    void resetPlanGrid();     // plan grid
    void resetNutrientGrid(); // nutrient grid

protected:
    void done(int result) override;

private:
    // Private: the tests find them by object name.
    QLabel* introLabel; // the window's text
    QLabel* planLabel;  // the current plan's description
    QPushButton* helpButton;  // "&Help"
    QPushButton* closeButton; // "&Close"
    grid::GridView* planView;
    QSplitter* splitter;
    QWidget* detailPanel;
    grid::GridView* nutrientView;
    QMenu* planMenu;     // plan grid
    QMenu* nutrientMenu; // nutrient grid
    pelmo::ui::WindowState* placement;

    QMenu* gridMenu(grid::GridView* view, const char* name, void (DailyValuePlanEditor::*reset)());

    enum class GridAtClose { Store, Reset };
    GridAtClose planGrid_ = GridAtClose::Store;
    GridAtClose nutrientGrid_ = GridAtClose::Store;
    DataModule& data_;
};

namespace pelmo::foods {

// "&Manage % Daily Values Plans": the plan editor, modally above `owner`, unless `instance` (the
// opener's own) is open already.
void manageDailyValuePlans(DataModule& data, QWidget* owner, QPointer<DailyValuePlanEditor>& instance);

} // namespace pelmo::foods
