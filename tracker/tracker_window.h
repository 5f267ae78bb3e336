// ProgressTrackerWindow, "Progress Tracker": the current person's nine kinds of dated readings, each on a tab
// with an entry panel over a grid of the person's rows, and the chart tab. Modal, maximised, living for one
// showing; while it exists it hears the person events.
#pragma once

#include "datamodule/window_hooks.h"
#include "tracker/progress_report_options.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;
class DataModule;
class ProgressTrackerWindow;

namespace chart {
class ChartView;
}
namespace pelmo::common {
class MainWindowHost;
class MealDayHost;
} // namespace pelmo::common
namespace pelmo::ui {
class GradientPanel;
struct MenuEntry;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::tracker {

class ReadingPage;
class ProgressReportViewer;
struct ChartSetup;
struct SeriesContext;
class MeasurementFrame;
class ResultsFrame;

// Connects the main window's "Progress &Tracker" (and its button, and the People window's): the
// pending meal edit is settled, the day totals kept idle and the meal grids still while the tracker
// is shown once, modally; afterwards, also when it failed, all of that is released and the totals
// run again. Its progress report shows in `reportViewer`, the viewer start-up made for the run.
void connectTrackerWindow(common::MainWindowHost& mainWindow, ProgressReportViewer* reportViewer);

// The window shown once over `owner` by `show` (modally unless a test shows it otherwise) and
// freed; what connectTrackerWindow runs. Without a report viewer the report gets one of its own.
void ShowTrackerWindow(DataModule& dm, common::MealDayHost* mainWindow, QWidget* owner,
                       const std::function<void(ProgressTrackerWindow&)>& show = {},
                       ProgressReportViewer* reportViewer = nullptr);

} // namespace pelmo::tracker

class ProgressTrackerWindow : public QDialog, public pelmo::hooks::PersonWindowHooks {
    Q_OBJECT
public:
    // The person picked last becomes `mainWindow`'s current person when the window closes, and the
    // main window's parts follow; without a main window nothing follows.
    explicit ProgressTrackerWindow(DataModule& dm, pelmo::common::MealDayHost* mainWindow = nullptr,
                                   QWidget* parent = nullptr);
    ~ProgressTrackerWindow() override;

    // Where the progress report shows; without one the report gets a viewer of its own.
    void setReportViewer(pelmo::tracker::ProgressReportViewer* viewer);

    // 1 from creation to the end of the first show: the person picker does nothing meanwhile.
    int TrackerLoading = 1;
    // Whether the close writes the chart file (1) or deletes it (0).
    int SaveTrackerChart = 1;
    // Per grid in grid order: whether the close stores its layout and style sheet (1) or deletes them.
    std::array<int, 9> SaveTrackerGridLayout{1, 1, 1, 1, 1, 1, 1, 1, 1};

    // Settles the pending entries of the nine tables, a question each.
    void CheckState();
    // Refills the exercise, medication and Vitalog chart pickers from the person's rows.
    void loadTheComboBoxes();

    // Handlers
    void setUp();
    void showCurrentPerson();
    void finishClosing();
    void showPickedPerson(); // the person picker
    void switchTab();
    void resetAllToDefaults();
    void importExportFiles(); // the tracker files
    void openProgressReport();
    void showProgressReport(); // the progress report
    void showHelp();

