// The main window's construction: its regions, main menu, tool bar, pop-up menus and stored settings.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/main_window_widgets.h"
#include "app/meal_frames.h"
#include "common/hints.h"
#include "common/nutrient_chart_pages.h"
#include "common/report_starter.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::ui::GradientPanel;

namespace {

// Sizes of the window's design.
constexpr int Panel6DesignHeight = 150;
// The bottom panel's design height, used as its part size in createBody; the totals grid takes
// whatever the fixed-height pies panel leaves of it.
constexpr int Panel17DesignHeight = 330;
// The food graph panel's design width, used as its part size beside the vertical splitter at the
// body's right.
constexpr int Panel2DesignWidth = 420;

// Gives the view and its chart the same name, so a chart can be found by the view's object name
// and reports the same name itself.
chart::ChartView* newChart(QWidget* parent, const QString& name) {
    auto* view = new chart::ChartView(parent);
    view->setObjectName(name);
    view->chart().setName(name);
    return view;
}

// An exclusive group: checking one item unchecks the others, so at most one of them stays checked.
// The group is a child of `owner`, which deletes it, so callers may drop the returned pointer.
QActionGroup* radioGroup(QObject* owner, std::initializer_list<QAction*> items) {
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (QAction* item : items)
        group->addAction(item);
    return group;
}

} // namespace

using pelmo::ui::MenuEntry;
using pelmo::ui::separator;
using pelmo::ui::subMenu;
using pelmo::ui::withHint;
using pelmo::ui::withShortcut;

namespace {

// A command whose code connects it later (connectCommand): shown, but disabled until then.
MenuEntry later(const char* name, const char* caption, const char* hint = nullptr) {
    // The empty handler is what waitForCommands looks for: an entry without a command is disabled
    // and listed in waiting_ until connectCommand runs it. A null hint leaves the entry without
    // one.
    MenuEntry entry = pelmo::ui::command(QString::fromLatin1(name), QString::fromUtf8(caption), {});
    return hint ? withHint(std::move(entry), QString::fromUtf8(hint)) : entry;
}

// A check item with no handler of its own; `item` is the address of the member that will hold the
// created action, so the window's code can read its check state. `checked` is the design's
// starting state, before the stored settings load.
MenuEntry laterCheck(const char* name, const char* caption, QAction** item, bool checked = false) {
    return pelmo::ui::checkItem(QString::fromLatin1(name), QString::fromUtf8(caption), {}, checked, item);
}

} // namespace

// Only records the name and handler and returns the entry unchanged. It runs while the table's
// vector is being built, before addMenuTable, so ownCommands_ holds just that table's own()
// entries when addMenuTable connects them.
MenuEntry MainWindow::own(MenuEntry entry, void (MainWindow::*handler)()) {
    ownCommands_.emplace_back(entry.name, handler);
    return entry;
}

// Any widget that is not a QMenuBar is taken to be a QMenu. The order matters: waitForCommands
// first disables every handler-less entry, own() ones included, and only then does connectCommand
// enable the own() ones; the other way round would leave them disabled and waiting.
void MainWindow::addMenuTable(QWidget* menu, const std::vector<MenuEntry>& entries) {
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        pelmo::ui::addEntries(this, bar, entries);
    else
        pelmo::ui::addEntries(this, static_cast<QMenu*>(menu), entries);
    waitForCommands(entries);
    // std::exchange empties ownCommands_, so the next table starts with none of this table's
    // handlers.
    for (const auto& [name, handler] : std::exchange(ownCommands_, {}))
        connectCommand(name, [this, handler] { (this->*handler)(); });
}

// Walks the table depth-first: a submenu entry is not a command itself, but its entries are
// checked. Entries that carry a command (e.g. "EXIT2") stay enabled and never wait. action(name)
// is expected to exist because addEntries has just created it.
void MainWindow::waitForCommands(const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::SubMenu) waitForCommands(entry.entries);
        if (entry.kind != MenuEntry::Kind::Command || entry.command) continue;
        action(entry.name)->setEnabled(false);
        waiting_ << entry.name;
    }
}

