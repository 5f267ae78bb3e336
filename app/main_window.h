#pragma once
#include "common/main_window_host.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/totals_engine.h"
#include "datamodule/window_hooks.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace chart {
class ChartView;
}
namespace db {
class DataSet;
}
namespace grid {
class DBText;
class GridView;
} // namespace grid
namespace pelmo::ui {
class GradientPanel;
struct MenuEntry;
class WindowState;
} // namespace pelmo::ui
namespace pelmo::app {
enum class LookAndFeel;
class PanelSplitter;
} // namespace pelmo::app
class DataModule;
class MealGridFrame;
class TotalsGridFrame;

// The main window: one meal day of one person. The person picker and the day bar, the meal grid of
// the day, the totals grid with the macro pies and bars below it, and on demand the nutrient graph of
// the current food at its right. It decides which of its parts show (no people, no days) and shows the
// day totals that the data module's events rebuild.
//
// Other windows reach it through pelmo::common::MainWindowHost, which start-up hands to the code that
// connects them; it hears the table events through its registration with the data module. Every command of its menus, tool bar
// and pop-up menus is a QAction named for its component ("PersonDatabase1", "ChangeAmountofFood1");
// the commands whose windows are built elsewhere stay disabled until that window's code connects
// them with connectCommand. Every command runs through the command boundary (ui::guarded).
class MainWindow : public QMainWindow,
                   public pelmo::hooks::MealDayHooks,
                   public pelmo::common::MainWindowHost,
                   private pelmo::mealday::TotalsHost {
    Q_OBJECT
public:
    explicit MainWindow(DataModule& data, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- Commands ----
    // A menu or pop-up command by its object name; nullptr when there is none.
    QAction* action(const QString& name) const;
    // Enables a command and runs `handler` when it is chosen; the tool bar button that runs the same
    // command (e.g. the people button for "PersonDatabase1") follows it. An unknown name: std::logic_error.
    void connectCommand(const QString& name, std::function<void()> handler) override;
    std::function<void()> commandHandler(const QString& name) const override;
    // The commands still waiting for their window's code.
    QStringList disabledCommands() const;

    // ---- Services other windows call ----
    void CheckVisibility() override;
    void CheckMealsState() override;
    void SetGradient(pelmo::ui::GradientPanel* gradient);
    void AutoSizeTotalsGrid() override;
    // The person picker takes these items (every person, in PersonDB's order), then `current` as
    // its text when not empty, which makes that person current.
    void FillPersonPicker(const QStringList& names, const QString& current = {}) override;
    // The picker takes a name as the user's choice would: that person becomes current, or the
    // picker says there is no such person. A name the list lacks refreshes the list first.
    void PickPerson(const QString& name) override;
    // personKeyLabel takes the current person's key.
    void ShowPersonKey() override;
    // The clock of the meal grid's time column.
    bool mealTimesIn24Hours() const override;
    bool mealTimesShowSeconds() const override;

    // The start-up windows the exit closes when they were shown from here (FoodDBShown,
    // FavoritesShown), set by the code that makes them.
    void setFoodDatabaseWindow(QWidget* window) override { foodDatabaseWindow_ = window; }
    void setFoodDBShown(bool shown) override { FoodDBShown = shown; }
    QWidget* hostWidget() override { return this; }
    DataModule& dataModule() override { return data_; }
    bool PiesAndBarsInGrams() const override;
    void setFavoritesWindow(QWidget* window) override { favoritesWindow_ = window; }
    void setFavoritesShown(bool shown) override { FavoritesShown = shown; }

    // The day totals, which the data module draws into this window's charts: the current day's
    // totals rows, energy split and pies (idle while `SuppressTotals` is 1); the current meal's and
    // food's pies and bars. For the window's own commands that change what the totals show.
    void Dototals();
    void RefreshMeals();

    // ---- pelmo::hooks::MealDayHooks ----
    void BulkMealChangeBegins() override;
    void BulkMealChangeEnds() override;
    void MealRowsRegrouped() override;
    void CurrentFoodUpdated(const pelmo::NutrientValue& nutrients) override;
    void PersonHasDays() override;
    void NoDaysLeft() override;

    // ---- Handlers ----
    void setUp();
    void prepareToShow();
    void personChosen();
    void personBoxLeft();
    void showOldestDay();
    void showDayBefore();
    void showDayAfter();
    void showNewestDay();
    void recomputeTotals();
    void showPies();
    void showTotalsGrid();
    // "Totals &Graph": the Totals Graph window, for as long as it is open.
    void showTotalsGraph();
    void hideBottomView();
    void toggleGraphs();
    void autoFitTotalsGrid();
    void showInCalories();
    void showInGrams();
    void placePies();
    void showAmPmTimes();
    void show24HourTimes();
    void toggleSeconds();
    void toggleMultiSelect();
    void toggleStayExpanded();
    void expandAllRows();
    void collapseAllRows();
    void chooseDayFont();
    void chooseDescriptionFont();
    void showHelp();
    void showSupport();
    void showWebLinks();
    void exitProgram();
    void prepareMealsPopup();
    // The meal grid's pop-up commands enabled as the copy buffer and the selection allow.
    void MealCommandsFollow();
    // Settings and exit (main_window_settings.cpp). The exit sequence is false when it stopped
    // and the window stays open. Each reset asks, marks or deletes, and closes the window.
    bool runExitSequence();
    void useStandardLook();
    void useFlatLook();
    void useUltraFlatLook();
    void useOffice11Look();
    void resetLook();
    void resetTotalsGrid();
    void resetMealsGrid();
    void resetFavoritesGrid();
    void resetFoodDatabaseGrid();
    void resetAdvancedFindGrid();
    void resetFindIngredientsGrid();
    void resetAllCustomizations();

    // ---- State ----
    bool FoodDBShown = false;
    bool FavoritesShown = false;
    bool CloseAfterRecipeChest = false;
    // The look and feel of grids and editors ("Standard", "Flat", "Ultra Flat", "Office 11").
    QString lookAndFeel() const { return lookAndFeel_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- Components ----
    // Private: other code and the tests find them by object name (the menu items through action()).
    QWidget* toolBar;          // tool bar
    QPushButton* newDayButton; // "&New Day"
    pelmo::ui::GradientPanel* toolBarGradient;
    QPushButton* pickDayButton;      // "Pic&k"
    QPushButton* oldestDayButton;    // oldest day
    QPushButton* dayBeforeButton;    // the day before
    QPushButton* dayAfterButton;     // the day after
    QPushButton* newestDayButton;    // most recent day
    QPushButton* peopleButton;       // people
    QPushButton* favoritesButton;    // favorites
    QPushButton* foodsButton;        // foods
    QPushButton* recipesButton;      // recipe chest
    QPushButton* trackerButton;      // progress tracker
    QPushButton* photosButton;       // photo album
    QPushButton* shoppingListButton; // shopping list
    QPushButton* totalsButton;       // "T", hidden

    QWidget* dayBar; // day bar
    QComboBox* personBox;
    pelmo::ui::GradientPanel* dayBarGradient;
    grid::DBText* dayText;         // PersonDay.Day
    grid::DBText* descriptionText; // PersonDay.Description
    QLabel* personKeyLabel;        // the current person's key, hidden
    QLineEdit* personKeyEdit;      // PersonDB.Key, hidden

    QWidget* bodyPanel; // the body
    QWidget* mealPanel;
    MealGridFrame* mealGrid;
    pelmo::app::PanelSplitter* bottomSplitter;
    QWidget* bottomPanel;
    QWidget* piesPanel;
    chart::ChartView* currentFoodPie;
    chart::ChartView* currentMealPie;
    chart::ChartView* dayPie;
    chart::ChartView* goalsPie;
    QLabel* piesImage;
    chart::ChartView* currentFoodBars;
    chart::ChartView* currentMealBars;
    chart::ChartView* dayBars;
    QWidget* totalsPanel;
    TotalsGridFrame* totalsGrid;
    pelmo::app::PanelSplitter* graphSplitter;
    QWidget* graphPanel;
    QTabWidget* graphPages;
    pelmo::NutrientChartPages graphCharts{}; // the food graph's charts, in page order

    QMenu* PopupMeals;
    QMenu* PopupMenuTotals;

    // Menu items this window's own code reads.
    QAction* graphAction;
    QAction* piesAction;
    QAction* totalsAction;
    QAction* caloriesAction;
    QAction* gramsAction;
    QAction* autoFitTotalsAction;
    QAction* stayExpandedAction;
    QAction* multiSelectAction;
    QAction* amPmAction;
    QAction* hour24Action;
    QAction* showSecondsAction;
    QAction* flatAction;
    QAction* standardAction;
    QAction* ultraFlatAction;
    QAction* office11Action;

    pelmo::ui::WindowState* windowSettings; // "pm146main.ini"
    pelmo::ui::WindowState* colorSettings;  // "pm146colors.ini"

    // main_window_build.cpp
    void createMenus();
    void createToolBar();
    void createPopupMenus();
    // Builds a menu, a pop-up or the menu bar from its table. Its commands without a command of their
    // own stay disabled until the code that runs them connects them (connectCommand); those the table
    // marked with own() run this window's handlers, through connectCommand too.
    void addMenuTable(QWidget* menu, const std::vector<pelmo::ui::MenuEntry>& entries);
    pelmo::ui::MenuEntry own(pelmo::ui::MenuEntry entry, void (MainWindow::*handler)());
    void waitForCommands(const std::vector<pelmo::ui::MenuEntry>& entries);
    void bindButton(QPushButton* button, const QString& actionName);
    void followCommand(QPushButton* button, const QAction* item) const;
    // A menu of the menu bar as its item ("Totals2": the "&Options" menu).
    QAction* menuItem(const char* menuName) const;
    // What shows only while the person has days: the day menus and commands.
    std::vector<QAction*> dayCommands() const;

    void createDayBar();
    void createBody();
    void createPiesPanel();
    void createFoodGraph();
    void createFormStorage();
    // main_window_settings.cpp: the settings commands, and the look and feel of the menu's checks.
    void setUpSettings();
    void useLookAndFeel(pelmo::app::LookAndFeel look);
    void applyLookAndFeelChecks();
    // The bottom panel's parts after a view switch: which of the two was just chosen.
    enum class ViewSwitch { Pies, TotalsGrid };
    void applyBottomPanel(ViewSwitch chosen);
    void applyTimeFormat(bool editorSeconds);
    void plotMealChart();
    // "Stay Expanded when Grouped": every group of the meal grid open whenever it regroups.
    void expandGroupsWhenStaying();
    pelmo::NutrientChartPages mealChartPages();
    void moveDay(void (*move)(db::DataSet&));
    void choosePerson(const QString& name);
    static bool shown(const QWidget* widget);

    // TotalsHost
    bool bottomPanelShown() const override;
    bool piesPanelShown() const override;
    pelmo::MacroUnit macroUnit() const override;
    QString personKeyText() const override;
    void BeginMealGridsUpdate() override;
    void EndMealGridsUpdate() override;

    DataModule& data_;
    // The data module draws the day totals into this window's charts while this handle lives.
    db::Subscription totalsShown_;
    // Ends first, so the table events stop reaching the window before any of it goes.
    db::Subscription hooksRegistration_;
    QStringList waiting_; // commands not connected yet
    std::vector<std::pair<QString, void (MainWindow::*)()>>
        ownCommands_;                                             // the table's own(), until connected
    std::vector<std::pair<QPushButton*, QAction*>> boundButtons_; // tool bar buttons and their commands
    std::map<QString, std::function<void()>> handlers_; // every connected command's guarded handler
    QString lookAndFeel_;
    // What AutoSizeTotalsGrid last sized the bottom panel from.
    std::optional<std::array<int, 6>> autoSizeInputs_;
    QPointer<QWidget> foodDatabaseWindow_;
    QPointer<QWidget> favoritesWindow_;
    // Set again at every showing; a grid's "Reset Grid" clears its flag, so that the grid's layout
    // and style sheet are deleted at exit instead of stored.
    bool saveTotalsLayout_ = true;
    bool saveMealsLayout_ = true;
    // "Reset All Customizations": the settings files are deleted at exit.
    bool resetCustomizationsAtExit_ = false;
};
