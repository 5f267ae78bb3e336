/*
 * Builds and runs the modal People Database window over the data module's PersonDB table. It has a
 * read-only person list, a quick-find box, Add and Delete buttons, a navigator and five tabbed
 * pages, each bound field by field to the current row. The constructor builds the menus, top
 * panel, list and pages, registers stored placement, tells the meal-day windows that a bulk change
 * begins and joins the person hooks. Most commands that leave an edit first settle PersonDB.
 * done() stores the placement, then finishClosing refills the host's person picker, ends the bulk
 * change and recomputes totals. PeopleWindowHost callbacks reach the main window's picker,
 * visibility check, tracker and album.
 */
#include "people/people_window.h"

#include "common/main_window_host.h"
#include "common/meal_day_window.h"
#include "common/report_starter.h"
#include "common/text_files.h"
#include "datamodule/datamodule.h"
#include "datamodule/table_events.h"
#include "people/dri_planner.h"
#include "people/pages/goals_page.h"
#include "people/pages/weight_plan_page.h"
#include "people/people_file.h"
#include "people/person_all_file.h"
#include "people/person_ops.h"
#include "people/units_picker.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/escape_cancels_edit.h"
#include "platform/ui/formats.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/inform.h"
#include "platform/ui/links.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;

namespace pelmo::people {

namespace {

// The report commands of the "&Reports" menu after "Reporting Module".
struct PersonReport {
    const char* caption;
    const char* name;
    const char* word;
};
// Each entry gives the menu caption, the action's object name and the word that startPersonReport
// passes to the report with the current person's key.
constexpr PersonReport personReports[] = {
    {"Personal Data (Current Person)", "PersonalDataCurrentPerson1", "Personal_Data_Cur"},
    {"Personal Data (All Persons)", "PersonalDataAllPersons1", "Personal_Data_All"},
    {"Weight Calculations (Current Person)", "WeightCalculationsCurrentPerson1", "Personal_Calcs_Cur"},
    {"Weight Calculations (All Persons)", "WeightCalculationsAllPersons1", "Personal_Calcs_All"},
    {"Nutritional Goals (Current Person)", "NutritionalGoalsCurrentPerson1", "Nutritional_Goals_Cur"},
    {"Nutritional Goals (All Persons)", "NutritionalGoalsAllPersons1", "Nutritional_Goals_All"},
};

// These are the choices of the occupation combo. That combo is editable, so a typed occupation not
// in this list is kept as well.
const char* const Occupations[] = {
    "Accountant",
    "Bank Clerk",
    "Bank Manager",
    "Bank Teller",
    "Bus Driver",
    "Cab Driver",
    "College Student",
    "Computer Specialist",
    "Construction Worker",
    "Cook",
    "Data Entry Clerk",
    "Dentist",
    "Director",
    "Doctor",
    "Elementary Student",
    "House Person",
    "House Wife",
    "Jack of all trades",
    "Kindergarten Student",
    "Lawyer",
    "Metal Worker",
    "Musician",
    "Nutritionist",
    "Philosopher",
    "Pipe Fitter",
    "Plumber",
    "Principal",
    "Receptionist",
    "Religious Practitioner",
    "Retired",
    "Secretary",
    "Software Reviewer",
    "Student",
    "Teacher",
    "University Student",
    "Welder",
};

// The tracker and album buttons both show this text when there is no person.
const QString NoPersonForTracker = QStringLiteral(
    "You must add a person first before trying to access the Progress Tracker.\rPlease add a person by "
    "clicking on the \"Add\" button, enter the info and try again.");

// A data-aware label with the current person's name, as every page shows it.
QLabel* personNameLabel(QWidget* page, const char* name, db::DataSource* person) {
    QLabel* label = newLabel(page, name);
    QFont font = label->font();
    font.setBold(true);
    // The label's point size is scaled by 1.3, so a 9-point label shows at 11.7 points.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    // Bound to the Person column, so the label follows the current row as the user moves through
    // the list.
    grid::FieldLink::bind(label, person, col::Person);
    return label;
}

// A page's contents, scrolled when the window is smaller than they need. While `whole` is on it asks
// for room for all of its contents: the window measures the size that shows each page unscrolled.
class PageScroller : public QScrollArea {
public:
    explicit PageScroller(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
    }
    // Set and cleared only by fitToPages, around a single measurement.
    bool whole = false;
    QSize minimumSizeHint() const override {
        // With whole on, the page reports its contents' full minimum, so the dialog's layout
        // minimum covers every page unscrolled. With it off, the scroll area's small default hint
        // lets the page shrink and scroll.
        return whole && widget() ? widget()->minimumSizeHint() : QScrollArea::minimumSizeHint();
    }
};

QLineEdit* fieldEdit(QWidget* parent, const char* name, QLatin1String field, db::DataSource* person) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    grid::FieldLink::bind(edit, person, field);
    return edit;
}

} // namespace

QStringList medicalConditionsPrintLines(const QString& person, const QStringList& memoLines,
                                        const QDate& today) {
    // The result is three single-space lines, the tab-indented heading, three more, then each memo
    // line tab-indented. Two memo lines give nine lines in all.
    const QStringList gap{" ", " ", " "};
    QStringList lines = gap;
    lines << "\tMedical Conditions for " + person + " on: " + pelmo::ui::Formats::date(today, "yyyy-mmm-dd");
    lines << gap;
    for (const QString& line : memoLines)
        lines << "\t" + line;
    return lines;
}