// Must run before createPopupMenus and createFormStorage, which use the actions and the check-item
// members filled in here.
void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // Made before the table: the hints keep every "&Hide Hints" item in step and run it.
    auto* hideHints = new QAction(QStringLiteral("&Hide Hints"), this);
    // Named like a menu component so action() finds it; the table below places this same action
    // with existingItem rather than making a new one.
    hideHints->setObjectName(QStringLiteral("ShowHints1"));
    pelmo::common::registerHideHintsItem(hideHints);

    // Every lambda reads the data module when a report runs, not now, so a report sees the person,
    // day and food current at that moment.
    pelmo::common::ReportContext context;
    // Settling the pending meal edit first lets a report include a change still in the grid's
    // editor.
    context.settlePendingEdit = [this] { CheckMealsState(); };
    DataModule& m = dataModule();
    context.mealsEmpty = [&m] { return m.Meals.isEmpty(); };
    // The keys come from PersonDB.Key, PersonDay.AutoIncKey and Meals.Key_Autoinc of the current
    // records, widened to qint64.
    context.personKey = [&m] { return qint64(m.PersonDB.fieldByName(pelmo::col::Key).asInteger()); };
    context.dayKey = [&m] { return qint64(m.PersonDay.fieldByName(pelmo::col::AutoIncKey).asInteger()); };
    context.foodKey = [&m] { return qint64(m.Meals.fieldByName(pelmo::col::Key_Autoinc).asInteger()); };

    // Defaults of the checks: AutoFit Totals Grid, Ultra Flat and View in Calories start checked.
    // "Exit1" runs exitProgram through own(), so it waits and is then connected; "EXIT2" carries
    // its own command and is never disabled. "ImportExport1" is a bar item without a menu and
    // stays disabled until its code connects it.
    addMenuTable(
        bar,
        {subMenu(
             "People1", "&People",
             {later("PersonDatabase1", "&Person Database",
                    "Person Database where you can add people and their goals."),
              later("PersonDayTable1", "Pic&k", "See all the days for all people that are in the database"),
              later("Createanewday1", "&Create a New Day",
                    "Create a new day of meals for a person in the person database"),
              later("DeleteThisDay1", "&Delete This Day", "Delete the current day and all it's meals"),
              separator(), own(later("Exit1", "E&xit", "Bye Bye!"), &MainWindow::exitProgram)}),
         subMenu("Windows1", "&Windows",
                 {later("FavoriteFoodsDatabase1", "&Favorite Foods DB"),
                  later("USDAFoodsDatabase1", "Foods &Database"), later("PhotoAlbum1", "&Photo Album"),
                  later("WeightTracker1", "Progress &Tracker"), later("Recipes1", "&Recipe Chest"),
                  later("ShoppingList1", "&Shopping List"),
                  own(later("WebLinks1", "&Web Links"), &MainWindow::showWebLinks)}),
         subMenu("Meals1", "&Meals", {later("MealNames1", "&Meal Names")}),
         subMenu(
             "Totals2", "&Options",
             {own(laterCheck("AutoFitTotalsGrid1", "AutoFit Totals Grid", &autoFitTotalsAction, true),
                  &MainWindow::autoFitTotalsGrid),
              pelmo::ui::existingItem(hideHints),
              own(laterCheck("StayexpandedwhenGrouped1", "Stay Expanded when Grouped", &stayExpandedAction),
                  &MainWindow::toggleStayExpanded),
              later("PackingtheDatabase1", "Packing the Database"),
              subMenu(
                  "LookandFeelStyle1", "Look and Feel Style",
                  {own(laterCheck("Standard1", "Standard", &standardAction), &MainWindow::useStandardLook),
                   own(laterCheck("Flat1", "Flat", &flatAction), &MainWindow::useFlatLook),
                   own(laterCheck("UltraFlat1", "Ultra Flat", &ultraFlatAction, true),
                       &MainWindow::useUltraFlatLook),
                   own(laterCheck("Office111", "Office 11", &office11Action), &MainWindow::useOffice11Look)}),
              own(later("Rese1", "Reset Display Defaults"), &MainWindow::resetLook),
              subMenu(
                  "ResetFavsFoodDBAdvFindGrids1", "Reset Favs/FoodDB/AdvFind Grids",
                  {own(later("ResetFavoritesGrid1", "Reset Favorites Grid"), &MainWindow::resetFavoritesGrid),
                   own(later("ResetFoodDBGrid1", "Reset Food DB Grid"), &MainWindow::resetFoodDatabaseGrid),
                   own(later("ResetAdvancedFindGrid1", "Reset Advanced Find Grid"),
                       &MainWindow::resetAdvancedFindGrid),
                   own(later("ResetFindIngredientsGrid1", "Reset Find Ingredients Grid"),
                       &MainWindow::resetFindIngredientsGrid)}),
              own(later("ResetAllCustomizations1", "Reset All Customizations"),
                  &MainWindow::resetAllCustomizations),
              separator(), later("UpgradeOldDatatoLatest1", "Upgrade Old Data to Latest"),
              later("SearchandReplace1", "Search and Replace")}),
         subMenu("View1", "&View",
                 {own(laterCheck("ShowGraph1", "&Food Graph", &graphAction), &MainWindow::toggleGraphs),
                  own(laterCheck("ShowPies1", "Pie/&Bar Charts", &piesAction), &MainWindow::showPies),
                  own(laterCheck("ViewPiesandBarsinCalories1", "View Pies/Bars in &Calories", &caloriesAction,
                                 true),
                      &MainWindow::showInCalories),
                  own(laterCheck("ViewPiesandBarsinGrams1", "View Pies/Bars in &Grams", &gramsAction),
                      &MainWindow::showInGrams),
                  own(laterCheck("Totals1", "Totals Gri&d", &totalsAction), &MainWindow::showTotalsGrid),
                  // "View Pies/Bars in &Grams" has the G of this menu.
                  own(later("ShowGraph2", "Totals G&raph"), &MainWindow::showTotalsGraph)}),
         // A menu bar item without a menu.
         later("ImportExport1", "&Import/Export"),
         subMenu("Reports1", "&Reports", pelmo::common::reportEntries(context)),
         subMenu("Help1", "&Help",
                 {own(later("Help2", "&Help"), &MainWindow::showHelp),
                  own(later("CustomerSupport1", "&Customer Support"), &MainWindow::showSupport),
                  own(later("WWWLinks1", "WWW &Links"), &MainWindow::showWebLinks)}),
         withHint(
             pelmo::ui::command(QStringLiteral("EXIT2"), QStringLiteral("E&xit"), [this] { exitProgram(); }),
             QStringLiteral("Leave the Pelmo Program"))});

    // The menus of the bar show their items' hints, and each is found as an item ("Totals2Item").
    for (QAction* item : bar->actions())
        if (QMenu* menu = item->menu()) {
            // Renames only the bar's top-level items, e.g. the item of menu "Totals2" becomes
            // "Totals2Item"; nested menus keep their item names.
            item->setObjectName(menu->objectName() + QStringLiteral("Item"));
            // Makes the hints of this menu's items show as tool tips.
            menu->setToolTipsVisible(true);
        }
    // Built after the table because the table has just filled these action members. The
    // look-and-feel items and the calories/grams pair each end with exactly one checked item.
    radioGroup(this, {standardAction, flatAction, ultraFlatAction, office11Action});
    radioGroup(this, {caloriesAction, gramsAction});
}

