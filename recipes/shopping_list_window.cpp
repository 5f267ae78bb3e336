/*
 * Runs the Shopping List dialog over the data module's ShopList table. build lays out a gradient
 * header (list picker, meal button, date range) above a splitter that holds the people checklist
 * and a banded grid bound to ShopList_DS, and buildMenus adds the menu bar and the grid's pop-up.
 * On its first programmatic show the window fills the picker, and each pick sets the table's range
 * to the chosen list through showList. Most commands hand the list name, ticked people and days to
 * the pelmo::recipes functions. Every close passes through done, which runs finishClosing once to
 * settle edits, keep or drop the grid layout, and clear the range.
 */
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
#include "platform/ui/escape_cancels_edit.h"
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

// The saved grid layout and style files: loaded in the constructor, then stored or deleted by
// finishClosing depending on SaveShopLayout.
const grid::GridFiles GridFiles{QStringLiteral("ShopView146.ini"), QStringLiteral("styles/ShopStyle.ini")};

// Shown by convertMeasure when the list is empty or the current row has no gram weight; the \r
// characters break the dialog text into lines.
const QString NoGramsToConvert = QStringLiteral(
    "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a positive value for "
    "gram weight (Grams g)\rWithout a gram weight for the food, you cannot convert measures.\rEvery food item "
    "has a gram weight. You should delete foods with no \rgram weight in all of your meals, put the gram weight "
    "in the Favorites' food item \ror the Food Database's food item and then re-add those foods items to your "
    "meals and shopping list.");

// Null and zero count alike, so an empty Amount or Grams cell is refused the same way as 0; a
// negative value passes.
bool nullOrZero(const db::Field& field) {
    return field.isNull() || field.asFloat() == 0;
}

// The built-in look: light yellow headers.
grid::StyleSheet shopStyle() {
    // Header and BandHeader get the same style, so the band headers would match the column headers
    // if they were shown.
    grid::StyleSheet sheet(grid::ViewKind::Banded, QStringLiteral("ShopStyle"));
    grid::Style header;
    header.color = grid::fromQColor(QColor(0xFF, 0xFF, 0xC0));
    header.textColor = grid::fromQColor(Qt::black);
    sheet.setStyle(QStringLiteral("Header"), header);
    sheet.setStyle(QStringLiteral("BandHeader"), header);
    return sheet;
}

} // namespace

// build must come before buildMenus, because buildMenus hangs its menu bar on the layout that
// build sets on the dialog; loadGridFiles comes last because ShopView exists only after build.
ShoppingListWindow::ShoppingListWindow(DataModule& data, ShoppingListServices services, QWidget* parent)
    : QDialog(parent), data_(data), services_(std::move(services)) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Shopping List"));
    // Escape cancels a pending edit on ShopList, the only data set this window edits.
    pelmo::ui::escapeCancelsEdit(*this, [this] { return std::vector<db::DataSet*>{&data_.ShopList}; });
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 620);
    build();
    buildMenus();

    // The window placement is saved with the header gradient's colours in pm146shoplist.ini in the
    // program folder.
    placement = new pelmo::ui::WindowState(this);
    placement->addGradient(gradientHeader);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146shoplist.ini")));
    // 1 means the grid layout is stored at close; resetGrid sets 0 so finishClosing deletes the
    // files instead.
    SaveShopLayout = 1;
    grid::loadGridFiles(*ShopView, GridFiles);
}

ShoppingListWindow::~ShoppingListWindow() = default;