void ShowPeopleWindow(QWidget* owner, DataModule& data, const PeopleWindowHost& host) {
    // Freed however it closes; its destructor clears the PeopleWindow holder.
    const std::unique_ptr<PeopleWindow> form = std::make_unique<PeopleWindow>(data, host, owner);
    // exec blocks until the window closes. The unique_ptr then deletes it on any way out of this
    // function.
    form->exec();
}

PeopleWindowHost mainWindowHost(pelmo::common::MainWindowHost& mainWindow) {
    PeopleWindowHost host;
    // Both callbacks capture the main window by reference, so a host made here must not outlive
    // it.
    host.refillPersonPicker = [&mainWindow](const QStringList& names, const QString& current) {
        mainWindow.FillPersonPicker(names, current);
    };
    host.checkVisibility = [&mainWindow] { mainWindow.CheckVisibility(); };
    // The tracker and the album open through the main window's own handlers, whatever the
    // main window's menu shows for the people it saw last.
    host.openProgressTracker = mainWindow.commandHandler(QStringLiteral("WeightTracker1"));
    host.openPhotoAlbum = mainWindow.commandHandler(QStringLiteral("PhotoAlbum1"));
    return host;
}

void connectPeopleWindow(pelmo::common::MainWindowHost& mainWindow, DataModule& data) {
    // Every time the command fires, the meal state is checked first and a fresh host is built.
    mainWindow.connectCommand(QStringLiteral("PersonDatabase1"), [&mainWindow, &data] {
        mainWindow.CheckMealsState();
        ShowPeopleWindow(mainWindow.hostWidget(), data, mainWindowHost(mainWindow));
    });
}

} // namespace pelmo::people

using namespace pelmo::people;

PeopleWindow::PeopleWindow(DataModule& data, PeopleWindowHost host, QWidget* parent)
    : QDialog(parent), dm_(data), host_(std::move(host)) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("People Database"));
    // Escape cancels a pending edit of PersonDB only.
    pelmo::ui::escapeCancelsEdit(*this, [this] { return std::vector<db::DataSet*>{&dm_.PersonDB}; });
    setSizeGripEnabled(true);
    // This is a starting size. fitToPages later grows it to the pages' needs, as far as the screen
    // allows.
    resize(900, 620);

    buildMenus();
    buildTopPanel();

    listSplitter = new QSplitter(Qt::Horizontal, this);
    listSplitter->setObjectName(QStringLiteral("Splitter1"));
    listPanel = new QWidget(listSplitter);
    listPanel->setObjectName(QStringLiteral("Panel3"));
    // Shown in place of the grid and pages while there are no people; see applyEmptyState.
    noDataLabel = newLabel(listPanel, "Panel3Caption", QStringLiteral("NO DATA"));
    noDataLabel->setAlignment(Qt::AlignCenter);
    personGrid = new grid::GridView(grid::ViewKind::Table, listPanel);
    personGrid->setObjectName(QStringLiteral("DBGrid1"));
    personGrid->setGroupByBoxVisible(false);
    personGrid->setGroupingAllowed(false);
    personGrid->setFilteringAllowed(false);
    personGrid->setSortingAllowed(false);
    grid::GridColumn person;
    person.name = person.fieldName = pelmo::col::Person;
    person.width = 180;
    personGrid->setColumns({person});
    // One read-only Person column, 180 wide, with grouping, filtering and sorting off. The grid
    // only moves the current row.
    personGrid->setReadOnly(true);
    personGrid->setDataSource(&dm_.PersonDB_DS);
    auto* list = new QVBoxLayout(listPanel);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(noDataLabel);
    list->addWidget(personGrid, 1);
    // Hidden until prepareToShow decides the empty state from the row count.
    noDataLabel->hide();
    // The pages beside it ask for most of the window: without a floor of its own the list would
    // start too narrow for a name.
    listPanel->setMinimumWidth(200);

    pages = new QTabWidget(listSplitter);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    // Each page's contents scroll when the window is smaller than they need (a small screen); the
    // pages themselves stay the tabs, as the code and the tests pick them.
    auto page = [this](const char* name, const QString& caption, QWidget*& contents) {
        auto* sheet = new QWidget(pages);
        sheet->setObjectName(QString::fromLatin1(name));
        pages->addTab(sheet, caption);
        auto* scroller = new PageScroller(sheet);
        pageScrollers_.push_back(scroller);
        contents = new QWidget;
        scroller->setWidget(contents);
        auto* fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(scroller);
        return sheet;
    };
    // The index order matches the tab order built below, from Name and Address at 0 to Medical
    // Conditions at 4.
    QWidget* contents[5];
    nameAddressTab = page("cxTabSheet1", QStringLiteral("Name and Addre&ss"), contents[0]);
    // "&Import/Export" and "Change &Name" keep their letters; these tabs take the next ones.
    personalInfoTab = page("cxTabSheet2", QStringLiteral("Personal In&fo"), contents[1]);
    weightPlanTab = page("cxTabSheet3", QStringLiteral("&Weight Plan"), contents[2]);
    goalsTab = page("cxTabSheet8", QStringLiteral("Nutritional &Goals"), contents[3]);
    medicalTab = page("cxTabSheet9", QStringLiteral("Medical Conditions"), contents[4]);
    buildNameAndAddress(contents[0]);
    buildPersonalInfo(contents[1]);
    WeightPlan = new WeightPlanPage(dm_, contents[2]);
    (new QVBoxLayout(contents[2]))->addWidget(WeightPlan);
    Goals = new GoalsPage(dm_, contents[3]);
    // The goals page asks for the age captions each time it needs them, so it always sees what
    // showAgeAt last wrote.
    Goals->ageLabels = [this] { return ageLabels(); };
    (new QVBoxLayout(contents[3]))->addWidget(Goals);
    buildMedicalConditions(contents[4]);
    // Only the pages side grows with the splitter. The list keeps its width, starting at 200
    // beside 700.
    listSplitter->setStretchFactor(1, 1);
    listSplitter->setSizes({200, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mainMenu);
    layout->addWidget(topPanel);
    layout->addWidget(listSplitter, 1);

    // enterPage settles the edit on every tab change and draws the weight plan's picture.
    connect(pages, &QTabWidget::currentChanged, this, pelmo::ui::guarded(this, &PeopleWindow::enterPage));

    placement = new pelmo::ui::WindowState(this);
    placement->setStoreAtHide(false); // stored as the window agrees to close, before finishClosing
    placement->addInt(
        "Panel3.Width", [this] { return listPanel->width(); },
        [this](int width) {
            // A stored width w gives the list w and the pages the rest, at least 1. Restoring 250
            // in a 900-wide splitter gives {250, 650}.
            listSplitter->setSizes({width, std::max(1, listSplitter->width() - width)});
        });
    // The two pages register their own stored values in the same ini file as the window's.
    WeightPlan->addStoredProperties(*placement);
    Goals->addStoredProperties(*placement);
    placement->addGradient(gradient);
    placement->addFont(quickFindLabel);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146people.ini")));

    // Persons and days move underneath the main window while this one is open: one bulk change.
    dm_.windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeBegins(); });
    // Records the begin so endBulkMealChange sends exactly one matching end.
    bulkMealChange_ = true;
    // The registration is held for the window's lifetime. The destructor drops it before the bulk
    // change ends.
    hooksRegistration_ = dm_.windows.person.add(*this);
}

