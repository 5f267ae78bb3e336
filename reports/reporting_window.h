// ReportingWindow "Corvanne Reporting Module": the reporting program's own window: the people to
// report on, "Use this person only", the report explorer's launch and the report menu.
#pragma once

#include "platform/report/hooks.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace db {
class Table;
}
namespace grid {
class GridView;
}
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::reports {

class ReportDataModule;
class ReportExplorerWindow;
struct ExplorerTables;
enum class BuiltinReport;
enum class ReportKind;
class TemplateStore;
class TemplateReport;
struct SetupRequest;

class ReportingWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportingWindow(ReportDataModule& dm, QWidget* parent = nullptr);
    ~ReportingWindow() override;

    // Connects to the program folder's "data" and opens the explorer's and the module's tables in
    // their order. The first failure is said and ends the start-up: the window still opens, with what
    // did open, and keeps the message in its status panel; after a full disk it does not (mustEnd).
    // False after a failure.
    bool startUp();
    // Whether the start met what the program cannot go on with (the data folder's disk is full);
    // it has said so, and the program ends without showing its window.
    bool mustEnd() const { return mustEnd_; }
    bool startedUp() const { return startedUp_; }

    // What the window does once it is shown and "Production Reports" is found: the command line's
    // report. Not run after a failed start.
    void setCommandLineDispatcher(std::function<void()> dispatch) { dispatch_ = std::move(dispatch); }

    // The built-in reports as the report menu prints them. A ranged one asks for a person and the
    // meal days first and prints only on OK; afterwards the person filter goes (unless "Use this
    // person only" is checked) and the ranged tables' date filters go, also when printing fails.
    // Errors throw, for the menu's guard to show.
    void runRangedBuiltinReport(ReportKind kind, BuiltinReport report);
    // Over the people as the window shows them (one, with "Use this person only").
    void runBuiltinReport(BuiltinReport report);

    // The two meal-day reports with a setup of their own ("Meal Days Nutrient Averages", "Net
    // Calories"); afterwards the person filter goes unless "Use this person only" is checked.
    // Errors throw, for the menu's guard to show.
    void runNutrientAverages();
    void runNetCalories();

    // The menu's report patterns, each one routine over a row of the menu's table. Errors throw.
    // A template of "Production Reports" loaded into MyReport and printed.
    void printTemplate(const QString& name);
    // The date range dialog for the kind first; on OK the template prints, and afterwards the
    // filters go as after a ranged built-in report.
    void runRangedTemplate(ReportKind kind, const QString& name);
    // The favorites in food-group order while the template prints, and in food order again after,
    // also when printing fails.
    void runFavoritesInFoodGroupOrder(const QString& name);
    // The Vitalog report setup, then the report by date or by item; the person filter (unless "Use
    // this person only" is checked) and the Vitalog filter go afterwards, also when printing fails.
    void runVitalogReport(const SetupRequest& request);

    // Runs the handler of a report menu item as choosing it does, but lets its errors through: what
    // the command line runs. Throws std::invalid_argument for a name that is no item of the menu.
    void runMenuCommand(const QString& itemName);

    TemplateReport& myReport() { return *myReport_; }
    // The hooks the templates printed through MyReport may name.
    report::Hooks& templateHooks() { return templateHooks_; }
    bool thisPersonOnly() const;
    void setStatusText(const QString& text);

    // The daily diabetic report: a new setup dialog, then the report on OK.
    void runDiabeticReport();

    ExplorerTables& explorer() { return *explorer_; }
    TemplateStore& templates() { return *templates_; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void fitHeightToControls();
    // Puts the person filter (unless "Use this person only" is checked) and a ranged report's date
    // filters away.
    void undoRangeFilters(const std::vector<db::Table*>& ranged);
    void failStartUp(const QString& message);
    void findProductionFolder();
    void useThisPersonOnly(bool checked);
    // Opens the report explorer and says in the status panel whether it opened.
    void launchExplorer();
    void changeInstructionFont();
    void changeGradient();
    void raiseActiveWindow();

    ReportDataModule& dm_;
    std::unique_ptr<ExplorerTables> explorer_;
    std::unique_ptr<TemplateStore> templates_;
    report::Hooks templateHooks_;
    std::unique_ptr<TemplateReport> myReport_;
    // The report menu's handlers by item name.
    std::map<QString, std::function<void()>> menuCommands_;
    std::function<void()> dispatch_;
    bool startedUp_ = false;
    bool mustEnd_ = false;
    bool shownOnce_ = false;
    QString designerIniFile_;
    ReportExplorerWindow* explorerWindow_ = nullptr;

    pelmo::ui::GradientPanel* gradient_ = nullptr;
    grid::GridView* people_ = nullptr;
    QLabel* instructions_ = nullptr;
    QPushButton* launchButton_ = nullptr;
    QLabel* currentPerson_ = nullptr;
    QCheckBox* thisPersonOnly_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    pelmo::ui::WindowState* storage_ = nullptr;
};

} // namespace pelmo::reports
