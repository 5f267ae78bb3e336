/*
 * Shows the food table (canusda) in a read-only banded grid. Around the grid sit a header with a
 * food-group picker and a find box, an amount panel with an energy pie, optional nutrient charts,
 * and menus that add the current food to meals, recipes, favorites or shopping lists. Grouping,
 * filtering and sorting never run in the grid itself: each change becomes a new FoodDbChoice that
 * is written into the query, which is then reopened. Commands that depend on other windows are
 * enabled from the FoodDbServices handed in by start-up. This is rechecked on every show, because
 * some of those windows are created later. The grid layout and style sheet are restored at
 * construction and stored on close while FoodDBSaveLayout is 1.
 */
#include "foods/food_database_window.h"

#include "platform/ui/gradient_dialog.h"
#include "common/hints.h"
#include "common/meal_day_window.h"
#include "platform/ui/menu_table.h"
#include "common/pick_meal.h"
#include "common/report_starter.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/macro_charts.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/window_hooks.h"
#include "common/add_food.h"
#include "foods/measure_handoff.h"
#include "common/quick_recalc.h"
#include "foods/select_person_favorites.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/grid/filter_text.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;
using pelmo::ui::ProgramFolder;

namespace {

// All these names resolve inside the program folder through iniPath. The old ini name is only ever
// deleted, during a reset to defaults.
const QString IniFileName = QStringLiteral("pm146fooddb.ini");
const QString OldIniFileName = QStringLiteral("pm146fooddatabase.ini");
const QString LayoutFileName = QStringLiteral("FoodDBView146.ini");
const QString StyleFileName = QStringLiteral("styles/FoodDBStyle.ini");
const QString FilterFolder = QStringLiteral("filters/FoodDBFilters");

// The report commands: caption and the word sent (empty: the reporting program's own window).
struct ReportItem {
    // The word is passed only when it is non-empty. withKey appends the current food's Key.
    // Example: printing the current food with Key 1234 sends "Food_DB_Cur_Food_All_Nuts" and
    // "1234", while "&Reporting Module" sends no arguments.
    const char* caption;
    const char* word;
    bool withKey;
};
constexpr ReportItem ReportItems[] = {
    {"&Reporting Module", "", false},
    {"&Print Current Food - all nutrients", "Food_DB_Cur_Food_All_Nuts", true},
    {"&Food Database Report by Food Pro/Fat/Carbs/Atkins", "FoodDB_by_food", false},
    {"Food Database Sorted by Food Group Pro/Fat/Carbs/Atkins", "FoodDB_by_food_group", false},
    {"Food Database &Sorted by Food (32 Nutrients)", "FoodDB_by_food_some_nuts", false},
    {"Food Database Sorted &by Food Group (32 Nutrients)", "FoodDB_by_food_group_some_nuts", false},
    {"Food Database All Nutrients (big Report)", "Food_DB_All", false},
    {"Food DB Potential Renal Acid Load", "Food_DB_PRAL", false},
};

// The grid's bands: the food's identity stays at the left, then one band per nutrient group.
const char* const BandCaptions[] = {"Non-Scrolling Area", "Basic",       "Vitamins",       "Minerals",
                                    "Amino Acids",        "Fatty Acids", "Other Nutrients"};

// A column that is not a nutrient goes to band 0, the non-scrolling area. A nutrient of group n
// goes to band n + 1, so group 0 lands in the first scrolling band.
int bandOf(const QString& column) {
    const auto nutrient = pelmo::findNutrient(column);
    if (!nutrient) return 0;
    return 1 + int(pelmo::nutrientInfo(*nutrient).group);
}

// The category combo refills its list each time the list opens.
class CategoryCombo : public QComboBox {
public:
    CategoryCombo(QWidget* parent, std::function<void()> initPopup)
        : QComboBox(parent), initPopup_(std::move(initPopup)) {}
    // The list is rebuilt just before it drops down, so groups added since the last opening appear
    // without reopening the window.
    void showPopup() override {
        initPopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> initPopup_;
};

} // namespace

// The build order matters. buildMenus creates the actions that setServices and updateCommands
// enable. setServices({}) leaves every service command off until start-up supplies real services.
// restoreLayout runs last because it needs the grid, the panel item and the header fonts to exist.
FoodDatabaseWindow::FoodDatabaseWindow(DataModule& data, QWidget* parent)
    : FoodListWindow(data, parent, QStringLiteral("Form3"), QStringLiteral("Food Database")), data_(data) {
    buildHeader();
    buildPanel({{"Label8", "CheckBox1", "American Measures", "Quick Change Amount"},
                "Add to Fa&vorites",
                "Add to Search and Replace",
                [this] { return data_.FoodDBBaseAmount; },
                [this] { showMeasures(); },
                [this] { quickRecalculate(); },
                [this] { leaveAmount(); },
                [this] { addToMeal(); },
                [this] { addToRecipe(); },
                [this] { addToFavorites(); },
                [this] { addToSearchAndReplace(); }});
    buildGrid();
    buildCharts();
    layOut(headerPanel);
    buildMenus();
    setServices({});

    // The food table's moves and changes reach the panel, the pie and the food's name label. The
    // data module's own after-post event runs the scroll handler too.
    foodScroll_ = data_.canusda.on.afterScroll.subscribe([this](db::DataSet&) { refreshPanel(); });
    followRows(data_.canusda_DS, [this] {
        showEnergyPie();
        refreshFoodLabel();
    });

    restoreLayout();
}

FoodDatabaseWindow::~FoodDatabaseWindow() = default;

// ---- Building --------------------------------------------------------------------------------------

void FoodDatabaseWindow::buildHeader() {
    headerPanel = new QWidget(this);
    headerPanel->setObjectName(QStringLiteral("Panel1"));
    auto* outer = new QVBoxLayout(headerPanel);
    outer->setContentsMargins(0, 0, 0, 0);
    headerGradient = newGradientHeader(headerPanel);
    outer->addWidget(headerGradient);

    auto* grid = new QGridLayout(headerGradient);
    categoryCaption =
        newLabel(headerGradient, QStringLiteral("Label36"), QStringLiteral("Food Group Category"));
    // The combo calls back into refillCategories before every drop-down.
    categoryPicker = new CategoryCombo(headerGradient, [this] { refillCategories(); });
    categoryPicker->setObjectName(QStringLiteral("cxComboBox1"));
    // The initial all-categories item gives the combo a valid current text before the first
    // refill.
    categoryPicker->addItem(QString::fromLatin1(pelmo::foods::AllCategories));
    categoryPicker->setMinimumContentsLength(30);
    findCaption = newLabel(headerGradient, QStringLiteral("Label11"), QStringLiteral("Find Box"));
    findEdit = new QLineEdit(headerGradient);
    findEdit->setObjectName(QStringLiteral("cxTextEdit1"));
    advancedFindButton =
        pelmo::ui::newButton(headerGradient, QStringLiteral("cxButton4"), QStringLiteral("Adv &Find"));
    grid->addWidget(categoryCaption, 0, 0);
    grid->addWidget(categoryPicker, 1, 0);
    grid->addWidget(findCaption, 0, 1);
    grid->addWidget(findEdit, 1, 1);
    grid->addWidget(advancedFindButton, 1, 2);
    grid->setColumnStretch(1, 1);

    // Clearing and refilling the combo fires currentTextChanged for each change. The
    // refillingCategories_ flag stops each of those from reopening the query; only a real pick
    // does.
    connect(categoryPicker, &QComboBox::currentTextChanged, this, pelmo::ui::guarded([this] {
                if (!refillingCategories_) showPickedCategory();
            }));
    connect(findEdit, &QLineEdit::textChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::findTypedFood));
    fontsOnDoubleClick({categoryCaption, findCaption});
}

