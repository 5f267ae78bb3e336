/*
 * The recipe chest window has two tabs over the data module's Recipe header and RecipeDet
 * ingredient tables. It also draws pies and charts of the current recipe's nutrients. Each command
 * named in waiting_ stays disabled until connectCommand gives it a handler; createRecipeChest
 * connects every feature's commands, then hooks the main window's Recipes command to show the
 * chest modally with services from the main window. Most commands start with CheckState, which
 * finishes cell edits and settles unsaved rows, and throws db::Abort to stop the command.
 * RecipeCommandsFollow and IngredientCommandsFollow recompute the grid commands' enabled state
 * whenever selection, rows or buffers change.
 */
#include "recipes/recipe_chest.h"

#include "common/main_window_host.h"
#include "common/report_starter.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/macro_charts.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/nutrient_rows.h"
#include "datamodule/recipe_totals.h"
#include "nutrition/energy.h"
#include "platform/chart/chart_view.h"
#include "platform/db/error.h"
#include "platform/grid/db_image.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "recipes/change_amount_of_ingredient.h"
#include "recipes/ingredient_copies.h"
#include "recipes/recipe_as_ingredient.h"
#include "recipes/recipe_picture_text.h"
#include "recipes/recipe_tools.h"
#include "recipes/find_ingredient.h"
#include "recipes/recipe_file.h"
#include "recipes/recipe_to_meal.h"
#include "recipes/recipe_to_shopping_list.h"
#include "schema/columns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>


using pelmo::ui::Dialogs;
using pelmo::ui::ProgramFolder;
namespace col = pelmo::col;

namespace {

// The same file name is also among those resetDisplayDefaults deletes.
const QString IniFileName = QStringLiteral("pm146recipe.ini");
// Each pair of files is loaded into its grid in setUp. On close, finishClosing either stores the
// pair or deletes it, depending on the matching Save flag.
const grid::GridFiles RecipeGridFiles{QStringLiteral("RecipeView146.ini"),
                                      QStringLiteral("styles/RecipeStyle.ini")};
const grid::GridFiles IngredientGridFiles{QStringLiteral("RecipeDetView146.ini"),
                                          QStringLiteral("styles/RecipeDetStyle.ini")};
// The product's own site, which "&Web" opens.
const QString ProductSite = QStringLiteral("https://www.corvanne.com/");

} // namespace

RecipeChestWindow::RecipeChestWindow(DataModule& data, QWidget* parent)
    : FoodListWindow(data, parent, QStringLiteral("Form24"), QStringLiteral("The Recipe Chest")),
      data_(data) {
    resize(1000, 700);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("cxPageControl4"));
    // Both tab pages must exist before they are added to the tab widget.
    buildRecipesTab();
    buildIngredientsTab();
    tabs->addTab(recipesTab, QStringLiteral("&Recipes"));
    tabs->addTab(ingredientsTab, QStringLiteral("I&ngredients"));
    centralWidget()->layout()->addWidget(tabs);
    // Changing tabs settles any pending edits first, and back on the Recipes tab the find box gets
    // the cursor.
    connect(tabs, &QTabWidget::currentChanged, this, pelmo::ui::guarded([this] {
                CheckState();
                if (tabs->currentWidget() == recipesTab) findBox->setFocus();
            }));
    fontsOnDoubleClick({recipeNameLabel, findBoxLabel, ingredientsRecipeNameLabel, instructionsLabel});
    buildMenus();
    // Empty services leave Favorites, Food Database, both style items and Search and Replace
    // disabled. They stay so until the Recipes command supplies real services each time the chest
    // is shown.
    setServices({});
    followRows(data_.Recipe_DS, [this] { refreshRecipeShown(); });
    // The commands of both grids follow the selection, the rows and the buffers whenever they change,
    // so that a double-click and a short cut work exactly when the pop-up menu would offer them.
    connect(RecipeView, &grid::GridView::selectionChanged, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::RecipeCommandsFollow));
    connect(multiSelectItem, &QAction::toggled, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::RecipeCommandsFollow));
    followRows(data_.Recipe_DS, [this] { RecipeCommandsFollow(); });
    connect(RecipeDetView, &grid::GridView::selectionChanged, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::IngredientCommandsFollow));
    followRows(data_.RecipeDet_DS, [this] { IngredientCommandsFollow(); });
    // Queued, so the rules run only after the event loop returns, after every direct handler of
    // the same trigger. By then the buffer has been filled or the recipe remembered, and the paste
    // and go-to commands see it.
    for (const char* fills : {"CopySelectedIndgredients1", "RememberThisRecipe1", "RememberthisRecipe2"})
        connect(findChild<QAction*>(QLatin1String(fills)), &QAction::triggered, this,
                pelmo::ui::guarded(this, &RecipeChestWindow::IngredientCommandsFollow), Qt::QueuedConnection);
    registration_ = data_.windows.recipeChest.add(*this);
    setUp();
}

