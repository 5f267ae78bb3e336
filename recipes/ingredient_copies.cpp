/*
 * Copies and pastes ingredient rows in the recipe chest. Rows in the meal grid's copy buffer are
 * pasted into RecipeDet, and selected RecipeDet rows are copied into the chest's ingredient
 * buffer, then pasted into whichever recipe is current, with that recipe's Key as their MasterKey.
 * copyByName moves values by field name, and pasteRow runs each insert and post through
 * writeRowOrSay, so a failure is reported and stops a multi-row paste. The two paste paths hold
 * the recipe totals for the whole run. connectIngredientCopies binds the three commands to the
 * chest.
 */
#include "recipes/ingredient_copies.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"
#include "recipes/chest_hold.h"
#include "recipes/recipe_chest.h"
#include "recipes/select_recipe.h"
#include "schema/columns.h"

#include <optional>

using pelmo::ui::Dialogs;
namespace col = pelmo::col;

namespace pelmo::recipes {

namespace {

const QString PasteFailed = QStringLiteral("ERROR Could not paste the food record. ");

// Copies the source's current row, from the column at `from` on, into the row `target` is editing,
// each non-null value into the target's column of the same name; columns the target lacks and
// `skipped` stay out.
void copyByName(const db::DataSet& source, db::DataSet& target, int from, const QString& skipped = {}) {
    // `from` is an index into the source's fields; from 3, fields 0 to 2 are never copied.
    for (int i = from; i < source.fieldCount(); ++i) {
        const db::Field& field = source.field(i);
        // Null values are skipped, so the target keeps whatever that field held after insert. The
        // name check against `skipped` ignores letter case.
        if (field.isNull() || field.name().compare(skipped, Qt::CaseInsensitive) == 0) continue;
        if (db::Field* into = target.findField(field.name())) into->setValue(field.value());
    }
}

// Inserts one ingredient row from the source's current row (`fill` writes it) and posts it; a failed
// post is cancelled and said. False when it failed.
template <class Fill> bool pasteRow(db::Table& det, Fill fill) {
    // The insert and the fill run inside writeRowOrSay, which reports a failure with PasteFailed.
    return ui::writeRowOrSay(det,
                             [&] {
                                 det.insert();
                                 fill(det);
                             },
                             {PasteFailed}) == db::RowOutcome::Written;
}

} // namespace

void pasteFromMealCopy(RecipeChestWindow& chest) {
    // Refused with a message when the meal copy buffer is not full.
    if (!chest.data().copyBuffer.full()) {
        Dialogs::instance().information(QStringLiteral(
            "This Paste command will paste what was copied from the meal grid.\rHowever, there is nothing in "
            "the copy buffer. Go to the meals grid\r and copy a food, meal or whole day first. Then you can "
            "paste it in here."));
        return;
    }
    chest.CheckState();
    // hasRecipeToAddTo decides alone; this function adds no message of its own when it returns
    // false.
    if (!hasRecipeToAddTo(chest.data())) return;
    memdata::MemTable& buffer = chest.data().copyBuffer.rows();
    if (!buffer.active() || buffer.isEmpty()) return;
    // Copying starts at the buffer's Source column, so columns before it stay out. Without a
    // Source column, every column is copied from index 0.
    const db::Field* source = buffer.findField(col::Source);
    const int from = source ? source->index() : 0;
    // Released in this order: the totals run once, as the last, over the tables released.
    events::RecipeTotalsHold totals(chest.data());
    ui::BusyCursor cursor;
    // Declared after the totals hold, so these guards are released before it.
    ChestHold hold(chest);
    db::Table& det = chest.data().RecipeDet;
    const auto copyRow = [&](db::DataSet& row) { copyByName(buffer, row, from); };
    buffer.first();
    // A single food pastes only the buffer's first row. Any other kind pastes row after row until
    // the end or the first failed paste.
    if (chest.data().copyBuffer.kind() == mealday::CopyBuffer::Kind::Food) {
        pasteRow(det, copyRow);
    } else {
        // The buffer's controls stay off while its cursor walks the rows.
        db::ControlsGuard bufferControls(buffer);
        for (; !buffer.eof(); buffer.next())
            if (!pasteRow(det, copyRow)) break;
    }
}

void copySelectedIngredients(RecipeChestWindow& chest) {
    grid::GridView& view = *chest.recipeDetView();
    // Grid positions; each is read below as a row index into RecipeDet.
    const std::vector<int> selected = view.selectedPositions();
    if (selected.empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There are no rows selected. You must select at least one row to copy.\rTo select one row, click "
            "on it. To select multiple consecutive rows, use SHIFT-CLICK\rTo select multiple non-consecutive "
            "rows, use CTRL-CLICK.. "));
        return;
    }
    memdata::MemTable& buffer = chest.ingredientBuffer();
    db::Table& det = chest.data().RecipeDet;
    {
        ui::BusyCursor cursor;
        grid::UpdateGuard frozen(view);
        db::ControlsGuard controls(det);
        // Keys are collected from the positions before the copy starts, because locate moves det's
        // cursor. For example, selecting rows 2 and 5 yields their two Key values, and each is
        // then located in turn.
        const int keyIndex = det.fieldByName(col::Key).index();
        std::vector<QVariant> keys;
        for (int position : selected)
            keys.push_back(det.valueAt(position, keyIndex));
        // The buffer is rebuilt with det's structure, so any earlier copy is dropped.
        buffer.close();
        buffer.copyStructure(det);
        buffer.open();
        for (const QVariant& key : keys) {
            // A key that can no longer be found is skipped.
            if (!det.locate(col::Key, key)) continue;
            const db::RowOutcome copied = ui::writeRowOrSay(
                buffer,
                [&] {
                    buffer.insert();
                    copyByName(det, buffer, 0);
                },
                {QStringLiteral("Could not save the selected row to the dxMemIngred table. Exiting now")});
            // A failed write returns at once: rows already written stay in the buffer, and
            // IngredientBufferFull keeps its old value.
            if (copied != db::RowOutcome::Written) return;
        }
        buffer.first();
    }
    // Set once every selected row has been written, after the guards are released.
    chest.IngredientBufferFull = 1;
}

