#include "foods/favorites_file.h"

#include "platform/ui/filename.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelmo::foods {

namespace {

using ui::Dialogs;

const QString FavoritesFolder = QStringLiteral("Favorites");
const QString NotAFavoritesFile = QStringLiteral(
    "ERROR: Cannot load that Favorite Foods file into the mem table.\rThis may not be a valid Favorites file. "
    "Please select another file to load");

// Moving the people table moves the main window's person and day for a moment: the totals stay idle
// and the person comes back however the load ends.
class PersonVisit {
public:
    PersonVisit(db::Table& people, db::Table& days)
        : people_(people), days_(days), back_(people.bookmark()), dayBack_(days.bookmark()) {}
    ~PersonVisit() {
        // Back to the person, then to the day the main window showed: the person's return alone
        // would put the day list on its newest day.
        try {
            if (back_ != db::DataSet::NoBookmark) people_.gotoBookmark(back_);
            if (dayBack_ != db::DataSet::NoBookmark && days_.bookmark() != dayBack_) days_.gotoBookmark(dayBack_);
        } catch (const db::Error&) {
        }
    }
    PersonVisit(const PersonVisit&) = delete;
    PersonVisit& operator=(const PersonVisit&) = delete;

private:
    events::SuppressTotalsGuard idle_; // given back after the person is
    db::Table& people_;
    db::Table& days_;
    db::DataSet::Bookmark back_, dayBack_;
};

} // namespace

QString saveFavoritesFile(TDataModule2& data, const QString& person, bool& failed) {
    failed = false;
    const bool all = person == AllFavoritesChoice;
    ui::FileDialogOptions options;
    options.fileName = ui::ConvertToFilename(person) + QStringLiteral(" Favorites ") +
                       ui::Formats::date(QDate::currentDate(), QStringLiteral("yyyy_mmm_dd"));
    options.title = all ? QStringLiteral("Saving All Favorites to a file")
                        : QStringLiteral("Saving ") + person + QStringLiteral("'s Favorite Foods Database to a file");
    if (!grid::ensureProgramSubfolder(FavoritesFolder)) return {};
    options.folder = ui::ProgramFolder::filePath(FavoritesFolder);
    options.filter = QStringLiteral("Favorites File (*.bin)|*.bin");
    options.defaultSuffix = QStringLiteral("bin");
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return {};

    const ui::BusyCursor busy;
    db::Table& favorites = data.Favorites;
    // The rows go from the table file straight into the image, the person's name replaced in a
    // file of everyone's.
    std::vector<QVariant> fixed;
    if (all) {
        try {
            const db::Field& name = favorites.fieldByName(col::Person);
            fixed.resize(size_t(favorites.fieldCount()));
            fixed[size_t(name.index())] = name.coerce(AllFavoritesChoice);
        } catch (const db::Error&) {
            Dialogs::instance().error(QStringLiteral("Error, could not update the name to All Favorites"));
            return {};
        }
    }
    QByteArray image;
    try {
        image = memdata::viewImage(favorites, fixed);
    } catch (const db::Error&) {
        failed = true;
        Dialogs::instance().error(QStringLiteral("Error saving the Favorites to a file"));
        return {};
    }
    try {
        // A closed table has no rows to write: no file.
        if (!image.isNull()) memdata::writeWholeFile(choice->path, image);
    } catch (const db::Error&) {
        failed = true;
        Dialogs::instance().error(QStringLiteral("Error saving the Favorites to a file"));
        return {};
    }
    Dialogs::instance().information(
        all ? QStringLiteral("All Favorites have been saved to ") + choice->path
            : person + QStringLiteral("'s Favorites Food Database ") + QStringLiteral(" has been saved to ") +
                  choice->path);
    return choice->path;
}