PeopleWindow::~PeopleWindow() {
    hooksRegistration_.reset();
    endBulkMealChange();
}

void PeopleWindow::endBulkMealChange() {
    // Both finishClosing and the destructor call this. The flag lets only the first of them send
    // the end.
    if (!bulkMealChange_) return;
    bulkMealChange_ = false;
    dm_.windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeEnds(); });
}

void PeopleWindow::buildMenus() {
    using pelmo::ui::command;
    using pelmo::ui::subMenu;
    // Wraps a dialog command: settle the person edit, run the dialog, then leave the empty state
    // if rows exist now. An import can add the first person, but this never turns the empty state
    // on.
    const auto settleThen = [this](auto showDialog) {
        return [this, showDialog] {
            pelmo::common::settlePersonEdit(dm_.PersonDB, pelmo::common::Settle::BeforeLeaving);
            showDialog();
            if (!dm_.PersonDB.isEmpty()) applyEmptyState(false);
        };
    };
    std::vector<pelmo::ui::MenuEntry> reports{command("ReportingModule1", "Reporting Module", [this] {
        // The person edit is settled for a report before the reporting module starts.
        CheckPeopleState();
        pelmo::common::startReport({}, QStringLiteral("The Pelmo Reporting module is already running. "));
    })};
    for (const PersonReport& report : personReports)
        reports.push_back(command(QString::fromLatin1(report.name), QString::fromLatin1(report.caption),
                                  [this, word = report.word] { startPersonReport(word); }));

    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, mainMenu,
        {command(
             "ChangeName1", "Change &Name",
             [this] {
                 // "edit" tells ChangeName to rename the current person. addPerson sets "new"
                 // instead.
                 nameMode_ = QStringLiteral("edit");
                 changeName();
             },
             &changeNameAction),
         subMenu(
             "ImportExport1", "&Import/Export",
             {command("ImportExportPersononly1", "&Import/Export Person only", settleThen([this] {
                          PeopleFileDialog dialog(dm_, this);
                          dialog.exec();
                      })),
              command("ImportExportPersonAlltables1", "Import/Export Person - All tables", settleThen([this] {
                          PersonAllFileDialog dialog(dm_, this);
                          dialog.exec();
                      }))}),
         subMenu("ManageDRIs1", "&Manage DRI's",
                 {command("OpenDRIPlanner1", "Open DRI Planner", [this] { openDRIPlanner(); }),
                  command(
                      "MakeintoDRIPlan1", "Make into DRI Plan", [this] { makePlanFromPerson(); },
                      &makePlanAction)}),
         subMenu("Reports1", "&Reports", std::move(reports)),
         command("Help1", "&Help", [this] { showHelp(); }), command("Exit1", "E&xit", [this] { close(); })});
}