void FoodDatabaseWindow::buildGrid() {
    gridPanel = new QWidget(buildSplitter());
    gridPanel->setObjectName(QStringLiteral("Panel6"));
    auto* layout = new QVBoxLayout(gridPanel);
    layout->setContentsMargins(0, 0, 0, 0);

    foodGrid = new grid::GridView(grid::ViewKind::Banded, gridPanel);
    foodGrid->setObjectName(QStringLiteral("FoodDBView"));
    layout->addWidget(foodGrid);

    std::vector<grid::Band> bands;
    // One band per caption, seven in all. Only the first band gets true for its second setting,
    // matching "Non-Scrolling Area".
    for (int i = 0; i < 7; ++i)
        bands.push_back({QString::fromLatin1(BandCaptions[i]), i == 0, true});
    foodGrid->setBands(bands);

    std::vector<grid::GridColumn> columns;
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("canusda")).fields) {
        grid::GridColumn c;
        // Grid column names carry the FoodDBView prefix. withFieldNames and sortThroughQuery map
        // them back to field names before anything reaches the query.
        c.name = QStringLiteral("FoodDBView") + field.name;
        c.fieldName = field.name;
        c.readOnly = true;
        c.band = bandOf(field.name);
        // Key and Food_Group are loaded but hidden. Key stays available for the current-food
        // report, which reads it from the query.
        c.visible = field.name != pelmo::col::Key && field.name != pelmo::col::Food_Group;
        c.groupable = false;
        if (field.name == pelmo::col::Food) {
            c.width = 200;
            c.maxBestFitWidth = 200;
        }
        columns.push_back(c);
    }
    foodGrid->setColumns(std::move(columns));
    foodGrid->setReadOnly(true);
    foodGrid->setGridMode(true);
    foodGrid->setGroupingAllowed(false);
    foodGrid->setGroupByBoxVisible(false);
    foodGrid->setNavigatorVisible(true);
    foodGrid->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior |
                                      grid::Navigator::Next | grid::Navigator::Last |
                                      grid::Navigator::Delete | grid::Navigator::Refresh);
    foodGrid->navigator()->setConfirmDelete(false);
    QList<db::Condition::Op> operators;
    // All operators are offered except Like and NotLike.
    for (db::Condition::Op op : grid::allOperators())
        if (op != db::Condition::Op::Like && op != db::Condition::Op::NotLike) operators << op;
    foodGrid->setFilterOperators(operators);
    foodGrid->setFilterFolder(ProgramFolder::filePath(FilterFolder));
    // The filter dialog opens only when its folders exist or can be made, so saved filters have
    // somewhere to go.
    foodGrid->beforeFilterDialog = [this] { return openFilterDialog(); };
    foodGrid->setGridStyleSheet(
        grid::StyleSheet(grid::ViewKind::Banded, QStringLiteral("FoodDBViewDefault")));
    foodGrid->setDataSource(&data_.canusda_DS);

    connect(foodGrid, &grid::GridView::sortingChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::sortThroughQuery));
    connect(foodGrid, &grid::GridView::filterChanged, this,
            pelmo::ui::guarded(this, &FoodDatabaseWindow::filterThroughQuery));
    connect(foodGrid, &grid::GridView::headerMenuAboutToShow, this, [](QMenu* menu) {
        // The grouping and footer entries of the standard header menu do not apply here.
        const QList<QAction*> entries = menu->actions();
        // Entries 4 to 9 of the standard header menu are hidden. The size bound keeps a shorter
        // menu from being indexed past its end.
        for (int i = 4; i <= 9 && i < entries.size(); ++i)
            entries[i]->setVisible(false);
    });
    connect(foodGrid, &grid::GridView::contextMenuRequested, this,
            [this](const QPoint& at) { gridMenu->popup(at); });
    // A double-click adds to the meal only while that command is enabled, which is when the
    // pick-meal dialog exists.
    connect(foodGrid, &grid::GridView::cellDoubleClicked, this, [this] {
        if (addToMealItem->isEnabled()) addToMealItem->trigger();
    });
    connect(foodGrid, &grid::GridView::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });
}

