/*
 * Shows the Favorites table in a banded grid, limited to the person picked in the header or opened
 * to everyone with All Favorites, next to a panel and optional charts. The panel recalculates the
 * current favorite's amount and draws its pie. Data changes in Favorites drive the panel, the
 * charts and the enabled state of the grid's commands. Showing the window fills the person list,
 * and that sets the table's range. The menus send the current favorite to a meal, a recipe, the
 * food database, a shopping list or Search and Replace. They also copy selected rows into
 * dxMemFavs, paste them under another person and start reports. Commands that settle a pending
 * edit first stop through db::Abort when a cell's text cannot be read.
 */
#include "foods/favorites_window.h"

#include "common/add_food.h"
#include "common/meal_day_window.h"
#include "common/pick_meal.h"
#include "common/quick_recalc.h"
#include "common/report_starter.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "datamodule/window_hooks.h"
#include "foods/measure_handoff.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_model.h"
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
#include "schema/columns.h"
#include "schema/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

using pelmo::ui::Dialogs;
using pelmo::ui::newLabel;
using pelmo::ui::ProgramFolder;

namespace {

// The window settings file; resetDisplayDefaults removes it together with the older name below.
const QString IniFileName = QStringLiteral("pm146favsform.ini");
const QString OldIniFileName = QStringLiteral("pm146favs.ini");
// The grid's layout and style files: loaded in restoreLayout, stored when the window closes with
// FavsSaveLayout at 1.
const grid::GridFiles GridFiles{QStringLiteral("FavoritesView146.ini"),
                                QStringLiteral("styles/FavoritesStyle.ini")};
// Relative to the program folder; it is created, with its parent filters folder, before the filter
// dialog opens.
const QString FilterFolder = QStringLiteral("filters/FavoritesFilters");
// Grid column names are this prefix plus the field name, for example FavoritesView plus Food. The
// footer count, the key column lookup and the Person column's visibility all build names the same
// way.
const QString ColumnPrefix = QStringLiteral("FavoritesView");

// The person list's last item: every person's favorites at once.
const QString AllFavorites = QStringLiteral("All Favorites");

// The report commands: caption, the word sent and which key follows it.
enum class ReportKey { None, Person, Favorite };
// word is the first argument sent to the report starter (empty for none); key says which table's
// Key follows it.
struct ReportItem {
    const char* caption;
    const char* word;
    ReportKey key;
};
// Becomes the Reports menu in this order; the first entry sends no arguments at all.
constexpr ReportItem ReportItems[] = {
    {"&Reporting Module", "", ReportKey::None},
    {"&Print Current Food - all nutrients", "Favorites_All_Nuts", ReportKey::Favorite},
    {"Favorites (Current Person, Sorted by Food ) ", "Favs_By_Food_List", ReportKey::Person},
    {"Favorites ( Current Person, Sorted by Food Group)", "Favs_By_Food_Group_List", ReportKey::Person},
    {"Favorites Some Nutrients (Current Person, Sorted by Food )", "Favs_By_Food_Some_Nuts",
     ReportKey::Person},
    {"Favorites Some Nutrients ( Current Person, Sorted by Food Group)", "Favs_By_Food_Group_Some_Nuts",
     ReportKey::Person},
    {"Favorites All Persons All Nutrients", "Favs_All_Persons_All_Nuts", ReportKey::None},
    {"Favorites Potential Renal Acid Load", "Favorites_PRAL", ReportKey::Person},
};

// Band 0 stays fixed at the left. bandOf puts a nutrient of group g in band 1 + g, so the other
// captions are read in group order.
const char* const BandCaptions[] = {"Non Scrolling Area", "Basic",       "Vitamins",       "Minerals",
                                    "Amino Acids",        "Fatty Acids", "Other Nutrients"};

// Any column that findNutrient does not know lands in band 0, the fixed one.
int bandOf(const QString& column) {
    const auto nutrient = pelmo::findNutrient(column);
    if (!nutrient) return 0;
    return 1 + int(pelmo::nutrientInfo(*nutrient).group);
}

// Shown through convertCurrentRow by Convert Measure.
const QString GramWeightConvertError = QStringLiteral(
    "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a positive "
    "value for gram weight (Grams g)\rWithout a gram weight for the food, you cannot convert "
    "measures.\rEvery food item has a gram weight. You should weigh the foods with no \rgram weight, and "
    "enter the value in the \"Grams g\" column for this food.");
// Shown by Change Amount when Grams_g is missing or zero.
const QString GramWeightChangeError = QStringLiteral(
    "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a positive "
    "value for gram weight (Grams g)\rEvery food item has a gram weight. Please weigh the item and enter "
    "the gram weight into the \"Grams_g\" field.");

// A small red heart for the header.
QPixmap heart(int size) {
    // A transparent square, so only the heart shows on the gradient.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath path;
    // Starts at the bottom tip, 90 % down, curves up the left lobe to the dip at 30 %, then
    // mirrors the right lobe back to the tip. At size 28 the tip is at (14, 25.2) and the dip at
    // (14, 8.4).
    path.moveTo(s / 2, s * 0.9);
    path.cubicTo(s * 0.05, s * 0.55, s * 0.05, s * 0.1, s / 2, s * 0.3);
    path.cubicTo(s * 0.95, s * 0.1, s * 0.95, s * 0.55, s / 2, s * 0.9);
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.setBrush(QColor(220, 20, 60));
    painter.drawPath(path);
    return pixmap;
}

} // namespace

