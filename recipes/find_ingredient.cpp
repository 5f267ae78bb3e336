/*
 * A dialog that lists the distinct ingredient foods of all recipes and shows, in a read-only grid,
 * the RecipeDet rows for the food picked. The constructor fills the drop-down once from FoodQuery
 * without firing its change signal, and defines RecipeDetQuery with a bound :food parameter. Each
 * later change of the drop-down reopens RecipeDetQuery through showFoodRows, which also enables or
 * disables the grid menu's row commands. From the current row, goToRecipe moves the chest's Recipe
 * table and closes the dialog, and copyIngredient rebuilds the chest's ingredient buffer with that
 * one row. connectFindIngredient creates the window once as the chest's child and reuses it
 * afterwards.
 */
#include "recipes/find_ingredient.h"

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
#include "platform/ui/row_write.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "recipes/recipe_chest.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>


using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace {

// The grid's layout and style files. They are loaded at the end of the constructor and stored
// again at each close.
const grid::GridFiles FindGridFiles{QStringLiteral("IngredFindGrid146.ini"),
                                    QStringLiteral("styles/IngredFindStyle.ini")};

} // namespace

FindIngredientDialog::FindIngredientDialog(DataModule& dm, RecipeChestWindow& chest)
    : QDialog(&chest), dm_(dm), chest_(chest), FoodQuery(dm.connection, QStringLiteral("FoodQuery")),
      RecipeDetQuery(dm.connection, QStringLiteral("RecipeDetQuery")) {
    setObjectName(QStringLiteral("FormFindIngred"));
    setWindowTitle(QStringLiteral("Find Ingredient in Recipes"));
    setSizeGripEnabled(true);
    resize(900, 560);

    // The food is bound, never spliced into the statement; lower() finds it in any letter case.
    RecipeDetQuery.setSql({QStringLiteral("Select * from RecipeDet "), QStringLiteral("where lower(food) = :food "),
                           QStringLiteral("order by Recipe_Name asc"), QString()});
    // RecipeDet's schema fields, the same list the grid columns are built from below.
    RecipeDetQuery.setFieldDefs(pelmo::schema::component(QStringLiteral("RecipeDet")).fields);

    auto* pick = pelmo::ui::newLabel(this, QStringLiteral("Label1"),
                                     QStringLiteral("Pick an ingredient to search for from this drop down list:"));
    foodBox = new QComboBox(this);
    foodBox->setObjectName(QStringLiteral("cxLookupComboBox1"));
    foodBox->setMaxVisibleItems(15);
    foodBox->setMinimumContentsLength(40);
    foodBox->setToolTip(QStringLiteral(
        "This contains the distinct ingredients from all recipes in the recipe chest. Select one."));
    auto* hint = pelmo::ui::newLabel(this, QStringLiteral("Label2"),
                                     QStringLiteral("Right Click a row in the grid below for options."));
    auto* help = pelmo::ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    auto* closeButton =
        pelmo::ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Close"), QStringLiteral("Close this window"));

    IngredView = new grid::GridView(grid::ViewKind::Table, this);
    IngredView->setObjectName(QStringLiteral("IngredView"));
    std::vector<grid::GridColumn> columns;
    // One read-only column per RecipeDet field, named with the IngredView prefix and bound to the
    // field by name.
    for (const db::FieldDef& field : pelmo::schema::component(QStringLiteral("RecipeDet")).fields) {
        grid::GridColumn c;
        c.name = QStringLiteral("IngredView") + field.name;
        c.fieldName = field.name;
        // Shown before the first find too, when the query has no fields to label the columns.
        c.caption = QString(field.name).replace(QLatin1Char('_'), QLatin1Char(' '));
        c.readOnly = true;
        // Key, MasterKey, Source, Food_Code and Food_Group are hidden; every other field shows.
        c.visible = !QStringList({QStringLiteral("Key"), QStringLiteral("MasterKey"), QStringLiteral("Source"),
                                  QStringLiteral("Food_Code"), QStringLiteral("Food_Group")})
                         .contains(field.name);
        if (field.name == col::Food) c.width = 240;
        if (field.name == col::Recipe_Name) c.width = 180;
        columns.push_back(c);
    }
    IngredView->setColumns(std::move(columns));
    IngredView->setReadOnly(true);
    IngredView->setNavigatorVisible(true);
    // Navigation and refresh only, with no insert, delete or edit buttons, matching the read-only
    // grid.
    IngredView->navigator()->setButtons(grid::Navigator::First | grid::Navigator::Prior | grid::Navigator::Next |
                                         grid::Navigator::Last | grid::Navigator::Refresh);
    IngredView->setDataSource(&RecipeDetDS);
    IngredView->setDesignDefaults();

    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The two row commands hand back their QActions through goToRecipeItem and copyIngredientItem,
    // which prepareMenu later enables or disables.
    pelmo::ui::addEntries(
        this, gridMenu,
        {
            pelmo::ui::command(
                QStringLiteral("GoToRecipe1"), QStringLiteral("Go To Recipe"), [this] { goToRecipe(); },
                &goToRecipeItem),
            pelmo::ui::command(
                QStringLiteral("CopyThisIngredient1"), QStringLiteral("Copy This Ingredient"),
                [this] { copyIngredient(); }, &copyIngredientItem),
            pelmo::ui::separator(),
            pelmo::ui::command(QStringLiteral("StyleEditor1"), QStringLiteral("Style Editor"),
                               [this] { pelmo::common::EditGridStyleSheet(*IngredView); }),
            pelmo::ui::command(QStringLiteral("ResetGrid1"), QStringLiteral("Reset Grid"),
                               [this] { resetGrid(); }),
        });

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(pick);
    top->addWidget(foodBox, 1);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(IngredView, 1);
    layout->addLayout(pelmo::ui::buttonRow({help, closeButton}));

    using pelmo::ui::guarded;
    // Fires on every text change of the drop-down, so each new pick reruns the query.
    connect(foodBox, &QComboBox::currentTextChanged, this,
            guarded(this, &FindIngredientDialog::showFoodRows));
    connect(help, &QPushButton::clicked, this,
            guarded([] { pelmo::ui::HelpRouter::showTopic(QStringLiteral("FindIngredientInRecipe")); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // prepareMenu runs before the popup so the row commands match the query's state at that
    // moment.
    connect(IngredView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        pelmo::ui::runGuarded([this] { prepareMenu(); });
        gridMenu->popup(at);
    });
    // A double-click does the same as the menu's Go To Recipe.
    connect(IngredView, &grid::GridView::cellDoubleClicked, this, guarded([this] { goToRecipe(); }));

    // The foods of this moment, once.
    FoodQuery.setSql({QStringLiteral("select distinct lower(Food) "), QStringLiteral("from recipedet "),
                      QStringLiteral("order by lower(Food)")});
    QStringList foods;
    FoodQuery.streamRows([&foods](const db::StoredRow& row) {
        const QString food = row.variant(0).toString();
        // Empty foods are left out of the drop-down.
        if (!food.isEmpty()) foods << food;
    });
    {
        // addItems on the empty box would make the first food current and emit currentTextChanged.
        // With the signals blocked and the index set to -1, the dialog opens with nothing picked
        // and an empty grid.
        const QSignalBlocker quiet(foodBox);
        foodBox->addItems(foods);
        foodBox->setCurrentIndex(-1);
    }

    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::CouldNotLoad);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146ingredFind.ini")));
    // Activated after the ini file is set, and before the grid files are loaded.
    placement->setActive(true);
    grid::loadGridFiles(*IngredView, FindGridFiles);
}

FindIngredientDialog::~FindIngredientDialog() = default;

void FindIngredientDialog::showFoodRows() {
    const pelmo::ui::BusyCursor hourglass;
    // The grid stops redrawing while the query closes and reopens, and resumes when the guard
    // leaves scope.
    const grid::UpdateGuard frozen(*IngredView);
    try {
        // Closed before the parameter changes, then reopened, so the new :food value takes effect.
        RecipeDetQuery.close();
        RecipeDetQuery.setParam(QStringLiteral("food"), foodBox->currentText());
        RecipeDetQuery.open();
    } catch (const db::Error&) {
        // The message lists the statement's parts separated by carriage returns. The rows shown
        // afterwards are whatever the query holds after the failure.
        Dialogs::instance().error(QStringLiteral("could not prepare that query\r") +
                                  RecipeDetQuery.sql().join(QLatin1Char('\r')));
    }
    // The rows' commands follow the search, not only the menu's opening.
    prepareMenu();
}

void FindIngredientDialog::prepareMenu() {
    // Row commands are usable only when the query is open and returned at least one row.
    const bool rows = RecipeDetQuery.active() && !RecipeDetQuery.isEmpty();
    goToRecipeItem->setEnabled(rows);
    copyIngredientItem->setEnabled(rows);
}

void FindIngredientDialog::goToRecipe() {
    if (!RecipeDetQuery.active() || RecipeDetQuery.isEmpty()) return;
    // Looks for the Recipe row whose Key equals the current row's MasterKey; on success that
    // recipe is Recipe's current row and the dialog closes.
    if (!dm_.Recipe.locate(col::Key, RecipeDetQuery.value(col::MasterKey))) {
        Dialogs::instance().error(
            QStringLiteral("ERROR: Could not locate that recipe in the recipe chest. Was it deleted?"));
        return;
    }
    close();
}

void FindIngredientDialog::copyIngredient() {
    // Exactly one selected row is required. None, or two and more, give the same message.
    if (!RecipeDetQuery.active() || RecipeDetQuery.isEmpty() || IngredView->selectedPositions().size() != 1) {
        Dialogs::instance().information(QStringLiteral(
            "There are no rows selected. You must select one row to copy.\rTo select one row, click on it. If "
            "there are no ingredients listed in the grid, \rthen you must find an ingredient in a recipe first."));
        return;
    }
    const pelmo::ui::BusyCursor hourglass;
    const grid::UpdateGuard frozen(*IngredView);
    // The query's controls stay off while its fields are read into the buffer.
    const db::ControlsGuard still(RecipeDetQuery);
    memdata::MemTable& buffer = chest_.ingredientBuffer();
    const db::RowOutcome copied = pelmo::ui::writeRowOrSay(
        buffer,
        [&] {
            // The buffer is rebuilt with RecipeDet's structure on every copy, so anything it held
            // before is gone; then one row is inserted and filled field by field by name.
            buffer.close();
            buffer.copyStructure(dm_.RecipeDet);
            buffer.open();
            buffer.insert();
            for (int i = 0; i < RecipeDetQuery.fieldCount(); ++i) {
                const db::Field& field = RecipeDetQuery.field(i);
                if (db::Field* into = buffer.findField(field.name())) into->setValue(field.value());
            }
        },
        {QStringLiteral("Could not save the selected row to the dxMemIngred table. Exiting now")});
    // On any outcome but Written, IngredientBufferFull keeps its old value.
    if (copied != db::RowOutcome::Written) return;
    buffer.first();
    // The flag is set only after a written row, with the buffer on its first row.
    chest_.IngredientBufferFull = 1;
}

void FindIngredientDialog::resetGrid() {
    // Only explains how to reset the grid; nothing is reset here.
    Dialogs::instance().information(QStringLiteral(
        "In order to reset this Find Ingredient grid, you should do this: \r1) Close this Window.\r2) Close the "
        "Recipe Chest.\r3) From the Main Menu in the Meal Day Window, select \"Options\". \r4) From that menu, "
        "select \"Reset Favs/FoodDB/AdvFind Grids\". \r5) From the sub-menu, select \"Reset Find Ingredients "
        "Grid\"."));
}

void FindIngredientDialog::closeEvent(QCloseEvent* event) {
    // The grid's layout and style are stored at every close, before the base close handling.
    pelmo::ui::runGuarded([this] { grid::storeGridFiles(*IngredView, FindGridFiles); });
    QDialog::closeEvent(event);
}

namespace pelmo::recipes {

void connectFindIngredient(RecipeChestWindow& chest) {
    // The window is made the first time it is asked for and kept, as the chest's child, for the run.
    const auto show = [&chest] {
        // Only direct children are searched, so a FindIngredientDialog further down the chest's
        // widget tree is not reused.
        auto* window = chest.findChild<FindIngredientDialog*>(QString(), Qt::FindDirectChildrenOnly);
        if (!window) window = new FindIngredientDialog(chest.data(), chest);
        chest.showModal(*window);
    };
    // Both command names, which differ only in letter case, get the same lambda.
    chest.connectCommand(QStringLiteral("FindIngredientInOtherRecipes1"), show);
    chest.connectCommand(QStringLiteral("FindIngredientinotherrecipes1"), show);
}

} // namespace pelmo::recipes
