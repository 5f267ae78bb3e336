/*
 * Builds and runs the progress tracker dialog: a tabbed window with one reading page per tracker
 * grid, a chart tab among them, and a header holding a person picker and a date-span panel.
 * ShowTrackerWindow wraps each showing in guards that quiet the main window's meal grids and
 * totals, and it recomputes the totals once everything is released. The constructor builds the
 * menus, header, tabs and entry panels, then registers the stored window properties. setUp then
 * loads the saved chart, fills the pickers, sets a one-month span and loads each grid's files.
 * When the window is shown, showCurrentPerson fills the entry fields from each table's newest row.
 * Closing settles pending edits, hands the picked person back to the main window, saves or removes
 * the chart file, and stores or deletes each grid's files before storing the window state.
 */
#include "tracker/tracker_window.h"

#include "common/main_window_host.h"
#include "common/meal_day_window.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "nutrition/body_formulas.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_file.h"
#include "platform/chart/chart_view.h"
#include "platform/db/dataset.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/escape_cancels_edit.h"
#include "platform/ui/formats.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "tracker/measurement_frame.h"
#include "tracker/pages/entry_panels.h"
#include "tracker/pages/reading_page.h"
#include "tracker/progress_report.h"
#include "tracker/report_setup.h"
#include "tracker/report_viewer.h"
#include "tracker/results_frame.h"
#include "tracker/tracker_chart.h"
#include "tracker/tracker_commands.h"
#include "tracker/tracker_files_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

using pelmo::ui::Dialogs;
using pelmo::ui::guarded;
using pelmo::ui::newLabel;
namespace col = pelmo::col;
namespace tracker = pelmo::tracker;

namespace pelmo::tracker {

namespace {

// Lives in the program folder. setUp loads it when it exists; finishClosing saves it when
// SaveTrackerChart is 1 and removes it otherwise.
const QString ChartFile = QStringLiteral("PMPChrt1146.tee");
// Holds the stored window settings in the program folder; resetAllToDefaults deletes it so the
// next showing starts from the built-in values.
const QString IniFile = QStringLiteral("pm146progress.ini");

// The tabs in page order: the data tabs by their grid, the chart tab between them.
struct Tab {
    // Object name given to the tab's page; the active-page setting, tabShown and tabLeft all find
    // the tab by this name.
    const char* name;
    int grid; // index in grid order; -1 for the chart tab
};
// Page order and grid order differ: cxTabSheet8 holds grid 7 and cxTabSheet10 holds grid 6, so
// pages_ is indexed by grid and never by tab position.
constexpr Tab tabs[] = {{"cxTabSheet1", 0}, {"cxTabSheet2", 1}, {"cxTabSheet3", -1}, {"cxTabSheet4", 2},
                        {"cxTabSheet5", 3}, {"cxTabSheet6", 4}, {"cxTabSheet7", 5},  {"cxTabSheet8", 7},
                        {"cxTabSheet9", 8}, {"cxTabSheet10", 6}};

// Values follow grid order and are used directly as pages_ indices and refillPickers arguments,
// e.g. Weight is 6 and Measure is 7, matching cxTabSheet10 and cxTabSheet8 in the table above.
enum Grid { BG, BP, Chol, Ex, VLG, Ketosis, Weight, Measure, Med };

// The main window's meal grids and totals keep still while the tracker is open: the day's totals
// are idle, and come back up to date once it has gone.
class TrackerShowing {
public:
    // Members are built in declaration order (dm_, idle_, totals_, meals_), so the totals are
    // suppressed and both data sets' controls are guarded before the meal-day windows hear that a
    // bulk change begins.
    explicit TrackerShowing(DataModule& dm) : dm_(dm), totals_(dm.dxTotals), meals_(dm.Meals) {
        dm_.windows.mealDay.tell([](hooks::MealDayHooks& w) { w.BulkMealChangeBegins(); });
    }
    // The destructor body tells the meal-day windows first; the member guards are released
    // afterwards, in reverse order, so the totals suppression is lifted last.
    ~TrackerShowing() {
        dm_.windows.mealDay.tell([](hooks::MealDayHooks& w) { w.BulkMealChangeEnds(); });
    }

private:
    DataModule& dm_;
    // The default initializer can use dm_ because dm_ is declared, and therefore bound, before
    // this member.
    events::SuppressTotalsGuard idle_{dm_};
    db::ControlsGuard totals_;
    db::ControlsGuard meals_;
};

} // namespace

// Locals are destroyed in reverse order: the window first, then the quieting guards, then the
// totals recomputation. If show is non-empty, it receives the window instead of exec(); the window
// is destroyed on return either way.
void ShowTrackerWindow(DataModule& dm, common::MealDayHost* mainWindow, QWidget* owner,
                       const std::function<void(ProgressTrackerWindow&)>& show,
                       ProgressReportViewer* reportViewer) {
    // Declared first, so it runs last: after the window is gone and everything is released.
    struct TotalsAfterwards {
        DataModule& dm;
        ~TotalsAfterwards() {
            // Runs only after the suppression guard is gone, so the recomputed totals are not held
            // back.
            ui::runGuarded([this] { events::Dototals(dm); });
        }
    } totals{dm};
    const TrackerShowing showing(dm);
    const std::unique_ptr<ProgressTrackerWindow> form =
        std::make_unique<ProgressTrackerWindow>(dm, mainWindow, owner);
    form->setReportViewer(reportViewer);
    // An empty function falls back to a modal exec().
    show ? show(*form) : void(form->exec());
}

void connectTrackerWindow(common::MainWindowHost& mainWindow, ProgressReportViewer* reportViewer) {
    // The viewer is held by QPointer, so if it has been deleted the call passes null and
    // showProgressReport creates a viewer of its own.
    mainWindow.connectCommand(QStringLiteral("WeightTracker1"), [&mainWindow, viewer = QPointer<ProgressReportViewer>(reportViewer)] {
        mainWindow.CheckMealsState();
        DataModule& dm = mainWindow.dataModule();
        // The message only warns: the tracker still opens for a person with no meal days.
        if (dm.PersonDay.isEmpty())
            Dialogs::instance().information(QStringLiteral(
                "Because there are no meal days entered for this person, the nutrient values \rwill not display "
                "on the chart...\rIf you want to display nutrient values on the chart in the Progress Tracker, "
                "\ryou must create some days and enter some foods."));
        ShowTrackerWindow(dm, &mainWindow, mainWindow.hostWidget(), {}, viewer);
    });
}

} // namespace pelmo::tracker