void ShoppingListWindow::build() {
    gradientHeader = new pelmo::ui::GradientPanel(this);
    gradientHeader->setObjectName(QStringLiteral("EsGradient1"));
    gradientHeader->setFromColor(Qt::black);
    gradientHeader->setToColor(QColor(0, 255, 255));
    gradientHeader->setToolTip(QStringLiteral("Double-Click on the gradient to pick different colors"));
    connect(gradientHeader, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::editGradient));

    listBox = new QComboBox(gradientHeader);
    listBox->setObjectName(QStringLiteral("ComboBox1"));
    listBox->setEditable(false);
    listBox->setMinimumWidth(200);
    listBox->setToolTip(
        QStringLiteral("Select a person or type of list here. Their shopping list will appear below."));
    addMealItemsButton =
        newButton(gradientHeader, QStringLiteral("Button3"), QStringLiteral("&Add meal items to list"),
                  Dialogs::displayText(QStringLiteral(
                      "Add all foods in all meals for this person to the Shopping List\r\n( or, if  \"Use "
                      "this date range\" is selected, from the dates within the range.)")));
    // The two passes "&Add meal items to list" runs.
    createListButton = newButton(gradientHeader, QStringLiteral("Button1"), QStringLiteral("Create &List"));
    createCombinedButton =
        newButton(gradientHeader, QStringLiteral("Button5"), QStringLiteral("Create Combined "));
    // Hidden from the user, but their clicked signals are still connected to createList and
    // createCombinedList at the end of build.
    createListButton->hide();
    createCombinedButton->hide();

    auto* range = new QGroupBox(
        QStringLiteral("Date Range Selector (pick foods from the days in this range)"), gradientHeader);
    range->setObjectName(QStringLiteral("GroupBox1"));
    useDateRangeCheck = new QCheckBox(QStringLiteral("Use this Date Range"), range);
    useDateRangeCheck->setObjectName(QStringLiteral("CheckBox1"));
    useDateRangeCheck->setToolTip(Dialogs::displayText(QStringLiteral(
        "Checking this box enables the date range picker. You can add foods \r\nto the shopping "
        "list from the date range that you pick.")));
    // Each date edit starts disabled; useDateRange enables both when the check box is ticked, and
    // mealDays reads them either way.
    auto dateEdit = [range](const char* name) {
        auto* edit = new QDateEdit(range);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        return edit;
    };
    fromDate = dateEdit("cxDateEdit1");
    toDate = dateEdit("cxDateEdit2");
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(useDateRangeCheck);
    rangeLayout->addWidget(newLabel(range, "Label2", QStringLiteral("From")));
    rangeLayout->addWidget(fromDate);
    rangeLayout->addWidget(newLabel(range, "Label3", QStringLiteral("To")));
    rangeLayout->addWidget(toDate);

    auto* header = new QHBoxLayout(gradientHeader);
    auto* picker = new QVBoxLayout;
    picker->addWidget(listBox);
    picker->addWidget(addMealItemsButton);
    header->addLayout(picker);
    header->addWidget(range);
    header->addStretch();
    header->addWidget(createListButton);
    header->addWidget(createCombinedButton);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    peopleList = new QListWidget(splitter);
    peopleList->setObjectName(QStringLiteral("CheckListBox1"));
    auto* gridHolder = new QWidget(splitter);
    gridHolder->setObjectName(QStringLiteral("cxGrid1"));
    ShopView = new grid::GridView(grid::ViewKind::Banded, gridHolder);
    ShopView->setObjectName(QStringLiteral("ShopView"));
    auto* gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(ShopView);
    splitter->addWidget(peopleList);
    splitter->addWidget(gridHolder);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 700});

    // One grid column per ShopList field: Food is wide, Person starts hidden, the key columns are
    // hidden and kept out of the column chooser, and every other field goes to band 1 (Notes 200
    // wide, the rest 90).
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
    // Two bands: band 0 holds Food, Person and the hidden keys, band 1 the remaining fields; band
    // headers stay hidden.
    ShopView->setBands({{QString(), true}, {QString()}});
    ShopView->setBandHeadersVisible(false);
    ShopView->setMultiSelect(true);
    ShopView->setCaseInsensitive(true);
    ShopView->setNavigatorVisible(true);
    ShopView->setGridStyleSheet(shopStyle());
    ShopView->setDataSource(&data_.ShopList_DS);
    ShopView->setDesignDefaults();
    // A double-click runs the same changeAmount as the pop-up's "Change Amount".
    connect(ShopView, &grid::GridView::cellDoubleClicked, this,
            pelmo::ui::guarded([this] { changeAmount(); }));
    // prepareMenu runs before the pop-up opens, so the grouping items and recipe items match the
    // grid and the current row at that moment.
    connect(ShopView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { prepareMenu(); });
        gridMenu->popup(at);
    });
    connect(ShopView, &grid::GridView::error, this, [](const QString& message) { Dialogs::instance().error(message); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(gradientHeader);
    layout->addWidget(splitter, 1);

    // Picking from the combo box shows that list and may move the main window's person;
    // fillListPicker blocks this signal while it refills the box.
    connect(listBox, &QComboBox::currentIndexChanged, this, pelmo::ui::guarded([this] { pickList(); }));
    connect(useDateRangeCheck, &QCheckBox::toggled, this, pelmo::ui::guarded([this] { useDateRange(); }));
    connect(addMealItemsButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::addMealItems));
    connect(createListButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::createList));
    connect(createCombinedButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ShoppingListWindow::createCombinedList));
}