// Must run before createPopupMenus, which binds these buttons to their menu commands.
void MainWindow::createToolBar() {
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("Panel7"));
    auto* outer = new QVBoxLayout(toolBar);
    outer->setContentsMargins(0, 0, 0, 0);
    toolBarGradient = new pelmo::ui::GradientPanel(toolBar);
    toolBarGradient->setObjectName(QStringLiteral("EsGradient2"));
    // Teal to aqua, top to bottom; the day bar uses the same colours reversed, left to right.
    toolBarGradient->setFromColor(QColorConstants::Svg::teal);
    toolBarGradient->setToColor(QColorConstants::Svg::aqua);
    toolBarGradient->setDirection(pelmo::ui::GradientPanel::Direction::Vertical);
    outer->addWidget(toolBarGradient);
    // A double click on the gradient lets SetGradient change this panel's colours; windowSettings
    // stores them.
    connect(toolBarGradient, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(toolBarGradient); }));

    auto* row = new QHBoxLayout(toolBarGradient);
    row->setContentsMargins(6, 4, 6, 4);
    // Every button is made on the gradient, which carries the row layout, with its object name,
    // caption and hint.
    const auto button = [this, row](const char* name, const char* caption, const char* hint) {
        QPushButton* b = pelmo::ui::newButton(toolBarGradient, QString::fromLatin1(name),
                                              QString::fromUtf8(caption), QString::fromLatin1(hint));
        // On a narrow screen the buttons narrow rather than widen the window.
        b->setMinimumWidth(24);
        row->addWidget(b);
        return b;
    };
    newDayButton = button("cxButton1", "&New Day", "Create a new meal day for the current person ");
    pickDayButton = button("cxButton2", "Pic&k", "Pick a day from all of the current person's meal days");
    row->addSpacing(12);
    oldestDayButton = button("cxButton3", "|<", "Oldest Day");
    dayBeforeButton = button("cxButton4", "<", "The Day Before");
    dayAfterButton = button("cxButton5", ">", "The Day After");
    newestDayButton = button("cxButton6", ">|", "Most Recent Day");
    row->addSpacing(12);
    peopleButton = button("cxButton7", "People", "Open the People Database");
    favoritesButton = button("cxButton8", "Favorites", "Favorites Food Database");
    foodsButton = button("cxButton9", "Foods", "Open the Foods Database");
    recipesButton = button("cxButton10", "Recipes", "Recipe Chest");
    trackerButton = button("cxButton11", "Tracker", "Progress Tracker");
    photosButton = button("cxButton12", "Photos", "Photo Album");
    shoppingListButton = button("cxButton13", "Shopping", "Shopping List");
    // Kept hidden, so the user cannot click it; only a programmatic click reaches recomputeTotals.
    totalsButton = button("Button5", "T", "Do the totals");
    totalsButton->hide();
    row->addStretch(1);

    // The four day-moving buttons run this window's handlers directly, not through a menu command,
    // so no waiting command ever disables them.
    connect(oldestDayButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &MainWindow::showOldestDay));
    connect(dayBeforeButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &MainWindow::showDayBefore));
    connect(dayAfterButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::showDayAfter));
    connect(newestDayButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &MainWindow::showNewestDay));
    connect(totalsButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &MainWindow::recomputeTotals));
}

