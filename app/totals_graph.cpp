/*
 * Runs the modal Totals Graph dialog. It builds a menu bar, a header holding a navigator over the
 * totals rows and bold data-bound labels for meal, person and day, and eight tabbed chart pages.
 * Each page gets a built-in two-series design and its own pop-up menu. After that, saved designs
 * that read and fit replace the built-in ones, and the window registers to receive totals rows,
 * which it plots into the pages. Showing the window sets TotalsGraphOpen and draws. done() stores
 * the placement, clears TotalsGraphOpen, and then writes each chart file, or deletes it after a
 * reset.
 */
#include "app/totals_graph.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_dialogs.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_file.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/navigator.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <functional>

using pelmo::ui::Dialogs;

namespace {

// One chart of the window, in page order (the order the chart files are read and written in).
struct ChartDesign {
    // Also picks Designs' file number; the entries are in page order, so 8 sits third, between 2
    // and 3.
    int n;                 // Chart<n>, its file number and its pop-up menu PopupMenu<n>
    const char* editItem;  // "Edit Chart"
    const char* printItem; // "Print Preview"
    const char* first;     // the totals series
    const char* second;    // the goals series
    // True only from the Minerals page on; the first three pages keep the series names their file
    // holds.
    bool renameLoaded;     // a design read from a file takes these series names
};
// Index i of this table is paired with index i of the chart views in the constructor,
// loadSavedCharts and saveChartsAndRelease, so its order must stay the same as Pages.
constexpr ChartDesign Designs[] = {
    {1, "EditChart1", "PrintPreview2", "Series1", "Series2", false},
    {2, "MenuItem1", "MenuItem2", "HorizBarSeries2", "HorizBarSeries3", false},
    {8, "EditChart2", "PrintPreview3", "HorizBarSeries8", "HorizBarSeries14", false},
    {3, "MenuItem6", "MenuItem7", "HorizBarSeries4", "HorizBarSeries9", true},
    {4, "MenuItem11", "MenuItem12", "HorizBarSeries5", "HorizBarSeries10", true},
    {5, "MenuItem16", "MenuItem17", "HorizBarSeries6", "HorizBarSeries11", true},
    {6, "MenuItem21", "MenuItem22", "HorizBarSeries7", "HorizBarSeries12", true},
    {7, "MenuItem26", "MenuItem27", "HorizBarSeries1", "HorizBarSeries13", true},
};
// The pages of those charts, Chart<n> in the same order; "&Options" has the O of this window.
constexpr pelmo::common::ChartPagesDesign Pages = {{
    {"&Basic", "", "Chart1"},
    {"&Vitamins", "Part 1", "Chart2"},
    {"&Vitamins", "Part 2", "Chart8"},
    {"&Minerals", "", "Chart3"},
    {"&Amino Acids", "", "Chart4"},
    {"&Fatty Acids", "&Part 1", "Chart5"},
    {"&Fatty Acids", "Par&t 2", "Chart6"},
    {"Ot&her", "", "Chart7"},
}};

// Shown by resetAllCharts just before it closes the window with saveCharts_ cleared.
const QString ResetMessage = QStringLiteral("Closing the Totals Graph Window now.. \rDefaults will display "
                                            "next time you open the Totals Graph window.");

// The design the window is built with: the totals bars with their values as marks, the goal bars
// beside them, a title line that the drawing fills and a legend telling the two apart.
void builtInDesign(chart::Chart& chart, const ChartDesign& d) {
    // Built in a fresh chart and assigned whole at the end, so whatever design the view held is
    // replaced rather than added to.
    chart::Chart design;
    design.setName(QStringLiteral("Chart%1").arg(d.n));
    chart::Legend legend = design.legend();
    legend.position = chart::LegendPosition::Bottom;
    design.setLegend(legend);
    chart::Series& totals = design.addSeries(chart::SeriesKind::HorizBar, QString::fromLatin1(d.first));
    totals.setTitle(QStringLiteral("Totals"));
    totals.setColour(QColor(0, 0, 255));
    totals.setMarksVisible(true);
    chart::Series& goals = design.addSeries(chart::SeriesKind::HorizBar, QString::fromLatin1(d.second));
    goals.setTitle(QStringLiteral("Goals"));
    goals.setColour(QColor(0, 255, 0));
    chart = design;
}

// The drawing fills the first two series with horizontal bars; a design without them is not one of
// this window's.
bool fitsTheDrawing(const chart::Chart& chart) {
    // The count is tested first, so series(0) and series(1) are only asked for when they exist.
    // showMarks relies on this for every chart, loaded or built in.
    return chart.seriesCount() >= 2 && chart.series(0).kind() == chart::SeriesKind::HorizBar &&
           chart.series(1).kind() == chart::SeriesKind::HorizBar;
}

} // namespace

