// The Progress Tracker's exercise panel: adding and replacing exercise rows with their calories,
// the exercise picker over the Exercise Library, copying rows, and the three library windows.
#include "tracker/tracker_window.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"
#include "tracker/exercise_paste.h"
#include "tracker/library_windows.h"
#include "tracker/pages/library_picker.h"
#include "tracker/pages/reading_page.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

using pelmo::tracker::LibraryPicker;
using pelmo::ui::Dialogs;
using pelmo::ui::Formats;
using pelmo::ui::guarded;
namespace col = pelmo::col;
namespace nutrition = pelmo::nutrition;

namespace {

enum Grid { Ex = 3 };

// Shown in the METS label whenever the chosen exercise has no usable rating.
const QString NoMets = QStringLiteral("No METS rating!");
const QString ExerciseName = QStringLiteral("Exercise_Name");

// An empty text and a single space both count as no choice.
bool noExercise(const QString& name) {
    return name.isEmpty() || name == QLatin1String(" ");
}

// The Exercise Library's rows as the picker lists them, in the library's order (by name).
std::vector<LibraryPicker::Item> exerciseItems(DataModule& dm) {
    db::Table& library = dm.Ex_Names;
    const auto index = [&library](const QString& name) { return library.fieldByName(name).index(); };
    // columnValues gives one list per requested column, so rows[k][i] is column k of library row
    // i; a null METS lists as empty text and autoinc becomes the item's key.
    const auto rows = library.columnValues({index(ExerciseName), index(QStringLiteral("ActivityType")),
                                            index(QStringLiteral("Sub_Category")), index(col::METS),
                                            index(QStringLiteral("autoinc"))});
    std::vector<LibraryPicker::Item> items;
    for (size_t i = 0; i < rows.front().size(); ++i)
        items.push_back({{rows[0][i].toString(), rows[1][i].toString(), rows[2][i].toString(),
                          rows[3][i].isNull() ? QString() : Formats::number(rows[3][i].toDouble(), "#.000")},
                         rows[4][i]});
    return items;
}

} // namespace

void ProgressTrackerWindow::connectExercisePanel() {
    auto* picker = child<LibraryPicker>("cxExtLookupComboBox2");
    picker->setMaxVisibleItems(15);
    picker->setSource([this] { return exerciseItems(dm_); },
                      {QStringLiteral("Exercise Name"), QStringLiteral("Activity Type"),
                       QStringLiteral("Sub Category"), QStringLiteral("METS")});
    connect(picker, &LibraryPicker::chosen, this, guarded([this, picker] {
                // A blank choice is ignored; a name in the library shows its METS, and any other
                // name offers to add it.
                if (noExercise(picker->currentText())) return;
                if (dm_.Ex_Names.locate(ExerciseName, picker->currentText()))
                    showExerciseMets();
                else
                    offerNewExercise();
            }));
    connect(child<QSpinBox>("cxSpinEdit9"), &QSpinBox::valueChanged, this,
            guarded(this, &ProgressTrackerWindow::showExerciseMinutes));
    // Called once so the label matches the spin box before its first change.
    showExerciseMinutes();

    // The five buttons and their handlers, each connected through guarded.
    const std::pair<const char*, void (ProgressTrackerWindow::*)()> buttons[] = {
        {"cxButton25", &ProgressTrackerWindow::addExerciseRow},
        {"cxButton40", &ProgressTrackerWindow::replaceExerciseRow},
        {"cxButton26", &ProgressTrackerWindow::manageExerciseLibrary},
        {"cxButton39", &ProgressTrackerWindow::manageMedicationsLibrary},
        {"cxButton27", &ProgressTrackerWindow::manageVitalogLibrary}};
    for (const auto& [name, handler] : buttons)
        connect(child<QPushButton>(name), &QPushButton::clicked, this, guarded(this, handler));
    child<QPushButton>("cxButton40")
        ->setToolTip(
            QStringLiteral("Double-click a row in the grid, change the entries above, then click here to "
                           "update that row and recalculate its calories"));

    // A double-click loads the current exercise row into the editors, ready for the replace
    // button.
    connect(pages_[Ex]->view(), &grid::GridView::cellDoubleClicked, this,
            guarded(this, &ProgressTrackerWindow::loadExerciseRow));
    auto* copy = findChild<QAction*>(QStringLiteral("CopySelected1"));
    copy->setEnabled(true);
    connect(copy, &QAction::triggered, this, guarded(this, &ProgressTrackerWindow::copySelectedExercises));
    connect(findChild<QAction*>(QStringLiteral("PasteintoOneDay1")), &QAction::triggered, this,
            guarded(this, &ProgressTrackerWindow::pasteExercises));
}

