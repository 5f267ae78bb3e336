#include "recipes/shopping_list_window.h"

#include "common/main_window_host.h"
#include "common/meal_day_window.h"
#include "common/pending_edit.h"
#include "common/report_starter.h"
#include "common/shoplist_merge.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "nutrition/units.h"
#include "platform/db/error.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "recipes/change_amount_of_list_row.h"
#include "recipes/scale_servings.h"
#include "recipes/shopping_list_commands.h"
#include "schema/columns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::newButton;
using pelmo::ui::newLabel;
namespace col = pelmo::col;

namespace {

const grid::GridFiles GridFiles{QStringLiteral("ShopView146.ini"), QStringLiteral("styles/ShopStyle.ini")};

const QString NoGramsToConvert = QStringLiteral(
    "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a positive value for "
    "gram weight (Grams g)\rWithout a gram weight for the food, you cannot convert measures.\rEvery food item "
    "has a gram weight. You should delete foods with no \rgram weight in all of your meals, put the gram weight "
    "in the Favorites' food item \ror the Food Database's food item and then re-add those foods items to your "
    "meals and shopping list.");

bool nullOrZero(const db::Field& field) {
    return field.isNull() || field.asFloat() == 0;
}

// The built-in look: light yellow headers.
grid::StyleSheet shopStyle() {
    grid::StyleSheet sheet(grid::ViewKind::Banded, QStringLiteral("ShopStyle"));
    grid::Style header;
    header.color = grid::fromQColor(QColor(0xFF, 0xFF, 0xC0));
    header.textColor = grid::fromQColor(Qt::black);
    sheet.setStyle(QStringLiteral("Header"), header);
    sheet.setStyle(QStringLiteral("BandHeader"), header);
    return sheet;
}

} // namespace

ShoppingListWindow::ShoppingListWindow(TDataModule2& data, ShoppingListServices services, QWidget* parent)
    : QDialog(parent), data_(data), services_(std::move(services)) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Shopping List"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 620);
    build();
    buildMenus();

    // FormCreate
    FormStorage1 = new pelmo::ui::WindowState(this);
    FormStorage1->addGradient(EsGradient1);
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146shoplist.ini")));
    SaveShopLayout = 1;
    grid::loadGridFiles(*ShopView, GridFiles);
}

ShoppingListWindow::~ShoppingListWindow() = default;