void FoodDatabaseWindow::buildMenus() {
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    // Adapts a no-argument member function into a lambda, so menu entries can name handlers
    // directly.
    auto run = [this](void (FoodDatabaseWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    auto advancedFind = [this] {
        if (services_.advancedFind) services_.advancedFind();
    };

    std::vector<pelmo::ui::MenuEntry> reports;
    for (const ReportItem& item : ReportItems)
        reports.push_back(command({}, QString::fromLatin1(item.caption), [this, item] {
            QStringList arguments;
            if (*item.word) arguments << QString::fromLatin1(item.word);
            if (item.withKey)
                arguments << QString::number(data_.canusda.fieldByName(pelmo::col::Key).asInteger());
            startReport(arguments);
        }));

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    pelmo::ui::addEntries(
        this, bar,
        {subMenu("Addthisfoodto1", "Add this f&ood to",
                 {command("AddtoMeal1", "&Add to Meal", run(&FoodDatabaseWindow::addToMeal), &addToMealItem),
                  command("Addtocurrentpersonsfavorites2", "A&dd to current person's favorites",
                          run(&FoodDatabaseWindow::addToFavorites), &addToFavoritesItem),
                  command("AddtoSelectedpersonsfavorites1", "Add to &Selected person's favorites",
                          run(&FoodDatabaseWindow::addToChosenPersonsFavorites),
                          &addToChosenPersonsFavoritesItem),
                  command("AddtoCurrentpersonsShoppingList1", "Add to current person's sh&opping list",
                          run(&FoodDatabaseWindow::addToPersonsShoppingList), &addToShoppingListItem),
                  command("AddtoCombinedListshoppinglist1", "Add to \"Combined &List\" shopping list",
                          run(&FoodDatabaseWindow::addToCombinedList), &addToCombinedListItem),
                  command("AddtocurrentRecipe2", "Add to &current Recipe",
                          run(&FoodDatabaseWindow::addShownToCurrentRecipe), &addToCurrentRecipeItem),
                  command("Addthisfoodtoarecipe1", "Add to selected &Recipe",
                          run(&FoodDatabaseWindow::addToPickedRecipe), &addToPickedRecipeItem),
                  separator(), command({}, "E&xit", [this] { close(); })}),
         command(
             "NeworEditFood1", "&New or Edit Food ",
             [this] {
                 // Any pending row edit is settled before the editor opens, so the editor starts
                 // from a saved row.
                 settleFoodEdit();
                 if (services_.editFood) services_.editFood();
             },
             &newOrEditFoodItem),
         subMenu({}, "Vie&w",
                 {checkItem("Graph1", "&Graphs", run(&FoodDatabaseWindow::switchCharts), false, &chartsItem),
                  checkItem("HidePies1", "&Show  Spin Recalc and Pie", run(&FoodDatabaseWindow::switchPanel),
                            true, &showPanelItem)}),
         subMenu({}, "&Tools",
                 {command("AdvancedFind1", "&Advanced Find", advancedFind, &advancedFindItem),
                  // The main window's hint switch connects it.
                  command("HideHints1", "&Hide Hints", {}, &hideHintsItem),
                  command("ResetDisplayDefaults1", "Reset &Display Defaults",
                          run(&FoodDatabaseWindow::resetDisplayDefaults), &resetDisplayDefaultsItem)}),
         subMenu({}, "&Reports", std::move(reports)),
         command({}, "&Help", run(&FoodDatabaseWindow::showHelp)),
         command({}, "E&xit", [this] { close(); })});
    // Hooks the Hide Hints item into the shared hint switch; this entry has no handler of its own.
    pelmo::common::registerHideHintsItem(hideHintsItem);
    connect(advancedFindButton, &QPushButton::clicked, this, pelmo::ui::guarded(advancedFind));

    // The grid's pop-up menu.
    gridMenu = new QMenu(this);
    gridMenu->setObjectName("PopupMenu1");
    pelmo::ui::addEntries(
        this, gridMenu,
        {command("AddtoMeal2", "&Add to Meal", run(&FoodDatabaseWindow::addToMeal), &addToMealPopupItem),
         command("ConvertMeasureUSorCanadian1", "&Convert Measure(U.S. or Canadian)",
                 run(&FoodDatabaseWindow::convertFoodMeasure), &convertMeasureItem),
         command(
             "EditthisFood1", "&Edit this Food", [this] { newOrEditFoodItem->trigger(); }, &editFoodItem),
         // "&Add to Meal" has the A.
         command("Addtocurrentpersonsfavorites1", "Add to current person's &favorites",
                 run(&FoodDatabaseWindow::addToFavorites), &addToFavoritesPopupItem),
         command("AddtoSelectedpersonsfavorites2", "Add to &Selected person's favorites",
                 run(&FoodDatabaseWindow::addToChosenPersonsFavorites),
                 &addToChosenPersonsFavoritesPopupItem),
         command("AddtoCurrentpersonsShoppingList2", "Add to Current person's S&hopping List",
                 run(&FoodDatabaseWindow::addToPersonsShoppingList), &addToShoppingListPopupItem),
         command("AddtoCombinedListShoppingList2", "Add to \"Combined &List\" Shopping List",
                 run(&FoodDatabaseWindow::addToCombinedList), &addToCombinedListPopupItem),
         command("AddtocurrentRecipe1", "Add &to current Recipe",
                 run(&FoodDatabaseWindow::addShownToCurrentRecipe), &addToCurrentRecipePopupItem),
         command("Addthisfoodtoarecipe2", "Add to selected &Recipe",
                 run(&FoodDatabaseWindow::addToPickedRecipe), &addToPickedRecipePopupItem),
         command("Deletethisfood1", "&Delete this food", run(&FoodDatabaseWindow::deleteFood),
                 &deleteFoodItem),
         command(
             "StyleEditor1", "Style Editor",
             [this] {
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(foodGrid);
             },
             &styleEditorItem),
         command("ResetGrid1", "Reset Grid", run(&FoodDatabaseWindow::resetGrid), &resetGridItem),
         separator(), pelmo::ui::existingItem(foodGrid->filterBuilderAction())});
}

// An empty mainWindowVisible is replaced by one that returns false. refreshPanel calls it without
// a check, so it must never be empty; with the default, the panel stays unrefreshed.
void FoodDatabaseWindow::setServices(const FoodDbServices& services) {
    services_ = services;
    if (!services_.mainWindowVisible) services_.mainWindowVisible = [] { return false; };
    setDefaultServices(services_);
    updateCommands();
}

// Enablement mirrors which services are present and whether the meal and recipe windows exist yet.
// Running it again on each show picks up windows created after this one.
void FoodDatabaseWindow::updateCommands() {
    newOrEditFoodItem->setEnabled(bool(services_.editFood));
    editFoodItem->setEnabled(bool(services_.editFood));
    advancedFindItem->setEnabled(bool(services_.advancedFind));
    advancedFindButton->setEnabled(bool(services_.advancedFind));
    convertMeasureItem->setEnabled(bool(services_.convertMeasure));
    styleEditorItem->setEnabled(bool(services_.editGridStyleSheet));
    // Pick Meal and Time and the Select Recipe dialog are created after this window.
    addToMealItem->setEnabled(pickMeal() != nullptr);
    addToMealPopupItem->setEnabled(pickMeal() != nullptr);
    const bool recipes = bool(data_.windows.selectRecipe);
    for (QAction* a : {addToCurrentRecipePopupItem, addToCurrentRecipeItem, addToPickedRecipeItem,
                       addToPickedRecipePopupItem})
        a->setEnabled(recipes);
    // The search-and-replace add is enabled only when that service is present and reports true at
    // the moment of this check.
    enableAdds(pickMeal() != nullptr, recipes,
               services_.searchAndReplaceOpens && services_.searchAndReplaceOpens());
}

QString FoodDatabaseWindow::iniPath(const QString& name) const {
    return ProgramFolder::filePath(name);
}

// ---- Life cycle ------------------------------------------------------------------------------------

void FoodDatabaseWindow::restoreLayout() {
    // The window state restores the panel item's check, the header gradient and both caption fonts
    // from the window's ini file. The style file is loaded before the layout file. A file that
    // fails to load is reported and the defaults stay.
    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    keepPanelShown(*placement);
    placement->addChecked(showPanelItem);
    placement->addGradient(headerGradient);
    placement->addFont(categoryCaption);
    placement->addFont(findCaption);
    placement->setIniFile(iniPath(IniFileName));

    const QString stylePath = iniPath(StyleFileName);
    if (QFile::exists(stylePath)) {
        try {
            const auto sheets = grid::loadStyleSheets(stylePath, grid::ViewKind::Banded);
            if (!sheets.empty()) foodGrid->setGridStyleSheet(sheets.front());
        } catch (const grid::StyleSheetError& e) {
            Dialogs::instance().error(e.message());
        }
    }
    const QString layoutPath = iniPath(LayoutFileName);
    if (QFile::exists(layoutPath)) {
        try {
            foodGrid->restoreLayout(layoutPath);
            // The stored sort marks order the query as the grid's sorting would.
            if (!foodGrid->sort().empty()) sortThroughQuery(foodGrid->sort());
        } catch (const grid::LayoutError& e) {
            Dialogs::instance().error(e.message());
        }
    }
}

void FoodDatabaseWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

// Every show re-arms layout saving, which a reset to defaults turns off. It also enables panel
// refreshes, which stay off until the first show. Then it redraws the pie and panel and refills
// the groups.
void FoodDatabaseWindow::prepareToShow() {
    updateCommands();
    data_.FoodDBSaveLayout = 1;
    panelRefreshOn_ = true;
    // When the meal-name query is open, it is moved to its first row.
    if (data_.MealName.active()) data_.MealName.first();
    showEnergyPie();
    findEdit->setFocus();
    refreshPanel();
    refillCategories();
}

void FoodDatabaseWindow::closeEvent(QCloseEvent* event) {
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QMainWindow::closeEvent(event);
}

// Settles the edit first, then stores the layout and then the style sheet only while saving is
// armed. A storing failure is reported with the path and whether the disk is full, and does not
// stop the close.
void FoodDatabaseWindow::finishClosing() {
    settleFoodEdit();
    if (data_.FoodDBSaveLayout == 1) {
        const QString layout = iniPath(LayoutFileName);
        try {
            foodGrid->storeLayout(layout);
        } catch (const grid::LayoutError& e) {
            grid::sayNotStored(e.message(), layout, e.diskFull());
        }
        if (const grid::StyleSheet* sheet = foodGrid->gridStyleSheet()) {
            if (!grid::ensureSettingsSubfolder(QStringLiteral("styles"))) return;
            const QString path = iniPath(StyleFileName);
            // The old style file is deleted before the single current sheet is written in its
            // place.
            QFile::remove(path);
            try {
                grid::saveStyleSheets(path, {*sheet});
            } catch (const grid::StyleSheetError& e) {
                grid::sayNotStored(e.message(), path, e.diskFull());
            }
        }
    }
    emit closed();
}

// ---- The panel -------------------------------------------------------------------------------------

void FoodDatabaseWindow::refreshPanel() {
    // The checks return early before the first show, when the host reports the main window hidden,
    // or when the query is closed.
    if (!panelRefreshOn_ || !services_.mainWindowVisible()) return;
    db::Query& foods = data_.canusda;
    if (!foods.active()) return;
    // The row's Amount is stored before refresh runs, because the panel was handed a getter for
    // this field in the constructor. The value refresh returns then becomes the base amount.
    data_.FoodDBBaseAmount = foods.fieldByName(pelmo::col::Amount).asFloat();
    data_.FoodDBBaseAmount = panel().refresh(foods);
    plotFoodChart();
}

void FoodDatabaseWindow::plotFoodChart() {
    if (chartsShown()) pelmo::PlotFoodChart(chartPages, pelmo::common::rowNutrients(data_.canusda));
}

void FoodDatabaseWindow::showEnergyPie() {
    if (!data_.canusda.active()) return;
    panel().drawPie(data_.canusda,
                    services_.piesInGrams() ? pelmo::MacroUnit::Grams : pelmo::MacroUnit::Kilocalories);
}

void FoodDatabaseWindow::showMeasures() {
    refreshPanel();
}

void FoodDatabaseWindow::refreshFoodLabel() {
    // With the query closed, the food label is cleared instead of reading a field.
    showRowName(data_.canusda.active() ? data_.canusda.fieldByName(pelmo::col::Food).asString() : QString());
}

// ---- Pending edits ---------------------------------------------------------------------------------

void FoodDatabaseWindow::settleFoodEdit() {
    settleRowEdit(data_.canusda,
                  QStringLiteral("The Foods Database has changes that are uncomitted. Do you want to "
                                 "save those changes?"));
}

// ---- Group, filter and sort through the query -----------------------------------------------------

void FoodDatabaseWindow::reopen(const pelmo::foods::FoodDbChoice& next, const QString& failure, bool withSql,
                                bool busy) {
    // The hourglass appears only when busy is set, which is the case for category and sort changes
    // but not for filters.
    std::optional<pelmo::ui::BusyCursor> hourglass;
    if (busy) hourglass.emplace();
    db::Query& foods = data_.canusda;
    QString message;
    {
        // The grid stops repainting and the query's controls are detached while the query reopens.
        // The scope ends before any message is shown.
        grid::UpdateGuard frozen(*foodGrid);
        db::ControlsGuard controls(foods);
        try {
            // A choice that cannot be written leaves the query and the last good choice alone.
            pelmo::foods::applyChoice(foods, next);
            choice_ = next;
            foods.close();
            foods.open();
        } catch (const db::Error&) {
            // With withSql set, the query's SQL lines are joined with \r and appended. Example:
            // failure "could not prepare that query\r" plus two SQL lines gives a three-line
            // error.
            message = withSql ? failure + foods.sql().join(u'\r') : failure;
        }
    }
    // Shown once the grid and the query run again, so that the box does not wait on a frozen grid.
    if (!message.isEmpty()) Dialogs::instance().error(message);
}

// Starts from the current choice, so the active filter and sort survive a category change.
void FoodDatabaseWindow::showPickedCategory() {
    pelmo::foods::FoodDbChoice next = choice_;
    next.category = categoryPicker->currentText();
    reopen(next, QStringLiteral("could not prepare that query\r"), true, true);
}

void FoodDatabaseWindow::filterThroughQuery(const db::Filter& filter, bool active) {
    pelmo::foods::FoodDbChoice next = choice_;
    next.filter = withFieldNames(filter);
    next.filterActive = active;
    reopen(next, QStringLiteral("Could not prepare this query "), true, false);
}

// The sort is rebuilt from scratch each time. A grid column such as FoodDBViewFood becomes its
// field name, Food. A key with no matching grid column passes through unchanged.
void FoodDatabaseWindow::sortThroughQuery(const db::Sort& sort) {
    pelmo::foods::FoodDbChoice next = choice_;
    next.sort.clear();
    for (const db::SortKey& key : sort) {
        const int index = foodGrid->columnIndex(key.column);
        next.sort.push_back(
            {index < 0 ? key.column : foodGrid->column(key.column).fieldName, key.descending});
    }
    reopen(next, QStringLiteral("Could not prepare that query."), false, true);
}

// Walks the filter's conditions and then each nested group recursively, mapping every known grid
// column to its field name. Unknown names are kept as they are.
db::Filter FoodDatabaseWindow::withFieldNames(const db::Filter& filter) const {
    db::Filter mapped = filter;
    for (db::Condition& c : mapped.conditions) {
        const int index = foodGrid->columnIndex(c.column);
        if (index >= 0) c.column = foodGrid->column(c.column).fieldName;
    }
    for (db::Filter& group : mapped.groups)
        group = withFieldNames(group);
    return mapped;
}

void FoodDatabaseWindow::refillCategories() {
    QStringList items;
    try {
        // When the lookup cannot be read, the list holds only the all-categories entry.
        items = pelmo::foods::readFoodGroups(data_.FGroup_Lookup);
    } catch (const db::Error&) {
        // The list still offers every food.
    }
    items << QString::fromLatin1(pelmo::foods::AllCategories);
    // The all-categories entry is sorted in with the groups, case-insensitively, and does not stay
    // at the top.
    std::sort(items.begin(), items.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    const QString current = categoryPicker->currentText();
    refillingCategories_ = true;
    categoryPicker->clear();
    categoryPicker->addItems(items);
    // When the previous text is gone, findText gives -1 and setCurrentIndex(-1) empties the combo
    // while the flag still suppresses the reopen.
    const int index = categoryPicker->findText(current);
    categoryPicker->setCurrentIndex(index);
    refillingCategories_ = false;
    // The chosen group is gone from the table: show every food rather than a group that is not there.
    if (index < 0) categoryPicker->setCurrentText(QString::fromLatin1(pelmo::foods::AllCategories));
}

// ---- Find and commands on the current food -------------------------------------------------------

void FoodDatabaseWindow::findTypedFood() {
    db::Query& foods = data_.canusda;
    if (!foods.active()) return;
    try {
        // Moves to the first row whose Food starts with the typed text after lowerCaseLetters. The
        // query is not filtered.
        foods.locate(pelmo::col::Food, pelmo::lowerCaseLetters(findEdit->text()),
                     db::LocateOption::PartialKey);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
    }
}

// Returns without asking when the query is closed or empty. The confirmation names the food, and a
// refusal says the delete was cancelled.
void FoodDatabaseWindow::deleteFood() {
    db::Query& foods = data_.canusda;
    if (!foods.active() || foods.isEmpty()) return;
    if (!Dialogs::instance().yesNo(
            QStringLiteral("Do you really want to delete this food from the foods database?\r") +
            foods.fieldByName(pelmo::col::Food).asString())) {
        Dialogs::instance().information(QStringLiteral("Delete cancelled.."));
        return;
    }
    try {
        foods.remove();
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
    }
}

void FoodDatabaseWindow::convertFoodMeasure() {
    if (!services_.convertMeasure) return;
    pelmo::foods::convertCurrentRow(data_.canusda, pelmo::common::GramWeightError,
                                    [this](const QString& amount, const QString& unit) {
                                        // "fooddb" identifies this table as the source for the
                                        // converter.
                                        services_.convertMeasure(QStringLiteral("fooddb"), amount, unit);
                                    });
}

// Settles the edit and asks first. Then it turns off window-state saving and grid-layout saving,
// deletes all four settings files and ends the program, so the next start uses built-in defaults.
void FoodDatabaseWindow::resetDisplayDefaults() {
    settleFoodEdit();
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "This choice will reset the gradient, the gradient text, \rThe column headers' color and font "
            "and "
            "the grid font.\rIt also resets the columns' positions and which columns are visible. \r\rDo you "
            "want to reset this window's components back to factory defaults?")))
        return;
    // Turned off so that closing on the way out does not write the window state back into the file
    // deleted below.
    placement->setActive(false);
    // The grid's layout and style sheet are what the question promises to reset as well; they are
    // not stored again when the window closes on the way out.
    data_.FoodDBSaveLayout = 0;
    for (const QString& name : {OldIniFileName, IniFileName, LayoutFileName, StyleFileName})
        QFile::remove(iniPath(name));
    Dialogs::instance().information(
        QStringLiteral("Closing Pelmo now. To see the defaults, please start Pelmo once again...\r "));
    services_.endProgram();
}

