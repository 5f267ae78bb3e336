/*
 * Saves the current person to a people file and loads a people file as a new person. These are the
 * two buttons of the "Import Export People" dialog. Saving proposes a name built from the person's
 * name and today's date, writes the file under a busy cursor and reports a db::Error in a dialog.
 * Loading reads the file into the dialog's in-memory table and asks the user before going on. It
 * then works out a usable name and inserts the row in one transaction. PeopleFileDialog owns that
 * in-memory table and closes itself only after a save or load succeeds.
 */
#include "people/people_file.h"

#include "datamodule/datamodule.h"
#include "datamodule/files/people_file.h"
#include "people/person_ops.h"
#include "platform/db/error.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/memdata/table_image.h"
#include "schema/columns.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pelmo::people {

namespace {

using ui::Dialogs;

const common::DataFileKind PeopleFile{QStringLiteral("People_Exports"), QStringLiteral("People to File (*.bin)|*.bin"),
                                      QStringLiteral("Load People Files (*.bin)|*.bin"), QStringLiteral("bin")};

} // namespace

QString savePeopleFile(DataModule& data, const QDate& today) {
    db::Table& person = data.PersonDB;
    // With no open table or no rows there is nothing to write. The empty string tells the dialog
    // nothing was saved, so it stays open.
    if (!person.active() || person.isEmpty()) return {};
    const QString name = person.value(col::Person).toString();
    // The proposal is the name run through ConvertToFilename, a space, today's date and ".bin".
    // The caption names the person in full.
    const auto path = common::askSaveFile(PeopleFile, QStringLiteral("Saving ") + name + QStringLiteral(" to a file"),
                                          ui::ConvertToFilename(name) + QStringLiteral(" ") +
                                              ui::Formats::date(today, QStringLiteral("yyyy-mmm-dd")) +
                                              QStringLiteral(".bin"));
    // A cancelled file choice ends here without any message.
    if (!path) return {};
    try {
        const ui::BusyCursor busy;
        const memdata::UnwritableText unwritable;
        // The busy cursor and the text guard last only as long as this block, so they are gone
        // before any error dialog appears.
        common::writeDataFile(*path, files::peopleFileBytes(person), unwritable);
    } catch (const db::Error& e) {
        Dialogs::instance().error(QStringLiteral("Could not save ") + name + QStringLiteral(" to ") + *path +
                                  QStringLiteral("\r") + e.message());
        return {};
    }
    // This is reached only after the write returned without a db::Error, so "saved" is never
    // reported for a failed write.
    common::saySaved(name, *path);
    return *path;
}

bool loadPeopleFile(DataModule& data, memdata::MemTable& dxMemPeople, const QDateTime& now) {
    db::Table& person = data.PersonDB;
    const auto path = common::askOpenFile(PeopleFile, QStringLiteral("Please select a person to load."));
    if (!path) return false;

    // This object lives until the function returns, so whatever its destruction does to
    // dxMemPeople happens on every path, including the early returns.
    const memdata::ClosedAtEnd emptied(dxMemPeople);
    // The file's kind before anything is asked.
    try {
        const ui::BusyCursor busy;
        // The file goes into dxMemPeople. A db::Error here shows only its own message, and nothing
        // has been asked yet.
        files::readPeopleFile(*path, person, dxMemPeople);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
        return false;
    }
    // The name on the current row of the in-memory table is the one in the question, in the checks
    // and in every error text below.
    const QString loaded = dxMemPeople.value(col::Person).toString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to load ") + loaded +
                                   QStringLiteral(" into the People database?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelling now.."));
        return false;
    }

    // An empty name means no usable name was found, and notice says why. A name with a notice,
    // such as one given a time stamp, is shown as information and the load goes on.
    const ImportedName name = importedPersonName(person, loaded, now);
    if (name.name.isEmpty()) {
        Dialogs::instance().error(name.notice);
        return false;
    }
    if (!name.notice.isEmpty()) Dialogs::instance().information(name.notice);
    // Both guards outlive the transaction and are released only when the function returns.
    const DayShownKept dayShown(data);
    const db::ControlsGuard still(person);
    // The name is checked again inside the same transaction as the insert. Any std::exception from
    // the insert becomes a LoadStop with no text of its own.
    const common::LoadResult load = common::loadAsOneTransaction(data.connection, [&] {
        checkNameStillFree(person, loaded, name, now);
        try {
            insertPersonFrom(person, dxMemPeople, name.name);
        } catch (const std::exception&) {
            throw common::LoadStop{}; // said below
        }
    });
    if (!load.committed()) {
        // The message is chosen in order. Data in use gets the in-use text plus the load's
        // message. A stop that carries its own message shows that message. Anything else, such as
        // the bare LoadStop above if it reaches here with no message, gets "Could not load
        // <name>".
        const bool stoppedWithReason = load.outcome == common::LoadResult::Outcome::Stopped && !load.message.isEmpty();
        Dialogs::instance().error(load.inUse             ? dataInUse(loaded) + load.message
                                  : stoppedWithReason ? load.message
                                                      : QStringLiteral("Could not load ") + loaded);
        return false;
    }
    return true;
}

} // namespace pelmo::people

