// ProgressTrackerWindow, "Progress Tracker": the current person's nine kinds of dated readings, each on a tab
// with an entry panel over a grid of the person's rows, and the chart tab. Modal, maximised, living for one
// showing; while it exists it hears the person events.
#pragma once

#include "datamodule/window_hooks.h"

#include <QDialog>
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
class TDataModule2;
class ProgressTrackerWindow;

namespace chart {
class ChartView;
}
namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class GradientPanel;
struct MenuEntry;
class WindowState;
} // namespace pelmo::ui

namespace pelmo::tracker {

class ReadingPage;
struct ChartSetup;
struct SeriesContext;
class MeasurementFrame;
class ResultsFrame;

// Connects the main window's "Progress &Tracker" (and its button, and the People window's): the
// pending meal edit is settled, the day totals kept idle and the meal grids still while the tracker
// is shown once, modally; afterwards, also when it failed, all of that is released and the totals
// run again.
void connectTrackerWindow(common::MainWindowHost& mainWindow);

// The window shown once over `owner` by `show` (modally unless a test shows it otherwise) and
// freed; what connectTrackerWindow runs.
void ShowTrackerWindow(TDataModule2& dm, QWidget* owner,
                       const std::function<void(ProgressTrackerWindow&)>& show = {});

} // namespace pelmo::tracker

class ProgressTrackerWindow : public QDialog, public pelmo::hooks::PersonWindowHooks {
    Q_OBJECT
public:
    explicit ProgressTrackerWindow(TDataModule2& dm, QWidget* parent = nullptr);
    ~ProgressTrackerWindow() override;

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
    void FormCreate();
    void FormShow();
    void FormClose();
    void cxComboBox14PropertiesChange(); // the person picker
    void cxPageControl1Change();
    void ResetAlltoDefaults1Click();
    void ImportExport1Click(); // the tracker files
    void ProgressReport1Click();
    void Button14Click(); // the progress report
    void Help1Click();

    // The chart tab
    void PlotAllSeries();    // every series from the current selections, for the person and span
    void Button4Click();     // the chart title
    void Button21Click();    // every series from index 1 told that its data changed
    // The chart takes `definition` only when it reads whole with at least `series` series; the
    // chart as it was stays otherwise.
    bool InitChart(const QByteArray& definition, int series);
    void cxButton2Click();                        // "&Today"
    void cxComboBox1PropertiesEditValueChanged(); // the span rule
    void cxDateEdit1PropertiesEditValueChanged();
    void cxDateEdit2PropertiesEditValueChanged();
    void BitBtn5Click(); // previous span
    void BitBtn6Click(); // next span
    void Button6Click(); // Clear All
    void HideMarks1Click();
    void Viewonlychart1Click();
    void EditChart1Click();
    void Printchart1Click();
    void Savetobitmap1Click();
    void CopytoClipboard1Click();
    void ResettheChart1Click();
    void ResettheChart2Click();
    // The grids' pop-up menus, by grid in grid order.
    void SaveGrid(int grid);
    void gridPopup(int grid); // which items the grid's menu shows and enables
    void ResetGrid(int grid);
    // The time format of a timed grid (1 to 6) by its menu's checks: the grid's time column and its
    // editor, the table's time display and the entry panel's time box; the editor's seconds follow
    // only when asked (a click on "Show Seconds").
    void applyTimeFormat(int timed, bool editorSeconds);
    void applyTimeFormats();
    // The entry panels' handlers.
    void cxButton18Click(); // "&Add This Entry": blood glucose
    void cxButton20Click(); // blood pressure
    void cxButton23Click(); // cholesterol
    void cxButton28Click(); // Vitalog
    void cxButton31Click(); // ketosis
    void cxButton33Click(); // weights
    void cxButton38Click(); // medications
    void cxButton35Click(); // measurements, in Frame41
    void cxButton1Click();  // the Measurements tab's results toggle
    void cxLookupComboBox2PropertiesEditValueChanged();     // Vitalog field chosen
    void cxExtLookupComboBox1PropertiesEditValueChanged();  // medication chosen
    void cxSpinEdit16PropertiesChange();                    // actual weight
    void cxTimeEdit5PropertiesChange();                     // ketosis time
    void Frame41cxDateEdit10PropertiesEditValueChanged();