void PeopleWindow::buildTopPanel() {
    topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    gradient = new pelmo::ui::GradientPanel(topPanel);
    gradient->setObjectName(QStringLiteral("EsGradient1"));
    quickFindLabel = newLabel(gradient, "Label14", QStringLiteral("Quick Find"));
    quickFindLabel->setStyleSheet(QStringLiteral("color: white")); // on the header's dark end
    // The label's events go to eventFilter, where a double-click picks its font.
    quickFindLabel->installEventFilter(this);
    quickFindEdit = new QLineEdit(gradient);
    quickFindEdit->setObjectName(QStringLiteral("cxTextEdit1"));
    addButton = pelmo::ui::newButton(gradient, "cxButton1", QStringLiteral("&Add"));
    deleteButton = pelmo::ui::newButton(gradient, "cxButton2", QStringLiteral("&Delete"));
    personNavigator = new grid::Navigator(gradient);
    personNavigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    personNavigator->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                                grid::Navigator::Last | grid::Navigator::Post | grid::Navigator::Cancel |
                                grid::Navigator::Refresh);
    personNavigator->setDataSource(&dm_.PersonDB_DS);
    trackerButton = pelmo::ui::newButton(gradient, "cxButton14", QStringLiteral("Progress Tracker"),
                                         QStringLiteral("Progress Tracker"));
    albumButton = pelmo::ui::newButton(gradient, "cxButton15", QStringLiteral("Picture Album"),
                                       QStringLiteral("Picture Album"));
    // Each button works only when the host supplied its handler. A default host leaves both
    // disabled.
    trackerButton->setEnabled(bool(host_.openProgressTracker));
    albumButton->setEnabled(bool(host_.openPhotoAlbum));

    auto* row = new QHBoxLayout(gradient);
    row->addWidget(quickFindLabel);
    row->addWidget(quickFindEdit, 1);
    row->addWidget(addButton);
    row->addWidget(deleteButton);
    row->addWidget(personNavigator);
    row->addStretch();
    row->addWidget(trackerButton);
    row->addWidget(albumButton);
    auto* panel = new QVBoxLayout(topPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(gradient);

    connect(gradient, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::pickGradient));
    connect(quickFindEdit, &QLineEdit::textChanged, this,
            pelmo::ui::guarded(this, &PeopleWindow::findPerson));
    connect(addButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::addPerson));
    connect(deleteButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::deletePerson));
    connect(trackerButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::openTracker));
    connect(albumButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::openAlbum));
    // Navigator failures, such as a rejected post, are shown as error dialogs rather than thrown.
    connect(personNavigator, &grid::Navigator::error, this,
            [](const QString& m) { Dialogs::instance().error(m); });
}

void PeopleWindow::buildNameAndAddress(QWidget* sheet) {
    personNameEdit = fieldEdit(sheet, "cxDBTextEdit1", pelmo::col::Person, &dm_.PersonDB_DS);
    // The field is never typed into directly. eventFilter turns a key or click into the rename
    // question, and changeName makes it writable only for the rename.
    personNameEdit->setReadOnly(true);
    personNameEdit->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), personNameEdit);
    const struct {
        const char* caption;
        const char* name;
        QLatin1String field;
    } editors[] = {
        {"Address 1:", "cxDBTextEdit2", pelmo::col::Address1},
        {"Address 2:", "cxDBTextEdit3", pelmo::col::Address2},
        {"City:", "cxDBTextEdit4", pelmo::col::City},
        {"Province/State:", "cxDBTextEdit5", pelmo::col::ProvinceState},
        {"Country:", "cxDBTextEdit6", pelmo::col::Country},
        {"Postal/Zip:", "cxDBTextEdit7", pelmo::col::PostalZip},
        {"Phone Number:", "cxDBTextEdit8", pelmo::col::PhoneNumber},
        {"Alternate Phone:", "cxDBTextEdit9", pelmo::col::AlternatePhone},
        {"Email Address:", "cxDBTextEdit10", pelmo::col::EmailAddress},
        {"Doctor:", "cxDBTextEdit11", pelmo::col::Doctor},
        {"Doctor's Phone:", "cxDBTextEdit12", pelmo::col::DoctorPhone},
        {"Doctor's Email:", "cxDBTextEdit13", pelmo::col::DoctorEmail},
    };
    const QString mailHint = QStringLiteral("Send an email to this email address");
    mailPersonButton = pelmo::ui::newButton(sheet, "cxButton3", QStringLiteral("E-mail"), mailHint);
    mailDoctorButton = pelmo::ui::newButton(sheet, "cxButton4", QStringLiteral("E-mail"), mailHint);
    for (const auto& e : editors) {
        QLineEdit* edit = fieldEdit(sheet, e.name, e.field, &dm_.PersonDB_DS);
        // Only the two email rows get a mail button beside the editor. Every other row is a plain
        // caption and editor.
        QPushButton* mail = e.field == pelmo::col::EmailAddress  ? mailPersonButton
                            : e.field == pelmo::col::DoctorEmail ? mailDoctorButton
                                                                 : nullptr;
        if (!mail) {
            form->addRow(QString::fromLatin1(e.caption), edit);
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(mail);
        form->addRow(QString::fromLatin1(e.caption), row);
    }
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(personNameLabel(sheet, "DBText1", &dm_.PersonDB_DS));
    layout->addLayout(form);
    layout->addStretch();

    connect(mailPersonButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::mailPerson));
    connect(mailDoctorButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::mailDoctor));
}