// Needs the menus (createMenus), the tool bar buttons and the meal grid (createBody) to exist
// already.
void MainWindow::createPopupMenus() {
    // The buttons that run a menu command follow its state; the menus exist by now.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {newDayButton, "Createanewday1"},     {pickDayButton, "PersonDayTable1"},
        {peopleButton, "PersonDatabase1"},    {favoritesButton, "FavoriteFoodsDatabase1"},
        {foodsButton, "USDAFoodsDatabase1"},  {recipesButton, "Recipes1"},
        {trackerButton, "WeightTracker1"},    {photosButton, "PhotoAlbum1"},
        {shoppingListButton, "ShoppingList1"}};
    // Each of these buttons follows its command's enabled state, so e.g. the people button stays
    // disabled until "PersonDatabase1" is connected.
    for (const auto& [b, name] : buttons)
        bindButton(b, QString::fromLatin1(name));

    grid::GridView* mealsView = mealGrid->view();
    // The pop-up's short cuts work while the meal grid has the focus.
    const auto key = [mealsView](MenuEntry entry, const char* keys) {
        return withShortcut(std::move(entry), QKeySequence(QString::fromLatin1(keys)), mealsView);
    };
    // Paste goes into the day shown, whatever has the focus (after "New Day" it is not the grid): its
    // short cut works whenever the main window is active.
    const auto windowKey = [](MenuEntry entry, const char* keys) {
        return withShortcut(std::move(entry), QKeySequence(QString::fromLatin1(keys)));
    };
    PopupMeals = new QMenu(this);
    PopupMeals->setObjectName(QStringLiteral("PopupMeals"));
    QMenu* p = PopupMeals;
    // Separator "N1" is named so prepareMealsPopup can hide it together with the expand and
    // collapse items. The last entry is the grid's own filter builder action, placed as it is.
    addMenuTable(
        p, {later("ChangeAmountofFood1", "Change Amount of Food"),
            later("ScaleaMeal1", "Scale a Meal"),
            later("ConvertMeasureUSorCanadian1", "C&onvert Measure (U.S. or Canadian)"),
            separator(),
            own(key(later("ExpandAll1", "Expand All Rows"), "Ctrl+E"), &MainWindow::expandAllRows),
            own(key(later("CollapseAllRows1", "Collapse All Rows"), "Ctrl+Q"), &MainWindow::collapseAllRows),
            separator(QStringLiteral("N1")),
            own(laterCheck("MultiSelectMode2", "Multi-Select Mode", &multiSelectAction),
                &MainWindow::toggleMultiSelect),
            key(later("SelectAll2", "Select All"), "Ctrl+S"),
            key(later("CopySelectedRows2", "Copy Selected Rows"), "Ctrl+R"),
            key(later("CopyWholeDay2", "Copy Whole Day"), "Ctrl+W"),
            key(later("CopyCurrentMeal2", "Copy Current Meal"), "Ctrl+M"),
            key(later("CopyThisFood2", "Copy This Food"), "Ctrl+F"),
            windowKey(later("PasteFoodMealorDay1", "Paste Food, Meal or Day"), "Ctrl+G"),
            separator(),
            key(later("DeleteSelected1", "Delete Selected"), "Ctrl+D"),
            later("DeleteThisDay2", "Delete This Day"),
            separator(),
            subMenu("AddTo1", "Add To --->",
                    {later("Favorites1", "Favorites Food Database"), later("ShoppingList2", "Shopping List"),
                     later("CombinedShoppingList1", "Combined Shopping List")}),
            separator(),
            subMenu("TimeFormat1", "Time Format",
                    {own(laterCheck("AMPM1", "AM PM", &amPmAction, true), &MainWindow::showAmPmTimes),
                     own(laterCheck("N24Hour1", "24 Hour", &hour24Action), &MainWindow::show24HourTimes),
                     own(laterCheck("ShowSeconds1", "Show Seconds", &showSecondsAction),
                         &MainWindow::toggleSeconds)}),
            separator(),
            later("StyleEditor2", "Style Editor"),
            own(later("ResetGrid2", "Reset Grid"), &MainWindow::resetMealsGrid),
            later("SavetoExcelXMLHTML1", "Save to Excel, XML, HTML,..."),
            separator(),
            pelmo::ui::existingItem(mealsView->filterBuilderAction())});
    // The nested "Add To" menu is not renamed by the bar loop in createMenus, so its item is named
    // here; findChild relies on the table having made a QMenu named "AddTo1".
    findChild<QMenu*>(QStringLiteral("AddTo1"))->menuAction()->setObjectName(QStringLiteral("AddTo1Item"));
    // "Show Seconds" stays outside the group: it is independent of the AM PM / 24 Hour choice.
    radioGroup(this, {amPmAction, hour24Action});
    // Each time the pop-up opens, its items are set up for the grid's current state.
    connect(p, &QMenu::aboutToShow, this, pelmo::ui::guarded(this, &MainWindow::prepareMealsPopup));
    // The selection and the day's rows change under the commands; a copy fills the buffer.
    const auto follow = pelmo::ui::guarded(this, &MainWindow::MealCommandsFollow);
    // Selection changes and changes or scrolling of the Meals rows all recompute which commands
    // are available.
    connect(mealsView, &grid::GridView::selectionChanged, this, follow);
    for (auto signal : {&db::DataSource::dataChanged, &db::DataSource::scrolled})
        connect(&dataModule().Meals_DS, signal, this, follow);
    // Queued, so MealCommandsFollow runs on a later pass of the event loop, after the copy
    // command's own handler has filled the copy buffer; a direct call could still see the buffer
    // empty and keep Paste disabled.
    for (const char* copy : {"CopySelectedRows2", "CopyWholeDay2", "CopyCurrentMeal2", "CopyThisFood2"})
        connect(action(QString::fromLatin1(copy)), &QAction::triggered, this, follow, Qt::QueuedConnection);

    // The totals grid's pop-up; only "Reset Grid" is this window's own command.
    PopupMenuTotals = new QMenu(this);
    PopupMenuTotals->setObjectName(QStringLiteral("PopupMenuTotals"));
    addMenuTable(PopupMenuTotals, {later("SavetoExcelHTMLXML1", "Save to Excel, HTML, XML..."), separator(),
                                   later("StyleEditor1", "Style Editor"),
                                   own(later("ResetGrid1", "Reset Grid"), &MainWindow::resetTotalsGrid)});
}

