/*
 * Builds a dialog that inserts every row of the data module's exercise buffer into the Exercise
 * table under one chosen date, optionally leaving five columns empty and recomputing
 * Calories_Burned from METS, duration and a body weight. When the program shows the dialog, it
 * loads the Weights table's first weight, picks the unit and sets the date to today. Each date
 * change then looks for a Weights row on that day to fill the body weight. OK checks the weight
 * and, when calories are wanted, the buffer, then pastes and closes. The clear boxes' states are
 * registered with a WindowState backed by an ini file.
 */
#include "tracker/exercise_paste.h"

#include "datamodule/datamodule.h"
#include "nutrition/body_formulas.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::Formats;
using pelmo::ui::guarded;
namespace nutrition = pelmo::nutrition;
namespace col = pelmo::col;

namespace {

// The columns a clear box leaves empty, in the boxes' order.
constexpr const char* clearable[] = {"Distance_Or_Weight", "Sets", "Reps", "Heart_Rate", "Notes"};

} // namespace

// The date, the five clear boxes and the calories switch drive paste(); the date also drives the
// body-weight lookup through dateChanged.
PasteExercisesDialog::PasteExercisesDialog(DataModule& dm, grid::GridView* exView, QWidget* parent)
    : QDialog(parent), dm_(dm), exView_(exView) {
    setObjectName(QStringLiteral("FormExPaste"));
    setWindowTitle(QStringLiteral("Paste Exercise(s)"));

    dateEdit = new QDateEdit(this);
    dateEdit->setObjectName(QStringLiteral("cxDateEdit1"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit->setToolTip(QStringLiteral("Pick a new day to paste your exercise(s) into here"));
    dayLabel = pelmo::ui::newLabel(this, QStringLiteral("cxLabel1"));
    // Every date change reruns the Weights lookup for the new day, including the change that
    // showTodayWithLatestWeight makes.
    connect(dateEdit, &QDateEdit::dateChanged, this, guarded(this, &PasteExercisesDialog::showDayExercises));

    auto* clear = new QGroupBox(QStringLiteral("Clear the following fields before pasting:"), this);
    auto* clearLayout = new QGridLayout(clear);
    // Caption i belongs with column clearable[i]. paste() matches box and column by this shared
    // index, so both arrays must keep the same order and a length of five.
    const char* captions[] = {"Distance or Weight", "Sets", "Reps", "Heart Rate", "Notes"};
    for (int i = 0; i < 5; ++i) {
        clearBoxes_[i] = new QCheckBox(QString::fromLatin1(captions[i]), clear);
        clearBoxes_[i]->setObjectName(QStringLiteral("cxCheckBox%1").arg(i + 1));
        // Every box starts checked, so by default all five columns are left empty in the pasted
        // rows.
        clearBoxes_[i]->setChecked(true);
        clearLayout->addWidget(clearBoxes_[i], i, 0);
    }
    QPushButton* all =
        pelmo::ui::newButton(clear, QStringLiteral("cxButton3"), QStringLiteral("&Select All"));
    QPushButton* none =
        pelmo::ui::newButton(clear, QStringLiteral("cxButton4"), QStringLiteral("&Unselect All"));
    connect(all, &QPushButton::clicked, this, guarded(this, &PasteExercisesDialog::selectAll));
    connect(none, &QPushButton::clicked, this, guarded(this, &PasteExercisesDialog::unselectAll));
    clearLayout->addWidget(all, 0, 1);
    clearLayout->addWidget(none, 1, 1);

    caloriesCheck = new QCheckBox(QStringLiteral("Calculate Calories Burned"), this);
    caloriesCheck->setObjectName(QStringLiteral("cxCheckBox6"));
    caloriesCheck->setChecked(true);
    // clicked fires only on user toggles, not on setChecked, so the group's visibility follows the
    // box only when the user clicks it.
    connect(caloriesCheck, &QCheckBox::clicked, this,
            guarded(this, &PasteExercisesDialog::showCaloriesGroup));
    caloriesGroup_ = new QGroupBox(QStringLiteral("Calories Burned"), this);
    caloriesGroup_->setObjectName(QStringLiteral("cxGroupBox2"));
    weightSpin = new QDoubleSpinBox(caloriesGroup_);
    weightSpin->setObjectName(QStringLiteral("cxSpinEdit1"));
    // Zero is allowed here; pasteExercises refuses any weight below 1 when calories are to be
    // computed.
    weightSpin->setRange(0, 99999);
    weightSpin->setToolTip(QStringLiteral("Needed to recalculate the Calories Burned"));
    // Starts as lbs; showTodayWithLatestWeight sets lbs or kgs from the person's Preferred_Measure
    // each time the dialog is shown.
    weightUnitLabel = pelmo::ui::newLabel(caloriesGroup_, QStringLiteral("cxLabel3"), QStringLiteral("lbs"));
    weightFoundLabel = pelmo::ui::newLabel(caloriesGroup_, QStringLiteral("cxLabel2"));
    weightFoundLabel->setWordWrap(true);
    auto* calories = new QGridLayout(caloriesGroup_);
    calories->addWidget(new QLabel(QStringLiteral("Body Weight"), caloriesGroup_), 0, 0);
    calories->addWidget(weightSpin, 0, 1);
    calories->addWidget(weightUnitLabel, 0, 2);
    calories->addWidget(weightFoundLabel, 1, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = pelmo::ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&OK"));
    QPushButton* cancel = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancel);
    QPushButton* help = pelmo::ui::newButton(this, QStringLiteral("cxButton9"), QStringLiteral("&Help"));
    // OK goes through pasteExercises, which can keep the dialog open after an error message.
    connect(ok, &QPushButton::clicked, this, guarded(this, &PasteExercisesDialog::pasteExercises));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this,
            [] { pelmo::ui::HelpRouter::showTopic(QStringLiteral("PasteExercise")); });
    for (QPushButton* b : {ok, cancel, help})
        buttons->addWidget(b);

    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("Paste into"), this));
    date->addWidget(dateEdit);
    date->addWidget(dayLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(date);
    layout->addWidget(clear);
    layout->addWidget(caloriesCheck);
    layout->addWidget(caloriesGroup_);
    layout->addLayout(buttons);

    placement = new pelmo::ui::WindowState(this);
    placement->setStorePlacement(false);
    // Placement storing is off, so what is registered here is the five boxes' checked states, each
    // keyed by its object name plus .Checked, e.g. cxCheckBox1.Checked.
    for (QCheckBox* box : clearBoxes_)
        placement->addBool(
            box->objectName() + QStringLiteral(".Checked"), [box] { return box->isChecked(); },
            [box](bool on) { box->setChecked(on); });
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146ExPaste.ini")));
}

void PasteExercisesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A non-spontaneous show event comes from the program showing the dialog, not from the window
    // system, so the weight and date are reset each time the dialog is opened.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showTodayWithLatestWeight(); });
}

void PasteExercisesDialog::showTodayWithLatestWeight() {
    db::Table& weights = dm_.Weights;
    weights.first();
    // The first row's ActualWeight becomes the starting body weight; an empty table leaves the
    // spin box at its current value.
    if (!weights.isEmpty())
        weightSpin->setValue(weights.fieldByName(QStringLiteral("ActualWeight")).asFloat());
    weightUnitLabel->setText(dm_.PersonDB.fieldByName(QStringLiteral("Preferred_Measure")).asString() ==
                                     QLatin1String("English")
                                 ? QStringLiteral("lbs")
                                 : QStringLiteral("kgs"));
    // setDate on an unchanged date emits no dateChanged, so when the date is already today the
    // lookup is called directly; otherwise the signal runs it.
    const QDate today = QDate::currentDate();
    if (dateEdit->date() == today)
        showDayExercises();
    else
        dateEdit->setDate(today);
}

void PasteExercisesDialog::showDayExercises() {
    const QDate date = dateEdit->date();
    dayLabel->setText(Formats::date(date, QStringLiteral("ddd, mmm dd, yyyy")));
    const QString day = Formats::date(date, QStringLiteral("yyyy mmm dd"));
    db::Table& weights = dm_.Weights;
    bool found = false;
    {
        const db::ControlsGuard still(weights);
        // The scan stops at the first row whose date-time falls on the chosen day; only the date
        // part is compared, so a row at any time of that day matches.
        for (weights.first(); !weights.eof() && !found; weights.next())
            if (weights.fieldByName(col::Date).asDateTime().date() == date) {
                weightSpin->setValue(weights.fieldByName(QStringLiteral("ActualWeight")).asFloat());
                found = true;
            }
        // The cursor goes back to the first row after the scan, whether or not a row matched.
        weights.first();
    }
    // When no row matches, the spin box keeps its previous value and the red text says no entry
    // was found.
    QPalette palette = weightFoundLabel->palette();
    palette.setColor(QPalette::WindowText, found ? Qt::darkGreen : Qt::red);
    weightFoundLabel->setPalette(palette);
    weightFoundLabel->setText(found ? QStringLiteral("*Entry found for ") + day +
                                          QStringLiteral(" in Weight Table. Body Weight is correct.")
                                    : QStringLiteral("* NO Entry found for ") + day +
                                          QStringLiteral(" in Weight Table."));
}

void PasteExercisesDialog::selectAll() {
    for (QCheckBox* box : clearBoxes_)
        box->setChecked(true);
}

void PasteExercisesDialog::unselectAll() {
    for (QCheckBox* box : clearBoxes_)
        box->setChecked(false);
}

void PasteExercisesDialog::showCaloriesGroup() {
    caloriesGroup_->setVisible(caloriesCheck->isChecked());
}

