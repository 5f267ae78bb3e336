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

NewDayOutcome addPersonDay(TDataModule2& data, const QString& person, const QDate& day,
                           const QString& description) {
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
    for (days.first(); !days.eof(); days.next()) {
        if (dayField.asDate() == day) {
            ui::Dialogs::instance().information(
                QStringLiteral("There is already a date stored in the database for that person."));
            return NewDayOutcome::DayExists;
        }
    }
    days.insert();
    days.fieldByName(col::Person).setValue(data.PersonDB.fieldByName(col::Person).value());
    days.fieldByName(col::Day).setValue(day);
    days.fieldByName(col::Description).setValue(description);
    const ui::RowFailure failure{QStringLiteral("Could not add a new record to the PersonDay table")};
    if (ui::writeRowOrSay(days, {}, failure) != db::RowOutcome::Written) return NewDayOutcome::PostFailed;
    return NewDayOutcome::Added;
}

void CreateNewDay(TDataModule2& data, QWidget* parent) {
    {
        AddPersonDayDialog window(data, parent);
        window.exec();
    }
    events::Dototals(data);
}

} // namespace pelmo::app

namespace {

QString personName(TDataModule2& data) {
    return data.PersonDB.fieldByName(pelmo::col::Person).asString();
}

} // namespace

AddPersonDayDialog::AddPersonDayDialog(TDataModule2& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form9AddPD"));
    setWindowTitle(QStringLiteral("Create a New Person/Day"));

    QLabel* personCaption = pelmo::ui::newLabel(this, "Label1", QStringLiteral("Selected Person:"));
    DBText1 = pelmo::ui::newLabel(this, "DBText1");
    QLabel* dateCaption = pelmo::ui::newLabel(this, "Label2", QStringLiteral("Selected Date:"));
    chosenDate_ = pelmo::ui::newLabel(this, "Label3");
    QLabel* personPrompt = pelmo::ui::newLabel(this, "Label5", QStringLiteral("Pick a Person"));
    QLabel* datePrompt = pelmo::ui::newLabel(this, "Label6", QStringLiteral("Pick a Date "));
    dateFormat_ = pelmo::ui::newLabel(this, "Label4", QStringLiteral("yyyy-mm-dd"));
    QLabel* descriptionCaption = pelmo::ui::newLabel(
        this, "Label7", QStringLiteral("Enter an optional description for your new day here:"));

    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setEditable(true);
    cxComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxComboBox1->setToolTip(QStringLiteral("Pick a person here"));
    cxComboBox1->lineEdit()->setMaxLength(30);
    personPrompt->setBuddy(cxComboBox1);

    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setCalendarPopup(true);
    datePrompt->setBuddy(cxDateEdit1);

    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setMaxLength(50);
    descriptionCaption->setBuddy(cxTextEdit1);

    addDayButton = pelmo::ui::newButton(this, "cxButton1", QStringLiteral("&Add This Person/Day"),
                                     QStringLiteral("Add a new blank day for the Person you picked"));
    cancelButton = pelmo::ui::newButton(this, "cxButton3", QStringLiteral("&Cancel"));
    helpButton = pelmo::ui::newButton(this, "cxButton2", QStringLiteral("&Help"));

    auto* grid = new QGridLayout;
    grid->addWidget(personCaption, 0, 0);
    grid->addWidget(dateCaption, 0, 1);
    grid->addWidget(DBText1, 1, 0);
    grid->addWidget(chosenDate_, 1, 1);
    grid->addWidget(personPrompt, 2, 0);
    grid->addWidget(datePrompt, 2, 1);
    grid->addWidget(cxComboBox1, 3, 0);
    grid->addWidget(cxDateEdit1, 3, 1);
    grid->addWidget(dateFormat_, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addDayButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(descriptionCaption);
    layout->addWidget(cxTextEdit1);
    layout->addLayout(buttons);

    connect(addDayButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::addChosenDay));
    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::cancelNewDay));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::showHelp));
    connect(cxComboBox1, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::cxComboBox1PropertiesEditValueChanged));
    connect(cxComboBox1->lineEdit(), &QLineEdit::editingFinished, this,
            pelmo::ui::guarded(this, &AddPersonDayDialog::cxComboBox1PropertiesEditValueChanged));
    connect(cxDateEdit1, &QDateEdit::dateChanged, this,
            &AddPersonDayDialog::cxDateEdit1PropertiesEditValueChanged);
    cxComboBox1->lineEdit()->installEventFilter(this);
    cxDateEdit1->installEventFilter(this);

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146newDay.ini")));
}

void AddPersonDayDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

bool AddPersonDayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == cxComboBox1->lineEdit()) cxComboBox1Exit();
        if (watched == cxDateEdit1) cxDateEdit1Exit();
    }
    return QDialog::eventFilter(watched, event);
}

void AddPersonDayDialog::FormShow() {
    data_.SuppressTotals = 1;
    const QStringList people = pelmo::common::personNames(data_);
    cxComboBox1->clear();
    cxComboBox1->addItems(people);
    DBText1->setText(personName(data_));
    cxComboBox1->setEditText(personName(data_));
    shownPerson_ = personName(data_);
    cxTextEdit1->clear();
    cxDateEdit1->setDate(QDate::currentDate());
    cxDateEdit1PropertiesEditValueChanged();
    dateFormat_->setText(QLocale().dateFormat(QLocale::ShortFormat));
    cxDateEdit1->setFocus();
}

void AddPersonDayDialog::cxComboBox1PropertiesEditValueChanged() {
    const QString name = cxComboBox1->currentText();
    if (name.isEmpty() || name == shownPerson_) return;
    shownPerson_ = name;
    pelmo::common::pickPerson(name);
    DBText1->setText(personName(data_));
}

void AddPersonDayDialog::cxDateEdit1PropertiesEditValueChanged() {
    chosenDate_->setText(pelmo::ui::Formats::date(cxDateEdit1->date(), QStringLiteral("ddd, mmm dd, yyyy")));
}

void AddPersonDayDialog::cxComboBox1Exit() {
    if (cxComboBox1->currentText().isEmpty()) {
        cxComboBox1->setEditText(personName(data_));
        shownPerson_ = personName(data_);
    }
}

void AddPersonDayDialog::cxDateEdit1Exit() {
    if (!cxDateEdit1->date().isValid()) cxDateEdit1->setDate(QDate::currentDate());
}

void AddPersonDayDialog::addChosenDay() {
    const auto outcome =
        pelmo::app::addPersonDay(data_, cxComboBox1->currentText(), cxDateEdit1->date(), cxTextEdit1->text());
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
    QDialog::done(result);
    FormClose();
}

void AddPersonDayDialog::FormClose() {
    data_.SuppressTotals = 0;
    pelmo::common::checkVisibility();
}
