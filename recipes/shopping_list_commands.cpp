/*
 * Fills a shopping list from meals and from the recipes named on its rows. addMealItems checks the
 * list choice, the user's word and the date range, then reads each chosen person's meals and hands
 * every food to one merge pass inside a transaction. retrieveIngredients takes the current list
 * row, finds the recipe its food names, optionally asks for servings to scale by, and adds each
 * ingredient, growing a row with the same list, food and unit or inserting a new one. During a
 * retrieval the recipe table is unfiltered and the controls of the list, ingredient and recipe
 * tables are held, until the block ends.
 */
#include "recipes/shopping_list_commands.h"

#include "common/shoplist_merge.h"
#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <vector>

namespace pelmo::recipes {

namespace {

using ui::Dialogs;

// A recipe's name is as long as its column.
constexpr int RecipeNameLength = 63;

// A null or missing value stays none rather than 0, so an empty amount or gram weight is kept
// empty.
std::optional<double> number(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    return value.toDouble();
}

// While a retrieval runs, the recipe table shows every recipe; its filter comes back at the end, and
// also when an error escapes.
class RecipeFilterOff {
public:
    // Only a table that was filtered is changed, and only such a table gets its filter back.
    explicit RecipeFilterOff(db::Table& recipes) : recipes_(recipes), was_(recipes.filtered()) {
        if (was_) recipes_.setFiltered(false);
    }
    ~RecipeFilterOff() {
        try {
            restore();
        } catch (...) {
            // The error that is leaving matters more.
        }
    }
    RecipeFilterOff(const RecipeFilterOff&) = delete;
    RecipeFilterOff& operator=(const RecipeFilterOff&) = delete;