using namespace pelmo::tracker;

// A null viewer makes each progress report create and own a temporary one.
void ProgressTrackerWindow::setReportViewer(ProgressReportViewer* viewer) {
    reportViewer_ = viewer;
}

// The order of steps matters. The entry panels must exist before the child<...> lookups by name.
// The stored properties need those widgets and placement. setUp needs the pickers, the chart and
// the person hook, so it comes last.
ProgressTrackerWindow::ProgressTrackerWindow(DataModule& dm, pelmo::common::MealDayHost* mainWindow,
                                             QWidget* parent)
    : QDialog(parent), dm_(dm), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Progress Tracker"));
    // The callback supplies the tracker's tables, so the list is taken at the moment Escape is
    // handled.
    pelmo::ui::escapeCancelsEdit(*this, [this] { return pelmo::tracker::trackerTables(dm_); });
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(true);
    resize(1100, 760);

    buildMenus();
    buildTopPanel();

    trackerTabs = new QTabWidget(this);
    trackerTabs->setObjectName(QStringLiteral("cxPageControl1"));
    const auto& grids = trackerGrids();
    for (const Tab& tab : tabs) {
        QWidget* page = nullptr;
        // Only the chart tab has a negative grid index; its page is kept in chartPage so tab
        // switches can recognise it.
        if (tab.grid < 0) {
            page = chartPage = new QWidget(trackerTabs);
            trackerTabs->addTab(page, QStringLiteral("&Chart"));
            buildChartTab(page);
        } else {
            const TrackerGrid& grid = grids[size_t(tab.grid)];
            auto* reading = new ReadingPage(dm_, grid, trackerTabs);
            // Stored by grid index, so pages_[Measure] is the page on cxTabSheet8 even though that
            // tab sits ninth.
            pages_[size_t(tab.grid)] = reading;
            page = reading;
            trackerTabs->addTab(page, QString::fromLatin1(grid.caption));
            // The measurements page gets the measurement and results frames in place of the
            // generic entry panel for its grid.
            if (tab.grid == Measure)
                buildMeasurementsTab(reading->entryArea());
            else
                buildEntryPanel(grid, reading->entryArea());
            connect(reading->gradient(), &pelmo::ui::GradientPanel::doubleClicked, this,
                    guarded([this, reading] { pelmo::ui::SetGradient(reading->gradient(), this); }));
            // eventFilter treats these two header labels per page specially: a double click opens
            // the font dialog.
            for (QLabel* label : {reading->title(), reading->personName()})
                label->installEventFilter(this);
        }
        page->setObjectName(QString::fromLatin1(tab.name));
    }
    // The Weights tab's labels take another font by a click; they keep it for this showing only.
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label25", "DBText6"})
        child<QLabel>(name)->installEventFilter(this);
    // Keeps the label showing the person column of the current PersonDB row as it changes.
    grid::FieldLink::bind(child<QLabel>("DBText6"), &dm_.PersonDB_DS, col::Person);

    // On a screen smaller than the parts need (their least height is more than 768 pixels), the window
    // keeps within it and its parts scroll.
    auto* parts = new QWidget(this);
    auto* partsLayout = new QVBoxLayout(parts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    partsLayout->addWidget(headerPanel);
    partsLayout->addWidget(trackerTabs, 1);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("PartsScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(parts);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(scroller, 1);

    // The report's own button stays hidden: the menu item runs it.
    progressReportButton =
        pelmo::ui::newButton(this, QStringLiteral("Button14"), QStringLiteral("&Progress Report"));
    progressReportButton->hide();
    connect(progressReportButton, &QPushButton::clicked, this,
            guarded(this, &ProgressTrackerWindow::showProgressReport));

    // Connected only after every tab is added, so the currentChanged signals raised while the tabs
    // were being added never reach switchTab.
    connect(trackerTabs, &QTabWidget::currentChanged, this, guarded(this, &ProgressTrackerWindow::switchTab));

    buildGridMenus();
    connectExercisePanel();
    placement = new pelmo::ui::WindowState(this);
    placement->setStoreAtHide(false); // stored by the close, after the grids' files
    addStoredProperties();

    connectEntryPanels();
    // Subscribes this window to the person hooks, which call PersonBecameCurrent; the registration
    // is held until the destructor releases it.
    hooksRegistration_ = dm_.windows.person.add(*this);
    setUp();
}

ProgressTrackerWindow::~ProgressTrackerWindow() {
    // Dropped first, so no person hook reaches this window while its members and children are
    // being torn down.
    hooksRegistration_.reset();
}

// ---- Building ----

void ProgressTrackerWindow::buildMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    using pelmo::ui::command;
    using pelmo::ui::separator;
    // The Options menu starts with the chart's own entries, and the reset and exit commands are
    // appended after them.
    std::vector<pelmo::ui::MenuEntry> options = chartMenuEntries();
    options.insert(options.end(),
                   {
                       separator(),
                       command(QStringLiteral("ResetAlltoDefaults1"), QStringLiteral("Reset All to Defaults"),
                               [this] { resetAllToDefaults(); }),
                       command(QStringLiteral("ResettheChart1"), QStringLiteral("Reset the Chart"),
                               [this] { resetChartNow(); }),
                       separator(),
                       command(QStringLiteral("Exit2"), QStringLiteral("E&xit"), [this] { reject(); }),
                   });
    std::vector<pelmo::ui::MenuEntry> reports;
    const auto& all = trackerReports();
    // Each command captures its index, which printTrackerReport uses to look the report up again
    // in trackerReports().
    for (int i = 0; i < int(all.size()); ++i)
        reports.push_back(command(QString::fromLatin1(all[size_t(i)].name),
                                  QString::fromLatin1(all[size_t(i)].caption),
                                  [this, i] { printTrackerReport(i); }));

    pelmo::ui::addEntries(
        this, menuBar_,
        {
            pelmo::ui::subMenu(QStringLiteral("Options1"), QStringLiteral("&Options"), std::move(options)),
            command(QStringLiteral("ImportExport1"), QStringLiteral("&Import/Export"),
                    [this] { importExportFiles(); }),
            command(QStringLiteral("ProgressReport1"), QStringLiteral("&Progress Report"),
                    [this] { openProgressReport(); }),
            pelmo::ui::subMenu(QStringLiteral("QuickChartMenu1"), QStringLiteral("Quick Charts"),
                               quickChartMenuEntries(), &quickChartMenu),
            pelmo::ui::subMenu(QStringLiteral("Reports1"), QStringLiteral("&Reports"), std::move(reports)),
            command(QStringLiteral("Help1"), QStringLiteral("Help"), [this] { showHelp(); }),
            command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { reject(); }),
        });
    quickChartMenu->setEnabled(false); // while another tab than the chart's is shown
}