// Runs just before the meal pop-up shows.
void MainWindow::prepareMealsPopup() {
    grid::GridView* view = mealGrid->view();
    // The menu's showing settles the day's pending edit, but not a time typed in the grid that cannot
    // be read yet: that waits, typed, for the command chosen from the menu, which reads it first.
    if (pelmo::ui::readTypedText(*view)) CheckMealsState();
    // Expanding and collapsing only mean something on a grouped grid, so those two items and
    // separator "N1" show only while it is grouped.
    const bool grouped = view->isGrouped();
    for (const char* name : {"ExpandAll1", "CollapseAllRows1"})
        action(QString::fromLatin1(name))->setVisible(grouped);
    // A missing "N1" is skipped rather than dereferenced.
    if (QAction* separator = findChild<QAction*>(QStringLiteral("N1"))) separator->setVisible(grouped);

    // The pop-up then offers the copy and paste commands as the buffer and selection allow.
    MealCommandsFollow();
}

// Also runs on every selection, data or scroll change of the meal grid and after each copy
// command.
void MainWindow::MealCommandsFollow() {
    // Commands connected by their own code follow the copy buffer and the selection, whenever
    // either changes: their short cuts work exactly when the pop-up would offer them.
    const auto enable = [this](const char* name, bool when) {
        const QString n = QString::fromLatin1(name);
        if (!waiting_.contains(n)) action(n)->setEnabled(when);
    };
    // E.g. with two rows selected: Copy Selected Rows and Delete Selected are enabled, while "Add
    // To" is disabled because it needs exactly one row; with none selected all three are disabled,
    // and Paste follows only the copy buffer.
    const size_t selected = mealGrid->view()->selectedPositions().size();
    enable("PasteFoodMealorDay1", dataModule().copyBuffer.full());
    enable("CopySelectedRows2", selected > 0);
    enable("DeleteSelected1", selected > 0);
    findChild<QMenu*>(QStringLiteral("AddTo1"))->setEnabled(selected == 1);
}

