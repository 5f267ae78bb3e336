/*
 * Adds one empty meal day for a person and date, either directly through addPersonDay or through a
 * dialog whose add button calls it. The dialog holds the totals engine idle from the time
 * prepareToShow runs until done() closes it by any path. CreateNewDay rebuilds the day totals only
 * after the dialog is gone. Picking a name in the dialog makes that person current in the main
 * window at once through PickPerson, so the add works on the row the data module then holds.
 */
#include "app/add_person_day.h"

#include "common/meal_day_window.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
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

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pelmo::app {

NewDayOutcome addPersonDay(DataModule& data, const QString& person, const QDate& day,
                           const QString& description) {
    // The match ignores case. On success PersonDB's current row becomes that person, which the
    // master link and the name copy below rely on.
    if (!data.PersonDB.locate(col::Person, person, db::LocateOption::CaseInsensitive)) {
        ui::Dialogs::instance().information(QStringLiteral(
            "Could not locate this person in the person database. \rIf you want to create a day for someone "
            "new, please add them\rto the people database first."));
        return NewDayOutcome::NoSuchPerson;
    }
    const events::SuppressTotalsGuard idle(data);
    db::DataSet& days = data.PersonDay;
    db::ControlsGuard still(days);
    // The master link keeps PersonDay on this person's days, whatever case the name was typed in.
    const db::Field& dayField = days.fieldByName(col::Day);
    // The first row with the same date stops the add. A scan that finds none leaves the cursor at
    // the end before the insert.
    for (days.first(); !days.eof(); days.next()) {
        if (dayField.asDate() == day) {
            ui::Dialogs::instance().information(
                QStringLiteral("There is already a date stored in the database for that person."));
            return NewDayOutcome::DayExists;
        }
    }
    days.insert();
    // The name is copied from PersonDB, not from the argument, so a name typed in another case is
    // saved in PersonDB's spelling.
    days.fieldByName(col::Person).setValue(data.PersonDB.fieldByName(col::Person).value());
    days.fieldByName(col::Day).setValue(day);
    days.fieldByName(col::Description).setValue(description);
    const ui::RowFailure failure{QStringLiteral("Could not add a new record to the PersonDay table")};
    // Only Written counts as added. Any other outcome has already been reported with the message
    // above.
    if (ui::writeRowOrSay(days, {}, failure) != db::RowOutcome::Written) return NewDayOutcome::PostFailed;
    return NewDayOutcome::Added;
}

void CreateNewDay(DataModule& data, pelmo::common::MealDayHost& mainWindow, QWidget* parent) {
    {
        // The block ends the dialog's life before the totals rebuild. By then its done() has set
        // SuppressTotals back to 0.
        AddPersonDayDialog window(data, mainWindow, parent);
        window.exec();
    }
    events::Dototals(data);
}

} // namespace pelmo::app

namespace {

QString personName(DataModule& data) {
    return data.PersonDB.fieldByName(pelmo::col::Person).asString();
}

} // namespace

AddPersonDayDialog::AddPersonDayDialog(DataModule& data, pelmo::common::MealDayHost& mainWindow,
                                       QWidget* parent)
    : QDialog(parent), data_(data), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form9AddPD"));
    setWindowTitle(QStringLiteral("Create a New Person/Day"));

    QLabel* personCaption = pelmo::ui::newLabel(this, "Label1", QStringLiteral("Selected Person:"));
    currentPersonLabel = pelmo::ui::newLabel(this, "DBText1");
    QLabel* dateCaption = pelmo::ui::newLabel(this, "Label2", QStringLiteral("Selected Date:"));
    chosenDate_ = pelmo::ui::newLabel(this, "Label3");
    QLabel* personPrompt = pelmo::ui::newLabel(this, "Label5", QStringLiteral("Pick a Person"));
    QLabel* datePrompt = pelmo::ui::newLabel(this, "Label6", QStringLiteral("Pick a Date "));
    dateFormat_ = pelmo::ui::newLabel(this, "Label4", QStringLiteral("yyyy-mm-dd"));
    QLabel* descriptionCaption = pelmo::ui::newLabel(
        this, "Label7", QStringLiteral("Enter an optional description for your new day here:"));

    personBox = new QComboBox(this);
    personBox->setObjectName(QStringLiteral("cxComboBox1"));
    // The box is editable so a name can be typed, but typed names never join the list, which
    // prepareToShow fills from the person table.
    personBox->setEditable(true);
    personBox->setInsertPolicy(QComboBox::NoInsert);
    personBox->setToolTip(QStringLiteral("Pick a person here"));
    personBox->lineEdit()->setMaxLength(30);
    personPrompt->setBuddy(personBox);

    dateEdit = new QDateEdit(this);
    dateEdit->setObjectName(QStringLiteral("cxDateEdit1"));
    dateEdit->setCalendarPopup(true);
    datePrompt->setBuddy(dateEdit);

    descriptionEdit = new QLineEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("cxTextEdit1"));
    descriptionEdit->setMaxLength(50);
    descriptionCaption->setBuddy(descriptionEdit);

    addDayButton = pelmo::ui::newButton(this, "cxButton1", QStringLiteral("&Add This Person/Day"),
                                     QStringLiteral("Add a new blank day for the Person you picked"));
    cancelButton = pelmo::ui::newButton(this, "cxButton3", QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);
    helpButton = pelmo::ui::newButton(this, "cxButton2", QStringLiteral("&Help"));

    auto* grid = new QGridLayout;
    grid->addWidget(personCaption, 0, 0);
    grid->addWidget(dateCaption, 0, 1);
    grid->addWidget(currentPersonLabel, 1, 0);
    grid->addWidget(chosenDate_, 1, 1);
    grid->addWidget(personPrompt, 2, 0);
    grid->addWidget(datePrompt, 2, 1);
    grid->addWidget(personBox, 3, 0);
    grid->addWidget(dateEdit, 3, 1);
    grid->addWidget(dateFormat_, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addDayButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(descriptionCaption);
    layout->addWidget(descriptionEdit);
    layout->addLayout(buttons);

    connect(addDayButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::addChosenDay));
    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::cancelNewDay));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::showHelp));
    connect(personBox, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::personChosen));
    // Picking from the list and finishing a typed name both reach personChosen, so one pick can
    // call it twice. shownPerson_ turns the second call into a no-op.
    connect(personBox->lineEdit(), &QLineEdit::editingFinished, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::personChosen));
    connect(dateEdit, &QDateEdit::dateChanged, this, &AddPersonDayDialog::dateChosen);
    // Focus leaving either editor is caught in eventFilter, to restore an emptied person or an
    // invalid date.
    personBox->lineEdit()->installEventFilter(this);
    dateEdit->installEventFilter(this);

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146newDay.ini")));
}

void AddPersonDayDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program asks for, such as exec(), refills the dialog. A spontaneous show
    // from the window system keeps what was entered.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

bool AddPersonDayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == personBox->lineEdit()) personBoxLeft();
        if (watched == dateEdit) dateEditLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void AddPersonDayDialog::prepareToShow() {
    // SuppressTotals is set here and cleared in finishClosing, so the totals stay idle while the
    // dialog is open.
    data_.SuppressTotals = 1;
    const QStringList people = pelmo::common::personNames(data_);
    personBox->clear();
    personBox->addItems(people);
    currentPersonLabel->setText(personName(data_));
    personBox->setEditText(personName(data_));
    shownPerson_ = personName(data_);
    descriptionEdit->clear();
    dateEdit->setDate(QDate::currentDate());
    // This is called directly because setDate emits dateChanged only when the date differs, and it
    // does not when the edit already held today.
    dateChosen();
    dateFormat_->setText(QLocale().dateFormat(QLocale::ShortFormat));
    dateEdit->setFocus();
}

void AddPersonDayDialog::personChosen() {
    const QString name = personBox->currentText();
    if (name.isEmpty() || name == shownPerson_) return;
    shownPerson_ = name;
    // The main window locates the name, ignoring case. The label then reads PersonDB's current
    // row, whatever the pick did to it.
    mainWindow_.PickPerson(name);
    currentPersonLabel->setText(personName(data_));
}

void AddPersonDayDialog::dateChosen() {
    chosenDate_->setText(pelmo::ui::Formats::date(dateEdit->date(), QStringLiteral("ddd, mmm dd, yyyy")));
}

void AddPersonDayDialog::personBoxLeft() {
    // An emptied box falls back to the current person instead of staying blank.
    if (personBox->currentText().isEmpty()) {
        personBox->setEditText(personName(data_));
        shownPerson_ = personName(data_);
    }
}

void AddPersonDayDialog::dateEditLeft() {
    if (!dateEdit->date().isValid()) dateEdit->setDate(QDate::currentDate());
}

void AddPersonDayDialog::addChosenDay() {
    // The person comes from the box text as it stands, so a typed name that was never picked is
    // still looked up.
    const auto outcome =
        pelmo::app::addPersonDay(data_, personBox->currentText(), dateEdit->date(), descriptionEdit->text());
    // The dialog closes once the row is added or the write has failed. For an unknown person or an
    // existing date it stays open so the choice can be changed.
    if (outcome == pelmo::app::NewDayOutcome::Added || outcome == pelmo::app::NewDayOutcome::PostFailed)
        accept();
}

void AddPersonDayDialog::cancelNewDay() {
    reject();
}

void AddPersonDayDialog::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("AddingaNewDay"));
}

void AddPersonDayDialog::done(int result) {
    // accept(), reject() and closing the window all end here, so finishClosing runs after the base
    // class has closed the dialog on every way out.
    QDialog::done(result);
    finishClosing();
}

void AddPersonDayDialog::finishClosing() {
    data_.SuppressTotals = 0;
    // The main window can now show its day parts, since the person may have a day.
    mainWindow_.CheckVisibility();
}