void PeopleWindow::buildPersonalInfo(QWidget* sheet) {
    auto* birth = new QGroupBox(QStringLiteral("Birthdate"), sheet);
    birth->setObjectName(QStringLiteral("cxGroupBox1"));
    birthDateEdit = new QDateEdit(birth);
    birthDateEdit->setObjectName(QStringLiteral("cxDBDateEdit1"));
    birthDateEdit->setCalendarPopup(true);
    birthDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The lowest date doubles as "no birth date". showAgeAt shows no age while the editor holds
    // it.
    birthDateEdit->setMinimumDate(QDate(1800, 1, 1));
    grid::FieldLink* birthLink =
        grid::FieldLink::bind(birthDateEdit, &dm_.PersonDB_DS, pelmo::col::BirthDate);
    auto* today = new QToolButton(birth);
    today->setObjectName(QStringLiteral("cxDBDateEdit1Today"));
    today->setText(QStringLiteral("Today"));
    connect(today, &QToolButton::clicked, birthLink,
            pelmo::ui::guarded([birthLink] { birthLink->write(QDate::currentDate().startOfDay(Qt::UTC)); }));
    ageYearsCaption = newLabel(birth, "cxLabel1", QStringLiteral("Age - Years:"));
    ageYearsLabel = newLabel(birth, "cxLabel3");
    ageMonthsCaption = newLabel(birth, "cxLabel2", QStringLiteral("Months:"));
    ageMonthsLabel = newLabel(birth, "cxLabel4");
    auto* birthRow = new QHBoxLayout(birth);
    birthRow->addWidget(birthDateEdit);
    birthRow->addWidget(today);
    birthRow->addSpacing(12);
    birthRow->addWidget(ageYearsCaption);
    birthRow->addWidget(ageYearsLabel);
    birthRow->addWidget(ageMonthsCaption);
    birthRow->addWidget(ageMonthsLabel);
    birthRow->addStretch();
    // The age labels and the weight plan's age follow every date change, including those from
    // moving to another person.
    connect(birthDateEdit, &QDateEdit::dateChanged, this, pelmo::ui::guarded(this, &PeopleWindow::showAge));

    auto combo = [](QWidget* parent, const char* name, const QStringList& items, bool fixed) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        // Fixed lists take only their items. The occupation box is the one created editable.
        box->setEditable(!fixed);
        box->addItems(items);
        return box;
    };
    auto* frame = new QGroupBox(QStringLiteral("Body Frame Type"), sheet);
    frame->setObjectName(QStringLiteral("cxGroupBox2"));
    frameBox = combo(frame, "cxDBComboBox1", {"Smaller", "Average", "Larger"}, true);
    grid::FieldLink::bind(frameBox, &dm_.PersonDB_DS, pelmo::col::BodyFrameType);
    (new QHBoxLayout(frame))->addWidget(frameBox);

    auto* gender = new QGroupBox(QStringLiteral("Gender and Occupation"), sheet);
    gender->setObjectName(QStringLiteral("cxGroupBox3"));
    sexBox = combo(gender, "cxDBComboBox2", {"Male", "Female", "Pregnant", "Breastfeeding"}, true);
    grid::FieldLink::bind(sexBox, &dm_.PersonDB_DS, pelmo::col::Sex);
    QStringList occupations;
    for (const char* o : Occupations)
        occupations << QString::fromLatin1(o);
    occupationBox = combo(gender, "cxDBComboBox3", occupations, false);
    grid::FieldLink::bind(occupationBox, &dm_.PersonDB_DS, pelmo::col::Occupation);
    auto* genderForm = new QFormLayout(gender);
    genderForm->addRow(QStringLiteral("Gender:"), sexBox);
    genderForm->addRow(QStringLiteral("Occupation:"), occupationBox);

    auto* measures = new QGroupBox(QStringLiteral("Preferred Measures (lbs, ft, in or kgs, m, cm)"), sheet);
    measures->setObjectName(QStringLiteral("cxGroupBox4"));
    measureLabel = newLabel(measures, "DBText2");
    grid::FieldLink::bind(measureLabel, &dm_.PersonDB_DS, pelmo::col::Preferred_Measure);
    bodyUnitsLabel = newLabel(measures, "Label15");
    unitsButton = pelmo::ui::newButton(measures, "cxButton77", QStringLiteral("Select/Change"));
    connect(unitsButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::pickUnits));
    auto* measureRow = new QHBoxLayout(measures);
    measureRow->addWidget(new QLabel(QStringLiteral("The current units of measure is:"), measures));
    measureRow->addWidget(measureLabel);
    // PersonBecameCurrent fills this label with the unit names of the current person's system.
    measureRow->addWidget(bodyUnitsLabel);
    measureRow->addStretch();
    measureRow->addWidget(unitsButton);

    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(personNameLabel(sheet, "DBText3", &dm_.PersonDB_DS));
    layout->addWidget(birth);
    layout->addWidget(frame);
    layout->addWidget(gender);
    layout->addWidget(measures);
    layout->addStretch();
}

void PeopleWindow::buildMedicalConditions(QWidget* sheet) {
    memo = new QPlainTextEdit(sheet);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    // The scroll bar is always shown, so the memo's width does not jump as text grows past one
    // screen.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid::FieldLink::bind(memo, &dm_.PersonDB_DS, pelmo::col::MedicalConditions);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(personNameLabel(sheet, "DBText6", &dm_.PersonDB_DS));
    layout->addWidget(memo, 1);

    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::withMenuShortcut;
    memoMenu = new QMenu(this);
    memoMenu->setObjectName(QStringLiteral("PopupMenu1"));
    pelmo::ui::addEntries(
        this, memoMenu,
        {command("SelectAll1", "Select All", [this] { memo->selectAll(); }),
         withMenuShortcut(command("CopytoClipBoard1", "Copy to ClipBoard", [this] { memo->copy(); }),
                          QKeySequence(QStringLiteral("Ctrl+C"))),
         withMenuShortcut(command("CuttoClipBoard1", "Cut to ClipBoard", [this] { memo->cut(); }),
                          QKeySequence(QStringLiteral("Ctrl+X"))),
         withMenuShortcut(command("PastefromClipBoard1", "Paste from ClipBoard", [this] { memo->paste(); }),
                          QKeySequence(QStringLiteral("Ctrl+V"))),
         command("Undo1", "Undo", [this] { memo->undo(); }), separator(),
         command("Loadtextfromfile1", "Load text from file", [this] { loadMemo(); }),
         command("Appendtextfromfile1", "Append text from file", [this] { appendToMemo(); }),
         command("Savetexttofile1", "Save text to file", [this] { saveMemo(); }), separator(),
         command("Font1", "Font", [this] { pickMemoFont(); }),
         command("Print1", "&Print", [this] { printMemo(); })});
    // The custom menu replaces the editor's own context menu. Its clipboard entries carry Ctrl+C,
    // Ctrl+X and Ctrl+V.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { memoMenu->popup(memo->mapToGlobal(at)); });
}