RecipeChestWindow::~RecipeChestWindow() {
}

// Each button is enabled only when its service is set. Search and Replace also needs a connected
// handler and searchAndReplaceOpens returning true at this call.
void RecipeChestWindow::setServices(const RecipeChestServices& services) {
    services_ = services;
    setDefaultServices(services_);
    favoritesButton->setEnabled(bool(services_.showFavorites));
    foodDatabaseButton->setEnabled(bool(services_.showFoodDatabase));
    ingredientStyleItem->setEnabled(bool(services_.editGridStyleSheet));
    recipeStyleItem->setEnabled(bool(services_.editGridStyleSheet));
    searchAndReplaceButton->setEnabled(searchAndReplaceConnected_ && services_.searchAndReplaceOpens &&
                                       services_.searchAndReplaceOpens());
}

// Each name can be connected only once: a name that is not found, or is no longer waiting, throws
// logic_error.
void RecipeChestWindow::connectCommand(const QString& name, std::function<void()> handler) {
    auto* item = findChild<QAction*>(name);
    if (!item || !waiting_.contains(name))
        throw std::logic_error("The recipe chest has no waiting command " + name.toStdString());
    waiting_.remove(name);
    connect(item, &QAction::triggered, this, pelmo::ui::guarded(this, std::move(handler)));
    item->setEnabled(true);
    // A command with a rule of its own takes its rule's state at once.
    RecipeCommandsFollow();
    IngredientCommandsFollow();
}

void RecipeChestWindow::connectSearchAndReplace(std::function<void()> handler) {
    connect(searchAndReplaceButton, &QPushButton::clicked, this, pelmo::ui::guarded(std::move(handler)));
    searchAndReplaceConnected_ = true;
    // Applying the services again lets the button take its enabled state now that it has a
    // handler.
    setServices(services_);
}

bool RecipeChestWindow::multiSelectRows() const {
    return multiSelectItem->isChecked();
}

int RecipeChestWindow::showModal(QDialog& dialog) {
    return services_.showModal(dialog);
}

// A command still waiting for its handler stays disabled whatever its rule says.
void RecipeChestWindow::enable(QAction* item, bool rule) {
    item->setEnabled(rule && !waiting_.contains(item->objectName()));
}

// ---- Life cycle ------------------------------------------------------------------------------------

