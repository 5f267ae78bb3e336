/*
 * Builds the Search and Replace dialog. The user picks a table (meal days, favorites or recipe
 * ingredients) and a food from that table's distinct food list, selects matching rows in the upper
 * grid, and replaces them with the row held in dxSandR, which is filled from other windows.
 * FoodQuery feeds the picker, and three live match queries, one per table, feed three grid views
 * in a stacked widget; table_ chooses which query and view are current. replaceSelected collects
 * the selected rows' keys, closes the match query and passes the keys to replaceRows with a
 * throttled progress callback, then reads both lists again. Grid layouts are loaded from per-view
 * files at construction and stored or deleted on close, according to the reset flags.
 */
#include "maintenance/search_replace.h"

#include "common/change_amount_of_replacement.h"
#include "common/main_window_host.h"
#include "common/pending_edit.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

using pelmo::maintenance::ReplaceOption;
using pelmo::maintenance::SearchTable;
using pelmo::ui::Dialogs;

namespace {

// Each view's layout file and style file. They are loaded into the grid at construction; on close
// they are stored again or, after a reset command, deleted.
const grid::GridFiles MealFiles{QStringLiteral("PMSRMView146.ini"), QStringLiteral("styles/srMealStyle.ini")};
const grid::GridFiles FavsFiles{QStringLiteral("PMFavsView146.ini"), QStringLiteral("styles/srFavsStyle.ini")};
const grid::GridFiles IngredFiles{QStringLiteral("PMIngredView146.ini"), QStringLiteral("styles/srIngredStyle.ini")};
const grid::GridFiles ReplaceFiles{QStringLiteral("PMReplaceView146.ini"),
                                   QStringLiteral("styles/srReplaceStyle.ini")};

// Put in front of the query's SQL lines, joined by '\r', in the message shown when a query cannot
// be opened.
const QString CouldNotPrepare = QStringLiteral("could not prepare that query\r");

// A view's columns: `first` in this order (with their captions), then every other field of the
// rows in their own order; `hidden` stay hidden.
std::vector<grid::GridColumn> viewColumns(const std::vector<db::FieldDef>& fields,
                                          const std::vector<std::pair<QString, QString>>& first,
                                          const QStringList& hidden, const QStringList& editable = {}) {
    // Worked example: fields Key, Food, RecId and Amount, with first {Food} and hidden {Key}, give
    // Food, Key (hidden), Amount, then RecId, which comes last, hidden and kept out of the column
    // chooser. Names in first that the fields lack are skipped.
    std::vector<grid::GridColumn> columns;
    auto add = [&](const db::FieldDef& f, const QString& caption) {
        grid::GridColumn c;
        c.name = f.name;
        c.fieldName = f.name;
        c.caption = caption;
        c.displayFormat = f.displayFormat;
        // Names are matched ignoring case in both hidden and editable; without editable, every
        // column is read-only.
        c.visible = !hidden.contains(f.name, Qt::CaseInsensitive);
        c.readOnly = !editable.contains(f.name, Qt::CaseInsensitive);
        // Food, Day and Recipe_Name get fixed widths; the other columns keep the grid's own.
        if (f.name.compare(pelmo::col::Food, Qt::CaseInsensitive) == 0) c.width = 240;
        if (f.name.compare(pelmo::col::Day, Qt::CaseInsensitive) == 0) c.width = 95; // "2024-Dec-31"
        if (f.name.compare(pelmo::col::Recipe_Name, Qt::CaseInsensitive) == 0) c.width = 160;
        columns.push_back(c);
    };
    auto find = [&](const QString& name) -> const db::FieldDef* {
        for (const db::FieldDef& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
        return nullptr;
    };
    QStringList placed;
    for (const auto& [name, caption] : first)
        if (const db::FieldDef* f = find(name)) {
            add(*f, caption);
            // placed keeps the names as the fields spell them and is searched ignoring case, so a
            // field listed in first is not added a second time by the loop below.
            placed << f->name;
        }
    for (const db::FieldDef& f : fields)
        if (!placed.contains(f.name, Qt::CaseInsensitive) && f.name != QLatin1String("RecId")) add(f, {});
    if (const db::FieldDef* recId = find(QStringLiteral("RecId"))) {
        add(*recId, {});
        columns.back().visible = false;
        columns.back().chooserAllowed = false;
    }
    return columns;
}

// Columns given by name only; each gets an empty caption for viewColumns.
std::vector<std::pair<QString, QString>> named(std::initializer_list<const char*> names) {
    std::vector<std::pair<QString, QString>> out;
    for (const char* n : names)
        out.emplace_back(QString::fromLatin1(n), QString());
    return out;
}

// Only the "Header" style is set; every other style stays as a new Table sheet has it.
grid::StyleSheet headerColoured(const QColor& colour) {
    grid::StyleSheet sheet(grid::ViewKind::Table);
    grid::Style header;
    header.color = grid::fromQColor(colour);
    sheet.setStyle(QStringLiteral("Header"), header);
    return sheet;
}

} // namespace

SearchReplaceWindow::SearchReplaceWindow(DataModule& dm, SearchReplaceServices services, QWidget* parent)
    : QDialog(parent), dm_(dm), services_(std::move(services)),
      FoodQuery(dm.connection, QStringLiteral("FoodQuery")),
      FoodViewQuery(dm.connection, QStringLiteral("FoodViewQuery")),
      FavsQuery(dm.connection, QStringLiteral("FavsQuery")),
      IngredQuery(dm.connection, QStringLiteral("IngredQuery")) {
    setObjectName(QStringLiteral("FormSandR"));
    setWindowTitle(QStringLiteral("Search and Replace"));
    setSizeGripEnabled(true);
    resize(1000, 720);

    // FoodQuery starts on the meal-day list, matching the Meal Days button checked below;
    // chooseTable later swaps only its second SQL line.
    FoodQuery.setSql(pelmo::maintenance::foodListSql(SearchTable::Meals));
    const struct {
        db::Query& query;
        SearchTable table;
        const char* schema;
    } matches[] = {{FoodViewQuery, SearchTable::Meals, "Meals"},
                   {FavsQuery, SearchTable::Favorites, "Favorites"},
                   {IngredQuery, SearchTable::Ingredients, "RecipeDet"}};
    // Each match query gets its table's field definitions from the schema before it is first
    // opened, together with the SQL whose name parameter openMatches sets.
    for (const auto& m : matches) {
        m.query.setLive(true);
        m.query.setSql(pelmo::maintenance::matchSql(m.table));
        m.query.setFieldDefs(pelmo::schema::component(QString::fromLatin1(m.schema)).fields);
    }

    // ---- Steps 1 and 2 ----
    auto* step1 = new QGroupBox(QStringLiteral("Step 1  Pick the table that you would like to use"), this);
    mealDaysButton = new QRadioButton(QStringLiteral("Meal Days"), step1);
    mealDaysButton->setObjectName(QStringLiteral("RadioButton1"));
    mealDaysButton->setChecked(true);
    favoritesButton = new QRadioButton(QStringLiteral("Favorite Foods"), step1);
    favoritesButton->setObjectName(QStringLiteral("RadioButton2"));
    ingredientsButton = new QRadioButton(QStringLiteral("Recipe Ingredients"), step1);
    ingredientsButton->setObjectName(QStringLiteral("RadioButton3"));
    findButton = pelmo::ui::newButton(step1, QStringLiteral("Button1"), QStringLiteral("Find"));
    // Hidden, because a search starts from the picker instead, when an item is chosen or Return is
    // pressed.
    findButton->setVisible(false);
    auto* step1Row = new QHBoxLayout(step1);
    for (QWidget* w : {static_cast<QWidget*>(mealDaysButton), static_cast<QWidget*>(favoritesButton),
                       static_cast<QWidget*>(ingredientsButton), static_cast<QWidget*>(findButton)})
        step1Row->addWidget(w);
    step1Row->addStretch();
    tableLabel = pelmo::ui::newLabel(this, QStringLiteral("cxLabel3"), QStringLiteral("MEALS"));
    QFont big = tableLabel->font();
    // The table label is shown bold at twice the font's point size.
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    tableLabel->setFont(big);

    auto* step2 = new QGroupBox(QStringLiteral("Step 2 Select the Food that you are searching for "), this);
    foodPicker = new QComboBox(step2);
    foodPicker->setObjectName(QStringLiteral("cxLookupComboBox1"));
    foodPicker->setEditable(true);
    // Typed text is never added to the list; pickerEntered matches it against the list instead.
    foodPicker->setInsertPolicy(QComboBox::NoInsert);
    foodPicker->setMaxVisibleItems(15);
    foodPicker->setMinimumContentsLength(40);
    foodPicker->setToolTip(
        QStringLiteral("This contains the distinct Food from your chosen table. Select one."));
    (new QHBoxLayout(step2))->addWidget(foodPicker, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(step1);
    top->addWidget(tableLabel);
    top->addWidget(step2, 1);

    auto* step3 = pelmo::ui::newLabel(this, QStringLiteral("Label3"),
                                      QStringLiteral("Step 3  Select one or more records to Replace in the grid "
                                                     "below (use SHIFT-Click or CTRL-Click)"));

    // ---- The upper grid: one view for each table ----
    matchViews = new QStackedWidget(this);
    matchViews->setObjectName(QStringLiteral("cxGrid1"));
    const std::vector<db::FieldDef>& mealFields = pelmo::schema::component(QStringLiteral("Meals")).fields;
    MealView = makeView(QStringLiteral("MealView"), &FoodViewDS, QColor(128, 255, 255));
    MealView->setColumns(viewColumns(mealFields,
                                     {{QStringLiteral("Person"), QStringLiteral("Person/Plan")},
                                      {QStringLiteral("Day"), {}},
                                      {QStringLiteral("Meal"), {}},
                                      {QStringLiteral("Time"), {}},
                                      {QStringLiteral("Food_Code"), QStringLiteral("Food Code")},
                                      {QStringLiteral("Food"), {}},
                                      {QStringLiteral("Amount"), {}},
                                      {QStringLiteral("Unit"), {}},
                                      {QStringLiteral("Source"), {}},
                                      {QStringLiteral("Food_Group"), {}},
                                      {QStringLiteral("Grams_g"), {}}},
                                     {QStringLiteral("Key_Autoinc"), QStringLiteral("PerDayKey")}));
    // The Day format is set after the columns exist, and columnChanged makes the view apply it.
    MealView->column(pelmo::col::Day).displayFormat = QStringLiteral("yyyy-mmm-dd");
    MealView->columnChanged(pelmo::col::Day);
    FavsView = makeView(QStringLiteral("FavsView"), &FavsDS, QColor(128, 255, 0));
    FavsView->setColumns(viewColumns(pelmo::schema::component(QStringLiteral("Favorites")).fields,
                                     named({"Person", "Food_Code", "Source", "Food", "Amount", "Unit", "Grams_g"}),
                                     {QStringLiteral("Key"), QStringLiteral("PersonKey")}));
    IngredView = makeView(QStringLiteral("IngredView"), &IngredDS, QColor(255, 255, 128));
    IngredView->setColumns(viewColumns(pelmo::schema::component(QStringLiteral("RecipeDet")).fields,
                                       named({"Recipe_Name", "Source", "Food_Code", "Food", "Amount", "Unit",
                                              "Food_Group", "Grams_g"}),
                                       {QStringLiteral("Key"), QStringLiteral("MasterKey")}));
    // All three views share these settings: read-only, several rows selectable, and a navigator
    // with first, prior, next, last and refresh. Each goes into the stacked widget in the order
    // Meal, Favs, Ingred.
    for (grid::GridView* view : {MealView, FavsView, IngredView}) {
        view->setReadOnly(true);
        view->setMultiSelect(true);
        view->setNavigatorVisible(true);
        view->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                                      grid::Navigator::Last | grid::Navigator::Refresh);
        view->setDesignDefaults();
        matchViews->addWidget(view);

        // One popup per view; the view's object name in the command names keeps them distinct
        // across the three menus.
        auto* popup = new QMenu(this);
        popup->setObjectName(view->objectName() + QStringLiteral("Popup"));
        pelmo::ui::addEntries(
            this, popup,
            {
                pelmo::ui::command(QStringLiteral("SelectAll") + view->objectName(),
                                   QStringLiteral("Select All"), [this] { selectAllRows(); }),
                pelmo::ui::separator(),
                pelmo::ui::command({}, QStringLiteral("Style Editor"),
                                   [view] { pelmo::common::EditGridStyleSheet(*view); }),
                pelmo::ui::command(QStringLiteral("ResetAllGrids") + view->objectName(),
                                   QStringLiteral("Reset All Grids"), [this] { resetAllGrids(); }),
            });
        connect(view, &grid::GridView::contextMenuRequested, this, [popup](const QPoint& at) { popup->popup(at); });
    }

    // ---- The lower part: the replacement ----
    auto* lower = new QWidget(this);
    auto* replaceWith = pelmo::ui::newLabel(lower, QStringLiteral("Label4"), QStringLiteral("Replace with:"));
    QFont bold = replaceWith->font();
    bold.setBold(true);
    replaceWith->setFont(bold);
    auto* step4 = new QGroupBox(QStringLiteral("Step 4 Pick the replacement food"), lower);
    step4->setToolTip(QStringLiteral("Open the desired source, select a record and then click \r\non the \"Add "
                                     "To Search And Replace\" Button in that window.")
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    favoritesWindowButton =
        pelmo::ui::newButton(step4, QStringLiteral("cxButton3"), QStringLiteral("&Favorite Foods DB"));
    foodDatabaseButton =
        pelmo::ui::newButton(step4, QStringLiteral("cxButton4"), QStringLiteral("Food &Database"));
    recipeChestButton =
        pelmo::ui::newButton(step4, QStringLiteral("cxButton2"), QStringLiteral("Recipe Chest"));
    auto* step4Row = new QHBoxLayout(step4);
    for (QPushButton* b : {favoritesWindowButton, foodDatabaseButton, recipeChestButton})
        step4Row->addWidget(b);
    auto* step5 = new QGroupBox(QStringLiteral("Step 5 Choose Replace Options "), lower);
    replaceAmountButton = new QRadioButton(QStringLiteral("Replace Amount "), step5);
    replaceAmountButton->setObjectName(QStringLiteral("RadioButton4"));
    replaceAmountButton->setChecked(true);
    replaceAmountButton->setToolTip(QStringLiteral(
        "The amounts in the selected foods will be replaced with the amount from the \nrecord "
        "below.  If the original food has 1 cup and the replacement food has 2 \ncups,  you will "
        "end up with 2 cups. "));
    keepGramsButton = new QRadioButton(QStringLiteral("Maintain gram weight"), step5);
    keepGramsButton->setObjectName(QStringLiteral("RadioButton5"));
    keepGramsButton->setToolTip(QStringLiteral(
        "If the food you are replacing weighs 75 grams, select this option to put in 75 grams of the replacement "
        "food.  (this options preservers the original gram weight). "));
    auto* step5Row = new QHBoxLayout(step5);
    step5Row->addWidget(replaceAmountButton);
    step5Row->addWidget(keepGramsButton);
    auto* step6 = pelmo::ui::newLabel(lower, QStringLiteral("Label6"), QStringLiteral("Step 6"));
    step6->setFont(bold);
    replaceButton =
        pelmo::ui::newButton(lower, QStringLiteral("cxButton1"), QStringLiteral("Replace Selected"),
                             QStringLiteral("Clicking here performs the Replace. All foods selected in the "
                                            "upper grid \nwill be replaced by the food in the bottom grid."));
    auto* steps = new QHBoxLayout;
    steps->addWidget(replaceWith);
    steps->addWidget(step4);
    steps->addWidget(step5);
    steps->addWidget(step6);
    steps->addWidget(replaceButton);
    ReplaceProgress = new QProgressBar(lower);
    ReplaceProgress->setObjectName(QStringLiteral("ReplaceProgress"));
    ReplaceProgress->hide();
    steps->addWidget(ReplaceProgress);
    steps->addStretch();

    ReplaceView = new grid::GridView(grid::ViewKind::Table, lower);
    ReplaceView->setObjectName(QStringLiteral("ReplaceView"));
    // The replacement grid hides Key and lets only Food_Group, Food_Code, Food, Source and Unit be
    // typed into. Amount and Grams_g change through Change Amount of Food.
    ReplaceView->setColumns(viewColumns(
        pelmo::schema::component(QStringLiteral("dxSandR")).fields,
        named({"Key", "Food_Group", "Food_Code", "Food", "Source", "Amount", "Unit", "Grams_g"}),
        {QStringLiteral("Key")},
        {QStringLiteral("Food_Group"), QStringLiteral("Food_Code"), QStringLiteral("Food"), QStringLiteral("Source"),
         QStringLiteral("Unit")}));
    ReplaceView->setSortingAllowed(false);
    ReplaceView->setFilteringAllowed(false);
    ReplaceView->setGroupingAllowed(false);
    ReplaceView->setGroupByBoxVisible(false);
    ReplaceView->setGridStyleSheet(headerColoured(QColor(234, 222, 215)));
    ReplaceView->setDesignDefaults();
    ReplaceView->setDataSource(&dm.dxSandR_DS);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addLayout(steps);
    lowerLayout->addWidget(ReplaceView, 1);

    replacementMenu = new QMenu(this);
    replacementMenu->setObjectName(QStringLiteral("PopupMenu4"));
    pelmo::ui::addEntries(this, replacementMenu,
                          {
                              pelmo::ui::command(
                                  QStringLiteral("ChangeAmount1"), QStringLiteral("Change Amount of Food"),
                                  [this] { changeAmountOfReplacement(); }, &changeAmountAction),
                              pelmo::ui::separator(),
                              pelmo::ui::command({}, QStringLiteral("Style Editor"),
                                                 [this] { pelmo::common::EditGridStyleSheet(*ReplaceView); }),
                              pelmo::ui::command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                                                 [this] { resetReplacementGrid(); }),
                          });
    // The action's enabled state is refreshed each time the menu opens, as well as through the
    // data source signals below.
    connect(replacementMenu, &QMenu::aboutToShow, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::followReplacementRow));
    // "Change Amount of Food" follows the replacement row as the food windows fill it.
    const auto follow = pelmo::ui::guarded(this, &SearchReplaceWindow::followReplacementRow);
    // Any change of data, current row or active state in dxSandR_DS refreshes the action. The
    // direct call that follows sets it once for the state the window starts with.
    for (auto signal : {&db::DataSource::dataChanged, &db::DataSource::scrolled})
        connect(&dm.dxSandR_DS, signal, this, follow);
    connect(&dm.dxSandR_DS, &db::DataSource::activeChanged, this, follow);
    followReplacementRow();
    connect(ReplaceView, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { replacementMenu->popup(at); });
    // A double click on the replacement grid does what the menu's Change Amount of Food does, with
    // the same empty check.
    connect(ReplaceView, &grid::GridView::cellDoubleClicked, this,
            pelmo::ui::guarded([this] { changeAmountOfReplacement(); }));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(matchViews);
    splitter->addWidget(lower);
    // The upper grids take three parts of the height and the lower part two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* menus = new QMenuBar(this);
    pelmo::ui::addEntries(
        this, menus,
        {
            pelmo::ui::command(QStringLiteral("Help1"), QStringLiteral("&Help"), [this] { showHelp(); }),
            pelmo::ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); }),
        });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addLayout(top);
    layout->addWidget(step3);
    layout->addWidget(splitter, 1);

    connect(mealDaysButton, &QRadioButton::clicked, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::searchMealDays));
    connect(favoritesButton, &QRadioButton::clicked, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::searchFavorites));
    connect(ingredientsButton, &QRadioButton::clicked, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::searchIngredients));
    connect(findButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::findFood));
    // activated fires when the user picks an item from the list; Return on typed text goes to
    // pickerEntered instead.
    connect(foodPicker, &QComboBox::activated, this, pelmo::ui::guarded([this] { findFood(); }));
    connect(foodPicker->lineEdit(), &QLineEdit::returnPressed, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::pickerEntered));
    connect(replaceButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &SearchReplaceWindow::replaceSelected));
    // service is bound by reference to a services_ member, which lives as long as the window. An
    // empty function is checked at click time and skipped.
    const auto run = [this](const std::function<void()>& service) {
        return pelmo::ui::guarded([&service] {
            if (service) service();
        });
    };
    connect(favoritesWindowButton, &QPushButton::clicked, this, run(services_.showFavorites));
    connect(foodDatabaseButton, &QPushButton::clicked, this, run(services_.showFoodDatabase));
    // The chest shows modally: this window waits, as the main window does, until it closes.
    connect(recipeChestButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, [this] {
                if (!services_.showRecipeChest) return;
                // The block lasts until showRecipeChest returns.
                const pelmo::ui::InputBlock block({this});
                services_.showRecipeChest();
            }));

    // ---- Settings ----
    ResetSearchGrids = 0;
    ResetReplaceGrid = 0;
    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::CouldNotLoad);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146SandR.ini")));
    // The saved layouts and styles are loaded only after every view has its columns and design
    // defaults.
    grid::loadGridFiles(*MealView, MealFiles);
    grid::loadGridFiles(*FavsView, FavsFiles);
    grid::loadGridFiles(*IngredView, IngredFiles);
    grid::loadGridFiles(*ReplaceView, ReplaceFiles);

    // registered_ holds this window's entry in dm.windows.searchReplace; the destructor drops it
    // before anything else.
    registered_ = dm.windows.searchReplace.add(*this);
}

