/*
 * Saves the favorites of one person, or of every person, to a favorites file, and loads such a
 * file into one person's favorites, with a dialog that offers both. Saving asks for a path, builds
 * the file image from Favorites and writes it. Loading first reads and checks the whole file into
 * the dialog's memory table, then asks the user. It then locates the person and appends every row
 * inside one transaction. While the load moves the people table, a PersonVisit keeps the totals
 * idle and returns the main window's person and day at the end.
 */
#include "foods/favorites_file.h"

#include "datamodule/datamodule.h"
#include "datamodule/files/favorites_file.h"
#include "datamodule/table_events.h"
#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace pelmo::foods {

namespace {

using ui::Dialogs;

// The kind handed to both file prompts: its name, the save and load filters and the default
// extension.
const common::DataFileKind FavoritesFile{QStringLiteral("Favorites"), QStringLiteral("Favorites File (*.bin)|*.bin"),
                                         QStringLiteral("Load Favorites Files (*.bin)|*.bin"), QStringLiteral("bin")};

// Moving the people table moves the main window's person and day for a moment: the totals stay idle
// and the person comes back however the load ends.
class PersonVisit {
public:
    // Members start in declaration order, so the totals are idle before the bookmarks of the
    // person and day the main window shows are taken.
    explicit PersonVisit(DataModule& data)
        : idle_(data), people_(data.PersonDB), days_(data.PersonDay), back_(people_.bookmark()),
          dayBack_(days_.bookmark()) {}
    // Members are destroyed in reverse order, so idle_ is released only after this body has
    // restored both rows. Errors are swallowed because a destructor is noexcept by default, and an
    // escaping error would end the program.
    ~PersonVisit() {
        // Back to the person, then to the day the main window showed: the person's return alone
        // would put the day list on its newest day.
        try {
            // NoBookmark means there was no current row to go back to, so nothing is moved.
            if (back_ != db::DataSet::NoBookmark) people_.gotoBookmark(back_);
            if (dayBack_ != db::DataSet::NoBookmark && days_.bookmark() != dayBack_) days_.gotoBookmark(dayBack_);
        } catch (const db::Error&) {
        }
    }
    // A copy would restore the rows and release the totals twice.
    PersonVisit(const PersonVisit&) = delete;
    PersonVisit& operator=(const PersonVisit&) = delete;

private:
    events::SuppressTotalsGuard idle_; // given back after the person is
    db::Table& people_;
    db::Table& days_;
    db::DataSet::Bookmark back_, dayBack_;
};

} // namespace

// Returns the path written, or an empty string on a cancel or a missing Person column. failed is
// reset first and is set only by a write error, so FavoritesFileDialog::exportFile can tell a
// cancel (the dialog stays open) from a failure (it closes).
QString saveFavoritesFile(DataModule& data, const QString& person, bool& failed) {
    failed = false;
    const bool all = person == AllFavoritesChoice;
    // The suggested name joins the person in file-name form, the word Favorites and today's date.
    const auto path = common::askSaveFile(
        FavoritesFile,
        all ? QStringLiteral("Saving All Favorites to a file")
            : QStringLiteral("Saving ") + person + QStringLiteral("'s Favorite Foods Database to a file"),
        ui::ConvertToFilename(person) + QStringLiteral(" Favorites ") +
            ui::Formats::date(QDate::currentDate(), QStringLiteral("yyyy_mmm_dd")));
    // On a cancel the result is empty and failed stays false.
    if (!path) return {};

    const ui::BusyCursor busy;
    db::Table& favorites = data.Favorites;
    // In a file of everyone's, every row's person reads "All Favorites".
    if (all && !favorites.findField(col::Person)) {
        Dialogs::instance().error(QStringLiteral("Error, could not update the name to All Favorites"));
        return {};
    }
    try {
        const memdata::UnwritableText unwritable;
        // The second argument is AllFavoritesChoice only for the everyone file, and every row of
        // that file then carries that name.
        const QByteArray image = files::favoritesFileBytes(favorites, all ? AllFavoritesChoice : QString());
        // A closed table has no rows to write: no file.
        if (!image.isNull()) common::writeDataFile(*path, image, unwritable);
    } catch (const db::Error&) {
        // Any db::Error, whether from building the image or from writing it, ends here and makes
        // the dialog close.
        failed = true;
        Dialogs::instance().error(QStringLiteral("Error saving the Favorites to a file"));
        return {};
    }
    // Both messages name the path; the per-person one comes from saySaved.
    if (all)
        Dialogs::instance().information(QStringLiteral("All Favorites have been saved to ") + *path);
    else common::saySaved(person + QStringLiteral("'s Favorites Food Database "), *path);
    return *path;
}

