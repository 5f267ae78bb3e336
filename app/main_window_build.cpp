// The main window's construction: its regions, main menu, tool bar, pop-up menus and stored settings.
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/main_window_widgets.h"
#include "app/meal_frames.h"
#include "common/hints.h"
#include "common/report_starter.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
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
constexpr int Panel17DesignHeight = 330;
constexpr int Panel2DesignWidth = 420;

chart::ChartView* newChart(QWidget* parent, const QString& name) {
    auto* view = new chart::ChartView(parent);
    view->setObjectName(name);
    view->chart().setName(name);
    return view;
}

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
    MenuEntry entry = pelmo::ui::command(QString::fromLatin1(name), QString::fromUtf8(caption), {});
    return hint ? withHint(std::move(entry), QString::fromUtf8(hint)) : entry;
}

MenuEntry laterCheck(const char* name, const char* caption, QAction** item, bool checked = false) {
    return pelmo::ui::checkItem(QString::fromLatin1(name), QString::fromUtf8(caption), {}, checked, item);
}

} // namespace

MenuEntry MainWindow::own(MenuEntry entry, void (MainWindow::*handler)()) {
    ownCommands_.emplace_back(entry.name, handler);
    return entry;
}

void MainWindow::addMenuTable(QWidget* menu, const std::vector<MenuEntry>& entries) {
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        pelmo::ui::addEntries(this, bar, entries);
    else
        pelmo::ui::addEntries(this, static_cast<QMenu*>(menu), entries);
    waitForCommands(entries);
    for (const auto& [name, handler] : std::exchange(ownCommands_, {}))
        connectCommand(name, [this, handler] { (this->*handler)(); });
}

void MainWindow::waitForCommands(const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::SubMenu) waitForCommands(entry.entries);
        if (entry.kind != MenuEntry::Kind::Command || entry.command) continue;
        action(entry.name)->setEnabled(false);
        waiting_ << entry.name;
    }
}

