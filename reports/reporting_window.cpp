/*
 * The reporting program's main window. It builds a person grid, instructions, the "Use this person
 * only" box, the explorer's launch button and a status panel over a gradient. startUp then
 * connects to the data folder and opens the tables in a fixed order, stopping at the first
 * failure. The first showing after a good start finds the "Production Reports" folder and runs the
 * command-line dispatcher. Report runs lean on the data module's filters: a ranged run sets date
 * and person filters through the range dialog, and undoRangeFilters takes them off afterwards,
 * unless the checkbox asks to keep the one person.
 */
#include "reports/reporting_window.h"

#include "datamodule/data_folder_room.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/builtin_reports.h"
#include "reports/date_range_dialog.h"
#include "reports/diabetic_dialog.h"
#include "reports/net_calories.h"
#include "reports/nutrient_averages.h"
#include "reports/report_data_module.h"
#include "reports/report_explorer.h"
#include "reports/template_report.h"
#include "reports/template_store.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace pelmo::reports {

namespace {

const char InstructionText[] =
    "The pre-written reports are in the menu above. \"Design your own reports\" designs your own. "
    "\"Use this person only\" runs a report on the person selected in the table (not the reports built on SQL "
    "data). The reports in the folder \"Production Reports\" are the ones the main program prints: change "
    "copies of them in other folders instead.";

// The data folder as this system writes it in a message: "/data" here.
QString dataFolderText() {
    return QDir::toNativeSeparators(QStringLiteral("/data"));
}

QString couldNotConnect(const QString& what) {
    return QStringLiteral("Could not connect to %1. It must exist in the %2 directory. ").arg(what, dataFolderText());
}

QString couldNotOpen(const char* what) {
    return QStringLiteral("Could not open %1").arg(QString::fromLatin1(what));
}

// Another program saving to a table holds it only while it writes; reading needs no lock of its, so
// this is a save that went on for longer than the wait.
QString savingElsewhere(const QString& couldNotOpen) {
    return couldNotOpen + QStringLiteral(
                              ": another program is saving to the data folder.\rStart this program again when it "
                              "has finished.");
}

} // namespace

// The initialisers follow the declaration order: explorer_ exists before templates_ is given it,
// and templateHooks_ is constructed before myReport_ is given it.
ReportingWindow::ReportingWindow(ReportDataModule& dm, QWidget* parent)
    : QMainWindow(parent), dm_(dm), explorer_(std::make_unique<ExplorerTables>(dm.euDatabase)),
      templates_(std::make_unique<TemplateStore>(*explorer_)),
      myReport_(std::make_unique<TemplateReport>(dm, *templates_, templateHooks_)) {
    setObjectName(QStringLiteral("myEndUserSolution"));
    setWindowTitle(QStringLiteral("Corvanne Reporting Module"));
    buildWidgets();
    buildMenus();
    // Comes after buildWidgets and buildMenus because it measures the gradient's layout and the
    // menu bar.
    fitHeightToControls();
    // The people grid stands still while a report walks the people.
    dm_.setViewFreeze([people = QPointer<grid::GridView>(people_)]() -> std::shared_ptr<void> {
        if (!people) return nullptr;
        return std::make_shared<grid::UpdateGuard>(*people);
    });
}

// Defined here, where the types behind the unique_ptr members are complete.
ReportingWindow::~ReportingWindow() = default;

