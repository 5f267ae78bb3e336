// ProgressTrackerWindow's chart tab: the picker panel over trackerChart, the date span panel on the top
// panel, and the chart commands of the Options menu and the chart's context menu.
#include "tracker/tracker_window.h"

#include "datamodule/datamodule.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_dialogs.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_view.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "schema/columns.h"
#include "tracker/chart_series.h"
#include "tracker/pages/reading_page.h"
#include "tracker/quick_chart_manager.h"
#include "tracker/quick_charts.h"
#include "tracker/tracker_chart.h"
#include "tracker/tracker_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>

using pelmo::ui::Dialogs;
using pelmo::ui::guarded;
using namespace pelmo::tracker;
namespace col = pelmo::col;

namespace {

// The format the chart title and the From and To captions pass to Formats::date; the date edits
// themselves display yyyy-MM-dd.
const QString DateFormat = QStringLiteral("ddd, mmm dd, yyyy");

// The pickers Clear All sets to "None": measurement, blood pressure, cholesterol, exercise,
// medication and the three Vitalog pickers; the nutrient pickers first.
constexpr const char* ClearedPickers[] = {"cxComboBox5", "cxComboBox2", "cxComboBox3", "cxComboBox4",
                                          "cxComboBox6", "cxComboBox7", "cxComboBox8", "cxComboBox9",
                                          "cxComboBox11", "cxComboBox12", "cxComboBox13"};

// Picker index 0 to 2 maps to these names in plotNutrientPicker, chartSetup and applySetup, so
// their order is the order of ChartSetup's nutrients array and of the first, second and third
// nutrient handlers.
constexpr const char* NutrientPickers[] = {"cxComboBox2", "cxComboBox3", "cxComboBox4"};
// Same mapping for the Vitalog pickers: index 0 is the picker plotFirstVitalog plots, and
// ChartSetup's vitalog array is filled and applied in this order.
constexpr const char* VitalogPickers[] = {"cxComboBox11", "cxComboBox12", "cxComboBox13"};

// The lookup by object name that the whole file relies on; it works on a const object, so
// chartSetup can use it. Q_ASSERT stops a debug build on a missing name, while a release build
// gets nullptr back.
template <class T> T* named(const QObject* form, const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

// A picker whose list lacks "None" keeps its selection. When the index does change,
// currentIndexChanged runs the picker's handler from connectPickers, which redraws that series
// from the "None" text; a picker already on "None" emits nothing.
void chooseNone(QComboBox* picker) {
    const int none = picker->findText(QStringLiteral("None"));
    if (none >= 0) picker->setCurrentIndex(none);
}

} // namespace

// ---- Building

void ProgressTrackerWindow::buildSpanPanel(QWidget* parent) {
    // Every control here gets an object name because the handlers find the pickers, boxes and
    // buttons by name later, so a renamed object breaks those lookups.
    spanPanel = new QWidget(parent);
    spanPanel->setObjectName(QStringLiteral("Panel22"));
    fromDate = new QDateEdit(spanPanel);
    fromDate->setObjectName(QStringLiteral("cxDateEdit1"));
    toDate = new QDateEdit(spanPanel);
    toDate->setObjectName(QStringLiteral("cxDateEdit2"));
    for (QDateEdit* edit : {fromDate, toDate}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // Visibility doubles as a switch: fromDatePicked runs the span rule only while the From box is
    // shown. In the fixed spans, a From date set by the rule therefore only updates its caption.
    fromDate->hide(); // shown for the "Custom" span only
    spanBox = new QComboBox(spanPanel);
    spanBox->setObjectName(QStringLiteral("cxComboBox1"));
    spanBox->addItems(spanNames());
    // As many visible rows as there are span names, so the whole list drops down without
    // scrolling.
    spanBox->setMaxVisibleItems(spanNames().size());

    // Makes a named push button with a tooltip on the span panel; an empty hint leaves the tooltip
    // empty.
    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, spanPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    QPushButton* today = button("cxButton2", QStringLiteral("&Today"), {});
    QPushButton* previous = button("cxButton14", QStringLiteral("<"), QStringLiteral("Previous Date Span"));
    QPushButton* next = button("cxButton15", QStringLiteral(">"), QStringLiteral("Next Date Span"));
    // Each arrow is as wide as the text "<<" plus 16 pixels, so both arrows keep one narrow size.
    for (QPushButton* arrow : {previous, next})
        arrow->setFixedWidth(arrow->fontMetrics().horizontalAdvance(QStringLiteral("<<")) + 16);
    QPushButton* marks = button("cxButton16", QStringLiteral("Mark&s"),
                                QStringLiteral("Show or Hide the little boxes (marks) at the top of each point on "
                                               "the chart."));
    QPushButton* clear =
        button("cxButton17", QStringLiteral("Clear &All"), QStringLiteral("Clears the chart of all series that are plotted"));

    const auto caption = [this](const char* name, const QString& text) {
        // Dark: the panel stands on the light end of the gradient.
        auto* label = new QLabel(text, spanPanel);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    // Kept as members because fromDatePicked and toDatePicked rewrite these captions with the
    // formatted date on every change.
    fromDateLabel = caption("Label96", QStringLiteral("From Date"));
    toDateLabel = caption("Label97", QStringLiteral("To Date"));

    // Row 0 holds the captions and row 1 the controls below them; the "Prev-Next" caption spans
    // columns 4 and 5, over both arrow buttons.
    auto* grid = new QGridLayout(spanPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(fromDateLabel, 0, 0);
    grid->addWidget(toDateLabel, 0, 1);
    grid->addWidget(caption("Label98", QStringLiteral("Pick Date Span")), 0, 2);
    grid->addWidget(caption("Label100", QStringLiteral("Prev-Next")), 0, 4, 1, 2);
    grid->addWidget(fromDate, 1, 0);
    grid->addWidget(toDate, 1, 1);
    grid->addWidget(spanBox, 1, 2);
    grid->addWidget(today, 1, 3);
    grid->addWidget(previous, 1, 4);
    grid->addWidget(next, 1, 5);
    grid->addWidget(marks, 1, 6);
    grid->addWidget(clear, 1, 7);

    // The span box and both date edits all lead to applySpanRule, which changes the dates again;
    // its inSpanRule_ flag is what keeps these connections from recursing.
    connect(spanBox, &QComboBox::currentIndexChanged, this,
            guarded(this, &ProgressTrackerWindow::applySpanRule));
    connect(fromDate, &QDateEdit::dateChanged, this, guarded(this, &ProgressTrackerWindow::fromDatePicked));
    connect(toDate, &QDateEdit::dateChanged, this, guarded(this, &ProgressTrackerWindow::toDatePicked));
    connect(today, &QPushButton::clicked, this, guarded(this, &ProgressTrackerWindow::showToday));
    connect(previous, &QPushButton::clicked, this, guarded(this, &ProgressTrackerWindow::previousSpan));
    connect(next, &QPushButton::clicked, this, guarded(this, &ProgressTrackerWindow::nextSpan));
    // The button triggers the menu item rather than calling toggleMarks, so the item's check turns
    // first and the button and the "&Hide Marks" item never disagree.
    connect(marks, &QPushButton::clicked, this, [this] { hideMarksItem->trigger(); });
    connect(clear, &QPushButton::clicked, this, guarded(this, &ProgressTrackerWindow::clearAllSeries));
}

void ProgressTrackerWindow::buildChartTab(QWidget* page) {
    pickerPanel = new QWidget(page);
    pickerPanel->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(pickerPanel);
    panel->setContentsMargins(4, 2, 4, 2);

    // Makes a named check box with a tooltip; used for the four reading boxes and the Totals and
    // Goals boxes.
    const auto check = [](QWidget* parent, const char* name, const QString& caption, const QString& hint) {
        auto* box = new QCheckBox(caption, parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(hint);
        return box;
    };
    // A picker under its caption with its clear button beside it.
    const auto picker = [](QWidget* parent, QGridLayout* grid, int row, int column, const QString& caption,
                           const char* name, const char* clear) {
        // Each picker takes two grid rows: the caption, if any, at `row` and the picker with its X
        // button at row + 1. An empty caption leaves row `row` empty.
        if (!caption.isEmpty()) grid->addWidget(new QLabel(caption, parent), row, column);
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(12);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* button = new QPushButton(QStringLiteral("X"), parent);
        button->setObjectName(QString::fromLatin1(clear));
        button->setToolTip(QStringLiteral("Clear from Chart"));
        // The X button is as wide as "XX" plus 12 pixels, so every clear button has the same
        // width.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("XX")) + 12);
        auto* pair = new QHBoxLayout;
        pair->setSpacing(2);
        pair->addWidget(box, 1);
        pair->addWidget(button);
        grid->addLayout(pair, row + 1, column);
        // The picker is returned so that callers can set its visible row count.
        return box;
    };

    auto* boxes = new QVBoxLayout;
    boxes->addWidget(check(pickerPanel, "CheckBox1", QStringLiteral("Weight"),
                           QStringLiteral("Plot the Actual Body Weight on the chart")));
    boxes->addWidget(
        check(pickerPanel, "CheckBox3", QStringLiteral("Goal Weight"), QStringLiteral("Goal Weight")));
    boxes->addWidget(check(pickerPanel, "CheckBox2", QStringLiteral("Ketosis"),
                           QStringLiteral("Plot your ketosis readings on the chart")));
    boxes->addWidget(check(pickerPanel, "CheckBox5", QStringLiteral("Glucose"),
                           QStringLiteral(" Plot Blood Glucose Readings")));
    panel->addLayout(boxes);

    auto* nutrients = new QGroupBox(QStringLiteral("Nutrients"), pickerPanel);
    nutrients->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* nutrientGrid = new QGridLayout(nutrients);
    // Pairs of picker and clear button names; connectPickers links the same pairs, so a name
    // changed here must change there too.
    const char* const nutrientPickers[][2] = {
        {"cxComboBox2", "cxButton3"}, {"cxComboBox3", "cxButton4"}, {"cxComboBox4", "cxButton5"}};
    // Rows 2i put the three nutrient pickers in rows 1, 3 and 5 of column 0; e.g. i = 1 gives an
    // empty row 2 and the picker in row 3.
    for (int i = 0; i < 3; ++i)
        picker(nutrients, nutrientGrid, 2 * i, 0, {}, nutrientPickers[i][0], nutrientPickers[i][1])
            ->setMaxVisibleItems(15);
    // Row 1, column 1: Totals sits beside the first nutrient picker, and Goals (row 3) beside the
    // second.
    nutrientGrid->addWidget(check(nutrients, "cxCheckBox1", QStringLiteral("Totals"),
                                  QStringLiteral("Display the nutrient plots as totals per day")),
                            1, 1);
    nutrientGrid->addWidget(check(nutrients, "cxCheckBox3", QStringLiteral("Goals"), {}), 3, 1);
    panel->addWidget(nutrients);

    // The middle block: Measurements and Blood Pressure in rows 0 and 1, Cholesterol and Exercise
    // in rows 2 and 3, Medications and the quick chart picker in rows 4 and 5. Row 6 takes the
    // leftover height so the block stays at the top.
    auto* others = new QGridLayout;
    picker(pickerPanel, others, 0, 0, QStringLiteral("Measurements"), "cxComboBox5", "cxButton6")
        ->setMaxVisibleItems(12);
    picker(pickerPanel, others, 0, 1, QStringLiteral("Blood Pressure"), "cxComboBox6", "cxButton7");
    picker(pickerPanel, others, 2, 0, QStringLiteral("Cholesterol"), "cxComboBox7", "cxButton8");
    picker(pickerPanel, others, 2, 1, QStringLiteral("Exercise"), "cxComboBox8", "cxButton9");
    picker(pickerPanel, others, 4, 0, QStringLiteral("Medications"), "cxComboBox9", "cxButton10");
    others->addWidget(new QLabel(QStringLiteral("Quick Charts"), pickerPanel), 4, 1);
    quickChartBox = new QComboBox(pickerPanel);
    quickChartBox->setObjectName(QStringLiteral("cxComboBox100"));
    quickChartBox->setMinimumContentsLength(12);
    quickChartBox->setMaxVisibleItems(15);
    others->addWidget(quickChartBox, 5, 1);
    // Any index change applies the picked quick chart; LoadQuickChartPicker blocks this signal
    // while it refills the list.
    connect(quickChartBox, &QComboBox::currentIndexChanged, this,
            guarded(this, &ProgressTrackerWindow::applyQuickChart));
    others->setRowStretch(6, 1);
    panel->addLayout(others);

    auto* vitalog = new QGroupBox(QStringLiteral("Vitalog"), pickerPanel);
    vitalog->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* vitalogGrid = new QGridLayout(vitalog);
    // The Vitalog pickers use the same two-row layout as the nutrient ones, with their Totals box
    // beside the first picker.
    const char* const vitalogPickers[][2] = {
        {"cxComboBox11", "cxButton11"}, {"cxComboBox12", "cxButton12"}, {"cxComboBox13", "cxButton13"}};
    for (int i = 0; i < 3; ++i)
        picker(vitalog, vitalogGrid, 2 * i, 0, {}, vitalogPickers[i][0], vitalogPickers[i][1]);
    vitalogGrid->addWidget(check(vitalog, "cxCheckBox2", QStringLiteral("Totals"),
                                 QStringLiteral("Display the VLG plots as totals per day")),
                           1, 1);
    panel->addWidget(vitalog);
    panel->addStretch(1);

    trackerChart = new chart::ChartView(page);
    trackerChart->setObjectName(QStringLiteral("Chart1"));
    trackerChart->setToolTip(QStringLiteral("Right Click for Menu"));
    // designTrackerChart sets up the chart's default look before any definition is read into it.
    designTrackerChart(trackerChart->chart());
    // With a custom context menu policy the view only emits customContextMenuRequested, and the
    // handler below pops chartMenu at the global position of the click.
    trackerChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trackerChart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { chartMenu->popup(trackerChart->mapToGlobal(at)); });

    // The pop-up's "View Only Chart" item is stored in viewOnlyChartPopupItem, so toggleChartOnly
    // can keep its check in step with the "&View only chart" item of the Options menu.
    chartMenu = new QMenu(this);
    chartMenu->setObjectName(QStringLiteral("PopupMenu9"));
    using pelmo::ui::command;
    pelmo::ui::addEntries(
        this, chartMenu,
        {
            command(QStringLiteral("EditChart2"), QStringLiteral("Edit Chart"),
                    [this] { editChartSettings(); }),
            command(QStringLiteral("PrintChart2"), QStringLiteral("Print Chart"), [this] { printChart(); }),
            command(QStringLiteral("CopytoWindowsClipboard1"), QStringLiteral("Copy to Windows Clipboard"),
                    [this] { copyChart(); }),
            command(QStringLiteral("UndoZoom2"), QStringLiteral("Undo Zoom"),
                    [this] { trackerChart->chart().undoZoom(); }),
            pelmo::ui::checkItem(
                QStringLiteral("ViewOnlyChart2"), QStringLiteral("View Only Chart"),
                [this] { toggleChartOnly(); }, false, &viewOnlyChartPopupItem),
            command(QStringLiteral("ResettheChart2"), QStringLiteral("Reset the Chart"),
                    [this] { askResetChart(); }),
        });

    // The picker panel sits on top, and the chart takes all the remaining height (stretch 1).
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pickerPanel);
    layout->addWidget(trackerChart, 1);
}

// The only place hideMarksItem and viewOnlyChartItem are set, so the Marks button, toggleMarks,
// toggleChartOnly and applyQuickChart all need these entries to be built before they run.
std::vector<pelmo::ui::MenuEntry> ProgressTrackerWindow::chartMenuEntries() {
    using pelmo::ui::command;
    // Turns a pointer to a handler into a callable that runs it on this window.
    const auto own = [this](void (ProgressTrackerWindow::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    return {
        pelmo::ui::checkItem(QStringLiteral("Viewonlychart1"), QStringLiteral("&View only chart"),
                             own(&ProgressTrackerWindow::toggleChartOnly), false, &viewOnlyChartItem),
        command(QStringLiteral("ClearCalories1"), QStringLiteral("Clea&r Chart"),
                own(&ProgressTrackerWindow::clearAllSeries)),
        pelmo::ui::checkItem(QStringLiteral("HideMarks1"), QStringLiteral("&Hide Marks"),
                             own(&ProgressTrackerWindow::toggleMarks), false, &hideMarksItem),
        command(QStringLiteral("UndoZoom1"), QStringLiteral("Undo &Zoom"),
                [this] { trackerChart->chart().undoZoom(); }),
        command(QStringLiteral("RefreshChart1"), QStringLiteral("Refresh Chart"),
                own(&ProgressTrackerWindow::PlotAllSeries)),
        command(QStringLiteral("EditChart1"), QStringLiteral("&Edit Chart"),
                own(&ProgressTrackerWindow::editChartSettings)),
        command(QStringLiteral("Printchart1"), QStringLiteral("&Print chart"),
                own(&ProgressTrackerWindow::printChart)),
        command(QStringLiteral("Savetobitmap1"), QStringLiteral("&Save to bitmap"),
                own(&ProgressTrackerWindow::saveChartPicture)),
        command(QStringLiteral("CopytoClipboard1"), QStringLiteral("&Copy Chart to Clipboard"),
                own(&ProgressTrackerWindow::copyChart)),
    };
}

// ---- Replot, title, refresh

void ProgressTrackerWindow::PlotAllSeries() {
    // The pass lasts the whole replot, so the three nutrient pickers share one no-meal-days flag
    // and the note is shown once, not three times.
    const PlotPass pass(*this);
    // The title is rebuilt first from the person's name and the current From and To dates.
    titleChart();
    // One context serves the fixed plots below; the nutrient and Vitalog pickers each build their
    // own through seriesContext, with the same dates and flag.
    const SeriesContext c = seriesContext();
    plotReading(c, Reading::Weight, named<QCheckBox>(this, "CheckBox1")->isChecked());
    plotMeasurements(c, named<QComboBox>(this, "cxComboBox5")->currentText());
    plotReading(c, Reading::Ketosis, named<QCheckBox>(this, "CheckBox2")->isChecked());
    plotReading(c, Reading::GoalWeight, named<QCheckBox>(this, "CheckBox3")->isChecked());
    plotReading(c, Reading::Glucose, named<QCheckBox>(this, "CheckBox5")->isChecked());
    for (int picker = 0; picker < 3; ++picker)
        plotNutrientPicker(picker);
    plotBloodPressure(c, named<QComboBox>(this, "cxComboBox6")->currentText());
    plotCholesterol(c, named<QComboBox>(this, "cxComboBox7")->currentText());
    plotExercise(c, named<QComboBox>(this, "cxComboBox8")->currentText());
    plotMedication(c, named<QComboBox>(this, "cxComboBox9")->currentText());
    for (int picker = 0; picker < 3; ++picker)
        plotVitalogPicker(picker);
    // The chart is told once, at the end, rather than once per series.
    refreshSeries();
}

// ---- The picker panel

SeriesContext ProgressTrackerWindow::seriesContext() {
    // A context for each plot call: the data module, the chart, the From to To span, a lookup from
    // table to grid view, and, inside a plot pass, the no-meal-days flag.
    return {dm_,
            trackerChart->chart(),
            {fromDate->date(), toDate->date()},
            [this](db::Table& table) {
                // The lookup compares the address of each DataModule table in trackerGrids with
                // the table it is given. Index i then picks pages_[i], so trackerGrids and pages_
                // must list the grids in the same order.
                const auto& grids = trackerGrids();
                for (size_t i = 0; i < grids.size(); ++i)
                    if (&(dm_.*grids[i].table) == &table) return pages_[i]->view();
                // A table that is not one of the grids' tables gets no view.
                return static_cast<grid::GridView*>(nullptr);
            },
            plotPasses_ > 0 ? &noMealDaysSaid_ : nullptr};
}

// Reads the picker's text together with the Totals and Goals boxes; the result is plotNutrient's,
// and the single-picker handlers refresh the chart only when it is true.
bool ProgressTrackerWindow::plotNutrientPicker(int picker) {
    return plotNutrient(seriesContext(), picker, named<QComboBox>(this, NutrientPickers[picker])->currentText(),
                 named<QCheckBox>(this, "cxCheckBox1")->isChecked(), named<QCheckBox>(this, "cxCheckBox3")->isChecked());
}

// Vitalog pickers depend only on their own Totals box (cxCheckBox2); the result again decides
// whether the caller refreshes.
bool ProgressTrackerWindow::plotVitalogPicker(int picker) {
    return plotVitalog(seriesContext(), picker, named<QComboBox>(this, VitalogPickers[picker])->currentText(),
                named<QCheckBox>(this, "cxCheckBox2")->isChecked());
}

// The four reading handlers refresh the chart every time; plotReading's result is not used.
void ProgressTrackerWindow::plotWeight() {
    plotReading(seriesContext(), Reading::Weight, named<QCheckBox>(this, "CheckBox1")->isChecked());
    refreshSeries();
}

void ProgressTrackerWindow::plotKetosis() {
    plotReading(seriesContext(), Reading::Ketosis, named<QCheckBox>(this, "CheckBox2")->isChecked());
    refreshSeries();
}

void ProgressTrackerWindow::plotGoalWeight() {
    plotReading(seriesContext(), Reading::GoalWeight, named<QCheckBox>(this, "CheckBox3")->isChecked());
    refreshSeries();
}

void ProgressTrackerWindow::plotGlucose() {
    plotReading(seriesContext(), Reading::Glucose, named<QCheckBox>(this, "CheckBox5")->isChecked());
    refreshSeries();
}

// Refreshes only when plotNutrient reports that a series changed.
void ProgressTrackerWindow::plotFirstNutrient() {
    if (plotNutrientPicker(0)) refreshSeries();
}

void ProgressTrackerWindow::plotSecondNutrient() {
    if (plotNutrientPicker(1)) refreshSeries();
}

void ProgressTrackerWindow::plotThirdNutrient() {
    if (plotNutrientPicker(2)) refreshSeries();
}

// Measurements always refresh, whatever plotMeasurements does.
void ProgressTrackerWindow::plotMeasurementSeries() {
    plotMeasurements(seriesContext(), named<QComboBox>(this, "cxComboBox5")->currentText());
    refreshSeries();
}

void ProgressTrackerWindow::plotBloodPressureSeries() {
    if (plotBloodPressure(seriesContext(), named<QComboBox>(this, "cxComboBox6")->currentText()))
        refreshSeries();
}

void ProgressTrackerWindow::plotCholesterolSeries() {
    if (plotCholesterol(seriesContext(), named<QComboBox>(this, "cxComboBox7")->currentText()))
        refreshSeries();
}

void ProgressTrackerWindow::plotExerciseSeries() {
    if (plotExercise(seriesContext(), named<QComboBox>(this, "cxComboBox8")->currentText())) refreshSeries();
}

void ProgressTrackerWindow::plotMedicationSeries() {
    if (plotMedication(seriesContext(), named<QComboBox>(this, "cxComboBox9")->currentText()))
        refreshSeries();
}

void ProgressTrackerWindow::plotFirstVitalog() {
    if (plotVitalogPicker(0)) refreshSeries();
}

void ProgressTrackerWindow::plotSecondVitalog() {
    if (plotVitalogPicker(1)) refreshSeries();
}

void ProgressTrackerWindow::plotThirdVitalog() {
    if (plotVitalogPicker(2)) refreshSeries();
}

// Totals changes how all three nutrient pickers plot, so each is redrawn. Each redraw runs outside
// a plot pass and gets its own refresh.
void ProgressTrackerWindow::plotNutrientTotals() {
    plotFirstNutrient();
    plotSecondNutrient();
    plotThirdNutrient();
}

// Goals goes the same way as Totals, because plotNutrientPicker reads both boxes for every picker.
void ProgressTrackerWindow::plotGoals() {
    plotNutrientTotals();
}

// Vitalog Totals affects all three Vitalog pickers, so all three are redrawn.
void ProgressTrackerWindow::plotVitalogTotals() {
    plotFirstVitalog();
    plotSecondVitalog();
    plotThirdVitalog();
}

void ProgressTrackerWindow::connectPickers() {
    // A change made while the window loads is drawn by the show step's replot.
    const auto handler = [this](void (ProgressTrackerWindow::*h)()) {
        // TrackerLoading is read when the signal arrives, not when the connection is made, so
        // changes made during loading are skipped and later ones are drawn.
        return guarded([this, h] {
            if (TrackerLoading == 0) (this->*h)();
        });
    };
    const struct {
        const char* name;
        void (ProgressTrackerWindow::*handler)();
    } boxes[] = {{"CheckBox1", &ProgressTrackerWindow::plotWeight},
                 {"CheckBox2", &ProgressTrackerWindow::plotKetosis},
                 {"CheckBox3", &ProgressTrackerWindow::plotGoalWeight},
                 {"CheckBox5", &ProgressTrackerWindow::plotGlucose},
                 {"cxCheckBox1", &ProgressTrackerWindow::plotNutrientTotals},
                 {"cxCheckBox2", &ProgressTrackerWindow::plotVitalogTotals},
                 {"cxCheckBox3", &ProgressTrackerWindow::plotGoals}};
    // toggled fires on changes from code as well, so applySetup and clearAllSeries plot through
    // these handlers just as a click does.
    for (const auto& b : boxes)
        connect(named<QCheckBox>(this, b.name), &QCheckBox::toggled, this, handler(b.handler));
    const struct {
        const char* name;
        const char* clear;
        void (ProgressTrackerWindow::*handler)();
    } pickers[] = {{"cxComboBox2", "cxButton3", &ProgressTrackerWindow::plotFirstNutrient},
                   {"cxComboBox3", "cxButton4", &ProgressTrackerWindow::plotSecondNutrient},
                   {"cxComboBox4", "cxButton5", &ProgressTrackerWindow::plotThirdNutrient},
                   {"cxComboBox5", "cxButton6", &ProgressTrackerWindow::plotMeasurementSeries},
                   {"cxComboBox6", "cxButton7", &ProgressTrackerWindow::plotBloodPressureSeries},
                   {"cxComboBox7", "cxButton8", &ProgressTrackerWindow::plotCholesterolSeries},
                   {"cxComboBox8", "cxButton9", &ProgressTrackerWindow::plotExerciseSeries},
                   {"cxComboBox9", "cxButton10", &ProgressTrackerWindow::plotMedicationSeries},
                   {"cxComboBox11", "cxButton11", &ProgressTrackerWindow::plotFirstVitalog},
                   {"cxComboBox12", "cxButton12", &ProgressTrackerWindow::plotSecondVitalog},
                   {"cxComboBox13", "cxButton13", &ProgressTrackerWindow::plotThirdVitalog}};
    for (const auto& p : pickers) {
        auto* box = named<QComboBox>(this, p.name);
        connect(box, &QComboBox::currentIndexChanged, this, handler(p.handler));
        // The X button only puts its picker on "None"; the resulting index change runs the
        // picker's handler, which does the clearing.
        connect(named<QPushButton>(this, p.clear), &QPushButton::clicked, this, [box] { chooseNone(box); });
    }
}

void ProgressTrackerWindow::titleChart() {
    // E.g. the person's name, then " from ", the From date, " to " and the To date, each date in
    // DateFormat; the name comes from PersonDB's current row.
    trackerChart->chart().setTitleText(
        dm_.PersonDB.fieldByName(col::Person).asString() + QStringLiteral(" from ") +
        pelmo::ui::Formats::date(fromDate->date(), DateFormat) + QStringLiteral(" to ") +
        pelmo::ui::Formats::date(toDate->date(), DateFormat));
    trackerChart->update();
}

void ProgressTrackerWindow::refreshSeries() {
    // The axes and the legend follow the series as the chart is painted again.
    trackerChart->chart().changed();
}

// Forwards to readTrackerChart, which decides whether the definition is taken; callers pass a
// series count that depends on the stored version.
bool ProgressTrackerWindow::InitChart(const QByteArray& definition, int series) {
    return readTrackerChart(definition, trackerChart->chart(), series);
}

// ---- The date span

void ProgressTrackerWindow::showToday() {
    // setDate emits dateChanged only when the date differs, so if To is already today the handler
    // is called directly, and the button still applies the span.
    const QDate today = QDate::currentDate();
    if (toDate->date() == today)
        toDatePicked(); // the span is applied as a change would apply it
    else
        toDate->setDate(today);
}

void ProgressTrackerWindow::applySpanRule() {
    // Re-entry is expected: the setDate calls below fire dateChanged, whose handlers call back
    // here and return at once.
    if (inSpanRule_) return;
    // The rollback clears the flag on any exit, including an exception from the replot.
    const QScopedValueRollback busy(inSpanRule_, true);
    // A text that is not a known span gives no value: the dates and the From box's visibility stay
    // as they are, and the axis is scaled as for Custom.
    const std::optional<Span> span = spanOf(spanBox->currentText());
    DateSpan dates{fromDate->date(), toDate->date()};
    if (span == Span::Custom) {
        fromDate->show();
        // When From is later than To, From becomes To minus seven days; a To of the 10th would
        // give a From of the 3rd.
        if (dates.to < dates.from) {
            Dialogs::instance().information(QStringLiteral(
                "The From Date cannot be greater than the To Date.\rDefaulting to one week earlier for the From Date"));
            dates.from = dates.to.addDays(-7);
        }
    } else if (span) {
        fromDate->hide();
        // Fixed spans derive both dates from the current ones through spanDates.
        dates = spanDates(*span, dates);
    }
    // These sets fire the date handlers only to update the captions; the guard above keeps them
    // from running the rule again.
    fromDate->setDate(dates.from);
    toDate->setDate(dates.to);
    scaleBottomAxis(trackerChart->chart(), span.value_or(Span::Custom), dates);
    // Every series is redrawn for the new span, and the title is rebuilt with it.
    PlotAllSeries();
}

void ProgressTrackerWindow::fromDatePicked() {
    // The From caption ends with "   to " so that it reads on into the To caption beside it.
    fromDateLabel->setText(pelmo::ui::Formats::date(fromDate->date(), DateFormat) + QStringLiteral("   to "));
    if (!fromDate->isHidden()) applySpanRule();
}

void ProgressTrackerWindow::toDatePicked() {
    toDateLabel->setText(pelmo::ui::Formats::date(toDate->date(), DateFormat));
    // The span rule never hides the To box, so picking a To date applies the span from it in every
    // span type.
    if (!toDate->isHidden()) applySpanRule();
}

void ProgressTrackerWindow::previousSpan() {
    stepSpan(-1);
}

void ProgressTrackerWindow::nextSpan() {
    stepSpan(1);
}

void ProgressTrackerWindow::stepSpan(int direction) {
    // An unknown span text does nothing.
    const std::optional<Span> span = spanOf(spanBox->currentText());
    if (!span) return;
    // Qualified because this member's own name hides the namespace function inside the class; the
    // free function computes the shifted dates.
    const DateSpan moved = pelmo::tracker::stepSpan(*span, {fromDate->date(), toDate->date()}, direction);
    // Each box's change applies the span and replots. "Custom" moves both: the leading one first,
    // so that To never comes before From on the way.
    if (*span != Span::Custom) {
        // In a fixed span only To is set. Its dateChanged runs the span rule, which derives From
        // again, so moved.from is not needed.
        toDate->setDate(moved.to);
    } else if (direction > 0) {
        toDate->setDate(moved.to);
        fromDate->setDate(moved.from);
    } else {
        fromDate->setDate(moved.from);
        toDate->setDate(moved.to);
    }
}

// ---- Clear All, marks, view only chart

void ProgressTrackerWindow::clearAllSeries() {
    // A box is unchecked only when it is checked; each uncheck runs that box's handler, which
    // removes its series.
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox5"})
        if (auto* box = named<QCheckBox>(this, name); box->isChecked()) box->setChecked(false);
    // Each picker change runs its own handler, so the series go one at a time.
    for (const char* name : ClearedPickers)
        chooseNone(named<QComboBox>(this, name));
    // Unchecking the Totals and Goals boxes replots pickers that are already on "None"; boxes
    // already unchecked emit nothing.
    for (const char* name : {"cxCheckBox1", "cxCheckBox2", "cxCheckBox3"})
        named<QCheckBox>(this, name)->setChecked(false);
    // Anything still drawn after the controls have been reset is removed here.
    deleteUserSeries(trackerChart->chart());
    // Setting the quick chart picker to "None" runs applyQuickChart, which returns at once for
    // "None".
    if (auto* quickCharts = findChild<QComboBox*>(QStringLiteral("cxComboBox100"))) chooseNone(quickCharts);
}

void ProgressTrackerWindow::toggleMarks() {
    // The item's check has already turned; the button turns it through the item.
    showMarks(trackerChart->chart(), !hideMarksItem->isChecked());
}

void ProgressTrackerWindow::toggleChartOnly() {
    // The chart tab is shown first, so the command always ends on the chart.
    trackerTabs->setCurrentWidget(chartPage);
    // A visible picker panel means this call hides it; both check items take the new state,
    // whichever of them was clicked.
    const bool only = !pickerPanel->isHidden();
    viewOnlyChartItem->setChecked(only);
    viewOnlyChartPopupItem->setChecked(only);
    pickerPanel->setHidden(only);
}

// ---- Chart commands

void ProgressTrackerWindow::editChartSettings() {
    // The editor is opened on the live chart; afterwards PlotAllSeries redraws every series from
    // the pickers and rebuilds the title.
    chart::editChart(trackerChart->chart(), this, chart::EditorOptions{true});
    PlotAllSeries();
}

void ProgressTrackerWindow::printChart() {
    // The preview runs modally and prints from there.
    chart::ChartPreviewer preview(trackerChart->chart(), this);
    preview.exec();
}

void ProgressTrackerWindow::saveChartPicture() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Chart to bitmap");
    options.fileName = QStringLiteral("myweight");
    options.defaultSuffix = QStringLiteral("bmp");
    options.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    options.overwritePrompt = true;
    // The bitmap takes the view's current size.
    chart::saveChartAsBitmap(trackerChart->chart(), trackerChart->size(), options);
}

void ProgressTrackerWindow::copyChart() {
    trackerChart->copyToClipboard();
    Dialogs::instance().information(QStringLiteral("Current chart has been copied to the Clipboard as a bitmap"));
}

// Resets without the question that askResetChart asks.
void ProgressTrackerWindow::resetChartNow() {
    resetChart();
}

void ProgressTrackerWindow::askResetChart() {
    if (Dialogs::instance().yesNo(QStringLiteral("Do you want to reset the chart back to factory settings?")))
        resetChart();
    else
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
}

void ProgressTrackerWindow::resetChart() {
    // The flag has to be set before reject, because the close reads it to delete the chart file
    // rather than write it.
    SaveTrackerChart = 0;
    Dialogs::instance().information(
        QStringLiteral("The Progress Tracker Window will now close... \r When you re-open the Progress Tracker, the "
                       "chart will be set to the factory-delivered defaults."));
    // reject closes through done, like every other way of closing.
    reject();
}

// ---- Quick charts

std::vector<pelmo::ui::MenuEntry> ProgressTrackerWindow::quickChartMenuEntries() {
    using pelmo::ui::command;
    using pelmo::ui::separator;
    // Same wrapper as in chartMenuEntries.
    const auto own = [this](void (ProgressTrackerWindow::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    return {
        command(QStringLiteral("QuickChartManager2"), QStringLiteral("Quick Chart Manager"),
                own(&ProgressTrackerWindow::manageQuickCharts)),
        separator(),
        command(QStringLiteral("SaveasNewQuickChart2"), QStringLiteral("Save as New Quick Chart"),
                own(&ProgressTrackerWindow::saveNewQuickChart)),
        command(QStringLiteral("ReplaceCurrentQuickChart2"), QStringLiteral("Replace Current Quick Chart"),
                own(&ProgressTrackerWindow::replaceQuickChart)),
        command(QStringLiteral("DeleteCurrentQuickChart2"), QStringLiteral("Delete Current Quick Chart"),
                own(&ProgressTrackerWindow::deleteQuickChart)),
        separator(),
        // Read when a quick chart is applied; choosing it only sets its check mark.
        pelmo::ui::checkItem(QStringLiteral("RestoreDateSpanType1"),
                             QStringLiteral("Restore Date Span Type "), {}, false, &restoreSpanTypeItem),
        separator(),
        command(QStringLiteral("Help3"), QStringLiteral("Help"),
                own(&ProgressTrackerWindow::showQuickChartHelp)),
    };
}

// A snapshot of the span text, every picker's text and every check box, in the form
// writeQuickChart stores.
ChartSetup ProgressTrackerWindow::chartSetup() const {
    const auto text = [this](const char* name) { return named<QComboBox>(this, name)->currentText(); };
    const auto checked = [this](const char* name) { return named<QCheckBox>(this, name)->isChecked(); };
    ChartSetup s;
    s.dateType = spanBox->currentText();
    s.bloodPress = text("cxComboBox6");
    s.cholesterol = text("cxComboBox7");
    s.measurements = text("cxComboBox5");
    s.exercise = text("cxComboBox8");
    s.glucose = checked("CheckBox5");
    s.ketosis = checked("CheckBox2");
    s.goalWeight = checked("CheckBox3");
    s.weight = checked("CheckBox1");
    // Index i of each array is picker i of NutrientPickers and VitalogPickers.
    for (size_t i = 0; i < 3; ++i) {
        s.nutrients[i] = text(NutrientPickers[i]);
        s.vitalog[i] = text(VitalogPickers[i]);
    }
    s.medications = text("cxComboBox9");
    s.nutrientTotals = checked("cxCheckBox1");
    s.vitalogTotals = checked("cxCheckBox2");
    s.goals = checked("cxCheckBox3");
    return s;
}

// Signals fire only for values that change, and each handler plots only once TrackerLoading is 0.
void ProgressTrackerWindow::applySetup(const ChartSetup& s) {
    // In the stored order, each change running its control's handler. A text a picker does not list
    // (an item the current person never recorded) leaves that picker as it is.
    const auto text = [this](const char* name, const QString& value) {
        named<QComboBox>(this, name)->setCurrentText(value);
    };
    const auto check = [this](const char* name, bool on) { named<QCheckBox>(this, name)->setChecked(on); };
    text("cxComboBox6", s.bloodPress);
    text("cxComboBox7", s.cholesterol);
    text("cxComboBox5", s.measurements);
    text("cxComboBox8", s.exercise);
    check("CheckBox5", s.glucose);
    check("CheckBox2", s.ketosis);
    check("CheckBox3", s.goalWeight);
    check("CheckBox1", s.weight);
    for (size_t i = 0; i < 3; ++i)
        text(NutrientPickers[i], s.nutrients[i]);
    text("cxComboBox9", s.medications);
    for (size_t i = 0; i < 3; ++i)
        text(VitalogPickers[i], s.vitalog[i]);
    // The Totals and Goals boxes come last, so their handlers replot pickers that already hold the
    // new texts.
    check("cxCheckBox1", s.nutrientTotals);
    check("cxCheckBox2", s.vitalogTotals);
    check("cxCheckBox3", s.goals);
}

void ProgressTrackerWindow::LoadQuickChartPicker() {
    // Clearing, refilling and choosing "None" all change the index; with the signal blocked, none
    // of them runs applyQuickChart. The blocker restores the signal when it goes out of scope.
    const QSignalBlocker quiet(quickChartBox); // "None" applies nothing
    quickChartBox->clear();
    quickChartBox->addItems(quickChartNames(dm_.QuickChart));
    quickChartBox->setCurrentText(QStringLiteral("None"));
}

void ProgressTrackerWindow::applyQuickChart() {
    const QString name = quickChartBox->currentText();
    db::Table& quickCharts = dm_.QuickChart;
    // "None" and a name with no stored row apply nothing; the field reads below use the row
    // findQuickChart found.
    if (name == QLatin1String("None") || !findQuickChart(quickCharts, name)) return;
    // The pass covers everything applySetup and applySpanRule plot, so the no-meal-days note is
    // shown once for the whole quick chart.
    const PlotPass pass(*this);
    // Changing the span box runs applySpanRule right away, before the setup is applied.
    if (restoreSpanTypeItem->isChecked())
        spanBox->setCurrentText(quickCharts.fieldByName("DateType").asString());
    // All three fields are read before applySetup runs any handler.
    const ChartSetup setup = readChartSetup(quickCharts);
    const QByteArray definition = quickCharts.fieldByName("SaveChart").asString().toUtf8();
    // A chart whose FileVersion differs from QuickChartVersion is read with the older series count
    // and then upgraded.
    const bool current = quickCharts.fieldByName("FileVersion").asString() == QuickChartVersion;
    applySetup(setup);
    // Applying may have moved the table; the row is looked up again before it is rewritten.
    bool loaded = false;
    // With an empty definition nothing is loaded and nothing is rewritten; only the picker setup
    // applies.
    if (!definition.isEmpty()) {
        loaded = InitChart(definition, current ? TrackerSeriesCount : OlderQuickChartSeries);
        if (!loaded) Dialogs::instance().error(ChartNotLoaded);
    }
    if (!current && loaded) {
        const bool english =
            dm_.PersonDB.fieldByName(col::Preferred_Measure).asString() == QLatin1String("English");
        // The upgrade takes the units from the person's Preferred_Measure: "English" or anything
        // else.
        upgradeQuickChart(trackerChart->chart(), english);
    }
    // The marks follow the Hide Marks item once the stored definition has replaced the chart.
    showMarks(trackerChart->chart(), !hideMarksItem->isChecked());
    // The span rule scales the axis for the current dates and replots every series, nested inside
    // this pass.
    applySpanRule();
    refreshSeries();
    // Only an older chart that loaded goes on to be rewritten.
    if (current || !loaded) return;
    // Stored again in the current layout, so that it is upgraded once.
    trackerChart->chart().undoZoom();
    if (!findQuickChart(quickCharts, name)) return;
    quickCharts.edit();
    // chartSetup now reads the pickers as applySetup left them, so an item the person lacks is
    // stored as the picker's current text.
    writeQuickChart(quickCharts, chartSetup(), trackerChart->chart());
}

namespace {
// The error shared by saving a new quick chart and replacing one.
const QString NotSaved = QStringLiteral("Could not save the chart to the QuickChart table..");
}

void ProgressTrackerWindow::saveNewQuickChart() {
    // The input box starts with one space; cancelling gives that same value, so a cancel, an
    // untouched box and an empty entry all get the message.
    const QString blank = QStringLiteral(" ");
    const QString name =
        Dialogs::instance()
            .inputBox(QStringLiteral("Save the chart as a Quick Chart"), QStringLiteral("Enter the Chart name here "), blank)
            .value_or(blank);
    if (name == blank || name.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("You must call the chart something. Nothing has been entered. Try again."));
        return;
    }
    db::Table& quickCharts = dm_.QuickChart;
    // The table is on the found row, so the removal below deletes that chart.
    const bool replacing = findQuickChart(quickCharts, name);
    if (replacing &&
        !Dialogs::instance().yesNo(QStringLiteral("There is already a chart called ") + name + QStringLiteral("\r\r") +
                                   QStringLiteral("Do you want to replace that chart with the current chart?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelled."));
        return;
    }
    // Undoing the zoom first means the stored chart is the unzoomed one.
    trackerChart->chart().undoZoom();
    try {
        // The old quick chart goes only together with the new one's arrival.
        db::Transaction both(dm_.connection);
        if (replacing) quickCharts.remove();
        quickCharts.insert();
        quickCharts.fieldByName("ChartName").setValue(name);
        writeQuickChart(quickCharts, chartSetup(), trackerChart->chart());
        both.commit();
    } catch (const std::exception&) {
        Dialogs::instance().error(NotSaved);
        return;
    }
    // The reload blocks the picker's signal, but the setCurrentText that follows does not, so the
    // saved chart is applied again at once.
    LoadQuickChartPicker();
    quickChartBox->setCurrentText(name); // applies it
    Dialogs::instance().information(QStringLiteral("Chart has been saved"));
}

void ProgressTrackerWindow::replaceQuickChart() {
    // Replaces the row in place without a transaction; the name stays, and the message reads it
    // back from the row.
    const QString name = quickChartBox->currentText();
    if (name == QLatin1String("None")) {
        Dialogs::instance().information(QStringLiteral(
            "You cannot overwrite the \"None\" choice. Try overwriting a different Quick Chart. Nothing has been saved."));
        return;
    }
    db::Table& quickCharts = dm_.QuickChart;
    if (!findQuickChart(quickCharts, name)) {
        Dialogs::instance().information(QStringLiteral("Cannot find ") + name +
                                        QStringLiteral(" in the Quick Chart table. Cancelled."));
        return;
    }
    trackerChart->chart().undoZoom();
    try {
        quickCharts.edit();
        writeQuickChart(quickCharts, chartSetup(), trackerChart->chart());
    } catch (const std::exception&) {
        Dialogs::instance().error(NotSaved);
        return;
    }
    Dialogs::instance().information(QStringLiteral("The Current Quick Chart called: \r") +
                                    quickCharts.fieldByName("ChartName").asString() + QStringLiteral("\r") +
                                    QStringLiteral("has been replaced."));
}

void ProgressTrackerWindow::deleteQuickChart() {
    const QString name = quickChartBox->currentText();
    db::Table& quickCharts = dm_.QuickChart;
    // "None" and an empty table are refused before any lookup.
    if (name == QLatin1String("None") || quickCharts.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("This is not a valid option. You can only delete valid quick charts."));
        return;
    }
    if (!findQuickChart(quickCharts, name)) {
        Dialogs::instance().information(QStringLiteral("Cannot find ") + name +
                                        QStringLiteral(" in the Quick Chart table. Cancelled."));
        return;
    }
    // The confirmation and the message use the name as the row stores it.
    const QString stored = quickCharts.fieldByName("ChartName").asString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you Really want to delete this Quick Chart? \rQuickChart: ") +
                                   stored + QStringLiteral(" ")))
        return;
    quickCharts.remove();
    // The picker is refilled with "None" current and without applying anything; the chart on
    // screen stays as it is.
    LoadQuickChartPicker();
    Dialogs::instance().information(QStringLiteral("QuickChart: ") + stored + QStringLiteral(" has been deleted."));
}

void ProgressTrackerWindow::manageQuickCharts() {
    {
        // The manager is destroyed at the end of this block, before the picker is rebuilt from the
        // table it changed. showDialog, when set, replaces exec.
        QuickChartManager manager(dm_, this);
        showDialog ? showDialog(manager) : void(manager.exec());
    }
    // Changed names, deleted rows and loaded charts show at once; the chart picked before stays
    // picked (and applied again) while it is still there.
    const QString picked = quickChartBox->currentText();
    LoadQuickChartPicker();
    if (quickChartBox->findText(picked) >= 0) quickChartBox->setCurrentText(picked);
}

void ProgressTrackerWindow::showQuickChartHelp() {
    // Opens the help topic for quick charts.
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("QuickCharts"));
}