// ---- Showing and closing ----

void PeopleWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring after minimizing. Only
    // shows from the application prepare the window again.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void PeopleWindow::prepareToShow() {
    nameMode_ = QStringLiteral("edit");
    quickFindEdit->setFocus();
    // Totals stay suppressed while the window is open. finishClosing sets this back to 0 and then
    // runs Dototals.
    dm_.SuppressTotals = 1;
    applyEmptyStateByRows();
    showAge();
    WeightPlan->windowShown();
    Goals->windowShown();
    // Filled for the current person as moving to a person fills it.
    pelmo::events::personScrolled(dm_);
    // The window takes the size of its widest page now, not as that page is first shown, and again
    // once every part shows this person.
    fitToPages();
    // The queued second fit runs after pending events, so it measures what the person events have
    // since filled in.
    QMetaObject::invokeMethod(
        this, [this] { fitToPages(); }, Qt::QueuedConnection);
}

void PeopleWindow::fitToPages() {
    // The least size that shows every page unscrolled, measured while the window keeps its size.
    const auto unscrolled = [this](bool whole) {
        for (QScrollArea* scroller : pageScrollers_)
            static_cast<PageScroller*>(scroller)->whole = whole;
    };
    setMinimumSize(minimumSize().expandedTo(QSize(1, 1)));
    unscrolled(true);
    pelmo::ui::measureAllPages(this);
    // This is the whole layout's least size with every page's contents at full size, the
    // unscrolled size.
    const QSize whole = layout()->totalMinimumSize();
    unscrolled(false);
    // Dropping the pinned minimum lets the user shrink the window again to the scrolled size.
    setMinimumSize(0, 0); // the layout's own least size again, with the pages scrolled
    pelmo::ui::measureAllPages(this);

    // As large as that, frame and all, as far as the screen the window opens on has room.
    QMargins frame;
    // The frame margins come from this window, or from the parent's window while this one's frame
    // is not known yet, so outer equals inner. An outer rect of (0,0)-(815,650) around an inner
    // rect of (8,31)-(807,642) gives margins 8, 31, 8, 8.
    for (const QWidget* w : std::initializer_list<const QWidget*>{this, parentWidget()}) {
        if (!w) continue;
        const QWidget* top = w->window();
        const QRect outer = top->frameGeometry(), inner = top->geometry();
        if (outer == inner) continue;
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
        break;
    }
    const QRect area = screen()->availableGeometry();
    const QSize size =
        this->size().expandedTo(whole).boundedTo(area.size().shrunkBy(frame)).expandedTo(minimumSize());
    if (size != this->size()) resize(size);
    const QRect outer = geometry().marginsAdded(frame);
    // The framed window is moved onto the free area. When it is wider or taller than the area,
    // std::max pins it to the left or top edge.
    const QPoint inside(
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != outer.topLeft()) move(pos() + (inside - outer.topLeft()));
}

void PeopleWindow::done(int result) {
    // A second done() call while storing or finishing returns at once, so closing work runs only
    // once per close.
    if (closing_) return;
    closing_ = true;
    pelmo::ui::runGuarded([this] {
        // The placement is stored before finishClosing changes anything and before the dialog
        // hides.
        placement->store();
        finishClosing();
    });
    QDialog::done(result);
    closing_ = false;
}

void PeopleWindow::finishClosing() {
    db::Table& person = dm_.PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeLeaving);
    dm_.SuppressTotals = 0;
    const QStringList names = pelmo::common::personNames(dm_);
    // With no rows or a null name, the picker is refilled with no current name.
    const QString current = !person.isEmpty() && !person.fieldByName(pelmo::col::Person).isNull()
                                ? person.value(pelmo::col::Person).toString()
                                : QString();
    if (host_.refillPersonPicker) host_.refillPersonPicker(names, current);
    endBulkMealChange();
    if (host_.checkVisibility) host_.checkVisibility();
    // Totals are recomputed only after suppression was lifted above.
    pelmo::events::Dototals(dm_);
}

void PeopleWindow::showAge() {
    showAgeAt(QDateTime::currentDateTime());
}

void PeopleWindow::showAgeAt(const QDateTime& now) {
    // The editor shows its smallest date for a person without a birth date.
    const QDate birth = birthDateEdit->date();
    QString years;
    QString months;
    // No age is shown without rows or while the editor holds its lowest date. Both labels are then
    // cleared.
    if (!dm_.PersonDB.isEmpty() && birth != birthDateEdit->minimumDate()) {
        // The stored moment with its time of day (a new person's is a year before the moment it was
        // made); the editor shows the date alone, which counts from midnight once the user picks one.
        const QDateTime stored = dm_.PersonDB.fieldByName(pelmo::col::BirthDate).asDateTime();
        const PersonAge age =
            personAge(stored.date() == birth ? stored : birth.startOfDay(), now);
        years = QString::number(age.years);
        months = QString::number(age.months);
    }
    ageYearsLabel->setText(years);
    ageMonthsLabel->setText(months);
    // The weight plan page is created after the date editor, so this also covers date changes made
    // before it exists.
    if (WeightPlan) WeightPlan->showAge(years, months);
}

