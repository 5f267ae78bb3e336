/*
 * Adds another recipe (the source) to the current recipe (the target) as a single ingredient row.
 * The row's nutrient columns are the source header's values, scaled by servings wanted divided by
 * the source's servings. addRecipeAsIngredient settles pending edits and makes sure the target has
 * servings before it runs the dialog. The dialog remembers the target's bookmark when shown; the
 * user then moves the shared Recipe cursor to a source. addRecipe copies the source's header,
 * returns to the target and appends the detail row. done always puts the cursor back on the
 * target, whether Add or Cancel ended the dialog.
 */
#include "recipes/recipe_as_ingredient.h"

#include "datamodule/datamodule.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/window_state.h"
#include "recipes/recipe_chest.h"
#include "recipes/select_recipe.h"
#include "schema/columns.h"
#include "schema/schema.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>
#include <vector>


using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace {

// Shown when the picked source recipe has null or zero servings, since its servings divide the
// scale factor; \r breaks the line.
const QString ServingsMissing =
    QStringLiteral("The Number of Servings field is either blank or zero.\rYou must input the number of servings "
                   "before adding this recipe to a meal.");

// Gives the trimmed text as a number only when it parses and is above zero. "2.5" gives 2.5, while
// "abc", "0" and "-3" give nullopt. NaN also fails, because !(value > 0) is true for NaN.
std::optional<double> positiveNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value > 0)) return std::nullopt;
    return value;
}

} // namespace