void RecipeChestWindow::setUp() {
    // 0 means the ingredient buffer is empty and no recipe is remembered; the command rules check
    // for 1.
    IngredientBufferFull = 0;
    RecipeRemembered = 0;
    // The ingredient buffer gets RecipeDet's columns, so copied rows keep the same fields.
    dxMemIngred.copyStructure(data_.RecipeDet);
    placement = new pelmo::ui::WindowState(this);
    placement->addChecked(multiSelectItem);
    placement->addBool(
        QStringLiteral("cxCheckBox1.Checked"), [this] { return stretchPictureCheck->isChecked(); },
        [this](bool on) { stretchPictureCheck->setChecked(on); });
    placement->addFont(instructionsEdit);
    placement->addGradient(ingredientsHeader);
    for (QWidget* label : {recipeNameLabel, findBoxLabel, ingredientsRecipeNameLabel, instructionsLabel})
        placement->addFont(label);
    placement->addInt(
        QStringLiteral("Panel7.Height"), [this] { return instructionsPanel->height(); },
        [this](int height) { instructionsPanel->setFixedHeight(height); });
    placement->addInt(
        QStringLiteral("DBMemo1.Width"), [this] { return instructionsEdit->width(); },
        [this](int width) { instructionsEdit->resize(width, instructionsEdit->height()); });
    placement->addGradient(recipesHeader);
    placement->setIniFile(ProgramFolder::filePath(IniFileName));
    grid::loadGridFiles(*RecipeView, RecipeGridFiles);
    grid::loadGridFiles(*RecipeDetView, IngredientGridFiles);
}

// Only program-requested shows prepare the window, not window-system ones such as a restore.
void RecipeChestWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void RecipeChestWindow::prepareToShow() {
    // The buffers may have changed while the chest was hidden, and the main window does not report
    // meal-copy changes.
    RecipeCommandsFollow();
    IngredientCommandsFollow();
    // Layouts are saved on close by default; the reset commands set these to 0 before closing.
    SaveRecipeLayout = 1;
    SaveRecipeDetLayout = 1;
    RecipeView->setMultiSelect(multiSelectItem->isChecked());
    ingredientsPicture->setStretch(stretchPictureCheck->isChecked());
    RecipeView->setReadOnly(false);
    refreshRecipeShown();
    // The recipe's pies and charts are drawn as its rows post and move, and those may all have
    // happened before the chest opened (with one recipe the user cannot move at all).
    const pelmo::NutrientValue none = [](pelmo::Nutrient) { return std::optional<double>(); };
    // With no recipe, every nutrient is nullopt, which drawGramsPie turns into zeros.
    drawGramsPie(hasRecipe() ? pelmo::rowNutrients(data_.Recipe) : none);
    drawEnergyPie();
    plotRecipeChart();
    if (tabs->currentWidget() == recipesTab)
        findBox->setFocus();
    else
        instructionsEdit->setFocus();
}

void RecipeChestWindow::closeEvent(QCloseEvent* event) {
    // A text typed in a cell that cannot be read keeps the chest open, the text in its cell.
    if (!RecipeDetView->finishEditing() || !RecipeView->finishEditing()) {
        event->ignore();
        return;
    }
    // QMainWindow::closeEvent runs after finishClosing has been given its chance.
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QMainWindow::closeEvent(event);
}

void RecipeChestWindow::finishClosing() {
    CheckState();
    // 1 stores the grid's layout files; any other value deletes them, so the grid starts from its
    // defaults next time.
    if (SaveRecipeLayout == 1)
        grid::storeGridFiles(*RecipeView, RecipeGridFiles);
    else
        grid::deleteGridFiles(RecipeGridFiles);
    if (SaveRecipeDetLayout == 1)
        grid::storeGridFiles(*RecipeDetView, IngredientGridFiles);
    else
        grid::deleteGridFiles(IngredientGridFiles);
    // The default showModal in createRecipeChest waits on this signal to end its event loop.
    emit closed();
}

// Ingredients are settled before the header.
void RecipeChestWindow::CheckState() {
    // A text typed in a cell that cannot be read stops the command that asked, as a refused post does.
    if (!RecipeDetView->finishEditing() || !RecipeView->finishEditing()) throw db::Abort();
    settleRowEdit(
        data_.RecipeDet,
        QStringLiteral(
            "The Ingredients table has changes that are uncomitted. Do you want to save those changes?"),
        QStringLiteral("ERROR: could not save changes to the Ingredients table"));
    settleRowEdit(data_.Recipe, UnsavedRecipeQuestion, UnsavedRecipeFailure);
}