// ---- The empty state ----

void PeopleWindow::applyEmptyState(bool empty) {
    // Empty hides the pages, list, search, navigation, tracker, album and Delete, and shows only
    // the NO DATA label. Add and the menus stay.
    for (QWidget* w :
         std::initializer_list<QWidget*>{pages, trackerButton, albumButton, personGrid, quickFindLabel,
                                         quickFindEdit, personNavigator, deleteButton})
        w->setVisible(!empty);
    changeNameAction->setVisible(!empty);
    makePlanAction->setEnabled(!empty); // a plan needs someone's goals
    noDataLabel->setVisible(empty);
}

void PeopleWindow::applyEmptyStateByRows() {
    applyEmptyState(dm_.PersonDB.isEmpty());
}

// Only adding a person remains possible.
void PeopleWindow::NoPeopleLeft() {
    for (QWidget* w : std::initializer_list<QWidget*>{pages, trackerButton, albumButton, personGrid,
                                                      quickFindLabel, quickFindEdit, personNavigator})
        w->hide();
    noDataLabel->show();
}

// ---- Person commands ----

void PeopleWindow::changeName() {
    // The name editor is writable only for the length of ChangeName and is made read-only again
    // after it returns.
    personNameEdit->setReadOnly(false);
    pelmo::ui::runGuarded([this] { ChangeName(dm_, nameMode_); });
    personNameEdit->setReadOnly(true);
}

void PeopleWindow::addPerson() {
    // The pages are shown first and the name tab opened, so the new person is named there.
    // Afterwards the row count decides, so a cancelled add on an empty table returns to the empty
    // state.
    applyEmptyState(false);
    pages->setCurrentWidget(nameAddressTab);
    nameMode_ = QStringLiteral("new");
    changeName();
    applyEmptyStateByRows();
}

void PeopleWindow::deletePerson() {
    pelmo::ui::runGuarded([this] { deleteCurrentPerson(dm_); });
    // This only switches to the empty state. A table that still has rows keeps its view as it was.
    if (dm_.PersonDB.isEmpty()) applyEmptyState(true);
}

bool PeopleWindow::alreadythere(const QString& name) {
    return pelmo::people::alreadythere(dm_.PersonDB, name);
}

void PeopleWindow::CheckPeopleState() {
    pelmo::common::settlePersonEdit(dm_.PersonDB, pelmo::common::Settle::ForReport);
}

void PeopleWindow::nameEditorQuestion() {
    if (!Dialogs::instance().yesNo(QStringLiteral("Would you like to change this person's name?"))) return;
    nameMode_ = QStringLiteral("edit");
    changeName();
}

bool PeopleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == personNameEdit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Tab, Backtab and keys without text, such as arrows or modifiers, pass through for
            // navigation. Any typing key asks the rename question and is consumed.
            if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !key->text().isEmpty()) {
                nameEditorQuestion();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            nameEditorQuestion();
            return true;
        }
    } else if (watched == quickFindLabel && event->type() == QEvent::MouseButtonDblClick) {
        pickQuickFindFont();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PeopleWindow::findPerson() {
    try {
        // Each change of the search text moves to a person whose name matches it as a partial key,
        // ignoring case.
        dm_.PersonDB.locate(pelmo::col::Person, quickFindEdit->text(),
                            db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
    } catch (const db::Abort&) {
    } catch (const std::exception&) {
        pelmo::ui::inform("There was an error trying to locate the person in the Person Database");
    }
}

void PeopleWindow::enterPage() {
    db::Table& person = dm_.PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeLeaving);
    // The picture is the male one only when Sex is exactly "Male". Female, Pregnant and
    // Breastfeeding all get the other picture.
    if (pages->currentWidget() == weightPlanTab && !person.isEmpty())
        WeightPlan->showBodyPicture(person.value(pelmo::col::Sex).toString() == QLatin1String("Male"));
}

void PeopleWindow::pickUnits() {
    pelmo::common::settlePersonEdit(dm_.PersonDB, pelmo::common::Settle::BeforeLeaving);
    // The picker gets the weight plan's weights and measurements views, so it can work on what
    // that page shows.
    UnitsPickerDialog picker(dm_, WeightPlan->weightsView(), WeightPlan->measurementsView(), this);
    picker.exec();
}

void PeopleWindow::openTracker() {
    db::Table& person = dm_.PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeTracker);
    if (person.isEmpty()) {
        pelmo::ui::inform(NoPersonForTracker);
        return;
    }
    // No days is only a warning. The tracker still opens afterwards.
    if (dm_.PersonDay.isEmpty())
        pelmo::ui::inform(
            "There are no days in the meal grid for this person. \rIf you try to plot a nutrient in the "
            "progress "
            "tracker chart, \rthere is no meal data entered so nothing will appear.");
    if (host_.openProgressTracker) host_.openProgressTracker();
}