void ProgressTrackerWindow::buildTopPanel() {
    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("Panel10"));
    gradient = new pelmo::ui::GradientPanel(headerPanel);
    gradient->setObjectName(QStringLiteral("EsGradient1"));
    connect(gradient, &pelmo::ui::GradientPanel::doubleClicked, this,
            guarded([this] { pelmo::ui::SetGradient(gradient, this); }));

    personBox = new QComboBox(gradient);
    personBox->setObjectName(QStringLiteral("cxComboBox14"));
    personBox->setEditable(true);
    // Typed names are never added to the list; showPickedPerson looks them up in PersonDB instead.
    personBox->setInsertPolicy(QComboBox::NoInsert);
    personBox->setMinimumContentsLength(24);
    personBox->setToolTip(QStringLiteral("Pick a person here"));
    // Both picking and finishing an edit call showPickedPerson; its already-shown check keeps the
    // second call from reloading the same person.
    connect(personBox, &QComboBox::textActivated, this,
            guarded(this, &ProgressTrackerWindow::showPickedPerson));
    connect(personBox->lineEdit(), &QLineEdit::editingFinished, this,
            guarded(this, &ProgressTrackerWindow::showPickedPerson));

    buildSpanPanel(gradient);

    auto* top = new QHBoxLayout(gradient);
    auto* caption = new QLabel(QStringLiteral("Person:"), gradient);
    // The caption is drawn in white so it reads on the gradient behind it.
    QPalette light = caption->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    caption->setPalette(light);
    top->addWidget(caption);
    top->addWidget(personBox);
    top->addStretch(1);
    top->addWidget(spanPanel);
    auto* outer = new QVBoxLayout(headerPanel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(gradient);
}

void ProgressTrackerWindow::buildMeasurementsTab(QWidget* area) {
    measurementFrame = new MeasurementFrame(area);
    measurementFrame->setObjectName(QStringLiteral("Frame41"));
    resultsFrame = new ResultsFrame(dm_, area);
    resultsFrame->setObjectName(QStringLiteral("Frame61"));
    // The results frame starts hidden; the layout gives it all the spare width once it is shown.
    resultsFrame->hide();
    resultsButton =
        pelmo::ui::newButton(area, QStringLiteral("cxButton1"), QStringLiteral("Calculate Progress Results"));
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pelmo::ui::buttonRow({resultsButton}));
    auto* row = new QHBoxLayout;
    row->addWidget(measurementFrame);
    row->addWidget(resultsFrame, 1);
    column->addLayout(row);
}

