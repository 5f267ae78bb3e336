/*
 * Scales every ingredient of the current recipe to a new number of servings. When shown, the
 * dialog displays the current servings and rejects itself when there are none. Scale checks the
 * typed text before calling scaleRecipe. That function first works out all new values, then writes
 * them and the header's Servings in one transaction. During the writes, the recipe totals are held
 * and the ingredient grid's updates are paused. The command form runs CheckState and checks
 * selection and servings before showing the dialog modally above the chest.
 */
#include "recipes/scale_recipe.h"

#include "datamodule/datamodule.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/db/row_write.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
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
#include <utility>
#include <vector>

using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace {

const QString NoIngredients =
    QStringLiteral("There are no ingredients in this recipe. Try adding some ingredients \rto the bottom grid before "
                   "trying to scale the recipe.");

// The current recipe's servings; none when empty or 0.
std::optional<double> currentServings(DataModule& data) {
    // A closed or empty header, null servings and exactly 0 all give none, so callers never divide
    // by 0.
    db::Table& header = data.Recipe;
    if (!header.active() || header.isEmpty()) return std::nullopt;
    const db::Field& servings = header.fieldByName(col::Servings);
    if (servings.isNull() || servings.asFloat() == 0) return std::nullopt;
    return servings.asFloat();
}

// One ingredient's new values, by field index, worked out before anything is written.
struct ScaledRow {
    // The bookmark lets the write pass go back to this same row after all rows have been read.
    db::DataSet::Bookmark row;
    std::vector<std::pair<int, double>> values;
};

// factor is new over old servings. For example, going from 4 to 6 servings multiplies each value
// by 1.5.
std::vector<ScaledRow> scaledRows(db::DataSet& det, double factor) {
    // Every field from Grams_g to the last one is scaled by index, except Glycemic_Index, which is
    // left as it is.
    const int from = det.fieldByName(col::Grams_g).index();
    const int glycemicIndex = det.fieldByName(col::Glycemic_Index).index();
    const int amount = det.fieldByName(col::Amount).index();
    std::vector<ScaledRow> rows;
    for (const db::DataSet::Bookmark row : det.viewBookmarks()) {
        // A row whose bookmark can't be reached is left out of the pass.
        if (!det.gotoBookmark(row)) continue;
        ScaledRow scaled{row, {}};
        for (int i = from; i < det.fieldCount(); ++i) {
            const db::Field& field = det.field(i);
            // Null and zero fields get no entry, so nothing is written to them. Zero would stay
            // zero anyway.
            if (i == glycemicIndex || field.isNull() || field.asFloat() == 0) continue;
            scaled.values.emplace_back(i, field.asFloat() * factor);
        }
        const db::Field& shown = det.field(amount);
        // Amount is added after the nutrient fields, so the shown amount scales by the same
        // factor.
        if (!shown.isNull() && shown.asFloat() != 0) scaled.values.emplace_back(amount, shown.asFloat() * factor);
        rows.push_back(std::move(scaled));
    }
    return rows;
}

// Writes the rows worked out; the first failure is returned (empty for a silent one) and ends the pass.
std::optional<QString> writeScaledRows(db::DataSet& det, const std::vector<ScaledRow>& rows) {
    for (const ScaledRow& scaled : rows) {
        // A row that can no longer be reached is skipped, and the pass goes on.
        if (!det.gotoBookmark(scaled.row)) continue;
        try {
            det.edit();
            for (const auto& [index, value] : scaled.values) {
                try {
                    det.field(index).setValue(value);
                } catch (const db::Error&) {
                    // One field refusing its value cancels that row's whole edit and ends the
                    // pass. The message names the field's index and name.
                    det.cancel();
                    return QStringLiteral("ERROR: i is %1 is %2").arg(index).arg(det.field(index).name());
                }
            }
            det.post();
        } catch (const db::Abort&) {
            if (det.editing()) det.cancel();
            return QString();
        } catch (const std::exception& e) {
            if (det.editing()) det.cancel();
            return QString::fromUtf8(e.what());
        }
    }
    // nullopt means every reachable row was posted.
    return std::nullopt;
}

} // namespace

