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

QAction* checkable(QAction* item, bool checked = false) {
    item->setCheckable(true);
    item->setChecked(checked);
    return item;
}

QActionGroup* radioGroup(QObject* owner, std::initializer_list<QAction*> items) {
    auto* group = new QActionGroup(owner);
    group->setExclusive(true);
    for (QAction* item : items)
        group->addAction(item);
    return group;
}

} // namespace

QAction* TForm1::addCommand(QMenu* menu, const QString& name, const QString& caption, const QString& hint) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (!hint.isEmpty()) {
        item->setToolTip(hint);
        item->setStatusTip(hint);
    }
    // Until the code that runs it connects it (connectCommand), a command is shown but disabled.
    item->setEnabled(false);
    waiting_ << name;
    return item;
}

QAction* TForm1::ownCommand(QAction* item, void (TForm1::*handler)()) {
    connectCommand(item->objectName(), [this, handler] { (this->*handler)(); });
    return item;
}

void TForm1::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto newMenu = [bar](const QString& name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name + QStringLiteral("Item"));
        menu->setToolTipsVisible(true);
        return menu;
    };

    QMenu* people = newMenu(QStringLiteral("People1"), QStringLiteral("&People"));
    addCommand(people, QStringLiteral("PersonDatabase1"), QStringLiteral("&Person Database"),
               QStringLiteral("Person Database where you can add people and their goals."));
    addCommand(people, QStringLiteral("PersonDayTable1"), QStringLiteral("Pic&k"),
               QStringLiteral("See all the days for all people that are in the database"));
    addCommand(people, QStringLiteral("Createanewday1"), QStringLiteral("&Create a New Day"),
               QStringLiteral("Create a new day of meals for a person in the person database"));
    addCommand(people, QStringLiteral("DeleteThisDay1"), QStringLiteral("&Delete This Day"),
               QStringLiteral("Delete the current day and all it's meals"));
    people->addSeparator();
    ownCommand(
        addCommand(people, QStringLiteral("Exit1"), QStringLiteral("E&xit"), QStringLiteral("Bye Bye!")),
        &TForm1::Exit1Click);

    QMenu* windows = newMenu(QStringLiteral("Windows1"), QStringLiteral("&Windows"));
    addCommand(windows, QStringLiteral("FavoriteFoodsDatabase1"), QStringLiteral("&Favorite Foods DB"));
    addCommand(windows, QStringLiteral("USDAFoodsDatabase1"), QStringLiteral("Foods &Database"));
    addCommand(windows, QStringLiteral("PhotoAlbum1"), QStringLiteral("&Photo Album"));
    addCommand(windows, QStringLiteral("WeightTracker1"), QStringLiteral("Progress &Tracker"));
    addCommand(windows, QStringLiteral("Recipes1"), QStringLiteral("&Recipe Chest"));
    addCommand(windows, QStringLiteral("ShoppingList1"), QStringLiteral("&Shopping List"));
    ownCommand(addCommand(windows, QStringLiteral("WebLinks1"), QStringLiteral("&Web Links")),
               &TForm1::WebLinks1Click);

    QMenu* meals = newMenu(QStringLiteral("Meals1"), QStringLiteral("&Meals"));
    addCommand(meals, QStringLiteral("MealNames1"), QStringLiteral("&Meal Names"));

    QMenu* options = newMenu(QStringLiteral("Totals2"), QStringLiteral("&Options"));
    AutoFitTotalsGrid1 = ownCommand(checkable(addCommand(options, QStringLiteral("AutoFitTotalsGrid1"),
                                                         QStringLiteral("AutoFit Totals Grid")),
                                              true),
                                    &TForm1::AutoFitTotalsGrid1Click);
    QAction* hideHints = addCommand(options, QStringLiteral("ShowHints1"), QStringLiteral("&Hide Hints"));
    hideHints->setEnabled(true);
    waiting_.removeAll(hideHints->objectName());
    pelmo::common::registerHideHintsItem(hideHints); // runs ShowHints1Click
    StayexpandedwhenGrouped1 =
        ownCommand(checkable(addCommand(options, QStringLiteral("StayexpandedwhenGrouped1"),
                                        QStringLiteral("Stay Expanded when Grouped"))),
                   &TForm1::StayexpandedwhenGrouped1Click);
    addCommand(options, QStringLiteral("PackingtheDatabase1"), QStringLiteral("Packing the Database"));
    QMenu* look = options->addMenu(QStringLiteral("Look and Feel Style"));
    look->setObjectName(QStringLiteral("LookandFeelStyle1"));
    Standard1 = checkable(addCommand(look, QStringLiteral("Standard1"), QStringLiteral("Standard")));
    Flat1 = checkable(addCommand(look, QStringLiteral("Flat1"), QStringLiteral("Flat")));
    UltraFlat1 =
        checkable(addCommand(look, QStringLiteral("UltraFlat1"), QStringLiteral("Ultra Flat")), true);
    Office111 = checkable(addCommand(look, QStringLiteral("Office111"), QStringLiteral("Office 11")));
    radioGroup(this, {Standard1, Flat1, UltraFlat1, Office111});
    addCommand(options, QStringLiteral("Rese1"), QStringLiteral("Reset Display Defaults"));
    QMenu* resets = options->addMenu(QStringLiteral("Reset Favs/FoodDB/AdvFind Grids"));
    resets->setObjectName(QStringLiteral("ResetFavsFoodDBAdvFindGrids1"));
    addCommand(resets, QStringLiteral("ResetFavoritesGrid1"), QStringLiteral("Reset Favorites Grid"));
    addCommand(resets, QStringLiteral("ResetFoodDBGrid1"), QStringLiteral("Reset Food DB Grid"));
    addCommand(resets, QStringLiteral("ResetAdvancedFindGrid1"), QStringLiteral("Reset Advanced Find Grid"));
    addCommand(resets, QStringLiteral("ResetFindIngredientsGrid1"),
               QStringLiteral("Reset Find Ingredients Grid"));
    addCommand(options, QStringLiteral("ResetAllCustomizations1"),
               QStringLiteral("Reset All Customizations"));
    options->addSeparator();
    addCommand(options, QStringLiteral("UpgradeOldDatatoLatest1"),
               QStringLiteral("Upgrade Old Data to Latest"));
    addCommand(options, QStringLiteral("SearchandReplace1"), QStringLiteral("Search and Replace"));

    QMenu* view = newMenu(QStringLiteral("View1"), QStringLiteral("&View"));
    ShowGraph1 =
        ownCommand(checkable(addCommand(view, QStringLiteral("ShowGraph1"), QStringLiteral("&Food Graph"))),
                   &TForm1::ShowGraph1Click);
    ShowPies1 = ownCommand(
        checkable(addCommand(view, QStringLiteral("ShowPies1"), QStringLiteral("Pie/&Bar Charts"))),
        &TForm1::ShowPies1Click);
    ViewPiesandBarsinCalories1 =
        ownCommand(checkable(addCommand(view, QStringLiteral("ViewPiesandBarsinCalories1"),
                                        QStringLiteral("View Pies/Bars in &Calories")),
                             true),
                   &TForm1::ViewPiesandBarsinCalories1Click);
    ViewPiesandBarsinGrams1 = ownCommand(checkable(addCommand(view, QStringLiteral("ViewPiesandBarsinGrams1"),
                                                              QStringLiteral("View Pies/Bars in &Grams"))),
                                         &TForm1::ViewPiesandBarsinGrams1Click);
    radioGroup(this, {ViewPiesandBarsinCalories1, ViewPiesandBarsinGrams1});
    Totals1 =
        ownCommand(checkable(addCommand(view, QStringLiteral("Totals1"), QStringLiteral("Totals Gri&d"))),
                   &TForm1::Totals1Click);
    // "View Pies/Bars in &Grams" has the G of this menu.
    ownCommand(addCommand(view, QStringLiteral("ShowGraph2"), QStringLiteral("Totals G&raph")),
               &TForm1::ShowGraph2Click);

    // A menu bar item without a menu.
    QAction* importExport = bar->addAction(QStringLiteral("&Import/Export"));
    importExport->setObjectName(QStringLiteral("ImportExport1"));
    importExport->setEnabled(false);
    waiting_ << importExport->objectName();

    QMenu* reports = newMenu(QStringLiteral("Reports1"), QStringLiteral("&Reports"));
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
    pelmo::common::addReportCommands(reports, context);

    QMenu* help = newMenu(QStringLiteral("Help1"), QStringLiteral("&Help"));
    ownCommand(addCommand(help, QStringLiteral("Help2"), QStringLiteral("&Help")), &TForm1::Help2Click);
    ownCommand(addCommand(help, QStringLiteral("CustomerSupport1"), QStringLiteral("&Customer Support")),
               &TForm1::CustomerSupport1Click);
    ownCommand(addCommand(help, QStringLiteral("WWWLinks1"), QStringLiteral("WWW &Links")),
               &TForm1::WebLinks1Click);

    QAction* exit = bar->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("EXIT2"));
    exit->setToolTip(QStringLiteral("Leave the Pelmo Program"));
    connect(exit, &QAction::triggered, this, pelmo::ui::guarded(this, &TForm1::Exit1Click));
}