// The build steps run in this order because later ones use what earlier ones made. The connection
// below needs the person picker, setServices needs the menus' actions, and restoreLayout needs the
// panel item, the hearts item and the header gradient.
FavoritesWindow::FavoritesWindow(DataModule& data, QWidget* parent)
    : FoodListWindow(data, parent, QStringLiteral("FavsForm"), QStringLiteral("Favorites")), data_(data) {
    buildHeader();
    // The panel's label, check box and button captions come first, then its callbacks. The base
    // amount comes from FavBaseAmount, which showCurrentFavorite keeps up to date.
    buildPanel({{"Label11", "cxCheckBox1", "US Measures", "&Quick Change Amount"},
                "Add t&o Food DB",
                "Add To Search and Replace",
                [this] { return data_.FavBaseAmount; },
                [this] { showMeasures(); },
                [this] { quickRecalculate(); },
                [this] { leaveAmount(); },
                [this] { addToMeal(); },
                [this] { addToRecipe(); },
                [this] { addToFoodDatabase(); },
                [this] { addToSearchAndReplace(); }});
    buildGrid();
    layOut(headerGradient);
    buildMenus();
    // With an empty set, this already computes every command's enabled state before the window
    // opens.
    setServices({});
    // Every data change of the favorites (a move, an edit of a column, the range) reaches the panel.
    followRows(data_.Favorites_DS, [this] { showCurrentFavorite(); });
    // The grid's commands follow the selection, the rows, the person and the copy whenever they
    // change, so that a short cut works exactly when the pop-up menu would offer it.
    connect(favoritesGrid, &grid::GridView::selectionChanged, this,
            pelmo::ui::guarded(this, &FavoritesWindow::updateGridCommands));
    // A second follower on the same data source, so updateGridCommands runs on the same changes as
    // the panel.
    followRows(data_.Favorites_DS, [this] { updateGridCommands(); });
    connect(personPicker, &QComboBox::currentTextChanged, this,
            pelmo::ui::guarded(this, &FavoritesWindow::updateGridCommands));
    // After the copy's own handler, connected as the menu was built.
    connect(copySelectedItem, &QAction::triggered, this,
            pelmo::ui::guarded(this, &FavoritesWindow::updateGridCommands));
    // Runs last, once every widget and action it registers exists.
    restoreLayout();
}

FavoritesWindow::~FavoritesWindow() = default;

// ---- Building --------------------------------------------------------------------------------------

void FavoritesWindow::buildHeader() {
    // The person caption, picker and current person go down column 0, the find box goes in column
    // 1 (which takes the extra width), and the hearts go beside it.
    headerGradient = newGradientHeader(this);
    auto* grid = new QGridLayout(headerGradient);
    personCaption = newLabel(headerGradient, "Label1", QStringLiteral("Pick from whose Favorites?"));
    personPicker = new QComboBox(headerGradient);
    personPicker->setObjectName(QStringLiteral("cxComboBox1"));
    // Editable without inserting: a typed name filters the grid but is never added to the list.
    personPicker->setEditable(true);
    personPicker->setInsertPolicy(QComboBox::NoInsert);
    personPicker->setMinimumContentsLength(24);
    currentPersonLabel = newLabel(headerGradient, "DBText1", QString());
    findCaption = newLabel(headerGradient, "Label36", QStringLiteral("Find Box"));
    findEdit = new QLineEdit(headerGradient);
    findEdit->setObjectName(QStringLiteral("cxTextEdit1"));
    auto* hearts = new QHBoxLayout;
    const char* const heartNames[] = {"Image1", "Image2", "Image3"};
    QLabel** heartLabels[] = {&leftHeart, &middleHeart, &rightHeart};
    // Fills the three heart members through pointers to them, each with the same 28-pixel heart.
    for (int i = 0; i < 3; ++i) {
        *heartLabels[i] = newLabel(headerGradient, heartNames[i], QString());
        (*heartLabels[i])->setPixmap(heart(28));
        hearts->addWidget(*heartLabels[i]);
    }
    grid->addWidget(personCaption, 0, 0);
    grid->addWidget(personPicker, 1, 0);
    grid->addWidget(currentPersonLabel, 2, 0);
    grid->addWidget(findCaption, 0, 1);
    grid->addWidget(findEdit, 1, 1);
    grid->addLayout(hearts, 1, 2);
    grid->setColumnStretch(1, 1);

    // The combo's text is the choice, typed or picked.
    connect(personPicker, &QComboBox::currentTextChanged, this, [this] {
        // Skipped while fillPersonList refills the list, so clearing and adding items do not set
        // the range for each passing text.
        if (!fillingPersons_) pelmo::ui::guarded(this, &FavoritesWindow::showChosenPersonsFavorites)();
    });
    // Leaving an emptied combo puts the main window's person back.
    pelmo::common::onFocusOut(personPicker, [this] {
        // Acts only when the people table is open; a combo that still holds text keeps it.
        if (personPicker->currentText().isEmpty() && data_.PersonDB.active())
            personPicker->setCurrentText(data_.PersonDB.fieldByName(pelmo::col::Person).asString());
    });
    // Each typed character moves the grid to a matching favorite.
    connect(findEdit, &QLineEdit::textChanged, this,
            pelmo::ui::guarded(this, &FavoritesWindow::findTypedFavorite));
    fontsOnDoubleClick({personCaption, findCaption, currentPersonLabel});
}