SearchReplaceWindow::~SearchReplaceWindow() {
    registered_.reset();
    // The grids go before the queries and data sources they show.
    delete matchViews;
    delete ReplaceView;
}

grid::GridView* SearchReplaceWindow::makeView(const QString& name, db::DataSource* source,
                                              const QColor& header) {
    // The view is parented to the window here; matchViews->addWidget later makes the stacked
    // widget its parent.
    auto* view = new grid::GridView(grid::ViewKind::Table, this);
    view->setObjectName(name);
    view->setCaseInsensitive(true);
    view->setGroupByBoxVisible(false);
    view->setGridStyleSheet(headerColoured(header));
    view->setDataSource(source);
    return view;
}

void SearchReplaceWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sent by Qt itself loads the food list. A spontaneous show from the
    // window system, such as restoring a minimised window, does not.
    if (!event->spontaneous() && !shown_) pelmo::ui::runGuarded([this] { openFoodListOnce(); });
}

void SearchReplaceWindow::openFoodListOnce() {
    // shown_ is set before the list opens, so a failure in openFoodList is not retried at the next
    // show.
    shown_ = true;
    openFoodList();
}

// ---- Steps 1 and 2 ----------------------------------------------------------------------------------

void SearchReplaceWindow::searchMealDays() {
    chooseTable(SearchTable::Meals);
}
void SearchReplaceWindow::searchFavorites() {
    chooseTable(SearchTable::Favorites);
}
void SearchReplaceWindow::searchIngredients() {
    chooseTable(SearchTable::Ingredients);
}