void TForm1::createToolBar() {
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

    connect(cxButton3, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TForm1::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TForm1::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TForm1::cxButton5Click));
    connect(cxButton6, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TForm1::cxButton6Click));
    connect(Button5, &QPushButton::clicked, this, pelmo::ui::guarded(this, &TForm1::Button5Click));
}

void TForm1::createPopupMenus() {
    // The buttons that run a menu command follow its state; the menus exist by now.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cxButton1, "Createanewday1"},     {cxButton2, "PersonDayTable1"},
        {cxButton7, "PersonDatabase1"},    {cxButton8, "FavoriteFoodsDatabase1"},
        {cxButton9, "USDAFoodsDatabase1"}, {cxButton10, "Recipes1"},
        {cxButton11, "WeightTracker1"},    {cxButton12, "PhotoAlbum1"},
        {cxButton13, "ShoppingList1"}};
    for (const auto& [b, name] : buttons)
        bindButton(b, QString::fromLatin1(name));

    grid::GridView* mealsView = FrameMeals1->MealsView;
    // The pop-up's short cuts work while the meal grid has the focus.
    const auto shortcut = [mealsView](QAction* item, const QKeySequence& keys) {
        item->setShortcut(keys);
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        mealsView->addAction(item);
        return item;
    };

    PopupMeals = new QMenu(this);
    PopupMeals->setObjectName(QStringLiteral("PopupMeals"));
    QMenu* p = PopupMeals;
    addCommand(p, QStringLiteral("ChangeAmountofFood1"), QStringLiteral("Change Amount of Food"));
    addCommand(p, QStringLiteral("ScaleaMeal1"), QStringLiteral("Scale a Meal"));
    addCommand(p, QStringLiteral("ConvertMeasureUSorCanadian1"),
               QStringLiteral("C&onvert Measure (U.S. or Canadian)"));
    p->addSeparator();
    ownCommand(shortcut(addCommand(p, QStringLiteral("ExpandAll1"), QStringLiteral("Expand All Rows")),
                        QKeySequence("Ctrl+E")),
               &TForm1::ExpandAll1Click);
    ownCommand(
        shortcut(addCommand(p, QStringLiteral("CollapseAllRows1"), QStringLiteral("Collapse All Rows")),
                 QKeySequence("Ctrl+Q")),
        &TForm1::CollapseAllRows1Click);
    QAction* afterCollapse = p->addSeparator();
    afterCollapse->setObjectName(QStringLiteral("N1"));
    MultiSelectMode2 = ownCommand(
        checkable(addCommand(p, QStringLiteral("MultiSelectMode2"), QStringLiteral("Multi-Select Mode"))),
        &TForm1::MultiSelectMode2Click);
    shortcut(addCommand(p, QStringLiteral("SelectAll2"), QStringLiteral("Select All")),
             QKeySequence("Ctrl+S"));
    shortcut(addCommand(p, QStringLiteral("CopySelectedRows2"), QStringLiteral("Copy Selected Rows")),
             QKeySequence("Ctrl+R"));
    shortcut(addCommand(p, QStringLiteral("CopyWholeDay2"), QStringLiteral("Copy Whole Day")),
             QKeySequence("Ctrl+W"));
    shortcut(addCommand(p, QStringLiteral("CopyCurrentMeal2"), QStringLiteral("Copy Current Meal")),
             QKeySequence("Ctrl+M"));
    shortcut(addCommand(p, QStringLiteral("CopyThisFood2"), QStringLiteral("Copy This Food")),
             QKeySequence("Ctrl+F"));
    shortcut(addCommand(p, QStringLiteral("PasteFoodMealorDay1"), QStringLiteral("Paste Food, Meal or Day")),
             QKeySequence("Ctrl+G"));
    p->addSeparator();
    shortcut(addCommand(p, QStringLiteral("DeleteSelected1"), QStringLiteral("Delete Selected")),
             QKeySequence("Ctrl+D"));
    addCommand(p, QStringLiteral("DeleteThisDay2"), QStringLiteral("Delete This Day"));
    p->addSeparator();
    QMenu* addTo = p->addMenu(QStringLiteral("Add To --->"));
    addTo->setObjectName(QStringLiteral("AddTo1"));
    addTo->menuAction()->setObjectName(QStringLiteral("AddTo1Item"));
    addCommand(addTo, QStringLiteral("Favorites1"), QStringLiteral("Favorites Food Database"));
    addCommand(addTo, QStringLiteral("ShoppingList2"), QStringLiteral("Shopping List"));
    addCommand(addTo, QStringLiteral("CombinedShoppingList1"), QStringLiteral("Combined Shopping List"));
    p->addSeparator();
    QMenu* timeFormat = p->addMenu(QStringLiteral("Time Format"));
    timeFormat->setObjectName(QStringLiteral("TimeFormat1"));
    AMPM1 =
        ownCommand(checkable(addCommand(timeFormat, QStringLiteral("AMPM1"), QStringLiteral("AM PM")), true),
                   &TForm1::AMPM1Click);
    N24Hour1 =
        ownCommand(checkable(addCommand(timeFormat, QStringLiteral("N24Hour1"), QStringLiteral("24 Hour"))),
                   &TForm1::N24Hour1Click);
    radioGroup(this, {AMPM1, N24Hour1});
    ShowSeconds1 = ownCommand(
        checkable(addCommand(timeFormat, QStringLiteral("ShowSeconds1"), QStringLiteral("Show Seconds"))),
        &TForm1::ShowSeconds1Click);
    p->addSeparator();
    addCommand(p, QStringLiteral("StyleEditor2"), QStringLiteral("Style Editor"));
    addCommand(p, QStringLiteral("ResetGrid2"), QStringLiteral("Reset Grid"));
    addCommand(p, QStringLiteral("SavetoExcelXMLHTML1"), QStringLiteral("Save to Excel, XML, HTML,..."));
    p->addSeparator();
    p->addAction(mealsView->filterBuilderAction());
    connect(p, &QMenu::aboutToShow, this, pelmo::ui::guarded(this, &TForm1::PopupMealsPopup));
    // The selection and the day's rows change under the commands; a copy fills the buffer.
    const auto follow = pelmo::ui::guarded(this, &TForm1::MealCommandsFollow);
    connect(mealsView, &grid::GridView::selectionChanged, this, follow);
    for (auto signal : {&db::DataSource::dataChanged, &db::DataSource::scrolled})
        connect(&dataModule().Meals_DS, signal, this, follow);
    for (const char* copy : {"CopySelectedRows2", "CopyWholeDay2", "CopyCurrentMeal2", "CopyThisFood2"})
        connect(action(QString::fromLatin1(copy)), &QAction::triggered, this, follow, Qt::QueuedConnection);

    PopupMenuTotals = new QMenu(this);
    PopupMenuTotals->setObjectName(QStringLiteral("PopupMenuTotals"));
    addCommand(PopupMenuTotals, QStringLiteral("SavetoExcelHTMLXML1"),
               QStringLiteral("Save to Excel, HTML, XML..."));
    PopupMenuTotals->addSeparator();
    addCommand(PopupMenuTotals, QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"));
    addCommand(PopupMenuTotals, QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"));
}

void TForm1::PopupMealsPopup() {
    CheckMealsState();
    grid::GridView* view = FrameMeals1->MealsView;
    const bool grouped = view->isGrouped();
    for (const char* name : {"ExpandAll1", "CollapseAllRows1"})
        action(QString::fromLatin1(name))->setVisible(grouped);
    if (QAction* separator = findChild<QAction*>(QStringLiteral("N1"))) separator->setVisible(grouped);

    MealCommandsFollow();
}

void TForm1::MealCommandsFollow() {
    // Commands connected by their own code follow the copy buffer and the selection, whenever
    // either changes: their short cuts work exactly when the pop-up would offer them.
    const auto enable = [this](const char* name, bool when) {
        const QString n = QString::fromLatin1(name);
        if (!waiting_.contains(n)) action(n)->setEnabled(when);
    };
    const size_t selected = FrameMeals1->MealsView->selectedPositions().size();
    enable("PasteFoodMealorDay1", CopyBufferFull != 0);
    enable("CopySelectedRows2", selected > 0);
    enable("DeleteSelected1", selected > 0);
    findChild<QMenu*>(QStringLiteral("AddTo1"))->setEnabled(selected == 1);
}

void TForm1::createDayBar() {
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
            pelmo::ui::guarded(this, &TForm1::cxComboBox1PropertiesEditValueChanged));

    TDataModule2& m = dataModule();
    DBText3 = new grid::DBText(&m.PersonDay_DS, pelmo::col::Day, EsGradient1main);
    DBText3->setObjectName(QStringLiteral("DBText3"));
    QFont dayFont = DBText3->font();
    dayFont.setPointSize(12);
    dayFont.setBold(true);
    DBText3->setFont(dayFont);
    connect(DBText3, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &TForm1::DBText3DblClick));
    DBText1 = new grid::DBText(&m.PersonDay_DS, pelmo::col::Description, EsGradient1main);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    connect(DBText1, &grid::DBText::doubleClicked, this,
            pelmo::ui::guarded(this, &TForm1::DBText1DblClick));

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