bool loadFavoritesFile(TDataModule2& data, memdata::MemTable& dxMemFav, const QString& person) {
    if (person == AllFavoritesChoice) {
        Dialogs::instance().information(QStringLiteral(
            "The \"All Favorites\" choice in the Favorites Food Database window is a setting, not an actual "
            "person or plan.\rAs such, you can't actually load favorites into the \"All Favorites\". Please "
            "pick a person or a plan from the Favorites Window's drop down list and then try again."));
        return false;
    }
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Please select a Favorites File to load.");
    options.folder = ui::ProgramFolder::filePath(FavoritesFolder);
    options.filter = QStringLiteral("Load Favorites Files (*.bin)|*.bin");
    options.defaultSuffix = QStringLiteral("bin");
    const auto choice = Dialogs::instance().openFile(options);
    if (!choice) return false;

    db::Table& favorites = data.Favorites;
    // The whole file is read and checked before anything is added.
    memdata::ImageLoadResult image;
    try {
        const ui::BusyCursor busy;
        dxMemFav.close();
        dxMemFav.copyStructure(favorites);
        image = dxMemFav.loadImageFile(choice->path);
    } catch (const db::Error&) {
        dxMemFav.close();
        Dialogs::instance().error(NotAFavoritesFile);
        return false;
    }
    // The file's kind before anything is asked: favorites name a food and their person's key (a day
    // file names a food and its day's key, a people file a person and no food).
    if (!image.complete || !image.filledFields.contains(col::Food, Qt::CaseInsensitive) ||
        !image.filledFields.contains(col::PersonKey, Qt::CaseInsensitive)) {
        dxMemFav.close();
        Dialogs::instance().error(NotAFavoritesFile);
        return false;
    }
    if (image.rows == 0) {
        dxMemFav.close();
        Dialogs::instance().information(QStringLiteral("There are no records in this Favorites File to load"));
        return false;
    }
    dxMemFav.first();
    const QString owner = dxMemFav.fieldByName(col::Person).asString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to load this file of ") + owner +
                                   QStringLiteral("'s Favorites into ") + person +
                                   QStringLiteral("'s Favorites Food Database?"))) {
        dxMemFav.close();
        Dialogs::instance().information(QStringLiteral("Cancelling now.."));
        return false;
    }

    db::Table& people = data.PersonDB;
    QString lastOwner;
    bool loaded = false;
    {
        const PersonVisit visit(people, data.PersonDay);
        if (!people.locate(col::Person, person, db::LocateOption::CaseInsensitive)) {
            dxMemFav.close();
            Dialogs::instance().information(QStringLiteral("Could not locate ") + person +
                                            QStringLiteral(" in the people database"));
            return false;
        }
        // Every column the file brings but the key and the person's, which are the table's and the
        // located person's.
        std::vector<std::pair<db::Field*, const db::Field*>> columns;
        for (const db::FieldDef& def : favorites.fieldDefs()) {
            if (def.name == col::Key || def.name == col::PersonKey || def.name == col::Person) continue;
            if (!image.filledFields.contains(def.name, Qt::CaseInsensitive)) continue;
            columns.emplace_back(&favorites.fieldByName(def.name), &dxMemFav.fieldByName(def.name));
        }
        const ui::BusyCursor busy;
        const db::ControlsGuard still(favorites);
        db::Transaction load(data.AdsConnection1);
        QString failedOwner;
        for (dxMemFav.first(); !dxMemFav.eof(); dxMemFav.next()) {
            lastOwner = dxMemFav.fieldByName(col::Person).asString();
            try {
                favorites.insert();
                for (const auto& [to, from] : columns)
                    if (!from->isNull()) to->setValue(from->value());
                favorites.post();
            } catch (const db::Error&) {
                if (favorites.editing()) favorites.cancel();
                failedOwner = lastOwner;
                break;
            }
        }
        if (failedOwner.isNull()) {
            try {
                load.commit();
                loaded = true;
            } catch (const db::Error&) {
                failedOwner = lastOwner;
            }
        }
        if (!loaded) Dialogs::instance().error(QStringLiteral("Could not load ") + failedOwner);
        favorites.first();
    }
    dxMemFav.close();
    if (!loaded) return false;
    Dialogs::instance().information(QStringLiteral("Finished loading ") + lastOwner +
                                    QStringLiteral("'s Favorites into ") + person +
                                    QStringLiteral("'s Favorites Database."));
    return true;
}

} // namespace pelmo::foods

