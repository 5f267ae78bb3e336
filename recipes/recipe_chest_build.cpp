// The chest's widgets and menus, as the user sees them from top to bottom.
#include "recipes/recipe_chest.h"

#include "platform/ui/gradient_dialog.h"
#include "common/hints.h"
#include "platform/ui/menu_table.h"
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
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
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

const QString RecipePrefix = QStringLiteral("RecipeView");
const QString IngredientPrefix = QStringLiteral("RecipeDetView");

const char* const RecipeBands[] = {"Non Scrolling", "Recipe Info", "Basic",       "Vitamins",
                                   "Minerals",      "Amino Acids", "Fatty Acids", "Other Nutrients"};

// The band of a recipe column: the name fixed at the left, the texts, then the nutrient groups.
int recipeBand(const QString& column) {
    if (column == col::Recipe_Name) return 0;
    const auto nutrient = pelmo::findNutrient(column);
    if (!nutrient) return 1;
    return 2 + int(pelmo::nutrientInfo(*nutrient).group);
}

bool isNutrient(const QString& column) {
    return pelmo::findNutrient(column).has_value();
}

// Typed servings: none (empty) until the user knows them, else more than zero, since every
// serving shown or added divides the totals by them.
QString servingsRefusal(const QVariant& servings) {
    const double count = servings.toDouble();
    if (servings.isNull() || (count > 0 && std::isfinite(count))) return {};
    return QStringLiteral("The Number of Servings must be greater than zero.\rThe recipe keeps the servings it had.");
}

// A picture cell over the recipe's JPEG; a picture pasted into it is stored as a JPEG too.
grid::DBImage* newPicture(QWidget* parent, const char* name) {
    grid::PictureCodec jpeg;
    jpeg.decode = [](const QByteArray& bytes, int maxSide) { return imaging::decodeJpeg(bytes, maxSide).image; };
    jpeg.encode = [](const QImage& image) { return imaging::encodeJpeg(image); };
    auto* picture = new grid::DBImage(&DataModule2->Recipe_DS, QLatin1String(FoodPicture), jpeg, parent);
    picture->setObjectName(QLatin1String(name));
    return picture;
}

chart::ChartView* newPie(QWidget* parent, const char* name, const QString& title) {
    auto* pie = new chart::ChartView(parent);
    pie->setObjectName(QLatin1String(name));
    pie->setMinimumSize(180, 140);
    pelmo::setUpMacroPie(pie->chart(), title);
    pie->setToolTip(QStringLiteral("Protein is Red, Carb is Green, Fat is Yellow"));
    return pie;
}

} // namespace