// The day bar: the person picker, the current day's date and description, and two hidden controls
// holding the current person's key.
void MainWindow::createDayBar() {
    dayBar = new QWidget(this);
    dayBar->setObjectName(QStringLiteral("Panel3"));
    auto* outer = new QVBoxLayout(dayBar);
    outer->setContentsMargins(0, 0, 0, 0);
    dayBarGradient = new GradientPanel(dayBar);
    dayBarGradient->setObjectName(QStringLiteral("EsGradient1main"));
    dayBarGradient->setFromColor(QColorConstants::Svg::aqua);
    dayBarGradient->setToColor(QColorConstants::Svg::teal);
    dayBarGradient->setDirection(GradientPanel::Direction::Horizontal);
    outer->addWidget(dayBarGradient);

    auto* bar = new QHBoxLayout(dayBarGradient);
    bar->setContentsMargins(6, 4, 6, 4);
    personBox = new QComboBox(dayBarGradient);
    personBox->setObjectName(QStringLiteral("cxComboBox1"));
    personBox->setToolTip(QStringLiteral("Pick a person here"));
    personBox->setMinimumWidth(120);
    personBox->setMinimumContentsLength(20);
    // The picker's events also pass through this window's eventFilter.
    personBox->installEventFilter(this);
    // textActivated fires only on the user's choice, not on setCurrentText or programmatic
    // changes.
    connect(personBox, &QComboBox::textActivated, this, pelmo::ui::guarded(this, &MainWindow::personChosen));

    DataModule& m = dataModule();
    // Shows the Day field of PersonDay_DS's current record; the bold 12-point font is the design
    // default, which windowSettings' stored font may replace.
    dayText = new grid::DBText(&m.PersonDay_DS, pelmo::col::Day, dayBarGradient);
    dayText->setObjectName(QStringLiteral("DBText3"));
    QFont dayFont = dayText->font();
    dayFont.setPointSize(12);
    dayFont.setBold(true);
    dayText->setFont(dayFont);
    // A double click opens the font choice; windowSettings stores the chosen font.
    connect(dayText, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &MainWindow::chooseDayFont));
    descriptionText = new grid::DBText(&m.PersonDay_DS, pelmo::col::Description, dayBarGradient);
    descriptionText->setObjectName(QStringLiteral("DBText1"));
    connect(descriptionText, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &MainWindow::chooseDescriptionFont));

    personKeyLabel = new QLabel(dayBarGradient);
    personKeyLabel->setObjectName(QStringLiteral("Label1"));
    personKeyLabel->hide();
    personKeyEdit = new QLineEdit(dayBarGradient);
    personKeyEdit->setObjectName(QStringLiteral("cxDBTextEdit1"));
    personKeyEdit->setReadOnly(true);
    personKeyEdit->hide();
    // The edit follows PersonDB.Key; personKeyLabel mirrors the edit, so it always names the current person.
    const auto showKey = pelmo::ui::guarded([this] {
        db::Table& people = dataModule().PersonDB;
        const db::Field* key = people.active() ? people.findField(pelmo::col::Key) : nullptr;
        personKeyEdit->setText(key && !key->isNull() ? key->asString() : QString());
    });
    // The four signals cover moving to another person, edits, record changes and the table opening
    // or closing, so the key never lags behind the current person.
    connect(&m.PersonDB_DS, &db::DataSource::scrolled, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::dataChanged, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::recordChanged, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::activeChanged, this, showKey);
    // An empty key clears the label, so with no person it names none.
    connect(personKeyEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            personKeyLabel->clear();
        else
            personKeyLabel->setText(text);
    });

    bar->addWidget(personBox);
    bar->addSpacing(16);
    bar->addWidget(dayText);
    bar->addSpacing(16);
    // The description takes the stretch, so the picker and day keep their width as the window
    // widens.
    bar->addWidget(descriptionText, 1);
    bar->addWidget(personKeyLabel);
    bar->addWidget(personKeyEdit);
    // Like the tool bar's gradient, a double click lets SetGradient recolour this one.
    connect(dayBarGradient, &GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(dayBarGradient); }));
}

