#include "people/people_window.h"

#include "common/main_window_host.h"
#include "common/meal_day_window.h"
#include "common/report_starter.h"
#include "common/text_files.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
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
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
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
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;

namespace pelmo::people {

namespace {

TDataModule2& dm() {
    return *DataModule2;
}

db::DataSource* personSource() {
    return &DataModule2->PersonDB_DS;
}

// The report commands of the "&Reports" menu after "Reporting Module".
struct PersonReport {
    const char* caption;
    const char* name;
    const char* word;
};
constexpr PersonReport personReports[] = {
    {"Personal Data (Current Person)", "PersonalDataCurrentPerson1", "Personal_Data_Cur"},
    {"Personal Data (All Persons)", "PersonalDataAllPersons1", "Personal_Data_All"},
    {"Weight Calculations (Current Person)", "WeightCalculationsCurrentPerson1", "Personal_Calcs_Cur"},
    {"Weight Calculations (All Persons)", "WeightCalculationsAllPersons1", "Personal_Calcs_All"},
    {"Nutritional Goals (Current Person)", "NutritionalGoalsCurrentPerson1", "Nutritional_Goals_Cur"},
    {"Nutritional Goals (All Persons)", "NutritionalGoalsAllPersons1", "Nutritional_Goals_All"},
};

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

const QString NoPersonForTracker = QStringLiteral(
    "You must add a person first before trying to access the Progress Tracker.\rPlease add a person by "
    "clicking on the \"Add\" button, enter the info and try again.");

// A data-aware label with the current person's name, as every page shows it.
QLabel* personNameLabel(QWidget* page, const char* name) {
    QLabel* label = newLabel(page, name);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    grid::FieldLink::bind(label, personSource(), col::Person);
    return label;
}

QLineEdit* fieldEdit(QWidget* parent, const char* name, QLatin1String field) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    grid::FieldLink::bind(edit, personSource(), field);
    return edit;
}

} // namespace

QStringList medicalConditionsPrintLines(const QString& person, const QStringList& memoLines,
                                        const QDate& today) {
    const QStringList gap{" ", " ", " "};
    QStringList lines = gap;
    lines << "\tMedical Conditions for " + person + " on: " + pelmo::ui::Formats::date(today, "yyyy-mmm-dd");
    lines << gap;
    for (const QString& line : memoLines)
        lines << "\t" + line;
    return lines;
}

void ShowPeopleWindow(QWidget* owner, const PeopleWindowHost& host) {
    // Freed however it closes; its destructor clears the PeopleWindow holder.
    const std::unique_ptr<PeopleWindow> form = std::make_unique<PeopleWindow>(host, owner);
    form->exec();
}

PeopleWindowHost mainWindowHost(pelmo::common::MainWindowHost& mainWindow) {
    PeopleWindowHost host;
    host.refillPersonPicker = [&mainWindow](const QStringList& names, const QString& current) {
        mainWindow.FillPersonPicker(names, current);
    };
    // The tracker and the album open through the main window's own handlers, whatever the
    // main window's menu shows for the people it saw last.
    host.openProgressTracker = mainWindow.commandHandler(QStringLiteral("WeightTracker1"));
    host.openPhotoAlbum = mainWindow.commandHandler(QStringLiteral("PhotoAlbum1"));
    return host;
}

void connectPeopleWindow(pelmo::common::MainWindowHost& mainWindow) {
    mainWindow.connectCommand(QStringLiteral("PersonDatabase1"), [&mainWindow] {
        mainWindow.CheckMealsState();
        ShowPeopleWindow(mainWindow.hostWidget(), mainWindowHost(mainWindow));
    });
}

} // namespace pelmo::people

using namespace pelmo::people;