void ShoppingListWindow::buildMenus() {
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    // Turns a handler's member pointer into the plain callable a menu command takes.
    auto run = [this](void (ShoppingListWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };

    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Relies on the QVBoxLayout that build set on the dialog.
    layout()->setMenuBar(bar);
    pelmo::ui::addEntries(
        this, bar,
        {subMenu(QStringLiteral("File1"), QStringLiteral("&File"),
                 {command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); })}),
         subMenu(QStringLiteral("Reports1"), QStringLiteral("&Reports"),
                 {command(QStringLiteral("Print1"), QStringLiteral("&Reporting Module"),
                          run(&ShoppingListWindow::printList)),
                  command(QStringLiteral("ShoppingListCurrent1"), QStringLiteral("Shopping List (Current)"),
                          run(&ShoppingListWindow::reportCurrentList)),
                  command(QStringLiteral("ShoppingListsAll1"), QStringLiteral("Shopping Lists (All)"),
                          run(&ShoppingListWindow::reportAllLists))}),
         command(QStringLiteral("Help1"), QStringLiteral("&Help"), run(&ShoppingListWindow::showHelp)),
         command(QStringLiteral("Exit2"), QStringLiteral("E&xit"), [this] { close(); })});

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu2"));
    pelmo::ui::addEntries(
        this, gridMenu,
        {command(QStringLiteral("ChangeAmount1"), QStringLiteral("Change Amount"),
                 run(&ShoppingListWindow::changeAmount)),
         command(QStringLiteral("ConvertMeasureEnglishorMetric1"),
                 QStringLiteral("Convert Measure (English or Metric)"),
                 run(&ShoppingListWindow::convertMeasure), &convertMeasureItem),
         separator(),
         command(QStringLiteral("ExpandAllRows1"), QStringLiteral("Expand All Rows"),
                 run(&ShoppingListWindow::expandAll), &expandItem),
         command(QStringLiteral("CollapseAllRows1"), QStringLiteral("Collapse All Rows"),
                 run(&ShoppingListWindow::collapseAll), &collapseItem),
         separator(&ExpandSeparator),
         command(QStringLiteral("Retrieveallingredientsfromthisrecipe2"),
                 QStringLiteral("Retrieve all ingredients from this recipe"),
                 run(&ShoppingListWindow::retrieveIngredients), &retrieveIngredientsItem),
         command(QStringLiteral("RetrieveScaledingredientsfromrecipe2"),
                 QStringLiteral("Retrieve Scaled ingredients from recipe"),
                 run(&ShoppingListWindow::retrieveScaledIngredients), &retrieveScaledItem),
         separator(),
         command(QStringLiteral("SelectAll2"), QStringLiteral("Select All"),
                 run(&ShoppingListWindow::selectAll)),
         command(QStringLiteral("DeleteSelected1"), QStringLiteral("Delete Selected"),
                 run(&ShoppingListWindow::deleteSelected)),
         command(QStringLiteral("DeleteAll1"), QStringLiteral("Delete All"),
                 run(&ShoppingListWindow::deleteAll)),
         separator(),
         command(QStringLiteral("SavetoExcelHTMLXML1"), QStringLiteral("Save to Excel, HTML, XML..."),
                 run(&ShoppingListWindow::exportList)),
         separator(),
         command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                 run(&ShoppingListWindow::editStyleSheet)),
         command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                 run(&ShoppingListWindow::resetGrid))});
    // convertMeasure calls the service without checking it, so its menu item is enabled only when
    // a converter was given.
    convertMeasureItem->setEnabled(bool(services_.convertMeasure));
}

// ---- Showing and picking a list ------------------------------------------------------------------

void ShoppingListWindow::showEvent(QShowEvent* event) {
    // Only a non-spontaneous show fills the picker, so a show sent by the window system does not
    // reload the list; closing_ stops a refill once done has begun.
    QDialog::showEvent(event);
    if (!event->spontaneous() && !closing_) pelmo::ui::runGuarded([this] { fillListPicker(); });
}