void FavoritesWindow::buildGrid() {
    // The grid lives in the splitter that buildSplitter makes, next to the charts that buildCharts
    // adds.
    favoritesGrid = new grid::GridView(grid::ViewKind::Banded, buildSplitter());
    favoritesGrid->setObjectName(QStringLiteral("FavoritesView"));

    std::vector<grid::Band> bands;
    // Seven bands to match BandCaptions; only the first is fixed.
    for (int i = 0; i < 7; ++i)
        bands.push_back({QString::fromLatin1(BandCaptions[i]), i == 0, true});
    favoritesGrid->setBands(bands);

    std::vector<grid::GridColumn> columns;
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("Favorites")).fields) {
        grid::GridColumn c;
        c.name = ColumnPrefix + field.name;
        c.fieldName = field.name;
        c.band = bandOf(field.name);
        // Key and PersonKey are grid columns but stay hidden. Key is also read-only, and
        // copySelected reads it from the grid model.
        c.visible = field.name != pelmo::col::Key && field.name != pelmo::col::PersonKey;
        if (field.name == pelmo::col::Key) c.readOnly = true;
        if (field.name == pelmo::col::Food) c.width = 200;
        // Food Group is edited from a drop-down of FavFGroup_lookup, which refillFoodGroups
        // re-reads at each show.
        if (field.name == pelmo::col::Food_Group) {
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.itemsDataSet = &data_.FavFGroup_lookup;
            c.editor.itemsField = pelmo::col::Food_Group;
        }
        columns.push_back(c);
    }
    favoritesGrid->setColumns(std::move(columns));
    favoritesGrid->setMultiSelect(true);
    favoritesGrid->setCaseInsensitive(true);
    favoritesGrid->setFooterVisible(true);
    // The footer counts the rows through the Food column.
    favoritesGrid->setFooterSummaries({{ColumnPrefix + pelmo::col::Food, grid::SummaryKind::Count, {}}});
    favoritesGrid->setNavigatorVisible(true);
    // Confirmation is off on both the grid and its navigator, so deletes happen without a
    // question.
    favoritesGrid->setConfirmDelete(false);
    favoritesGrid->navigator()->setConfirmDelete(false);
    favoritesGrid->setFilterFolder(ProgramFolder::filePath(FilterFolder));
    // Runs before the filter dialog; its result says whether both filter folders exist.
    favoritesGrid->beforeFilterDialog = [this] { return openFilterDialog(); };
    favoritesGrid->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, QStringLiteral("UserFormat3")));
    favoritesGrid->setDataSource(&data_.Favorites_DS);

    connect(favoritesGrid, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        // Refreshes the menu's visible and enabled items first, so the popup matches the current
        // grouping and selection.
        prepareGridMenu();
        gridMenu->popup(at);
    });
    connect(favoritesGrid, &grid::GridView::cellDoubleClicked, this, [this] {
        // A double click adds to a meal only when the menu bar's Add to Meal is enabled, which
        // depends on Pick Meal existing; addToMeal still checks the selection.
        if (addToMealItem->isEnabled()) addToMealItem->trigger();
    });
    connect(favoritesGrid, &grid::GridView::error, this,
            [](const QString& message) { Dialogs::instance().error(message); });

    buildCharts();
}