    // The picker panel: each handler fills or clears its own series.
    void CheckBox1Click(); // Weight
    void CheckBox2Click(); // Ketosis
    void CheckBox3Click(); // Goal Weight
    void CheckBox5Click(); // Glucose
    void cxComboBox2PropertiesEditValueChanged(); // nutrients 1 to 3
    void cxComboBox3PropertiesEditValueChanged();
    void cxComboBox4PropertiesEditValueChanged();
    void cxComboBox5PropertiesEditValueChanged(); // measurements
    void cxComboBox6PropertiesEditValueChanged(); // blood pressure
    void cxComboBox7PropertiesEditValueChanged(); // cholesterol
    void cxComboBox8PropertiesEditValueChanged(); // exercise
    void cxComboBox9PropertiesEditValueChanged(); // medications
    void cxComboBox11PropertiesEditValueChanged(); // Vitalog 1 to 3
    void cxComboBox12PropertiesEditValueChanged();
    void cxComboBox13PropertiesEditValueChanged();
    void cxCheckBox1PropertiesEditValueChanged(); // nutrient "Totals"
    void cxCheckBox2PropertiesEditValueChanged(); // Vitalog "Totals"
    void cxCheckBox3PropertiesEditValueChanged(); // "Goals"
    // The exercise panel, its copy and paste, and the libraries.
    void cxButton25Click(); // "&Add This Entry"
    void cxButton40Click(); // "Replace &This Entry"
    void ExViewCellDblClick();
    void cxExtLookupComboBox2PropertiesEditValueChanged();   // an exercise chosen: its METS
    void cxExtLookupComboBox2PropertiesNewLookupDisplayText(); // a name the library lacks
    void cxSpinEdit9PropertiesChange();
    void cxButton26Click(); // "Manage &Exercise Library"
    void cxButton39Click(); // "Medications Library"
    void cxButton27Click(); // "Vitalog Library"
    void CopySelected1Click();
    void Paste1Click();
    // How the window shows its own dialogs (libraries, paste): modally unless a test shows them.
    std::function<void(QDialog&)> showDialog;

    // Quick charts
    void LoadQuickChartPicker();
    void cxcomboBox100PropertiesEditValueChanged(); // apply the picked one
    void SaveasNewQuickChart2Click();
    void ReplaceCurrentQuickChart2Click();
    void DeleteCurrentQuickChart2Click();
    void QuickChartManager2Click();
    void Help3Click();

    // pelmo::hooks::PersonWindowHooks: units, weights, measurements and the frames.
    void CurrentPersonChanged(const pelmo::hooks::PersonShown& person) override;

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
    void reportClick(int report);
    void storeFiles();
    template <class T> T* child(const char* name) const {
        T* widget = findChild<T*>(QString::fromLatin1(name));
        Q_ASSERT(widget);
        return widget;
    }

    TDataModule2& dm_;
    db::Subscription hooksRegistration_;
    bool closing_ = false;
    int currentTab_ = -1;

    QMenuBar* MainMenu1 = nullptr;
    QPushButton* Button14 = nullptr;
    QAction* HideMarks1 = nullptr;
    QAction* Viewonlychart1 = nullptr;
    QAction* ViewOnlyChart2 = nullptr;
    QMenu* PopupMenu9 = nullptr;
    QAction* RestoreDateSpanType1 = nullptr;
    QMenu* QuickChartMenu1 = nullptr;
    QWidget* Panel10 = nullptr;
    pelmo::ui::GradientPanel* EsGradient1 = nullptr;
    QComboBox* cxComboBox14 = nullptr;
    QWidget* Panel22 = nullptr;
    QDateEdit* cxDateEdit1 = nullptr;
    QDateEdit* cxDateEdit2 = nullptr;
    QComboBox* cxComboBox1 = nullptr;
    QLabel* Label96 = nullptr;
    QLabel* Label97 = nullptr;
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
    QWidget* Panel1 = nullptr;
    QComboBox* cxComboBox100 = nullptr;
    QTabWidget* cxPageControl1 = nullptr;
    QWidget* cxTabSheet3 = nullptr;
    chart::ChartView* Chart1 = nullptr;
    std::array<pelmo::tracker::ReadingPage*, 9> pages_{};
    // The items of a grid's menu that show only while the grid is grouped.
    struct GridMenuItems {
        QAction* expand = nullptr;
        QAction* collapse = nullptr;
        QAction* afterGroups = nullptr;
    };
    std::array<GridMenuItems, 9> gridMenuItems_{};
    pelmo::tracker::MeasurementFrame* Frame41 = nullptr;
    pelmo::tracker::ResultsFrame* Frame61 = nullptr;
    QPushButton* cxButton1 = nullptr;
    pelmo::ui::WindowState* FormStorage1 = nullptr;
};