PeopleWindow::PeopleWindow(PeopleWindowHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("People Database"));
    setSizeGripEnabled(true);
    resize(900, 620);

    buildMenus();
    buildTopPanel();

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel3 = new QWidget(Splitter1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3Caption = newLabel(Panel3, "Panel3Caption", QStringLiteral("NO DATA"));
    Panel3Caption->setAlignment(Qt::AlignCenter);
    DBGrid1 = new grid::GridView(grid::ViewKind::Table, Panel3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGroupByBoxVisible(false);
    DBGrid1->setGroupingAllowed(false);
    DBGrid1->setFilteringAllowed(false);
    DBGrid1->setSortingAllowed(false);
    grid::GridColumn person;
    person.name = person.fieldName = pelmo::col::Person;
    person.width = 180;
    DBGrid1->setColumns({person});
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(personSource());
    auto* list = new QVBoxLayout(Panel3);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(Panel3Caption);
    list->addWidget(DBGrid1, 1);
    Panel3Caption->hide();
    // The pages beside it ask for most of the window: without a floor of its own the list would
    // start too narrow for a name.
    Panel3->setMinimumWidth(200);

    cxPageControl1 = new QTabWidget(Splitter1);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    auto page = [this](const char* name, const QString& caption) {
        auto* sheet = new QWidget(cxPageControl1);
        sheet->setObjectName(QString::fromLatin1(name));
        cxPageControl1->addTab(sheet, caption);
        return sheet;
    };
    cxTabSheet1 = page("cxTabSheet1", QStringLiteral("Name and Addre&ss"));
    // "&Import/Export" and "Change &Name" keep their letters; these tabs take the next ones.
    cxTabSheet2 = page("cxTabSheet2", QStringLiteral("Personal In&fo"));
    cxTabSheet3 = page("cxTabSheet3", QStringLiteral("&Weight Plan"));
    cxTabSheet8 = page("cxTabSheet8", QStringLiteral("Nutritional &Goals"));
    cxTabSheet9 = page("cxTabSheet9", QStringLiteral("Medical Conditions"));
    buildNameAndAddress();
    buildPersonalInfo();
    WeightPlan = new WeightPlanPage(dm(), cxTabSheet3);
    (new QVBoxLayout(cxTabSheet3))->addWidget(WeightPlan);
    Goals = new GoalsPage(dm(), cxTabSheet8);
    Goals->ageLabels = [this] { return ageLabels(); };
    (new QVBoxLayout(cxTabSheet8))->addWidget(Goals);
    buildMedicalConditions();
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);

    connect(cxPageControl1, &QTabWidget::currentChanged, this,
            pelmo::ui::guarded(this, &PeopleWindow::cxPageControl1Change));

    FormStorage1 = new pelmo::ui::WindowState(this);
    FormStorage1->setStoreAtHide(false); // stored as the window agrees to close, before FormClose
    FormStorage1->addInt(
        "Panel3.Width", [this] { return Panel3->width(); },
        [this](int width) {
            Splitter1->setSizes({width, std::max(1, Splitter1->width() - width)});
        });
    WeightPlan->addStoredProperties(*FormStorage1);
    Goals->addStoredProperties(*FormStorage1);
    FormStorage1->addGradient(EsGradient1);
    FormStorage1->addFont(Label14);
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146people.ini")));

    // Persons and days move underneath the main window while this one is open: one bulk change.
    dm().windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeBegins(); });
    bulkMealChange_ = true;
    hooksRegistration_ = dm().windows.person.add(*this);
}

PeopleWindow::~PeopleWindow() {
    hooksRegistration_.reset();
    endBulkMealChange();
}

void PeopleWindow::endBulkMealChange() {
    if (!bulkMealChange_) return;
    bulkMealChange_ = false;
    dm().windows.mealDay.tell([](pelmo::hooks::MealDayHooks& w) { w.BulkMealChangeEnds(); });
}

