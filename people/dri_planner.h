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
class TDataModule2;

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
    QString yearsCaption; // cxLabel1, "Age - Years:"
    QString years;        // cxLabel3
    QString months;       // cxLabel4
};

// The People window's three ways into the planner; each registers it for the plan events while it
// is open and frees it however it closes.
// "&Pick DRI Defaults": the "Update Goals" panel shown, the first plan current; a pending edit of
// the person is left as it is.
void PickDRIDefaults(QWidget* parent, TDataModule2& dm, const AgeLabels& age);
// "Open DRI Planner": the pending person edit settled first (a failed post stops it).
void OpenDRIPlanner(QWidget* parent, TDataModule2& dm, const AgeLabels& age);
// "Make into DRI Plan": after the question, a plan built from the person's goals, then the planner
// on that plan.
void MakeIntoDRIPlan(QWidget* parent, TDataModule2& dm, const AgeLabels& age);

} // namespace pelmo::people

// 1 while the plan grid's and the nutrient grid's layouts are to be stored at close; 0 after that
// grid's "Reset Grid".
extern int SaveDRIPlanLayout;
extern int SaveDRIPlanDetLayout;

// "Dietary Reference Intakes Planner": the DRI plans and their nutrient rows in two grids, nutrient
// rows copied between plans, the plans' reports, and, when opened for picking, "Update Goals", which
// writes the current plan into the current person's goals.
class DriPlannerWindow : public QDialog, public pelmo::hooks::DRIPlannerHooks {
    Q_OBJECT
public:
    DriPlannerWindow(TDataModule2& dm, pelmo::people::AgeLabels age, QWidget* parent = nullptr);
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

    // Handlers
    void FormShow();
    void FormClose();
    void cxButton1Click(); // "Update Goals"
    void ResetDisplayDefaults1Click();
    void ReportingModule1Click();
    void DRIPlans1Click();
    void Help1Click();
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void ExpandAll1Click();
    void CollapseAll1Click();
    void StyleEditor1Click();
    void StyleEditor2Click();
    void ResetGrid1Click();
    void ResetGrid2Click();
    void SelectAll1Click();
    void CopySelected1Click();
    void ImportExport1Click();
    void Paste1Click();
    void DeleteSelection1Click();
    void Web_LinkButtonClick();
    void EsGradient1DblClick();
    void Label1DblClick();
    void Label2MouseDown();

    // Writes the text into both `Label1` and `Label5`.
    void SetPlanCaption(const QString& caption);

    // pelmo::hooks::DRIPlannerHooks
    void CurrentPlanChanged() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Private: other code and the tests find them by object name.
    // Header
    pelmo::ui::GradientPanel* EsGradient1;
    QLabel* Label1; // the plan description
    QLabel* Label2;
    QWidget* Panel4;        // "Update Goals", shown only for picking
    QLabel* DBText1;        // Person
    QLabel* DBText2;        // Sex
    QLabel* Label6;         // "Yrs: ... Mths: ..."
    QCheckBox* cxCheckBox1; // "Clear all nutrient fields first"
    QPushButton* cxButton1; // "Update Goals"

    // Grids
    QSplitter* Splitter1;
    grid::GridView* DRIPlanView;
    QWidget* Panel3; // the nutrient panel
    QLabel* Label4;  // "Nutrients in this plan:"
    QLabel* Label5;  // a copy of the plan description
    grid::GridView* DRIPlanDetailView;

    // Menus: the items this window's code reads or enables.
    QMenuBar* MainMenu1;
    QMenu* PopupMenu1; // the plan grid's
    QAction* MultiSelectMode1;
    QAction* ExpandAll1;
    QAction* CollapseAll1;
    QMenu* PopupMenu2; // the nutrient grid's
    QAction* MultiSelectMode2;
    QAction* Paste1;

    pelmo::ui::WindowState* FormStorage1;
    void buildMenus();
    void buildHeader();
    void buildPlanGrid();
    void buildDetailGrid();
    void setLabelFont(const QFont& font);

    TDataModule2& dm_;
    pelmo::people::AgeLabels age_;
    std::unique_ptr<memdata::MemTable> DRICopy_;
    bool closing_ = false;
};