void ProgressTrackerWindow::refillLibraryPicker(int library) {
    // Library 0 is exercise, 1 medications, 2 Vitalog; no other value is valid.
    constexpr const char* pickers[] = {"cxExtLookupComboBox2", "cxExtLookupComboBox1", "cxLookupComboBox2"};
    child<LibraryPicker>(pickers[library])->refresh();
}

void ProgressTrackerWindow::showExerciseMets() {
    const QString name = child<QComboBox>("cxExtLookupComboBox2")->currentText();
    if (noExercise(name)) return;
    db::Table& library = dm_.Ex_Names;
    const bool found = library.locate(ExerciseName, name);
    const db::Field& mets = library.fieldByName(col::METS);
    // "Not found" and a null METS both show the NoMets text.
    child<QLabel>("Label57")->setText(found && !mets.isNull() ? Formats::number(mets.asFloat(), "#.000")
                                                              : NoMets);
}

void ProgressTrackerWindow::offerNewExercise() {
    const QString name = child<QComboBox>("cxExtLookupComboBox2")->currentText();
    if (noExercise(name)) return;
    if (!Dialogs::instance().yesNo(
            QStringLiteral("This exercise is not in the Exercise Library. Do you wish to add it?")))
        return;
    // The new row is inserted with the typed name before the window opens, so the window starts on
    // it; the exercise picker is refilled when it closes.
    ExerciseLibraryWindow library(dm_, this);
    dm_.Ex_Names.first();
    dm_.Ex_Names.insert();
    dm_.Ex_Names.setValue(ExerciseName, name);
    showLibrary(library, 0);
}

void ProgressTrackerWindow::showExerciseMinutes() {
    const int minutes = child<QSpinBox>("cxSpinEdit9")->value();
    // 135 minutes shows as "H: 2 m: 15".
    child<QLabel>("Label52")->setText(QStringLiteral("H: %1 m: %2").arg(minutes / 60).arg(minutes % 60));
}

void ProgressTrackerWindow::manageExerciseLibrary() {
    ExerciseLibraryWindow library(dm_, this);
    showLibrary(library, 0);
}

void ProgressTrackerWindow::manageMedicationsLibrary() {
    MedicationsLibraryWindow library(dm_, this);
    showLibrary(library, 1);
}

void ProgressTrackerWindow::manageVitalogLibrary() {
    VitalogLibraryWindow library(dm_, this);
    showLibrary(library, 2);
}

void ProgressTrackerWindow::showLibrary(QDialog& library, int which) {
    // A showDialog hook, when set, shows the window instead of a modal exec.
    showDialog ? showDialog(library) : void(library.exec());
    refillLibraryPicker(which);
    // An exercise added or changed in the library shows its METS at once, when it is the one chosen
    // (its exact name).
    if (which == 0 &&
        dm_.Ex_Names.locate(ExerciseName, child<QComboBox>("cxExtLookupComboBox2")->currentText()))
        showExerciseMets();
}

void ProgressTrackerWindow::addExerciseRow() {
    addExercise(false);
}

void ProgressTrackerWindow::replaceExerciseRow() {
    addExercise(true);
}