void ReportingWindow::buildWidgets() {
    using pelmo::ui::newLabel;
    gradient_ = new pelmo::ui::GradientPanel(this);
    gradient_->setObjectName(QStringLiteral("EsGradient1"));
    gradient_->setFromColor(Qt::black);
    gradient_->setToColor(QColorConstants::Svg::aqua);
    gradient_->setDirection(pelmo::ui::GradientPanel::Direction::Vertical);
    gradient_->setToolTip(QStringLiteral("Double-Click on this gradient to change the colors"));
    connect(gradient_, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { changeGradient(); }));
    setCentralWidget(gradient_);

    QLabel* tables = newLabel(gradient_, "Label1", QStringLiteral("Tables"));
    // It stands on the dark end of the gradient.
    QPalette light = tables->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    tables->setPalette(light);
    people_ = new grid::GridView(grid::ViewKind::Table, gradient_);
    people_->setObjectName(QStringLiteral("DBGrid1"));
    grid::GridColumn person;
    person.name = person.fieldName = person.caption = QStringLiteral("Person");
    person.width = 220;
    people_->setColumns({person});
    people_->setReadOnly(true);
    people_->setGroupByBoxVisible(false);
    // The grid and the current-person label below are bound to the same "Person_DS" data source.
    people_->setDataSource(dm_.dataSource(QStringLiteral("Person_DS")));

    instructions_ = newLabel(gradient_, "Label11", QString::fromLatin1(InstructionText));
    instructions_->setWordWrap(true);
    instructions_->setToolTip(QStringLiteral("Click on this text to change the font"));
    // The window watches this label's events, so that eventFilter can turn a mouse press into the
    // font dialog.
    instructions_->installEventFilter(this);

    launchButton_ = pelmo::ui::newButton(gradient_, "btnLaunch", QStringLiteral("&Design your own reports"));
    connect(launchButton_, &QPushButton::clicked, this, [this] { launchExplorer(); });

    auto* personPanel = new QWidget(gradient_);
    personPanel->setObjectName(QStringLiteral("Panel1"));
    auto* personRow = new QHBoxLayout(personPanel);
    personRow->addWidget(newLabel(personPanel, "Label2", QStringLiteral("Current Person:")));
    currentPerson_ = newLabel(personPanel, "DBText1");
    grid::FieldLink::bind(currentPerson_, dm_.dataSource(QStringLiteral("Person_DS")), QStringLiteral("Person"));
    personRow->addWidget(currentPerson_, 1);

    thisPersonOnly_ = new QCheckBox(QStringLiteral("Use this person only"), gradient_);
    thisPersonOnly_->setObjectName(QStringLiteral("CheckBox1"));
    // The text is written with '\r' and turned into '\n' before it becomes the tooltip.
    thisPersonOnly_->setToolTip(
        QStringLiteral("Run the report on the person selected in the table; otherwise on all people.\r"
                       "Works only for production reports that do not use the data tab.")
            .replace(u'\r', u'\n'));
    connect(thisPersonOnly_, &QCheckBox::clicked, this,
            [this](bool checked) { pelmo::ui::runGuarded([&] { useThisPersonOnly(checked); }); });

    statusPanel_ = newLabel(gradient_, "pnlStatusBar");
    statusPanel_->setFrameShape(QFrame::Panel);
    statusPanel_->setFrameShadow(QFrame::Sunken);
    statusPanel_->setWordWrap(true);

    auto* layout = new QVBoxLayout(gradient_);
    layout->addWidget(tables);
    // Stretch 1 makes the people grid the only row that takes extra height.
    layout->addWidget(people_, 1);
    layout->addWidget(instructions_);
    layout->addWidget(personPanel);
    layout->addWidget(thisPersonOnly_);
    layout->addWidget(launchButton_, 0, Qt::AlignLeft);
    layout->addWidget(statusPanel_);
}

void ReportingWindow::fitHeightToControls() {
    // Down to the status panel under the launch button and no further, the people list at its own
    // height; a taller window gives the list the rest.
    constexpr int Width = 520;
    QLayout* controls = gradient_->layout();
    // The word-wrapped labels make the height depend on the width, so the layout is asked for its
    // height at 520 pixels whenever it supports height-for-width.
    const int height = controls->hasHeightForWidth() ? controls->totalHeightForWidth(Width)
                                                     : controls->totalSizeHint().height();
    resize(Width, menuBar()->sizeHint().height() + height);
}

QString ReportingWindow::statusText() const {
    return statusPanel_->text();
}

void ReportingWindow::setStatusText(const QString& text) {
    // The text goes through Dialogs::displayText and is trimmed, as failStartUp does, so both ways
    // of setting the panel show text in the same form.
    statusPanel_->setText(pelmo::ui::Dialogs::displayText(text).trimmed());
}

bool ReportingWindow::thisPersonOnly() const {
    return thisPersonOnly_->isChecked();
}