// ---- What the data module tells -------------------------------------------------------------------

void RecipeChestWindow::NewRecipeBegun() {
    // The recipe name can be typed only while a new recipe is being begun; RecipeStored makes it
    // read-only again.
    RecipeView->column(col::Recipe_Name).readOnly = false;
    RecipeView->columnChanged(col::Recipe_Name);
}

void RecipeChestWindow::RecipeStored() {
    RecipeView->column(col::Recipe_Name).readOnly = true;
    RecipeView->columnChanged(col::Recipe_Name);
}

void RecipeChestWindow::RecipeTotalsBegin() {
    RecipeView->beginUpdate();
    RecipeDetView->beginUpdate();
}

// The updates end in the reverse order they began, so the calls nest.
void RecipeChestWindow::RecipeTotalsEnd() {
    RecipeDetView->endUpdate();
    RecipeView->endUpdate();
}

// The second value is not used here.
void RecipeChestWindow::CurrentRecipeUpdated(const pelmo::NutrientValue& nutrients, std::optional<double>) {
    drawGramsPie(nutrients);
    drawEnergyPie();
    plotRecipeChart();
}

// ---- The current recipe ---------------------------------------------------------------------------

void RecipeChestWindow::drawGramsPie(const pelmo::NutrientValue& nutrients) {
    // A nutrient with no value counts as 0 grams.
    const auto value = [&nutrients](pelmo::Nutrient n) { return nutrients(n).value_or(0.0); };
    const double protein = value(pelmo::Nutrient::Protein_g);
    const double carbs = value(pelmo::Nutrient::Carbohydrates_g);
    const double fat = value(pelmo::Nutrient::Fat_Total_Lipids_g);
    chart::Series& grams = gramsPie->chart().series(0);
    grams.clear();
    grams.add(protein, QStringLiteral("Protein"), pelmo::proteinColour());
    grams.add(carbs, QStringLiteral("Carbs"), pelmo::carbsColour());
    grams.add(fat, QStringLiteral("Fat"), pelmo::fatColour());
    gramsPie->update();
}

bool RecipeChestWindow::hasRecipe() const {
    return hasRow(data_.Recipe);
}

void RecipeChestWindow::refreshRecipeShown() {
    db::Table& header = data_.Recipe;
    const bool any = hasRecipe();
    const QString name = any ? header.fieldByName(col::Recipe_Name).asString() : QString();
    recipeNameLabel->setText(name);
    ingredientsRecipeNameLabel->setText(name);
    const QString servings = any ? header.fieldByName(col::Servings).asString() : QString();
    servingsShown->setText(servings);
    servingsLabel->setText(servings);
}

void RecipeChestWindow::drawEnergyPie() {
    // The energy of the header's totals of the three macros.
    chart::Series& energy = caloriesPie->chart().series(0);
    energy.clear();
    // With no recipe the pie is cleared and redrawn empty. Otherwise each macro's grams are
    // multiplied by its kcal-per-gram constant.
    if (hasRecipe()) {
        using namespace pelmo::nutrition;
        db::Table& header = data_.Recipe;
        const auto grams = [&header](QLatin1String column) { return header.fieldByName(column).asFloat(); };
        energy.add(grams(col::Protein_g) * ProteinKcalPerGram, QStringLiteral("Protein"), Qt::red);
        energy.add(grams(col::Carbohydrates_g) * CarbsKcalPerGram, QStringLiteral("Carbs"), Qt::green);
        energy.add(grams(col::Fat_Total_Lipids_g) * FatKcalPerGram, QStringLiteral("Fat"), Qt::yellow);
    }
    caloriesPie->update();
}