void PeopleWindow::buildMenus() {
    using pelmo::ui::command;
    using pelmo::ui::subMenu;
    const auto settleThen = [this](auto showDialog) {
        return [this, showDialog] {
            pelmo::common::settlePersonEdit(dm().PersonDB, pelmo::common::Settle::BeforeLeaving);
            showDialog();
            if (!dm().PersonDB.isEmpty()) applyEmptyState(false);
        };
    };
    std::vector<pelmo::ui::MenuEntry> reports{command("ReportingModule1", "Reporting Module", [this] {
        CheckPeopleState();
        pelmo::common::startReport({}, QStringLiteral("The Pelmo Reporting module is already running. "));
    })};
    for (const PersonReport& report : personReports)
        reports.push_back(command(QString::fromLatin1(report.name), QString::fromLatin1(report.caption),
                                  [this, word = report.word] { startPersonReport(word); }));

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, MainMenu1,
        {command(
             "ChangeName1", "Change &Name",
             [this] {
                 PeopleNameMode = QStringLiteral("edit");
                 ChangeName1Click();
             },
             &ChangeName1),
         subMenu(
             "ImportExport1", "&Import/Export",
             {command("ImportExportPersononly1", "&Import/Export Person only", settleThen([this] {
                          PeopleFileDialog dialog(this);
                          dialog.exec();
                      })),
              command("ImportExportPersonAlltables1", "Import/Export Person - All tables", settleThen([this] {
                          PersonAllFileDialog dialog(this);
                          dialog.exec();
                      }))}),
         subMenu("ManageDRIs1", "&Manage DRI's",
                 {command("OpenDRIPlanner1", "Open DRI Planner", [this] { OpenDRIPlanner1Click(); }),
                  command(
                      "MakeintoDRIPlan1", "Make into DRI Plan", [this] { MakeintoDRIPlan1Click(); },
                      &MakeintoDRIPlan1)}),
         subMenu("Reports1", "&Reports", std::move(reports)),
         command("Help1", "&Help", [this] { Help1Click(); }),
         command("Exit1", "E&xit", [this] { close(); })});
}

void PeopleWindow::buildTopPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    EsGradient1 = new pelmo::ui::GradientPanel(Panel1);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    Label14 = newLabel(EsGradient1, "Label14", QStringLiteral("Quick Find"));
    Label14->setStyleSheet(QStringLiteral("color: white")); // on the header's dark end
    Label14->installEventFilter(this);
    cxTextEdit1 = new QLineEdit(EsGradient1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxButton1 = pelmo::ui::newButton(EsGradient1, "cxButton1", QStringLiteral("&Add"));
    cxButton2 = pelmo::ui::newButton(EsGradient1, "cxButton2", QStringLiteral("&Delete"));
    cxDBNavigator1 = new grid::Navigator(EsGradient1);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                               grid::Navigator::Last | grid::Navigator::Post | grid::Navigator::Cancel |
                               grid::Navigator::Refresh);
    cxDBNavigator1->setDataSource(personSource());
    cxButton14 = pelmo::ui::newButton(EsGradient1, "cxButton14", QStringLiteral("Progress Tracker"),
                                      QStringLiteral("Progress Tracker"));
    cxButton15 = pelmo::ui::newButton(EsGradient1, "cxButton15", QStringLiteral("Picture Album"),
                                      QStringLiteral("Picture Album"));
    cxButton14->setEnabled(bool(host_.openProgressTracker));
    cxButton15->setEnabled(bool(host_.openPhotoAlbum));

    auto* row = new QHBoxLayout(EsGradient1);
    row->addWidget(Label14);
    row->addWidget(cxTextEdit1, 1);
    row->addWidget(cxButton1);
    row->addWidget(cxButton2);
    row->addWidget(cxDBNavigator1);
    row->addStretch();
    row->addWidget(cxButton14);
    row->addWidget(cxButton15);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(EsGradient1);

    connect(EsGradient1, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::EsGradient1DblClick));
    connect(cxTextEdit1, &QLineEdit::textChanged, this,
            pelmo::ui::guarded(this, &PeopleWindow::cxTextEdit1PropertiesChange));
    connect(cxButton1, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::cxButton2Click));
    connect(cxButton14, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::cxButton14Click));
    connect(cxButton15, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::cxButton15Click));
    connect(cxDBNavigator1, &grid::Navigator::error, this,
            [](const QString& m) { Dialogs::instance().error(m); });
}

void PeopleWindow::buildNameAndAddress() {
    QWidget* sheet = cxTabSheet1;
    cxDBTextEdit1 = fieldEdit(sheet, "cxDBTextEdit1", pelmo::col::Person);
    cxDBTextEdit1->setReadOnly(true);
    cxDBTextEdit1->installEventFilter(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), cxDBTextEdit1);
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
    cxButton3 = pelmo::ui::newButton(sheet, "cxButton3", QStringLiteral("E-mail"), mailHint);
    cxButton4 = pelmo::ui::newButton(sheet, "cxButton4", QStringLiteral("E-mail"), mailHint);
    for (const auto& e : editors) {
        QLineEdit* edit = fieldEdit(sheet, e.name, e.field);
        QPushButton* mail = e.field == pelmo::col::EmailAddress  ? cxButton3
                            : e.field == pelmo::col::DoctorEmail ? cxButton4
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
    layout->addWidget(personNameLabel(sheet, "DBText1"));
    layout->addLayout(form);
    layout->addStretch();

    connect(cxButton3, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PeopleWindow::cxButton4Click));
}

