/*
 * Adds the current food row, scaled to the amount on its quick-recalculation panel, to a person's
 * favorites, to a shopping list, to the food database or to the search-and-replace row. Each add
 * first takes the amount / base amount ratio from ratio(), which stops the add when the ratio
 * cannot be made. It then writes one row through ui::writeRowOrSay, with a lambda that sets the
 * columns, and says the result. copyFoodColumns does the column walk for every add through
 * copyNutrients and the food table's layout. FavoritesHold puts the favorites table back the same
 * way on every return path.
 */
#include "common/add_food.h"

#include "common/favorite_duplicates.h"
#include "common/meal_day_window.h"
#include "common/pick_meal.h"
#include "common/shoplist_merge.h"
#include "datamodule/datamodule.h"
#include "datamodule/nutrient_rows.h"
#include "datamodule/window_hooks.h"
#include "nutrition/scaling.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"
#include "schema/nutrients.h"
#include "schema/schema.h"

namespace pelmo::common {

namespace {

using ui::Dialogs;

// The food table's columns in their order: the positions that copies report.
const std::vector<db::FieldDef>& foodColumns() {
    return schema::component(QStringLiteral("canusda")).fields;
}

// A food row's columns into another row at the ratio, by the food table's names and positions (the
// positions a failing column is said with): from the nutrient block on, nulls skipped, or (the
// replacement row) from the first column on, nulls written as nulls.
enum class Walk { Block, WholeRow };
void copyFoodColumns(const db::DataSet& source, db::DataSet& target, const nutrition::ScaledColumns& scaled,
                     double ratio, Walk walk = Walk::Block) {
    const bool whole = walk == Walk::WholeRow;
    // The food table's layout is passed whatever the target is, so a failing column is named by
    // its food-table position even when writing into favorites or dxSandR.
    copyNutrients(source, target,
                  {.scaled = scaled,
                   .factor = ratio,
                   .layout = &foodColumns(),
                   .from = whole ? 0 : -1,
                   .clearNulls = whole});
}

// The ratio every add scales by; none (after the message) for a base amount of 0, which would turn
// the stored values into infinities.
std::optional<double> ratio(const common::QuickRecalcPanel& panel, const QString& refusal) {
    // A panel showing 150 on a base amount of 100 gives 1.5, and every copied nutrient column is
    // multiplied by that.
    const auto r = nutrition::amountRatio(panel.amount(), panel.baseAmount());
    // The refusal is said only when no ratio comes back; the caller just returns false.
    if (!r) Dialogs::instance().information(refusal);
    return r;
}

// Favorites goes back to its first row with its controls enabled however the add ends.
class FavoritesHold {
public:
    // controls_ is constructed after favorites_ is bound, so the guard starts with the hold and,
    // as a later member, is destroyed last.
    explicit FavoritesHold(db::DataSet& favorites) : favorites_(favorites), controls_(favorites) {}
    ~FavoritesHold() {
        // Any insert left unposted by a refused or failed add is dropped before the move to the
        // first row.
        db::cancelQuietly(favorites_);
        try {
            favorites_.first();
        } catch (const db::Error&) {
            // Left where it stands: a hold's end must not throw.
        }
    }
    // The hold is not copyable, so the cancel, the move and the guard's release happen once.
    FavoritesHold(const FavoritesHold&) = delete;
    FavoritesHold& operator=(const FavoritesHold&) = delete;

private:
    db::DataSet& favorites_;
    db::ControlsGuard controls_; // released after the moves above
};

} // namespace

// Only a null value or exactly 0 is refused; any other value passes.
bool passesGramWeightTest(const db::DataSet& food) {
    const db::Field& grams = food.fieldByName(col::Grams_g);
    if (!grams.isNull() && grams.asFloat() != 0) return true;
    Dialogs::instance().error(GramWeightError);
    return false;
}

bool addToFavorites(DataModule& data, MealDayHost* mainWindow, const db::DataSet& food,
                    const common::QuickRecalcPanel& panel, const std::optional<QString>& chosenPerson) {
    // The ratio is checked first, so a zero base amount refuses before any person lookup or table
    // move.
    const auto r = ratio(panel, QStringLiteral("The amount cannot be zero. Nothing added to favorites"));
    if (!r) return false;

    db::Table& favorites = data.Favorites;
    // The hold is made before the early returns below, so each of them also leaves favorites on
    // its first row.
    FavoritesHold hold(favorites);
    QString person;
    // There are three cases: no choice means the people table's current person; an empty choice is
    // refused; anything else is the typed name.
    if (!chosenPerson) {
        person = data.PersonDB.fieldByName(col::Person).asString();
    } else if (chosenPerson->isEmpty()) {
        Dialogs::instance().information(QStringLiteral("There is no person picked for the selection."));
        return false;
    } else {
        person = *chosenPerson;
    }
    const QString name = food.fieldByName(col::Food).asString();
    // Units are stored in lower case, so that is how a favorite of this unit would read.
    if (pelmo::favorites::hasFavorite(data, person, name, lowerCaseLetters(panel.unit()), panel.amount())) {
        Dialogs::instance().information(
            person + QStringLiteral(" already has an entry which is the same ") + QLatin1Char('\r') +
            QStringLiteral("type of food, unit of food and amount as this one.") + QLatin1Char('\r') +
            QStringLiteral("No duplicates allowed. Try adding a different amount."));
        return false;
    }
    // The lookup ignores letter case and moves PersonDB's cursor onto the match, which the next
    // read of col::Person relies on.
    if (!data.PersonDB.locate(col::Person, person, db::LocateOption::CaseInsensitive)) {
        Dialogs::instance().information(QStringLiteral("Could not locate ") + person +
                                        QStringLiteral(" in the people database"));
        return false;
    }
    // The favorite carries the person's name as the people table spells it, so that the person's
    // favorites show it whatever letters were typed in the person box.
    person = data.PersonDB.fieldByName(col::Person).asString();
    // The main window is switched only after the person is found, and to the spelling the people
    // table holds.
    if (mainWindow) mainWindow->PickPerson(person);

    const ui::RowFailure failure{
        QStringLiteral("ERROR Could not add the food to the favorites table. Perhaps "
                       "that food is already in that favorites table...")};
    // writeRowOrSay runs the lambda and writes the row; when it fails, the failure text is said
    // there, so only the outcome is checked here.
    const db::RowOutcome added = ui::writeRowOrSay(
        favorites,
        [&] {
            favorites.first();
            favorites.insert();
            favorites.setValue(col::Person, person);
            favorites.setValue(col::Food, name);
            favorites.setValue(col::Unit, panel.unit());
            favorites.setValue(col::Amount, panel.amount());
            for (QLatin1String column : {col::Food_Group, col::Source, col::Food_Code})
                favorites.setValue(column, food.value(column));
            // The copy scales the stored protein, fat and carbohydrate too; the lines after it
            // overwrite them with the panel's values, so the favorite holds what the labels
            // showed.
            copyFoodColumns(food, favorites, nutrition::CopyIntoFavorite, *r);
            favorites.setValue(col::Protein_g, panel.protein());
            favorites.setValue(col::Fat_Total_Lipids_g, panel.fat());
            favorites.setValue(col::Carbohydrates_g, panel.carbohydrate());
        },
        failure);
    // Anything but Written returns without the success message, which has already been reported by
    // writeRowOrSay.
    if (added != db::RowOutcome::Written) return false;
    Dialogs::instance().information(name + QStringLiteral(" has been added to ") + QLatin1Char('\r') +
                                    person + QStringLiteral("'s Favorites Database"));
    return true;
}

bool addToShoppingList(DataModule& data, const db::DataSet& food, const common::QuickRecalcPanel& panel,
                       ShoppingList list) {
    const auto r =
        ratio(panel, QStringLiteral("The amount cannot be zero. Nothing added to the shopping list."));
    if (!r) return false;

    const bool combined = list == ShoppingList::Combined;
    // The combined list has one shared name; a person's list is named after the people table's
    // current person.
    const QString listName =
        combined ? shoplist::CombinedList : data.PersonDB.fieldByName(col::Person).asString();
    const db::Field& grams = food.fieldByName(col::Grams_g);
    shoplist::Addition addition{
        listName, food.fieldByName(col::Food).asString(), panel.amount(), panel.unit(), {}};
    // The stored gram weight is scaled like the nutrients: a Grams_g of 85 at a ratio of 2 gives
    // 170. A null or 0 weight leaves grams empty.
    if (!grams.isNull() && grams.asFloat() != 0) addition.grams = grams.asFloat() * *r;

    db::Table& shopList = data.ShopList;
    const shoplist::Result result = shoplist::addToShoppingList(shopList, addition, false);
    // Only a person's list narrows ShopList's range to that list, after the add so the merge sees
    // the whole table.
    if (!combined) shopList.setRange({listName});
    using Outcome = shoplist::Result::Outcome;
    // The error is said only for a failed add that carries a message; other outcomes are reported
    // by the added message below.
    if (result.outcome == Outcome::AddFailed && !result.error.isEmpty())
        Dialogs::instance().error(result.error);
    // An add that posted nothing ends here, before any message about what the list holds.
    if (!result.posted()) return false;

    QString where;
    // The place is spliced into addedMessage; only the combined list and a merge into a person's
    // row end it with a full stop.
    if (combined)
        where = QStringLiteral("The Combined List's Shopping List.");
    else
        where = listName + (result.outcome == Outcome::Merged ? QStringLiteral("'s Shopping List.")
                                                              : QStringLiteral("'s Shopping List"));
    Dialogs::instance().information(shoplist::addedMessage(addition.food, where, result));
    return true;
}

bool addFavoriteToFoodDatabase(DataModule& data, const db::DataSet& favorite,
                               const common::QuickRecalcPanel& panel) {
    // The ratio is taken before the question, so a zero base amount never reaches the
    // confirmation.
    const auto r = ratio(panel, QStringLiteral("The amount cannot be zero. Nothing added to the food database."));
    if (!r) return false;
    const QString name = favorite.fieldByName(col::Food).asString();
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to add ") + name +
                                   QStringLiteral(" to the main food database?"))) {
        Dialogs::instance().information(QStringLiteral("Cancelled"));
        return false;
    }
    db::Query& foods = data.canusda;
    // A food row already in edit is left alone and nothing is said; insert() below is reached only
    // from a browsing table.
    if (foods.editing()) return false;
    const db::RowOutcome added = ui::writeRowOrSay(
        foods,
        [&] {
            foods.insert();
            // The scaled copy comes first; the identity columns are then set from the favorite
            // without scaling, and the panel's amount, unit and macros go last so they win over
            // the copied values.
            copyFoodColumns(favorite, foods, nutrition::CopyIntoFavorite, *r);
            for (QLatin1String column : {col::Source, col::Food, col::Food_Group, col::Food_Code})
                foods.setValue(column, favorite.value(column));
            foods.setValue(col::Unit, panel.unit());
            foods.setValue(col::Amount, panel.amount());
            foods.setValue(col::Protein_g, panel.protein());
            foods.setValue(col::Fat_Total_Lipids_g, panel.fat());
            foods.setValue(col::Carbohydrates_g, panel.carbohydrate());
        },
        {QStringLiteral("Error while trying to post to the canusda foods database.")});
    if (added != db::RowOutcome::Written) return false;
    Dialogs::instance().information(QStringLiteral("The favorites food: ") + name +
                                    QStringLiteral(" has been added to the main food database."));
    return true;
}