void RecipeChestWindow::plotRecipeChart() {
    // The chart is drawn only while its panel shows; toggleGraph redraws it when the panel
    // appears.
    if (servingsPanel->isHidden() || !hasRecipe()) return;
    db::Table& header = data_.Recipe;
    const db::Field& servings = header.fieldByName(col::Servings);
    // Null servings are passed as nullopt; the one-serving button chooses per-serving values over
    // whole-recipe values.
    pelmo::PlotRecipeChart(chartPages, pelmo::rowNutrients(header),
                           servings.isNull() ? std::nullopt : std::optional<double>(servings.asFloat()),
                           oneServingButton->isChecked());
}

// ---- Commands ----------------------------------------------------------------------------------------

void RecipeChestWindow::refreshTotals() {
    // While totals are suspended, nothing is recalculated or repainted.
    if (data_.RecipeTotalsSuspended == 1) return;
    grid::UpdateGuard recipeView(*RecipeView);
    grid::UpdateGuard ingredientView(*RecipeDetView);
    pelmo::events::refreshRecipeTotals(data_);
}

void RecipeChestWindow::showIngredientsTab() {
    tabs->setCurrentWidget(ingredientsTab);
}

// The tab switches first, so the grid that will edit the new row is visible; unsaved edits are
// settled before insert.
void RecipeChestWindow::newRecipe() {
    tabs->setCurrentWidget(recipesTab);
    CheckState();
    data_.Recipe.insert();
    RecipeView->editCurrentRow();
}

void RecipeChestWindow::findRecipe() {
    const QString text = findBox->text();
    // An empty text or an empty table does nothing. Otherwise the search is a case-insensitive
    // partial match, so "chick" moves to a name such as "Chicken Soup".
    if (text.isEmpty() || !hasRecipe()) return;
    data_.Recipe.locate(col::Recipe_Name, text,
                        db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive);
}

void RecipeChestWindow::toggleGraph() {
    // Both panels and the menu check follow the bar-chart panel's current state, so they toggle
    // together.
    const bool show = barChartsPanel->isHidden();
    barChartsPanel->setVisible(show);
    servingsPanel->setVisible(show);
    graphItem->setChecked(show);
    tabs->setCurrentWidget(recipesTab);
    plotRecipeChart();
}

void RecipeChestWindow::followMultiSelect() {
    RecipeView->setMultiSelect(multiSelectItem->isChecked());
}

void RecipeChestWindow::rememberRecipe() {
    if (!hasRecipe()) return;
    // The key is kept rather than a bookmark, and goToRememberedRecipe looks the recipe up by that
    // key.
    RememberedRecipeKey = data_.Recipe.fieldByName(col::Key).value();
    RecipeRemembered = 1;
}

void RecipeChestWindow::goToRememberedRecipe() {
    if (RecipeRemembered != 1) return;
    if (!data_.Recipe.locate(col::Key, RememberedRecipeKey))
        Dialogs::instance().information(
            QStringLiteral("Could not find the remembered recipe. Perhaps it was deleted?"));
}

void RecipeChestWindow::deleteSelectedIngredients() {
    RecipeDetView->deleteSelected();
}

void RecipeChestWindow::deleteSelectedRecipes() {
    RecipeView->deleteSelected();
}

void RecipeChestWindow::resetRecipeGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Recipe Header grid back to factory defaults.\rIn order "
            "to "
            "do this, this application must be closed. You will not lose any data.\rThe next time you start "
            "Corvanne, the Recipe Header grid will be reset. \r\rDo you wish to continue? ")))
        return;
    // Closing is what deletes the layout files, via finishClosing; closeAfter_ is set before the
    // close begins.
    SaveRecipeLayout = 0;
    closeAfter_ = true;
    close();
}

void RecipeChestWindow::resetIngredientGrid() {
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "Performing this function will reset the Ingredients grid back to factory defaults.\rIn order to "
            "do this, this application must be closed. You will not lose any data.\rThe next time you start "
            "Corvanne, the Ingredients grid will be reset. \r\rDo you wish to continue? ")))
        return;
    SaveRecipeDetLayout = 0;
    closeAfter_ = true;
    close();
}