void FoodDatabaseWindow::switchCharts() {
    const bool show = chartsItem->isChecked();
    showCharts(show);
    plotFoodChart();
}

void FoodDatabaseWindow::switchPanel() {
    showPanel(showPanelItem->isChecked());
}

// Makes the filters folder and then its subfolder for this grid. The second is attempted only if
// the first succeeds.
bool FoodDatabaseWindow::openFilterDialog() {
    return grid::ensureProgramSubfolder(QStringLiteral("filters")) && grid::ensureProgramSubfolder(FilterFolder);
}

void FoodDatabaseWindow::resetGrid() {
    Dialogs::instance().information(QStringLiteral(
        "In order to reset the Food Database grid, you should do this: \r1) Close this Food Database "
        "Window\r2) From the Main Menu in the Meal Day Window, select \"Options\". \r3) From that menu, "
        "select "
        "\"Reset Favs/FoodDB/AdvFind Grids\". \r4) From the sub-menu, select \"Reset Food DB Grid\"."));
}

void FoodDatabaseWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("usda15CNF2001"));
}

// The edit is settled first, so the report reads saved data.
void FoodDatabaseWindow::startReport(const QStringList& arguments) {
    settleFoodEdit();
    pelmo::common::startReport(arguments);
}

// ---- Quick recalculation and adding the current food --------------------------------------------

