/*
 * Lets the user give the current recipe a new name and writes that name to the recipe header and
 * to every ingredient row in one transaction. The dialog fills its label and edit from Recipe when
 * it is shown, refuses a blank name, and passes the text to renameRecipe; it then accepts whether
 * or not renameRecipe succeeded. renameRecipe holds the recipe totals, both chest grids and the
 * controls of both tables while it writes, cancels pending edits on an exception, and commits only
 * when every post went through. changeRecipeName shows the dialog modally above the chest.
 */
#include "recipes/change_recipe_name.h"

#include "datamodule/datamodule.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filename.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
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

// The cap on what nameEdit accepts; longer text cannot be typed.
constexpr int RecipeNameLength = 63;

// A recipe exists only when Recipe is open and has at least one row. Both showCurrentName and
// renameRecipe test this.
bool hasRecipe(db::Table& header) {
    return header.active() && !header.isEmpty();
}

} // namespace

ChangeRecipeNameDialog::ChangeRecipeNameDialog(RecipeChestWindow& chest, QWidget* parent)
    : QDialog(parent), chest_(chest) {
    setObjectName(QStringLiteral("FormChangeRecipeName"));
    setWindowTitle(QStringLiteral("Change Recipe Name"));
    auto* note = pelmo::ui::newLabel(
        this, "Label3",
        QStringLiteral("** Please note: Because Recipe Names are used as filenames, only basic characters \r\nand "
                       "numbers are allowed. ")
            .replace(QLatin1String("\r\n"), QLatin1String("\n")));
    currentNameLabel = pelmo::ui::newLabel(this, "DBText1");
    QFont bold = currentNameLabel->font();
    bold.setBold(true);
    currentNameLabel->setFont(bold);
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit1"));
    nameEdit->setMaxLength(RecipeNameLength);
    // Wide enough for about 48 average characters, whatever the 63-character limit.
    nameEdit->setMinimumWidth(nameEdit->fontMetrics().averageCharWidth() * 48);
    saveButton = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("&Save"),
                                      QStringLiteral("Save the new Recipe Name to the current Recipe."));
    cancelButton = pelmo::ui::newButton(this, QStringLiteral("Button2"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(pelmo::ui::newLabel(this, "Label1", QStringLiteral("Current Recipe Name:")));
    layout->addWidget(currentNameLabel);
    layout->addWidget(pelmo::ui::newLabel(this, "Label2", QStringLiteral("Enter the new Recipe Name Below:")));
    layout->addWidget(nameEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // saveName runs wrapped by ui::guarded rather than connected directly.
    connect(saveButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ChangeRecipeNameDialog::saveName));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The window's placement is kept in an ini file in the program folder.
    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146CRecipeName.ini")));
}

void ChangeRecipeNameDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows that come from show or exec refill the fields. Window-system shows, such as a
    // restore after minimising, leave what the user typed.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showCurrentName(); });
}

void ChangeRecipeNameDialog::showCurrentName() {
    db::Table& header = chest_.data().Recipe;
    const QString name = hasRecipe(header) ? header.fieldByName(col::Recipe_Name).asString() : QString();
    currentNameLabel->setText(name);
    // The label shows the stored name unchanged, while the edit starts from its ConvertToFilename
    // form, all selected so typing replaces it. Without a recipe both are empty.
    nameEdit->setText(pelmo::ui::ConvertToFilename(name));
    nameEdit->selectAll();
    nameEdit->setFocus();
}

void ChangeRecipeNameDialog::saveName() {
    if (nameEdit->text().isEmpty()) {
        Dialogs::instance().information(QStringLiteral("The name cannot be blank. Please try again"));
        nameEdit->setFocus();
        return;
    }
    // The result is ignored: renameRecipe reports its own failure, and the dialog closes either
    // way.
    pelmo::recipes::renameRecipe(chest_.data(), chest_, nameEdit->text());
    accept();
}

namespace pelmo::recipes {

bool renameRecipe(DataModule& data, RecipeChestWindow& chest, const QString& name) {
    db::Table& header = data.Recipe;
    db::Table& det = data.RecipeDet;
    // With no recipe or an empty name, nothing is written and no message is shown.
    if (!hasRecipe(header) || name.isEmpty()) return false;
    bool renamed = false;
    {
        // Declared first so it is released last, after the transaction and both grid guards, once
        // the writes are finished.
        pelmo::events::RecipeTotalsHold totals(data);
        grid::UpdateGuard recipeView(*chest.recipeView());
        grid::UpdateGuard ingredientView(*chest.recipeDetView());
        // The header and its ingredients carry one name: all of them change, or none.
        db::Transaction rename(data.connection);
        {
            // These guards live in an inner scope, so the controls come back before the commit is
            // tried.
            db::ControlsGuard recipeControls(header);
            db::ControlsGuard ingredientControls(det);
            try {
                header.edit();
                header.setValue(col::Recipe_Name, name);
                header.post();
                // Each row takes the header's name as stored, cleaned, in its own post.
                for (const db::DataSet::Bookmark row : det.viewBookmarks()) {
                    // A bookmark that no longer leads to a row is skipped and not counted as a
                    // failure.
                    if (!det.gotoBookmark(row)) continue;
                    det.edit();
                    det.setValue(col::Recipe_Name, name);
                    det.post();
                }
                // Reached only when the header and every row posted without throwing.
                renamed = true;
            } catch (const std::exception&) {
                // Before the controls come back, which would try the pending row again.
                if (det.editing()) det.cancel();
                if (header.editing()) header.cancel();
            }
        }
        if (renamed) {
            // Commit is attempted only after all posts succeeded; a db::Error here turns the
            // result back to false.
            try {
                rename.commit();
            } catch (const db::Error&) {
                renamed = false;
            }
        }
    }
    // Runs after every guard and hold has been released, moving the ingredient cursor to its first
    // row whether or not the rename worked.
    det.first();
    if (!renamed) Dialogs::instance().error(QStringLiteral("could not write to the recipe table"));
    return renamed;
}

void changeRecipeName(RecipeChestWindow& chest) {
    ChangeRecipeNameDialog dialog(chest, &chest);
    // The chest is both the parent and the window the dialog opens above.
    pelmo::ui::execAbove(dialog, &chest);
}

} // namespace pelmo::recipes