    // The chart tab
    void PlotAllSeries();    // every series from the current selections, for the person and span
    void titleChart();       // the chart title
    void refreshSeries();    // every series from index 1 told that its data changed
    // The chart takes `definition` only when it reads whole with at least `series` series; the
    // chart as it was stays otherwise.
    bool InitChart(const QByteArray& definition, int series);
    void showToday();     // "&Today"
    void applySpanRule(); // the span rule
    void fromDatePicked();
    void toDatePicked();
    void previousSpan();   // previous span
    void nextSpan();       // next span
    void clearAllSeries(); // Clear All
    void toggleMarks();
    void toggleChartOnly();
    void editChartSettings();
    void printChart();
    void saveChartPicture();
    void copyChart();
    void resetChartNow();
    void askResetChart();
    // The grids' pop-up menus, by grid in grid order.
    void SaveGrid(int grid);
    void prepareGridMenu(int grid); // which items the grid's menu shows and enables
    void ResetGrid(int grid);
    // The time format of a timed grid (1 to 6) by its menu's checks: the grid's time column and its
    // editor, the table's time display and the entry panel's time box; the editor's seconds follow
    // only when asked (a click on "Show Seconds").
    void applyTimeFormat(int timed, bool editorSeconds);
    void applyTimeFormats();
    // The entry panels' handlers.
    void addGlucoseRow();       // "&Add This Entry": blood glucose
    void addBloodPressureRow(); // blood pressure
    void addCholesterolRow();   // cholesterol
    void addVitalogRow();       // Vitalog
    void addKetosisRow();       // ketosis
    void addWeightRow();        // weights
    void addMedicationRow();    // medications
    void addMeasurementRow();   // measurements, in measurementFrame
    void toggleResults();       // the Measurements tab's results toggle
    void showVitalogField();    // Vitalog field chosen
    void showMedication();      // medication chosen
    void compareWeightToGoal(); // actual weight
    void showKetosisTime();     // ketosis time
    void showMeasurementDate();

    // The picker panel: each handler fills or clears its own series.
    void plotWeight();        // Weight
    void plotKetosis();       // Ketosis
    void plotGoalWeight();    // Goal Weight
    void plotGlucose();       // Glucose
    void plotFirstNutrient(); // nutrients 1 to 3
    void plotSecondNutrient();
    void plotThirdNutrient();
    void plotMeasurementSeries();   // measurements
    void plotBloodPressureSeries(); // blood pressure
    void plotCholesterolSeries();   // cholesterol
    void plotExerciseSeries();      // exercise
    void plotMedicationSeries();    // medications
    void plotFirstVitalog();        // Vitalog 1 to 3
    void plotSecondVitalog();
    void plotThirdVitalog();
    void plotNutrientTotals(); // nutrient "Totals"
    void plotVitalogTotals();  // Vitalog "Totals"
    void plotGoals();          // "Goals"
    // The exercise panel, its copy and paste, and the libraries.
    void addExerciseRow();     // "&Add This Entry"
    void replaceExerciseRow(); // "Replace &This Entry"
    void loadExerciseRow();
    void showExerciseMets(); // an exercise chosen: its METS
    void offerNewExercise(); // a name the library lacks
    void showExerciseMinutes();
    void manageExerciseLibrary();    // "Manage &Exercise Library"
    void manageMedicationsLibrary(); // "Medications Library"
    void manageVitalogLibrary();     // "Vitalog Library"
    void copySelectedExercises();
    void pasteExercises();
    // How the window shows its own dialogs (libraries, paste): modally unless a test shows them.
    std::function<void(QDialog&)> showDialog;

    // Quick charts
    void LoadQuickChartPicker();
    void applyQuickChart(); // apply the picked one
    void saveNewQuickChart();
    void replaceQuickChart();
    void deleteQuickChart();
    void manageQuickCharts();
    void showQuickChartHelp();