void PeopleWindow::buildPersonalInfo() {
    QWidget* sheet = cxTabSheet2;
    auto* birth = new QGroupBox(QStringLiteral("Birthdate"), sheet);
    birth->setObjectName(QStringLiteral("cxGroupBox1"));
    cxDBDateEdit1 = new QDateEdit(birth);
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    cxDBDateEdit1->setCalendarPopup(true);
    cxDBDateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxDBDateEdit1->setMinimumDate(QDate(1800, 1, 1));
    grid::FieldLink* birthLink = grid::FieldLink::bind(cxDBDateEdit1, personSource(), pelmo::col::BirthDate);
    auto* today = new QToolButton(birth);
    today->setObjectName(QStringLiteral("cxDBDateEdit1Today"));
    today->setText(QStringLiteral("Today"));
    connect(today, &QToolButton::clicked, birthLink,
            pelmo::ui::guarded([birthLink] { birthLink->write(QDate::currentDate().startOfDay()); }));
    cxLabel1 = newLabel(birth, "cxLabel1", QStringLiteral("Age - Years:"));
    cxLabel3 = newLabel(birth, "cxLabel3");
    cxLabel2 = newLabel(birth, "cxLabel2", QStringLiteral("Months:"));
    cxLabel4 = newLabel(birth, "cxLabel4");
    auto* birthRow = new QHBoxLayout(birth);
    birthRow->addWidget(cxDBDateEdit1);
    birthRow->addWidget(today);
    birthRow->addSpacing(12);
    birthRow->addWidget(cxLabel1);
    birthRow->addWidget(cxLabel3);
    birthRow->addWidget(cxLabel2);
    birthRow->addWidget(cxLabel4);
    birthRow->addStretch();
    connect(cxDBDateEdit1, &QDateEdit::dateChanged, this, pelmo::ui::guarded(this, &PeopleWindow::showAge));

    auto combo = [](QWidget* parent, const char* name, const QStringList& items, bool fixed) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(!fixed);
        box->addItems(items);
        return box;
    };
    auto* frame = new QGroupBox(QStringLiteral("Body Frame Type"), sheet);
    frame->setObjectName(QStringLiteral("cxGroupBox2"));
    cxDBComboBox1 = combo(frame, "cxDBComboBox1", {"Smaller", "Average", "Larger"}, true);
    grid::FieldLink::bind(cxDBComboBox1, personSource(), pelmo::col::BodyFrameType);
    (new QHBoxLayout(frame))->addWidget(cxDBComboBox1);

    auto* gender = new QGroupBox(QStringLiteral("Gender and Occupation"), sheet);
    gender->setObjectName(QStringLiteral("cxGroupBox3"));
    cxDBComboBox2 = combo(gender, "cxDBComboBox2", {"Male", "Female", "Pregnant", "Breastfeeding"}, true);
    grid::FieldLink::bind(cxDBComboBox2, personSource(), pelmo::col::Sex);
    QStringList occupations;
    for (const char* o : Occupations)
        occupations << QString::fromLatin1(o);
    cxDBComboBox3 = combo(gender, "cxDBComboBox3", occupations, false);
    grid::FieldLink::bind(cxDBComboBox3, personSource(), pelmo::col::Occupation);
    auto* genderForm = new QFormLayout(gender);
    genderForm->addRow(QStringLiteral("Gender:"), cxDBComboBox2);
    genderForm->addRow(QStringLiteral("Occupation:"), cxDBComboBox3);

    auto* measures = new QGroupBox(QStringLiteral("Preferred Measures (lbs, ft, in or kgs, m, cm)"), sheet);
    measures->setObjectName(QStringLiteral("cxGroupBox4"));
    DBText2 = newLabel(measures, "DBText2");
    grid::FieldLink::bind(DBText2, personSource(), pelmo::col::Preferred_Measure);
    Label15 = newLabel(measures, "Label15");
    cxButton77 = pelmo::ui::newButton(measures, "cxButton77", QStringLiteral("Select/Change"));
    connect(cxButton77, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PeopleWindow::cxButton77Click));
    auto* measureRow = new QHBoxLayout(measures);
    measureRow->addWidget(new QLabel(QStringLiteral("The current units of measure is:"), measures));
    measureRow->addWidget(DBText2);
    measureRow->addWidget(Label15);
    measureRow->addStretch();
    measureRow->addWidget(cxButton77);

    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(personNameLabel(sheet, "DBText3"));
    layout->addWidget(birth);
    layout->addWidget(frame);
    layout->addWidget(gender);
    layout->addWidget(measures);
    layout->addStretch();
}