// The body: meal grid on top, a splitter and the bottom panel (pies over totals grid) below, and
// the food graph with its own splitter at the right.
void MainWindow::createBody() {
    DataModule& m = dataModule();
    bodyPanel = new QWidget(this);
    bodyPanel->setObjectName(QStringLiteral("Panel1"));
    auto* across = new QHBoxLayout(bodyPanel);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);

    // Left: the meal grid over the bottom panel.
    auto* left = new QWidget(bodyPanel);
    left->setObjectName(QStringLiteral("Panel1Left"));
    auto* down = new QVBoxLayout(left);
    down->setContentsMargins(0, 0, 0, 0);
    down->setSpacing(0);
    mealPanel = new QWidget(left);
    mealPanel->setObjectName(QStringLiteral("Panel14"));
    auto* mealsLayout = new QVBoxLayout(mealPanel);
    mealsLayout->setContentsMargins(0, 0, 0, 0);
    mealGrid = new MealGridFrame(m, mealPanel);
    mealsLayout->addWidget(mealGrid);

    bottomPanel = new QWidget(left);
    bottomPanel->setObjectName(QStringLiteral("Panel17"));
    // Starts the bottom panel at its design height of 330 along the splitter's axis.
    pelmo::app::setPartSize(bottomPanel, Qt::Horizontal, Panel17DesignHeight);
    // The splitter sits between the meal panel and bottomPanel and resizes bottomPanel.
    bottomSplitter = new pelmo::app::PanelSplitter(Qt::Horizontal, bottomPanel, left);
    bottomSplitter->setObjectName(QStringLiteral("Splitter3"));
    auto* bottom = new QVBoxLayout(bottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    // Needs bottomPanel to exist, as the pies panel is made inside it.
    createPiesPanel();
    totalsPanel = new QWidget(bottomPanel);
    totalsPanel->setObjectName(QStringLiteral("Panel15"));
    auto* totalsLayout = new QVBoxLayout(totalsPanel);
    totalsLayout->setContentsMargins(0, 0, 0, 0);
    totalsGrid = new TotalsGridFrame(m, totalsPanel);
    totalsLayout->addWidget(totalsGrid);
    bottom->addWidget(piesPanel);
    // The pies keep their fixed height; the totals grid takes the rest of the bottom panel.
    bottom->addWidget(totalsPanel, 1);

    down->addWidget(mealPanel, 1);
    down->addWidget(bottomSplitter);
    down->addWidget(bottomPanel);

    // Right: the nutrient graph of the current food.
    createFoodGraph();
    // Placed between the left side and graphPanel, this splitter resizes the graph panel's width.
    graphSplitter = new pelmo::app::PanelSplitter(Qt::Vertical, graphPanel, bodyPanel);
    graphSplitter->setObjectName(QStringLiteral("cxSplitter1"));
    across->addWidget(left, 1);
    across->addWidget(graphSplitter);
    across->addWidget(graphPanel);

    // The design hides the bottom panel and the food graph; the stored settings decide what shows.
    for (QWidget* w : {static_cast<QWidget*>(bottomPanel), totalsPanel, graphPanel,
                       static_cast<QWidget*>(bottomSplitter), static_cast<QWidget*>(graphSplitter)})
        w->hide();

    // The grid's own context menu is switched off; the pop-up is shown from the grid's
    // contextMenuRequested instead. QMenu::popup takes screen coordinates.
    mealGrid->view()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(mealGrid->view(), &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMeals->popup(at); });
    connect(totalsGrid->view(), &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuTotals->popup(at); });
    // The grid pack's own header menu on the totals grid loses its first ten entries.
    connect(totalsGrid->view(), &grid::GridView::headerMenuAboutToShow, this, [](QMenu* menu) {
        // If the header menu has fewer than ten entries, all of them are hidden.
        const QList<QAction*> entries = menu->actions();
        for (int i = 0; i < entries.size() && i < 10; ++i)
            entries[i]->setVisible(false);
    });
    // A double click on a food is "Change Amount of Food" (not the grid's own editing).
    connect(mealGrid->view(), &grid::GridView::cellDoubleClicked, this, [this](int, const QString&) {
        // Triggers only while the command is enabled, so before its code connects it a double
        // click does nothing.
        if (QAction* change = action(QStringLiteral("ChangeAmountofFood1")); change && change->isEnabled())
            change->trigger();
    });
}

// Called from createBody after bottomPanel exists; the panel's fixed height of 150 is the design
// value that stored settings may replace.
void MainWindow::createPiesPanel() {
    piesPanel = new QWidget(bottomPanel);
    piesPanel->setObjectName(QStringLiteral("Panel6"));
    piesPanel->setFixedHeight(Panel6DesignHeight);
    // The panel and the picture both pass their events through this window's eventFilter; the
    // picture's tool tip names the double click that hides the pies and totals grid.
    piesPanel->installEventFilter(this);
    currentFoodPie = newChart(piesPanel, QStringLiteral("Chart7"));
    currentMealPie = newChart(piesPanel, QStringLiteral("Chart1"));
    dayPie = newChart(piesPanel, QStringLiteral("Chart2"));
    goalsPie = newChart(piesPanel, QStringLiteral("Chart4"));
    piesImage = new QLabel(piesPanel);
    piesImage->setObjectName(QStringLiteral("Image2"));
    piesImage->setToolTip(QStringLiteral("Double Click here to make the Pies and Totals Grid disappear."));
    piesImage->setAlignment(Qt::AlignCenter);
    piesImage->setStyleSheet(QStringLiteral("background: white"));
    piesImage->setPixmap(AboutDialog::picture(64));
    piesImage->installEventFilter(this);
    currentFoodBars = newChart(piesPanel, QStringLiteral("Chart6"));
    currentMealBars = newChart(piesPanel, QStringLiteral("Chart3"));
    dayBars = newChart(piesPanel, QStringLiteral("Chart5"));
    // placePies shares the panel's width out, however narrow the parts get.
    for (QWidget* part :
         {currentFoodPie, currentMealPie, dayPie, goalsPie, currentFoodBars, currentMealBars, dayBars})
        part->setMinimumSize(0, 0);
}

