#include "people/people_file.h"

#include "platform/ui/filename.h"
#include "datamodule/datamodule.h"
#include "people/person_ops.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelmo::people {

namespace {

using ui::Dialogs;

const QString PeopleFolder = QStringLiteral("People_Exports");
const QString NotAPeopleFile =
    QStringLiteral("ERROR: Cannot load that people file into the mem table.\rThis may not be a valid people "
                   "file. Please select another file to load");

// The current person's row into the empty table, every column as stored, the key included.
void copyCurrentPerson(db::Table& person, memdata::MemTable& dxMemPeople) {
    const QVariant key = person.value(col::Key);
    const QVariant name = person.value(col::Person);
    dxMemPeople.close();
    {
        const db::BookmarkGuard back(person);
        const db::ControlsGuard still(person);
        memdata::copyRowsInRange(dxMemPeople, person, {name});
    }
    // The name index may find another spelling of the same name: only this person goes.
    for (dxMemPeople.first(); !dxMemPeople.eof();)
        if (dxMemPeople.value(col::Key) != key)
            dxMemPeople.remove();
        else
            dxMemPeople.next();
}

} // namespace

QString savePeopleFile(TDataModule2& data, memdata::MemTable& dxMemPeople, const QDate& today) {
    db::Table& person = data.PersonDB;
    if (!person.active() || person.isEmpty()) return {};
    const QString name = person.value(col::Person).toString();
    if (!grid::ensureProgramSubfolder(PeopleFolder)) return {};
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Saving ") + name + QStringLiteral(" to a file");
    options.folder = ui::ProgramFolder::filePath(PeopleFolder);
    options.fileName = ui::ConvertToFilename(name) + QStringLiteral(" ") +
                       ui::Formats::date(today, QStringLiteral("yyyy-mmm-dd")) + QStringLiteral(".bin");
    options.filter = QStringLiteral("People to File (*.bin)|*.bin");
    options.defaultSuffix = QStringLiteral("bin");
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return {};
    try {
        const ui::BusyCursor busy;
        copyCurrentPerson(person, dxMemPeople);
        dxMemPeople.saveImageFile(choice->path);
        dxMemPeople.close();
    } catch (const db::Error& e) {
        dxMemPeople.close();
        Dialogs::instance().error(QStringLiteral("Could not save ") + name + QStringLiteral(" to ") +
                                  choice->path + QStringLiteral("\r") + e.message());
        return {};
    }
    Dialogs::instance().information(name + QStringLiteral(" has been saved to ") + choice->path);
    return choice->path;
}

bool loadPeopleFile(TDataModule2& data, memdata::MemTable& dxMemPeople, const QDateTime& now) {
    db::Table& person = data.PersonDB;
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Please select a person to load.");
    options.folder = ui::ProgramFolder::filePath(PeopleFolder);
    options.filter = QStringLiteral("Load People Files (*.bin)|*.bin");
    options.defaultSuffix = QStringLiteral("bin");
    const auto choice = Dialogs::instance().openFile(options);
    if (!choice) return false;

    struct Emptied {
        memdata::MemTable& table;
        ~Emptied() { table.close(); }
    } emptied{dxMemPeople};
    memdata::ImageLoadResult image;
    try {
        const ui::BusyCursor busy;
        dxMemPeople.close();
        dxMemPeople.copyStructure(person);
        image = dxMemPeople.loadImageFile(choice->path);
    } catch (const db::Error& e) {
        // A file that cannot be read says why; one that can is not a people file.
        Dialogs::instance().error(QFileInfo(choice->path).isReadable() ? NotAPeopleFile : e.message());
        return false;
    }
    // The file's kind before anything is asked: a person row has a sex and a birth date, which no
    // other file's rows have (a favorites file also names a person and carries nutrients).
    const auto carries = [&image](QLatin1String column) {
        return image.filledFields.contains(column, Qt::CaseInsensitive);
    };
    if (!image.complete || image.rows == 0 || !carries(col::Person) || !carries(col::Sex) ||
        !carries(col::BirthDate) ||
        dxMemPeople.fieldByName(col::Person).asString().trimmed().isEmpty()) {
        Dialogs::instance().error(NotAPeopleFile);
        return false;
    }
    dxMemPeople.first();
    const QString loaded = dxMemPeople.value(col::Person).toString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to load ") + loaded +
                                   QStringLiteral(" into the People database?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelling now.."));
        return false;
    }

    const ImportedName name = importedPersonName(person, loaded, now);
    if (name.name.isEmpty()) {
        Dialogs::instance().error(name.notice);
        return false;
    }
    if (!name.notice.isEmpty()) Dialogs::instance().information(name.notice);
    try {
        const db::ControlsGuard still(person);
        db::Transaction load(data.AdsConnection1);
        insertPersonFrom(person, dxMemPeople, name.name);
        load.commit();
    } catch (const std::exception&) {
        Dialogs::instance().error(QStringLiteral("Could not load ") + loaded);
        return false;
    }
    return true;
}

} // namespace pelmo::people