QString copiedToSearchAndReplace(const QString& name) {
    // The name is cut to 70 characters and "..." is appended even when it is shorter; '\r'
    // separates the lines of the message.
    return name.left(70) + QStringLiteral("...") + QLatin1Char('\r') +
           QStringLiteral("has been copied to the Search and Replace clipboard.") + QLatin1Char('\r') +
           QStringLiteral("To use the Search and Replace functions, click on \"Options\" from the ") +
           QLatin1Char('\r') + QStringLiteral("main window and then select \"Search and Replace\". ");
}

bool copyToSearchAndReplace(DataModule& data, const db::DataSet& food,
                            const common::QuickRecalcPanel& panel) {
    const auto r = ratio(
        panel,
        QStringLiteral("The amount cannot be zero. Nothing copied to the Search and Replace clipboard."));
    if (!r) return false;

    // The whole-row walk writes every food column from the first one, nulls included, so no value
    // from an earlier replacement survives in the fresh row.
    return makeReplacementRow(data, food.fieldByName(col::Food).asString(), [&](memdata::MemTable& replacement) {
        copyFoodColumns(food, replacement, nutrition::CopyIntoMealRow, *r, Walk::WholeRow);
        // Amount is set after the copy, so the row holds the panel's amount whatever the copy
        // wrote into that column.
        replacement.setValue(col::Amount, panel.amount());
    });
}

bool makeReplacementRow(DataModule& data, const QString& name,
                        const std::function<void(memdata::MemTable&)>& fill) {
    // The busy cursor and the held Search and Replace grid both last until the function returns,
    // message included.
    ui::BusyCursor hourglass;
    const hooks::ReplacementRewrite change(data.windows.searchReplace);
    memdata::MemTable& replacement = data.dxSandR;
    const db::RowOutcome made = ui::writeRowOrSay(
        replacement,
        [&] {
            // Closing and reopening before the append leaves the appended row as the table's only
            // replacement row.
            replacement.close();
            replacement.open();
            replacement.append();
            fill(replacement);
        },
        {QStringLiteral("Could not save the selected row to the dxSandR table. Exiting now")});
    // The copied message is said only when the row was written; a failure has already been said by
    // writeRowOrSay.
    if (made != db::RowOutcome::Written) return false;
    Dialogs::instance().information(copiedToSearchAndReplace(name));
    return true;
}

} // namespace pelmo::common
