// TForm2's chart tab: the picker panel over Chart1, the date span panel on the top panel, and the
// chart commands of the Options menu and the chart's context menu.
#include "tracker/tracker_window.h"

#include "datamodule/datamodule.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_dialogs.h"
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_view.h"
#include "platform/db/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "schema/columns.h"
#include "tracker/tracker_chart.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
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

const QString DateFormat = QStringLiteral("ddd, mmm dd, yyyy");

// The pickers Clear All sets to "None": measurement, blood pressure, cholesterol, exercise,
// medication and the three Vitalog pickers; the nutrient pickers first.
constexpr const char* ClearedPickers[] = {"cxComboBox5", "cxComboBox2", "cxComboBox3", "cxComboBox4",
                                          "cxComboBox6", "cxComboBox7", "cxComboBox8", "cxComboBox9",
                                          "cxComboBox11", "cxComboBox12", "cxComboBox13"};

template <class T> T* named(const QObject* form, const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

void chooseNone(QComboBox* picker) {
    const int none = picker->findText(QStringLiteral("None"));
    if (none >= 0) picker->setCurrentIndex(none);
}

} // namespace

// ---- Building

void TForm2::buildSpanPanel(QWidget* parent) {
    Panel22 = new QWidget(parent);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    cxDateEdit1 = new QDateEdit(Panel22);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = new QDateEdit(Panel22);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    for (QDateEdit* edit : {cxDateEdit1, cxDateEdit2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cxDateEdit1->hide(); // shown for the "Custom" span only
    cxComboBox1 = new QComboBox(Panel22);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->addItems(spanNames());
    cxComboBox1->setMaxVisibleItems(spanNames().size());

    const auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, Panel22);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        return b;
    };
    QPushButton* today = button("cxButton2", QStringLiteral("&Today"), {});
    QPushButton* previous = button("cxButton14", QStringLiteral("<"), QStringLiteral("Previous Date Span"));
    QPushButton* next = button("cxButton15", QStringLiteral(">"), QStringLiteral("Next Date Span"));
    for (QPushButton* arrow : {previous, next})
        arrow->setFixedWidth(arrow->fontMetrics().horizontalAdvance(QStringLiteral("<<")) + 16);
    QPushButton* marks = button("cxButton16", QStringLiteral("Mark&s"),
                                QStringLiteral("Show or Hide the little boxes (marks) at the top of each point on "
                                               "the chart."));
    QPushButton* clear =
        button("cxButton17", QStringLiteral("Clear &All"), QStringLiteral("Clears the chart of all series that are plotted"));

    const auto caption = [this](const char* name, const QString& text) {
        // Dark: the panel stands on the light end of the gradient.
        auto* label = new QLabel(text, Panel22);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    Label96 = caption("Label96", QStringLiteral("From Date"));
    Label97 = caption("Label97", QStringLiteral("To Date"));

    auto* grid = new QGridLayout(Panel22);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    grid->addWidget(Label96, 0, 0);
    grid->addWidget(Label97, 0, 1);
    grid->addWidget(caption("Label98", QStringLiteral("Pick Date Span")), 0, 2);
    grid->addWidget(caption("Label100", QStringLiteral("Prev-Next")), 0, 4, 1, 2);
    grid->addWidget(cxDateEdit1, 1, 0);
    grid->addWidget(cxDateEdit2, 1, 1);
    grid->addWidget(cxComboBox1, 1, 2);
    grid->addWidget(today, 1, 3);
    grid->addWidget(previous, 1, 4);
    grid->addWidget(next, 1, 5);
    grid->addWidget(marks, 1, 6);
    grid->addWidget(clear, 1, 7);

    connect(cxComboBox1, &QComboBox::currentIndexChanged, this,
            guarded(this, &TForm2::cxComboBox1PropertiesEditValueChanged));
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, guarded(this, &TForm2::cxDateEdit1PropertiesEditValueChanged));
    connect(cxDateEdit2, &QDateEdit::dateChanged, this, guarded(this, &TForm2::cxDateEdit2PropertiesEditValueChanged));
    connect(today, &QPushButton::clicked, this, guarded(this, &TForm2::cxButton2Click));
    connect(previous, &QPushButton::clicked, this, guarded(this, &TForm2::BitBtn5Click));
    connect(next, &QPushButton::clicked, this, guarded(this, &TForm2::BitBtn6Click));
    connect(marks, &QPushButton::clicked, this, [this] { HideMarks1->trigger(); });
    connect(clear, &QPushButton::clicked, this, guarded(this, &TForm2::Button6Click));
}

