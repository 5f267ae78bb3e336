#pragma once
#include "datamodule/window_hooks.h"

#include <QDialog>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSplitter;
class DataModule;

namespace grid {
class GridView;
struct GridFiles;
} // namespace grid
namespace memdata {
class MemTable;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::people {

// What the planner reads of the People window's age labels.
struct AgeLabels {
    QString yearsCaption; // "Age - Years:"
    QString years;
    QString months;
};

// The People window's three ways into the planner; each registers it for the plan events while it
// is open and frees it however it closes.
// "&Pick DRI Defaults": the "Update Goals" panel shown, the first plan current; a pending edit of
// the person is left as it is.
void PickDRIDefaults(QWidget* parent, DataModule& dm, const AgeLabels& age);
// "Open DRI Planner": the pending person edit settled first (a failed post stops it).
void OpenDRIPlanner(QWidget* parent, DataModule& dm, const AgeLabels& age);
// "Make into DRI Plan": after the question, a plan built from the person's goals, then the planner
// on that plan.
void MakeIntoDRIPlan(QWidget* parent, DataModule& dm, const AgeLabels& age);

} // namespace pelmo::people

// "Dietary Reference Intakes Planner": the DRI plans and their nutrient rows in two grids, nutrient
// rows copied between plans, the plans' reports, and, when opened for picking, "Update Goals", which
// writes the current plan into the current person's goals.
class DriPlannerWindow : public QDialog, public pelmo::hooks::DRIPlannerHooks {
    Q_OBJECT
public:
    DriPlannerWindow(DataModule& dm, pelmo::people::AgeLabels age, QWidget* parent = nullptr);
    ~DriPlannerWindow() override;

    // The copied nutrient rows, until the next copy or the window's end.
    memdata::MemTable& DRICopy() { return *DRICopy_; }

    // The "Update Goals" panel, shown only when the planner is opened for picking.
    void showUpdateGoals(bool shown);
    // The plan grid on its first shown row, or on the plan with this key when the grid shows it
    // (walking the shown rows once); the first row otherwise.
    void focusPlan(std::optional<qint64> key = std::nullopt);
    // The keys of the plans selected in the plan grid in multi-select mode, in the order the grid
    // shows them; none outside multi-select mode.
    QVariantList selectedPlanKeys() const;

    // Commands
    void showPlanAndAge();
    void finishClosing();
    void updateGoals(); // "Update Goals"
    void resetDisplayDefaults();
    void openReports();
    void printDRIPlans();
    void showHelp();
    void preparePlanMenu();
    void prepareNutrientMenu();
    void expandPlans();
    void collapsePlans();
    void editPlanStyle();
    void editNutrientStyle();
    void resetPlanGrid();
    void resetNutrientGrid();
    void selectAllNutrients();
    void copySelectedNutrients();
    void importExport();
    void pasteNutrients();
    void deleteSelectedNutrients();
    void openPlanWebsite();
    void pickGradient();
    void pickTitleFont();
    void pickIntroFont();

    // Writes the text into both plan titles, the header's and the nutrient panel's.
    void SetPlanCaption(const QString& caption);

    // pelmo::hooks::DRIPlannerHooks
    void PlanBecameCurrent() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool finishPlanEditing(); // false when a typed text is refused

    // Private: other code and the tests find them by object name.
    // Header
    pelmo::ui::GradientPanel* gradient;
    QLabel* titleLabel; // the plan description
    QLabel* introLabel;
    QWidget* updateGoalsPanel;      // "Update Goals", shown only for picking
    QLabel* personLabel;            // Person
    QLabel* sexLabel;               // Sex
    QLabel* ageLabel;               // "Yrs: ... Mths: ..."
    QCheckBox* clearGoalsCheck;     // "Clear all nutrient fields first"
    QPushButton* updateGoalsButton; // "Update Goals"

    // Grids
    QSplitter* splitter;
    grid::GridView* DRIPlanView;
    QWidget* nutrientPanel;
    QLabel* nutrientsCaption;   // "Nutrients in this plan:"
    QLabel* nutrientTitleLabel; // a copy of the plan description
    grid::GridView* DRIPlanDetailView;

    // Menus: the items this window's code reads or enables.
    QMenuBar* mainMenu;
    QMenu* planMenu; // the plan grid's
    QAction* planMultiSelect;
    QAction* expandAllAction;
    QAction* collapseAllAction;
    QMenu* nutrientMenu; // the nutrient grid's
    QAction* nutrientMultiSelect;
    QAction* pasteAction;

    pelmo::ui::WindowState* placement;
    void buildMenus();
    void buildHeader();
    void buildPlanGrid();
    void buildDetailGrid();
    void setLabelFont(const QFont& font);

    DataModule& dm_;
    pelmo::people::AgeLabels age_;
    std::unique_ptr<memdata::MemTable> DRICopy_;
    // Each grid's layout is stored at close, or its files deleted after its "Reset Grid".
    bool savePlanLayout_ = true;
    bool saveNutrientLayout_ = true;
    bool closing_ = false;
};