void FavoritesWindow::buildMenus() {
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    // Wraps a member handler as a plain callable bound to this window.
    auto run = [this](void (FavoritesWindow::*handler)()) { return [this, handler] { (this->*handler)(); }; };

    std::vector<pelmo::ui::MenuEntry> reports;
    for (const ReportItem& item : ReportItems)
        reports.push_back(command({}, QString::fromLatin1(item.caption), [this, item] {
            QStringList arguments;
            if (*item.word) arguments << QString::fromLatin1(item.word);
            // Reports name the main window's person, whoever this window shows.
            if (item.key == ReportKey::Person)
                arguments << QString::number(data_.PersonDB.fieldByName(pelmo::col::Key).asInteger());
            // The current favorite's own Key, for the one-food report.
            if (item.key == ReportKey::Favorite)
                arguments << QString::number(data_.Favorites.fieldByName(pelmo::col::Key).asInteger());
            // Sent through startReport, which settles a pending edit first. For example, a person
            // with Key 7 and the Favs_By_Food_List entry send Favs_By_Food_List, then 7.
            startReport(arguments);
        }));

    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    pelmo::ui::addEntries(
        this, bar,
        {subMenu("Addthisfoodto1", "Add this food &to",
                 {command("AddtoMeal1", "&Add to Meal", run(&FavoritesWindow::addToMeal), &addToMealItem),
                  command("AddtocurrentRecipe1", "A&dd to current Recipe", run(&FavoritesWindow::addToRecipe),
                          &addToCurrentRecipeItem),
                  command("AddtoSelectedRecipe1", "Add to &Selected Recipe",
                          run(&FavoritesWindow::addToPickedRecipe), &addToPickedRecipeItem),
                  command("AddtoFoodDB1", "Add t&o Food DB", run(&FavoritesWindow::addToFoodDatabase),
                          &addToFoodDatabaseItem),
                  command("AddtocurrentPersonsShoppingList1", "Add to current Person's Shopping List",
                          run(&FavoritesWindow::addToPersonsShoppingList), &addToShoppingListItem),
                  command("AddtoCombinedShoppingList1", "Add to Combined Shopping List",
                          run(&FavoritesWindow::addToCombinedList), &addToCombinedListItem),
                  separator(), command({}, "E&xit", [this] { close(); })}),
         command(
             "NeworEditFood1", "&New or Edit Food",
             [this] {
                 // A cell edit is settled before the food editor opens; an unreadable cell throws
                 // db::Abort, and the editor does not open.
                 settleFavoriteEdit();
                 // Nothing happens without an editFood service; updateCommands also disables the
                 // item then.
                 if (services_.editFood) services_.editFood();
             },
             &newOrEditFoodItem),
         command(
             "ImportExport1", "&Import/Export",
             [this] {
                 if (services_.importExport) services_.importExport();
             },
             &importExportItem),
         subMenu({}, "&View",
                 {checkItem("Graphs1", "&Graphs", run(&FavoritesWindow::switchCharts), false, &chartsItem),
                  // These two flip their own check mark in their handlers, as the menu items did.
                  checkItem("ShowSpinRecalcandPies1", "&Show Spin Recalc and Pies",
                            run(&FavoritesWindow::switchPanel), true, &showPanelItem),
                  checkItem("HideTheHearts1", "&Hide The Hearts", run(&FavoritesWindow::switchHearts), false,
                            &hideHeartsItem)}),
         subMenu({}, "Tool&s",
                 {command("ResetDisplayDefaults1", "Reset Display Defaults",
                          run(&FavoritesWindow::resetDisplayDefaults), &resetDisplayDefaultsItem)}),
         subMenu({}, "&Reports", std::move(reports)), command({}, "&Help", run(&FavoritesWindow::showHelp)),
         command({}, "E&xit", [this] { close(); })});

    // The grid's pop-up menu.
    pelmo::ui::MenuEntry deleteSelected =
        command("DeleteSelected1", "Delete Selected", run(&FavoritesWindow::deleteSelectedFavorites),
                &deleteSelectedItem);
    // Ctrl+D runs Delete Selected, which reports an empty selection itself.
    deleteSelected.shortcut = QKeySequence(Qt::CTRL | Qt::Key_D);
    gridMenu = new QMenu(this);
    gridMenu->setObjectName("PopupMenuFavs");
    // The popup's "Add to current recipe" runs addShownToCurrentRecipe, without the empty-table
    // and gram-weight checks that the menu bar's item makes. The Add To submenu holding it is
    // enabled only with exactly one row selected.
    pelmo::ui::addEntries(
        this, gridMenu,
        {command("AddtoMeal2", "&Add to meal", run(&FavoritesWindow::addToMeal), &addToMealPopupItem),
         subMenu("AddTo1", "Add To --->",
                 {command("Addtocurrentrecipe2", "Add to current recipe",
                          run(&FavoritesWindow::addShownToCurrentRecipe), &addToCurrentRecipePopupItem),
                  command("Addtoselectedrecipe2", "Add to selected recipe",
                          run(&FavoritesWindow::addToPickedRecipe), &addToPickedRecipePopupItem),
                  command("AddtoFoodDB2", "Add to Food DB", run(&FavoritesWindow::addToFoodDatabase),
                          &addToFoodDatabasePopupItem),
                  command("Addtothispersonsshoppinglist1", "Add to this person's Shopping List",
                          run(&FavoritesWindow::addToPersonsShoppingList), &addToShoppingListPopupItem),
                  command("AddtoCombinedListShoppingList1", "Add to \"Combined List\" Shopping List",
                          run(&FavoritesWindow::addToCombinedList), &addToCombinedListPopupItem)},
                 &addToMenu),
         command("ChangeAmountofFood1", "Change Amount of Food", run(&FavoritesWindow::changeFavoriteAmount),
                 &changeAmountItem),
         command("ConvertMeasureUSorCanadian1", "&Convert Measure (US or Canadian)",
                 run(&FavoritesWindow::convertFavoriteMeasure), &convertMeasureItem),
         command(
             "EditthisFood1", "&Edit this Food", [this] { newOrEditFoodItem->trigger(); }, &editFoodItem),
         separator(),
         command(
             "ExpandAllRows1", "E&xpand All Rows", [this] { favoritesGrid->expandAll(); }, &expandAllItem),
         command(
             "CollapseAllRows1", "Collapse All Rows", [this] { favoritesGrid->collapseAll(); },
             &collapseAllItem),
         command(
             "SelectAll1", "Select All", [this] { favoritesGrid->selectAll(); }, &selectAllItem),
         command("CopySelectedFavorites1", "Copy Selected Favorites", run(&FavoritesWindow::copySelected),
                 &copySelectedItem),
         command("PastefromFavoritesCopy1", "Paste from Favorites Copy", run(&FavoritesWindow::pasteCopied),
                 &pasteCopiedItem),
         command("SaveSelected1", "Save Selected to Excel, HTML, XML..",
                 run(&FavoritesWindow::exportSelected), &exportSelectedItem),
         deleteSelected, separator(&deleteSeparator),
         command(
             "StyleEditor1", "&Style Editor",
             [this] {
                 // Without the service, updateCommands disables the item, and this does nothing.
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(favoritesGrid);
             },
             &styleEditorItem),
         command("ResetGrid1", "&Reset Grid", run(&FavoritesWindow::resetGrid), &resetGridItem), separator(),
         pelmo::ui::existingItem(favoritesGrid->filterBuilderAction())});
}

// Stores the services, lets setDefaultServices complete them, then recomputes every command. Each
// call replaces the whole set.
void FavoritesWindow::setServices(const FavoritesServices& services) {
    services_ = services;
    setDefaultServices(services_);
    updateCommands();
}

void FavoritesWindow::updateCommands() {
    // Pick Meal and Time and the Select Recipe dialog are created after this window.
    for (QAction* a : {addToMealItem, addToMealPopupItem})
        a->setEnabled(pickMeal() != nullptr);
    // The Select Recipe window may not exist yet; without it, all four recipe items are disabled.
    const bool recipes = bool(data_.windows.selectRecipe);
    for (QAction* a : {addToCurrentRecipeItem, addToPickedRecipeItem, addToCurrentRecipePopupItem,
                       addToPickedRecipePopupItem})
        a->setEnabled(recipes);
    // The panel's add buttons follow the same rules; Search and Replace counts only when its
    // service answers true.
    enableAdds(pickMeal() != nullptr, recipes,
               services_.searchAndReplaceOpens && services_.searchAndReplaceOpens());
    // Each item backed by a service is enabled only when that service is set.
    newOrEditFoodItem->setEnabled(bool(services_.editFood));
    editFoodItem->setEnabled(bool(services_.editFood));
    importExportItem->setEnabled(bool(services_.importExport));
    changeAmountItem->setEnabled(bool(services_.changeAmount));
    styleEditorItem->setEnabled(bool(services_.editGridStyleSheet));
    // Ends with the selection-dependent items, which are also recomputed on each selection change.
    updateGridCommands();
}