// ---- The dialog ----

namespace {

QLabel* newLabel(QWidget* parent, const char* name, const QString& text, bool heading = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(!heading);
    if (heading) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.3);
        label->setFont(font);
    }
    return label;
}

using pelmo::ui::buttonRow;

} // namespace

TFormFExport::TFormFExport(const QString& person, QWidget* parent)
    : QDialog(parent), dxMemFav(std::make_unique<memdata::MemTable>("dxMemFav")), person_(person) {
    using pelmo::ui::newButton;
    setObjectName(QStringLiteral("FormFExport"));
    setWindowTitle(QStringLiteral("Export Favorites to a file"));

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    auto* exportPage = new QWidget(cxPageControl1);
    exportPage->setObjectName(QStringLiteral("cxTabSheet1"));
    Label6 = newLabel(exportPage, "Label6", QString(), true);
    cxButton1 = newButton(exportPage, QStringLiteral("cxButton1"), QStringLiteral("&Save"));
    cxButton2 = newButton(exportPage, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    cxButton3 = newButton(exportPage, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    auto* exportLayout = new QVBoxLayout(exportPage);
    exportLayout->addWidget(newLabel(exportPage, "Label1", QStringLiteral("Save To File"), true));
    auto* who = new QHBoxLayout;
    who->addWidget(newLabel(exportPage, "Label2", QStringLiteral("Who's Favorites?")));
    who->addWidget(Label6, 1);
    exportLayout->addLayout(who);
    exportLayout->addWidget(newLabel(
        exportPage, "Label3",
        QStringLiteral("\"Save\" writes the favorites of the person chosen in the Favorites window to a "
                       "favorites file (*.bin) in the Favorites folder; with \"All Favorites\" chosen it writes "
                       "every person's favorites. The file can be loaded into any person's favorites, here "
                       "or on another computer.")));
    exportLayout->addStretch();
    exportLayout->addLayout(buttonRow({cxButton1, cxButton2, cxButton3}));
    cxPageControl1->addTab(exportPage, QStringLiteral("Export (Save To File)"));

    auto* importPage = new QWidget(cxPageControl1);
    importPage->setObjectName(QStringLiteral("cxTabSheet2"));
    cxButton4 = newButton(importPage, QStringLiteral("cxButton4"), QStringLiteral("&Load"));
    cxButton5 = newButton(importPage, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    cxButton6 = newButton(importPage, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->addWidget(newLabel(importPage, "Label4", QStringLiteral("Load From File"), true));
    importLayout->addWidget(newLabel(
        importPage, "Label5",
        pelmo::ui::Dialogs::displayText(QStringLiteral(
            "This is where you can load a Favorites export file into the current person's favorites food "
            "database.\r\n - Pick the person whose favorites you want to add to before loading the file.\r\n"
            " - Duplicates will be loaded too."))));
    importLayout->addStretch();
    importLayout->addLayout(buttonRow({cxButton4, cxButton5, cxButton6}));
    cxPageControl1->addTab(importPage, QStringLiteral("Import (Load From File)"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1);
    resize(520, 300);

    using pelmo::ui::guarded;
    connect(cxButton1, &QPushButton::clicked, this, guarded(this, &TFormFExport::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, guarded(this, &TFormFExport::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::close);
    connect(cxButton4, &QPushButton::clicked, this, guarded(this, &TFormFExport::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, guarded(this, &TFormFExport::cxButton2Click));
    connect(cxButton6, &QPushButton::clicked, this, &QDialog::close);

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146FavExp.ini")));
}

TFormFExport::~TFormFExport() = default;

void TFormFExport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormFExport::FormShow() {
    Label6->setText(person_);
}

void TFormFExport::cxButton1Click() {
    bool failed = false;
    if (!pelmo::foods::saveFavoritesFile(*DataModule2, person_, failed).isEmpty() || failed) close();
}

void TFormFExport::cxButton2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ImportExportFavorites"));
}

void TFormFExport::cxButton4Click() {
    if (pelmo::foods::loadFavoritesFile(*DataModule2, *dxMemFav, person_)) close();
}