void ShoppingListWindow::fillListPicker() {
    peopleList->clear();
    peopleList->hide();
    // Read aside: walking PersonDB and coming back would put the main window on the person's newest day.
    const QStringList people = pelmo::common::personNames(data_);
    for (const QString& person : people) {
        auto* item = new QListWidgetItem(person, peopleList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The two fixed lists are sorted in with the people, case-insensitively: people "Bob" and
    // "anna" give "All Lists", "anna", "Bob", "Combined List".
    QStringList entries = people;
    entries << pelmo::recipes::AllLists << pelmo::shoplist::CombinedList;
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The person of the main window's current PersonDay row is preselected; with no such row,
    // picked stays empty, findText returns -1 and index 0 is used.
    QString picked;
    if (data_.PersonDay.active() && !data_.PersonDay.isEmpty())
        picked = data_.PersonDay.fieldByName(col::Person).asString();
    {
        // Blocking signals keeps clear, addItems and setCurrentIndex from running pickList, which
        // would also move the main window's person; showList is called directly below instead.
        const QSignalBlocker quiet(listBox);
        listBox->clear();
        listBox->addItems(entries);
        const int at = listBox->findText(picked);
        listBox->setCurrentIndex(at >= 0 ? at : 0);
    }
    // Drops any range left on ShopList before showList sets the one for the picked list.
    data_.ShopList.cancelRange();
    showList(listName());

    // The range defaults to the last seven days up to today; the edits stay disabled until the box
    // is ticked.
    const QDateTime now = QDateTime::currentDateTime();
    toDate->setDate(now.date());
    fromDate->setDate(now.addDays(-7).date());
}

QString ShoppingListWindow::listName() const {
    return listBox->currentText();
}

void ShoppingListWindow::showList(const QString& list) {
    // Replaced on every pick, so the data module's new rows go to the list now shown;
    // finishClosing clears it.
    shown_ = data_.windows.shoppingList.show(list);
    db::Table& shopList = data_.ShopList;
    const bool all = list == pelmo::recipes::AllLists;
    // "All Lists" cancels the range so rows of every list show, and moves to the first row.
    if (all) {
        const db::ControlsGuard still(shopList);
        shopList.cancelRange();
        shopList.first();
    } else {
        // Any other name, "Combined List" included, limits the table to the rows of that one list.
        shopList.setRange({list});
    }
    // The Person column shows only for "All Lists", where rows of several people mix, and the
    // people checklist only for "Combined List".
    ShopView->setColumnVisible(QString(col::Person), all);
    const bool combined = list == pelmo::shoplist::CombinedList;
    peopleList->setVisible(combined);
}

void ShoppingListWindow::pickList() {
    const QString list = listName();
    showList(list);
    // The two fixed lists name no person, so the main window's picker is not moved for them.
    if (list == pelmo::recipes::AllLists || list == pelmo::shoplist::CombinedList) return;
    // The main window follows the list's person.
    if (services_.pickPerson) services_.pickPerson(list);
}

void ShoppingListWindow::useDateRange() {
    const bool on = useDateRangeCheck->isChecked();
    fromDate->setEnabled(on);
    toDate->setEnabled(on);
}

// ---- Meal items ------------------------------------------------------------------------------------

pelmo::recipes::MealDays ShoppingListWindow::mealDays() const {
    // The dates are passed even when the range is off; ranged tells the pass whether to use them.
    return {useDateRangeCheck->isChecked(), fromDate->date(), toDate->date()};
}

// Ticked people come back in checklist order, which is the order personNames returned.
QStringList ShoppingListWindow::checkedPeople() const {
    QStringList people;
    for (int i = 0; i < peopleList->count(); ++i)
        if (peopleList->item(i)->checkState() == Qt::Checked) people << peopleList->item(i)->text();
    return people;
}

void ShoppingListWindow::addMealItems() {
    // The list's controls are held by the pass and come back before it says it is done.
    pelmo::recipes::addMealItems(data_, listName(), checkedPeople(), mealDays());
}

void ShoppingListWindow::createList() {
    // still is declared before pass and so outlives it: the grid stays held until finish has
    // written the merged rows and the pass is gone.
    const grid::UpdateGuard still(*ShopView);
    pelmo::shoplist::MergePass pass(data_.ShopList);
    // The list shown doubles as the person, so a person's own meal foods merge into that person's
    // list.
    pelmo::recipes::addMealFoods(data_, pass, listName(), listName(), mealDays());
    pass.finish();
}

void ShoppingListWindow::createCombinedList() {
    const grid::UpdateGuard still(*ShopView);
    pelmo::shoplist::MergePass pass(data_.ShopList);
    // Each ticked person's foods merge into the one pass for the Combined List; with nobody
    // ticked, finish runs with nothing merged.
    for (const QString& person : checkedPeople())
        pelmo::recipes::addMealFoods(data_, pass, listName(), person, mealDays());
    pass.finish();
}

// ---- Recipes in the list ---------------------------------------------------------------------------

void ShoppingListWindow::retrieveIngredients() {
    // No askServings, so the ingredients are retrieved unscaled.
    pelmo::recipes::retrieveIngredients(data_, listName());
}

void ShoppingListWindow::retrieveScaledIngredients() {
    // Same retrieval, but the servings dialog is owned by this window and answers none on cancel,
    // as AskServings requires.
    pelmo::recipes::retrieveIngredients(data_, listName(),
                                        [this](const QString& recipe, double servings, double listAmount) {
                                            return pelmo::recipes::askServings(recipe, servings, listAmount, this);
                                        });
}

// ---- The grid's pop-up -----------------------------------------------------------------------------

void ShoppingListWindow::prepareMenu() {
    // Expand, collapse and their separator show only when the grid is grouped, the only time they
    // do anything.
    const bool grouped = ShopView->isGrouped();
    for (QAction* item : {expandItem, collapseItem, ExpandSeparator})
        item->setVisible(grouped);
    db::Table& shopList = data_.ShopList;
    // The recipe items show only for a person's or the combined list, with a current row whose
    // Food is a recipe row: "Recipe: Chili" shows them, "Carrots" does not.
    const bool recipe = listName() != pelmo::recipes::AllLists && !shopList.isEmpty() &&
                        pelmo::recipes::recipeOfListRow(shopList.fieldByName(col::Food).asString()).has_value();
    retrieveIngredientsItem->setVisible(recipe);
    retrieveScaledItem->setVisible(recipe);
}

void ShoppingListWindow::changeAmount() {
    db::Table& shopList = data_.ShopList;
    // Refused in order: an empty list or a row with no Amount, then a row with no Grams; only a
    // row with both opens the amount calculator.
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

void ShoppingListWindow::convertMeasure() {
    db::Table& shopList = data_.ShopList;
    Dialogs& dialogs = Dialogs::instance();
    // An unsaved row is offered for saving first; on No, or when the write is refused, the method
    // still goes on to the checks below.
    if (shopList.editing() &&
        dialogs.yesNo(QStringLiteral(
            "You have changes that are not saved in the Shopping List grid.\rYou must save or cancel your changes "
            "before you can perform a measures conversion\rDo you want to save your changes?"))) {
        // A refused post is said by the table's post-error event.
        if (pelmo::ui::writeRowOrSay(shopList, {}, {}) == db::RowOutcome::Written)
            dialogs.information(QStringLiteral("Changes have been saved."));
    }
    // Every conversion needs a gram weight, even one from a standard unit, so an empty list or a
    // row without Grams stops here.
    if (shopList.isEmpty() || nullOrZero(shopList.fieldByName(col::Grams))) {
        dialogs.error(NoGramsToConvert);
        return;
    }
    const QString unit = shopList.fieldByName(col::Unit).asString();
    // A standard unit converts from the amount, written with up to 15 significant digits (1.5
    // gives "1.5").
    if (pelmo::nutrition::isStandardUnit(unit)) {
        services_.convertMeasure(QString::number(shopList.fieldByName(col::Amount).asFloat(), 'g', 15), unit, this);
        return;
    }
    // Otherwise the user may convert from the grams instead: Amount 2, Unit "bunch", Grams 150
    // sends "150" and "grams" after Yes.
    if (!dialogs.yesNo(QStringLiteral(
            "The unit is not a standard unit of measure or there may \rbe leading spaces before the unit of "
            "measure's text. Do you wish to \rconvert from the gram weight instead?")))
        return;
    services_.convertMeasure(QString::number(shopList.fieldByName(col::Grams).asFloat(), 'g', 15),
                             QStringLiteral("grams"), this);
}

void ShoppingListWindow::selectAll() {
    ShopView->selectAll();
}

void ShoppingListWindow::deleteSelected() {
    // Deletes only when the list has rows and at least one is selected; otherwise it explains how
    // to select.
    if (data_.ShopList.isEmpty() || ShopView->selectedPositions().empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing selected to delete. To select a food, click on it with the mouse.\rTo select multiple "
            "records, use SHIFT-CLICK or CTLR-CLICK to select some records. \rThen, try the delete again."));
        return;
    }
    ShopView->deleteSelected();
}

void ShoppingListWindow::deleteAll() {
    // Selecting everything first means the check below fails only when the grid has no rows; all
    // rows the grid shows for the current list are then deleted.
    ShopView->selectAll();
    if (data_.ShopList.isEmpty() || ShopView->selectedPositions().empty()) {
        Dialogs::instance().information(
            QStringLiteral("There were no records to select. Nothing has been deleted"));
        return;
    }
    ShopView->deleteSelected();
}

void ShoppingListWindow::expandAll() {
    ShopView->expandAll();
}

void ShoppingListWindow::collapseAll() {
    ShopView->collapseAll();
}

void ShoppingListWindow::exportList() {
    grid::saveGridToFile(*ShopView, {QStringLiteral("ShoppingList"), QStringLiteral("Save Shopping List Grid to a file"),
                                     QStringLiteral("ShoppingLists"), true});
}

// ---- Reports -------------------------------------------------------------------------------------

void ShoppingListWindow::CheckShopListState() {
    // Any pending edit on ShopList is settled, asking the user whether to save it, before a report
    // starts.
    pelmo::common::settlePendingEdit(data_.ShopList,
                                     QStringLiteral("You have unsaved changes.\rDo you want to save those changes first?"));
}

void ShoppingListWindow::startReport(const QStringList& arguments) {
    CheckShopListState();
    pelmo::common::startReport(arguments);
}

void ShoppingListWindow::printList() {
    startReport({});
}

void ShoppingListWindow::reportCurrentList() {
    // "All Lists" is not one list, so the current-list report falls back to the report of all
    // lists.
    if (listName() == pelmo::recipes::AllLists) {
        reportAllLists();
        return;
    }
    // The report name is followed by the list name as its argument.
    startReport({QStringLiteral("ShoppingList_Cur"), listName()});
}

void ShoppingListWindow::reportAllLists() {
    startReport({QStringLiteral("ShoppingList_All")});
}

// ---- Layout, style, help, closing ------------------------------------------------------------------

void ShoppingListWindow::editStyleSheet() {
    pelmo::common::EditGridStyleSheet(*ShopView);
}

void ShoppingListWindow::resetGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Shopping List grid back to factory defaults.\rIn order to do "
            "this, the Shopping List window will close.\rWhen you start up the Shopping List Window once again, the "
            "grid will be reset. \r\rDo you wish to continue? ")))
        return;
    // With 0, finishClosing deletes the saved layout files instead of storing the current layout,
    // so the next window starts from the design defaults.
    SaveShopLayout = 0;
    close();
}