void MainWindow::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    // Made before the table: the hints keep every "&Hide Hints" item in step and run it.
    auto* hideHints = new QAction(QStringLiteral("&Hide Hints"), this);
    hideHints->setObjectName(QStringLiteral("ShowHints1"));
    pelmo::common::registerHideHintsItem(hideHints);

    pelmo::common::ReportContext context;
    context.settlePendingEdit = [this] { CheckMealsState(); };
    context.mealsEmpty = [] { return DataModule2->Meals.isEmpty(); };
    context.personKey = [] { return qint64(DataModule2->PersonDB.fieldByName(pelmo::col::Key).asInteger()); };
    context.dayKey = [] {
        return qint64(DataModule2->PersonDay.fieldByName(pelmo::col::AutoIncKey).asInteger());
    };
    context.foodKey = [] {
        return qint64(DataModule2->Meals.fieldByName(pelmo::col::Key_Autoinc).asInteger());
    };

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
              separator(), own(later("Exit1", "E&xit", "Bye Bye!"), &MainWindow::Exit1Click)}),
         subMenu("Windows1", "&Windows",
                 {later("FavoriteFoodsDatabase1", "&Favorite Foods DB"),
                  later("USDAFoodsDatabase1", "Foods &Database"), later("PhotoAlbum1", "&Photo Album"),
                  later("WeightTracker1", "Progress &Tracker"), later("Recipes1", "&Recipe Chest"),
                  later("ShoppingList1", "&Shopping List"),
                  own(later("WebLinks1", "&Web Links"), &MainWindow::WebLinks1Click)}),
         subMenu("Meals1", "&Meals", {later("MealNames1", "&Meal Names")}),
         subMenu(
             "Totals2", "&Options",
             {own(laterCheck("AutoFitTotalsGrid1", "AutoFit Totals Grid", &AutoFitTotalsGrid1, true),
                  &MainWindow::AutoFitTotalsGrid1Click),
              pelmo::ui::existingItem(hideHints),
              own(laterCheck("StayexpandedwhenGrouped1", "Stay Expanded when Grouped",
                             &StayexpandedwhenGrouped1),
                  &MainWindow::StayexpandedwhenGrouped1Click),
              later("PackingtheDatabase1", "Packing the Database"),
              subMenu("LookandFeelStyle1", "Look and Feel Style",
                      {own(laterCheck("Standard1", "Standard", &Standard1), &MainWindow::Standard1Click),
                       own(laterCheck("Flat1", "Flat", &Flat1), &MainWindow::Flat1Click),
                       own(laterCheck("UltraFlat1", "Ultra Flat", &UltraFlat1, true),
                           &MainWindow::UltraFlat1Click),
                       own(laterCheck("Office111", "Office 11", &Office111), &MainWindow::Office111Click)}),
              own(later("Rese1", "Reset Display Defaults"), &MainWindow::Rese1Click),
              subMenu(
                  "ResetFavsFoodDBAdvFindGrids1", "Reset Favs/FoodDB/AdvFind Grids",
                  {own(later("ResetFavoritesGrid1", "Reset Favorites Grid"),
                       &MainWindow::ResetFavoritesGrid1Click),
                   own(later("ResetFoodDBGrid1", "Reset Food DB Grid"), &MainWindow::ResetFoodDBGrid1Click),
                   own(later("ResetAdvancedFindGrid1", "Reset Advanced Find Grid"),
                       &MainWindow::ResetAdvancedFindGrid1Click),
                   own(later("ResetFindIngredientsGrid1", "Reset Find Ingredients Grid"),
                       &MainWindow::ResetFindIngredientsGrid1Click)}),
              own(later("ResetAllCustomizations1", "Reset All Customizations"),
                  &MainWindow::ResetAllCustomizations1Click),
              separator(), later("UpgradeOldDatatoLatest1", "Upgrade Old Data to Latest"),
              later("SearchandReplace1", "Search and Replace")}),
         subMenu(
             "View1", "&View",
             {own(laterCheck("ShowGraph1", "&Food Graph", &ShowGraph1), &MainWindow::ShowGraph1Click),
              own(laterCheck("ShowPies1", "Pie/&Bar Charts", &ShowPies1), &MainWindow::ShowPies1Click),
              own(laterCheck("ViewPiesandBarsinCalories1", "View Pies/Bars in &Calories",
                             &ViewPiesandBarsinCalories1, true),
                  &MainWindow::ViewPiesandBarsinCalories1Click),
              own(laterCheck("ViewPiesandBarsinGrams1", "View Pies/Bars in &Grams", &ViewPiesandBarsinGrams1),
                  &MainWindow::ViewPiesandBarsinGrams1Click),
              own(laterCheck("Totals1", "Totals Gri&d", &Totals1), &MainWindow::Totals1Click),
              // "View Pies/Bars in &Grams" has the G of this menu.
              own(later("ShowGraph2", "Totals G&raph"), &MainWindow::ShowGraph2Click)}),
         // A menu bar item without a menu.
         later("ImportExport1", "&Import/Export"),
         subMenu("Reports1", "&Reports", pelmo::common::reportEntries(context)),
         subMenu("Help1", "&Help",
                 {own(later("Help2", "&Help"), &MainWindow::Help2Click),
                  own(later("CustomerSupport1", "&Customer Support"), &MainWindow::CustomerSupport1Click),
                  own(later("WWWLinks1", "WWW &Links"), &MainWindow::WebLinks1Click)}),
         withHint(
             pelmo::ui::command(QStringLiteral("EXIT2"), QStringLiteral("E&xit"), [this] { Exit1Click(); }),
             QStringLiteral("Leave the Pelmo Program"))});

    // The menus of the bar show their items' hints, and each is found as an item ("Totals2Item").
    for (QAction* item : bar->actions())
        if (QMenu* menu = item->menu()) {
            item->setObjectName(menu->objectName() + QStringLiteral("Item"));
            menu->setToolTipsVisible(true);
        }
    radioGroup(this, {Standard1, Flat1, UltraFlat1, Office111});
    radioGroup(this, {ViewPiesandBarsinCalories1, ViewPiesandBarsinGrams1});
}

