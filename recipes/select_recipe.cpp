/*
 * Adds the current food of the Food Database or the Favorites as an ingredient of the chest's
 * current recipe, and lets the chest browse its recipes. The dialog's grid and bold name label
 * follow the recipe data source, refreshed on its scroll and record signals and on each show. An
 * add checks for a panel and a food, a saved recipe and a non-zero base amount, refuses a food
 * already present in the same unit, then writes one ingredient row whose nutrients are scaled by
 * the panel's amount over its base amount. IngredientsHold puts the ingredient table back to its
 * first row however the add ends.
 */
#include "recipes/select_recipe.h"

#include "common/food_panel.h"
#include "common/pending_edit.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_rows.h"
#include "nutrition/scaling.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "recipes/recipe_chest.h"
#include "schema/columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>


using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace {

// The ingredients go back to their first row with their controls enabled however the add ends.
class IngredientsHold {
public:
    explicit IngredientsHold(db::Table& ingredients) : ingredients_(ingredients), controls_(ingredients) {}
    ~IngredientsHold() {
        // Any row the add left pending is cancelled before the move, and the hold covers every
        // return inside the add's block, the duplicate refusal included.
        db::cancelQuietly(ingredients_);
        try {
            ingredients_.first();
        } catch (const db::Error&) {
            // Left where it stands: a hold's end must not throw.
        }
    }
    IngredientsHold(const IngredientsHold&) = delete;
    IngredientsHold& operator=(const IngredientsHold&) = delete;

private:
    db::Table& ingredients_;
    db::ControlsGuard controls_; // released after the moves above
};

} // namespace

bool hasRecipeToAddTo(DataModule& data) {
    db::Table& header = data.Recipe;
    // A recipe still being typed (a new one has no key until it is saved) is saved first on the
    // user's word, as the chest saves it before its other tab shows.
    pelmo::common::settlePendingEdit(header, UnsavedRecipeQuestion, UnsavedRecipeFailure);
    // True only for an open, non-empty recipe table whose current row is not being inserted; a row
    // still in Insert after the settling counts as no recipe.
    if (header.active() && !header.isEmpty() && header.state() != db::DataSet::State::Insert) return true;
    Dialogs::instance().information(NoRecipeToAddTo);
    return false;
}

grid::GridView* recipeListGrid(DataModule& data, QWidget* parent,
                               std::initializer_list<QLatin1String> fields) {
    auto* view = new grid::GridView(grid::ViewKind::Table, parent);
    view->setObjectName(QStringLiteral("DBGrid1"));
    std::vector<grid::GridColumn> columns;
    for (QLatin1String field : fields) {
        grid::GridColumn c;
        c.name = field;
        c.fieldName = field;
        c.readOnly = true;
        // Only the name column gets a width, 220; the other columns keep the grid's default.
        if (field == col::Recipe_Name) c.width = 220;
        columns.push_back(c);
    }
    view->setColumns(std::move(columns));
    view->setReadOnly(true);
    // The grid reads through Recipe_DS, the same source whose scrolled and recordChanged signals
    // refresh the dialog's name label.
    view->setDataSource(&data.Recipe_DS);
    return view;
}

