// TotalsGraphWindow "Totals Graph": one row of the day totals against the current person's goals, one
// chart per nutrient group on tabbed pages; the charts' designs persist between openings.
#pragma once
#include "common/nutrient_chart_pages.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/window_hooks.h"

#include <QDialog>
#include <array>

class QAction;
class DataModule;
class QLabel;
class QMenu;
class QMenuBar;
class QTabWidget;

namespace chart {
class ChartView;
}
namespace grid {
class Navigator;
}
namespace pelmo::ui {
class WindowState;
}

// Created for each opening and freed after it (the main window's "Totals &Graph"); modal and on top of the
// other windows. The bars are drawn by the data module's PlotTotalsChart, which follows every move of
// dxTotals while TotalsGraphOpen is 1.
//
// The chart files "pmTotalChrt<n>146.tee" are read at creation and written at close (or deleted
// after "Reset All Charts to Defaults"); "pm146totalsgraph.ini" keeps the placement and the check
// of "&Hide Marks". Each chart's pop-up menu runs EditChart and previewChart; its items are
// named as the components ("EditChart1" for the basic chart, "MenuItem1" for the first vitamins chart, ...).
class TotalsGraphWindow : public QDialog, public pelmo::hooks::TotalsGraphHooks {
    Q_OBJECT
public:
    explicit TotalsGraphWindow(DataModule& data, QWidget* parent = nullptr);
    ~TotalsGraphWindow() override;

    // The eight charts in page order, each with the totals series first and the goals second.
    pelmo::NutrientChartPages TotalsChartPages();

    // pelmo::hooks::TotalsGraphHooks
    void TotalsRowUpdated(const pelmo::NutrientValue& totals, const pelmo::NutrientValue& goals,
                          const QString& title) override;

    // ---- Handlers ----
    void loadSavedCharts();
    void prepareToShow();
    void saveChartsAndRelease();
    void previewChart();
    void toggleMarks();
    void resetAllCharts();
    void closeWindow();
    // "Edit Chart" of a chart's pop-up menu: the chart editor, then the bars are drawn again.
    void EditChart(chart::ChartView* chart);

    // "pmTotalChrt<n>146.tee" in the program folder.
    static QString chartFilePath(int n);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // ---- Components ----
    // Private: the tests find them by object name.
    QMenuBar* mainMenu;
    QAction* hideMarksAction = nullptr;
    QWidget* headerPanel; // header
    QLabel* mealText;     // dxTotals meal
    QLabel* personText;   // PersonDay Person
    QLabel* dayText;      // PersonDay Day
    grid::Navigator* navigator;
    QTabWidget* groupTabs; // Basic, Vitamins, Minerals, Amino Acids, Fatty Acids, Other
    // The charts in page order, which is also the order their files are read and written in.
    pelmo::common::NutrientChartViews charts_{};
    pelmo::ui::WindowState* placement;

    const pelmo::common::NutrientChartViews& charts() const { return charts_; }
    chart::ChartView* visibleChart() const;
    void showMarks();

    DataModule& data_;
    bool saveCharts_ = true; // false after the reset: the close deletes the chart files
    bool closing_ = false;
    db::Subscription registration_;
};
