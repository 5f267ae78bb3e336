/*
 * Puts a recipe's ingredients onto a shopping list. itemOf turns the current ingredient row into
 * an addition aimed at either the combined list or the current person's list. addAllIngredients
 * asks first, runs every ingredient through one merge pass on the shopping table narrowed to the
 * target list, and reports how many went in. addCurrentIngredient posts one ingredient without
 * asking. connectRecipeToShoppingList maps six command names onto these two; only the first two
 * commands run CheckState, and only the first checks the selection.
 */
#include "recipes/recipe_to_shopping_list.h"

#include "common/shoplist_merge.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "recipes/recipe_chest.h"
#include "recipes/recipe_to_meal.h"
#include "schema/columns.h"

namespace pelmo::recipes {

namespace {

using ui::Dialogs;

// The person's list is named by the Person field of the people table's current row.
QString personList(DataModule& data) {
    return data.PersonDB.fieldByName(col::Person).asString();
}

// The ingredient's item for the list: the whole recipe's amount, its gram weight when it has one.
shoplist::Addition itemOf(DataModule& data, ShoppingList list) {
    const db::DataSet& ingredient = data.RecipeDet;
    shoplist::Addition item;
    // Combined items carry no person key. Person items carry the current person's Key beside the
    // list name.
    if (list == ShoppingList::Combined) {
        item.list = shoplist::CombinedList;
    } else {
        item.list = personList(data);
        item.personKey = data.PersonDB.value(col::Key);
    }
    item.food = ingredient.fieldByName(col::Food).asString();
    // Amount is passed as the field's raw value, not converted to text or a number.
    item.amount = ingredient.value(col::Amount);
    item.unit = ingredient.fieldByName(col::Unit).asString();
    const db::Field& grams = ingredient.fieldByName(col::Grams_g);
    // A null gram weight leaves item.grams unset rather than 0.
    if (!grams.isNull()) item.grams = grams.asFloat();
    return item;
}

} // namespace

int addAllIngredients(DataModule& data, ShoppingList list) {
    const bool combined = list == ShoppingList::Combined;
    const QString name = combined ? shoplist::CombinedList : personList(data);
    const QString recipe = data.Recipe.fieldByName(col::Recipe_Name).asString();
    const QString question =
        QStringLiteral("Do you want to add all the ingredients for \r") + recipe + QStringLiteral(" to ") +
        QLatin1Char('\r') +
        (combined ? QStringLiteral("the \"Combined List\" shopping list?") : name + QStringLiteral("'s shopping list?"));
    // Answering No shows "Cancelled.." and returns 0 before any table is touched.
    if (!Dialogs::instance().yesNo(question)) {
        Dialogs::instance().information(QStringLiteral("Cancelled.."));
        return 0;
    }

    db::Table& ingredients = data.RecipeDet;
    db::Table& shopList = data.ShopList;
    int added = 0, items = 0;
    QString refused;
    {
        // The inner block bounds the guard and the merge pass, so both end before any message is
        // shown.
        const db::ControlsGuard still(ingredients);
        // The old range is dropped and the shopping table narrowed to the target list's name
        // before the pass is built on it.
        shopList.cancelRange();
        shopList.setRange({name});
        shoplist::MergePass pass(shopList);
        for (ingredients.first(); !ingredients.eof(); ingredients.next()) {
            // items counts every ingredient walked, refused ones included.
            ++items;
            pass.add(itemOf(data, list));
        }
        pass.finish();
        // For example, 7 ingredients with 2 refused give added = 5 and the message "5 of 7
        // ingredients".
        added = items - int(pass.refused().size());
        refused = pass.refusedMessage();
        // After the walk, both tables are put back on their first row.
        ingredients.first();
        shopList.first();
    }
    const QString where = combined ? QStringLiteral(" the \"Combined List\" shopping List.")
                                   : name + QStringLiteral("'s shopping List.");
    // A recipe with no ingredients gives 0 == 0, so it gets the "All ingredients" message.
    if (added == items) {
        Dialogs::instance().information(QStringLiteral("All ingredients from ") + recipe +
                                        QStringLiteral(" have been added to ") + where);
    } else {
        QString text = QString::number(added) + QStringLiteral(" of ") + QString::number(items) +
                       QStringLiteral(" ingredients from ") + recipe + QStringLiteral(" have been added to ") +
                       where;
        // The refusal reasons go on a new line, only when the pass produced any.
        if (!refused.isEmpty()) text += QLatin1Char('\r') + refused;
        Dialogs::instance().information(text);
    }
    return added;
}

bool addCurrentIngredient(DataModule& data, ShoppingList list) {
    const bool combined = list == ShoppingList::Combined;
    const shoplist::Addition item = itemOf(data, list);
    db::Table& shopList = data.ShopList;
    const shoplist::Result result = shoplist::addToShoppingList(shopList, item, false);
    // Whichever list was the target, the table is ranged back on the current person's list
    // afterwards.
    shopList.setRange({personList(data)});
    using Outcome = shoplist::Result::Outcome;
    // AddFailed is the only outcome reported as an error. Any other outcome that was not posted
    // returns false without a message.
    if (result.outcome == Outcome::AddFailed) {
        Dialogs::instance().error(combined
                                      ? QStringLiteral("Error: could not post single item to combined shopping list")
                                      : QStringLiteral("Could not post single item from recipe to shopping list"));
        return false;
    }
    if (!result.posted()) return false;
    Dialogs::instance().information(
        shoplist::addedMessage(item.food, shoplist::addedWhere(item.list, combined, result), result));
    return true;
}

void connectRecipeToShoppingList(RecipeChestWindow& chest) {
    DataModule& data = chest.data();
    // This command refuses several selected recipes (only while multi-select is on) before
    // CheckState runs.
    chest.connectCommand(QStringLiteral("Addallitemstothecurrentpersonsshoppinglist1"), [&chest, &data] {
        if (chest.multiSelectRows() && chest.recipeView()->selectedPositions().size() > 1) {
            Dialogs::instance().information(MultipleRecipes);
            return;
        }
        chest.CheckState();
        addAllIngredients(data, ShoppingList::CurrentPerson);
    });
    chest.connectCommand(QStringLiteral("test1"), [&chest, &data] {
        chest.CheckState();
        addAllIngredients(data, ShoppingList::Combined);
    });
    // Runs addAllIngredients directly, without the selection check or CheckState.
    chest.connectCommand(QStringLiteral("Addthisitemtothecurrentpersonsshoppinglist1"),
                         [&data] { addAllIngredients(data, ShoppingList::CurrentPerson); });
    chest.connectCommand(QStringLiteral("AddallitemstotheCombinedShoppingList1"),
                         [&data] { addAllIngredients(data, ShoppingList::Combined); });
    chest.connectCommand(QStringLiteral("Addsingleitemtocurrentpersonsshoppinglist1"),
                         [&data] { addCurrentIngredient(data, ShoppingList::CurrentPerson); });
    chest.connectCommand(QStringLiteral("AddsingleitemtoCombinedListshoppinglist1"),
                         [&data] { addCurrentIngredient(data, ShoppingList::Combined); });
}

} // namespace pelmo::recipes