void ShoppingListWindow::editGradient() {
    pelmo::ui::SetGradient(gradientHeader, this);
}

void ShoppingListWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ShoppingLists"));
}

// The edit is settled before the layout is stored and before the range is dropped, while the row
// being edited is still the current one.
void ShoppingListWindow::finishClosing() {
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
    // Every way out (the menus, the close box) closes through here.
    if (!closing_) {
        closing_ = true;
        pelmo::ui::runGuarded([this] { finishClosing(); });
    }
    QDialog::done(result);
}

namespace pelmo::recipes {

void connectShoppingListWindow(DataModule& data, common::MainWindowHost& mainWindow,
                               ShoppingListServices services) {
    // The person picker is always wired to the main window here, replacing any given; it holds
    // mainWindow by reference, so the host must outlive the command.
    services.pickPerson = [&mainWindow](const QString& person) { mainWindow.PickPerson(person); };
    // Each run settles the main window's meal edit first, then builds a fresh window on the stack,
    // shows it modally and destroys it when exec returns; services is copied into the command.
    mainWindow.connectCommand(QStringLiteral("ShoppingList1"), [&data, &mainWindow, services] {
        mainWindow.CheckMealsState();
        ShoppingListWindow window(data, services, mainWindow.hostWidget());
        window.exec();
    });
}

} // namespace pelmo::recipes