// Returns false at the first buffer row lacking METS or DurationInMinutes, after one error for
// each of the two that is zero, so one row can produce two messages. Later rows go unchecked, and
// an empty buffer returns true.
bool PasteExercisesDialog::checkBuffer() {
    memdata::MemTable& buffer = dm_.dxExBuffer;
    for (buffer.first(); !buffer.eof(); buffer.next()) {
        const QString name = buffer.fieldByName(col::Exercise).asString();
        bool refused = false;
        if (buffer.fieldByName(col::METS).asFloat() == 0) {
            Dialogs::instance().error(
                QStringLiteral("This exercise: ") + name +
                QStringLiteral(" has no METS. Cannot calculate Calories Burned without it. "
                               "Please enter the METS for this exercise and try again."));
            refused = true;
        }
        if (buffer.fieldByName(QStringLiteral("DurationInMinutes")).asInteger() == 0) {
            Dialogs::instance().error(
                QStringLiteral("This exercise: \"") + name +
                QStringLiteral("\" has no \"Duration in Minutes\". Cannot calculate Calories "
                               "Burned without it. Please enter the Duration for this exercise "
                               "and try again."));
            refused = true;
        }
        if (refused) return false;
    }
    return true;
}

void PasteExercisesDialog::pasteExercises() {
    const bool calculate = caloriesCheck->isChecked();
    // A weight below 1, such as the spin box's 0 when Weights is empty, stops OK with the dialog
    // still open; without calories the weight is not checked.
    if (calculate && weightSpin->value() < 1) {
        Dialogs::instance().error(
            QStringLiteral("The value for body weight: ") + Formats::number(weightSpin->value(), "0.##") +
            QStringLiteral(" cannot be accurate.\rCannot calculate Calories Burned without an "
                           "accurate body weight. Try again."));
        return;
    }
    // The buffer is checked only when calories are computed, since only the calculation needs METS
    // and duration.
    if (calculate && !checkBuffer()) return;
    // paste() returns nothing, so accept() follows it even when it stopped at a row that was not
    // written.
    paste();
    accept();
}

void PasteExercisesDialog::paste() {
    const bool calculate = caloriesCheck->isChecked();
    const bool english =
        dm_.PersonDB.fieldByName(QStringLiteral("Preferred_Measure")).asString() == QLatin1String("English");
    // English users enter pounds, so the weight is converted to kilograms for metsCalories;
    // otherwise the value is taken as kilograms already.
    const double kilograms =
        english ? nutrition::poundsToKilograms(weightSpin->value()) : weightSpin->value();
    const QDate date = dateEdit->date();
    memdata::MemTable& buffer = dm_.dxExBuffer;
    db::Table& exercise = dm_.Exercise;
    // The exercise grid is held still for the whole loop and is released when the guard leaves
    // scope, including on an early return.
    const grid::UpdateGuard still(*exView_);
    for (buffer.first(); !buffer.eof(); buffer.next()) {
        // Null buffer fields are skipped, so the new row keeps whatever value insert() gave that
        // column.
        const auto copy = [&](const QString& column) {
            const db::Field& from = buffer.fieldByName(column);
            if (!from.isNull()) exercise.setValue(column, from.value());
        };
        exercise.insert();
        exercise.setValue(col::Date, date);
        // The buffer's time of day is moved onto the chosen date and built as UTC, e.g. 07:30 on
        // any day becomes 07:30 on the paste date. A null time is not set.
        if (const db::Field& time = buffer.fieldByName(col::Time); !time.isNull())
            exercise.setValue(col::Time, QDateTime(date, time.asDateTime().time(), Qt::UTC));
        for (const QString& column :
             {QString(col::Exercise), QString(col::METS), QStringLiteral("DurationInMinutes")})
            copy(column);
        // A checked box means its column is left empty, so only the columns of unchecked boxes are
        // copied; with only Notes unchecked, Notes is the only one of the five copied.
        for (int i = 0; i < 5; ++i)
            if (!clearBoxes_[i]->isChecked()) copy(QString::fromLatin1(clearable[i]));
        // With calculation off, Calories_Burned is not set at all.
        if (calculate)
            exercise.setValue(
                QStringLiteral("Calories_Burned"),
                nutrition::metsCalories(buffer.fieldByName(QStringLiteral("DurationInMinutes")).asFloat(),
                                        kilograms, buffer.fieldByName(col::METS).asFloat()));
        const pelmo::ui::RowFailure failure{
            QStringLiteral("ERROR: Could not post the changes to the Exercise table. Quitting now")};
        // A row that is not written ends the paste: rows written before it stay in Exercise and
        // later buffer rows are never inserted. Failing on the second of three rows leaves one
        // pasted.
        if (pelmo::ui::writeRowOrSay(exercise, {}, failure) != db::RowOutcome::Written) return;
    }
}
