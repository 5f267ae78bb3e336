#include "foods/select_person_favorites.h"

#include "common/meal_day_window.h"
#include "datamodule/datamodule.h"
#include "common/add_food.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

SelectPersonFavoritesDialog::SelectPersonFavoritesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSelPerFav"));
    setWindowTitle(QStringLiteral("Select Person for adding Favorites to"));

    Label1 = new QLabel(QStringLiteral("If you want to add a food to someone else's favorites database then "
                                       "select that person here."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Button1 = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("&Add"));
    Button2 = pelmo::ui::newButton(this, QStringLiteral("Button2"), QStringLiteral("&Cancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ComboBox1);
    layout->addLayout(buttons);

    connect(ComboBox1, &QComboBox::activated, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::ComboBox1Change));
    connect(Button1, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SelectPersonFavoritesDialog::Button2Click));

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146SelPFav.ini")));
}

void SelectPersonFavoritesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void SelectPersonFavoritesDialog::FormShow() {
    ComboBox1->clear();
    ComboBox1->addItems(pelmo::common::personNames(*DataModule2));
    ComboBox1->setEditText(DataModule2->PersonDB.fieldByName(pelmo::col::Person).asString());
}

void SelectPersonFavoritesDialog::ComboBox1Change() {
    try {
        DataModule2->PersonDB.locate(pelmo::col::Person, ComboBox1->currentText(),
                                     db::LocateOption::CaseInsensitive);
    } catch (const db::Error&) {
        // The chosen name is taken as typed when "&Add" is pressed; the add says when it is unknown.
    }
}

void SelectPersonFavoritesDialog::Button1Click() {
    FavPersonChosen = 1;
    FavAddPerson = ComboBox1->currentText();
    accept();
}

void SelectPersonFavoritesDialog::Button2Click() {
    reject();
}