void SearchReplaceWindow::chooseTable(SearchTable table) {
    table_ = table;
    static const QString names[] = {QStringLiteral("MEALS"), QStringLiteral("FAVORITES"),
                                    QStringLiteral("INGREDIENTS")};
    // Indexed by the SearchTable value, so entry n names the table whose value is n.
    tableLabel->setText(names[int(table)]);
    matchViews->setCurrentWidget(currentView());
    pelmo::ui::BusyCursor hourglass;
    FoodQuery.setSqlLine(1, pelmo::maintenance::foodListSql(table).at(1));
    openFoodList();
}

void SearchReplaceWindow::openFoodList() {
    // The typed or chosen text is kept and put back after the list has been refilled.
    const QString text = foodPicker->currentText();
    QStringList foods;
    try {
        // The food names are column 0 of each row. On a db::Error the message shows the SQL and
        // the picker keeps its old list.
        FoodQuery.streamRows([&foods](const db::StoredRow& row) { foods << row.variant(0).toString(); });
    } catch (const db::Error&) {
        Dialogs::instance().error(CouldNotPrepare + FoodQuery.sql().join(QLatin1Char('\r')));
        return;
    }
    // No picker signal fires while the list is emptied and refilled.
    QSignalBlocker quiet(foodPicker);
    foodPicker->clear();
    foodPicker->addItems(foods);
    // No item is selected; the saved text is shown as edit text instead.
    foodPicker->setCurrentIndex(-1);
    foodPicker->setEditText(text);
}