RecipeAsIngredientDialog::RecipeAsIngredientDialog(RecipeChestWindow& chest, QWidget* parent) : QDialog(parent), chest_(chest) {
    setObjectName(QStringLiteral("AddRING"));
    setWindowTitle(QStringLiteral("Add a Recipe as an Ingredient"));
    resize(560, 440);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Selected Recipe:"), this));
    targetNameLabel = new QLabel(this);
    targetNameLabel->setObjectName(QStringLiteral("DBText1"));
    nameRow->addWidget(targetNameLabel, 1);
    layout->addLayout(nameRow);
    auto* text = new QLabel(QStringLiteral("Click or Scroll to a recipe and then click the Add button to add that "
                                           "recipe to the current recipe as an ingredient."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);

    // addRecipe takes the source from the Recipe table's current row, which is the row the user
    // picks here.
    recipeGrid = recipeListGrid(chest_.data(), this,
                                {col::Recipe_Name, col::Category, col::KeyIngredient, col::Servings});
    layout->addWidget(recipeGrid, 1);

    auto* servingsRow = new QHBoxLayout;
    servingsRow->addWidget(new QLabel(QStringLiteral("Number of Servings to add:"), this));
    servingsSpin = new QDoubleSpinBox(this);
    servingsSpin->setObjectName(QStringLiteral("dxSpinEdit1"));
    // The range admits negatives and zero, but the valueChanged handler below puts any such value
    // back to 1.
    servingsSpin->setRange(-1e6, 1e6);
    servingsSpin->setDecimals(2);
    servingsSpin->setValue(1);
    servingsRow->addWidget(servingsSpin);
    servingsRow->addStretch();
    addButton = new QPushButton(QStringLiteral("&Add"), this);
    addButton->setObjectName(QStringLiteral("Button1"));
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    pelmo::ui::markAsCancel(*cancelButton);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    servingsRow->addWidget(addButton);
    servingsRow->addWidget(cancelButton);
    layout->addLayout(servingsRow);

    // For example, typing 0 shows the message and sets 1. That setValue fires valueChanged again,
    // but 1 > 0 returns at once, so there is no loop.
    connect(servingsSpin, &QDoubleSpinBox::valueChanged, this, pelmo::ui::guarded([this] {
                if (servingsSpin->value() > 0) return;
                Dialogs::instance().information(
                    QStringLiteral("Number of serving cannot be equal or less than zero"));
                servingsSpin->setValue(1);
            }));
    connect(addButton, &QPushButton::clicked, this, pelmo::ui::guarded([this] { addRecipe(); }));
    connect(recipeGrid, &grid::GridView::cellDoubleClicked, this,
            pelmo::ui::guarded([this] { addRecipe(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    const auto refresh = pelmo::ui::guarded([this] { refreshName(); });
    // The label follows the Recipe cursor while the user scrolls, so it names the row the Add
    // button would take.
    connect(&chest_.data().Recipe_DS, &db::DataSource::scrolled, this, refresh);
    connect(&chest_.data().Recipe_DS, &db::DataSource::recordChanged, this, refresh);

    // The dialog's own window state is kept in a separate ini file in the program folder.
    auto* storage = new pelmo::ui::WindowState(this);
    storage->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146AddRAsIng.ini")));
}

RecipeAsIngredientDialog::~RecipeAsIngredientDialog() = default;

void RecipeAsIngredientDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the program asks for capture the target. A show the window system sends, such as
    // on restore, happens after the user has scrolled, and capturing then would make the picked
    // source the target.
    if (event->spontaneous()) return;
    pelmo::ui::runGuarded([this] {
        target_ = chest_.data().Recipe.bookmark();
        const db::Field& servings = chest_.data().Recipe.fieldByName(col::Servings);
        // The spin box starts at the target's own servings when these are positive, otherwise at
        // 1. For example, a target serving 4 starts at 4.
        if (!servings.isNull() && servings.asFloat() > 0) servingsSpin->setValue(servings.asFloat());
        refreshName();
    });
}

void RecipeAsIngredientDialog::done(int result) {
    // After a successful Add the cursor is already back on the target, so this matters mainly for
    // Cancel and for closing the window.
    pelmo::ui::runGuarded([this] { chest_.data().Recipe.gotoBookmark(target_); });
    QDialog::done(result);
}

void RecipeAsIngredientDialog::refreshName() {
    db::Table& header = chest_.data().Recipe;
    targetNameLabel->setText(
        header.active() && !header.isEmpty() ? header.fieldByName(col::Recipe_Name).asString() : QString());
}

void RecipeAsIngredientDialog::addRecipe() {
    db::Table& header = chest_.data().Recipe;
    // With no recipes there is nothing to add.
    if (header.isEmpty()) return;
    // The cursor still on the target bookmark means no other recipe has been picked.
    if (header.bookmark() == target_) {
        Dialogs::instance().information(QStringLiteral("A recipe cannot be added to itself as an ingredient."));
        return;
    }
    const db::Field& servingsField = header.fieldByName(col::Servings);
    // A null or zero source servings would make the factor below meaningless, so the add stops
    // here.
    if (servingsField.isNull() || servingsField.asFloat() == 0) {
        Dialogs::instance().information(ServingsMissing);
        return;
    }
    const double servings = servingsSpin->value();
    // For example, 2 servings wanted from a source that serves 4 gives a factor of 0.5, so a
    // header value of 300 g becomes 150 g.
    const double factor = servings / servingsField.asFloat();
    const QString name = header.fieldByName(col::Recipe_Name).asString();
    // R's header, by column name, before the cursor goes back to the target.
    std::vector<std::pair<QString, QVariant>> source;
    // Values are copied now because gotoBookmark below moves the cursor, after which the same
    // fields show the target's values.
    for (int i = 0; i < header.fieldCount(); ++i)
        source.emplace_back(header.field(i).name(), header.field(i).value());
    {
        // The totals run once the target's ingredients show again, after the holds below.
        pelmo::events::RecipeTotalsHold totals(chest_.data());
        // Grid repaints and data-aware controls stay off while the cursor jumps back to the
        // target. All four holds end in reverse order at the close of this block.
        grid::UpdateGuard recipeView(*chest_.recipeView());
        grid::UpdateGuard ingredientView(*chest_.recipeDetView());
        db::ControlsGuard recipeControls(header);
        db::ControlsGuard ingredientControls(chest_.data().RecipeDet);
        // From here on, header is the target recipe, and the new detail row belongs to it.
        header.gotoBookmark(target_);
        db::Table& det = chest_.data().RecipeDet;
        pelmo::ui::writeRowOrSay(det,
                                 [&] {
                                     // The master link does not follow while the header's controls are off:
                                     // the row says whose it is.
                                     const QVariant targetKey = header.fieldByName(col::Key).value();
                                     det.append();
                                     det.setValue(col::MasterKey, targetKey);
                                     // Only columns placed at or after Grams_g in the detail table
                                     // are filled. Glycemic_Index, columns the detail table lacks
                                     // and null source values are also skipped; for example, a
                                     // source Calories of 800 at factor 0.5 becomes 400.
                                     const int from = det.fieldByName(col::Grams_g).index();
                                     for (const auto& [column, value] : source) {
                                         db::Field* into = det.findField(column);
                                         if (!into || into->index() < from || column == col::Glycemic_Index ||
                                             value.isNull())
                                             continue;
                                         into->setValue(value.toDouble() * factor);
                                     }
                                     // Food, Amount and Unit are set after the loop, so they
                                     // override any same-named values the loop wrote.
                                     det.setValue(col::Food, QStringLiteral("Recipe: ") + name);
                                     det.setValue(col::Amount, servings);
                                     det.setValue(col::Unit, QStringLiteral("Servings"));
                                 },
                                 {QStringLiteral("ERROR Could not paste the Recipe record. ")});
    }
    // One Add ends the dialog.
    accept();
}

namespace pelmo::recipes {

void addRecipeAsIngredient(RecipeChestWindow& chest) {
    // CheckState throws db::Abort when an edit cannot be settled, which stops the command before
    // anything is asked.
    chest.CheckState();
    if (!hasRecipeToAddTo(chest.data())) return;
    db::Table& header = chest.data().Recipe;
    // Only a null servings value is asked for here.
    if (header.fieldByName(col::Servings).isNull()) {
        const std::optional<QString> answer = Dialogs::instance().inputBox(
            QStringLiteral("This Recipe Has no servings."), QStringLiteral("Enter the Number of Servings below:"), {});
        double servings = 1;
        // A cancelled or blank answer falls back to 1 serving with a notice. A positive number is
        // used as typed. Anything else ends the command, and the header is left unchanged.
        if (!answer || answer->trimmed().isEmpty()) {
            Dialogs::instance().information(QStringLiteral(
                "You must enter a valid number of servings for the recipe you are building. Defaulting to 1 "
                "serving. You can change it if you wish in the recipe header table.."));
        } else if (const auto number = positiveNumber(*answer)) {
            servings = *number;
        } else {
            Dialogs::instance().information(QStringLiteral("That is not a valid number. Try again."));
            return;
        }
        const db::RowOutcome saved =
            ui::writeRowOrSay(header,
                              [&] {
                                  // The header may already be in edit mode from the user's own
                                  // typing, so edit is called only when it is not.
                                  if (!header.editing()) header.edit();
                                  header.setValue(col::Servings, servings);
                              },
                              {QStringLiteral("Could not save the servings to the recipe header")});
        // The dialog opens only when the servings were actually written.
        if (saved != db::RowOutcome::Written) return;
    }
    // The chest is the parent, and exec keeps the user in the dialog until it closes.
    RecipeAsIngredientDialog dialog(chest, &chest);
    dialog.exec();
}

} // namespace pelmo::recipes