void PeopleWindow::buildMedicalConditions() {
    QWidget* sheet = cxTabSheet9;
    DBMemo1 = new QPlainTextEdit(sheet);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid::FieldLink::bind(DBMemo1, personSource(), pelmo::col::MedicalConditions);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(personNameLabel(sheet, "DBText6"));
    layout->addWidget(DBMemo1, 1);

    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::withMenuShortcut;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    pelmo::ui::addEntries(
        this, PopupMenu1,
        {command("SelectAll1", "Select All", [this] { DBMemo1->selectAll(); }),
         withMenuShortcut(command("CopytoClipBoard1", "Copy to ClipBoard", [this] { DBMemo1->copy(); }),
                          QKeySequence(QStringLiteral("Ctrl+C"))),
         withMenuShortcut(command("CuttoClipBoard1", "Cut to ClipBoard", [this] { DBMemo1->cut(); }),
                          QKeySequence(QStringLiteral("Ctrl+X"))),
         withMenuShortcut(
             command("PastefromClipBoard1", "Paste from ClipBoard", [this] { DBMemo1->paste(); }),
             QKeySequence(QStringLiteral("Ctrl+V"))),
         command("Undo1", "Undo", [this] { DBMemo1->undo(); }), separator(),
         command("Loadtextfromfile1", "Load text from file", [this] { Loadtextfromfile1Click(); }),
         command("Appendtextfromfile1", "Append text from file", [this] { Appendtextfromfile1Click(); }),
         command("Savetexttofile1", "Save text to file", [this] { Savetexttofile1Click(); }), separator(),
         command("Font1", "Font", [this] { Font1Click(); }),
         command("Print1", "&Print", [this] { Print1Click(); })});
    DBMemo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBMemo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBMemo1->mapToGlobal(at)); });
}

// ---- Showing and closing ----

void PeopleWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void PeopleWindow::FormShow() {
    PeopleNameMode = QStringLiteral("edit");
    cxTextEdit1->setFocus();
    dm().SuppressTotals = 1;
    applyEmptyStateByRows();
    showAge();
    WeightPlan->windowShown();
    Goals->windowShown();
    // Filled for the current person as moving to a person fills it.
    pelmo::events::PersonDBAfterScroll(dm());
    // The window takes the size of its widest page now, not as that page is first shown.
    pelmo::ui::measureAllPages(this);
}

void PeopleWindow::done(int result) {
    if (closing_) return;
    closing_ = true;
    pelmo::ui::runGuarded([this] {
        FormStorage1->store();
        FormClose();
    });
    QDialog::done(result);
    closing_ = false;
}

void PeopleWindow::FormClose() {
    db::Table& person = dm().PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeLeaving);
    dm().SuppressTotals = 0;
    const QStringList names = pelmo::common::personNames(dm());
    const QString current = !person.isEmpty() && !person.fieldByName(pelmo::col::Person).isNull()
                                ? person.value(pelmo::col::Person).toString()
                                : QString();
    if (host_.refillPersonPicker) host_.refillPersonPicker(names, current);
    endBulkMealChange();
    pelmo::common::checkVisibility();
    pelmo::events::Dototals(dm());
}

void PeopleWindow::showAge() {
    // The editor shows its smallest date for a person without a birth date.
    const QDate birth = cxDBDateEdit1->date();
    QString years;
    QString months;
    if (!dm().PersonDB.isEmpty() && birth != cxDBDateEdit1->minimumDate()) {
        // The stored moment with its time of day (a new person's is a year before the moment it was
        // made); the editor shows the date alone, which counts from midnight once the user picks one.
        const QDateTime stored = dm().PersonDB.fieldByName(pelmo::col::BirthDate).asDateTime();
        const PersonAge age =
            personAge(stored.date() == birth ? stored : birth.startOfDay(), QDateTime::currentDateTime());
        years = QString::number(age.years);
        months = QString::number(age.months);
    }
    cxLabel3->setText(years);
    cxLabel4->setText(months);
    if (WeightPlan) WeightPlan->showAge(years, months);
}