db::Query& SearchReplaceWindow::matchQuery() {
    switch (table_) {
    case SearchTable::Meals: return FoodViewQuery;
    case SearchTable::Favorites: return FavsQuery;
    case SearchTable::Ingredients: return IngredQuery;
    }
    // The fallback after the switch returns the meal-day query, as currentView returns the
    // meal-day view.
    return FoodViewQuery;
}

grid::GridView* SearchReplaceWindow::currentView() const {
    switch (table_) {
    case SearchTable::Meals: return MealView;
    case SearchTable::Favorites: return FavsView;
    case SearchTable::Ingredients: return IngredView;
    }
    return MealView;
}

void SearchReplaceWindow::findFood() {
    pelmo::ui::BusyCursor hourglass;
    openMatches();
}

void SearchReplaceWindow::pickerEntered() {
    // A name of the list in any case is that food; the picker then shows it as the list has it, which
    // also keeps the combo box from searching a second time for the same name.
    const int index = foodPicker->findText(foodPicker->currentText().trimmed(), Qt::MatchFixedString);
    if (index >= 0) {
        const QSignalBlocker quiet(foodPicker);
        foodPicker->setCurrentIndex(index);
    }
    // The search runs in either case, with the picker's current text.
    findFood();
    // A name no row holds leaves the grid empty, so that Replace Selected cannot act on the rows of
    // the food searched before; the user learns why.
    const QString name = foodPicker->currentText().trimmed();
    if (index < 0 && !name.isEmpty()) {
        static const QString tables[] = {QStringLiteral("Meal Days"), QStringLiteral("Favorite Foods"),
                                         QStringLiteral("Recipe Ingredients")};
        Dialogs::instance().information(QStringLiteral("There is no food named \"%1\" in %2.\rSelect a food from "
                                                       "the list.")
                                            .arg(name, tables[int(table_)]));
    }
}