    // Whether there was a filter to put back.
    bool restore() {
        if (!was_) return false;
        // was_ is cleared first, so a second call, and the destructor after an explicit restore,
        // does nothing; the filter message is said at most once.
        was_ = false;
        recipes_.setFiltered(true);
        return true;
    }

private:
    db::Table& recipes_;
    bool was_;
};

struct Ingredient {
    QString food, unit;
    std::optional<double> amount, grams;
};

// The recipe's ingredients in the ingredient table's order (food within the recipe).
std::vector<Ingredient> ingredientsOf(DataModule& data, const QVariant& recipeKey) {
    db::Query rows(data.connection);
    rows.setSql({QStringLiteral("select Food, Unit, Amount, Grams_g from recipedet"),
                 QStringLiteral("where MasterKey = :key order by Food, rowid")});
    rows.setParam(QStringLiteral("key"), recipeKey);
    std::vector<Ingredient> ingredients;
    rows.streamRows([&](const db::StoredRow& row) {
        ingredients.push_back({row.variant(0).toString(), row.variant(1).toString(), number(row.variant(2)),
                               number(row.variant(3))});
    });
    return ingredients;
}

// A sum where a missing value on one side counts as 0; none when both are missing.
std::optional<double> plus(const std::optional<double>& a, const std::optional<double>& b) {
    // E.g. a list amount of 2 plus a missing one gives 2, while two missing gram weights leave the
    // column empty rather than 0.
    if (!a && !b) return std::nullopt;
    return a.value_or(0) + b.value_or(0);
}

QVariant variant(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// The retrieval's own rule: the list's row with the same food and unit grows, else a new row.
void addIngredient(db::Table& shopList, const QString& list, const Ingredient& item, double factor) {
    // A missing value stays missing; otherwise it is multiplied, e.g. an amount of 2 at factor 1.5
    // becomes 3.
    const auto scaled = [factor](const std::optional<double>& value) {
        std::optional<double> times;
        if (value) times = *value * factor;
        return times;
    };
    const std::optional<double> amount = scaled(item.amount), grams = scaled(item.grams);
    // The row is found by list name, food and unit together; locate's field string joins the three
    // column names with semicolons.
    if (shopList.locate(QString(col::Person) + u';' + col::Food + u';' + col::Unit, {list, item.food, item.unit})) {
        shopList.edit();
        shopList.setValue(col::Amount, variant(plus(number(shopList.value(col::Amount)), amount)));
        shopList.setValue(col::Grams, variant(plus(number(shopList.value(col::Grams)), grams)));
    } else {
        shopList.insert();
        shopList.setValue(col::Person, list);
        shopList.setValue(col::Food, item.food);
        shopList.setValue(col::Amount, variant(amount));
        shopList.setValue(col::Unit, item.unit);
        shopList.setValue(col::Grams, variant(grams));
    }
    // Only a failed post goes on with the next ingredient: the table's post-error event has cancelled
    // the row and said so. Anything else ends the pass with its own message.
    ui::writeRowOrSay(shopList, {}, {});
}

} // namespace

void addMealFoods(DataModule& data, shoplist::MergePass& pass, const QString& list, const QString& person,
                  const MealDays& days) {
    db::Query rows(data.connection);
    QStringList sql{QStringLiteral("select Food, Amount, Unit, Grams_g from meals where Person = :person")};
    // With a range both ends are inclusive; without one every meal of the person is read.
    if (days.ranged) sql << QStringLiteral("and Day >= :from and Day <= :to");
    // The meal table's own order: its index PDK_D_M_T_FOOD.
    sql << QStringLiteral("order by PerDayKey, Day, Meal, Time, Food");
    rows.setSql(sql);
    rows.setParam(QStringLiteral("person"), person);
    if (days.ranged) {
        rows.setParam(QStringLiteral("from"), days.from);
        rows.setParam(QStringLiteral("to"), days.to);
    }
    // Read first, then written: the list's table is written while no statement of meals is open.
    std::vector<shoplist::Addition> items;
    rows.streamRows([&](const db::StoredRow& row) {
        // The amount is passed as read, null or not, while the gram weight becomes a number or
        // none.
        items.push_back({list, row.variant(0).toString(), row.variant(1), row.variant(2).toString(),
                         number(row.variant(3))});
    });
    for (const shoplist::Addition& item : items)
        pass.add(item);
}

void addMealItems(DataModule& data, const QString& list, const QStringList& people, const MealDays& days) {
    Dialogs& dialogs = Dialogs::instance();
    // All Lists only views lists, so nothing is asked or written for it.
    if (list == AllLists) {
        dialogs.information(QStringLiteral(
            "The All Lists choice is a selection which lets you view all lists.\rYou can't actually add anything "
            "to that list. To add something to \ra shopping list, pick a person or the Combined List from the "
            "\r\"Select person or list\" Drop-Down-List."));
        return;
    }
    if (!dialogs.yesNo(QStringLiteral("Do you want to add the meal items to ") + list +
                       QStringLiteral("'s shopping list?"))) {
        dialogs.information(QStringLiteral("Cancelled."));
        return;
    }
    // The range is checked only after the user has said yes; equal dates are allowed and give a
    // single day.
    if (days.ranged && days.to < days.from) {
        dialogs.information(QStringLiteral(
            "The \"From\" date is later than the \"To\" date.\rTo specify a valid range, the \"From\" date "
            "should be \rearlier than the \"To\" date. Set a new date range \rand try again."));
        return;
    }
    QString refused;
    {
        ui::BusyCursor hourglass;
        // This check runs under the hourglass but before any transaction or pass exists, so an
        // empty table ends with only the message.
        if (data.PersonDay.isEmpty()) {
            dialogs.information(
                QStringLiteral("There are no days from which to draw a shopping list from. \rPlease enter some "
                               "meals in a day for this person and try again"));
            return;
        }
        // The transaction is opened before the pass, and pass.finish runs before the commit, so
        // all additions commit together.
        db::Transaction transaction(data.connection);
        shoplist::MergePass pass(data.ShopList);
        if (list == shoplist::CombinedList) {
            // For the Combined List every person's meals go under the one list name, so the merge
            // pass sees them all as that list's.
            for (const QString& person : people)
                addMealFoods(data, pass, list, person, days);
        } else {
            addMealFoods(data, pass, list, list, days);
        }
        pass.finish();
        transaction.commit();
        // The refusals are read inside the block but shown after the hourglass ends, followed by
        // Done! in every case that got this far.
        refused = pass.refusedMessage();
    }
    data.ShopList.first();
    if (!refused.isEmpty()) dialogs.information(refused);
    dialogs.information(QStringLiteral("Done!"));
}

std::optional<QString> recipeOfListRow(const QString& food) {
    // A case-insensitive prefix: the first seven characters must read recipe:; the name starts at
    // index 8, one character later, and is cut at RecipeNameLength. E.g. Recipe: Borscht gives
    // Borscht.
    if (!food.left(7).toLower().startsWith(QLatin1String("recipe:"))) return std::nullopt;
    return food.mid(8, RecipeNameLength);
}

void retrieveIngredients(DataModule& data, const QString& list, const AskServings& askServings) {
    Dialogs& dialogs = Dialogs::instance();
    db::Table& shopList = data.ShopList;
    db::Table& recipes = data.Recipe;
    const std::optional<QString> recipe = recipeOfListRow(shopList.fieldByName(col::Food).asString());
    if (!recipe) return;
    const QString& name = *recipe;
    // An empty askServings means an unscaled retrieval at factor 1 behind a yes/no question; a
    // given one replaces that question with the servings dialog.
    const bool scaled = bool(askServings);
    if (!scaled && !dialogs.yesNo(QStringLiteral("Do you want to retrieve all the ingredients for ") + name +
                                  QLatin1Char('?'))) {
        dialogs.information(QStringLiteral("Cancelled.."));
        return;
    }
    // The list row's amount is read before anything moves the list; it is the servings dialog's
    // preset.
    const double listAmount = shopList.fieldByName(col::Amount).asFloat();

    std::optional<double> servingsAdded;
    {
        // The three tables' controls are held until the block ends, as the locate and the writes
        // below move the recipe table and the list.
        db::ControlsGuard listStill(shopList), ingredientsStill(data.RecipeDet), recipesStill(recipes);
        RecipeFilterOff unfiltered(recipes);
        const auto cleanUp = [&] {
            if (unfiltered.restore()) dialogs.information(QStringLiteral("Filter has been applied to the recipe table."));
            recipes.first();
            shopList.first();
        };
        // The search starts from the first recipe of the now unfiltered table.
        recipes.first();
        if (!recipes.locate(col::Recipe_Name, name, db::LocateOption::CaseInsensitive)) {
            dialogs.information(QStringLiteral("Could not locate ") + name +
                                QStringLiteral(" in the recipe database. ") + QStringLiteral(" Perhaps it was deleted?"));
            cleanUp();
            return;
        }
        // locate ignores case, so a recipe whose name differs only in case is found and then
        // refused by this exact comparison.
        if (recipes.fieldByName(col::Recipe_Name).asString() != name) {
            dialogs.information(QStringLiteral("There is no recipe called ") + name +
                                QStringLiteral(" in the Recipe Chest"));
            cleanUp();
            return;
        }
        double factor = 1;
        if (scaled) {
            const db::Field& servings = recipes.fieldByName(col::Servings);
            // Null or 0 servings cannot be divided by, so scaling stops before the servings dialog
            // is shown.
            if (servings.isNull() || servings.asFloat() == 0) {
                // A number of servings to scale from is what scaling a recipe asks for first.
                dialogs.information(QStringLiteral(
                    "There is no number of servings entered in this recipe.\rIn order to scale this recipe, you "
                    "must first enter \rthe number of servings in the top grid."));
                cleanUp();
                return;
            }
            servingsAdded = askServings(name, servings.asFloat(), listAmount);
            if (!servingsAdded) {
                cleanUp();
                return;
            }
            // E.g. a recipe of 4 servings with 6 chosen gives factor 1.5, by which every amount
            // and gram weight is multiplied.
            factor = *servingsAdded / servings.asFloat();
        }
        // The ingredients are read by the recipe's key before the transaction opens and the writes
        // start.
        const std::vector<Ingredient> items = ingredientsOf(data, recipes.fieldByName(col::Key).value());
        db::Transaction transaction(data.connection);
        // All ingredients are written under one transaction, committed only after the loop ends.
        for (const Ingredient& item : items)
            addIngredient(shopList, list, item, factor);
        transaction.commit();
        // cleanUp runs on every return inside the block; when an error escapes instead, only the
        // filter comes back, silently, through RecipeFilterOff's destructor.
        cleanUp();
    }
    // A scaled retrieval reports the servings chosen, formatted with two decimals.
    if (scaled)
        dialogs.information(ui::Formats::number(*servingsAdded, QStringLiteral("#.00")) +
                            QStringLiteral(" servings of ingredients from ") + name +
                            QStringLiteral(" have been added to ") + list + QStringLiteral("'s shopping List."));
    else
        dialogs.information(QStringLiteral("All ingredients from ") + name + QStringLiteral(" have been added to ") +
                            list + QStringLiteral("'s shopping List."));
}

} // namespace pelmo::recipes