// ---- The empty state ----

void PeopleWindow::applyEmptyState(bool empty) {
    for (QWidget* w : std::initializer_list<QWidget*>{cxPageControl1, cxButton14, cxButton15, DBGrid1,
                                                      Label14, cxTextEdit1, cxDBNavigator1, cxButton2})
        w->setVisible(!empty);
    ChangeName1->setVisible(!empty);
    MakeintoDRIPlan1->setEnabled(!empty); // a plan needs someone's goals
    Panel3Caption->setVisible(empty);
}

void PeopleWindow::applyEmptyStateByRows() {
    applyEmptyState(dm().PersonDB.isEmpty());
}

// Only adding a person remains possible.
void PeopleWindow::NoPeopleLeft() {
    for (QWidget* w : std::initializer_list<QWidget*>{cxPageControl1, cxButton14, cxButton15, DBGrid1,
                                                      Label14, cxTextEdit1, cxDBNavigator1})
        w->hide();
    Panel3Caption->show();
}

// ---- Person commands ----

void PeopleWindow::ChangeName1Click() {
    cxDBTextEdit1->setReadOnly(false);
    pelmo::ui::runGuarded([this] { ChangeName(dm(), PeopleNameMode); });
    cxDBTextEdit1->setReadOnly(true);
}

void PeopleWindow::cxButton1Click() {
    applyEmptyState(false);
    cxPageControl1->setCurrentWidget(cxTabSheet1);
    PeopleNameMode = QStringLiteral("new");
    ChangeName1Click();
    applyEmptyStateByRows();
}

void PeopleWindow::cxButton2Click() {
    pelmo::ui::runGuarded([this] { deleteCurrentPerson(dm()); });
    if (dm().PersonDB.isEmpty()) applyEmptyState(true);
}

bool PeopleWindow::alreadythere(const QString& name) {
    return pelmo::people::alreadythere(dm().PersonDB, name);
}

void PeopleWindow::CheckPeopleState() {
    pelmo::common::settlePersonEdit(dm().PersonDB, pelmo::common::Settle::ForReport);
}

void PeopleWindow::nameEditorQuestion() {
    if (!Dialogs::instance().yesNo(QStringLiteral("Would you like to change this person's name?"))) return;
    PeopleNameMode = QStringLiteral("edit");
    ChangeName1Click();
}