// Every property is keyed by object name and property, so renaming a widget orphans its stored
// value.
void ProgressTrackerWindow::addStoredProperties() {
    pelmo::ui::WindowState& s = *placement;
    s.addChecked(hideMarksItem);
    s.addGradient(gradient);
    for (ReadingPage* page : pages_)
        s.addGradient(page->gradient());
    // The active page is stored by object name. Restoring it sets the current index, which runs
    // switchTab through the currentChanged connection.
    s.addString(
        "cxPageControl1.ActivePage", [this] { return trackerTabs->currentWidget()->objectName(); },
        [this](const QString& name) {
            for (int i = 0; i < trackerTabs->count(); ++i)
                if (trackerTabs->widget(i)->objectName() == name) trackerTabs->setCurrentIndex(i);
        });
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox5"}) {
        auto* box = child<QCheckBox>(name);
        s.addBool(QStringLiteral("%1.Checked").arg(QString::fromLatin1(name)), [box] { return box->isChecked(); },
                  [box](bool on) { box->setChecked(on); });
    }
    for (const char* name : {"cxComboBox2", "cxComboBox3", "cxComboBox4", "cxComboBox5", "cxComboBox6",
                             "cxComboBox7", "cxComboBox8", "cxComboBox9", "cxComboBox11", "cxComboBox12",
                             "cxComboBox13"}) {
        auto* box = child<QComboBox>(name);
        s.addString(QStringLiteral("%1.Text").arg(QString::fromLatin1(name)), [box] { return box->currentText(); },
                    [box](const QString& text) { box->setCurrentText(text); });
    }
    for (const char* name : {"cxCheckBox1", "cxCheckBox2", "cxCheckBox3"}) {
        auto* box = child<QCheckBox>(name);
        s.addBool(QStringLiteral("%1.Checked").arg(QString::fromLatin1(name)), [box] { return box->isChecked(); },
                  [box](bool on) { box->setChecked(on); });
    }
    for (ReadingPage* page : pages_)
        s.addFont(page->title());
    for (ReadingPage* page : pages_)
        s.addFont(page->personName());
    s.addInt(
        "cxComboBox1.ItemIndex", [this] { return spanBox->currentIndex(); },
        [this](int index) {
            // -1 (nothing chosen) is accepted; any other index outside the list is ignored, so a
            // stale stored value leaves the box as it is.
            if (index >= -1 && index < spanBox->count()) spanBox->setCurrentIndex(index);
        });
    s.addChecked(restoreSpanTypeItem);
    addTimeFormatProperties();
}

// Header labels on reading pages react to a double click, and the other watched labels to a single
// press. Either way the font dialog opens, and a cancelled dialog leaves the font unchanged. The
// event is always passed on.
bool ProgressTrackerWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label) return QDialog::eventFilter(watched, event);
    const bool headerLabel = std::any_of(pages_.begin(), pages_.end(), [label](ReadingPage* page) {
        return page && (page->title() == label || page->personName() == label);
    });
    const QEvent::Type wanted = headerLabel ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress;
    if (event->type() == wanted)
        pelmo::ui::runGuarded([label] {
            if (const std::optional<QFont> font = Dialogs::instance().font(label->font())) label->setFont(*font);
        });
    return QDialog::eventFilter(watched, event);
}

// ---- Creation ----

void ProgressTrackerWindow::setUp() {
    // While this is 1, showPickedPerson and tabShown return at once; showCurrentPerson clears it
    // once the fields are filled.
    TrackerLoading = 1;
    const QString chartFile = pelmo::ui::ProgramFolder::filePath(ChartFile);
    if (QFile::exists(chartFile)) loadTrackerChart(trackerChart->chart(), chartFile);
    // 1 makes finishClosing save the chart on close; any other value makes it delete the chart
    // file.
    SaveTrackerChart = 1;
    // finishClosing sets this back to 0.
    dm_.SuppressTotals = 1;

    fillPersonPicker();
    fillChartPickers();
    // Connected after the fills above, so filling the pickers does not run their handlers.
    connectPickers();

    const QDate today = QDate::currentDate();
    // The span covers the current month: in a 30-day month, from day 1 to day 30.
    fromDate->setDate(QDate(today.year(), today.month(), 1));
    toDate->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    spanBox->setCurrentText(QStringLiteral("One Month"));

    loadTheComboBoxes();

    // The stored settings are applied as the window shows, before its show handler runs; a file
    // that cannot be read says "Error while loading ini file: pm146progress.ini" then.
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(IniFile));
    placement->setActive(true);

    for (const TrackerGrid& grid : trackerGrids()) {
        // The index comes from the element's position, because the range loop gives no counter; it
        // equals the grid index that pages_ uses.
        const auto index = size_t(&grid - trackerGrids().data());
        grid::loadGridFiles(*pages_[index]->view(), gridFiles(grid));
    }
}

void ProgressTrackerWindow::fillPersonPicker() {
    // Blocks the box's own signals while it is cleared and refilled.
    const QSignalBlocker quiet(personBox);
    personBox->clear();
    personBox->addItems(pelmo::common::personNames(dm_));
    // With no person row, the box is left with empty text.
    personBox->setCurrentText(dm_.PersonDB.isEmpty() ? QString()
                                                     : dm_.PersonDB.fieldByName(col::Person).asString());
}

