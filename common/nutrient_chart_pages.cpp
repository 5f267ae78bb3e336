/*
 * Builds the tab pages that hold the eight nutrient charts. addNutrientChartPages gives each page
 * a ChartView named by the design and nests consecutive pages with the same tab in an inner tab
 * control. buildNutrientChartPanel uses the food-list design, sets up each chart with its series
 * name and hands the charts back through chartsOf.
 */
#include "common/nutrient_chart_pages.h"

#include "platform/chart/chart_view.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace pelmo::common {

namespace {

// The food windows' and the recipe chest's pages, and the series each chart's bars are.
constexpr ChartPagesDesign FoodListPages = {{
    {"Basic", "", "Chart1"},
    {"Vitamins", "Part 1", "Chart2"},
    {"Vitamins", "Part 2", "Chart9"},
    {"Minerals", "", "Chart3"},
    {"Amino Acids", "", "Chart4"},
    {"Fatty Acids", "Part 1", "Chart5"},
    {"Fatty Acids", "Part 2", "Chart6"},
    {"Other", "", "Chart7"},
}};
// Index i names the series of FoodListPages[i], so the two arrays must stay in the same order.
constexpr std::array<const char*, ChartPageCount> FoodListSeries = {
    "Series3",         "HorizBarSeries2", "HorizBarSeries7", "HorizBarSeries3",
    "HorizBarSeries4", "HorizBarSeries5", "HorizBarSeries6", "HorizBarSeries1"};

} // namespace

NutrientChartViews addNutrientChartPages(QTabWidget& pages, const ChartPagesDesign& design,
                                         const std::array<const char*, 2>& innerTabNames) {
    NutrientChartViews views{};
    QTabWidget* group = nullptr; // the inner tabs of the group being filled
    const char* groupTab = "";
    size_t groups = 0;
    for (size_t i = 0; i < design.size(); ++i) {
        const ChartPage& page = design[i];
        auto* view = new chart::ChartView;
        view->setObjectName(QString::fromLatin1(page.chartName));
        // views follows the design's order, not tab positions: Chart9 stays at index 2 even though
        // it sits inside the Vitamins group.
        views[i] = view;
        if (*page.innerTab == 0) {
            pages.addTab(view, QString::fromLatin1(page.tab));
            continue;
        }
        // A new group starts when the tab text differs from the last grouped page's, so only
        // adjacent pages share one. FoodListPages gives six top tabs, with Vitamins as group 0 and
        // Fatty Acids as group 1.
        if (!group || qstrcmp(groupTab, page.tab) != 0) {
            group = new QTabWidget(&pages);
            // Only the first two groups can be named, and an empty name leaves that group's
            // control unnamed.
            if (groups < innerTabNames.size() && *innerTabNames[groups] != 0)
                group->setObjectName(QString::fromLatin1(innerTabNames[groups]));
            ++groups;
            groupTab = page.tab;
            pages.addTab(group, QString::fromLatin1(page.tab));
        }
        group->addTab(view, QString::fromLatin1(page.innerTab));
    }
    return views;
}

NutrientChartPages chartsOf(const NutrientChartViews& views) {
    NutrientChartPages charts{};
    for (size_t i = 0; i < views.size(); ++i)
        charts[i] = &views[i]->chart();
    return charts;
}

QWidget* buildNutrientChartPanel(QWidget* parent, NutrientChartPages& pages, QTabWidget** pageControl) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel4"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* control = new QTabWidget(panel);
    control->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(control);

    // The inner tab names are left at their default here, so the two group controls get no object
    // names.
    const NutrientChartViews views = addNutrientChartPages(*control, FoodListPages);
    for (size_t i = 0; i < views.size(); ++i)
        setUpNutrientChart(views[i]->chart(), QString::fromLatin1(FoodListSeries[i]));
    pages = chartsOf(views);
    panel->hide();
    // pageControl may be null when the caller does not need the tab control.
    if (pageControl) *pageControl = control;
    return panel;
}

} // namespace pelmo::common