void FoodDatabaseWindow::quickRecalculate() {
    // Does nothing before the first show, the same rule refreshPanel keeps.
    if (panelRefreshOn_) recalculateAtAmount(data_.canusda, data_.FoodDBBaseAmount);
}

void FoodDatabaseWindow::leaveAmount() {
    restoreAmount(data_.canusda);
}

bool FoodDatabaseWindow::hasFood() {
    return hasRow(data_.canusda);
}

// The pick-meal dialog is told which panel the amount comes from before it is shown for the
// food-database source.
void FoodDatabaseWindow::addToMeal() {
    if (!pickMeal() || !hasFood() || !pelmo::common::passesGramWeightTest(data_.canusda)) return;
    pickMeal()->FoodDBPanel = &panel();
    services_.showModal(pickMeal()->forSource(pelmo::common::MealSource::FoodDB));
}

void FoodDatabaseWindow::addToCurrentRecipe() {
    if (hasFood()) askRecipe(0, false);
}

// The panel's recipe button applies the gram-weight test. The menu entries call
// addShownToCurrentRecipe and addToPickedRecipe, which skip it.
void FoodDatabaseWindow::addToRecipe() {
    if (hasFood() && pelmo::common::passesGramWeightTest(data_.canusda)) addToCurrentRecipe();
}