void SearchReplaceWindow::openMatches() {
    db::Query& query = matchQuery();
    grid::UpdateGuard held(*currentView());
    db::ControlsGuard still(query);
    query.close();
    // The name parameter takes the picker's text without trimming.
    query.setParam(QStringLiteral("name"), foodPicker->currentText());
    try {
        query.open();
    } catch (const db::Error&) {
        // After a failure the query stays closed, because it was closed above.
        Dialogs::instance().error(CouldNotPrepare + query.sql().join(QLatin1Char('\r')));
        return;
    }
    // For meal days, the Time format comes from dm_.Meals' Time field and is given to both the
    // query's field and the grid column after each open.
    if (table_ == SearchTable::Meals) {
        const db::Field* mealTime = dm_.Meals.findField(pelmo::col::Time);
        if (db::Field* time = query.findField(pelmo::col::Time); time && mealTime)
            time->setDisplayFormat(mealTime->displayFormat());
        if (mealTime) {
            MealView->column(pelmo::col::Time).displayFormat = mealTime->displayFormat();
            MealView->columnChanged(pelmo::col::Time);
        }
    }
}

// ---- Step 4 and the replacement row ------------------------------------------------------------------

void SearchReplaceWindow::ReplacementChangeBegins() {
    // Used as a pair with ReplacementChangeEnds around changes to the replacement row, holding the
    // grid's updates between the two calls.
    ReplaceView->beginUpdate();
}
void SearchReplaceWindow::ReplacementChangeEnds() {
    ReplaceView->endUpdate();
}

