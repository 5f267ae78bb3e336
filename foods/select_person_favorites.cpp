/*
 * A modal picker for whose favorites a food is added to. Its editable combo box is refilled with
 * every person's name on each programmatic show, and the current person's name is set as its edit
 * text. Choosing a list item tries to move the people table to that name. "&Add" keeps the box's
 * text in chosenPerson_ and accepts; "&Cancel" rejects and leaves chosenPerson_ empty. Each
 * handler is connected through pelmo::ui::guarded, and the window's placement is kept in its own
 * ini file by a WindowState.
 */
#include "foods/select_person_favorites.h"

#include "common/meal_day_window.h"
#include "datamodule/datamodule.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

SelectPersonFavoritesDialog::SelectPersonFavoritesDialog(DataModule& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("FormSelPerFav"));
    setWindowTitle(QStringLiteral("Select Person for adding Favorites to"));

    personCaption =
        new QLabel(QStringLiteral("If you want to add a food to someone else's favorites database then "
                                  "select that person here."),
                   this);
    personCaption->setObjectName(QStringLiteral("Label1"));
    personCaption->setWordWrap(true);
    personBox = new QComboBox(this);
    personBox->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so a name can be typed rather than picked. NoInsert stops Enter from adding typed
    // text as a new item, so the list only ever holds names from personNames.
    personBox->setEditable(true);
    personBox->setInsertPolicy(QComboBox::NoInsert);
    addButton = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("&Add"));
    cancelButton = pelmo::ui::newButton(this, QStringLiteral("Button2"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(personCaption);
    layout->addWidget(personBox);
    layout->addLayout(buttons);

    connect(personBox, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::pickPerson));
    connect(addButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::addForPerson));
    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::cancelPick));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146SelPFav.ini")));
}

void SelectPersonFavoritesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Refilling only on programmatic shows keeps what the user typed while the dialog
    // stays open.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { fillPersonList(); });
}

void SelectPersonFavoritesDialog::fillPersonList() {
    personBox->clear();
    personBox->addItems(pelmo::common::personNames(data_));
    // This runs after addItems because filling an empty box makes its first item current. Setting
    // the edit text afterwards shows the people table's current person instead, as in the test:
    // items "Ann", "Bob" with "Ann" shown.
    personBox->setEditText(data_.PersonDB.fieldByName(pelmo::col::Person).asString());
}

void SelectPersonFavoritesDialog::pickPerson() {
    try {
        // A case-insensitive match, so typing "bob" and picking it still finds the row stored as
        // "Bob".
        data_.PersonDB.locate(pelmo::col::Person, personBox->currentText(),
                              db::LocateOption::CaseInsensitive);
    } catch (const db::Error&) {
        // The chosen name is taken as typed when "&Add" is pressed; the add says when it is unknown.
    }
}

void SelectPersonFavoritesDialog::addForPerson() {
    // This is the raw text, in the case it was typed ("BOB" stays "BOB"). Whether that person
    // exists is checked by whoever reads chosenPerson().
    chosenPerson_ = personBox->currentText();
    accept();
}

void SelectPersonFavoritesDialog::cancelPick() {
    reject();
}
