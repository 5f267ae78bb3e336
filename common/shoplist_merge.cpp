/*
 * Adds foods to a shopping list table, either by growing the row that already holds the same list
 * and food or by inserting a new row. Growing scales the row's amount by (old grams + added grams)
 * / old grams and raises its grams, so a row without grams is refused. addToShoppingList performs
 * one addition. MergePass batches many: it reads one list's rows into a map keyed by food, sums
 * the added grams per food, and writes each food once in finish.
 */
#include "common/shoplist_merge.h"
#include "platform/ui/formats.h"

#include "platform/db/table.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <utility>

namespace pelmo::shoplist {

namespace {

// Reads the row the table stands on after the write, for the caller's message.
void readRow(const db::Table& shopList, Result& result) {
    result.amount = shopList.value(col::Amount);
    result.unit = shopList.fieldByName(col::Unit).asString();
}

Result merge(db::Table& shopList, const Addition& addition, bool sayRefusal) {
    Result result;
    const db::Field& grams = shopList.fieldByName(col::Grams);
    const double g = addition.grams.value_or(0.0);
    // Null and zero grams are handled alike, because the old grams become the divisor below.
    if (grams.isNull() || grams.asFloat() == 0) {
        // Its amount cannot be scaled by gram weights it does not have.
        if (sayRefusal)
            ui::Dialogs::instance().information(
                QStringLiteral("The shopping list already holds ") + addition.food +
                QStringLiteral(" without a gram weight (Grams), so this amount cannot be added to it.\rNothing "
                               "added."));
        // A refused result still reads the row, so the caller can show what the list already
        // holds.
        result.outcome = Result::Outcome::Refused;
        readRow(shopList, result);
        return result;
    }
    const double old = grams.asFloat();
    const db::RowOutcome merged = ui::writeRowOrSay(
        shopList,
        [&] {
            shopList.edit();
            db::Field& amount = shopList.fieldByName(col::Amount);
            // For example, old 200 g with an amount of 2, adding 100 g, gives 2 × 300 / 200 = 3. A
            // null amount stays null.
            if (!amount.isNull()) amount.setValue(amount.asFloat() * (old + g) / old);
            // With no grams in the addition, g is 0: the amount is multiplied by 1 and Grams is
            // left alone.
            if (addition.grams) shopList.setValue(col::Grams, old + g);
        },
        {QStringLiteral("There was a problem posting the change to the shopping list. Cancelled")});
    // On failure the result carries no amount or unit.
    if (merged != db::RowOutcome::Written) {
        result.outcome = Result::Outcome::MergeFailed;
        return result;
    }
    result.outcome = Result::Outcome::Merged;
    readRow(shopList, result);
    return result;
}

Result insert(db::Table& shopList, const Addition& addition) {
    Result result;
    try {
        db::writeRow(shopList, [&] {
            shopList.first();
            shopList.insert();
            // The insert event may have named the list the Shopping List window shows; this add names its
            // own.
            shopList.setValue(col::Person, addition.list);
            shopList.setValue(col::Food, addition.food);
            shopList.setValue(col::Unit, addition.unit);
            shopList.setValue(col::Amount, addition.amount);
            // Optional fields the addition lacks are left as the insert made them.
            if (addition.grams) shopList.setValue(col::Grams, *addition.grams);
            if (addition.personKey) shopList.setValue(col::PersonKey, *addition.personKey);
        });
    } catch (const db::Error& e) {
        // The table's post-error event has said so; the caller keeps the reason.
        result.error = e.message();
        return result;
    }
    result.outcome = Result::Outcome::Added;
    readRow(shopList, result);
    return result;
}

// The rule itself, over the rows ShopList shows.
Result mergeOrInsert(db::Table& shopList, const Addition& addition, bool sayRefusal) {
    // Finds the row of this list and food by a locate over both fields, named together with ';'
    // between them.
    if (shopList.locate(QString(col::Person) + u';' + col::Food, {addition.list, addition.food}))
        return merge(shopList, addition, sayRefusal);
    return insert(shopList, addition);
}

} // namespace

Result addToShoppingList(db::Table& shopList, const Addition& addition, bool refresh) {
    // The refresh is optional; any pending range is cancelled before the search, and the guard
    // lasts until the call returns.
    if (refresh) shopList.refresh();
    shopList.cancelRange();
    db::ControlsGuard still(shopList);
    // A single addition shows its refusal; MergePass passes false and collects refusals instead.
    return mergeOrInsert(shopList, addition, true);
}

// still_ holds the table's controls guard for as long as the pass exists.
MergePass::MergePass(db::Table& shopList) : shopList_(shopList), still_(shopList) {}

void MergePass::readList(const QString& list) {
    list_ = list;
    // The map is cleared before the scan, so several is set only by duplicate rows within this
    // list.
    rows_.clear();
    const db::Field& person = shopList_.fieldByName(col::Person);
    const db::Field& food = shopList_.fieldByName(col::Food);
    const db::Field& grams = shopList_.fieldByName(col::Grams);
    for (shopList_.first(); !shopList_.eof(); shopList_.next()) {
        if (person.asString() != list) continue;
        const QString name = food.asString();
        Row& row = rows_[name];
        // A food of several rows is left to the rule's search, which knows which comes first.
        row.several = row.stored != db::DataSet::NoBookmark;
        row.stored = shopList_.bookmark();
        row.grows = !grams.isNull() && grams.asFloat() != 0;
    }
}

void MergePass::add(const Addition& addition) {
    // Switching lists first writes out everything pending for the previous list; on the first call
    // finish has nothing to write.
    if (!list_ || *list_ != addition.list) {
        finish();
        readList(addition.list);
    }
    auto row = rows_.find(addition.food);
    if (row == rows_.end()) {
        // A new row, written at the end with what the later items add to it.
        Row added;
        added.pending = true;
        added.added = addition;
        added.grows = addition.grams && *addition.grams != 0;
        rows_.insert(addition.food, added);
        order_ << addition.food;
        return;
    }
    // A food with several rows is written at once through the full rule rather than batched.
    if (row->several) {
        if (mergeOrInsert(shopList_, addition, false).outcome == Result::Outcome::Refused)
            refused_ << addition.food;
        return;
    }
    if (!row->grows) {
        refused_ << addition.food;
        return;
    }
    // A food is queued only once, at its first growing addition.
    if (!row->pending) {
        row->pending = true;
        order_ << addition.food;
    }
    row->gramsAdded += addition.grams.value_or(0.0);
}

void MergePass::finish() {
    // Growing a row item by item multiplies its amount by (G + g1) / G, then (G + g1 + g2) / (G + g1),
    // and so on: by (G + all the grams added) / G, which is what one merge of the sum does.
    for (const QString& food : std::exchange(order_, {})) {
        // Every queued food has a map entry, because add queues only foods it has put into or
        // found in the map.
        const Row& row = rows_[food];
        if (row.stored == db::DataSet::NoBookmark) {
            Addition added = row.added;
            // For example, 1 unit added at 100 g plus 50 g from later additions gives 1 × 150 /
            // 100 = 1.5 units and 150 g. gramsAdded is non-zero only when added.grams is set and
            // non-zero.
            if (row.gramsAdded != 0) {
                if (added.amount.isValid())
                    added.amount = added.amount.toDouble() * (*added.grams + row.gramsAdded) / *added.grams;
                added.grams = *added.grams + row.gramsAdded;
            }
            // The result of the insert is not used here.
            insert(shopList_, added);
            continue;
        }
        if (!shopList_.gotoBookmark(row.stored)) continue; // gone meanwhile
        Addition grown;
        grown.list = *list_;
        grown.food = food;
        // One merge with the summed grams stands for all the batched additions of this food, and
        // any refusal stays silent.
        grown.grams = row.gramsAdded;
        merge(shopList_, grown, false);
    }
    // The pass ends with no current list, so the next add reads the table again.
    rows_.clear();
    list_.reset();
}

QString MergePass::refusedMessage() const {
    if (refused_.isEmpty()) return {};
    QStringList foods = refused_;
    // A food refused several times is named once, in the order of its first refusal.
    foods.removeDuplicates();
    return QStringLiteral("These foods could not be added, because their rows in the shopping list have no "
                          "gram weight (Grams) to grow by:\r") +
           foods.join(QLatin1Char('\r'));
}

QString addedWhere(const QString& list, bool combined, const Result& result) {
    const bool merged = result.outcome == Result::Outcome::Merged;
    // A merged result's place ends with a period; an added one's does not.
    if (combined)
        return merged ? QStringLiteral("the Combined List's Shopping List.")
                      : QStringLiteral("the Combined List Shopping List");
    return list + (merged ? QStringLiteral("'s Shopping List.") : QStringLiteral("'s Shopping List"));
}

QString addedMessage(const QString& food, const QString& where, const Result& result) {
    return food + QStringLiteral(" has been added to ") + QLatin1Char('\r') + where + QLatin1Char('\r') +
           QStringLiteral("You now have ") +
           ui::Formats::number(result.amount.toDouble(), QStringLiteral("#.##")) + QLatin1Char(' ') +
           result.unit;
}

} // namespace pelmo::shoplist