void MainWindow::createToolBar() {
    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* outer = new QVBoxLayout(Panel7);
    outer->setContentsMargins(0, 0, 0, 0);
    EsGradient2 = new pelmo::ui::GradientPanel(Panel7);
    EsGradient2->setObjectName(QStringLiteral("EsGradient2"));
    EsGradient2->setFromColor(QColorConstants::Svg::teal);
    EsGradient2->setToColor(QColorConstants::Svg::aqua);
    EsGradient2->setDirection(pelmo::ui::GradientPanel::Direction::Vertical);
    outer->addWidget(EsGradient2);
    connect(EsGradient2, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(EsGradient2); }));

    auto* row = new QHBoxLayout(EsGradient2);
    row->setContentsMargins(6, 4, 6, 4);
    const auto button = [this, row](const char* name, const char* caption, const char* hint) {
        QPushButton* b = pelmo::ui::newButton(EsGradient2, QString::fromLatin1(name),
                                              QString::fromUtf8(caption), QString::fromLatin1(hint));
        // On a narrow screen the buttons narrow rather than widen the window.
        b->setMinimumWidth(24);
        row->addWidget(b);
        return b;
    };
    cxButton1 = button("cxButton1", "&New Day", "Create a new meal day for the current person ");
    cxButton2 = button("cxButton2", "Pic&k", "Pick a day from all of the current person's meal days");
    row->addSpacing(12);
    cxButton3 = button("cxButton3", "|<", "Oldest Day");
    cxButton4 = button("cxButton4", "<", "The Day Before");
    cxButton5 = button("cxButton5", ">", "The Day After");
    cxButton6 = button("cxButton6", ">|", "Most Recent Day");
    row->addSpacing(12);
    cxButton7 = button("cxButton7", "People", "Open the People Database");
    cxButton8 = button("cxButton8", "Favorites", "Favorites Food Database");
    cxButton9 = button("cxButton9", "Foods", "Open the Foods Database");
    cxButton10 = button("cxButton10", "Recipes", "Recipe Chest");
    cxButton11 = button("cxButton11", "Tracker", "Progress Tracker");
    cxButton12 = button("cxButton12", "Photos", "Photo Album");
    cxButton13 = button("cxButton13", "Shopping", "Shopping List");
    Button5 = button("Button5", "T", "Do the totals");
    Button5->hide();
    row->addStretch(1);

    connect(cxButton3, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::cxButton5Click));
    connect(cxButton6, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::cxButton6Click));
    connect(Button5, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MainWindow::Button5Click));
}