void RecipeChestWindow::buildRecipesTab() {
    cxTabSheet11 = new QWidget;
    cxTabSheet11->setObjectName(QStringLiteral("cxTabSheet11"));
    auto* page = new QVBoxLayout(cxTabSheet11);
    page->setContentsMargins(0, 0, 0, 0);

    EsGradient1 = newGradientHeader(cxTabSheet11);
    auto* header = new QHBoxLayout(EsGradient1);
    DBText3 = newLabel(EsGradient1, "DBText3");
    QFont big = DBText3->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    DBText3->setFont(big);
    Label7 = newLabel(EsGradient1, "Label7", QStringLiteral("Find Box"));
    Edit2 = new QLineEdit(EsGradient1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(QStringLiteral(
        "Start typing in here and you will go to the first food with the first letters you type."));
    header->addWidget(DBText3, 1);
    header->addWidget(Label7);
    header->addWidget(Edit2);
    page->addWidget(EsGradient1);
    connect(Edit2, &QLineEdit::textChanged, this, pelmo::ui::guarded(this, &RecipeChestWindow::Edit2Change));

    // The graph panel, the meal buttons, the picture and the pies.
    auto* strip = new QHBoxLayout;
    Panel5 = new QWidget(cxTabSheet11);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* graph = new QVBoxLayout(Panel5);
    graph->addWidget(newLabel(Panel5, "Label1", QStringLiteral("Graph Number of Servings")));
    servingsShown = newLabel(Panel5, "DBText1");
    graph->addWidget(servingsShown);
    cxRadioButton1 = new QRadioButton(QStringLiteral("1 serving"), Panel5);
    cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
    cxRadioButton2 = new QRadioButton(QStringLiteral("Servings"), Panel5);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    cxRadioButton2->setChecked(true);
    graph->addWidget(cxRadioButton1);
    graph->addWidget(cxRadioButton2);
    for (QRadioButton* radio : {cxRadioButton1, cxRadioButton2})
        connect(radio, &QRadioButton::clicked, this, pelmo::ui::guarded([this] { plotRecipeChart(); }));
    Panel5->hide();
    strip->addWidget(Panel5);

    auto* buttons = new QVBoxLayout;
    cxButton1 =
        newButton(cxTabSheet11, QStringLiteral("cxButton1"), QStringLiteral("Add All Ingredients to &Meal"));
    cxButton2 =
        newButton(cxTabSheet11, QStringLiteral("cxButton2"), QStringLiteral("Add Recipe H&eader to Meal"));
    cxButton5 =
        newButton(cxTabSheet11, QStringLiteral("cxButton5"), QStringLiteral("Add to Search and Replace"));
    for (QPushButton* b : {cxButton1, cxButton2, cxButton5}) {
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    strip->addLayout(buttons);
    cxDBImage1 = newPicture(cxTabSheet11, "cxDBImage1");
    cxDBImage1->setStretch(true);
    cxDBImage1->setMinimumWidth(180);
    strip->addWidget(cxDBImage1);
    DBChart1 = newPie(cxTabSheet11, "DBChart1", QStringLiteral("Pro/Carb/Fat g"));
    Chart1 = newPie(cxTabSheet11, "Chart1", QStringLiteral("Pro/Carb/Fat Cal"));
    strip->addWidget(DBChart1);
    strip->addWidget(Chart1);
    page->addLayout(strip);

    // The bar charts at the left of the recipe grid, hidden until "&Graph".
    recipeSplitter = new QSplitter(Qt::Horizontal, cxTabSheet11);
    recipeSplitter->setObjectName(QStringLiteral("Splitter1"));
    Panel4 = pelmo::common::buildNutrientChartPanel(recipeSplitter, chartPages, &cxPageControl1);
    recipeSplitter->addWidget(Panel4);
    Panel4->hide();
    buildRecipeGrid(recipeSplitter);
    recipeSplitter->setStretchFactor(1, 3);
    page->addWidget(recipeSplitter, 1);
}

void RecipeChestWindow::buildRecipeGrid(QWidget* parent) {
    RecipeView = new grid::GridView(grid::ViewKind::Banded, parent);
    RecipeView->setObjectName(QStringLiteral("RecipeView"));
    std::vector<grid::Band> bands;
    for (int i = 0; i < 8; ++i)
        bands.push_back({QString::fromLatin1(RecipeBands[i]), i == 0, true});
    RecipeView->setBands(bands);

    struct Lookup {
        QLatin1String column;
        db::DataSet* list;
    };
    TDataModule2& m = *DataModule2;
    const Lookup lookups[] = {
        {col::Nationality, &m.Nation}, {col::Category, &m.Category}, {col::KeyIngredient, &m.KeyIngred}};
    std::vector<grid::GridColumn> columns;
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("Recipe")).fields) {
        grid::GridColumn c;
        c.name = RecipePrefix + field.name;
        c.fieldName = field.name;
        c.band = recipeBand(field.name);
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
        if (field.name == Website || field.name == col::EmailAddress) {
            c.editor.button = true;
            c.width = 140;
        }
        if (field.name == col::Servings) c.editor.refusal = servingsRefusal;
        if (field.name == Instructions) c.editor.kind = grid::EditorKind::Memo;
        if (field.name == FoodPicture) c.editor.kind = grid::EditorKind::Picture;
        if (isNutrient(field.name)) {
            c.displayFormat = QStringLiteral("#.000");
            c.readOnly = field.name != col::Grams_g;
        }
        columns.push_back(c);
    }
    RecipeView->setColumns(std::move(columns));
    RecipeView->setCaseInsensitive(true);
    RecipeView->setFooterVisible(true);
    RecipeView->setFooterSummaries({{RecipePrefix + col::Recipe_Name, grid::SummaryKind::Count, {}}});
    RecipeView->setConfirmDelete(false);
    RecipeView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Banded, QStringLiteral("UserFormat4")));
    RecipeView->setDataSource(&m.Recipe_DS);
    RecipeView->setDesignDefaults();

    connect(RecipeView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { PopupMenuRecipePopup(); });
        PopupMenuRecipe->popup(at);
    });
    connect(RecipeView, &grid::GridView::cellButtonClicked, this, [this](int, const QString& column) {
        if (column == RecipePrefix + Website) pelmo::ui::runGuarded([this] { WebsiteButtonClick(); });
        if (column == RecipePrefix + col::EmailAddress) pelmo::ui::runGuarded([this] { EmailButtonClick(); });
    });
    connect(RecipeView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
}