void ShoppingListWindow::build() {
    EsGradient1 = new pelmo::ui::GradientPanel(this);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    EsGradient1->setFromColor(Qt::black);
    EsGradient1->setToColor(QColor(0, 255, 255));
    EsGradient1->setToolTip(QStringLiteral("Double-Click on the gradient to pick different colors"));
    connect(EsGradient1, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::EsGradient1DblClick));

    ComboBox1 = new QComboBox(EsGradient1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    ComboBox1->setToolTip(
        QStringLiteral("Select a person or type of list here. Their shopping list will appear below."));
    Button3 = newButton(EsGradient1, QStringLiteral("Button3"), QStringLiteral("&Add meal items to list"),
                        Dialogs::displayText(QStringLiteral(
                            "Add all foods in all meals for this person to the Shopping List\r\n( or, if  \"Use "
                            "this date range\" is selected, from the dates within the range.)")));
    // The two passes "&Add meal items to list" runs.
    Button1 = newButton(EsGradient1, QStringLiteral("Button1"), QStringLiteral("Create &List"));
    Button5 = newButton(EsGradient1, QStringLiteral("Button5"), QStringLiteral("Create Combined "));
    Button1->hide();
    Button5->hide();

    auto* range = new QGroupBox(QStringLiteral("Date Range Selector (pick foods from the days in this range)"),
                                EsGradient1);
    range->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Use this Date Range"), range);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(Dialogs::displayText(
        QStringLiteral("Checking this box enables the date range picker. You can add foods \r\nto the shopping "
                       "list from the date range that you pick.")));
    auto dateEdit = [range](const char* name) {
        auto* edit = new QDateEdit(range);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        return edit;
    };
    cxDateEdit1 = dateEdit("cxDateEdit1");
    cxDateEdit2 = dateEdit("cxDateEdit2");
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(CheckBox1);
    rangeLayout->addWidget(newLabel(range, "Label2", QStringLiteral("From")));
    rangeLayout->addWidget(cxDateEdit1);
    rangeLayout->addWidget(newLabel(range, "Label3", QStringLiteral("To")));
    rangeLayout->addWidget(cxDateEdit2);

    auto* header = new QHBoxLayout(EsGradient1);
    auto* picker = new QVBoxLayout;
    picker->addWidget(ComboBox1);
    picker->addWidget(Button3);
    header->addLayout(picker);
    header->addWidget(range);
    header->addStretch();
    header->addWidget(Button1);
    header->addWidget(Button5);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    CheckListBox1 = new QListWidget(Splitter1);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto* cxGrid1 = new QWidget(Splitter1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    ShopView = new grid::GridView(grid::ViewKind::Banded, cxGrid1);
    ShopView->setObjectName(QStringLiteral("ShopView"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(ShopView);
    Splitter1->addWidget(CheckListBox1);
    Splitter1->addWidget(cxGrid1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({180, 700});

    db::Table& shopList = data_.ShopList;
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < shopList.fieldCount(); ++i) {
        grid::GridColumn c = grid::GridColumn::forField(shopList.field(i));
        if (c.name == col::Food) {
            c.width = 300;
        } else if (c.name == col::Person) {
            c.width = 120;
            c.visible = false; // shown for "All Lists"
        } else if (c.name == col::PersonKey || c.name.compare(QLatin1String("AutoInc_Key"), Qt::CaseInsensitive) == 0) {
            c.visible = false;
            c.chooserAllowed = false;
        } else {
            c.band = 1;
            c.width = c.name == col::Notes ? 200 : 90;
        }
        columns.push_back(std::move(c));
    }
    ShopView->setColumns(std::move(columns));
    ShopView->setBands({{QString(), true}, {QString()}});
    ShopView->setBandHeadersVisible(false);
    ShopView->setMultiSelect(true);
    ShopView->setCaseInsensitive(true);
    ShopView->setNavigatorVisible(true);
    ShopView->setGridStyleSheet(shopStyle());
    ShopView->setDataSource(&data_.ShopList_DS);
    ShopView->setDesignDefaults();
    connect(ShopView, &grid::GridView::cellDoubleClicked, this, pelmo::ui::guarded([this] { ChangeAmount1Click(); }));
    connect(ShopView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { PopupMenu2Popup(); });
        PopupMenu2->popup(at);
    });
    connect(ShopView, &grid::GridView::error, this, [](const QString& message) { Dialogs::instance().error(message); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(EsGradient1);
    layout->addWidget(Splitter1, 1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, pelmo::ui::guarded([this] { ComboBox1Change(); }));
    connect(CheckBox1, &QCheckBox::toggled, this, pelmo::ui::guarded([this] { CheckBox1Click(); }));
    connect(Button3, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::Button3Click));
    connect(Button1, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::Button1Click));
    connect(Button5, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::Button5Click));
}