void ProgressTrackerWindow::fillChartPickers() {
    const auto fill = [this](const char* name, const QStringList& items) {
        auto* box = child<QComboBox>(name);
        box->clear();
        box->addItems(items);
        box->setCurrentText(QStringLiteral("None"));
    };
    // Collects field names from from through to, both inclusive. An empty to runs to the last
    // field, and a from that is never matched gives an empty list. For fields Height, Chest,
    // Waist, Hips with from Height and to Waist, the result is Height, Chest, Waist.
    const auto columns = [](db::DataSet& table, const QString& from, const QString& to) {
        QStringList names;
        bool inside = false;
        for (int i = 0; i < table.fieldCount(); ++i) {
            const QString name = table.field(i).name();
            if (name.compare(from, Qt::CaseInsensitive) == 0) inside = true;
            if (inside) names << name;
            if (!to.isEmpty() && name.compare(to, Qt::CaseInsensitive) == 0) break;
        }
        return names;
    };
    // "None" is sorted with the nutrient names, case-insensitively, so it takes its alphabetical
    // place rather than staying first.
    QStringList nutrients = QStringList{"None"} + columns(dm_.Meals, col::Amount, {});
    std::sort(nutrients.begin(), nutrients.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const char* name : {"cxComboBox2", "cxComboBox3", "cxComboBox4"})
        fill(name, nutrients);
    fill("cxComboBox5", QStringList{"None", "All"} + columns(dm_.Measurements, col::Height, col::Waist));
    fill("cxComboBox6", {"None", "All", "Systolic", "Diastolic", "Heart_Rate"});
    fill("cxComboBox7", {"None", "All", "VLDL", "LDL", "HDL", "Triglycerides"});
}

namespace {

// A picker takes a new list and keeps the choice it had; its series stays as it is drawn.
void refill(QComboBox* box, const QStringList& items) {
    // Signals are blocked, so the picker's handler does not run and its series is not redrawn or
    // cleared.
    const QSignalBlocker quiet(box);
    const QString choice = box->currentText();
    box->clear();
    box->addItems(items);
    // findText gives -1 for a missing choice, and setCurrentIndex(-1) leaves nothing chosen.
    box->setCurrentIndex(box->findText(choice)); // none chosen when it was none or is gone
}

} // namespace

// The refills keep each choice without signals; the loop that follows resets the five pickers to
// None with signals live.
void ProgressTrackerWindow::loadTheComboBoxes() {
    refillPickers(Ex);
    refillPickers(VLG);
    refillPickers(Med);
    // Each picker's handler clears its series.
    for (const char* name : {"cxComboBox8", "cxComboBox9", "cxComboBox11", "cxComboBox12", "cxComboBox13"}) {
        auto* box = child<QComboBox>(name);
        box->setCurrentIndex(box->findText(QStringLiteral("None")));
    }
}

// Any other grid value, including the chart tab's -1 from tabLeft, refills nothing.
void ProgressTrackerWindow::refillPickers(int grid) {
    if (grid == Ex)
        refill(child<QComboBox>("cxComboBox8"),
               pickerItems(dm_.Exercise, col::Exercise,
                           {"Calories Burned", "Exercise Heart Rate", "All Exercises", "None"}));
    else if (grid == VLG) {
        // The three pickers share one list built from the Field_Name values.
        const QStringList items = pickerItems(dm_.Vitalog, col::Field_Name, {"None"});
        for (const char* name : {"cxComboBox11", "cxComboBox12", "cxComboBox13"})
            refill(child<QComboBox>(name), items);
    } else if (grid == Med)
        refill(child<QComboBox>("cxComboBox9"), pickerItems(dm_.Medications, QStringLiteral("Medication"),
                                                            {"All Medications", "All Insulin", "None"}));
}

// ---- Show ----

void ProgressTrackerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show raised by the program, not one from the window system such as a restore, reloads
    // the person.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showCurrentPerson(); });
}

void ProgressTrackerWindow::showCurrentPerson() {
    // Marks every grid's layout to be stored on close; storeFiles deletes the files of any grid
    // whose flag is not 1.
    SaveTrackerGridLayout.fill(1);
    const QDateTime now = QDateTime::currentDateTime();
    child<QDateEdit>("cxDateEdit8")->setDate(now.date());
    // The weights, the measurement frame, the body picture and the units, as moving to a person
    // shows them.
    pelmo::events::personScrolled(dm_);
    child<QDateEdit>("cxDateEdit9")->setDate(now.date());
    measurementFrame->dateEdit()->setDate(now.date());

    trackerChart->chart().undoZoom();
    const QString person = dm_.PersonDB.fieldByName(col::Person).asString();
    setWindowTitle(QStringLiteral("Progress Tracker for ") + person);
    titleChart();

    showNewest();
    showPicture();
    showMarks(trackerChart->chart(), !hideMarksItem->isChecked());
    showHeartRateZone();

    toDate->setVisible(true);
    showToday();
    LoadQuickChartPicker();
    applyTimeFormats();
    // From here the person picker and tab changes are handled normally.
    TrackerLoading = 0;
    // The span panel and the quick-chart menu are available only while the chart tab is current.
    const bool chartTab = trackerTabs->currentWidget() == chartPage;
    spanPanel->setVisible(chartTab);
    quickChartMenu->setEnabled(chartTab);
    currentTab_ = trackerTabs->currentIndex();
    // The page that opens with the window was shown while the window was loading.
    tabShown(currentTab_);
}