void FoodDatabaseWindow::addShownToCurrentRecipe() {
    addToCurrentRecipe();
}

void FoodDatabaseWindow::addToPickedRecipe() {
    if (hasFood()) askRecipe(0, true);
}

void FoodDatabaseWindow::addToFavorites() {
    if (!hasFood() || !pelmo::common::passesGramWeightTest(data_.canusda)) return;
    pelmo::common::addToFavorites(data_, services_.mainWindow, data_.canusda, panel());
}

// The person dialog is scoped so it is destroyed before the add. An empty choice adds nothing.
void FoodDatabaseWindow::addToChosenPersonsFavorites() {
    if (!hasFood()) return;
    std::optional<QString> person;
    {
        SelectPersonFavoritesDialog choice(data_, this);
        services_.showModal(choice);
        person = choice.chosenPerson();
    }
    if (person) pelmo::common::addToFavorites(data_, services_.mainWindow, data_.canusda, panel(), *person);
}

void FoodDatabaseWindow::addToPersonsShoppingList() {
    if (hasFood())
        pelmo::common::addToShoppingList(data_, data_.canusda, panel(),
                                         pelmo::common::ShoppingList::CurrentPerson);
}

void FoodDatabaseWindow::addToCombinedList() {
    if (hasFood())
        pelmo::common::addToShoppingList(data_, data_.canusda, panel(),
                                         pelmo::common::ShoppingList::Combined);
}

// The base amount is read before the copy, because the copy's outcome is judged from the value the
// user had typed.
void FoodDatabaseWindow::addToSearchAndReplace() {
    if (!hasFood()) return;
    settleFoodEdit();
    // A zero base amount is refused and leaves the user here to type an amount.
    const bool refused = panel().baseAmount() == 0;
    pelmo::common::copyToSearchAndReplace(data_, data_.canusda, panel());
    // Otherwise back to Search and Replace, where the user came from to pick this food.
    if (!refused && data_.windows.searchReplace) close();
}