void ShoppingListWindow::buildMenus() {
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    auto run = [this](void (ShoppingListWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    layout()->setMenuBar(bar);
    pelmo::ui::addEntries(
        this, bar,
        {subMenu(QStringLiteral("File1"), QStringLiteral("&File"),
                 {command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); })}),
         subMenu(QStringLiteral("Reports1"), QStringLiteral("&Reports"),
                 {command(QStringLiteral("Print1"), QStringLiteral("&Reporting Module"),
                          run(&ShoppingListWindow::Print1Click)),
                  command(QStringLiteral("ShoppingListCurrent1"), QStringLiteral("Shopping List (Current)"),
                          run(&ShoppingListWindow::ShoppingListCurrent1Click)),
                  command(QStringLiteral("ShoppingListsAll1"), QStringLiteral("Shopping Lists (All)"),
                          run(&ShoppingListWindow::ShoppingListsAll1Click))}),
         command(QStringLiteral("Help1"), QStringLiteral("&Help"), run(&ShoppingListWindow::Help1Click)),
         command(QStringLiteral("Exit2"), QStringLiteral("E&xit"), [this] { close(); })});

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    pelmo::ui::addEntries(
        this, PopupMenu2,
        {command(QStringLiteral("ChangeAmount1"), QStringLiteral("Change Amount"),
                 run(&ShoppingListWindow::ChangeAmount1Click)),
         command(QStringLiteral("ConvertMeasureEnglishorMetric1"),
                 QStringLiteral("Convert Measure (English or Metric)"),
                 run(&ShoppingListWindow::ConvertMeasureEnglishorMetric1Click),
                 &ConvertMeasureEnglishorMetric1),
         separator(),
         command(QStringLiteral("ExpandAllRows1"), QStringLiteral("Expand All Rows"),
                 run(&ShoppingListWindow::ExpandAllRows1Click), &ExpandAllRows1),
         command(QStringLiteral("CollapseAllRows1"), QStringLiteral("Collapse All Rows"),
                 run(&ShoppingListWindow::CollapseAllRows1Click), &CollapseAllRows1),
         separator(&ExpandSeparator),
         command(QStringLiteral("Retrieveallingredientsfromthisrecipe2"),
                 QStringLiteral("Retrieve all ingredients from this recipe"),
                 run(&ShoppingListWindow::Retrieveallingredientsfromthisrecipe2Click),
                 &Retrieveallingredientsfromthisrecipe2),
         command(QStringLiteral("RetrieveScaledingredientsfromrecipe2"),
                 QStringLiteral("Retrieve Scaled ingredients from recipe"),
                 run(&ShoppingListWindow::RetrieveScaledingredientsfromrecipe2Click),
                 &RetrieveScaledingredientsfromrecipe2),
         separator(),
         command(QStringLiteral("SelectAll2"), QStringLiteral("Select All"),
                 run(&ShoppingListWindow::SelectAll2Click)),
         command(QStringLiteral("DeleteSelected1"), QStringLiteral("Delete Selected"),
                 run(&ShoppingListWindow::DeleteSelected1Click)),
         command(QStringLiteral("DeleteAll1"), QStringLiteral("Delete All"),
                 run(&ShoppingListWindow::DeleteAll1Click)),
         separator(),
         command(QStringLiteral("SavetoExcelHTMLXML1"), QStringLiteral("Save to Excel, HTML, XML..."),
                 run(&ShoppingListWindow::SavetoExcelHTMLXML1Click)),
         separator(),
         command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                 run(&ShoppingListWindow::StyleEditor1Click)),
         command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                 run(&ShoppingListWindow::ResetGrid1Click))});
    ConvertMeasureEnglishorMetric1->setEnabled(bool(services_.convertMeasure));
}

// ---- Showing and picking a list ------------------------------------------------------------------

void ShoppingListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous() && !closing_) pelmo::ui::runGuarded([this] { FormShow(); });
}

void ShoppingListWindow::FormShow() {
    CheckListBox1->clear();
    CheckListBox1->hide();
    QStringList people;
    {
        db::Table& persons = data_.PersonDB;
        const db::BookmarkGuard back(persons);
        const db::ControlsGuard still(persons);
        for (persons.first(); !persons.eof(); persons.next())
            people << persons.fieldByName(col::Person).asString();
    }
    for (const QString& person : people) {
        auto* item = new QListWidgetItem(person, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QStringList entries = people;
    entries << pelmo::recipes::AllLists << pelmo::shoplist::CombinedList;
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString picked;
    if (data_.PersonDay.active() && !data_.PersonDay.isEmpty())
        picked = data_.PersonDay.fieldByName(col::Person).asString();
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems(entries);
        const int at = ComboBox1->findText(picked);
        ComboBox1->setCurrentIndex(at >= 0 ? at : 0);
    }
    data_.ShopList.cancelRange();
    showList(listName());

    const QDateTime now = QDateTime::currentDateTime();
    cxDateEdit2->setDate(now.date());
    cxDateEdit1->setDate(now.addDays(-7).date());
}

QString ShoppingListWindow::listName() const {
    return ComboBox1->currentText();
}

void ShoppingListWindow::showList(const QString& list) {
    shown_ = data_.windows.shoppingList.show(list);
    db::Table& shopList = data_.ShopList;
    const bool all = list == pelmo::recipes::AllLists;
    if (all) {
        const db::ControlsGuard still(shopList);
        shopList.cancelRange();
        shopList.first();
    } else {
        shopList.setRange({list});
    }
    ShopView->setColumnVisible(QString(col::Person), all);
    const bool combined = list == pelmo::shoplist::CombinedList;
    CheckListBox1->setVisible(combined);
}

void ShoppingListWindow::ComboBox1Change() {
    const QString list = listName();
    showList(list);
    if (list == pelmo::recipes::AllLists || list == pelmo::shoplist::CombinedList) return;
    // The main window follows the list's person.
    pelmo::common::pickPerson(list);
}

void ShoppingListWindow::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    cxDateEdit1->setEnabled(on);
    cxDateEdit2->setEnabled(on);
}