void ProgressTrackerWindow::showNewest() {
    const QDateTime now = QDateTime::currentDateTime();
    const auto number = [this](const char* name) { return child<QDoubleSpinBox>(name); };
    const auto whole = [this](const char* name) { return child<QSpinBox>(name); };
    const auto text = [this](const char* name) { return child<QLineEdit>(name); };
    const auto value = [](db::DataSet& table, QLatin1String column) { return table.fieldByName(column).asFloat(); };
    const auto string = [](db::DataSet& table, QLatin1String column) { return table.fieldByName(column).asString(); };

    // The newest row is each table's first: their orders run newest first.
    db::Table& chol = dm_.Cholesterol;
    chol.first();
    if (!chol.isEmpty()) {
        number("cxSpinEdit5")->setValue(value(chol, QLatin1String("LDL")));
        number("cxSpinEdit6")->setValue(value(chol, QLatin1String("HDL")));
        number("cxSpinEdit7")->setValue(value(chol, QLatin1String("VLDL")));
        number("cxSpinEdit8")->setValue(value(chol, QLatin1String("Triglycerides")));
    }
    child<QDateEdit>("cxDateEdit5")->setDate(now.date());

    db::Table& pressure = dm_.BloodPress;
    pressure.first();
    if (!pressure.isEmpty()) {
        whole("cxSpinEdit2")->setValue(int(value(pressure, QLatin1String("Systolic"))));
        whole("cxSpinEdit3")->setValue(int(value(pressure, QLatin1String("Diastolic"))));
        whole("cxSpinEdit4")->setValue(int(value(pressure, QLatin1String("Heart_Rate"))));
    }

    db::Table& ketosis = dm_.Ketosis;
    ketosis.first();
    // This column's name contains a slash, so it is passed as a string rather than through a
    // column constant.
    if (!ketosis.isEmpty()) number("cxSpinEdit14")->setValue(ketosis.fieldByName(QStringLiteral("mg/dL")).asFloat());

    db::Table& exercise = dm_.Exercise;
    exercise.first();
    // With no exercise rows, the date and time are set to now; otherwise they keep their current
    // values while the other fields take the newest row.
    if (exercise.isEmpty()) {
        child<QDateEdit>("cxDateEdit6")->setDate(now.date());
        child<QTimeEdit>("cxTimeEdit3")->setTime(now.time());
    } else {
        child<QComboBox>("cxExtLookupComboBox2")->setCurrentText(string(exercise, col::Exercise));
        whole("cxSpinEdit9")->setValue(exercise.fieldByName(QLatin1String("DurationInMinutes")).asInteger());
        text("cxTextEdit4")->setText(string(exercise, QLatin1String("Distance_Or_Weight")));
        // Shown with three decimal places.
        child<QLabel>("Label57")->setText(pelmo::ui::Formats::number(value(exercise, col::METS), "#.000"));
        whole("cxSpinEdit10")->setValue(exercise.fieldByName(QLatin1String("Sets")).asInteger());
        whole("cxSpinEdit11")->setValue(exercise.fieldByName(QLatin1String("Reps")).asInteger());
        whole("cxSpinEdit12")->setValue(exercise.fieldByName(QLatin1String("Heart_Rate")).asInteger());
    }

    db::Table& glucose = dm_.BloodGlucose;
    glucose.first();
    if (glucose.isEmpty()) {
        // With no readings, the reading and unit fall back to 5.5 mmol/L.
        number("cxSpinEdit1")->setValue(5.5);
        child<QComboBox>("cxComboBox10")->setCurrentText(QStringLiteral("mmol/L"));
    } else {
        number("cxSpinEdit1")->setValue(value(glucose, QLatin1String("Reading")));
        child<QComboBox>("cxComboBox10")->setCurrentText(string(glucose, col::Measure));
    }
    // The note field is cleared on every showing, even when readings exist.
    text("cxTextEdit1")->clear();

    db::Table& medications = dm_.Medications;
    medications.first();
    if (!medications.isEmpty()) {
        child<QComboBox>("cxExtLookupComboBox1")->setCurrentText(string(medications, QLatin1String("Medication")));
        number("cxSpinEdit27")->setValue(value(medications, QLatin1String("Medication_Amount")));
        text("cxTextEdit12")->setText(string(medications, QLatin1String("Medication_Measure")));
        text("cxTextEdit11")->setText(string(medications, QLatin1String("Reason")));
        text("cxTextEdit10")->setText(string(medications, col::Notes));
    }
}

void ProgressTrackerWindow::showPicture() {
    auto* image = child<QLabel>("Image2");
    image->clear();
    db::Table& pictures = dm_.Pictures;
    // Unlike the other tables, the picture comes from the last row.
    pictures.last();
    if (pictures.isEmpty()) return;
    const QByteArray bytes = pictures.fieldByName(QLatin1String("Picture")).asBytes();
    if (bytes.isEmpty()) return;
    const imaging::Picture picture = imaging::decodeJpeg(bytes);
    // If decoding fails, the label stays cleared.
    if (picture.ok()) image->setPixmap(QPixmap::fromImage(picture.image));
}