void PeopleWindow::openAlbum() {
    pelmo::common::settlePersonEdit(dm_.PersonDB, pelmo::common::Settle::BeforeTracker);
    if (dm_.PersonDB.isEmpty()) {
        pelmo::ui::inform(NoPersonForTracker);
        return;
    }
    if (host_.openPhotoAlbum) host_.openPhotoAlbum();
}

void PeopleWindow::mailTo(const QString& field, const QString& emptyNote) {
    const QString address = dm_.PersonDB.isEmpty() ? QString() : dm_.PersonDB.value(field).toString();
    // An empty address is still handed on as a bare "mailto:" after the note, so the mail program
    // opens with no recipient.
    if (address.isEmpty()) pelmo::ui::inform(emptyNote);
    // Only the address itself reaches the mail program.
    pelmo::ui::openUrl(QStringLiteral("mailto:") + address);
}

void PeopleWindow::mailPerson() {
    mailTo(pelmo::col::EmailAddress,
           "If you had an email address in the email address edit box, it would appear in the "
           "\"TO:\" box automatically.");
}

void PeopleWindow::mailDoctor() {
    mailTo(pelmo::col::DoctorEmail,
           "If you had a doctor's email address in the edit box, it would appear in the \"TO:\" "
           "box automatically.");
}

void PeopleWindow::startPersonReport(const char* word) {
    CheckPeopleState();
    // The report gets the word and the current person's key as decimal text.
    pelmo::common::startReport(
        {QString::fromLatin1(word), QString::number(dm_.PersonDB.value(pelmo::col::Key).toLongLong())});
}

void PeopleWindow::pickGradient() {
    pelmo::ui::SetGradient(gradient, this);
}

void PeopleWindow::pickQuickFindFont() {
    if (const std::optional<QFont> font = Dialogs::instance().font(quickFindLabel->font()))
        quickFindLabel->setFont(*font);
}

AgeLabels PeopleWindow::ageLabels() const {
    // Gives the years caption, the years and the months exactly as the labels show them, blank
    // when no age is shown.
    return {ageYearsCaption->text(), ageYearsLabel->text(), ageMonthsLabel->text()};
}

void PeopleWindow::openDRIPlanner() {
    OpenDRIPlanner(this, dm_, ageLabels());
}

void PeopleWindow::makePlanFromPerson() {
    MakeIntoDRIPlan(this, dm_, ageLabels());
}

void PeopleWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("AddingaPerson"));
}

// ---- The medical conditions memo ----

void PeopleWindow::appendFileToMemo(bool replace) {
    pelmo::ui::FileDialogOptions options;
    options.filter = QStringLiteral("text files|*.txt");
    options.defaultSuffix = QStringLiteral("txt");
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().openFile(options);
    if (!choice) return;
    const std::optional<QStringList> lines = pelmo::common::readTextLines(choice->path);
    if (!lines) {
        Dialogs::instance().error(QStringLiteral("Cannot open the file ") + choice->path);
        return;
    }
    // The memo is changed only once the record could be put into edit mode. When that fails, the
    // file's text is dropped.
    const bool editing = pelmo::ui::runGuarded([this] {
        db::Table& person = dm_.PersonDB;
        if (!person.editing()) person.edit();
    });
    if (!editing) return;
    if (replace) {
        // Replace puts the lines in as one text joined by '\n'. Append adds each line as its own
        // paragraph after the existing text.
        memo->setPlainText(lines->join(QLatin1Char('\n')));
        return;
    }
    for (const QString& line : *lines)
        memo->appendPlainText(line);
}

void PeopleWindow::loadMemo() {
    appendFileToMemo(true);
}

void PeopleWindow::appendToMemo() {
    appendFileToMemo(false);
}

void PeopleWindow::saveMemo() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Recipe text to a file");
    options.filter = QStringLiteral("Text file (*.txt)|*.txt");
    options.defaultSuffix = QStringLiteral("txt");
    options.overwritePrompt = true;
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().saveFile(options);
    if (!choice) return;
    // An empty return means the file was written. Any other text is the reason it was not.
    const QString why = pelmo::common::writeTextFile(choice->path, memo->toPlainText());
    if (!why.isEmpty()) Dialogs::instance().error(why);
}

void PeopleWindow::pickMemoFont() {
    if (const std::optional<QFont> font = Dialogs::instance().font(memo->font())) memo->setFont(*font);
}

void PeopleWindow::printMemo() {
    QPrinter printer;
    if (!Dialogs::instance().printerSetup(printer)) return;
    // With no rows the heading has no name after "for".
    const QString person =
        dm_.PersonDB.isEmpty() ? QString() : dm_.PersonDB.value(pelmo::col::Person).toString();
    const QStringList lines =
        medicalConditionsPrintLines(person, memo->toPlainText().split(QLatin1Char('\n')));
    if (const QString why = pelmo::common::printLines(printer, lines, memo->font()); !why.isEmpty())
        Dialogs::instance().error(why);
}

// ---- What the person events write ----

void PeopleWindow::PersonBecameCurrent(const pelmo::hooks::PersonShown& person) {
    // person.english chooses the imperial unit names, and anything else gets the metric ones.
    bodyUnitsLabel->setText(person.english ? QStringLiteral("lbs, in and ft")
                                           : QStringLiteral("kgs, cm and m"));
    if (WeightPlan) WeightPlan->showPerson(person);
    // The hidden pages are measured once every part of the window shows this person.
    if (measurePending_) return;
    measurePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            measurePending_ = false;
            pelmo::ui::measureAllPages(this);
        },
        Qt::QueuedConnection);
}