void FavoritesWindow::prepareGridMenu() {
    // Expand and collapse only mean something on a grouped grid; the separator after Delete
    // Selected is shown and hidden with them.
    const bool grouped = favoritesGrid->isGrouped();
    expandAllItem->setVisible(grouped);
    collapseAllItem->setVisible(grouped);
    deleteSeparator->setVisible(grouped);
    updateGridCommands();
}

void FavoritesWindow::updateGridCommands() {
    // Means exactly one selected row. With two rows selected, Convert Measure, the popup's Add to
    // meal and the whole Add To submenu are disabled.
    const bool one = favoritesGrid->selectedPositions().size() == 1;
    convertMeasureItem->setEnabled(one && bool(services_.convertMeasure));
    addToMealPopupItem->setEnabled(one && pickMeal() != nullptr);
    addToMenu->setEnabled(one);
    memdata::MemTable& buffer = data_.dxMemFavs;
    // A closed buffer counts as empty, as it is before the first copy.
    const bool bufferEmpty = !buffer.active() || buffer.isEmpty();
    // Paste needs one real person, so it is off under All Favorites even when rows were copied.
    pasteCopiedItem->setEnabled(!bufferEmpty && personPicker->currentText() != AllFavorites);
}

// ---- Life cycle ------------------------------------------------------------------------------------

void FavoritesWindow::restoreLayout() {
    // Keeps the panel item, the header gradient, three label fonts, the metric check box and the
    // hearts item in the window's ini file; resetDisplayDefaults turns it off.
    placement = new pelmo::ui::WindowState(this);
    placement->addChecked(showPanelItem);
    keepPanelShown(*placement);
    placement->addGradient(headerGradient);
    placement->addFont(personCaption);
    placement->addBool(
        QStringLiteral("cxCheckBox1.Checked"), [this] { return metricChecked(); },
        [this](bool on) { setMetricChecked(on); });
    placement->addFont(findCaption);
    placement->addChecked(hideHeartsItem);
    placement->addFont(currentPersonLabel);
    placement->setIniFile(ProgramFolder::filePath(IniFileName));
    // The grid's own files are separate from the window's ini file.
    grid::loadGridFiles(*favoritesGrid, GridFiles);
}

void FavoritesWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only shows that the program asks for run prepareToShow, wrapped by runGuarded; spontaneous
    // ones, such as a restore from minimized, do not.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void FavoritesWindow::prepareToShow() {
    // Each show sets the grid files to be stored at close again.
    data_.FavsSaveLayout = 1;
    updateCommands();
    // The person list is filled before the panel refresh, since filling it sets the range that
    // decides the current favorite.
    fillPersonList();
    refillFoodGroups();
    showCurrentFavorite();
    findEdit->setFocus();
    // The hearts follow the Hide The Hearts item, which restoreLayout may have loaded as checked.
    for (QLabel* h : {leftHeart, middleHeart, rightHeart})
        h->setVisible(!hideHeartsItem->isChecked());
}

void FavoritesWindow::fillPersonList() {
    db::Table& people = data_.PersonDB;
    // With the people table closed, the list keeps its old items.
    if (!people.active()) return;
    // Read aside: walking PersonDB and coming back would put the main window on the person's newest day.
    QStringList names;
    try {
        names = pelmo::common::personNames(data_);
    } catch (const db::Error& e) {
        // On failure the list holds only All Favorites.
        Dialogs::instance().error(e.message());
    }
    names << AllFavorites;
    // All Favorites is sorted in among the names rather than kept last.
    names.sort(Qt::CaseInsensitive);
    fillingPersons_ = true;
    personPicker->clear();
    personPicker->addItems(names);
    fillingPersons_ = false;
    // Setting the text applies the filter: the window opens on the main window's person.
    const QString person = people.fieldByName(pelmo::col::Person).asString();
    // Clearing the text first makes setting the person always change it, so the text signal
    // applies that person's range. The direct call below applies it as well.
    personPicker->setCurrentIndex(-1);
    personPicker->setCurrentText(person);
    showChosenPersonsFavorites();
}

void FavoritesWindow::closeEvent(QCloseEvent* event) {
    // A text typed in a cell that cannot be read keeps the window open, the text in its cell.
    if (!favoritesGrid->finishEditing()) {
        event->ignore();
        return;
    }
    // finishClosing runs under runGuarded before the base handler takes the close.
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QMainWindow::closeEvent(event);
}

void FavoritesWindow::finishClosing() {
    settleFavoriteEdit();
    // Grid files are stored only when the last show set FavsSaveLayout to 1.
    if (data_.FavsSaveLayout == 1) grid::storeGridFiles(*favoritesGrid, GridFiles);
    emit closed();
}

// ---- The panel -------------------------------------------------------------------------------------

bool FavoritesWindow::hasFavorite() {
    return hasRow(data_.Favorites);
}

void FavoritesWindow::showCurrentFavorite() {
    db::Table& favs = data_.Favorites;
    if (!favs.active()) return;
    // The panel's refresh returns the base amount, which is kept in FavBaseAmount for the panel's
    // getter and for quickRecalculate.
    data_.FavBaseAmount = panel().refresh(favs);
    plotFavoritesChart();
    // The pie is drawn in grams or in kilocalories, as the piesInGrams service says.
    panel().drawPie(favs, services_.piesInGrams() ? pelmo::MacroUnit::Grams : pelmo::MacroUnit::Kilocalories);
    showRowName(favs.fieldByName(pelmo::col::Food).asString());
    // Keeps a row selected after moves and range changes.
    selectShownFavorite();
    // Names the main window's person from PersonDB, which can differ from the picker's choice.
    currentPersonLabel->setText(
        data_.PersonDB.active() ? data_.PersonDB.fieldByName(pelmo::col::Person).asString() : QString());
}

