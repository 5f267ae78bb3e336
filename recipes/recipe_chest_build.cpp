// The chest's widgets and menus, as the user sees them from top to bottom.
#include "recipes/recipe_chest.h"

#include "common/hints.h"
#include "common/nutrient_chart_pages.h"
#include "common/recalc_widgets.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/macro_charts.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/db_image.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/widgets.h"
#include "schema/columns.h"
#include "schema/nutrients.h"
#include "schema/schema.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using pelmo::ui::newButton;
using pelmo::ui::newLabel;
namespace col = pelmo::col;

namespace {

// Columns only the chest names.
constexpr QLatin1String Website{"Website"}, Instructions{"Instructions"}, FoodPicture{"FoodPicture"};

// Grid column names are this prefix plus the field name. The cell-button handler and the footer
// summaries find columns by that full name, so a change here must be matched wherever a recipe
// column is named.
const QString RecipePrefix = QStringLiteral("RecipeView");
// The ingredient grid's prefix, used the same way for its column names and its footer sums.
const QString IngredientPrefix = QStringLiteral("RecipeDetView");

// Band captions by index. buildRecipeGrid makes one band per entry in this order, and recipeBand
// returns indexes into it, so the captions after "Recipe Info" must follow the order of the
// nutrient groups.
const char* const RecipeBands[] = {"Non Scrolling", "Recipe Info", "Basic",       "Vitamins",
                                   "Minerals",      "Amino Acids", "Fatty Acids", "Other Nutrients"};

// The band of a recipe column: the name fixed at the left, the texts, then the nutrient groups.
int recipeBand(const QString& column) {
    // Only the name column goes to band 0, the fixed one. A column findNutrient does not know,
    // such as Website, goes to band 1. A nutrient goes to 2 plus its group's integer value.
    if (column == col::Recipe_Name) return 0;
    const auto nutrient = pelmo::findNutrient(column);
    if (!nutrient) return 1;
    return 2 + int(pelmo::nutrientInfo(*nutrient).group);
}

// A column counts as a nutrient exactly when findNutrient knows it; the grids use this to choose
// the format, the read-only state and the footer sums.
bool isNutrient(const QString& column) {
    return pelmo::findNutrient(column).has_value();
}

// Typed servings: none (empty) until the user knows them, else more than zero, since every
// serving shown or added divides the totals by them.
QString servingsRefusal(const QVariant& servings) {
    const double count = servings.toDouble();
    // A null value is accepted, so a recipe can stay without servings. Otherwise the count must be
    // above zero and finite: 0 and -1 are refused, 2.5 passes, and text that is not a number
    // converts to 0 and is refused. NaN fails the comparison. The empty string returned means no
    // refusal.
    if (servings.isNull() || (count > 0 && std::isfinite(count))) return {};
    return QStringLiteral("The Number of Servings must be greater than zero.\rThe recipe keeps the servings it had.");
}

// A picture cell over the recipe's JPEG; a picture pasted into it is stored as a JPEG too.
grid::DBImage* newPicture(db::DataSource* recipe, QWidget* parent, const char* name) {
    // The codec converts between stored bytes and the shown image. decode reads the JPEG bytes and
    // passes maxSide on to the decoder; encode turns a pasted image back into JPEG bytes.
    grid::PictureCodec jpeg;
    jpeg.decode = [](const QByteArray& bytes, int maxSide) { return imaging::decodeJpeg(bytes, maxSide).image; };
    jpeg.encode = [](const QImage& image) { return imaging::encodeJpeg(image); };
    // Both picture boxes are made here on the recipe source, so they show and store the same
    // FoodPicture cell of the current recipe.
    auto* picture = new grid::DBImage(recipe, QLatin1String(FoodPicture), jpeg, parent);
    picture->setObjectName(QLatin1String(name));
    return picture;
}

// Each pie gets its look and title from setUpMacroPie; the tooltip names the colour of each
// macronutrient.
chart::ChartView* newPie(QWidget* parent, const char* name, const QString& title) {
    auto* pie = new chart::ChartView(parent);
    pie->setObjectName(QLatin1String(name));
    pie->setMinimumSize(180, 140);
    pelmo::setUpMacroPie(pie->chart(), title);
    pie->setToolTip(QStringLiteral("Protein is Red, Carb is Green, Fat is Yellow"));
    return pie;
}

} // namespace