void MainWindow::createPopupMenus() {
    // The buttons that run a menu command follow its state; the menus exist by now.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cxButton1, "Createanewday1"},     {cxButton2, "PersonDayTable1"},
        {cxButton7, "PersonDatabase1"},    {cxButton8, "FavoriteFoodsDatabase1"},
        {cxButton9, "USDAFoodsDatabase1"}, {cxButton10, "Recipes1"},
        {cxButton11, "WeightTracker1"},    {cxButton12, "PhotoAlbum1"},
        {cxButton13, "ShoppingList1"}};
    for (const auto& [b, name] : buttons)
        bindButton(b, QString::fromLatin1(name));

    grid::GridView* mealsView = FrameMeals1->view();
    // The pop-up's short cuts work while the meal grid has the focus.
    const auto key = [mealsView](MenuEntry entry, const char* keys) {
        return withShortcut(std::move(entry), QKeySequence(QString::fromLatin1(keys)), mealsView);
    };
    PopupMeals = new QMenu(this);
    PopupMeals->setObjectName(QStringLiteral("PopupMeals"));
    QMenu* p = PopupMeals;
    addMenuTable(
        p, {later("ChangeAmountofFood1", "Change Amount of Food"),
            later("ScaleaMeal1", "Scale a Meal"),
            later("ConvertMeasureUSorCanadian1", "C&onvert Measure (U.S. or Canadian)"),
            separator(),
            own(key(later("ExpandAll1", "Expand All Rows"), "Ctrl+E"), &MainWindow::ExpandAll1Click),
            own(key(later("CollapseAllRows1", "Collapse All Rows"), "Ctrl+Q"),
                &MainWindow::CollapseAllRows1Click),
            separator(QStringLiteral("N1")),
            own(laterCheck("MultiSelectMode2", "Multi-Select Mode", &MultiSelectMode2),
                &MainWindow::MultiSelectMode2Click),
            key(later("SelectAll2", "Select All"), "Ctrl+S"),
            key(later("CopySelectedRows2", "Copy Selected Rows"), "Ctrl+R"),
            key(later("CopyWholeDay2", "Copy Whole Day"), "Ctrl+W"),
            key(later("CopyCurrentMeal2", "Copy Current Meal"), "Ctrl+M"),
            key(later("CopyThisFood2", "Copy This Food"), "Ctrl+F"),
            key(later("PasteFoodMealorDay1", "Paste Food, Meal or Day"), "Ctrl+G"),
            separator(),
            key(later("DeleteSelected1", "Delete Selected"), "Ctrl+D"),
            later("DeleteThisDay2", "Delete This Day"),
            separator(),
            subMenu("AddTo1", "Add To --->",
                    {later("Favorites1", "Favorites Food Database"), later("ShoppingList2", "Shopping List"),
                     later("CombinedShoppingList1", "Combined Shopping List")}),
            separator(),
            subMenu("TimeFormat1", "Time Format",
                    {own(laterCheck("AMPM1", "AM PM", &AMPM1, true), &MainWindow::AMPM1Click),
                     own(laterCheck("N24Hour1", "24 Hour", &N24Hour1), &MainWindow::N24Hour1Click),
                     own(laterCheck("ShowSeconds1", "Show Seconds", &ShowSeconds1),
                         &MainWindow::ShowSeconds1Click)}),
            separator(),
            later("StyleEditor2", "Style Editor"),
            own(later("ResetGrid2", "Reset Grid"), &MainWindow::ResetGrid2Click),
            later("SavetoExcelXMLHTML1", "Save to Excel, XML, HTML,..."),
            separator(),
            pelmo::ui::existingItem(mealsView->filterBuilderAction())});
    findChild<QMenu*>(QStringLiteral("AddTo1"))->menuAction()->setObjectName(QStringLiteral("AddTo1Item"));
    radioGroup(this, {AMPM1, N24Hour1});
    connect(p, &QMenu::aboutToShow, this, pelmo::ui::guarded(this, &MainWindow::PopupMealsPopup));
    // The selection and the day's rows change under the commands; a copy fills the buffer.
    const auto follow = pelmo::ui::guarded(this, &MainWindow::MealCommandsFollow);
    connect(mealsView, &grid::GridView::selectionChanged, this, follow);
    for (auto signal : {&db::DataSource::dataChanged, &db::DataSource::scrolled})
        connect(&dataModule().Meals_DS, signal, this, follow);
    for (const char* copy : {"CopySelectedRows2", "CopyWholeDay2", "CopyCurrentMeal2", "CopyThisFood2"})
        connect(action(QString::fromLatin1(copy)), &QAction::triggered, this, follow, Qt::QueuedConnection);

    PopupMenuTotals = new QMenu(this);
    PopupMenuTotals->setObjectName(QStringLiteral("PopupMenuTotals"));
    addMenuTable(PopupMenuTotals, {later("SavetoExcelHTMLXML1", "Save to Excel, HTML, XML..."), separator(),
                                   later("StyleEditor1", "Style Editor"),
                                   own(later("ResetGrid1", "Reset Grid"), &MainWindow::ResetGrid1Click)});
}

void MainWindow::PopupMealsPopup() {
    CheckMealsState();
    grid::GridView* view = FrameMeals1->view();
    const bool grouped = view->isGrouped();
    for (const char* name : {"ExpandAll1", "CollapseAllRows1"})
        action(QString::fromLatin1(name))->setVisible(grouped);
    if (QAction* separator = findChild<QAction*>(QStringLiteral("N1"))) separator->setVisible(grouped);

    MealCommandsFollow();
}

void MainWindow::MealCommandsFollow() {
    // Commands connected by their own code follow the copy buffer and the selection, whenever
    // either changes: their short cuts work exactly when the pop-up would offer them.
    const auto enable = [this](const char* name, bool when) {
        const QString n = QString::fromLatin1(name);
        if (!waiting_.contains(n)) action(n)->setEnabled(when);
    };
    const size_t selected = FrameMeals1->view()->selectedPositions().size();
    enable("PasteFoodMealorDay1", dataModule().copyBuffer.full());
    enable("CopySelectedRows2", selected > 0);
    enable("DeleteSelected1", selected > 0);
    findChild<QMenu*>(QStringLiteral("AddTo1"))->setEnabled(selected == 1);
}