void ReportingWindow::failStartUp(const QString& message) {
    pelmo::ui::Dialogs::instance().error(message);
    statusPanel_->setText(pelmo::ui::Dialogs::displayText(message).trimmed());
}

bool ReportingWindow::startUp() {
    // -1 stands for no current person, so preselectedPerson falls back to the first person in the
    // list.
    dm_.state.CurrentPersonKey = -1;
    const QString data = pelmo::ui::ProgramFolder::filePath(QStringLiteral("data"));
    // A full disk is said once, and the program ends: every table would fail to open for it, each
    // saying only that it could not be opened.
    const auto endOnAFullDisk = [&](bool full) {
        if (full) {
            pelmo::ui::Dialogs::instance().error(pelmo::diskFullMessage(data));
            mustEnd_ = true;
        }
        return full;
    };
    // Checked before anything is opened: a disk that is already full never reaches the connect
    // step.
    if (endOnAFullDisk(pelmo::diskTooFullToStart(data))) return false;
    try {
        dm_.connect(data);
    } catch (const db::Error&) {
        // After a failed connect the disk is checked again, so a disk that filled during start-up
        // is reported as full rather than as a failed connection.
        if (!endOnAFullDisk(pelmo::diskFilledUp(data)))
            failStartUp(couldNotConnect(QStringLiteral("the euDatabase")));
        return false;
    }
    // Opened in this order, each paired with the name its error message uses. The first failure
    // returns, leaving the later tables unopened and startedUp_ false.
    const std::pair<db::Table*, const char*> explorerSteps[] = {{&explorer_->tblFolder, "tblFolder"},
                                                                 {&explorer_->tblTable, "tblTable"},
                                                                 {&explorer_->tblField, "tblField"},
                                                                 {&explorer_->tblJoin, "tblJoin"}};
    for (const auto& [table, name] : explorerSteps) {
        try {
            table->open();
        } catch (const db::Error& e) {
            if (endOnAFullDisk(pelmo::diskFilledUp(data))) return false;
            // A BusyError becomes the "another program is saving" message, and any other db::Error
            // becomes the "could not connect" message for that table.
            failStartUp(dynamic_cast<const db::BusyError*>(&e) ? savingElsewhere(couldNotOpen(name))
                                                               : couldNotConnect(QString::fromLatin1(name)));
            return false;
        }
    }
    try {
        dm_.openTables();
    } catch (const db::Error& e) {
        if (endOnAFullDisk(pelmo::diskFilledUp(data))) return false;
        failStartUp(dynamic_cast<const db::BusyError*>(&e) ? savingElsewhere(e.message()) : e.message());
        return false;
    }

    // Reached only after every table opened. The window's WindowState, parented to the window,
    // keeps the custom colours, the gradient and the instructions' font in the program folder's
    // ini file.
    storage_ = new pelmo::ui::WindowState(this);
    storage_->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pelmoreport2.ini")));
    storage_->addCustomColors();
    storage_->addGradient(gradient_);
    storage_->addFont(instructions_);
    designerIniFile_ = pelmo::ui::ProgramFolder::filePath(QStringLiteral("RBPelmoRep.ini"));
    // Whenever the application becomes active again, whichever of its windows is active is raised
    // and activated, not only this one.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) raiseActiveWindow();
    });
    startedUp_ = true;
    return true;
}

void ReportingWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shownOnce_ confines the folder search and dispatch to the first showing; later shows, such
    // as a restore after minimising, do nothing more.
    if (shownOnce_) return;
    shownOnce_ = true;
    // After a failed start, neither the folder search nor the command-line report runs.
    if (!startedUp_) return;
    pelmo::ui::runGuarded([this] {
        // The folder is looked up before dispatch, so a command-line report sees
        // ProductionFolderId when the folder exists. The dispatch still runs when the folder is
        // missing; only the error has been shown.
        findProductionFolder();
        if (dispatch_) dispatch_();
    });
}

void ReportingWindow::findProductionFolder() {
    // Only a folder that is found sets ProductionFolderId; otherwise the id keeps its previous
    // value.
    if (const std::optional<int> id = templates_->findFolder(QStringLiteral("Production Reports"))) {
        dm_.state.ProductionFolderId = *id;
        return;
    }
    pelmo::ui::Dialogs::instance().error(
        QStringLiteral("ERROR: Could not locate \"Production Reports\" from the Report Explorer.\r"
                       "If this folder is missing, the reports in the main menu will not work. "));
}