// Must run before buildIngredientsTab, which copies recipeNameLabel's enlarged font for its own
// recipe name label.
void RecipeChestWindow::buildRecipesTab() {
    recipesTab = new QWidget;
    recipesTab->setObjectName(QStringLiteral("cxTabSheet11"));
    auto* page = new QVBoxLayout(recipesTab);
    page->setContentsMargins(0, 0, 0, 0);

    recipesHeader = newGradientHeader(recipesTab);
    auto* header = new QHBoxLayout(recipesHeader);
    recipeNameLabel = newLabel(recipesHeader, "DBText3");
    QFont big = recipeNameLabel->font();
    // The recipe name is shown bold and four points larger than the default font.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    recipeNameLabel->setFont(big);
    findBoxLabel = newLabel(recipesHeader, "Label7", QStringLiteral("Find Box"));
    findBox = new QLineEdit(recipesHeader);
    findBox->setObjectName(QStringLiteral("Edit2"));
    findBox->setToolTip(QStringLiteral(
        "Start typing in here and you will go to the first food with the first letters you type."));
    header->addWidget(recipeNameLabel, 1);
    header->addWidget(findBoxLabel);
    header->addWidget(findBox);
    page->addWidget(recipesHeader);
    // textChanged fires on every keystroke and also for text set in code, so findRecipe runs on
    // each change, wrapped by guarded like the other handlers.
    connect(findBox, &QLineEdit::textChanged, this, pelmo::ui::guarded(this, &RecipeChestWindow::findRecipe));

    // The graph panel, the meal buttons, the picture and the pies.
    auto* strip = new QHBoxLayout;
    servingsPanel = new QWidget(recipesTab);
    servingsPanel->setObjectName(QStringLiteral("Panel5"));
    auto* graph = new QVBoxLayout(servingsPanel);
    graph->addWidget(newLabel(servingsPanel, "Label1", QStringLiteral("Graph Number of Servings")));
    servingsShown = newLabel(servingsPanel, "DBText1");
    graph->addWidget(servingsShown);
    oneServingButton = new QRadioButton(QStringLiteral("1 serving"), servingsPanel);
    oneServingButton->setObjectName(QStringLiteral("cxRadioButton1"));
    allServingsButton = new QRadioButton(QStringLiteral("Servings"), servingsPanel);
    allServingsButton->setObjectName(QStringLiteral("cxRadioButton2"));
    // The graph starts on the Servings choice rather than one serving. Either radio button replots
    // through plotRecipeChart when clicked.
    allServingsButton->setChecked(true);
    graph->addWidget(oneServingButton);
    graph->addWidget(allServingsButton);
    for (QRadioButton* radio : {oneServingButton, allServingsButton})
        connect(radio, &QRadioButton::clicked, this, pelmo::ui::guarded([this] { plotRecipeChart(); }));
    // The servings panel starts hidden, like the bar charts below.
    servingsPanel->hide();
    strip->addWidget(servingsPanel);

    auto* buttons = new QVBoxLayout;
    addIngredientsToMealButton =
        newButton(recipesTab, QStringLiteral("cxButton1"), QStringLiteral("Add All Ingredients to &Meal"));
    addHeaderToMealButton =
        newButton(recipesTab, QStringLiteral("cxButton2"), QStringLiteral("Add Recipe H&eader to Meal"));
    searchAndReplaceButton =
        newButton(recipesTab, QStringLiteral("cxButton5"), QStringLiteral("Add to Search and Replace"));
    // All three buttons start disabled. The two meal buttons then follow their menu items' enabled
    // state, linked at the end of buildMenus; the Search and Replace button waits for
    // connectSearchAndReplace.
    for (QPushButton* b : {addIngredientsToMealButton, addHeaderToMealButton, searchAndReplaceButton}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    strip->addLayout(buttons);
    // This picture is stretched to its box from the start. The Ingredients tab's picture is
    // stretched only while its check box is ticked.
    recipesPicture = newPicture(&data_.Recipe_DS, recipesTab, "cxDBImage1");
    recipesPicture->setStretch(true);
    recipesPicture->setMinimumWidth(180);
    strip->addWidget(recipesPicture);
    gramsPie = newPie(recipesTab, "DBChart1", QStringLiteral("Pro/Carb/Fat g"));
    caloriesPie = newPie(recipesTab, "Chart1", QStringLiteral("Pro/Carb/Fat Cal"));
    strip->addWidget(gramsPie);
    strip->addWidget(caloriesPie);
    page->addLayout(strip);

    // The bar charts at the left of the recipe grid, hidden until "&Graph".
    recipeSplitter = new QSplitter(Qt::Horizontal, recipesTab);
    recipeSplitter->setObjectName(QStringLiteral("Splitter1"));
    // buildNutrientChartPanel returns the panel and stores its tab widget through the pointer into
    // barChartTabs.
    barChartsPanel = pelmo::common::buildNutrientChartPanel(recipeSplitter, chartPages, &barChartTabs);
    recipeSplitter->addWidget(barChartsPanel);
    barChartsPanel->hide();
    // The grid is the splitter's second widget, at index 1, so setStretchFactor(1, 3) gives it the
    // extra width while the chart panel keeps its size.
    buildRecipeGrid(recipeSplitter);
    recipeSplitter->setStretchFactor(1, 3);
    page->addWidget(recipeSplitter, 1);
}

void RecipeChestWindow::buildRecipeGrid(QWidget* parent) {
    RecipeView = new grid::GridView(grid::ViewKind::Banded, parent);
    RecipeView->setObjectName(QStringLiteral("RecipeView"));
    std::vector<grid::Band> bands;
    // One band per caption. Only band 0 is made fixed, and recipeBand puts only the name column
    // there.
    for (int i = 0; i < 8; ++i)
        bands.push_back({QString::fromLatin1(RecipeBands[i]), i == 0, true});
    RecipeView->setBands(bands);

    struct Lookup {
        QLatin1String column;
        db::DataSet* list;
    };
    DataModule& m = data_;
    // These three columns get drop-down lists filled from the same-named field of their lookup
    // data set. The items are sorted, and a choice is posted immediately.
    const Lookup lookups[] = {
        {col::Nationality, &m.Nation}, {col::Category, &m.Category}, {col::KeyIngredient, &m.KeyIngred}};
    std::vector<grid::GridColumn> columns;
    // One grid column per field of the Recipe schema, in schema order. Every field is tested
    // against each rule below, so one field can collect several settings.
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("Recipe")).fields) {
        grid::GridColumn c;
        c.name = RecipePrefix + field.name;
        c.fieldName = field.name;
        c.band = recipeBand(field.name);
        // The Key field is hidden and kept out of the column chooser, so the user cannot show it
        // again.
        c.visible = field.name != col::Key;
        c.chooserAllowed = field.name != col::Key;
        if (field.name == col::Recipe_Name) {
            c.width = 200;
            c.readOnly = true; // typed only while the recipe is new
        }
        for (const Lookup& lookup : lookups) {
            if (field.name != lookup.column) continue;
            c.editor.kind = grid::EditorKind::DropDownList;
            c.editor.itemsDataSet = lookup.list;
            c.editor.itemsField = lookup.column;
            c.editor.sortedItems = true;
            c.editor.postImmediately = true;
        }
        // These cells get an editor button. A click reaches the cellButtonClicked handler below,
        // which opens the website or writes the e-mail.
        if (field.name == Website || field.name == col::EmailAddress) {
            c.editor.button = true;
            c.width = 140;
        }
        // servingsRefusal checks each typed Servings value before it is stored.
        if (field.name == col::Servings) c.editor.refusal = servingsRefusal;
        if (field.name == Instructions) c.editor.kind = grid::EditorKind::Memo;
        if (field.name == FoodPicture) c.editor.kind = grid::EditorKind::Picture;
        // Nutrient columns hold totals computed from the ingredients, so all of them except
        // Grams_g are read-only. All of them show three decimals.
        if (isNutrient(field.name)) {
            c.displayFormat = QStringLiteral("#.000");
            c.readOnly = field.name != col::Grams_g;
        }
        columns.push_back(c);
    }
    RecipeView->setColumns(std::move(columns));
    RecipeView->setCaseInsensitive(true);
    RecipeView->setFooterVisible(true);
    // The footer counts the recipes by counting the name column.
    RecipeView->setFooterSummaries({{RecipePrefix + col::Recipe_Name, grid::SummaryKind::Count, {}}});
    RecipeView->setConfirmDelete(false);
    RecipeView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, QStringLiteral("UserFormat4")));
    RecipeView->setDataSource(&m.Recipe_DS);
    RecipeView->setDesignDefaults();

    // The menu's enabled states are refreshed just before it pops up. runGuarded wraps only the
    // preparation, not the popup.
    connect(RecipeView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { prepareRecipeMenu(); });
        recipeMenu->popup(at);
    });
    connect(RecipeView, &grid::GridView::cellButtonClicked, this, [this](int, const QString& column) {
        // The column arrives by its grid name, prefix included, so it is compared with
        // RecipePrefix plus the field name.
        if (column == RecipePrefix + Website) pelmo::ui::runGuarded([this] { openRecipeWebsite(); });
        if (column == RecipePrefix + col::EmailAddress) pelmo::ui::runGuarded([this] { writeRecipeEmail(); });
    });
    // Grid errors are shown to the user as error dialogs.
    connect(RecipeView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
}