void MainWindow::createDayBar() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* outer = new QVBoxLayout(Panel3);
    outer->setContentsMargins(0, 0, 0, 0);
    EsGradient1main = new GradientPanel(Panel3);
    EsGradient1main->setObjectName(QStringLiteral("EsGradient1main"));
    EsGradient1main->setFromColor(QColorConstants::Svg::aqua);
    EsGradient1main->setToColor(QColorConstants::Svg::teal);
    EsGradient1main->setDirection(GradientPanel::Direction::Horizontal);
    outer->addWidget(EsGradient1main);

    auto* bar = new QHBoxLayout(EsGradient1main);
    bar->setContentsMargins(6, 4, 6, 4);
    cxComboBox1 = new QComboBox(EsGradient1main);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setToolTip(QStringLiteral("Pick a person here"));
    cxComboBox1->setMinimumWidth(120);
    cxComboBox1->setMinimumContentsLength(20);
    cxComboBox1->installEventFilter(this);
    connect(cxComboBox1, &QComboBox::textActivated, this,
            pelmo::ui::guarded(this, &MainWindow::cxComboBox1PropertiesEditValueChanged));

    TDataModule2& m = dataModule();
    DBText3 = new grid::DBText(&m.PersonDay_DS, pelmo::col::Day, EsGradient1main);
    DBText3->setObjectName(QStringLiteral("DBText3"));
    QFont dayFont = DBText3->font();
    dayFont.setPointSize(12);
    dayFont.setBold(true);
    DBText3->setFont(dayFont);
    connect(DBText3, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &MainWindow::DBText3DblClick));
    DBText1 = new grid::DBText(&m.PersonDay_DS, pelmo::col::Description, EsGradient1main);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    connect(DBText1, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &MainWindow::DBText1DblClick));

    Label1 = new QLabel(EsGradient1main);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();
    cxDBTextEdit1 = new QLineEdit(EsGradient1main);
    cxDBTextEdit1->setObjectName(QStringLiteral("cxDBTextEdit1"));
    cxDBTextEdit1->setReadOnly(true);
    cxDBTextEdit1->hide();
    // The edit follows PersonDB.Key; Label1 mirrors the edit, so it always names the current person.
    const auto showKey = pelmo::ui::guarded([this] {
        db::Table& people = dataModule().PersonDB;
        const db::Field* key = people.active() ? people.findField(pelmo::col::Key) : nullptr;
        cxDBTextEdit1->setText(key && !key->isNull() ? key->asString() : QString());
    });
    connect(&m.PersonDB_DS, &db::DataSource::scrolled, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::dataChanged, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::recordChanged, this, showKey);
    connect(&m.PersonDB_DS, &db::DataSource::activeChanged, this, showKey);
    connect(cxDBTextEdit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            Label1->clear();
        else
            Label1->setText(text);
    });

    bar->addWidget(cxComboBox1);
    bar->addSpacing(16);
    bar->addWidget(DBText3);
    bar->addSpacing(16);
    bar->addWidget(DBText1, 1);
    bar->addWidget(Label1);
    bar->addWidget(cxDBTextEdit1);
    connect(EsGradient1main, &GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(EsGradient1main); }));
}