void FavoritesWindow::plotFavoritesChart() {
    // Hidden charts are not plotted; switchCharts plots them when they appear.
    if (chartsShown()) pelmo::PlotFavoritesChart(chartPages, pelmo::common::rowNutrients(data_.Favorites));
}

void FavoritesWindow::quickRecalculate() {
    // Scales the current favorite from the amount that the last refresh stored.
    recalculateAtAmount(data_.Favorites, data_.FavBaseAmount);
}

void FavoritesWindow::leaveAmount() {
    restoreAmount(data_.Favorites);
}

void FavoritesWindow::showMeasures() {
    // The measures come from the panel's refresh, so the whole favorite is shown again.
    showCurrentFavorite();
}

// ---- Person filter, find, food groups --------------------------------------------------------------

QString FavoritesWindow::chosenPerson() const {
    return personPicker->currentText();
}

void FavoritesWindow::showChosenPersonsFavorites() {
    const QString person = personPicker->currentText();
    // An emptied combo leaves the range as it was; leaving the combo then puts the main window's
    // person back.
    if (person.isEmpty()) return;
    db::Table& favs = data_.Favorites;
    if (!favs.active()) return;
    // All Favorites lifts the range and shows the Person column, so rows of different people can
    // be told apart; any other name limits the rows to that person.
    if (person == AllFavorites) {
        favs.cancelRange();
        favoritesGrid->setColumnVisible(ColumnPrefix + pelmo::col::Person, true);
    } else {
        favs.setRange({person});
    }
    // The previous person's selection is dropped before the new current row is selected.
    favoritesGrid->clearSelection();
    selectShownFavorite();
}

void FavoritesWindow::selectShownFavorite() {
    // The favorite the panel shows is selected whenever nothing is (at opening, after a person is
    // chosen, after the grid re-read its rows), so that the adds take it without a click first.
    if (favoritesGrid->selectedPositions().empty() && favoritesGrid->currentPosition() >= 0)
        favoritesGrid->selectPosition(favoritesGrid->currentPosition());
}

void FavoritesWindow::findTypedFavorite() {
    db::Table& favs = data_.Favorites;
    // The text is lowercased and searched without regard to case; an empty box or a table with no
    // row does nothing.
    const QString text = findEdit->text().toLower();
    if (!hasFavorite() || text.isEmpty()) return;
    // A partial, case-insensitive match on Food, so typing part of a name moves to a matching
    // food.
    favs.locate(pelmo::col::Food, text, db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
    favoritesGrid->clearSelection();
    // The found row becomes the only selection.
    if (favoritesGrid->currentPosition() >= 0)
        favoritesGrid->selectPosition(favoritesGrid->currentPosition());
}

void FavoritesWindow::refillFoodGroups() {
    db::Query& groups = data_.FavFGroup_lookup;
    try {
        // The lookup is closed and opened again to re-read the groups.
        db::ControlsGuard controls(groups);
        groups.close();
        groups.open();
    } catch (const db::Error&) {
        // The column keeps whatever list it had; typing a group still works.
    }
}

// ---- Pending edits ---------------------------------------------------------------------------------

void FavoritesWindow::settleFavoriteEdit() {
    // A text typed in a cell that cannot be read stops the command that asked, as a refused post does.
    if (!favoritesGrid->finishEditing()) throw db::Abort();
    // settleRowEdit asks, with this text, whether to keep Favorites' unposted changes.
    settleRowEdit(data_.Favorites, QStringLiteral("The Favorites Food table has changes that are uncomitted. "
                                                  "Do you want to save those changes?"));
}

// ---- Copy, paste, delete, export -------------------------------------------------------------------

void FavoritesWindow::copySelected() {
    const std::vector<int> selected = favoritesGrid->selectedPositions();
    // An empty selection only shows a hint; the buffer keeps its last copy.
    if (selected.empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There are no rows selected. You must select at least one row to copy... Try again."));
        return;
    }
    db::Table& favs = data_.Favorites;
    memdata::MemTable& buffer = data_.dxMemFavs;
    // Keys are read from the grid model for every selected position before any locate, since each
    // locate moves the current row.
    const int keyColumn = favoritesGrid->columnIndex(ColumnPrefix + pelmo::col::Key);
    QVariantList keys;
    for (int position : selected)
        keys << favoritesGrid->model()->value(position, keyColumn);

    pelmo::ui::BusyCursor hourglass;
    // The grid does not repaint while the table moves from row to row.
    grid::UpdateGuard frozen(*favoritesGrid);
    db::ControlsGuard controls(favs);
    // Each copy rebuilds the buffer with Favorites' columns, replacing any earlier copy.
    buffer.close();
    buffer.copyStructure(favs);
    buffer.open();
    buffer.first();
    const std::vector<db::FieldDef> defs = favs.fieldDefs();
    for (const QVariant& key : keys) {
        // A key that is no longer in the table is skipped.
        if (!favs.locate(pelmo::col::Key, key)) continue;
        buffer.append();
        for (const db::FieldDef& def : defs)
            buffer.fieldByName(def.name).setValue(favs.fieldByName(def.name).value());
        const pelmo::ui::RowFailure failure{
            QStringLiteral("Could not save the selected row to the dxmemFavs table. Exiting now")};
        // The first row that cannot be written stops the copy; rows already appended stay in the
        // buffer.
        if (pelmo::ui::writeRowOrSay(buffer, {}, failure) != db::RowOutcome::Written) return;
    }
    buffer.first();
}

void FavoritesWindow::pasteCopied() {
    memdata::MemTable& buffer = data_.dxMemFavs;
    // With nothing copied yet, or an empty copy, only a hint is shown.
    if (!buffer.active() || buffer.isEmpty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing in the Favorites copy buffer. \rTo select one row, click on it. \rTo select "
            "several rows at once, use SHIFT-CLICK or CTRL-CLICK with the mouse to select.\rAfter that, "
            "right "
            "click on the selected row(s) and choose \"Copy Selected Favorites\". "));
        return;
    }
    db::Table& favs = data_.Favorites;
    pelmo::ui::BusyCursor hourglass;
    {
        grid::UpdateGuard frozen(*favoritesGrid);
        db::ControlsGuard controls(favs);
        // The person is looked up without moving PersonDB, so the main window stays on its day.
        const QString person = personPicker->currentText();
        // The picker's text must name a person; under All Favorites the paste item is already
        // disabled.
        const std::optional<pelmo::common::PersonRow> found = pelmo::common::findPerson(data_, person);
        if (!found) {
            Dialogs::instance().error(QStringLiteral("Could not locate ") + person +
                                      QStringLiteral(" in the people database!"));
            return;
        }
        const QString name = found->name;
        const QVariant key = found->key;
        // Each buffered row becomes a new favorite.
        for (buffer.first(); !buffer.eof(); buffer.next()) {
            // A row that fails is reported, and the loop goes on with the next one.
            pelmo::ui::writeRowOrSay(
                favs,
                [&] {
                    favs.insert();
                    for (const db::FieldDef& def : buffer.fieldDefs()) {
                        // The buffer's own record id column has no place in Favorites.
                        if (def.name.compare(memdata::MemTable::RecIdName, Qt::CaseInsensitive) == 0)
                            continue;
                        // The key is the table's own: a pasted row always gets a new one.
                        if (def.name == pelmo::col::Key) continue;
                        const QVariant value = buffer.fieldByName(def.name).value();
                        // Empty values and columns that Favorites lacks are skipped.
                        if (value.isValid() && favs.findField(def.name))
                            favs.fieldByName(def.name).setValue(value);
                    }
                    // The chosen person's name and key replace the copied ones. For example, rows
                    // copied from Ann and pasted while Bob is chosen become Bob's.
                    favs.fieldByName(pelmo::col::Person).setValue(name);
                    favs.fieldByName(pelmo::col::PersonKey).setValue(key);
                },
                {QStringLiteral("ERROR Could not paste the favorites record. ")});
        }
    }
}