// The food graph: one tab page per nutrient group, each with a bar chart named Chart8 to Chart15.
void MainWindow::createFoodGraph() {
    graphPanel = new QWidget(bodyPanel);
    graphPanel->setObjectName(QStringLiteral("Panel2"));
    pelmo::app::setPartSize(graphPanel, Qt::Vertical, Panel2DesignWidth);
    auto* layout = new QVBoxLayout(graphPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    graphPages = new QTabWidget(graphPanel);
    graphPages->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(graphPages);

    // Chart8 on: the pies and bars above take the first seven names.
    static constexpr pelmo::common::ChartPagesDesign Pages = {{
        {"Basic", "", "Chart8"},
        {"Vitamins", "Part 1", "Chart9"},
        {"Vitamins", "Part 2", "Chart15"},
        {"Minerals", "", "Chart10"},
        {"Amino Acids", "", "Chart11"},
        {"Fatty Acids", "Part 1", "Chart12"},
        {"Fatty Acids", "Part 2", "Chart13"},
        {"Other", "", "Chart14"},
    }};
    // Series[i] names the series of page i, so this array must keep the order of Pages; its
    // entries are not in numeric order.
    static constexpr const char* Series[pelmo::ChartPageCount] = {
        "HorizBarSeries1", "HorizBarSeries2", "HorizBarSeries8", "HorizBarSeries3",
        "HorizBarSeries4", "HorizBarSeries5", "HorizBarSeries6", "HorizBarSeries7"};
    const pelmo::common::NutrientChartViews views = pelmo::common::addNutrientChartPages(*graphPages, Pages);
    // The chart takes its view's object name, as newChart does for the pies.
    for (size_t i = 0; i < views.size(); ++i) {
        views[i]->chart().setName(views[i]->objectName());
        pelmo::setUpNutrientChart(views[i]->chart(), QString::fromLatin1(Series[i]));
    }
    // Kept in page order for the code that draws the current food's nutrients.
    graphCharts = pelmo::common::chartsOf(views);
}

// Made inactive; the calls below only register what it stores and restores: checks of menu items,
// panel visibility and sizes, gradients, fonts and the key label's text.
void MainWindow::createFormStorage() {
    windowSettings = new pelmo::ui::WindowState(this);
    windowSettings->setObjectName(QStringLiteral("FormStorage1"));
    windowSettings->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    windowSettings->setActive(false);
    windowSettings->addChecked(autoFitTotalsAction);
    windowSettings->addChecked(piesAction);
    windowSettings->addChecked(totalsAction);
    windowSettings->addVisible(piesPanel);
    // The restore clamps a stored negative height to 0; the pies panel's height is fixed, not
    // merely resized.
    windowSettings->addInt(
        QStringLiteral("Panel6.Height"), [this] { return piesPanel->height(); },
        [this](int h) { piesPanel->setFixedHeight(std::max(0, h)); });
    // The totals panel is only resized, so its layout may still change the height later.
    windowSettings->addInt(
        QStringLiteral("Panel15.Height"), [this] { return totalsPanel->height(); },
        [this](int h) { totalsPanel->resize(totalsPanel->width(), std::max(0, h)); });
    windowSettings->addVisible(totalsPanel);
    windowSettings->addVisible(bottomPanel);
    // The bottom panel's height is restored through its part size, the same way createBody set its
    // design height.
    windowSettings->addInt(
        QStringLiteral("Panel17.Height"), [this] { return bottomPanel->height(); },
        [this](int h) { pelmo::app::setPartSize(bottomPanel, Qt::Horizontal, std::max(0, h)); });
    windowSettings->addVisible(bottomSplitter);
    windowSettings->addChecked(caloriesAction);
    windowSettings->addChecked(gramsAction);
    windowSettings->addGradient(toolBarGradient);
    windowSettings->addGradient(dayBarGradient);
    windowSettings->addFont(dayText);
    // The hidden key label's text is stored too, so it names the person current at the last exit
    // until PersonDB's key replaces it.
    windowSettings->addString(
        QStringLiteral("Label1.Caption"), [this] { return personKeyLabel->text(); },
        [this](const QString& text) { personKeyLabel->setText(text); });
    windowSettings->addChecked(multiSelectAction);
    windowSettings->addChecked(amPmAction);
    windowSettings->addChecked(hour24Action);
    windowSettings->addChecked(stayExpandedAction);
    windowSettings->addChecked(showSecondsAction);
    windowSettings->addChecked(flatAction);
    windowSettings->addChecked(ultraFlatAction);
    windowSettings->addChecked(standardAction);
    windowSettings->addChecked(office11Action);
    windowSettings->addFont(descriptionText);

    // A second store only for the custom colours; it keeps no window placement.
    colorSettings = new pelmo::ui::WindowState(this);
    colorSettings->setObjectName(QStringLiteral("FormStorage2"));
    colorSettings->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    colorSettings->setStorePlacement(false);
    colorSettings->setActive(false);
    colorSettings->addCustomColors();
}