SelectRecipeWindow::SelectRecipeWindow(DataModule& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral("Select Recipe"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);

    recipeNameLabel = new QLabel(this);
    recipeNameLabel->setObjectName(QStringLiteral("DBText1"));
    QFont bold = recipeNameLabel->font();
    bold.setBold(true);
    recipeNameLabel->setFont(bold);
    layout->addWidget(recipeNameLabel);
    auto* text = new QLabel(QStringLiteral("To go to or select a certain recipe, double click on it."), this);
    text->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(text);

    recipeGrid =
        recipeListGrid(data_, this, {col::Recipe_Name, col::Nationality, col::Category, col::KeyIngredient});
    recipeGrid->setToolTip(QStringLiteral("Double Click to select a recipe."));
    layout->addWidget(recipeGrid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    selectButton = new QPushButton(QStringLiteral("&Select"), this);
    selectButton->setObjectName(QStringLiteral("Button1"));
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    pelmo::ui::markAsCancel(*cancelButton);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(selectButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(selectButton, &QPushButton::clicked, this, pelmo::ui::guarded([this] { addToCurrentRecipe(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Select's visibility is the mode: showAsBrowser hides it for as long as its modal run lasts.
    connect(recipeGrid, &grid::GridView::cellDoubleClicked, this, pelmo::ui::guarded([this] {
                // As a browser the dialog only closes.
                if (selectButton->isVisible())
                    addToCurrentRecipe();
                else
                    reject();
            }));
    // One wrapped refresh serves both signals, so the bold name follows every move and every
    // change of the recipe row.
    const auto refresh = pelmo::ui::guarded([this] { refreshName(); });
    connect(&data_.Recipe_DS, &db::DataSource::scrolled, this, refresh);
    connect(&data_.Recipe_DS, &db::DataSource::recordChanged, this, refresh);

    // The dialog's placement is kept in its own ini file in the program folder.
    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pselrecp.ini")));
    // The hooks stay registered while registration_ lives, which is the dialog's whole life.
    registration_ = data_.windows.selectRecipe.add(*this);
}

SelectRecipeWindow::~SelectRecipeWindow() = default;

void SelectRecipeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The recipe may have moved while the dialog was hidden, so the name is read again on each
    // show.
    pelmo::ui::runGuarded([this] { refreshName(); });
}

void SelectRecipeWindow::refreshName() {
    db::Table& header = data_.Recipe;
    // An inactive or empty table shows an empty name rather than reading a field.
    recipeNameLabel->setText(
        header.active() && !header.isEmpty() ? header.fieldByName(col::Recipe_Name).asString() : QString());
}

void SelectRecipeWindow::AddToCurrentRecipeAsked() {
    addToCurrentRecipe();
}

void SelectRecipeWindow::PickRecipeAsked() {
    // The food windows stay on top of the program's other windows: the dialog is the asking
    // window's while it shows, or it would open unseen underneath.
    const pelmo::common::FoodPanel* panel = data_.RecipeAddSource == 1 ? FavoritesPanel : FoodDBPanel;
    pelmo::ui::execAbove(*this, panel ? panel->widgets().amount->window() : nullptr);
}

void SelectRecipeWindow::showAsBrowser() {
    selectButton->setVisible(false);
    cancelButton->setText(QStringLiteral("OK"));
    // Restore's destructor puts Select and the Cancel caption back when the modal run ends, by
    // return or by exception, so a later show for an add has its Select button again.
    struct Restore {
        SelectRecipeWindow* dialog;
        ~Restore() {
            dialog->selectButton->setVisible(true);
            dialog->cancelButton->setText(QStringLiteral("&Cancel"));
        }
    } restore{this};
    // Shown from the chest, which would otherwise cover it.
    pelmo::ui::execAbove(*this, chest_);
}

void SelectRecipeWindow::addToCurrentRecipe() {
    // RecipeAddSource picks both the food table and its panel: 1 is the Favorites, any other value
    // the Food Database.
    const bool favorites = data_.RecipeAddSource == 1;
    db::DataSet& food =
        favorites ? static_cast<db::DataSet&>(data_.Favorites) : static_cast<db::DataSet&>(data_.canusda);
    const pelmo::common::FoodPanel* panel = favorites ? FavoritesPanel : FoodDBPanel;
    // No panel, or no current food, ends the add without a message.
    if (!panel || !food.active() || food.isEmpty()) return;
    if (!hasRecipeToAddTo(data_)) return;

    const QString name = food.fieldByName(col::Food).asString();
    const QString recipeName = data_.Recipe.fieldByName(col::Recipe_Name).asString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to add ") + name + QLatin1Char('\r') +
                                   QStringLiteral("to the recipe named ") + recipeName + QLatin1Char('?'))) {
        Dialogs::instance().information(QStringLiteral("Cancelled..."));
        return;
    }
    const double base = panel->baseAmount();
    // The base amount divides the panel's amount into the nutrient factor below, so 0 is refused
    // before any ingredient row is touched.
    if (base == 0) {
        Dialogs::instance().information(
            favorites ? QStringLiteral("The Favorites Food amount cannot be zero. Nothing added.")
                      : QStringLiteral("The amount cannot be zero. Nothing added."));
        return;
    }
    const QString unit = panel->unit();
    {
        IngredientsHold hold(data_.RecipeDet);
        db::Table& det = data_.RecipeDet;
        // Each row of the ingredient table is compared; the same food in the same unit is refused,
        // while the same food in another unit is added as a new row.
        for (det.first(); !det.eof(); det.next()) {
            if (det.fieldByName(col::Food).asString() == name && det.fieldByName(col::Unit).asString() == unit) {
                Dialogs::instance().information(
                    QStringLiteral("There is already an identical food name on the Ingredients grid.\rTry "
                                   "increasing the amount of that entry instead of adding an identical entry."));
                return;
            }
        }
        const db::RowOutcome added = pelmo::ui::writeRowOrSay(
            det,
            [&] {
                det.insert();
                det.setValue(col::Recipe_Name, recipeName);
                det.setValue(col::Food, name);
                det.setValue(col::Unit, unit);
                det.setValue(col::Amount, panel->amount());
                for (QLatin1String column : {col::Source, col::Food_Code, col::Food_Group})
                    det.setValue(column, food.value(column));
                // Protein, fat and carbohydrate come from the panel's own values; the other
                // nutrients come from the food row scaled by amount over base, e.g. 250 of a food
                // given per 100 copies each at 2.5 times.
                det.setValue(col::Protein_g, panel->protein());
                det.setValue(col::Fat_Total_Lipids_g, panel->fat());
                det.setValue(col::Carbohydrates_g, panel->carbohydrate());
                pelmo::copyNutrients(
                    food, det,
                    {.scaled = pelmo::nutrition::CopyIntoIngredient, .factor = panel->amount() / base});
            },
            {QStringLiteral("ERROR Could not add the food to the RecipeDet table")});
        // Only a Written outcome gets this confirmation; any other outcome adds no message here.
        if (added == db::RowOutcome::Written)
            Dialogs::instance().information(name + QStringLiteral(" has been added to ") + QLatin1Char('\r') +
                                            QStringLiteral("the recipe: ") + recipeName);
    }
    // The add also runs through AddToCurrentRecipeAsked, so accept is called only when the dialog
    // is shown.
    if (isVisible()) accept();
}