// Returns true only when the transaction committed. Every other outcome has been told to the user
// and adds no rows.
bool loadFavoritesFile(DataModule& data, memdata::MemTable& dxMemFav, const QString& person) {
    // Refused before any file is asked for, because the rows need one real person.
    if (person == AllFavoritesChoice) {
        Dialogs::instance().information(QStringLiteral(
            "The \"All Favorites\" choice in the Favorites Food Database window is a setting, not an actual "
            "person or plan.\rAs such, you can't actually load favorites into the \"All Favorites\". Please "
            "pick a person or a plan from the Favorites Window's drop down list and then try again."));
        return false;
    }
    const auto path = common::askOpenFile(FavoritesFile, QStringLiteral("Please select a Favorites File to load."));
    if (!path) return false;

    db::Table& favorites = data.Favorites;
    // The whole file is read and checked before anything is asked or added.
    memdata::ImageLoadResult image;
    try {
        const ui::BusyCursor busy;
        // Fills dxMemFav with the file's rows and reports the row count and the columns the file
        // filled. A file it refuses throws, and nothing is added.
        image = files::readFavoritesFile(*path, favorites, dxMemFav);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
        return false;
    }
    // An empty file closes the memory table, and the load ends with nothing added.
    if (image.rows == 0) {
        dxMemFav.close();
        Dialogs::instance().information(QStringLiteral("There are no records in this Favorites File to load"));
        return false;
    }
    dxMemFav.first();
    // The owner named is the first row's Person; in a file saved with All Favorites, that reads
    // All Favorites.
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
        // Every move of PersonDB happens inside this block, so the visit restores the main
        // window's person and day before the final message.
        const PersonVisit visit(data);
        // A name that matches no person, in any letter case, ends the load with nothing added.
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
            // Columns the file left empty are not copied, so the new row keeps whatever insert put
            // there.
            if (!image.filledFields.contains(def.name, Qt::CaseInsensitive)) continue;
            // The field pairs are resolved once here rather than for every row.
            columns.emplace_back(&favorites.fieldByName(def.name), &dxMemFav.fieldByName(def.name));
        }
        const ui::BusyCursor busy;
        const db::ControlsGuard still(favorites);
        bool begun = false;
        // begun turns true only if the transaction ran the body. That tells a failed row apart
        // from a transaction that never started.
        const common::LoadResult load = common::loadAsOneTransaction(data.connection, [&] {
            begun = true;
            for (dxMemFav.first(); !dxMemFav.eof(); dxMemFav.next()) {
                // Taken before the write, so when a row fails, lastOwner names that row's person.
                lastOwner = dxMemFav.fieldByName(col::Person).asString();
                db::writeRow(favorites, [&] {
                    favorites.insert();
                    for (const auto& [to, from] : columns)
                        if (!from->isNull()) to->setValue(from->value());
                });
            }
        });
        // Only a commit counts as loaded.
        loaded = load.committed();
        // The owner of the row that failed, or of the last row when the commit did; a transaction
        // that could not begin says why.
        if (!loaded)
            Dialogs::instance().error(begun ? QStringLiteral("Could not load ") + lastOwner : load.message);
        // Moves Favorites to its first row before the visit ends.
        favorites.first();
    }
    // Closed on both outcomes once the person was found.
    dxMemFav.close();
    if (!loaded) return false;
    // Names the last row's person. For example, a file of Ann's rows loaded into Bob reads
    // "Finished loading Ann's Favorites into Bob's Favorites Database."
    Dialogs::instance().information(QStringLiteral("Finished loading ") + lastOwner +
                                    QStringLiteral("'s Favorites into ") + person +
                                    QStringLiteral("'s Favorites Database."));
    return true;
}

} // namespace pelmo::foods

// ---- The dialog ----

FavoritesFileDialog::FavoritesFileDialog(DataModule& data, const QString& person, QWidget* parent)
    : DataFileDialog(
          parent,
          {.objectName = QStringLiteral("FormFExport"),
           .caption = QStringLiteral("Export Favorites to a file"),
           .iniFile = QStringLiteral("pm146FavExp.ini"),
           .helpTopic = QStringLiteral("ImportExportFavorites"),
           .size = {520, 300},
           .exportPage =
               {.tab = QStringLiteral("Export (Save To File)"),
                .heading = QStringLiteral("Save To File"),
                .text = QStringLiteral(
                    "\"Save\" writes the favorites of the person chosen in the Favorites window to a "
                    "favorites file (*.bin) in the Favorites folder; with \"All Favorites\" chosen it "
                    "writes every person's favorites. The file can be loaded into any person's "
                    "favorites, here or on another computer."),
                .headingName = QStringLiteral("Label1"),
                .textName = QStringLiteral("Label3")},
           .importPage =
               {.tab = QStringLiteral("Import (Load From File)"),
                .heading = QStringLiteral("Load From File"),
                .text = pelmo::ui::Dialogs::displayText(QStringLiteral(
                    "This is where you can load a Favorites export file into the current person's "
                    "favorites food database.\r\n - Pick the person whose favorites you want to add "
                    "to before loading the file.\r\n - Duplicates will be loaded too.")),
                .headingName = QStringLiteral("Label4"),
                .textName = QStringLiteral("Label5")}}),
      dxMemFav(std::make_unique<memdata::MemTable>("dxMemFav")), person_(person), data_(data) {
    // personLabel sits beside the "Who's Favorites?" caption in one row of the export page; its
    // text is set each time the dialog is shown.
    personLabel = pelmo::ui::heading(QString(), exportPage());
    personLabel->setObjectName(QStringLiteral("Label6"));
    auto* who = new QLabel(QStringLiteral("Who's Favorites?"), exportPage());
    who->setObjectName(QStringLiteral("Label2"));
    who->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(who);
    row->addWidget(personLabel, 1);
    addToExportPage(row);
}

// Defined here, where MemTable is a complete type, as the unique_ptr's deleter needs.
FavoritesFileDialog::~FavoritesFileDialog() = default;

void FavoritesFileDialog::showEvent(QShowEvent* event) {
    DataFileDialog::showEvent(event);
    // Only shows that the program asks for refresh the person label; spontaneous ones from the
    // window system do not.
    if (!event->spontaneous()) prepareToShow();
}

void FavoritesFileDialog::prepareToShow() {
    personLabel->setText(person_);
}

void FavoritesFileDialog::exportFile() {
    bool failed = false;
    // Closes after a save or a failed write; a cancel or a refusal leaves the dialog open for
    // another try.
    if (!pelmo::foods::saveFavoritesFile(data_, person_, failed).isEmpty() || failed) close();
}

void FavoritesFileDialog::importFile() {
    // Stays open unless the load committed.
    if (pelmo::foods::loadFavoritesFile(data_, *dxMemFav, person_)) close();
}