// Reads recipeNameLabel's font, so buildRecipesTab must have run first.
void RecipeChestWindow::buildIngredientsTab() {
    ingredientsTab = new QWidget;
    ingredientsTab->setObjectName(QStringLiteral("cxTabSheet12"));
    auto* page = new QVBoxLayout(ingredientsTab);
    page->setContentsMargins(0, 0, 0, 0);

    ingredientsHeader = new pelmo::ui::GradientPanel(ingredientsTab);
    ingredientsHeader->setObjectName(QStringLiteral("EsGradient2"));
    // A teal-to-cyan gradient. Double-clicking the header lets the user pick its colours through
    // SetGradient.
    ingredientsHeader->setFromColor(QColor(0, 128, 128));
    ingredientsHeader->setToColor(QColor(0, 255, 255));
    connect(ingredientsHeader, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(ingredientsHeader, this); }));
    auto* header = new QGridLayout(ingredientsHeader);
    ingredientsRecipeNameLabel = newLabel(ingredientsHeader, "DBText2");
    ingredientsRecipeNameLabel->setFont(recipeNameLabel->font());
    instructionsLabel = newLabel(ingredientsHeader, "Label4", QStringLiteral("Instructions"));
    recipeNavigator = new grid::Navigator(ingredientsHeader);
    recipeNavigator->setObjectName(QStringLiteral("cxNavigator1"));
    // The navigation, delete, post, cancel, refresh and bookmark buttons.
    recipeNavigator->setButtons(grid::Navigator::First | grid::Navigator::PriorPage | grid::Navigator::Prior |
                                grid::Navigator::Next | grid::Navigator::NextPage | grid::Navigator::Last |
                                grid::Navigator::Delete | grid::Navigator::Post | grid::Navigator::Cancel |
                                grid::Navigator::Refresh | grid::Navigator::SetBookmark |
                                grid::Navigator::GotoBookmark);
    // The navigator works on Recipe_DS, not on the ingredients. From this tab it moves between
    // recipes and posts, cancels or deletes recipe rows.
    recipeNavigator->setDataSource(&data_.Recipe_DS);
    const std::pair<grid::Navigator::Button, const char*> hints[] = {
        {grid::Navigator::First, "First Recipe"},
        {grid::Navigator::PriorPage, "Prior Page in the Recipe Table"},
        {grid::Navigator::Prior, "Prior Recipe"},
        {grid::Navigator::Next, "Next Recipe"},
        {grid::Navigator::NextPage, "Next Page in the Recipe Grid"},
        {grid::Navigator::Last, "Go To Last Recipe"},
        {grid::Navigator::Post, "Save Your Changes"},
        {grid::Navigator::SetBookmark, "Bookmark this Recipe"},
        {grid::Navigator::GotoBookmark, "Go To Bookmarked Recipe"}};
    // Only the listed buttons get hints. A button the navigator does not return is skipped.
    for (const auto& [button, hint] : hints)
        if (QToolButton* tool = recipeNavigator->button(button)) tool->setToolTip(QString::fromLatin1(hint));
    connect(recipeNavigator, &grid::Navigator::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
    favoritesButton =
        newButton(ingredientsHeader, QStringLiteral("cxButton3"), QStringLiteral("&Favorite Foods DB"));
    foodDatabaseButton =
        newButton(ingredientsHeader, QStringLiteral("cxButton4"), QStringLiteral("Food &Database"));
    connect(favoritesButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::openFavorites));
    connect(foodDatabaseButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::openFoodDatabase));
    // The recipe name spans three columns of the top row. Below it sit the label, the navigator
    // and the two buttons. Only column 0 stretches, which pushes the rest to the right.
    header->addWidget(ingredientsRecipeNameLabel, 0, 0, 1, 3);
    header->addWidget(instructionsLabel, 1, 0);
    header->addWidget(recipeNavigator, 1, 1);
    header->addWidget(favoritesButton, 1, 2);
    header->addWidget(foodDatabaseButton, 1, 3);
    header->setColumnStretch(0, 1);
    page->addWidget(ingredientsHeader);

    // The instructions beside the picture.
    instructionsPanel = new QWidget(ingredientsTab);
    instructionsPanel->setObjectName(QStringLiteral("Panel7"));
    // The instructions panel keeps a fixed height, so the ingredient grid below gets the rest of
    // the tab.
    instructionsPanel->setFixedHeight(160);
    auto* texts = new QHBoxLayout(instructionsPanel);
    texts->setContentsMargins(0, 0, 0, 0);
    instructionsEdit = new QPlainTextEdit(instructionsPanel);
    instructionsEdit->setObjectName(QStringLiteral("DBMemo1"));
    instructionsEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // FieldLink binds the memo to the recipe's Instructions field, so text typed here is a change
    // to the current recipe row.
    grid::FieldLink::bind(instructionsEdit, &data_.Recipe_DS, QLatin1String(Instructions));
    // Shows the same FoodPicture field as the Recipes tab's picture box.
    ingredientsPicture = newPicture(&data_.Recipe_DS, instructionsPanel, "cxDBImage2");
    texts->addWidget(instructionsEdit, 1);
    texts->addWidget(ingredientsPicture);
    page->addWidget(instructionsPanel);

    auto* strip = new QHBoxLayout;
    strip->addWidget(newLabel(ingredientsTab, "Label5", QStringLiteral("Ingredients")));
    strip->addStretch();
    strip->addWidget(newLabel(ingredientsTab, "Label6", QStringLiteral("Servings:")));
    servingsLabel = newLabel(ingredientsTab, "DBText4");
    strip->addWidget(servingsLabel);
    stretchPictureCheck = new QCheckBox(QStringLiteral("Stretch Picture"), ingredientsTab);
    stretchPictureCheck->setObjectName(QStringLiteral("cxCheckBox1"));
    // Ticking the box turns stretching on for this picture; unticking turns it off. The box starts
    // unticked.
    connect(stretchPictureCheck, &QCheckBox::toggled, this,
            [this](bool on) { ingredientsPicture->setStretch(on); });
    strip->addWidget(stretchPictureCheck);
    page->addLayout(strip);

    // The grid is built with the tab as its parent, then added last with stretch 1 so it takes the
    // remaining height.
    buildIngredientGrid(ingredientsTab);
    page->addWidget(RecipeDetView, 1);
}

