/*
 * Saves the current PersonDB person with everything recorded for them to one *.p09 file, and loads
 * such a file back as a new person, with PersonAllFileDialog wiring both to its Export and Import
 * pages. On save, the user confirms, picks a path, and then the whole file is built in memory
 * before it is written. On load, the user picks a file, its first section head is checked, one or
 * two confirmations follow, a free name is chosen, and then every row goes in as one transaction.
 * The dialog owns the dxMemAll memory table and hands it to each load. Both paths end with a
 * timing summary measured from after the file dialog.
 */
#include "people/person_all_file.h"

#include "datamodule/datamodule.h"
#include "people/person_all_load.h"
#include "people/person_ops.h"
#include "platform/db/error.h"
#include "platform/memdata/closed_at_end.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/table_image.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <optional>

namespace pelmo::people {

namespace {

using files::TPeopleAllHead;
using ui::Dialogs;

// The file kind shared by save, load and setUp: its folder is created in setUp, and its suffix
// ends the suggested file name.
const common::DataFileKind PeopleAllFile{QStringLiteral("People_Exports_All"), QStringLiteral("Person All Export file (*.p09)|*.p09"),
                                         QStringLiteral("Person All Export file (*.p09)|*.p09"), QStringLiteral("p09")};
const QString NotAPeopleAllFile =
    QStringLiteral("This is not a valid \"People All\" file. Cannot load this file.");
// Files above this size get a second confirmation: a 6,000,000-byte file asks twice, a
// 1,500,000-byte one once.
constexpr qint64 LargeFile = 2'000'000;

QString clockTime(const QDateTime& time) {
    return ui::Formats::time(time.time(), QStringLiteral("hh:nn:ss  ampm"));
}

QString timingSummary(const QString& what, const QDateTime& start, const QDateTime& end) {
    // The elapsed time is capped at 86,399,999 ms, one day less a millisecond, so it fits a QTime.
    // For example, a 95,000 ms load shows as 00:01:35.
    const QTime taken = QTime(0, 0).addMSecs(int(std::min<qint64>(start.msecsTo(end), 86'399'999)));
    return what + QStringLiteral(" is now complete\r\rPerformance Results:\rStart time was ") + clockTime(start) +
           QStringLiteral("\rEnd Time was ") + clockTime(end) + QStringLiteral("\rTotal Time Taken (hh:mm:ss): ") +
           ui::Formats::time(taken, QStringLiteral("hh:nn:ss"));
}

} // namespace

// Returns the saved path, or an empty string when there is no person, the user declines or
// cancels, or building or writing fails. exportFile closes the dialog only on a non-empty result.
QString savePersonAllFile(DataModule& data, bool includePictures, const QDateTime& now) {
    db::Table& person = data.PersonDB;
    if (!person.active() || person.isEmpty()) return {};
    const QString name = person.value(col::Person).toString();
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "If the Person you are about to save to a file has many records,\rit could take a long time to save "
            "the file if you have a slow computer.\rFor example, with a person with 9 months of meals and "
            "other data, on a\rPentium IV at 1.7 ghz it takes approximately 36 seconds. On a slower PC, \rit "
            "could take 3 to 5 minutes or longer. \rDo not interupt this process once it has begun. \rYou "
            "will receive a message when the process is complete.\r\rDo you wish to proceed?"))) {
        Dialogs::instance().information(QStringLiteral("Exiting now..."));
        return {};
    }
    // Suggested name: the person's name made file-safe, a space, the date, then " ALL.p09". For
    // example, a person saved on a day in March gets "<name> 2024-Mar-05 ALL.p09" in that form.
    const auto path = common::askSaveFile(PeopleAllFile, QStringLiteral("Export Person and All Tables"),
                                          ui::ConvertToFilename(name) + u' ' +
                                              ui::Formats::date(now.date(), QStringLiteral("yyyy-mmm-dd")) +
                                              QStringLiteral(" ALL.") + PeopleAllFile.suffix);
    if (!path) return {};

    // The clock starts after the questions and the file dialog, so the summary counts only the
    // work.
    const QDateTime start = QDateTime::currentDateTime();
    {
        // The busy cursor's scope ends before the summary message, so the cursor is restored while
        // the message shows.
        const ui::BusyCursor busy;
        QByteArray file;
        const memdata::UnwritableText unwritable;
        try {
            // All the bytes are built before writing starts, so a failing section returns before
            // this code writes anything.
            file = files::personAllFileBytes(data, includePictures, now);
        } catch (const files::SectionFailure& failure) {
            Dialogs::instance().error(failure.message);
            return {};
        }
        try {
            common::writeDataFile(*path, file, unwritable);
        } catch (const db::Error&) {
            Dialogs::instance().error(QStringLiteral("There was an error trying to create or write to the file"));
            return {};
        }
    }
    Dialogs::instance().information(
        timingSummary(QStringLiteral("Saving All Tables for ") + name, start, QDateTime::currentDateTime()));
    return *path;
}