void RecipeChestWindow::resetDisplayDefaults() {
    CheckState();
    if (!Dialogs::instance().yesNo(
            QStringLiteral("This will affect the Gradient, the font of some labels and some simple defaults. "
                           "\r\rDo you want to reset these items back to factory defaults?")))
        return;
    // Window-state saving is turned off before the three ini files are removed.
    placement->setActive(false);
    for (const char* name : {"pm146recipe.ini", "pm146RecipeM.ini", "pm146recipeDet.ini"})
        QFile::remove(ProgramFolder::filePath(QLatin1String(name)));
    Dialogs::instance().information(
        QStringLiteral("Closing Pelmo now. To see the defaults, please start Pelmo once again...\r "));
    services_.endProgram();
}

void RecipeChestWindow::openProductSite() {
    // Declining shows "Cancelled" and opens nothing.
    if (!Dialogs::instance().yesNo(
            QStringLiteral("Do you want to open your browser and sign on to the Internet?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelled"));
        return;
    }
    if (!pelmo::ui::openUrl(ProductSite))
        Dialogs::instance().error(QStringLiteral("Could not open the default browser and sign on to the "
                                                 "internet... Please check your system settings."));
}

void RecipeChestWindow::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("AllabouttheRecipeChest"));
}

void RecipeChestWindow::openRecipeWebsite() {
    // The Website column is read by its literal name; a blank or whitespace-only value shows a
    // hint instead.
    const QString address = data_.Recipe.fieldByName(QStringLiteral("Website")).asString().trimmed();
    if (address.isEmpty()) {
        Dialogs::instance().information(
            QStringLiteral("If you had a website address in the Website field, this button would start your "
                           "default browser and go to that page."));
        return;
    }
    pelmo::ui::openUrl(address);
}

void RecipeChestWindow::writeRecipeEmail() {
    const QString address = data_.Recipe.fieldByName(col::EmailAddress).asString().trimmed();
    if (address.isEmpty())
        Dialogs::instance().information(
            QStringLiteral("If you had an email address in the email address field, it would appear in the "
                           "\"TO:\" box automatically."));
    // An empty address still starts the mail program.
    pelmo::ui::openUrl(QStringLiteral("mailto:") + address);
}

void RecipeChestWindow::openFavorites() {
    CheckState();
    // The service can be empty, as it is after setServices({}), so it is called only when set.
    if (services_.showFavorites) services_.showFavorites();
}

void RecipeChestWindow::openFoodDatabase() {
    CheckState();
    if (services_.showFoodDatabase) services_.showFoodDatabase();
}

// A null word starts the report with no arguments and without settling. Otherwise pending edits
// are settled, and the word and current recipe key are passed.
void RecipeChestWindow::startReport(const char* word) {
    QStringList arguments;
    if (word) {
        CheckState();
        arguments << QString::fromLatin1(word) << data_.Recipe.fieldByName(col::Key).asString();
    }
    pelmo::common::startReport(arguments);
}

// ---- Pop-up menus ----------------------------------------------------------------------------------

void RecipeChestWindow::prepareRecipeMenu() {
    RecipeCommandsFollow();
    const bool grouped = RecipeView->isGrouped();
    // Expand and collapse, with their separator, show only while the grid is grouped.
    for (QAction* item : {expandRecipesItem, collapseRecipesItem, recipeExpandSeparator})
        item->setVisible(grouped);
}

void RecipeChestWindow::prepareIngredientMenu() {
    // The meal copy is filled by the main window, which tells no one.
    IngredientCommandsFollow();
    const bool grouped = RecipeDetView->isGrouped();
    for (QAction* item : {expandIngredientsItem, collapseIngredientsItem, ingredientExpandSeparator})
        item->setVisible(grouped);
}

void RecipeChestWindow::RecipeCommandsFollow() {
    // The meal commands are enabled when multi-select is off or at most one row is selected. For
    // example, multi-select on with three rows disables both.
    const bool meals = !multiSelectItem->isChecked() || RecipeView->selectedPositions().size() <= 1;
    enable(recipeAddIngredientsItem, meals);
    enable(recipeAddHeaderItem, meals);
}