void SearchReplaceWindow::followReplacementRow() {
    // Enabled only while dxSandR is open and holds a row.
    changeAmountAction->setEnabled(dm_.dxSandR.active() && !dm_.dxSandR.isEmpty());
}

void SearchReplaceWindow::changeAmountOfReplacement() {
    if (!dm_.dxSandR.active() || dm_.dxSandR.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("There is no food to change. Try adding a food first. Then it will work."));
        return;
    }
    // The change itself is done by the service; connectSearchReplace supplies a default when none
    // is given.
    if (services_.changeReplacementAmount) services_.changeReplacementAmount();
}

// ---- Step 6 --------------------------------------------------------------------------------------------

void SearchReplaceWindow::checkstate() {
    pelmo::common::settlePendingEdit(dm_.dxSandR, QStringLiteral("The \"Replace With\" table has changes that are "
                                                                 "uncomitted. Do you want to save those changes?"));
}

void SearchReplaceWindow::replaceSelected() {
    Dialogs& ui = Dialogs::instance();
    if (!ReplaceView->finishEditing()) return; // what was typed is refused: nothing is replaced
    if (!dm_.dxSandR.active() || dm_.dxSandR.isEmpty()) {
        ui.information(QStringLiteral(
            "There is no food in the \"Replace With\" grid below. To pick a food,\ropen the Food Database or the "
            "Favorites Food Database, pick a food and\rthen click on the \"Search and Replace\" button from that "
            "window."));
        return;
    }
    // Pending changes in the replacement row are settled, with checkstate asking the user, before
    // the confirmation is shown.
    checkstate();
    if (!ui.yesNo(QStringLiteral(
            "Do you want to Replace the selected food items in the grid above with the food item below?"))) {
        ui.information(QStringLiteral("Cancelled"));
        return;
    }
    db::Query& query = matchQuery();
    grid::GridView* view = currentView();
    // When the match query is closed, the selection counts as empty and the message below shows.
    const std::vector<int> selected = query.active() ? view->selectedPositions() : std::vector<int>();
    if (selected.empty()) {
        ui.information(QStringLiteral(
            "You must select at least one food from the top grid to replace.\rTo select a record, click on it, or "
            "use SHIFT-CLICK or CTRL-CLICK to select multiple records\rThen, try this button again."));
        return;
    }
    QVariantList keys;
    // The keys are read before the query closes, because the selected positions refer to its open
    // rows; which column holds the key depends on the table.
    const int key = query.fieldByName(pelmo::maintenance::keyColumn(table_)).index();
    for (int position : selected)
        keys << query.valueAt(position, key);
    const ReplaceOption option =
        keepGramsButton->isChecked() ? ReplaceOption::MaintainGramWeight : ReplaceOption::ReplaceAmount;
    int replaced = 0;
    {
        pelmo::ui::BusyCursor hourglass;
        grid::UpdateGuard held(*view);
        // The match query stays closed during the replacement and is reopened by openMatches at
        // the end of the block.
        query.close();
        // The run shows how far it is, as the window repaints (no typing or clicking goes through):
        // thousands of rows take seconds, and the question's box is gone from under the hourglass.
        ReplaceProgress->setRange(0, int(keys.size()));
        ReplaceProgress->setValue(0);
        ReplaceProgress->show();
        // Hidden's destructor hides the bar on every way out of the block, including an exception
        // from replaceRows.
        const struct Hidden {
            QProgressBar* bar;
            ~Hidden() { bar->hide(); }
        } hidden{ReplaceProgress};
        QElapsedTimer sincePaint;
        const auto progress = [&](int done) {
            // Calls at 0 and at the last key always paint; other calls paint only once 100 ms have
            // passed since the previous paint. With 3000 keys, a call at 1200 that comes 40 ms
            // after a paint returns at once. sincePaint is invalid until the first paint, so that
            // first call paints too.
            if (done != 0 && done != keys.size() && sincePaint.isValid() && sincePaint.elapsed() < 100) return;
            ReplaceProgress->setValue(done);
            // User input is excluded, so the window repaints but takes no clicks or keys while the
            // run goes on.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.start();
        };
        // favoritesReread and the progress callback are passed to replaceRows together.
        replaced = pelmo::maintenance::replaceRows(dm_, table_, keys, option, {services_.favoritesReread, progress});
        // The food list and the matches are read again after the run, while the grid's updates are
        // still held.
        openFoodList();
        openMatches();
    }
    // The count is shown only when replaceRows returns 0 or more.
    if (replaced >= 0) ui.information(QStringLiteral("Replaced ") + QString::number(replaced) + QStringLiteral(" records."));
}

