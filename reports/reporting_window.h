// ReportingWindow "Corvanne Reporting Module": the reporting program's own window: the people to
// report on, "Use this person only", the report explorer's launch and (later) the report menu.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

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

class ReportingWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportingWindow(ReportDataModule& dm, QWidget* parent = nullptr);
    ~ReportingWindow() override;

    // Connects to the program folder's "data" and opens the explorer's and the module's tables in
    // their order. The first failure is said and ends the start-up: the window still opens, with what
    // did open, and keeps the message in its status panel. False after a failure.
    bool startUp();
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

    ExplorerTables& explorer() { return *explorer_; }
    TemplateStore& templates() { return *templates_; }
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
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
    std::function<void()> dispatch_;
    bool startedUp_ = false;
    bool shownOnce_ = false;
    QString designerIniFile_;
    ReportExplorerWindow* explorerWindow_ = nullptr;

    pelmo::ui::GradientPanel* gradient_ = nullptr;
    grid::GridView* people_ = nullptr;
    QLabel* instructions_ = nullptr;
    QPushButton* launchButton_ = nullptr;
    QAction* designItem_ = nullptr;
    QLabel* currentPerson_ = nullptr;
    QCheckBox* thisPersonOnly_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    pelmo::ui::WindowState* storage_ = nullptr;
};

} // namespace pelmo::reports