TotalsGraphWindow::TotalsGraphWindow(DataModule& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form4TotalG"));
    setWindowTitle(QStringLiteral("Totals Graph"));
    setSizeGripEnabled(true);
    resize(860, 760);
    DataModule& m = data_;

    using namespace pelmo::ui;
    // Turns a no-argument member handler into a callable bound to this, for the menu commands.
    const auto own = [this](void (TotalsGraphWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    addEntries(
        this, mainMenu,
        {
            subMenu(QStringLiteral("Options1"), QStringLiteral("&Options"),
                    {
                        command(QStringLiteral("PrintPreview1"), QStringLiteral("&Print Preview"),
                                own(&TotalsGraphWindow::previewChart)),
                        checkItem(QStringLiteral("HideMarks1"), QStringLiteral("&Hide Marks"),
                                  own(&TotalsGraphWindow::toggleMarks), false, &hideMarksAction),
                        command(QStringLiteral("ResetAllChartstoDefault1"),
                                QStringLiteral("Reset All Charts to Defaults"),
                                own(&TotalsGraphWindow::resetAllCharts)),
                    }),
            command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), own(&TotalsGraphWindow::closeWindow)),
        });

    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("Panel1"));
    navigator = new grid::Navigator(headerPanel);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    // Only moving: the totals rows are the totals engine's output, rebuilt at its next run.
    navigator->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                          grid::Navigator::Last | grid::Navigator::Refresh);
    // Each hint is set on the navigator button it names; every button listed here is one of the
    // enabled buttons.
    const std::pair<grid::Navigator::Button, const char*> hints[] = {
        {grid::Navigator::First, "First record in the Totals Grid"},
        {grid::Navigator::Prior, "Prior record in the Totals Grid"},
        {grid::Navigator::Next, "Next record in the Totals Grid"},
        {grid::Navigator::Last, "Last record in the Totals Grid"},
        {grid::Navigator::Refresh, "Refresh data"},
    };
    for (const auto& [button, hint] : hints)
        navigator->button(button)->setToolTip(QString::fromLatin1(hint));
    // The navigator moves over the totals rows, and its errors are shown through the common error
    // dialog.
    navigator->setDataSource(&m.DxTotals_DS);
    connect(navigator, &grid::Navigator::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
    // Makes one bold label in the header panel showing one field of the given source.
    const auto text = [this](const char* name, db::DataSource* source, QLatin1String field) {
        auto* label = new grid::DBText(source, field, headerPanel);
        label->setObjectName(QString::fromLatin1(name));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    // The meal comes from the totals rows, while person and day come from the person-day rows.
    mealText = text("DBText1", &m.DxTotals_DS, pelmo::col::Meal);
    personText = text("DBText2", &m.PersonDay_DS, pelmo::col::Person);
    dayText = text("DBText3", &m.PersonDay_DS, pelmo::col::Day);
    auto* header = new QHBoxLayout(headerPanel);
    header->setContentsMargins(4, 2, 4, 2);
    header->addWidget(navigator);
    header->addSpacing(12);
    for (QLabel* label : {mealText, personText, dayText}) {
        header->addWidget(label);
        header->addSpacing(12);
    }
    header->addStretch();

    groupTabs = new QTabWidget(this);
    groupTabs->setObjectName(QStringLiteral("cxPageControl1"));
    // The two extra names go to the inner tab widgets of the two groups that Pages splits into
    // parts (Vitamins and Fatty Acids).
    charts_ = pelmo::common::addNutrientChartPages(*groupTabs, Pages, {"cxPageControl2", "cxPageControl3"});
    const pelmo::common::NutrientChartViews& views = charts();
    // views[i] takes Designs[i]; this holds only while there are no more views than the eight
    // designs.
    for (size_t i = 0; i < views.size(); ++i) {
        const ChartDesign& d = Designs[i];
        chart::ChartView* view = views[i];
        builtInDesign(view->chart(), d);
        // The Edit Chart command captures its own view. Print Preview previews whichever chart is
        // visible, which is this one when the menu was opened on it.
        auto* popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("PopupMenu%1").arg(d.n));
        addEntries(this, popup,
                   {
                       command(QString::fromLatin1(d.editItem), QStringLiteral("Edit Chart"),
                               [this, view] { EditChart(view); }),
                       command(QString::fromLatin1(d.printItem), QStringLiteral("Print Preview"),
                               own(&TotalsGraphWindow::previewChart)),
                   });
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request point is in the view's coordinates, so it is mapped to the screen before the
        // pop-up opens there.
        connect(view, &QWidget::customContextMenuRequested, this,
                [view, popup](const QPoint& at) { popup->popup(view->mapToGlobal(at)); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu);
    layout->addWidget(headerPanel);
    layout->addWidget(groupTabs, 1);

    // The placement object exists and has the Hide Marks action registered before loadSavedCharts
    // runs, because loadSavedCharts sets its ini file at the end.
    placement = new pelmo::ui::WindowState(this);
    placement->setStoreAtHide(false); // stored as the window agrees to close, before the charts are saved
    placement->addChecked(hideMarksAction);
    loadSavedCharts();
    // It hears the totals rows for as long as it exists (and draws them while TotalsGraphOpen is 1).
    registration_ = m.windows.totalsGraph.add(*this);
}

TotalsGraphWindow::~TotalsGraphWindow() = default;

void TotalsGraphWindow::TotalsRowUpdated(const pelmo::NutrientValue& totals,
                                         const pelmo::NutrientValue& goals, const QString& title) {
    // Plots one totals row and its goals into all eight pages, in page order.
    pelmo::PlotTotalsChart(TotalsChartPages(), totals, goals, title);
}

pelmo::NutrientChartPages TotalsGraphWindow::TotalsChartPages() {
    return pelmo::common::chartsOf(charts_);
}

QString TotalsGraphWindow::chartFilePath(int n) {
    // For example, n = 8 gives "pmTotalChrt8146.tee" in the program folder.
    return pelmo::ui::ProgramFolder::filePath(QStringLiteral("pmTotalChrt") + QString::number(n) +
                                              QStringLiteral("146.tee"));
}

void TotalsGraphWindow::loadSavedCharts() {
    const pelmo::common::NutrientChartViews& views = charts();
    for (size_t i = 0; i < views.size(); ++i) {
        const ChartDesign& d = Designs[i];
        const QString path = chartFilePath(d.n);
        // With no file, the built-in design stays without a message. A file that fails to read, or
        // lacks two horizontal-bar series, is reported and the built-in design is kept.
        if (!QFile::exists(path)) continue;
        chart::Chart loaded;
        if (!chart::loadChartFile(loaded, path) || !fitsTheDrawing(loaded)) {
            Dialogs::instance().error(QStringLiteral("Could not load Chart%1 from ").arg(d.n) + path);
            continue;
        }
        // The chart keeps its Chart<n> name whatever name its file held.
        loaded.setName(QStringLiteral("Chart%1").arg(d.n));
        if (d.renameLoaded) {
            loaded.series(0).setName(QString::fromLatin1(d.first));
            loaded.series(1).setName(QString::fromLatin1(d.second));
        }
        views[i]->chart() = loaded;
    }
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146totalsgraph.ini")));
}

void TotalsGraphWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the application's own show prepares and draws; a spontaneous show event, sent by the
    // window system, skips it. Failures in prepareToShow are handled by runGuarded.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void TotalsGraphWindow::prepareToShow() {
    // Set back to true on every show, so a reset clears saving only until the window is shown
    // again.
    saveCharts_ = true;
    DataModule& m = data_;
    // Moves to the first totals row only when the table is open. The flag is set before the plot
    // call.
    if (m.dxTotals.active()) m.dxTotals.first();
    m.TotalsGraphOpen = 1;
    pelmo::events::PlotTotalsChart(m);
    // Applied after plotting; only the totals series (series 0) ever has its marks switched here.
    showMarks();
}

void TotalsGraphWindow::showMarks() {
    for (chart::ChartView* view : charts())
        view->chart().series(0).setMarksVisible(!hideMarksAction->isChecked());
}

void TotalsGraphWindow::toggleMarks() {
    showMarks();
}

chart::ChartView* TotalsGraphWindow::visibleChart() const {
    // Pages of the split groups are inner tab widgets, so one level is unwrapped. A page that is
    // not a chart view yields null, and previewChart then does nothing.
    QWidget* page = groupTabs->currentWidget();
    if (auto* inner = qobject_cast<QTabWidget*>(page)) page = inner->currentWidget();
    return qobject_cast<chart::ChartView*>(page);
}

void TotalsGraphWindow::previewChart() {
    chart::ChartView* view = visibleChart();
    if (!view) return;
    chart::ChartPreviewer preview(view->chart(), this);
    preview.exec();
}

void TotalsGraphWindow::EditChart(chart::ChartView* view) {
    // Bars are redrawn only when the editor returns true.
    if (chart::editChart(view->chart(), this)) pelmo::events::PlotTotalsChart(data_);
}

void TotalsGraphWindow::resetAllCharts() {
    // With this cleared, done() deletes the chart files instead of writing them, and the built-in
    // designs come back at the next opening.
    saveCharts_ = false;
    Dialogs::instance().information(ResetMessage);
    close();
}

void TotalsGraphWindow::closeWindow() {
    close();
}

void TotalsGraphWindow::done(int result) {
    // Guards against a nested done() while storing or saving, such as one caused by a dialog shown
    // for an error; the nested call returns at once. The flag is cleared again after the dialog
    // has finished closing.
    if (closing_) return;
    closing_ = true;
    pelmo::ui::runGuarded([this] {
        // The placement and Hide Marks check are stored first, as setStoreAtHide(false) leaves
        // this to the close. A failure in either step is handled by runGuarded, and the dialog
        // still closes.
        placement->store();
        saveChartsAndRelease();
    });
    QDialog::done(result);
    closing_ = false;
}

void TotalsGraphWindow::saveChartsAndRelease() {
    const pelmo::common::NutrientChartViews& views = charts();
    for (chart::ChartView* view : views)
        view->chart().undoZoom();
    data_.TotalsGraphOpen = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const int n = Designs[i].n;
        const QString path = chartFilePath(n);
        if (saveCharts_) {
            // Written beside the old file and then put in its place, so a failed write keeps the
            // last design; a full disk is said once for all the designs, as of other settings.
            QString why;
            if (!chart::saveChartFile(views[i]->chart(), path, &why))
                grid::sayNotStored(QStringLiteral("Could not save Chart%1: ").arg(n) + why, path,
                                   pelmo::ui::saysDiskFull(why, path));
        } else if (QFile::exists(path) && !QFile::remove(path)) {
            Dialogs::instance().error(QStringLiteral("Could not delete Chart%1: ").arg(n) + path);
        }
    }
}
