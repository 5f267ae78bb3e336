/*
 * Saves the current meal day's foods to a day file, loads a day file into the current day, and
 * offers both in a two-page dialog. Loading runs in three steps that must stay in order. First the
 * whole file is read into the dialog's in-memory table, then every row is checked, and only then
 * are the rows added to Meals in one transaction, so a bad file leaves the day as it was. The
 * dialog's export and import handlers call saveDayFile and loadDayFile, and close the dialog only
 * when these succeed.
 */
#include "app/day_file.h"

#include "app/meal_copy_buffer.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/files/day_file.h"
#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/formats.h"
#include "platform/memdata/table_image.h"
#include "schema/columns.h"

#include <QGridLayout>
#include <QLabel>

namespace pelmo::app {

namespace {

using ui::Dialogs;

// One description of the file kind, shared by the save and open prompts.
const common::DataFileKind DayFile{QStringLiteral("MealDays"), QStringLiteral("A day's meal file (*.bin)|*.bin"),
                                   QStringLiteral("A day's meal file (*.bin)|*.bin"), QStringLiteral("bin")};

// Why a loaded row cannot become a food of the day; empty when it can. A meal of a totals row's
// name would be summed into that row.
QString rowRefusal(const db::DataSet& row, int number) {
    // Rows are numbered from 1, as loadDayFile counts them. A blank food in row 3 gives "Row 3 of
    // the file has no food. Nothing was loaded."
    const QString food = row.fieldByName(col::Food).asString();
    const QString where = QStringLiteral("Row ") + QString::number(number) + QStringLiteral(" of the file");
    if (food.trimmed().isEmpty())
        return where + QStringLiteral(" has no food. Nothing was loaded.");
    const QString meal = row.fieldByName(col::Meal).asString();
    // mealNameRefusal decides which meal names are refused; any non-empty answer from it stops the
    // load.
    if (!common::mealNameRefusal(meal).isEmpty())
        return where + QStringLiteral(" (") + food + QStringLiteral(") has the meal name \"") + meal +
               QStringLiteral("\", which cannot hold foods. Nothing was loaded.");
    return {};
}

} // namespace

QString saveDayFile(DataModule& data, memdata::MemTable& dxMemFile) {
    // Without a current day there is nothing to save. The reason is shown and the result is empty.
    if (const QString refusal = noDayRefusal(data); !refusal.isEmpty()) {
        Dialogs::instance().information(refusal);
        return {};
    }
    const QString person = data.PersonDB.value(col::Person).toString();
    const QDate day = data.PersonDay.fieldByName(col::Day).asDate();
    // The proposed name joins the person's name, made fit for a file name, with the day's date.
    const auto path = common::askSaveFile(DayFile, QStringLiteral("Save Current Day To a File"),
                                          ui::ConvertToFilename(person) + QStringLiteral("_MealDay_") +
                                              ui::Formats::date(day, QStringLiteral("yyyy-mmm-dd")) +
                                              QStringLiteral(".bin"));
    // An empty optional means the prompt was cancelled, and nothing is said then.
    if (!path) return {};
    try {
        // Both guards end with the try block, so any error dialog below appears after they are
        // released.
        const ui::BusyCursor busy;
        const memdata::UnwritableText unwritable;
        const QByteArray bytes = files::dayFileBytes(data.Meals, dxMemFile);
        if (!bytes.isNull()) common::writeDataFile(*path, bytes, unwritable);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
        return {};
    }
    common::saySaved(QStringLiteral("File"), *path);
    return *path;
}

bool loadDayFile(DataModule& data, memdata::MemTable& dxMemFile) {
    if (const QString refusal = noDayRefusal(data); !refusal.isEmpty()) {
        Dialogs::instance().information(refusal);
        return false;
    }
    const auto path = common::askOpenFile(DayFile, QStringLiteral("Load A Day From a File"));
    if (!path) return false;

    // The whole file is read and checked before the day changes.
    try {
        const ui::BusyCursor busy;
        // A file that cannot be read as a day file stops here with a db::Error, before any row is
        // checked.
        files::readDayFile(*path, data.Meals, dxMemFile);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
        return false;
    }
    int number = 1;
    // The counter rises with each next(), so it names the row that failed. The first bad row ends
    // the load.
    for (dxMemFile.first(); !dxMemFile.eof(); dxMemFile.next(), ++number)
        if (const QString refusal = rowRefusal(dxMemFile, number); !refusal.isEmpty()) {
            Dialogs::instance().error(refusal);
            return false;
        }

    // Every food of the file, or none of them.
    common::LoadResult load;
    // changeDayFoods wraps the whole add. Inside it, every row goes through addMealRowFrom within
    // one transaction.
    changeDayFoods(data, [&] {
        const db::ControlsGuard still(dxMemFile);
        load = common::loadAsOneTransaction(data.connection, [&] {
            for (dxMemFile.first(); !dxMemFile.eof(); dxMemFile.next()) {
                // Any standard exception from a row becomes a LoadStop that names that row's food,
                // so the rows are not committed.
                try {
                    addMealRowFrom(data, dxMemFile);
                } catch (const std::exception&) {
                    throw common::LoadStop{QStringLiteral("Could not load ") +
                                           dxMemFile.fieldByName(col::Food).asString()};
                }
            }
        });
    });
    // A load that did not commit reports its message, for example "Could not load" followed by the
    // food's name.
    if (!load.committed()) {
        Dialogs::instance().error(load.message);
        return false;
    }
    common::sayLoaded(*path);
    return true;
}

void ShowImportExport(DataModule& data, QWidget* parent) {
    DayFileDialog dialog(data, parent);
    dialog.exec();
}

} // namespace pelmo::app