// ---- The dialogs ----

PersonFileDialog::PersonFileDialog(DataModule& data, QWidget* parent, const Design& design)
    : DataFileDialog(parent, design), data_(data) {
    // The bold label gets the row's stretch, so a long name has the room left beside its caption.
    personLabel = new QLabel(exportPage());
    personLabel->setObjectName(QStringLiteral("Label2"));
    QFont bold = personLabel->font();
    bold.setBold(true);
    personLabel->setFont(bold);
    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Current person is:"), exportPage()));
    current->addWidget(personLabel, 1);
    addToExportPage(current);
}

void PersonFileDialog::showPages() {
    db::Table& person = data_.PersonDB;
    // A person is shown only when the table is open and has rows. Otherwise the label is blank and
    // the export page is not offered.
    const bool anyone = person.active() && !person.isEmpty();
    personLabel->setText(anyone ? person.value(pelmo::col::Person).toString() : QString());
    offerExportPage(anyone);
}

PeopleFileDialog::PeopleFileDialog(DataModule& data, QWidget* parent)
    : PersonFileDialog(
          data, parent,
          {.objectName = QStringLiteral("FormExportPeople"),
           .caption = QStringLiteral("Import Export People "),
           .iniFile = QStringLiteral("pm146ExPeople.ini"),
           .helpTopic = QStringLiteral("ImportExportPeople"),
           .size = {540, 320},
           .exportPage =
               {.tab = QStringLiteral("&Export (Save To File)"),
                .heading = QStringLiteral("Save To File"),
                .text = QStringLiteral(
                    "\"Save\" writes the current person's name, contact and body data, weight plan "
                    "and nutrient goals to a file (*.bin) in the People_Exports folder. Days, meals, "
                    "favorites and tracker entries are not in it; \"Import/Export Person - All "
                    "tables\" carries those.")},
           .importPage = {.tab = QStringLiteral("&Import (Load From File)"),
                          .heading = QStringLiteral("Load From File"),
                          .text = QStringLiteral("\"Load\" adds the person of a people file (*.bin) as a new "
                                                 "person. When the name is already taken, the date and time "
                                                 "are added to it.")}}),
      dxMemPeople(std::make_unique<memdata::MemTable>("dxMemPeople")) {
    // Fills the label and chooses the pages once, as the dialog is built.
    setUp();
}

PeopleFileDialog::~PeopleFileDialog() = default;

void PeopleFileDialog::setUp() {
    showPages();
}

void PeopleFileDialog::exportFile() {
    // The dialog closes only when a file was written. A cancelled choice or a failure leaves it
    // open.
    if (!pelmo::people::savePeopleFile(data_).isEmpty()) close();
}

void PeopleFileDialog::importFile() {
    // The dialog closes only when a person was added. A refusal, a cancel or a failure keeps it
    // open.
    if (pelmo::people::loadPeopleFile(data_, *dxMemPeople)) close();
}