void FavoritesWindow::deleteSelectedFavorites() {
    if (favoritesGrid->selectedPositions().empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing selected. To select a food, click on it with the mouse.\rTo select multiple "
            "records use SHIFT-CLICK or CTLR-CLICK."));
        return;
    }
    // The grid's own delete, with confirmation turned off in buildGrid.
    favoritesGrid->deleteSelected();
}

void FavoritesWindow::exportSelected() {
    grid::saveGridToFile(*favoritesGrid,
                         {QStringLiteral("Favorites"), QStringLiteral("Save Favorites Grid to a file"),
                          QStringLiteral("FavoritesGrid"), true});
}

// ---- Converter and change amount -------------------------------------------------------------------

void FavoritesWindow::convertFavoriteMeasure() {
    // Without a converter service or a row, there is nothing to do.
    if (!services_.convertMeasure || !hasFavorite()) return;
    pelmo::foods::convertCurrentRow(data_.Favorites, GramWeightConvertError,
                                    [this](const QString& amount, const QString& unit) {
                                        // Tells the converter that the amount and unit come from
                                        // the favorites.
                                        services_.convertMeasure(QStringLiteral("favorites"), amount, unit);
                                    });
}

void FavoritesWindow::changeFavoriteAmount() {
    if (!hasFavorite()) {
        Dialogs::instance().information(QStringLiteral(
            "There is no food to change. Try adding a favorite food first. Then it will work."));
        return;
    }
    const QVariant grams = data_.Favorites.fieldByName(pelmo::col::Grams_g).value();
    // A missing or zero Grams_g stops the change. For example, a favorite with Grams_g 0 shows the
    // error, and the service is not called.
    if (!grams.isValid() || grams.toDouble() == 0) {
        Dialogs::instance().error(GramWeightChangeError);
        return;
    }
    if (services_.changeAmount) services_.changeAmount();
}

// ---- Settings and view -----------------------------------------------------------------------------

void FavoritesWindow::resetDisplayDefaults() {
    // A pending edit is settled before asking; a refused settle stops the reset.
    settleFavoriteEdit();
    if (!Dialogs::instance().yesNo(
            QStringLiteral("This choice will reset the gradient, the gradient text. \rDo you "
                           "want to reset those components back to factory defaults?")))
        return;
    // Placement is turned off before both ini files are removed, and then the program ends, so the
    // defaults load at the next start.
    placement->setActive(false);
    for (const QString& name : {IniFileName, OldIniFileName})
        QFile::remove(ProgramFolder::filePath(name));
    Dialogs::instance().information(QStringLiteral(
        "Click OK. Pelmo will now close. When you restart it, the defaults will be enacted.\r"));
    services_.endProgram();
}

void FavoritesWindow::resetGrid() {
    Dialogs::instance().information(QStringLiteral(
        "In order to reset the Favorites grid, you should do this: \r1) Close this Favorites Window\r2) From "
        "the Main Menu in the Meal Day Window, select \"Options\". \r3) From that menu, select \"Reset "
        "Favs/FoodDB/AdvFind Grids\". \r4) From the sub-menu, select \"Reset Favorites Grid\"."));
}

void FavoritesWindow::switchCharts() {
    const bool show = chartsItem->isChecked();
    // Shows or hides the charts as the check mark says, then plots, which draws only when they are
    // shown.
    showCharts(show);
    plotFavoritesChart();
}