// Checks the exercise name, its METS and a weight row in that order; any failure shows an error
// and writes nothing.
void ProgressTrackerWindow::addExercise(bool replace) {
    Dialogs& dialogs = Dialogs::instance();
    const QString name = child<QComboBox>("cxExtLookupComboBox2")->currentText();
    if (noExercise(name)) {
        dialogs.error(QStringLiteral("You must pick an exercise before trying to add it to the table"));
        return;
    }
    // The METS of the exercise named now, not of an earlier choice the label may still show.
    db::Table& library = dm_.Ex_Names;
    const bool found = library.locate(ExerciseName, name);
    // A name missing from the library reads as 0 METS, and a rating of 0 is refused just like a
    // missing one.
    const double mets = found ? library.fieldByName(col::METS).asFloat() : 0;
    auto* metsLabel = child<QLabel>("Label57");
    metsLabel->setText(mets != 0 ? Formats::number(mets, "#.000") : NoMets);
    if (mets == 0) {
        dialogs.error(QStringLiteral("The METS for this exercise does not exist.  \rIn order to calculate "
                                     "Calories burned, the exercise must "
                                     "have a METS rating.\rClick on the \"Manage Exercise Library\" button, "
                                     "find the exercise and enter the "
                                     "METS rating. "));
        return;
    }
    db::Table& weights = dm_.Weights;
    // The weight used is the row Weights lands on after first().
    weights.first();
    if (weights.isEmpty()) {
        dialogs.error(
            replace ? QStringLiteral("ERROR: You must have at least one weight entry in the Progress "
                                     "Tracker Weight table.. ")
                    : QStringLiteral("There are no weights in the Progress Tracker's Weights table. \rThis "
                                     "calculation cannot be performed. You must enter a Weight Entry\rin "
                                     "the Weight table and then try this again."));
        return;
    }
    const double weight = weights.fieldByName(QStringLiteral("ActualWeight")).asFloat();
    // Only a Measure of exactly "Pounds" converts; any other unit is taken as kilograms.
    const bool pounds = weights.fieldByName(col::Measure).asString() == QLatin1String("Pounds");
    const int minutes = child<QSpinBox>("cxSpinEdit9")->value();
    // metsCalories gets the minutes, the weight in kilograms and the METS.
    const double calories =
        nutrition::metsCalories(minutes, pounds ? nutrition::poundsToKilograms(weight) : weight, mets);
    dialogs.information(QStringLiteral("Using current Weight of: ") + Formats::number(weight, "#.00") +
                        (pounds ? QStringLiteral(" lbs for the calories burned calculation.")
                                : QStringLiteral(" kgs for the calories burned calculation.")) +
                        QStringLiteral("\rYou have burned ") + Formats::number(calories, "#.00") +
                        QStringLiteral(" calories."));

    db::Table& exercise = dm_.Exercise;
    const QDate date = child<QDateEdit>("cxDateEdit6")->date();
    (replace && !exercise.isEmpty()) ? exercise.edit() : exercise.insert();
    exercise.setValue(col::Date, date);
    // The time is stored on the date editor's day, as UTC.
    exercise.setValue(col::Time, QDateTime(date, child<QTimeEdit>("cxTimeEdit3")->time(), Qt::UTC));
    exercise.setValue(col::Exercise, name);
    exercise.setValue(QStringLiteral("DurationInMinutes"), minutes);
    exercise.setValue(QStringLiteral("Distance_Or_Weight"), child<QLineEdit>("cxTextEdit4")->text());
    exercise.setValue(col::METS, mets);
    exercise.setValue(QStringLiteral("Sets"), child<QSpinBox>("cxSpinEdit10")->value());
    exercise.setValue(QStringLiteral("Reps"), child<QSpinBox>("cxSpinEdit11")->value());
    exercise.setValue(QStringLiteral("Heart_Rate"), child<QSpinBox>("cxSpinEdit12")->value());
    exercise.setValue(QStringLiteral("Calories_Burned"), calories);
    exercise.setValue(col::Notes, child<QLineEdit>("cxTextEdit5")->text());
    // Writes the row, using this text if the write fails.
    pelmo::ui::writeRowOrSay(exercise, {},
                             {QStringLiteral("Could not add the new record in the exercise table.")});
}