// Returns Stayed when nothing was loaded and the dialog should stay open, Declined when the user
// refused the first question, and Loaded after a commit. importFile closes the dialog for anything
// but Stayed.
LoadOutcome loadPersonAllFile(DataModule& data, memdata::MemTable& dxMemAll, const QDateTime& now) {
    Dialogs& dialogs = Dialogs::instance();
    const auto path = common::askOpenFile(PeopleAllFile, QStringLiteral("Load a Pelmo People All file."));
    if (!path) return LoadOutcome::Stayed;
    const QDateTime start = QDateTime::currentDateTime();

    std::optional<files::PersonAllFileReader> file;
    try {
        file.emplace(*path);
    } catch (const db::Error& e) {
        dialogs.error(e.message());
        return LoadOutcome::Stayed;
    }
    const qint64 size = file->size();
    const TPeopleAllHead first = file->firstHead();
    // A file whose first section is not the Person section is rejected before any question is
    // asked.
    if (first.TableID != files::PeopleAllSection::Person) {
        dialogs.error(NotAPeopleAllFile);
        return LoadOutcome::Stayed;
    }
    if (!dialogs.yesNo(QStringLiteral("Do you want to load ") + first.HeadPerson + QStringLiteral("'s tables? \rThe file is ") +
                       QString::number(size) + QStringLiteral(" bytes in size.")))
        return LoadOutcome::Declined;
    // Refusing this second question returns Stayed rather than Declined, so the dialog stays open.
    if (size > LargeFile &&
        !dialogs.yesNo(QStringLiteral(
            "The Person you are about to load  has many records,\rit could take a long time to load the file if "
            "you have a slow computer.\rFor example, a file size of 6 meg (6,000,000 bytes), on a\rPentium IV "
            "at 1.7 ghz it takes approximately 1:34 minutes to load. On a slower PC, \rit could take 6 to 10 "
            "minutes or longer. \rDo not interupt this process once it has begun. \rYou will receive a message "
            "when the process is complete.\r\rDo you wish to proceed?"))) {
        dialogs.information(QStringLiteral("Cancelling now.."));
        return LoadOutcome::Stayed;
    }

    // An empty name means no usable name could be found, and the notice says why. A non-empty
    // notice alongside a name is only informative, such as a name changed because it was taken.
    const ImportedName name = importedPersonName(data.PersonDB, first.HeadPerson, now, ImportStamp::PersonAllFile);
    if (name.name.isEmpty()) {
        dialogs.error(name.notice);
        return LoadOutcome::Stayed;
    }
    if (!name.notice.isEmpty()) dialogs.information(name.notice);

    // Both guards are held until the function returns, on the error path as well as after success.
    const DayShownKept dayShown(data);
    const memdata::ClosedAtEnd emptied(dxMemAll);
    QString loaded;
    common::LoadResult load;
    {
        const ui::BusyCursor busy;
        // The person with every row of the file, or nothing of it.
        load = common::loadAsOneTransaction(data.connection, [&] {
            // The name is checked again inside the transaction, after all the dialogs, so a
            // failure here rolls back the whole load.
            checkNameStillFree(data.PersonDB, first.HeadPerson, name, now, ImportStamp::PersonAllFile);
            loaded = addPersonAllFile(data, dxMemAll, *file, name.name, first.HeadPerson);
        });
    }
    if (!load.committed()) {
        // The data-in-use prefix is added only when the load failed because the data was in use.
        dialogs.error((load.inUse ? dataInUse(first.HeadPerson) : QString()) + load.message +
                      common::nothingImported(data.connection));
        return LoadOutcome::Stayed;
    }
    // PersonDay is moved to its first row once the new rows are committed.
    data.PersonDay.first();
    dialogs.information(
        timingSummary(QStringLiteral("Loading All Tables for ") + loaded, start, QDateTime::currentDateTime()));
    return LoadOutcome::Loaded;
}

} // namespace pelmo::people