void RecipeChestWindow::buildIngredientsTab() {
    cxTabSheet12 = new QWidget;
    cxTabSheet12->setObjectName(QStringLiteral("cxTabSheet12"));
    auto* page = new QVBoxLayout(cxTabSheet12);
    page->setContentsMargins(0, 0, 0, 0);

    EsGradient2 = new pelmo::ui::GradientPanel(cxTabSheet12);
    EsGradient2->setObjectName(QStringLiteral("EsGradient2"));
    EsGradient2->setFromColor(QColor(0, 128, 128));
    EsGradient2->setToColor(QColor(0, 255, 255));
    connect(EsGradient2, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded([this] { SetGradient(EsGradient2, this); }));
    auto* header = new QGridLayout(EsGradient2);
    DBText2 = newLabel(EsGradient2, "DBText2");
    DBText2->setFont(DBText3->font());
    Label4 = newLabel(EsGradient2, "Label4", QStringLiteral("Instructions"));
    cxNavigator1 = new grid::Navigator(EsGradient2);
    cxNavigator1->setObjectName(QStringLiteral("cxNavigator1"));
    cxNavigator1->setButtons(grid::Navigator::First | grid::Navigator::PriorPage | grid::Navigator::Prior |
                             grid::Navigator::Next | grid::Navigator::NextPage | grid::Navigator::Last |
                             grid::Navigator::Delete | grid::Navigator::Post | grid::Navigator::Cancel |
                             grid::Navigator::Refresh | grid::Navigator::SetBookmark |
                             grid::Navigator::GotoBookmark);
    cxNavigator1->setDataSource(&DataModule2->Recipe_DS);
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
    for (const auto& [button, hint] : hints)
        if (QToolButton* tool = cxNavigator1->button(button)) tool->setToolTip(QString::fromLatin1(hint));
    connect(cxNavigator1, &grid::Navigator::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
    cxButton3 = newButton(EsGradient2, QStringLiteral("cxButton3"), QStringLiteral("&Favorite Foods DB"));
    cxButton4 = newButton(EsGradient2, QStringLiteral("cxButton4"), QStringLiteral("Food &Database"));
    connect(cxButton3, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RecipeChestWindow::cxButton4Click));
    header->addWidget(DBText2, 0, 0, 1, 3);
    header->addWidget(Label4, 1, 0);
    header->addWidget(cxNavigator1, 1, 1);
    header->addWidget(cxButton3, 1, 2);
    header->addWidget(cxButton4, 1, 3);
    header->setColumnStretch(0, 1);
    page->addWidget(EsGradient2);

    // The instructions beside the picture.
    Panel7 = new QWidget(cxTabSheet12);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFixedHeight(160);
    auto* texts = new QHBoxLayout(Panel7);
    texts->setContentsMargins(0, 0, 0, 0);
    DBMemo1 = new QPlainTextEdit(Panel7);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid::FieldLink::bind(DBMemo1, &DataModule2->Recipe_DS, QLatin1String(Instructions));
    cxDBImage2 = newPicture(Panel7, "cxDBImage2");
    texts->addWidget(DBMemo1, 1);
    texts->addWidget(cxDBImage2);
    page->addWidget(Panel7);

    auto* strip = new QHBoxLayout;
    strip->addWidget(newLabel(cxTabSheet12, "Label5", QStringLiteral("Ingredients")));
    strip->addStretch();
    strip->addWidget(newLabel(cxTabSheet12, "Label6", QStringLiteral("Servings:")));
    servingsLabel = newLabel(cxTabSheet12, "DBText4");
    strip->addWidget(servingsLabel);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Stretch Picture"), cxTabSheet12);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    connect(cxCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        cxDBImage2->setStretch(on);
    });
    strip->addWidget(cxCheckBox1);
    page->addLayout(strip);

    buildIngredientGrid(cxTabSheet12);
    page->addWidget(RecipeDetView, 1);
}

