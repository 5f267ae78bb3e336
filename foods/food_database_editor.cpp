#include "foods/food_database_editor.h"

#include "datamodule/datamodule.h"
#include "foods/dv_food_editor.h"
#include "foods/dv_plan_editor.h"
#include "foods/food_database_window.h"
#include "foods/food_editor_pages.h"
#include "foods/food_query.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/grid/navigator.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;

namespace {

const QString GramsMissing = QStringLiteral(
    "You must enter the value for grams for this food into the \"Grams_g\" column.  \rWhy not weigh the food and "
    "put the gram weight in the Grams_g field now?\rOr perhaps the gram weight is on the label for the food you "
    "are editing...");

// The food name box takes what the food table's reports print in full.
constexpr int FoodNameLength = 76;

db::Query& canusda() {
    return DataModule2->canusda;
}

} // namespace

TFormFoodDBEdit::TFormFoodDBEdit(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormFoodDBEdit"));
    setWindowTitle(QStringLiteral("Add or Edit a Food in the Food Database"));
    db::DataSource* source = &DataModule2->canusda_DS;

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    ManageDailyValuesPlans1 = menu->addAction(QStringLiteral("&Manage % Daily Values Plans"));
    ManageDailyValuesPlans1->setObjectName(QStringLiteral("ManageDailyValuesPlans1"));
    connect(ManageDailyValuesPlans1, &QAction::triggered, this,
            pelmo::ui::guarded(this, &TFormFoodDBEdit::ManageDailyValuesPlans1Click));
    Exit1 = menu->addAction(QStringLiteral("E&xit"));
    connect(Exit1, &QAction::triggered, this, &QDialog::close);
    Exit1->setObjectName(QStringLiteral("Exit1"));

    Label1 = new QLabel(QStringLiteral("Current Food:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxDBLabel1 = new QLabel(this);
    cxDBLabel1->setObjectName(QStringLiteral("cxDBLabel1"));
    cxDBLabel1->setWordWrap(true);
    QFont bold = cxDBLabel1->font();
    bold.setBold(true);
    cxDBLabel1->setFont(bold);
    grid::FieldLink::bind(cxDBLabel1, source, QStringLiteral("Food"));
    Label2 = new QLabel(QStringLiteral("To add a new food, click on the '+' in the navigator bar. "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cxDBNavigator1 = new grid::Navigator(this);
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setDataSource(source);
    connect(cxDBNavigator1, &grid::Navigator::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
    cxButton1 = pelmo::ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));
    cxButton3 = pelmo::ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    cxButton2 = pelmo::ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Percent Daily Value Editor"),
                                     QStringLiteral("Don't have the nutrient amounts for this food? Only have % "
                                                    "Daily Values? Try this."));
    connect(cxButton2, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormFoodDBEdit::cxButton2Click));
    connect(cxButton1, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TFormFoodDBEdit::cxButton1Click));
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::close);

    auto* header = new QGridLayout;
    auto* food = new QHBoxLayout;
    food->addWidget(Label1);
    food->addWidget(cxDBLabel1, 1);
    header->addLayout(food, 0, 0, 1, 4);
    header->addWidget(Label2, 1, 0);
    header->addWidget(cxDBNavigator1, 2, 0);
    header->addWidget(cxButton2, 2, 1);
    header->addWidget(cxButton1, 2, 2);
    header->addWidget(cxButton3, 2, 3);
    header->setColumnStretch(0, 1);

    cxPageControl1 = new pelmo::foods::FoodEditorPages(source, FoodNameLength, this);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(header);
    layout->addWidget(cxPageControl1, 1);
    resize(980, 620);

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146fooddbEdit.ini")));
}

void TFormFoodDBEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void TFormFoodDBEdit::FormShow() {
    cxPageControl1->setCurrentIndex(0);
    cxPageControl1->foodName()->setFocus();
    cxPageControl1->setFoodGroups(pelmo::foods::readFoodGroups(DataModule2->FGroup_Lookup));
}

void TFormFoodDBEdit::done(int result) {
    pelmo::ui::runGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFormFoodDBEdit::FormClose() {
    db::Query& foods = canusda();
    if (!foods.editing()) return;
    if (!Dialogs::instance().yesNo(QStringLiteral("The canusda Food Database table has changes that are "
                                                  "uncomitted. Do you want to save those changes?"))) {
        foods.cancel();
        return;
    }
    try {
        foods.post();
    } catch (const db::Error&) {
        // The data module has said why; what could not be saved is given up.
        if (foods.editing()) foods.cancel();
    }
}

void TFormFoodDBEdit::cxButton2Click() {
    db::Query& foods = canusda();
    if (foods.editing()) {
        if (Dialogs::instance().yesNo(QStringLiteral(
                "The canusda Food Database table has changes that are uncomitted. \rDo you want to save those "
                "changes before opening the Percent Daily Value Food Editor?"))) {
            try {
                foods.post();
            } catch (const db::Error&) {
                if (foods.editing()) foods.cancel();
            }
        } else {
            foods.cancel();
        }
    }
    if (foods.fieldByName(QStringLiteral("Grams_g")).isNull()) {
        Dialogs::instance().information(GramsMissing);
        return;
    }
    if (dvEditor) return;
    TFormDVEdit editor(this);
    dvEditor = &editor;
    editor.FoodSource = QStringLiteral("fooddb");
    pelmo::ui::execAbove(editor, this);
    dvEditor = nullptr;
}

void TFormFoodDBEdit::ManageDailyValuesPlans1Click() {
    pelmo::foods::manageDailyValuePlans(this, plansEditor);
}

void TFormFoodDBEdit::cxButton1Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("thefooddbeditor"));
}

namespace pelmo::foods {

void editFoodDatabase(TForm3& owner) {
    TFormFoodDBEdit editor(&owner);
    pelmo::ui::execAbove(editor, &owner);
}

} // namespace pelmo::foods