void TForm2::buildChartTab(QWidget* page) {
    Panel1 = new QWidget(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pickers = new QGridLayout(Panel1);
    // Two rows of pickers, each under its caption; the check boxes at the left and under their pickers.
    const auto picker = [&](const char* name, const QString& caption, int row, int column) {
        auto* box = new QComboBox(Panel1);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(12);
        pickers->addWidget(new QLabel(caption, Panel1), row, column);
        pickers->addWidget(box, row + 1, column);
    };
    const auto check = [&](const char* name, const QString& caption, int row, int column) {
        auto* box = new QCheckBox(caption, Panel1);
        box->setObjectName(QString::fromLatin1(name));
        pickers->addWidget(box, row, column);
    };
    check("CheckBox1", QStringLiteral("Weight"), 0, 0);
    check("CheckBox3", QStringLiteral("Goal Weight"), 1, 0);
    check("CheckBox2", QStringLiteral("Ketosis"), 2, 0);
    check("CheckBox5", QStringLiteral("Glucose"), 3, 0);
    picker("cxComboBox2", QStringLiteral("Nutrient 1"), 0, 1);
    picker("cxComboBox3", QStringLiteral("Nutrient 2"), 0, 2);
    picker("cxComboBox4", QStringLiteral("Nutrient 3"), 0, 3);
    check("cxCheckBox1", QStringLiteral("Totals"), 0, 4);
    check("cxCheckBox3", QStringLiteral("Goals"), 1, 4);
    picker("cxComboBox5", QStringLiteral("Measurements"), 0, 5);
    picker("cxComboBox6", QStringLiteral("Blood Pressure"), 0, 6);
    picker("cxComboBox7", QStringLiteral("Cholesterol"), 0, 7);
    picker("cxComboBox8", QStringLiteral("Exercise"), 2, 1);
    picker("cxComboBox9", QStringLiteral("Medications"), 2, 2);
    picker("cxComboBox11", QStringLiteral("Vitalog 1"), 2, 5);
    picker("cxComboBox12", QStringLiteral("Vitalog 2"), 2, 6);
    picker("cxComboBox13", QStringLiteral("Vitalog 3"), 2, 7);
    check("cxCheckBox2", QStringLiteral("Totals"), 3, 4);
    pickers->setColumnStretch(8, 1);

    Chart1 = new chart::ChartView(page);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setToolTip(QStringLiteral("Right Click for Menu"));
    designTrackerChart(Chart1->chart());
    Chart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Chart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu9->popup(Chart1->mapToGlobal(at)); });

    PopupMenu9 = new QMenu(this);
    PopupMenu9->setObjectName(QStringLiteral("PopupMenu9"));
    const auto item = [this](const char* name, const QString& caption, const std::function<void()>& handler) {
        auto* action = PopupMenu9->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, guarded(handler));
        return action;
    };
    item("EditChart2", QStringLiteral("Edit Chart"), [this] { EditChart1Click(); });
    item("PrintChart2", QStringLiteral("Print Chart"), [this] { Printchart1Click(); });
    item("CopytoWindowsClipboard1", QStringLiteral("Copy to Windows Clipboard"), [this] { CopytoClipboard1Click(); });
    item("UndoZoom2", QStringLiteral("Undo Zoom"), [this] { Chart1->chart().undoZoom(); });
    ViewOnlyChart2 = item("ViewOnlyChart2", QStringLiteral("View Only Chart"), [this] { Viewonlychart1Click(); });
    ViewOnlyChart2->setCheckable(true);
    item("ResettheChart2", QStringLiteral("Reset the Chart"), [this] { ResettheChart2Click(); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(Chart1, 1);
}

void TForm2::buildChartMenus(QMenu* options) {
    const auto item = [this, options](const char* name, const QString& caption) {
        auto* action = options->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto command = [this, &item](const char* name, const QString& caption, void (TForm2::*handler)()) {
        QAction* action = item(name, caption);
        connect(action, &QAction::triggered, this, guarded(this, handler));
        return action;
    };
    Viewonlychart1 = command("Viewonlychart1", QStringLiteral("&View only chart"), &TForm2::Viewonlychart1Click);
    Viewonlychart1->setCheckable(true);
    command("ClearCalories1", QStringLiteral("Clea&r Chart"), &TForm2::Button6Click);
    HideMarks1 = command("HideMarks1", QStringLiteral("&Hide Marks"), &TForm2::HideMarks1Click);
    HideMarks1->setCheckable(true);
    connect(item("UndoZoom1", QStringLiteral("Undo &Zoom")), &QAction::triggered, this,
            [this] { Chart1->chart().undoZoom(); });
    command("RefreshChart1", QStringLiteral("Refresh Chart"), &TForm2::PlotAllSeries);
    command("EditChart1", QStringLiteral("&Edit Chart"), &TForm2::EditChart1Click);
    command("Printchart1", QStringLiteral("&Print chart"), &TForm2::Printchart1Click);
    command("Savetobitmap1", QStringLiteral("&Save to bitmap"), &TForm2::Savetobitmap1Click);
    command("CopytoClipboard1", QStringLiteral("&Copy Chart to Clipboard"), &TForm2::CopytoClipboard1Click);
}

// ---- Replot, title, refresh

void TForm2::PlotAllSeries() {
    Button4Click();
    Button21Click();
}

void TForm2::Button4Click() {
    Chart1->chart().setTitleText(dm_.PersonDB.fieldByName(col::Person).asString() + QStringLiteral(" from ") +
                                 pelmo::ui::Formats::date(cxDateEdit1->date(), DateFormat) +
                                 QStringLiteral(" to ") + pelmo::ui::Formats::date(cxDateEdit2->date(), DateFormat));
    Chart1->update();
}

void TForm2::Button21Click() {
    // The axes and the legend follow the series as the chart is painted again.
    Chart1->chart().changed();
}

bool TForm2::InitChart(const QByteArray& definition, int series) {
    return readTrackerChart(definition, Chart1->chart(), series);
}

// ---- The date span

void TForm2::cxButton2Click() {
    const QDate today = QDate::currentDate();
    if (cxDateEdit2->date() == today)
        cxDateEdit2PropertiesEditValueChanged(); // the span is applied as a change would apply it
    else
        cxDateEdit2->setDate(today);
}

void TForm2::cxComboBox1PropertiesEditValueChanged() {
    if (inSpanRule_) return;
    const QScopedValueRollback busy(inSpanRule_, true);
    const std::optional<Span> span = spanOf(cxComboBox1->currentText());
    DateSpan dates{cxDateEdit1->date(), cxDateEdit2->date()};
    if (span == Span::Custom) {
        cxDateEdit1->show();
        if (dates.to < dates.from) {
            Dialogs::instance().information(QStringLiteral(
                "The From Date cannot be greater than the To Date.\rDefaulting to one week earlier for the From Date"));
            dates.from = dates.to.addDays(-7);
        }
    } else if (span) {
        cxDateEdit1->hide();
        dates = spanDates(*span, dates);
    }
    cxDateEdit1->setDate(dates.from);
    cxDateEdit2->setDate(dates.to);
    scaleBottomAxis(Chart1->chart(), span.value_or(Span::Custom), dates);
    PlotAllSeries();
}

void TForm2::cxDateEdit1PropertiesEditValueChanged() {
    Label96->setText(pelmo::ui::Formats::date(cxDateEdit1->date(), DateFormat) + QStringLiteral("   to "));
    if (!cxDateEdit1->isHidden()) cxComboBox1PropertiesEditValueChanged();
}

void TForm2::cxDateEdit2PropertiesEditValueChanged() {
    Label97->setText(pelmo::ui::Formats::date(cxDateEdit2->date(), DateFormat));
    if (!cxDateEdit2->isHidden()) cxComboBox1PropertiesEditValueChanged();
}

void TForm2::BitBtn5Click() {
    stepSpan(-1);
}

void TForm2::BitBtn6Click() {
    stepSpan(1);
}

void TForm2::stepSpan(int direction) {
    const std::optional<Span> span = spanOf(cxComboBox1->currentText());
    if (!span) return;
    const DateSpan moved = pelmo::tracker::stepSpan(*span, {cxDateEdit1->date(), cxDateEdit2->date()}, direction);
    // Each box's change applies the span and replots. "Custom" moves both: the leading one first,
    // so that To never comes before From on the way.
    if (*span != Span::Custom) {
        cxDateEdit2->setDate(moved.to);
    } else if (direction > 0) {
        cxDateEdit2->setDate(moved.to);
        cxDateEdit1->setDate(moved.from);
    } else {
        cxDateEdit1->setDate(moved.from);
        cxDateEdit2->setDate(moved.to);
    }
}

// ---- Clear All, marks, view only chart

void TForm2::Button6Click() {
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox5"})
        if (auto* box = named<QCheckBox>(this, name); box->isChecked()) box->setChecked(false);
    for (const char* name : ClearedPickers)
        chooseNone(named<QComboBox>(this, name));
    for (const char* name : {"cxCheckBox1", "cxCheckBox2", "cxCheckBox3"})
        named<QCheckBox>(this, name)->setChecked(false);
    deleteUserSeries(Chart1->chart());
    if (auto* quickCharts = findChild<QComboBox*>(QStringLiteral("cxComboBox100"))) chooseNone(quickCharts);
}

void TForm2::HideMarks1Click() {
    // The item's check has already turned; the button turns it through the item.
    showMarks(Chart1->chart(), !HideMarks1->isChecked());
}

void TForm2::Viewonlychart1Click() {
    cxPageControl1->setCurrentWidget(cxTabSheet3);
    const bool only = !Panel1->isHidden();
    Viewonlychart1->setChecked(only);
    ViewOnlyChart2->setChecked(only);
    Panel1->setHidden(only);
}

// ---- Chart commands

void TForm2::EditChart1Click() {
    chart::editChart(Chart1->chart(), this, chart::EditorOptions{true});
    PlotAllSeries();
}

void TForm2::Printchart1Click() {
    chart::ChartPreviewer preview(Chart1->chart(), this);
    preview.exec();
}

void TForm2::Savetobitmap1Click() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Chart to bitmap");
    options.fileName = QStringLiteral("myweight");
    options.defaultSuffix = QStringLiteral("bmp");
    options.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
    options.overwritePrompt = true;
    chart::saveChartAsBitmap(Chart1->chart(), Chart1->size(), options);
}

void TForm2::CopytoClipboard1Click() {
    Chart1->copyToClipboard();
    Dialogs::instance().information(QStringLiteral("Current chart has been copied to the Clipboard as a bitmap"));
}

void TForm2::ResettheChart1Click() {
    resetChart();
}

void TForm2::ResettheChart2Click() {
    if (Dialogs::instance().yesNo(QStringLiteral("Do you want to reset the chart back to factory settings?")))
        resetChart();
    else
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
}

void TForm2::resetChart() {
    SaveTrackerChart = 0;
    Dialogs::instance().information(
        QStringLiteral("The Progress Tracker Window will now close... \r When you re-open the Progress Tracker, the "
                       "chart will be set to the factory-delivered defaults."));
    reject();
}