void FavoritesWindow::switchPanel() {
    // The item's check mark has already flipped: the panel follows it.
    showPanel(showPanelItem->isChecked());
}

void FavoritesWindow::switchHearts() {
    // The same rule as in prepareToShow: a checked item hides all three hearts.
    for (QLabel* h : {leftHeart, middleHeart, rightHeart})
        h->setVisible(!hideHeartsItem->isChecked());
}

bool FavoritesWindow::openFilterDialog() {
    // The parent filters folder comes first; if it cannot be made, the subfolder is not tried.
    return grid::ensureProgramSubfolder(QStringLiteral("filters")) &&
           grid::ensureProgramSubfolder(FilterFolder);
}

void FavoritesWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("FavoritesFoodDatabase"));
}

void FavoritesWindow::startReport(const QStringList& arguments) {
    // An unreadable cell throws db::Abort here, and no report starts.
    settleFavoriteEdit();
    pelmo::common::startReport(arguments);
}

// ---- Adding the current favorite elsewhere ---------------------------------------------------------

namespace {

const QString MultipleForMeal = QStringLiteral(
    "You can only add one food at a time and you have selected multiple foods. \rSelect only one food item to "
    "add and try again..");
const QString MultipleForRecipe = QStringLiteral(
    "You can only add one food at a time to a recipe and you have selected multiple foods. \rSelect only one "
    "food item to add and try again..");
const QString MultipleForShoppingList = QStringLiteral(
    "You can only add one food at a time to the shopping list and you have selected multiple foods. \rSelect "
    "only one food item to add and try again..");

} // namespace

bool FavoritesWindow::oneAtMostSelected(const QString& multipleMessage) {
    // No selection or one row passes; three selected rows, for example, show the given message.
    if (favoritesGrid->selectedPositions().size() < 2) return true;
    Dialogs::instance().information(multipleMessage);
    return false;
}

// Checked in this order: a favorite exists, no more than one row is selected, at least one row is
// selected, then the gram-weight test. Each failure tells the user.
bool FavoritesWindow::passesAddChecks(const QString& multipleMessage) {
    if (!hasFavorite()) {
        Dialogs::instance().information(
            QStringLiteral("The Favorites Food Database is empty. There is nothing to add..."));
        return false;
    }
    if (!oneAtMostSelected(multipleMessage)) return false;
    if (favoritesGrid->selectedPositions().empty()) {
        Dialogs::instance().information(
            QStringLiteral("There is no food selected.  \rSelect only one food item to add and try again.."));
        return false;
    }
    return pelmo::common::passesGramWeightTest(data_.Favorites);
}

void FavoritesWindow::addToMeal() {
    // Pick Meal and Time must exist before the checks run.
    if (!pickMeal() || !passesAddChecks(MultipleForMeal)) return;
    // The Pick Meal window is pointed at this panel before it opens.
    pickMeal()->FavoritesPanel = &panel();
    services_.showModal(pickMeal()->forSource(pelmo::common::MealSource::Favorites));
}

void FavoritesWindow::addToCurrentRecipe() {
    // Needs the Select Recipe window and at most one selected row; it is the same call as
    // addToPickedRecipe, but with false.
    if (data_.windows.selectRecipe && oneAtMostSelected(MultipleForRecipe)) askRecipe(1, false);
}

void FavoritesWindow::addToRecipe() {
    // The menu bar's route: all the add checks, then the same path as the popup's.
    if (passesAddChecks(MultipleForRecipe)) addToCurrentRecipe();
}

void FavoritesWindow::addShownToCurrentRecipe() {
    // The popup's route, whose Add To submenu is enabled only with exactly one row selected.
    addToCurrentRecipe();
}

void FavoritesWindow::addToPickedRecipe() {
    if (data_.windows.selectRecipe && oneAtMostSelected(MultipleForRecipe)) askRecipe(1, true);
}

void FavoritesWindow::addToFoodDatabase() {
    // Uses the meal's message when more than one row is selected.
    if (!passesAddChecks(MultipleForMeal)) return;
    // A food being edited in the Food Database is settled first, so the new food never takes its place.
    if (services_.settleFoodDatabaseEdit) services_.settleFoodDatabaseEdit();
    pelmo::common::addFavoriteToFoodDatabase(data_, data_.Favorites, panel());
}

void FavoritesWindow::addToPersonsShoppingList() {
    // Needs a favorite and at most one selected row; unlike the other adds, these checks allow an
    // empty selection.
    if (hasFavorite() && oneAtMostSelected(MultipleForShoppingList))
        pelmo::common::addToShoppingList(data_, data_.Favorites, panel(),
                                         pelmo::common::ShoppingList::CurrentPerson);
}

void FavoritesWindow::addToCombinedList() {
    // The same checks as for the current person's list, but into the combined list.
    if (hasFavorite() && oneAtMostSelected(MultipleForShoppingList))
        pelmo::common::addToShoppingList(data_, data_.Favorites, panel(),
                                         pelmo::common::ShoppingList::Combined);
}

void FavoritesWindow::addToSearchAndReplace() {
    settleFavoriteEdit();
    // Exactly one row must be selected. The window closes only when the copy succeeded and the
    // Search and Replace window exists.
    if (!hasFavorite() || favoritesGrid->selectedPositions().size() != 1) {
        Dialogs::instance().information(QStringLiteral(
            "You can copy only one food to the \"Search and Replace\" clipboard. \rSelect only one food item by "
            "clicking on it and then try again.."));
        return;
    }
    // Back to Search and Replace, where the user came from to pick this favorite.
    if (pelmo::common::copyToSearchAndReplace(data_, data_.Favorites, panel()) && data_.windows.searchReplace)
        close();
}