// ---- The dialog ----

using pelmo::ui::buttonRow;
using pelmo::ui::heading;
using pelmo::ui::wrappedText;

PersonFileDialog::PersonFileDialog(QWidget* parent, const Pages& pages)
    : QDialog(parent), iniFile_(pages.iniFile) {
    using pelmo::ui::newButton;
    setObjectName(pages.objectName);
    setWindowTitle(pages.caption);

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    cxTabSheet1 = new QWidget(cxPageControl1);
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    Label2 = new QLabel(cxTabSheet1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    cxButton1 = newButton(cxTabSheet1, QStringLiteral("cxButton1"), QStringLiteral("&Save"), pages.saveHint);
    cxButton2 = newButton(cxTabSheet1, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    cxButton3 = newButton(cxTabSheet1, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Current person is:"), cxTabSheet1));
    current->addWidget(Label2, 1);
    auto* exportLayout = new QVBoxLayout(cxTabSheet1);
    exportLayout->addWidget(heading(pages.exportHeading, cxTabSheet1));
    exportLayout->addLayout(current);
    exportLayout->addWidget(wrappedText(pages.exportText, cxTabSheet1));
    exportLayout->addStretch();
    exportLayout->addLayout(buttonRow({cxButton1, cxButton2, cxButton3}));
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("&Export (Save To File)"));

    cxTabSheet2 = new QWidget(cxPageControl1);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxButton4 = newButton(cxTabSheet2, QStringLiteral("cxButton4"), QStringLiteral("&Load"));
    cxButton5 = newButton(cxTabSheet2, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    cxButton6 = newButton(cxTabSheet2, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(cxTabSheet2);
    importLayout->addWidget(heading(pages.importHeading, cxTabSheet2));
    importLayout->addWidget(wrappedText(pages.importText, cxTabSheet2));
    importLayout->addStretch();
    importLayout->addLayout(buttonRow({cxButton4, cxButton5, cxButton6}));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("&Import (Load From File)"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1);
    resize(540, 320);
    using pelmo::ui::guarded;
    connect(cxButton1, &QPushButton::clicked, this, guarded(this, &PersonFileDialog::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, guarded(this, &PersonFileDialog::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::close);
    connect(cxButton4, &QPushButton::clicked, this, guarded(this, &PersonFileDialog::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, guarded(this, &PersonFileDialog::cxButton2Click));
    connect(cxButton6, &QPushButton::clicked, this, &QDialog::close);
    FormStorage1 = new pelmo::ui::WindowState(this);
}

void PersonFileDialog::addToExportPage(QWidget* widget) {
    auto* page = static_cast<QVBoxLayout*>(cxTabSheet1->layout());
    page->insertWidget(3, widget); // heading, person, explanation, then this
}

void PersonFileDialog::showPages() {
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(iniFile_));
    FormStorage1->setActive(true);
    db::Table& person = DataModule2->PersonDB;
    const bool anyone = person.active() && !person.isEmpty();
    Label2->setText(anyone ? person.value(pelmo::col::Person).toString() : QString());
    cxPageControl1->setTabVisible(cxPageControl1->indexOf(cxTabSheet1), anyone);
    cxPageControl1->setCurrentWidget(anyone ? cxTabSheet1 : cxTabSheet2);
}

TFormExportPeople::TFormExportPeople(QWidget* parent)
    : PersonFileDialog(
          parent,
          {QStringLiteral("FormExportPeople"), QStringLiteral("Import Export People "),
           QStringLiteral("pm146ExPeople.ini"), QStringLiteral("Save To File"),
           QStringLiteral("\"Save\" writes the current person's name, contact and body data, weight plan and "
                          "nutrient goals to a file (*.bin) in the People_Exports folder. Days, meals, "
                          "favorites and tracker entries are not in it; \"Import/Export Person - All "
                          "tables\" carries those."),
           QString(), QStringLiteral("Load From File"),
           QStringLiteral("\"Load\" adds the person of a people file (*.bin) as a new person. When the name "
                          "is already taken, the date and time are added to it.")}),
      dxMemPeople(std::make_unique<memdata::MemTable>("dxMemPeople")) {
    FormCreate();
}

TFormExportPeople::~TFormExportPeople() = default;

void TFormExportPeople::FormCreate() {
    showPages();
}

void TFormExportPeople::cxButton1Click() {
    if (!pelmo::people::savePeopleFile(*DataModule2, *dxMemPeople).isEmpty()) close();
}

void TFormExportPeople::cxButton2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ImportExportPeople"));
}

void TFormExportPeople::cxButton4Click() {
    if (pelmo::people::loadPeopleFile(*DataModule2, *dxMemPeople)) close();
}
