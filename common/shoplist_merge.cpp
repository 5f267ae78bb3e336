#include "common/shoplist_merge.h"
#include "platform/ui/formats.h"

#include "platform/db/table.h"
#include "platform/ui/dialogs.h"

namespace pelmo::shoplist {

namespace {

const QString Person = QStringLiteral("Person");
const QString Food = QStringLiteral("Food");
const QString Amount = QStringLiteral("Amount");
const QString Unit = QStringLiteral("Unit");
const QString Grams = QStringLiteral("Grams");

void readRow(const db::Table& shopList, Result& result) {
    result.amount = shopList.value(Amount);
    result.unit = shopList.fieldByName(Unit).asString();
}

Result merge(db::Table& shopList, const Addition& addition) {
    Result result;
    const db::Field& grams = shopList.fieldByName(Grams);
    const double g = addition.grams.value_or(0.0);
    if (grams.isNull() || grams.asFloat() == 0) {
        // Its amount cannot be scaled by gram weights it does not have.
        ui::Dialogs::instance().information(
            QStringLiteral("The shopping list already holds ") + addition.food +
            QStringLiteral(" without a gram weight (Grams), so this amount cannot be added to it.\rNothing "
                           "added."));
        result.outcome = Result::Outcome::Refused;
        readRow(shopList, result);
        return result;
    }
    const double old = grams.asFloat();
    try {
        shopList.edit();
        db::Field& amount = shopList.fieldByName(Amount);
        if (!amount.isNull()) amount.setValue(amount.asFloat() * (old + g) / old);
        if (addition.grams) shopList.setValue(Grams, old + g);
        shopList.post();
    } catch (const db::Error&) {
        if (shopList.editing()) shopList.cancel();
        ui::Dialogs::instance().error(
            QStringLiteral("There was a problem posting the change to the shopping list. Cancelled"));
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
        shopList.first();
        shopList.insert();
        // The insert event may have named the list the Shopping List window shows; this add names its
        // own.
        shopList.setValue(Person, addition.list);
        shopList.setValue(Food, addition.food);
        shopList.setValue(Unit, addition.unit);
        shopList.setValue(Amount, addition.amount);
        if (addition.grams) shopList.setValue(Grams, *addition.grams);
        shopList.post();
    } catch (const db::Error& e) {
        // The table's post-error event has cancelled the row and said so.
        if (shopList.editing()) shopList.cancel();
        result.error = e.message();
        return result;
    }
    result.outcome = Result::Outcome::Added;
    readRow(shopList, result);
    return result;
}

} // namespace

Result addToShoppingList(db::Table& shopList, const Addition& addition, bool refresh) {
    if (refresh) shopList.refresh();
    shopList.cancelRange();
    db::ControlsGuard still(shopList);
    if (shopList.locate(Person + u';' + Food, {addition.list, addition.food}))
        return merge(shopList, addition);
    return insert(shopList, addition);
}

QString addedMessage(const QString& food, const QString& where, const Result& result) {
    return food + QStringLiteral(" has been added to ") + QLatin1Char('\r') + where + QLatin1Char('\r') +
           QStringLiteral("You now have ") +
           ui::Formats::number(result.amount.toDouble(), QStringLiteral("#.##")) + QLatin1Char(' ') +
           result.unit;
}

} // namespace pelmo::shoplist