// ---- Grid commands -------------------------------------------------------------------------------------

void SearchReplaceWindow::selectAllRows() {
    currentView()->selectAll();
}

void SearchReplaceWindow::resetAllGrids() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the three search grids to factory defaults. \rIt will reset the "
            "grids' columns' placements and also the grids' styles (theme).\rIn order to do this, this window will "
            "be closed. When you reopen it, the defaults will be set.\rPerforming this function does not cause you "
            "to lose any data.\rDo you wish to continue?")))
        return;
    // The flag only marks the reset. Closing the window then makes storeGridLayouts delete the
    // three search grids' files instead of storing them.
    ResetSearchGrids = 1;
    close();
}

void SearchReplaceWindow::resetReplacementGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Replace With grid to factory defaults. \rIt will reset the "
            "grids' columns' placements and also the grids' styles (theme).\rIn order to do this, this window will "
            "be closed. When you reopen it, the defaults will be set.\rPerforming this function does not cause you "
            "to lose any data.\rDo you wish to continue?")))
        return;
    // Does the same for the replacement grid alone, through ResetReplaceGrid.
    ResetReplaceGrid = 1;
    close();
}

void SearchReplaceWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("SearchAndReplace"));
}

// ---- Closing -------------------------------------------------------------------------------------------

void SearchReplaceWindow::done(int result) {
    // closing_ stops a close that starts while the layouts are being stored from storing them a
    // second time; QDialog::done runs in both cases.
    if (!closing_) {
        closing_ = true;
        pelmo::ui::runGuarded([this] { storeGridLayouts(); });
        closing_ = false;
    }
    QDialog::done(result);
}