// ---- Meal items ------------------------------------------------------------------------------------

pelmo::recipes::MealDays ShoppingListWindow::mealDays() const {
    return {CheckBox1->isChecked(), cxDateEdit1->date(), cxDateEdit2->date()};
}

QStringList ShoppingListWindow::checkedPeople() const {
    QStringList people;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) people << CheckListBox1->item(i)->text();
    return people;
}

void ShoppingListWindow::Button3Click() {
    // The list's controls are held by the pass and come back before it says it is done.
    pelmo::recipes::addMealItems(data_, listName(), checkedPeople(), mealDays());
}

void ShoppingListWindow::Button1Click() {
    const grid::UpdateGuard still(*ShopView);
    pelmo::shoplist::MergePass pass(data_.ShopList);
    pelmo::recipes::addMealFoods(data_, pass, listName(), listName(), mealDays());
    pass.finish();
}

void ShoppingListWindow::Button5Click() {
    const grid::UpdateGuard still(*ShopView);
    pelmo::shoplist::MergePass pass(data_.ShopList);
    for (const QString& person : checkedPeople())
        pelmo::recipes::addMealFoods(data_, pass, listName(), person, mealDays());
    pass.finish();
}

// ---- Recipes in the list ---------------------------------------------------------------------------

void ShoppingListWindow::Retrieveallingredientsfromthisrecipe2Click() {
    pelmo::recipes::retrieveIngredients(data_, listName());
}

void ShoppingListWindow::RetrieveScaledingredientsfromrecipe2Click() {
    pelmo::recipes::retrieveIngredients(data_, listName(),
                                        [this](const QString& recipe, double servings, double listAmount) {
                                            return pelmo::recipes::askServings(recipe, servings, listAmount, this);
                                        });
}

// ---- The grid's pop-up -----------------------------------------------------------------------------

void ShoppingListWindow::PopupMenu2Popup() {
    const bool grouped = ShopView->isGrouped();
    for (QAction* item : {ExpandAllRows1, CollapseAllRows1, ExpandSeparator})
        item->setVisible(grouped);
    db::Table& shopList = data_.ShopList;
    const bool recipe = listName() != pelmo::recipes::AllLists && !shopList.isEmpty() &&
                        pelmo::recipes::recipeOfListRow(shopList.fieldByName(col::Food).asString()).has_value();
    Retrieveallingredientsfromthisrecipe2->setVisible(recipe);
    RetrieveScaledingredientsfromrecipe2->setVisible(recipe);
}

void ShoppingListWindow::ChangeAmount1Click() {
    db::Table& shopList = data_.ShopList;
    if (shopList.isEmpty() || nullOrZero(shopList.fieldByName(col::Amount))) {
        Dialogs::instance().information(
            QStringLiteral("There is no Amount to edit. Cannot change the Amount without first having an Amount."));
        return;
    }
    if (nullOrZero(shopList.fieldByName(col::Grams))) {
        Dialogs::instance().information(QStringLiteral(
            "There is no Grams value for this item. Cannot change the Amount without first having a value for Grams."));
        return;
    }
    pelmo::recipes::showShopCalc(data_, this);
}

void ShoppingListWindow::ConvertMeasureEnglishorMetric1Click() {
    db::Table& shopList = data_.ShopList;
    Dialogs& dialogs = Dialogs::instance();
    if (shopList.editing() &&
        dialogs.yesNo(QStringLiteral(
            "You have changes that are not saved in the Shopping List grid.\rYou must save or cancel your changes "
            "before you can perform a measures conversion\rDo you want to save your changes?"))) {
        // A refused post is said by the table's post-error event.
        if (pelmo::ui::writeRowOrSay(shopList, {}, {}) == db::RowOutcome::Written)
            dialogs.information(QStringLiteral("Changes have been saved."));
    }
    if (shopList.isEmpty() || nullOrZero(shopList.fieldByName(col::Grams))) {
        dialogs.error(NoGramsToConvert);
        return;
    }
    const QString unit = shopList.fieldByName(col::Unit).asString();
    if (pelmo::nutrition::isStandardUnit(unit)) {
        services_.convertMeasure(QString::number(shopList.fieldByName(col::Amount).asFloat(), 'g', 15), unit, this);
        return;
    }
    if (!dialogs.yesNo(QStringLiteral(
            "The unit is not a standard unit of measure or there may \rbe leading spaces before the unit of "
            "measure's text. Do you wish to \rconvert from the gram weight instead?")))
        return;
    services_.convertMeasure(QString::number(shopList.fieldByName(col::Grams).asFloat(), 'g', 15),
                             QStringLiteral("grams"), this);
}