void RecipeChestWindow::buildIngredientGrid(QWidget* parent) {
    RecipeDetView = new grid::GridView(grid::ViewKind::Table, parent);
    RecipeDetView->setObjectName(QStringLiteral("RecipeDetView"));
    std::vector<grid::GridColumn> columns;
    std::vector<grid::SummaryItem> sums{{IngredientPrefix + col::Food, grid::SummaryKind::Count, {}}};
    const QLatin1String hidden[] = {col::Key,    col::MasterKey, col::Recipe_Name,
                                    col::Source, col::Food_Code, col::Food_Group};
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("RecipeDet")).fields) {
        grid::GridColumn c;
        c.name = IngredientPrefix + field.name;
        c.fieldName = field.name;
        c.visible = std::find(std::begin(hidden), std::end(hidden), field.name) == std::end(hidden);
        c.readOnly = field.name != col::Food && field.name != col::Notes;
        if (field.name == col::Food) c.width = 220;
        if (field.name == col::Amount) c.displayFormat = QStringLiteral("#.00");
        if (isNutrient(field.name)) {
            c.displayFormat = QStringLiteral("#.000");
            sums.push_back({c.name, grid::SummaryKind::Sum, {}});
        }
        columns.push_back(c);
    }
    RecipeDetView->setColumns(std::move(columns));
    RecipeDetView->setCaseInsensitive(true);
    RecipeDetView->setMultiSelect(true);
    RecipeDetView->setFooterVisible(true);
    RecipeDetView->setFooterSummaries(std::move(sums));
    RecipeDetView->setConfirmDelete(false);
    RecipeDetView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Table, QStringLiteral("Eggplant")));
    RecipeDetView->setDataSource(&DataModule2->RecipeDet_DS);
    RecipeDetView->setDesignDefaults();

    connect(RecipeDetView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { PopupMenuRecipeDetPopup(); });
        PopupMenuRecipeDet->popup(at);
    });
    connect(RecipeDetView, &grid::GridView::cellDoubleClicked, this, [this] {
        if (!waiting_.contains(QStringLiteral("ChangeAmountofIngredient1")))
            ChangeAmountofIngredient1->trigger();
    });
    connect(RecipeDetView, &grid::GridView::error, this,
            [](const QString& message) { pelmo::ui::Dialogs::instance().error(message); });
}