void ProgressTrackerWindow::showHeartRateZone() {
    const db::Field& birth = dm_.PersonDB.fieldByName(col::BirthDate);
    // With no person or no birth date, both zone labels keep their earlier text.
    if (dm_.PersonDB.isEmpty() || birth.isNull()) return;
    // The zone is worked out from the age in years as of now.
    const HeartRateZone zone = heartRateZone(pelmo::nutrition::ageInYears(birth.asDateTime(), QDateTime::currentDateTime()));
    child<QLabel>("Label66")->setText(QString::number(zone.low));
    child<QLabel>("Label68")->setText(QString::number(zone.high));
}

void ProgressTrackerWindow::showUnits(bool english) {
    const QString unit = english ? QStringLiteral("lbs") : QStringLiteral("kgs");
    child<QLabel>("Label4")->setText(unit);
    child<QLabel>("Label5")->setText(unit);
}

// Called through the person hook registration whenever a person becomes current; the results frame
// is cleared so no figures from the previous person stay shown.
void ProgressTrackerWindow::PersonBecameCurrent(const pelmo::hooks::PersonShown& person) {
    showUnits(person.english);
    child<QDoubleSpinBox>("cxSpinEdit15")->setValue(person.goalWeight);
    child<QDoubleSpinBox>("cxSpinEdit16")->setValue(person.actualWeight);
    measurementFrame->showPerson(person);
    resultsFrame->clearForNewPerson();
}

// ---- The person picker and the tabs ----

void ProgressTrackerWindow::showPickedPerson() {
    // Ignored while setUp or showCurrentPerson is still filling the window.
    if (TrackerLoading != 0) return;
    const QString name = personBox->currentText();
    db::Table& people = dm_.PersonDB;
    // An empty entry is put back to the current person's name.
    if (name.isEmpty()) {
        if (!people.isEmpty()) personBox->setCurrentText(people.fieldByName(col::Person).asString());
        return;
    }
    // The name is compared case-insensitively, so "ann" and "Ann" count as the person already
    // shown and nothing reloads.
    if (!people.isEmpty() && people.fieldByName(col::Person).asString().compare(name, Qt::CaseInsensitive) == 0)
        return; // already shown
    // A name with no match changes nothing, and the box keeps the typed text.
    if (!people.locate(col::Person, name, db::LocateOption::CaseInsensitive)) return;
    // The data module's person scroll has refreshed the units, weights and frames.
    showCurrentPerson();
    loadTheComboBoxes();
}

void ProgressTrackerWindow::switchTab() {
    // Pending edits are settled before the tab changes.
    CheckState();
    const int index = trackerTabs->currentIndex();
    // The tab being left refills its pickers; re-selecting the same index does not.
    if (currentTab_ >= 0 && currentTab_ != index) tabLeft(currentTab_);
    currentTab_ = index;
    tabShown(index);
    const bool chartTab = trackerTabs->currentWidget() == chartPage;
    if (chartTab) PlotAllSeries();
    spanPanel->setVisible(chartTab);
    quickChartMenu->setEnabled(chartTab);
    // Results are reset on every tab change, whichever tab is chosen.
    resultsFrame->ResetResults();
}

void ProgressTrackerWindow::tabShown(int index) {
    // Also skips -1, the index reported when no tab is current.
    if (TrackerLoading != 0 || index < 0) return;
    const QDateTime now = QDateTime::currentDateTime();
    // Focuses the date box and sets it to today; a null time name skips the time.
    const auto dateNow = [this, &now](const char* date, const char* time) {
        auto* box = child<QDateEdit>(date);
        box->setFocus();
        box->setDate(now.date());
        if (time) child<QTimeEdit>(time)->setTime(now.time());
    };
    const QString tab = trackerTabs->widget(index)->objectName();
    if (tab == QLatin1String("cxTabSheet1")) dateNow("cxDateEdit3", "cxTimeEdit1");
    else if (tab == QLatin1String("cxTabSheet2")) dateNow("cxDateEdit4", "cxTimeEdit2");
    else if (tab == QLatin1String("cxTabSheet3"))
        spanPanel->show();
    else if (tab == QLatin1String("cxTabSheet4")) child<QDateEdit>("cxDateEdit5")->setFocus();
    else if (tab == QLatin1String("cxTabSheet5")) dateNow("cxDateEdit6", "cxTimeEdit3");
    else if (tab == QLatin1String("cxTabSheet6")) {
        dateNow("cxDateEdit7", "cxTimeEdit4");
        // The Vitalog and Weight grids become editable only when their tabs are shown.
        pages_[VLG]->view()->setReadOnly(false);
        child<QPushButton>("cxButton28")->setVisible(true);
    } else if (tab == QLatin1String("cxTabSheet7")) dateNow("cxDateEdit8", "cxTimeEdit5");
    else if (tab == QLatin1String("cxTabSheet8")) {
        // The measurement date is set only while the frame is visible.
        if (measurementFrame->isVisible()) {
            measurementFrame->dateEdit()->setFocus();
            measurementFrame->dateEdit()->setDate(now.date());
        }
    } else if (tab == QLatin1String("cxTabSheet9")) dateNow("cxDateEdit11", "cxTimeEdit6");
    else if (tab == QLatin1String("cxTabSheet10")) {
        child<QDateEdit>("cxDateEdit9")->setFocus();
        pages_[Weight]->view()->setReadOnly(false);
        child<QPushButton>("cxButton33")->setVisible(true);
    }
}