void ShoppingListWindow::SelectAll2Click() {
    ShopView->selectAll();
}

void ShoppingListWindow::DeleteSelected1Click() {
    if (data_.ShopList.isEmpty() || ShopView->selectedPositions().empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing selected to delete. To select a food, click on it with the mouse.\rTo select multiple "
            "records, use SHIFT-CLICK or CTLR-CLICK to select some records. \rThen, try the delete again."));
        return;
    }
    ShopView->deleteSelected();
}

void ShoppingListWindow::DeleteAll1Click() {
    ShopView->selectAll();
    if (data_.ShopList.isEmpty() || ShopView->selectedPositions().empty()) {
        Dialogs::instance().information(
            QStringLiteral("There were no records to select. Nothing has been deleted"));
        return;
    }
    ShopView->deleteSelected();
}

void ShoppingListWindow::ExpandAllRows1Click() {
    ShopView->expandAll();
}

void ShoppingListWindow::CollapseAllRows1Click() {
    ShopView->collapseAll();
}

void ShoppingListWindow::SavetoExcelHTMLXML1Click() {
    grid::saveGridToFile(*ShopView, {QStringLiteral("ShoppingList"), QStringLiteral("Save Shopping List Grid to a file"),
                                     QStringLiteral("ShoppingLists"), true});
}

// ---- Reports -------------------------------------------------------------------------------------

void ShoppingListWindow::CheckShopListState() {
    pelmo::common::settlePendingEdit(data_.ShopList,
                                     QStringLiteral("You have unsaved changes.\rDo you want to save those changes first?"));
}

void ShoppingListWindow::startReport(const QStringList& arguments) {
    CheckShopListState();
    pelmo::common::startReport(arguments);
}

void ShoppingListWindow::Print1Click() {
    startReport({});
}

void ShoppingListWindow::ShoppingListCurrent1Click() {
    if (listName() == pelmo::recipes::AllLists) {
        ShoppingListsAll1Click();
        return;
    }
    startReport({QStringLiteral("ShoppingList_Cur"), listName()});
}

void ShoppingListWindow::ShoppingListsAll1Click() {
    startReport({QStringLiteral("ShoppingList_All")});
}

// ---- Layout, style, help, closing ------------------------------------------------------------------

void ShoppingListWindow::StyleEditor1Click() {
    pelmo::common::EditGridStyleSheet(*ShopView);
}

void ShoppingListWindow::ResetGrid1Click() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Shopping List grid back to factory defaults.\rIn order to do "
            "this, the Shopping List window will close.\rWhen you start up the Shopping List Window once again, the "
            "grid will be reset. \r\rDo you wish to continue? ")))
        return;
    SaveShopLayout = 0;
    close();
}

void ShoppingListWindow::EsGradient1DblClick() {
    pelmo::ui::SetGradient(EsGradient1, this);
}

void ShoppingListWindow::Help1Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ShoppingLists"));
}

void ShoppingListWindow::FormClose() {
    db::Table& shopList = data_.ShopList;
    pelmo::common::settlePendingEdit(shopList,
                                     QStringLiteral("You have not saved your changes. Do you want to save your changes?"));
    if (SaveShopLayout == 1)
        grid::storeGridFiles(*ShopView, GridFiles);
    else
        grid::deleteGridFiles(GridFiles);
    // The list shown goes with the window; the table shows every list again.
    shown_ = {};
    shopList.cancelRange();
}

void ShoppingListWindow::done(int result) {
    // Every way out (the menus, the close box, Escape) closes through here.
    if (!closing_) {
        closing_ = true;
        pelmo::ui::runGuarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

namespace pelmo::recipes {

void connectShoppingListWindow(common::MainWindowHost& mainWindow, ShoppingListServices services) {
    mainWindow.connectCommand(QStringLiteral("ShoppingList1"), [&mainWindow, services] {
        mainWindow.CheckMealsState();
        ShoppingListWindow window(*DataModule2, services, mainWindow.hostWidget());
        window.exec();
    });
}

} // namespace pelmo::recipes