void RecipeChestWindow::buildIngredientGrid(QWidget* parent) {
    RecipeDetView = new grid::GridView(grid::ViewKind::Table, parent);
    RecipeDetView->setObjectName(QStringLiteral("RecipeDetView"));
    std::vector<grid::GridColumn> columns;
    // The footer starts with a count of the Food column, and each nutrient column adds its sum.
    // The footer therefore shows the recipe's totals over the listed ingredients.
    std::vector<grid::SummaryItem> sums{{IngredientPrefix + col::Food, grid::SummaryKind::Count, {}}};
    // Keys, the recipe name and the food's source fields stay in the data but are not shown.
    const QLatin1String hidden[] = {col::Key,    col::MasterKey, col::Recipe_Name,
                                    col::Source, col::Food_Code, col::Food_Group};
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("RecipeDet")).fields) {
        grid::GridColumn c;
        c.name = IngredientPrefix + field.name;
        c.fieldName = field.name;
        c.visible = std::find(std::begin(hidden), std::end(hidden), field.name) == std::end(hidden);
        // Only Food and Notes can be typed into. Every other column, Amount included, is read-only
        // in the grid.
        c.readOnly = field.name != col::Food && field.name != col::Notes;
        if (field.name == col::Food) c.width = 220;
        // Amount shows two decimals and nutrients three.
        if (field.name == col::Amount) c.displayFormat = QStringLiteral("#.00");
        if (isNutrient(field.name)) {
            c.displayFormat = QStringLiteral("#.000");
            sums.push_back({c.name, grid::SummaryKind::Sum, {}});
        }
        columns.push_back(c);
    }
    RecipeDetView->setColumns(std::move(columns));
    RecipeDetView->setCaseInsensitive(true);
    // The ingredient grid always allows several selected rows, which Select All and Delete
    // Selected work on.
    RecipeDetView->setMultiSelect(true);
    RecipeDetView->setFooterVisible(true);
    RecipeDetView->setFooterSummaries(std::move(sums));
    RecipeDetView->setConfirmDelete(false);
    RecipeDetView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Table, QStringLiteral("Eggplant")));
    RecipeDetView->setDataSource(&data_.RecipeDet_DS);
    RecipeDetView->setDesignDefaults();

    connect(RecipeDetView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { prepareIngredientMenu(); });
        ingredientMenu->popup(at);
    });
    // A double-click runs Change Amount of Ingredient, but only once its code is connected, that
    // is, once its name is no longer in waiting_.
    connect(RecipeDetView, &grid::GridView::cellDoubleClicked, this, [this] {
        if (!waiting_.contains(QStringLiteral("ChangeAmountofIngredient1"))) changeAmountItem->trigger();
    });
    connect(RecipeDetView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
}