// ---- The dialog ----

PersonAllFileDialog::PersonAllFileDialog(DataModule& data, QWidget* parent)
    : PersonFileDialog(
          data, parent,
          {.objectName = QStringLiteral("FormExportAll"),
           .caption = QStringLiteral("Export all tables for one person to a file."),
           .iniFile = QStringLiteral("pm146ExportAll.ini"),
           .helpTopic = QStringLiteral("ImportExportAll"),
           .size = {540, 320},
           .exportPage =
               {.tab = QStringLiteral("&Export (Save To File)"),
                .heading = QStringLiteral("Save All Tables To a File"),
                .text = QStringLiteral(
                    "\"Save\" writes the current person with everything recorded for them to one "
                    "file (*.p09) in the People_Exports_All folder: personal data and goals, days and "
                    "their meals, weights, measurements and the other tracker entries, and favorites. "
                    "The photo album's pictures go in only when \"Include Pictures\" is checked."),
                .hint = QStringLiteral("Save the Tables you've selected in the check boxes to files.")},
           .importPage =
               {.tab = QStringLiteral("&Import (Load From File)"),
                .heading = QStringLiteral("Load All Tables From a File"),
                .text = QStringLiteral(
                    "\"Load\" adds the person of a person-all file (*.p09) as a new person, with all "
                    "of their days, meals, tracker entries, favorites and pictures. Nothing already in "
                    "the database is replaced: when the name is taken, the date and time are added to "
                    "it.")}}),
      dxMemAll(std::make_unique<memdata::MemTable>(QStringLiteral("dxMemAll"))) {
    includePicturesCheck = new QCheckBox(QStringLiteral("Include Pictures"), exportPage());
    includePicturesCheck->setObjectName(QStringLiteral("cxCheckBox1"));
    // The check box goes under the export page's text, so it shows only with the export.
    addBelowExportText(includePicturesCheck);
    setUp();
}

PersonAllFileDialog::~PersonAllFileDialog() = default;

// Each set-up starts with pictures excluded and makes the People_Exports_All folder if it is
// missing.
void PersonAllFileDialog::setUp() {
    showPages();
    includePicturesCheck->setChecked(false);
    grid::ensureProgramSubfolder(pelmo::people::PeopleAllFile.folder);
}

void PersonAllFileDialog::exportFile() {
    // The dialog closes only after a file was actually written.
    if (!pelmo::people::savePersonAllFile(data_, includePicturesCheck->isChecked()).isEmpty()) close();
}

void PersonAllFileDialog::importFile() {
    // The dialog closes after a load and also after the user declined the first question.
    if (pelmo::people::loadPersonAllFile(data_, *dxMemAll) != pelmo::people::LoadOutcome::Stayed) close();
}