void TForm1::createBody() {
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
    FrameMeals1 = new TFrameMeals(m, Panel14);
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
    FrameMealTotals1 = new TFrameMealTotals(m, Panel15);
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

    FrameMeals1->MealsView->setContextMenuPolicy(Qt::NoContextMenu);
    connect(FrameMeals1->MealsView, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMeals->popup(at); });
    connect(FrameMealTotals1->TotalsView, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuTotals->popup(at); });
    // The grid pack's own header menu on the totals grid loses its first ten entries.
    connect(FrameMealTotals1->TotalsView, &grid::GridView::headerMenuAboutToShow, this, [](QMenu* menu) {
        const QList<QAction*> entries = menu->actions();
        for (int i = 0; i < entries.size() && i < 10; ++i)
            entries[i]->setVisible(false);
    });
    // A double click on a food is "Change Amount of Food" (not the grid's own editing).
    connect(FrameMeals1->MealsView, &grid::GridView::cellDoubleClicked, this, [this](int, const QString&) {
        if (QAction* change = action(QStringLiteral("ChangeAmountofFood1")); change && change->isEnabled())
            change->trigger();
    });
}

void TForm1::createPiesPanel() {
    Panel6 = new QWidget(Panel17);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setFixedHeight(Panel6DesignHeight);
    Panel6->installEventFilter(this);
    Chart7 = newChart(Panel6, QStringLiteral("Chart7"));
    Chart1 = newChart(Panel6, QStringLiteral("Chart1"));
    Chart2 = newChart(Panel6, QStringLiteral("Chart2"));
    Chart4 = newChart(Panel6, QStringLiteral("Chart4"));
    Image2 = new QLabel(Panel6);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Double Click here to make the Pies and Totals Grid disappear."));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setStyleSheet(QStringLiteral("background: white"));
    Image2->setPixmap(TAboutBox::picture(64));
    Image2->installEventFilter(this);
    Chart6 = newChart(Panel6, QStringLiteral("Chart6"));
    Chart3 = newChart(Panel6, QStringLiteral("Chart3"));
    Chart5 = newChart(Panel6, QStringLiteral("Chart5"));
    // Panel6Resize shares the panel's width out, however narrow the parts get.
    for (QWidget* part : {Chart7, Chart1, Chart2, Chart4, Chart6, Chart3, Chart5})
        part->setMinimumSize(0, 0);
}

void TForm1::createFoodGraph() {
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

void TForm1::createFormStorage() {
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