void RecipeChestWindow::IngredientCommandsFollow() {
    // The single-ingredient commands need exactly one selected row. addToMenu is set directly, so
    // the waiting rule does not apply to it.
    const bool one = RecipeDetView->selectedPositions().size() == 1;
    enable(changeAmountItem, one);
    enable(convertMeasureItem, one);
    addToMenu->setEnabled(one);
    // Pasting needs the flag set and a buffer that is open and holds at least one row.
    enable(pasteIngredientsItem, IngredientBufferFull == 1 && dxMemIngred.active() && !dxMemIngred.isEmpty());
    enable(pasteMealCopyItem, data_.copyBuffer.full());
    enable(goToRememberedItem, RecipeRemembered == 1);
}

// ---- Start-up --------------------------------------------------------------------------------------

namespace pelmo::recipes {

// Every feature's commands are connected before the chest is returned, so none is left waiting by
// the time it first shows.
std::unique_ptr<RecipeChestWindow> createRecipeChest(DataModule& data, common::MainWindowHost& mainWindow,
                                                     std::function<void(RecipeChestWindow&)> showModal) {
    auto chest = std::make_unique<RecipeChestWindow>(data, mainWindow.hostWidget());
    connectIngredientCopies(*chest);
    connectRecipeTools(*chest);
    connectRecipeToMeal(*chest);
    connectRecipeFiles(*chest);
    connectPictureAndText(*chest);
    connectRecipeToShoppingList(*chest);
    connectFindIngredient(*chest);
    chest->connectCommand(QStringLiteral("AddaRecipeasanIngredient1"),
                          [window = chest.get()] { addRecipeAsIngredient(*window); });
    chest->connectCommand(QStringLiteral("ChangeAmountofIngredient1"),
                          [window = chest.get()] { changeIngredientAmount(*window); });
    // Without a caller-given showModal, input to the main window is blocked while a local event
    // loop runs until the chest emits closed.
    if (!showModal)
        showModal = [main = mainWindow.hostWidget()](RecipeChestWindow& window) {
            // While the chest shows, the main window takes no input; the Favorites and Food Database
            // windows the chest opens do, as the user adds their foods to the recipe (Qt's window
            // modality would block them too: they are the main window's, as the chest is).
            const pelmo::ui::InputBlock block({main});
            QEventLoop loop;
            QObject::connect(&window, &common::FoodListWindow::closed, &loop, &QEventLoop::quit);
            window.show();
            window.raise();
            window.activateWindow();
            loop.exec();
        };
    // On every Recipes command, the main window's meals are settled and fresh services are built
    // from its current handlers. The close-program flag is then cleared and the chest is shown;
    // afterwards the main window is closed if a reset asked for that.
    mainWindow.connectCommand(QStringLiteral("Recipes1"), [&mainWindow, window = chest.get(), showModal] {
        mainWindow.CheckMealsState();
        RecipeChestServices services;
        // The food windows' commands are the main window's, connected by the time the chest shows.
        services.showFavorites = mainWindow.commandHandler(QStringLiteral("FavoriteFoodsDatabase1"));
        services.showFoodDatabase = mainWindow.commandHandler(QStringLiteral("USDAFoodsDatabase1"));
        services.editGridStyleSheet = [](grid::GridView* view) { common::EditGridStyleSheet(*view); };
        // This is evaluated when setServices runs, so the Search and Replace button reflects the
        // main window's handler at each show.
        services.searchAndReplaceOpens = [&mainWindow] {
            return bool(mainWindow.commandHandler(QStringLiteral("SearchandReplace1")));
        };
        window->setServices(services);
        window->clearCloseProgramAfterwards();
        showModal(*window);
        if (window->closeProgramAfterwards()) mainWindow.hostWidget()->close();
    });
    return chest;
}

} // namespace pelmo::recipes