void MainWindow::createBody() {
    TDataModule2& m = dataModule();
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* across = new QHBoxLayout(Panel1);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(0);

    // Left: the meal grid over the bottom panel.
    auto* left = new QWidget(Panel1);
    left->setObjectName(QStringLiteral("Panel1Left"));
    auto* down = new QVBoxLayout(left);
    down->setContentsMargins(0, 0, 0, 0);
    down->setSpacing(0);
    Panel14 = new QWidget(left);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    auto* mealsLayout = new QVBoxLayout(Panel14);
    mealsLayout->setContentsMargins(0, 0, 0, 0);
    FrameMeals1 = new MealGridFrame(m, Panel14);
    mealsLayout->addWidget(FrameMeals1);

    Panel17 = new QWidget(left);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    pelmo::app::setPartSize(Panel17, Qt::Horizontal, Panel17DesignHeight);
    Splitter3 = new pelmo::app::PanelSplitter(Qt::Horizontal, Panel17, left);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    auto* bottom = new QVBoxLayout(Panel17);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    createPiesPanel();
    Panel15 = new QWidget(Panel17);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    auto* totalsLayout = new QVBoxLayout(Panel15);
    totalsLayout->setContentsMargins(0, 0, 0, 0);
    FrameMealTotals1 = new TotalsGridFrame(m, Panel15);
    totalsLayout->addWidget(FrameMealTotals1);
    bottom->addWidget(Panel6);
    bottom->addWidget(Panel15, 1);

    down->addWidget(Panel14, 1);
    down->addWidget(Splitter3);
    down->addWidget(Panel17);

    // Right: the nutrient graph of the current food.
    createFoodGraph();
    cxSplitter1 = new pelmo::app::PanelSplitter(Qt::Vertical, Panel2, Panel1);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    across->addWidget(left, 1);
    across->addWidget(cxSplitter1);
    across->addWidget(Panel2);

    // The design hides the bottom panel and the food graph; the stored settings decide what shows.
    for (QWidget* w : {static_cast<QWidget*>(Panel17), Panel15, Panel2, static_cast<QWidget*>(Splitter3),
                       static_cast<QWidget*>(cxSplitter1)})
        w->hide();

    FrameMeals1->view()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(FrameMeals1->view(), &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMeals->popup(at); });
    connect(FrameMealTotals1->view(), &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuTotals->popup(at); });
    // The grid pack's own header menu on the totals grid loses its first ten entries.
    connect(FrameMealTotals1->view(), &grid::GridView::headerMenuAboutToShow, this, [](QMenu* menu) {
        const QList<QAction*> entries = menu->actions();
        for (int i = 0; i < entries.size() && i < 10; ++i)
            entries[i]->setVisible(false);
    });
    // A double click on a food is "Change Amount of Food" (not the grid's own editing).
    connect(FrameMeals1->view(), &grid::GridView::cellDoubleClicked, this, [this](int, const QString&) {
        if (QAction* change = action(QStringLiteral("ChangeAmountofFood1")); change && change->isEnabled())
            change->trigger();
    });
}

void MainWindow::createPiesPanel() {
    Panel6 = new QWidget(Panel17);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(Panel6DesignHeight);
    Panel6->installEventFilter(this);
    currentFoodPie = newChart(Panel6, QStringLiteral("Chart7"));
    currentMealPie = newChart(Panel6, QStringLiteral("Chart1"));
    dayPie = newChart(Panel6, QStringLiteral("Chart2"));
    goalsPie = newChart(Panel6, QStringLiteral("Chart4"));
    Image2 = new QLabel(Panel6);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Double Click here to make the Pies and Totals Grid disappear."));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setStyleSheet(QStringLiteral("background: white"));
    Image2->setPixmap(AboutDialog::picture(64));
    Image2->installEventFilter(this);
    currentFoodBars = newChart(Panel6, QStringLiteral("Chart6"));
    currentMealBars = newChart(Panel6, QStringLiteral("Chart3"));
    dayBars = newChart(Panel6, QStringLiteral("Chart5"));
    // Panel6Resize shares the panel's width out, however narrow the parts get.
    for (QWidget* part :
         {currentFoodPie, currentMealPie, dayPie, goalsPie, currentFoodBars, currentMealBars, dayBars})
        part->setMinimumSize(0, 0);
}