void RecipeChestWindow::buildMenus() {
    using pelmo::ui::checkItem;
    using pelmo::ui::command;
    using pelmo::ui::separator;
    using pelmo::ui::subMenu;
    auto run = [this](void (RecipeChestWindow::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    // A command whose code comes later: shown, disabled until connectCommand.
    auto later = [this](const char* name, const char* caption, QAction** item = nullptr) {
        waiting_.insert(QLatin1String(name));
        return command(QLatin1String(name), QString::fromLatin1(caption), {}, item);
    };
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
         command("NewRecipe1", "New Recipe", run(&RecipeChestWindow::NewRecipe1Click)),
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
                  command("HideHints1", "&Hide Hints", {}, &HideHints1),
                  command("RefreshTotals1", "&Refresh Totals", run(&RecipeChestWindow::RefreshTotals1Click)),
                  later("SelectRecipe1", "S&elect Recipe "),
                  subMenu("FindIngredient1", "Find Ingredient ",
                          {command("RememberThisRecipe1", "Remember This Recipe",
                                   run(&RecipeChestWindow::RememberThisRecipe1Click)),
                           command("GoToRememberedRecipe1", "Go To Remembered Recipe",
                                   run(&RecipeChestWindow::GoToRememberedRecipe1Click)),
                           later("FindIngredientInOtherRecipes1", "Find Ingredient In Other Recipes")}),
                  command("ResetDisplayDefaults1", "Reset Recipe Chest Display Defaults",
                          run(&RecipeChestWindow::ResetDisplayDefaults1Click))}),
         later("ImportExport1", "&Import/Export"),
         subMenu({}, "&Reports",
                 {report("Current Recipe (Short Form)", "Recipe_Short_Cur"),
                  report("Current Recipe (32 Nutrients)", "Recipe_32_nuts"),
                  report("Current Recipe (All Nutrients)", "Recipes_Full_Nutrition"),
                  report("&Reporting Module", nullptr)}),
         subMenu({}, "&View",
                 {checkItem("Graph1", "&Graph", run(&RecipeChestWindow::Graph1Click), false, &Graph1)}),
         command("Web1", "&Web", run(&RecipeChestWindow::Web1Click)),
         command("Help1", "&Help", run(&RecipeChestWindow::Help1Click)),
         command({}, "E&xit", [this] { close(); })});
    pelmo::common::registerHideHintsItem(HideHints1);

    PopupMenuRecipeDet = new QMenu(this);
    PopupMenuRecipeDet->setObjectName(QStringLiteral("PopupMenuRecipeDet"));
    pelmo::ui::addEntries(
        this, PopupMenuRecipeDet,
        {later("ChangeAmountofIngredient1", "&Change Amount of Ingredient", &ChangeAmountofIngredient1),
         later("ConvertMeasure1", "Convert &Measure (U.S. or Canadian)", &ConvertMeasure1),
         separator(),
         later("CopySelectedIndgredients1", "Copy Selected Ingredients"),
         later("PasteFromSelectedIngredients1", "Paste From Copied Ingredients",
               &PasteFromSelectedIngredients1),
         later("AddaRecipeasanIngredient1", "Add a Recipe as an Ingredient"),
         later("PastefromMealCopy1", "Paste from Meal Copy", &PastefromMealCopy1),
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
                 &AddTo1),
         separator(),
         command("SelectAll1", "Select All", [this] { RecipeDetView->selectAll(); }),
         command("DeleteSelected1", "Delete Selected", run(&RecipeChestWindow::DeleteSelected1Click)),
         command(
             "ExpandAllRows1", "Expand All Rows", [this] { RecipeDetView->expandAll(); }, &ExpandAllRows1),
         command(
             "CollapseAllRows1", "Collapse All Rows", [this] { RecipeDetView->collapseAll(); },
             &CollapseAllRows1),
         separator(&ExpandSeparator1),
         command("RememberthisRecipe2", "Remember this Recipe",
                 run(&RecipeChestWindow::RememberThisRecipe1Click)),
         command("GoToRememberedRecipe2", "Go To Remembered Recipe",
                 run(&RecipeChestWindow::GoToRememberedRecipe1Click), &GoToRememberedRecipe2),
         later("FindIngredientinotherrecipes1", "Find Ingredient in other recipes"),
         separator(),
         command(
             "StyleEditor1", "Style Editor",
             [this] {
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(RecipeDetView);
             },
             &StyleEditor1),
         command("ResetGrid2", "Reset Grid", run(&RecipeChestWindow::ResetGrid2Click))});

    PopupMenuRecipe = new QMenu(this);
    PopupMenuRecipe->setObjectName(QStringLiteral("PopupMenuRecipe"));
    pelmo::ui::addEntries(
        this, PopupMenuRecipe,
        {later("AddAllIngredientstoMeal3", "Add All Ingredients to Meal", &AddAllIngredientstoMeal3),
         later("AddRecipeHeadertoMeal3", "Add Recipe Header to Meal", &AddRecipeHeadertoMeal3), separator(),
         later("ChangeRecipeName1", "Change Recipe Name"), separator(),
         command(
             "ExpandAllRows2", "Expand All Rows", [this] { RecipeView->expandAll(); }, &ExpandAllRows2),
         command(
             "CollapseAllRows2", "Collapse All Rows", [this] { RecipeView->collapseAll(); },
             &CollapseAllRows2),
         separator(&ExpandSeparator2),
         checkItem("MultiSelectRows1", "Multi-Select Rows", run(&RecipeChestWindow::MultiSelectRows1Click),
                   false, &MultiSelectRows1),
         command("DelectedSelectedRows1", "Delected Selected Rows",
                 run(&RecipeChestWindow::DelectedSelectedRows1Click)),
         separator(),
         command(
             "StyleEditor2", "Style Editor",
             [this] {
                 if (services_.editGridStyleSheet) services_.editGridStyleSheet(RecipeView);
             },
             &StyleEditor2),
         command("ResetGrid1", "Reset Grid", run(&RecipeChestWindow::ResetGrid1Click))});

    for (const QString& name : waiting_)
        findChild<QAction*>(name)->setEnabled(false);

    // The meal buttons run the menu items' commands once these are connected.
    const std::pair<QPushButton*, const char*> buttons[] = {{cxButton1, "AddAllIngredientstoMeal1"},
                                                            {cxButton2, "AddRecipeHeadertoMeal1"}};
    // Plain variables, not a structured binding: lambdas capture them on every compiler.
    for (const auto& pair : buttons) {
        QPushButton* const button = pair.first;
        QAction* item = findChild<QAction*>(QLatin1String(pair.second));
        connect(button, &QPushButton::clicked, item, &QAction::trigger);
        connect(item, &QAction::changed, button, [button, item] { button->setEnabled(item->isEnabled()); });
    }
}
