#pragma once
// The eight nutrient bar charts on their pages (Basic, Vitamins in two parts, Minerals, Amino Acids,
// Fatty Acids in two parts, Other), as the food windows, the recipe chest, the main window's food
// graph and the Totals Graph window show them. Each window names its charts and tabs its own way.
#include "datamodule/nutrient_charts.h"

#include <array>

class QTabWidget;
class QWidget;

namespace chart {
class ChartView;
}

namespace pelmo::common {

// One page: its tab, the tab inside its group for a group shown in two parts ("" for a page of its
// own), and the chart's object name.
struct ChartPage {
    const char* tab;
    const char* innerTab;
    const char* chartName;
};
using ChartPagesDesign = std::array<ChartPage, ChartPageCount>;

// The eight charts added to `pages` in page order, the two parts of a group on a tab control of their
// own (given the object names `innerTabNames`, in the order the groups come, where not empty).
using NutrientChartViews = std::array<chart::ChartView*, ChartPageCount>;
NutrientChartViews addNutrientChartPages(QTabWidget& pages, const ChartPagesDesign& design,
                                         const std::array<const char*, 2>& innerTabNames = {"", ""});

// The charts of `views`, in their order, for plotting.
NutrientChartPages chartsOf(const NutrientChartViews& views);

// The page control of a food window or the recipe chest with the eight nutrient bar charts, hidden
// until the window's "&Graphs" shows it. `pages` receives the charts in page order.
QWidget* buildNutrientChartPanel(QWidget* parent, NutrientChartPages& pages, QTabWidget** pageControl);

} // namespace pelmo::common