// ---- The dialog ----

DayFileDialog::DayFileDialog(DataModule& data, QWidget* parent)
    : DataFileDialog(
          parent,
          {.objectName = QStringLiteral("Form8"),
           .caption = QStringLiteral("Import/Export Filing Functions"),
           .iniFile = QStringLiteral("pm146SvMealToFile.ini"),
           .helpTopic = QStringLiteral("ImportExport"),
           .size = {520, 300},
           .exportPage =
               {.tab = QStringLiteral("&Export (Save To File)"),
                .heading = QStringLiteral("Save Current Day To a File"),
                .text = QStringLiteral(
                    "\"Save\" writes every food of the current meal day to a day file (*.bin) in the "
                    "MealDays folder. The file can be loaded into any day, here or on another computer."),
                .hint = QStringLiteral("This will save the current meal day to a file.")},
           .importPage =
               {.tab = QStringLiteral("&Import (Load From File)"),
                .heading = QStringLiteral("Load A Day From a File"),
                .text = QStringLiteral(
                    "First create a new, empty day for the person (\"New Day\" on the main window), "
                    "then choose \"Load\" and the day file. The foods of the file are added to the "
                    "current day, whatever day that is, at their meals and times of day."),
                .hint = pelmo::ui::Dialogs::displayText(QStringLiteral(
                    "This button will load a meal day file to the current day. \r\nYou must create "
                    "a new empty day first or it will load it \r\ninto the current day. "))}}),
      data_(data), dxMemFile(std::make_unique<memdata::MemTable>("dxMemFile")) {
    // The two value labels sit on the export page. showCurrentPersonAndDay sets them once, at the
    // end of construction.
    currentPersonLabel = new QLabel(exportPage());
    currentPersonLabel->setObjectName(QStringLiteral("Label4"));
    currentDayLabel = new QLabel(exportPage());
    currentDayLabel->setObjectName(QStringLiteral("Label5"));
    for (QLabel* value : {currentPersonLabel, currentDayLabel}) {
        QFont font = value->font();
        font.setBold(true);
        value->setFont(font);
    }
    auto* current = new QGridLayout;
    current->addWidget(new QLabel(QStringLiteral("Current Person is:"), exportPage()), 0, 0);
    current->addWidget(currentPersonLabel, 0, 1);
    current->addWidget(new QLabel(QStringLiteral("Current Meal Day is:"), exportPage()), 1, 0);
    current->addWidget(currentDayLabel, 1, 1);
    // Only the value column takes spare width, so the captions keep their size.
    current->setColumnStretch(1, 1);
    addToExportPage(current);
    showCurrentPersonAndDay();
}

DayFileDialog::~DayFileDialog() = default;

void DayFileDialog::showCurrentPersonAndDay() {
    DataModule& data = data_;
    // An inactive or empty table gives an empty label instead of a read from a missing row.
    currentPersonLabel->setText(data.PersonDB.active() && !data.PersonDB.isEmpty()
                                    ? data.PersonDB.value(pelmo::col::Person).toString()
                                    : QString());
    currentDayLabel->setText(
        data.PersonDay.active() && !data.PersonDay.isEmpty()
            ? pelmo::ui::Formats::date(data.PersonDay.fieldByName(pelmo::col::Day).asDate(),
                                       QStringLiteral("ddd, yyyy-mmm-dd"))
            : QString());
}

void DayFileDialog::exportFile() {
    // After a cancelled or failed save the dialog stays open, so another try needs no reopening.
    if (!pelmo::app::saveDayFile(data_, *dxMemFile).isEmpty()) close();
}

void DayFileDialog::importFile() {
    if (pelmo::app::loadDayFile(data_, *dxMemFile)) close();
}