void MainWindow::createFoodGraph() {
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    pelmo::app::setPartSize(Panel2, Qt::Vertical, Panel2DesignWidth);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    cxPageControl1 = new QTabWidget(Panel2);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(cxPageControl1);

    const auto page = [](QTabWidget* tabs, const QString& caption, chart::ChartView* chart) {
        tabs->addTab(chart, caption);
        return chart;
    };
    const auto parts = [this](const QString& caption) {
        auto* inner = new QTabWidget(cxPageControl1);
        cxPageControl1->addTab(inner, caption);
        return inner;
    };
    Chart8 =
        page(cxPageControl1, QStringLiteral("Basic"), newChart(cxPageControl1, QStringLiteral("Chart8")));
    QTabWidget* vitamins = parts(QStringLiteral("Vitamins"));
    Chart9 = page(vitamins, QStringLiteral("Part 1"), newChart(vitamins, QStringLiteral("Chart9")));
    Chart15 = page(vitamins, QStringLiteral("Part 2"), newChart(vitamins, QStringLiteral("Chart15")));
    Chart10 =
        page(cxPageControl1, QStringLiteral("Minerals"), newChart(cxPageControl1, QStringLiteral("Chart10")));
    Chart11 = page(cxPageControl1, QStringLiteral("Amino Acids"),
                   newChart(cxPageControl1, QStringLiteral("Chart11")));
    QTabWidget* fatty = parts(QStringLiteral("Fatty Acids"));
    Chart12 = page(fatty, QStringLiteral("Part 1"), newChart(fatty, QStringLiteral("Chart12")));
    Chart13 = page(fatty, QStringLiteral("Part 2"), newChart(fatty, QStringLiteral("Chart13")));
    Chart14 =
        page(cxPageControl1, QStringLiteral("Other"), newChart(cxPageControl1, QStringLiteral("Chart14")));

    const std::pair<chart::ChartView*, const char*> series[] = {
        {Chart8, "HorizBarSeries1"},  {Chart9, "HorizBarSeries2"},  {Chart15, "HorizBarSeries8"},
        {Chart10, "HorizBarSeries3"}, {Chart11, "HorizBarSeries4"}, {Chart12, "HorizBarSeries5"},
        {Chart13, "HorizBarSeries6"}, {Chart14, "HorizBarSeries7"}};
    for (const auto& [view, name] : series)
        pelmo::setUpNutrientChart(view->chart(), QString::fromLatin1(name));
}

void MainWindow::createFormStorage() {
    FormStorage1 = new pelmo::ui::WindowState(this);
    FormStorage1->setObjectName(QStringLiteral("FormStorage1"));
    FormStorage1->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    FormStorage1->setActive(false);
    FormStorage1->addChecked(AutoFitTotalsGrid1);
    FormStorage1->addChecked(ShowPies1);
    FormStorage1->addChecked(Totals1);
    FormStorage1->addVisible(Panel6);
    FormStorage1->addInt(
        QStringLiteral("Panel6.Height"), [this] { return Panel6->height(); },
        [this](int h) { Panel6->setFixedHeight(std::max(0, h)); });
    FormStorage1->addInt(
        QStringLiteral("Panel15.Height"), [this] { return Panel15->height(); },
        [this](int h) { Panel15->resize(Panel15->width(), std::max(0, h)); });
    FormStorage1->addVisible(Panel15);
    FormStorage1->addVisible(Panel17);
    FormStorage1->addInt(
        QStringLiteral("Panel17.Height"), [this] { return Panel17->height(); },
        [this](int h) { pelmo::app::setPartSize(Panel17, Qt::Horizontal, std::max(0, h)); });
    FormStorage1->addVisible(Splitter3);
    FormStorage1->addChecked(ViewPiesandBarsinCalories1);
    FormStorage1->addChecked(ViewPiesandBarsinGrams1);
    FormStorage1->addGradient(EsGradient2);
    FormStorage1->addGradient(EsGradient1main);
    FormStorage1->addFont(DBText3);
    FormStorage1->addString(
        QStringLiteral("Label1.Caption"), [this] { return Label1->text(); },
        [this](const QString& text) { Label1->setText(text); });
    FormStorage1->addChecked(MultiSelectMode2);
    FormStorage1->addChecked(AMPM1);
    FormStorage1->addChecked(N24Hour1);
    FormStorage1->addChecked(StayexpandedwhenGrouped1);
    FormStorage1->addChecked(ShowSeconds1);
    FormStorage1->addChecked(Flat1);
    FormStorage1->addChecked(UltraFlat1);
    FormStorage1->addChecked(Standard1);
    FormStorage1->addChecked(Office111);
    FormStorage1->addFont(DBText1);

    FormStorage2 = new pelmo::ui::WindowState(this);
    FormStorage2->setObjectName(QStringLiteral("FormStorage2"));
    FormStorage2->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    FormStorage2->setStorePlacement(false);
    FormStorage2->setActive(false);
    FormStorage2->addCustomColors();
}