    // pelmo::hooks::PersonWindowHooks: units, weights, measurements and the frames.
    void PersonBecameCurrent(const pelmo::hooks::PersonShown& person) override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override; // every way of closing
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildGridMenus();
    void addTimeFormatProperties();
    void connectExercisePanel();
    void addExercise(bool replace);
    // The panel's picker over a library (0 exercises, 1 medications, 2 Vitalog) reads its rows again.
    void refillLibraryPicker(int library);
    void showLibrary(QDialog& library, int which);
    void buildTopPanel();
    void buildChartTab(QWidget* page);
    void buildSpanPanel(QWidget* parent);
    // The items of "&Options" that work on the chart.
    std::vector<pelmo::ui::MenuEntry> chartMenuEntries();
    void stepSpan(int direction);
    void resetChart();
    pelmo::tracker::SeriesContext seriesContext();
    bool plotNutrientPicker(int picker);
    bool plotVitalogPicker(int picker);
    void connectPickers();
    std::vector<pelmo::ui::MenuEntry> quickChartMenuEntries();
    pelmo::tracker::ChartSetup chartSetup() const;
    void applySetup(const pelmo::tracker::ChartSetup& setup);
    void buildMeasurementsTab(QWidget* area);
    void connectEntryPanels(); // in tracker_window_entries.cpp
    void addStoredProperties();
    void fillPersonPicker();
    void fillChartPickers();
    void showNewest();
    void showPicture();
    void showHeartRateZone();
    void showUnits(bool english);
    void tabShown(int index);
    void tabLeft(int index);
    // The chart pickers that list the values of a grid's rows (exercise, Vitalog, medications).
    void refillPickers(int grid);
    void printTrackerReport(int report);
    void storeFiles();
    template <class T> T* child(const char* name) const {
        T* widget = findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(widget);
        return widget;
    }

    DataModule& dm_;
    pelmo::common::MealDayHost* mainWindow_;
    QPointer<pelmo::tracker::ProgressReportViewer> reportViewer_;
    // The progress report's setup, from one report to the next.
    pelmo::tracker::ProgressReportOptions reportOptions_;
    db::Subscription hooksRegistration_;
    bool closing_ = false;
    int currentTab_ = -1;

    QMenuBar* menuBar_ = nullptr;
    QPushButton* progressReportButton = nullptr;
    QAction* hideMarksItem = nullptr;
    QAction* viewOnlyChartItem = nullptr;
    QAction* viewOnlyChartPopupItem = nullptr;
    QMenu* chartMenu = nullptr;
    QAction* restoreSpanTypeItem = nullptr;
    QMenu* quickChartMenu = nullptr;
    QWidget* headerPanel = nullptr;
    pelmo::ui::GradientPanel* gradient = nullptr;
    QComboBox* personBox = nullptr;
    QWidget* spanPanel = nullptr;
    QDateEdit* fromDate = nullptr;
    QDateEdit* toDate = nullptr;
    QComboBox* spanBox = nullptr;
    QLabel* fromDateLabel = nullptr;
    QLabel* toDateLabel = nullptr;
    // A pass that plots several series at once (a quick chart, Refresh Chart) says that the person
    // has no meal days once, not once per nutrient picker.
    int plotPasses_ = 0;
    bool noMealDaysSaid_ = false;
    struct PlotPass {
        explicit PlotPass(ProgressTrackerWindow& w) : window(w) {
            if (window.plotPasses_++ == 0) window.noMealDaysSaid_ = false;
        }
        ~PlotPass() { --window.plotPasses_; }
        ProgressTrackerWindow& window;
    };
    bool inSpanRule_ = false; // the rule's own changes to the dates do not run it again
    QWidget* pickerPanel = nullptr;
    QComboBox* quickChartBox = nullptr;
    QTabWidget* trackerTabs = nullptr;
    QWidget* chartPage = nullptr;
    chart::ChartView* trackerChart = nullptr;
    std::array<pelmo::tracker::ReadingPage*, 9> pages_{};
    // The items of a grid's menu that show only while the grid is grouped.
    struct GridMenuItems {
        QAction* expand = nullptr;
        QAction* collapse = nullptr;
        QAction* afterGroups = nullptr;
    };
    std::array<GridMenuItems, 9> gridMenuItems_{};
    pelmo::tracker::MeasurementFrame* measurementFrame = nullptr;
    pelmo::tracker::ResultsFrame* resultsFrame = nullptr;
    QPushButton* resultsButton = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
};