void ReportingWindow::useThisPersonOnly(bool checked) {
    // With no active or non-empty person table, the box is reset under a QSignalBlocker so no
    // toggled or stateChanged listener sees the reset, and nothing is filtered.
    if (!dm_.Person_Tbl.active() || dm_.Person_Tbl.isEmpty()) {
        const QSignalBlocker quiet(thisPersonOnly_);
        thisPersonOnly_->setChecked(false);
        pelmo::ui::Dialogs::instance().error(QStringLiteral("ERROR: There is no person to report on.."));
        return;
    }
    if (checked) {
        // The key of the grid's current row narrows the people to that person and becomes
        // CurrentPersonKey, which later setup dialogs preselect. Unchecking shows every person
        // again but leaves CurrentPersonKey as it was.
        const int key = dm_.Person_Tbl.fieldByName(QStringLiteral("Key")).asInteger();
        dm_.filterToPerson(key);
        dm_.state.CurrentPersonKey = key;
    } else {
        dm_.showEveryPerson();
    }
}

void ReportingWindow::launchExplorer() {
    try {
        // The explorer window is made on the first launch and reused afterwards; it is parented to
        // this window, which owns it.
        if (!explorerWindow_) explorerWindow_ = new ReportExplorerWindow(dm_, *explorer_, this);
        explorerWindow_->open();
        statusPanel_->setText(QStringLiteral("Explorer Launch Successful."));
    } catch (const std::exception& e) {
        statusPanel_->setText(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
        QApplication::beep();
    }
}

void ReportingWindow::runRangedBuiltinReport(ReportKind kind, BuiltinReport report) {
    // A cancelled date range prints nothing and returns before the guard, so no filters are
    // undone.
    if (!askDateRange(dm_, kind, {}, this)) return;
    // The guard undoes the filters on a normal return and also when printBuiltinReport throws.
    const auto undoFilters = qScopeGuard([&] { undoRangeFilters(rangedTables(dm_, kind)); });
    printBuiltinReport(dm_, report, this);
}

void ReportingWindow::undoRangeFilters(const std::vector<db::Table*>& ranged) {
    // With the box checked, the one-person filter that useThisPersonOnly set stays in place.
    if (!thisPersonOnly_->isChecked()) dm_.showEveryPerson();
    for (db::Table* table : ranged)
        dm_.setDateFilterOn(*table, false);
}

void ReportingWindow::runBuiltinReport(BuiltinReport report) {
    printBuiltinReport(dm_, report, this);
}

void ReportingWindow::runNutrientAverages() {
    reports::runNutrientAverages(dm_, thisPersonOnly_->isChecked(), this);
}

void ReportingWindow::runNetCalories() {
    reports::runNetCalories(dm_, *myReport_, thisPersonOnly_->isChecked(), this);
}

void ReportingWindow::runDiabeticReport() {
    // A dialog of its own each run: it lists the people as "Use this person only" leaves them now
    // and preselects the current person; its boxes and colours come back from its ini file.
    DiabeticSetupDialog setup(dm_, this);
    reports::runDiabeticReport(dm_, setup, this);
}

bool ReportingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == instructions_ && event->type() == QEvent::MouseButtonPress) {
        pelmo::ui::runGuarded([this] { changeInstructionFont(); });
        // Returning true consumes the press, so the label does no further handling of it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReportingWindow::changeInstructionFont() {
    // An empty optional, which a cancelled font dialog gives, leaves the font unchanged.
    if (const std::optional<QFont> font = pelmo::ui::Dialogs::instance().font(instructions_->font()))
        instructions_->setFont(*font);
}

void ReportingWindow::changeGradient() {
    pelmo::ui::SetGradient(gradient_, this);
}

void ReportingWindow::raiseActiveWindow() {
    // activeWindow is null when none of the application's windows is active, and then nothing is
    // raised.
    if (QWidget* active = QApplication::activeWindow()) {
        active->raise();
        active->activateWindow();
    }
}

} // namespace pelmo::reports