// Both the Scale button and Return in the edit run scaleNow through guarded. Cancel only rejects.
// The window's placement is kept in an ini file in the program folder.
ScaleRecipeDialog::ScaleRecipeDialog(RecipeChestWindow& chest, QWidget* parent)
    : QDialog(parent), chest_(chest) {
    setObjectName(QStringLiteral("Form4scale"));
    setWindowTitle(QStringLiteral("Scale this recipe"));
    auto* prompt = pelmo::ui::newLabel(
        this, "Label1", QStringLiteral("Enter the number of servings you would like to scale this recipe to:"));
    newServingsEdit = new QLineEdit(this);
    newServingsEdit->setObjectName(QStringLiteral("Edit1"));
    auto* current = pelmo::ui::newLabel(this, "Label2", QStringLiteral("Current number of servings is:"));
    servingsLabel = pelmo::ui::newLabel(this, "Label3");
    scaleButton = pelmo::ui::newButton(this, QStringLiteral("Button1"), QStringLiteral("&Scale it now"));
    cancelButton = pelmo::ui::newButton(this, QStringLiteral("Button2"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);

    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(current);
    currentRow->addWidget(servingsLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(currentRow);
    layout->addWidget(prompt);
    layout->addWidget(newServingsEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(scaleButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(scaleButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &ScaleRecipeDialog::scaleNow));
    connect(newServingsEdit, &QLineEdit::returnPressed, this,
            pelmo::ui::guarded(this, &ScaleRecipeDialog::scaleNow));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146Scale.ini")));
}

void ScaleRecipeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program re-read the servings. Shows caused by the window system
    // leave the dialog as it is.
    if (event->spontaneous()) return;
    pelmo::ui::runGuarded([this] {
        // The rejection is queued, so it runs from the event loop once the show has finished, not
        // inside showEvent.
        if (!showCurrentServings()) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    });
}

bool ScaleRecipeDialog::showCurrentServings() {
    const std::optional<double> servings = currentServings(chest_.data());
    if (!servings) {
        Dialogs::instance().information(
            QStringLiteral("There is no number of servings entered in this recipe.\rIn order to scale this recipe, you "
                           "must first enter \rthe number of servings in the top grid."));
        return false;
    }
    // The label and the edit get the same text. It is selected so that typing replaces it.
    const QString shown = pelmo::ui::Formats::number(*servings, QStringLiteral("#.##"));
    servingsLabel->setText(shown);
    newServingsEdit->setText(shown);
    newServingsEdit->selectAll();
    newServingsEdit->setFocus();
    return true;
}

void ScaleRecipeDialog::scaleNow() {
    const QString text = newServingsEdit->text();
    // A refused entry keeps the dialog open with focus back in the edit.
    if (const auto refusal = pelmo::recipes::scaleRefusal(text)) {
        Dialogs::instance().information(*refusal);
        newServingsEdit->setFocus();
        return;
    }
    using pelmo::recipes::Scaling;
    // The text is trimmed as scaleRefusal trimmed it, so " 6 " scales to 6. Only NoIngredients
    // keeps the dialog open; Failed and Scaled both close it.
    if (pelmo::recipes::scaleRecipe(chest_.data(), chest_, text.trimmed().toDouble()) ==
        Scaling::NoIngredients) {
        newServingsEdit->setFocus();
        return;
    }
    accept();
}

namespace pelmo::recipes {

std::optional<QString> scaleRefusal(const QString& servingsText) {
    const QString text = servingsText.trimmed();
    // A lone decimal point gets its own message before the number is parsed.
    if (text == QLatin1String("."))
        return QStringLiteral("You must enter more than just a decimal point. Try again.");
    bool ok = false;
    const double servings = text.toDouble(&ok);
    if (!ok) return QStringLiteral("You must enter a valid number to scale by. IE. 1.5, 2, 6 etc");
    // Written as !(servings > 0), so 0, negatives and NaN are all refused.
    if (!(servings > 0))
        return QStringLiteral("Are you trying to create negative calories? \rIf only you could... Please enter a "
                              "number greater than zero.");
    return std::nullopt;
}

Scaling scaleRecipe(DataModule& data, RecipeChestWindow& chest, double newServings) {
    const std::optional<double> oldServings = currentServings(data);
    // Returns Failed without a message when there are no current servings or the new count is not
    // positive.
    if (!oldServings || !(newServings > 0)) return Scaling::Failed;
    db::Table& header = data.Recipe;
    db::Table& det = data.RecipeDet;
    // This tests the whole ingredients table, not the grid's selection.
    if (det.isEmpty()) {
        Dialogs::instance().information(NoIngredients);
        return Scaling::NoIngredients;
    }
    std::optional<QString> failure;
    {
        // The totals run once, after the scaled rows are stored or rolled back.
        pelmo::events::RecipeTotalsHold totals(data);
        // The grid's updates stay paused until the block ends, after the commit or the failure.
        grid::UpdateGuard ingredientView(*chest.recipeDetView());
        // Every ingredient and the servings, or none of them: a recipe half scaled would no longer
        // match its own number of servings.
        db::Transaction scaling(data.connection);
        {
            // The controls guard covers only the row writes, and it ends before the header is
            // written.
            db::ControlsGuard still(det);
            failure = writeScaledRows(det, scaledRows(det, newServings / *oldServings));
        }
        if (!failure) {
            try {
                // The header is refreshed, then edited, so the new Servings is written onto its
                // stored state. Any exception here becomes one fixed message.
                db::writeRow(header, [&] {
                    header.refresh();
                    header.edit();
                    header.setValue(col::Servings, newServings);
                });
            } catch (const std::exception&) {
                failure =
                    QStringLiteral("Could not update the recipe header record"); // said with the rollback
            }
        }
        // Commit runs only when every row and the header were written. Otherwise the transaction
        // ends uncommitted with the block.
        if (!failure) {
            try {
                scaling.commit();
            } catch (const db::Error& e) {
                failure = e.message();
            }
        }
    }
    // Runs after the block, so the totals hold and the grid guard have already ended.
    det.first();
    // An empty failure (from an abort) still returns Failed, but no message is shown.
    if (failure && !failure->isEmpty()) Dialogs::instance().error(*failure);
    return failure ? Scaling::Failed : Scaling::Scaled;
}

void scaleRecipe(RecipeChestWindow& chest) {
    chest.CheckState();
    grid::GridView* recipes = chest.recipeView();
    // This uses the grid's own multi-select flag instead of the chest's Multi-Select Rows.
    if (recipes->multiSelect() && recipes->selectedPositions().size() > 1) {
        Dialogs::instance().information(
            QStringLiteral("You can only scale one recipe at a time. \rYou have selected multiple recipes. \rSelect "
                           "only one recipe and try again.."));
        return;
    }
    if (!currentServings(chest.data())) {
        Dialogs::instance().information(QStringLiteral(
            "Before you can scale the recipe, you must enter the amount \rof servings. Click on the Recipes tab, then "
            "right-scroll the grid \runtil you find the \"Servings\" field. Enter the number of servings in \ryour "
            "new recipe and then try this function again."));
        return;
    }
    // The dialog lives on the stack and runs modally, with the chest as its parent.
    ScaleRecipeDialog dialog(chest, &chest);
    pelmo::ui::execAbove(dialog, &chest);
}

} // namespace pelmo::recipes