bool PeopleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxDBTextEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && !key->text().isEmpty()) {
                nameEditorQuestion();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            nameEditorQuestion();
            return true;
        }
    } else if (watched == Label14 && event->type() == QEvent::MouseButtonDblClick) {
        Label14DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PeopleWindow::cxTextEdit1PropertiesChange() {
    try {
        dm().PersonDB.locate(pelmo::col::Person, cxTextEdit1->text(),
                             db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
    } catch (const db::Abort&) {
    } catch (const std::exception&) {
        pelmo::ui::inform("There was an error trying to locate the person in the Person Database");
    }
}

void PeopleWindow::cxPageControl1Change() {
    db::Table& person = dm().PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeLeaving);
    if (cxPageControl1->currentWidget() == cxTabSheet3 && !person.isEmpty())
        WeightPlan->showBodyPicture(person.value(pelmo::col::Sex).toString() == QLatin1String("Male"));
}

void PeopleWindow::cxButton77Click() {
    pelmo::common::settlePersonEdit(dm().PersonDB, pelmo::common::Settle::BeforeLeaving);
    UnitsPickerDialog picker(dm(), WeightPlan->weightsView(), WeightPlan->measurementsView(), this);
    picker.exec();
}

void PeopleWindow::cxButton14Click() {
    db::Table& person = dm().PersonDB;
    pelmo::common::settlePersonEdit(person, pelmo::common::Settle::BeforeTracker);
    if (person.isEmpty()) {
        pelmo::ui::inform(NoPersonForTracker);
        return;
    }
    if (dm().PersonDay.isEmpty())
        pelmo::ui::inform(
            "There are no days in the meal grid for this person. \rIf you try to plot a nutrient in the "
            "progress "
            "tracker chart, \rthere is no meal data entered so nothing will appear.");
    if (host_.openProgressTracker) host_.openProgressTracker();
}

void PeopleWindow::cxButton15Click() {
    pelmo::common::settlePersonEdit(dm().PersonDB, pelmo::common::Settle::BeforeTracker);
    if (dm().PersonDB.isEmpty()) {
        pelmo::ui::inform(NoPersonForTracker);
        return;
    }
    if (host_.openPhotoAlbum) host_.openPhotoAlbum();
}

void PeopleWindow::mailTo(const QString& field, const QString& emptyNote) {
    const QString address = dm().PersonDB.isEmpty() ? QString() : dm().PersonDB.value(field).toString();
    if (address.isEmpty()) pelmo::ui::inform(emptyNote);
    // Only the address itself reaches the mail program.
    pelmo::ui::openUrl(QStringLiteral("mailto:") + address);
}

void PeopleWindow::cxButton3Click() {
    mailTo(pelmo::col::EmailAddress,
           "If you had an email address in the email address edit box, it would appear in the "
           "\"TO:\" box automatically.");
}

void PeopleWindow::cxButton4Click() {
    mailTo(pelmo::col::DoctorEmail,
           "If you had a doctor's email address in the edit box, it would appear in the \"TO:\" "
           "box automatically.");
}

void PeopleWindow::startPersonReport(const char* word) {
    CheckPeopleState();
    pelmo::common::startReport(
        {QString::fromLatin1(word), QString::number(dm().PersonDB.value(pelmo::col::Key).toLongLong())});
}

void PeopleWindow::EsGradient1DblClick() {
    pelmo::ui::SetGradient(EsGradient1, this);
}

void PeopleWindow::Label14DblClick() {
    if (const std::optional<QFont> font = Dialogs::instance().font(Label14->font())) Label14->setFont(*font);
}

AgeLabels PeopleWindow::ageLabels() const {
    return {cxLabel1->text(), cxLabel3->text(), cxLabel4->text()};
}

void PeopleWindow::OpenDRIPlanner1Click() {
    OpenDRIPlanner(this, dm(), ageLabels());
}

void PeopleWindow::MakeintoDRIPlan1Click() {
    MakeIntoDRIPlan(this, dm(), ageLabels());
}

void PeopleWindow::Help1Click() {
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
    const bool editing = pelmo::ui::runGuarded([this] {
        db::Table& person = dm().PersonDB;
        if (!person.editing()) person.edit();
    });
    if (!editing) return;
    if (replace) {
        DBMemo1->setPlainText(lines->join(QLatin1Char('\n')));
        return;
    }
    for (const QString& line : *lines)
        DBMemo1->appendPlainText(line);
}

void PeopleWindow::Loadtextfromfile1Click() {
    appendFileToMemo(true);
}

void PeopleWindow::Appendtextfromfile1Click() {
    appendFileToMemo(false);
}

void PeopleWindow::Savetexttofile1Click() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Save Recipe text to a file");
    options.filter = QStringLiteral("Text file (*.txt)|*.txt");
    options.defaultSuffix = QStringLiteral("txt");
    options.overwritePrompt = true;
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().saveFile(options);
    if (!choice) return;
    if (!pelmo::common::writeTextFile(choice->path, DBMemo1->toPlainText()))
        Dialogs::instance().error(QStringLiteral("Cannot write the file ") + choice->path);
}

void PeopleWindow::Font1Click() {
    if (const std::optional<QFont> font = Dialogs::instance().font(DBMemo1->font())) DBMemo1->setFont(*font);
}

void PeopleWindow::Print1Click() {
    QPrinter printer;
    if (!Dialogs::instance().printerSetup(printer)) return;
    const QString person =
        dm().PersonDB.isEmpty() ? QString() : dm().PersonDB.value(pelmo::col::Person).toString();
    const QStringList lines =
        medicalConditionsPrintLines(person, DBMemo1->toPlainText().split(QLatin1Char('\n')));
    if (!pelmo::common::printLines(printer, lines, DBMemo1->font()))
        Dialogs::instance().error(QStringLiteral("The printer could not print the medical conditions."));
}

// ---- What the person events write ----

void PeopleWindow::CurrentPersonChanged(const pelmo::hooks::PersonShown& person) {
    Label15->setText(person.english ? QStringLiteral("lbs, in and ft") : QStringLiteral("kgs, cm and m"));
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