void SearchReplaceWindow::storeGridLayouts() {
    // The two flags act separately: a reset of the search grids still stores the replacement grid,
    // and the other way round.
    if (ResetSearchGrids == 1) {
        for (const grid::GridFiles* files : {&MealFiles, &FavsFiles, &IngredFiles})
            grid::deleteGridFiles(*files);
    } else {
        grid::storeGridFiles(*MealView, MealFiles);
        grid::storeGridFiles(*FavsView, FavsFiles);
        grid::storeGridFiles(*IngredView, IngredFiles);
    }
    if (ResetReplaceGrid == 1)
        grid::deleteGridFiles(ReplaceFiles);
    else
        grid::storeGridFiles(*ReplaceView, ReplaceFiles);
}

namespace pelmo::maintenance {

void connectSearchReplace(common::MainWindowHost& mainWindow, DataModule& dm,
                          std::function<SearchReplaceServices()> services) {
    // Each time the command fires, it builds a fresh window on the stack and calls the services
    // factory, so each window gets the services as they are at that moment.
    mainWindow.connectCommand(QStringLiteral("SearchandReplace1"), [&mainWindow, &dm, services] {
        mainWindow.CheckMealsState();
        // An empty factory gives default services.
        SearchReplaceServices given = services ? services() : SearchReplaceServices{};
        QWidget* shown = nullptr;
        if (!given.changeReplacementAmount)
            given.changeReplacementAmount = [&dm, &shown] { common::showRecalcSR(dm, shown); };
        SearchReplaceWindow window(dm, std::move(given), mainWindow.hostWidget());
        shown = &window;
        // Modal to the main window only: the user fills the replacement from the Favorites, the Food
        // Database and the Recipe Chest, which belong to the main window too.
        pelmo::ui::execBeside(window, mainWindow.hostWidget());
    });
}

} // namespace pelmo::maintenance