// METS is loaded from the row itself, not the library; calories are not loaded, since adding or
// replacing recalculates them from these editors.
void ProgressTrackerWindow::loadExerciseRow() {
    db::Table& exercise = dm_.Exercise;
    if (exercise.isEmpty()) return;
    const auto whole = [&exercise](const char* column) {
        return exercise.fieldByName(QLatin1String(column)).asInteger();
    };
    child<QDateEdit>("cxDateEdit6")->setDate(exercise.fieldByName(col::Date).asDateTime().date());
    child<QTimeEdit>("cxTimeEdit3")->setTime(exercise.fieldByName(col::Time).asDateTime().time());
    child<QComboBox>("cxExtLookupComboBox2")->setCurrentText(exercise.fieldByName(col::Exercise).asString());
    child<QSpinBox>("cxSpinEdit9")->setValue(whole("DurationInMinutes"));
    child<QLineEdit>("cxTextEdit4")
        ->setText(exercise.fieldByName(QStringLiteral("Distance_Or_Weight")).asString());
    child<QLabel>("Label57")->setText(Formats::number(exercise.fieldByName(col::METS).asFloat(), "#.000"));
    child<QSpinBox>("cxSpinEdit10")->setValue(whole("Sets"));
    child<QSpinBox>("cxSpinEdit11")->setValue(whole("Reps"));
    child<QSpinBox>("cxSpinEdit12")->setValue(whole("Heart_Rate"));
}

void ProgressTrackerWindow::copySelectedExercises() {
    grid::GridView* view = pages_[Ex]->view();
    // Grid positions start at 0 and record numbers at 1, hence the +1; bookmarks are taken first,
    // so the later moves do not change which rows are copied.
    const std::vector<int> positions = view->selectedPositions();
    if (positions.empty()) {
        Dialogs::instance().error(QStringLiteral(
            "There are no rows selected. You must select at least one row to copy... Try again."));
        return;
    }
    const pelmo::ui::BusyCursor busy;
    // The grid and the table's controls stay still while the cursor moves from row to row.
    const grid::UpdateGuard still(*view);
    db::Table& exercise = dm_.Exercise;
    const db::ControlsGuard quiet(exercise);
    std::vector<db::DataSet::Bookmark> rows;
    for (int position : positions) {
        exercise.setRecNo(position + 1);
        rows.push_back(exercise.bookmark());
    }
    exercise.first();
    memdata::MemTable& buffer = dm_.dxExBuffer;
    // The buffer is reopened with Exercise's structure before the rows are added.
    buffer.close();
    buffer.copyStructure(exercise);
    buffer.open();
    for (db::DataSet::Bookmark row : rows) {
        if (!exercise.gotoBookmark(row)) continue;
        buffer.insert();
        // Fields are copied by name, and any the buffer lacks are skipped.
        for (int i = 0; i < exercise.fieldCount(); ++i)
            if (db::Field* to = buffer.findField(exercise.field(i).name()))
                to->setValue(exercise.field(i).value());
        // The first failed write ends the copy; rows written before it stay in the buffer.
        if (pelmo::ui::writeRowOrSay(
                buffer, {},
                {QStringLiteral("Could not save the selected row to the dxExBuffer table. Exiting now")}) !=
            db::RowOutcome::Written)
            return;
    }
    // Both tables go back to their first row after a full copy.
    buffer.first();
    exercise.first();
}

void ProgressTrackerWindow::pasteExercises() {
    // The paste dialog receives the exercise grid's view together with the data module.
    PasteExercisesDialog paste(dm_, pages_[Ex]->view(), this);
    showDialog ? showDialog(paste) : void(paste.exec());
}