void RecipeChestWindow::buildMenus() {
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    // Turns a member function into a handler bound to this window.
    auto run = [this](void (RecipeChestWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    // A command whose code comes later: shown, disabled until connectCommand.
    auto later = [this](const char* name, const char* caption, QAction** item = nullptr) {
        waiting_.insert(QLatin1String(name));
        return command(QLatin1String(name), QString::fromLatin1(caption), {}, item);
    };
    // Each Reports entry calls startReport with its word. The Reporting Module entry passes
    // nullptr.
    auto report = [this](const char* caption, const char* word) {
        return command({}, QString::fromLatin1(caption), [this, word] { startReport(word); });
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    pelmo::ui::addEntries(
        this, bar,
        {subMenu({}, "&File",
                 {later("Loadtextfromfile1", "&Load text from file"),
                  later("Savetexttofile1", "&Save text to file"),
                  later("LoadPicturefromfile1", "Load Picture from &file"), separator(),
                  command({}, "E&xit", [this] { close(); })}),
         command("NewRecipe1", "New Recipe", run(&RecipeChestWindow::newRecipe)),
         subMenu({}, "A&dd to",
                 {later("Addallitemstothecurrentpersonsshoppinglist1",
                        "&Add all items to the current person's shopping list"),
                  later("test1", "Add all items to the &Combined Shopping List"),
                  later("AddRecipeHeadertoMeal1", "Add Recipe &Header to Meal"),
                  later("AddAllIngredientstoMeal1", "Add All Ingredients to &Meal")}),
         subMenu({}, "&Tools",
                 {later("ConvertTemperature1", "Convert &Temperature"),
                  later("Managetables1", "&Manage tables"),
                  later("Scalethisrecipe1", "&Scale this recipe (adjust servings)"),
                  command("HideHints1", "&Hide Hints", {}, &hideHintsItem),
                  command("RefreshTotals1", "&Refresh Totals", run(&RecipeChestWindow::refreshTotals)),
                  later("SelectRecipe1", "S&elect Recipe "),
                  subMenu("FindIngredient1", "Find Ingredient ",
                          {command("RememberThisRecipe1", "Remember This Recipe",
                                   run(&RecipeChestWindow::rememberRecipe)),
                           command("GoToRememberedRecipe1", "Go To Remembered Recipe",
                                   run(&RecipeChestWindow::goToRememberedRecipe)),
                           later("FindIngredientInOtherRecipes1", "Find Ingredient In Other Recipes")}),
                  command("ResetDisplayDefaults1", "Reset Recipe Chest Display Defaults",
                          run(&RecipeChestWindow::resetDisplayDefaults))}),
         later("ImportExport1", "&Import/Export"),
         subMenu({}, "&Reports",
                 {report("Current Recipe (Short Form)", "Recipe_Short_Cur"),
                  report("Current Recipe (32 Nutrients)", "Recipe_32_nuts"),
                  report("Current Recipe (All Nutrients)", "Recipes_Full_Nutrition"),
                  report("&Reporting Module", nullptr)}),
         subMenu({}, "&View",
                 {checkItem("Graph1", "&Graph", run(&RecipeChestWindow::toggleGraph), false, &graphItem)}),
         command("Web1", "&Web", run(&RecipeChestWindow::openProductSite)),
         command("Help1", "&Help", run(&RecipeChestWindow::showHelp)),
         command({}, "E&xit", [this] { close(); })});
    // registerHideHintsItem receives the Hide Hints item, which has no handler of its own here.
    pelmo::common::registerHideHintsItem(hideHintsItem);

    ingredientMenu = new QMenu(this);
    ingredientMenu->setObjectName(QStringLiteral("PopupMenuRecipeDet"));
    pelmo::ui::addEntries(
        this, ingredientMenu,
        {later("ChangeAmountofIngredient1", "&Change Amount of Ingredient", &changeAmountItem),
         later("ConvertMeasure1", "Convert &Measure (U.S. or Canadian)", &convertMeasureItem),
         separator(),
         later("CopySelectedIndgredients1", "Copy Selected Ingredients"),
         later("PasteFromSelectedIngredients1", "Paste From Copied Ingredients", &pasteIngredientsItem),
         later("AddaRecipeasanIngredient1", "Add a Recipe as an Ingredient"),
         later("PastefromMealCopy1", "Paste from Meal Copy", &pasteMealCopyItem),
         separator(),
         later("AddAllIngredientstoMeal2", "Add All Ingredients to Meal"),
         later("AddRecipeHeadertoMeal2", "Add Recipe Header to Meal"),
         subMenu("AddTo1", "Add To -->",
                 {later("Addthisitemtothecurrentpersonsshoppinglist1",
                        "Add all Ingredients to the current person's Shopping List"),
                  later("AddallitemstotheCombinedShoppingList1",
                        "Add all Ingredients to the 'Combined  List' Shopping List"),
                  later("Addsingleitemtocurrentpersonsshoppinglist1",
                        "Add Ingredient to current person's Shopping List"),
                  later("AddsingleitemtoCombinedListshoppinglist1",
                        "Add Ingredient to 'Combined List' Shopping List")},
                 &addToMenu),
         separator(),
         command("SelectAll1", "Select All", [this] { RecipeDetView->selectAll(); }),
         command("DeleteSelected1", "Delete Selected", run(&RecipeChestWindow::deleteSelectedIngredients)),
         command(
             "ExpandAllRows1", "Expand All Rows", [this] { RecipeDetView->expandAll(); },
             &expandIngredientsItem),
         command(
             "CollapseAllRows1", "Collapse All Rows", [this] { RecipeDetView->collapseAll(); },
             &collapseIngredientsItem),
         separator(&ingredientExpandSeparator),
         command("RememberthisRecipe2", "Remember this Recipe", run(&RecipeChestWindow::rememberRecipe)),
         command("GoToRememberedRecipe2", "Go To Remembered Recipe",
                 run(&RecipeChestWindow::goToRememberedRecipe), &goToRememberedItem),
         later("FindIngredientinotherrecipes1", "Find Ingredient in other recipes"),
         separator(),
         command(
             "StyleEditor1", "Style Editor",
             [this] {
                 // The style editor opens only when the service was set; otherwise the item does
                 // nothing.
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(RecipeDetView);
             },
             &ingredientStyleItem),
         command("ResetGrid2", "Reset Grid", run(&RecipeChestWindow::resetIngredientGrid))});

    recipeMenu = new QMenu(this);
    recipeMenu->setObjectName(QStringLiteral("PopupMenuRecipe"));
    pelmo::ui::addEntries(
        this, recipeMenu,
        {later("AddAllIngredientstoMeal3", "Add All Ingredients to Meal", &recipeAddIngredientsItem),
         later("AddRecipeHeadertoMeal3", "Add Recipe Header to Meal", &recipeAddHeaderItem), separator(),
         later("ChangeRecipeName1", "Change Recipe Name"), separator(),
         command(
             "ExpandAllRows2", "Expand All Rows", [this] { RecipeView->expandAll(); }, &expandRecipesItem),
         command(
             "CollapseAllRows2", "Collapse All Rows", [this] { RecipeView->collapseAll(); },
             &collapseRecipesItem),
         separator(&recipeExpandSeparator),
         checkItem("MultiSelectRows1", "Multi-Select Rows", run(&RecipeChestWindow::followMultiSelect), false,
                   &multiSelectItem),
         command("DelectedSelectedRows1", "Delected Selected Rows",
                 run(&RecipeChestWindow::deleteSelectedRecipes)),
         separator(),
         command(
             "StyleEditor2", "Style Editor",
             [this] {
                 // The same service as the ingredient menu's Style Editor, here run on the recipe
                 // grid.
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(RecipeView);
             },
             &recipeStyleItem),
         command("ResetGrid1", "Reset Grid", run(&RecipeChestWindow::resetRecipeGrid))});

    // Runs only after all three menus are built, because later fills waiting_ as each entry is
    // made. Every waiting action is found by its object name and disabled.
    for (const QString& name : waiting_)
        findChild<QAction*>(name)->setEnabled(false);

    // The meal buttons run the menu items' commands once these are connected.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {addIngredientsToMealButton, "AddAllIngredientstoMeal1"},
        {addHeaderToMealButton, "AddRecipeHeadertoMeal1"}};
    // Plain variables, not a structured binding: lambdas capture them on every compiler.
    for (const auto& pair : buttons) {
        // Each button triggers its "Add to" menu item. The item's changed signal copies its
        // enabled state to the button. The buttons were disabled when built, matching their items,
        // which were disabled just above before this link existed.
        QPushButton* const button = pair.first;
        QAction* item = findChild<QAction*>(QLatin1String(pair.second));
        connect(button, &QPushButton::clicked, item, &QAction::trigger);
        connect(item, &QAction::changed, button, [button, item] { button->setEnabled(item->isEnabled()); });
    }
}