// The matching tab's grid is passed on; for example, leaving cxTabSheet5 (grid 3, Ex) refills
// cxComboBox8, while the chart tab's -1 refills nothing.
void ProgressTrackerWindow::tabLeft(int index) {
    // New entries can be charted once their tab is left.
    for (const Tab& tab : tabs)
        if (trackerTabs->widget(index)->objectName() == QLatin1String(tab.name)) refillPickers(tab.grid);
}

// ---- Pending entries, close, defaults ----

void ProgressTrackerWindow::CheckState() {
    settleTrackerEdits(dm_);
}

void ProgressTrackerWindow::done(int result) {
    // closing_ makes a repeated done() during the close return at once, so finishClosing runs once
    // per close.
    if (closing_) return;
    closing_ = true;
    // Runs before QDialog::done hides the window, so the settings are stored from the window as it
    // still stands.
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QDialog::done(result);
    closing_ = false;
}

void ProgressTrackerWindow::finishClosing() {
    CheckState();
    dm_.SuppressTotals = 0;
    if (mainWindow_) {
        // The main window is moved to the person picked here.
        if (!personBox->currentText().isEmpty()) mainWindow_->PickPerson(personBox->currentText());
        mainWindow_->CheckVisibility();
    }
    // The zoom is undone before saving, so the saved chart holds no zoom.
    trackerChart->chart().undoZoom();

    const QString chartFile = pelmo::ui::ProgramFolder::filePath(ChartFile);
    if (SaveTrackerChart == 1) {
        // The new design takes the old one's place only once written whole: a failed write keeps it.
        QString why;
        if (!chart::saveChartFile(trackerChart->chart(), chartFile, &why))
            grid::sayNotStored(QStringLiteral("Could not save Chart1: ") + why, chartFile,
                               pelmo::ui::saysDiskFull(why, chartFile));
    } else {
        QFile::remove(chartFile);
    }
    // Grid files are stored before the window state; placement was told not to store on hide, so
    // this is the only place it stores.
    storeFiles();
    if (placement->isActive()) placement->store();
}

void ProgressTrackerWindow::storeFiles() {
    // Without the folder of style sheets no grid keeps its files; the window closes all the same.
    if (!grid::ensureSettingsSubfolder(QStringLiteral("styles"))) return;
    const auto& grids = trackerGrids();
    for (size_t i = 0; i < grids.size(); ++i) {
        const grid::GridFiles files = gridFiles(grids[i]);
        // Flags are indexed by grid order, the same order as pages_.
        if (SaveTrackerGridLayout[i] == 1)
            grid::storeGridFiles(*pages_[i]->view(), files);
        else
            grid::deleteGridFiles(files);
    }
}

void ProgressTrackerWindow::resetAllToDefaults() {
    CheckState();
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "This choice will reset the gradient, the gradient text, \rand any \"remembered\" changes that you "
            "performed on visible components.\rThe chart is not affected by this choice.\r\rDo you want to reset "
            "these properties back to factory defaults for the progress tracker?")))
        return;
    // With placement inactive, finishClosing skips its store, so the removed ini file is not
    // written back on this close.
    placement->setActive(false);
    QFile::remove(pelmo::ui::ProgramFolder::filePath(IniFile));
    Dialogs::instance().information(QStringLiteral(
        "Closing the Progress Tracker now. To see the defaults, please start the Progress Tracker once again...\r "));
    reject();
}

void ProgressTrackerWindow::printTrackerReport(int report) {
    CheckState();
    // Key 0 is passed when there is no person row.
    startTrackerReport(trackerReports()[size_t(report)],
                       dm_.PersonDB.isEmpty() ? 0 : dm_.PersonDB.value(col::Key).toLongLong());
}

void ProgressTrackerWindow::openProgressReport() {
    showProgressReport();
}

void ProgressTrackerWindow::showProgressReport() {
    // The viewer lives for the whole run; without start-up (a test) the report gets one of its own.
    std::unique_ptr<ProgressReportViewer> ownViewer;
    ProgressReportViewer* viewer = reportViewer_;
    if (!viewer) {
        ownViewer = std::make_unique<ProgressReportViewer>();
        viewer = ownViewer.get();
    }
    viewer->clearReport();
    // The busy cursor starts after the setup dialog returns and is cleared just before the viewer
    // is shown modally.
    std::optional<pelmo::ui::BusyCursor> busy;
    // The first callback runs the setup dialog on reportOptions_, pre-set to the stored range. The
    // second receives the report's lines and caption and shows them in the viewer.
    runProgressReport(
        dm_, reportOptions_, *resultsFrame, pages_[VLG]->view(),
        [this, &busy] {
            ProgressReportSetupDialog setup(reportOptions_, this);
            setup.presetRange(reportOptions_.from, reportOptions_.to);
            pelmo::ui::execAbove(setup, this);
            busy.emplace();
        },
        [this, viewer, &busy](const ReportLines& lines, const QString& caption) {
            viewer->setWindowTitle(caption);
            viewer->setReport(lines);
            busy.reset();
            pelmo::ui::execAbove(*viewer, this);
        });
}

void ProgressTrackerWindow::importExportFiles() {
    CheckState();
    TrackerFilesDialog dialog(
        dm_, [this](int grid) { return pages_[size_t(grid)]->view(); }, this);
    dialog.exec();
}

void ProgressTrackerWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("TheTrackingChart"));
}