void pasteCopiedIngredients(RecipeChestWindow& chest) {
    // The buffer must be active. An active but empty buffer pastes nothing, since the loop stops
    // at eof at once.
    if (!hasRecipeToAddTo(chest.data())) return;
    memdata::MemTable& buffer = chest.ingredientBuffer();
    if (!buffer.active()) return;
    // The current recipe's Key, read once, before the loop can move anything.
    const QVariant master = chest.data().Recipe.fieldByName(col::Key).value();
    // The totals run once at the end; each row would give the same result.
    events::RecipeTotalsHold totals(chest.data());
    ui::BusyCursor cursor;
    grid::UpdateGuard frozen(*chest.recipeDetView());
    db::ControlsGuard bufferControls(buffer);
    db::ControlsGuard controls(chest.data().RecipeDet);
    for (buffer.first(); !buffer.eof(); buffer.next()) {
        const bool pasted = pasteRow(chest.data().RecipeDet, [&](db::DataSet& row) {
            // The buffer's RecIdName column is left out. MasterKey is then set after the copy, so
            // it overrides any MasterKey the buffer carried and ties each row to the current
            // recipe.
            copyByName(buffer, row, 0, memdata::MemTable::RecIdName);
            row.setValue(col::MasterKey, master);
        });
        if (!pasted) break;
    }
}

void connectIngredientCopies(RecipeChestWindow& chest) {
    // Each command calls its function on the same chest captured by reference.
    chest.connectCommand(QStringLiteral("PastefromMealCopy1"), [&chest] { pasteFromMealCopy(chest); });
    chest.connectCommand(QStringLiteral("CopySelectedIndgredients1"),
                         [&chest] { copySelectedIngredients(chest); });
    chest.connectCommand(QStringLiteral("PasteFromSelectedIngredients1"),
                         [&chest] { pasteCopiedIngredients(chest); });
}

} // namespace pelmo::recipes
