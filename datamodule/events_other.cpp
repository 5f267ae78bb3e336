// The recipe chest's tables, the recipe pick lists, the shopping list, the photo album, the progress
// tracker tables and the two plan tables.
#include "datamodule/datamodule.h"
#include "datamodule/events_internal.h"
#include "datamodule/globals.h"
#include "datamodule/recipe_totals.h"
#include "datamodule/table_events.h"
#include "platform/ui/inform.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <QDate>

namespace pelmo::events::detail {

namespace {

// The recipe's totals follow its ingredients, as one bulk change holding them (RecipeTotalsHold)
// runs them once at its end.
void recipeIngredientsChanged(DataModule& m) {
    // During a bulk hold the ingredient events do nothing here, because the hold runs the totals
    // once when it ends.
    if (m.RecipeTotalsSuspended == 1) return;
    // The chests are told Begin when Still is built and End when it is destroyed, so End is also
    // told when refreshRecipeTotals throws.
    struct Still {
        const hooks::Listeners<hooks::RecipeChestHooks>& chests;
        explicit Still(const hooks::Listeners<hooks::RecipeChestHooks>& c) : chests(c) {
            chests.tell([](hooks::RecipeChestHooks& chest) { chest.RecipeTotalsBegin(); });
        }
        ~Still() {
            chests.tell([](hooks::RecipeChestHooks& chest) { chest.RecipeTotalsEnd(); });
        }
    } still(m.windows.recipeChest);
    refreshRecipeTotals(m);
}

// First letter upper case, the rest lower case (letters A to Z only), so that two spellings that
// differ only in case meet at the unique index.
QString capitalised(const QString& text) {
    // For example, "bEEF" becomes "beef" and then "Beef". A first character outside a to z, such
    // as in "1st", stays as it is, and empty text stays empty.
    QString result = lowerCaseLetters(text);
    if (!result.isEmpty() && result[0] >= QLatin1Char('a') && result[0] <= QLatin1Char('z'))
        result[0] = QChar(result[0].unicode() - ('a' - 'A'));
    return result;
}

void capitaliseColumn(db::DataSet& row, const QString& column) {
    db::Field& field = row.fieldByName(column);
    // A null cell stays null instead of becoming empty text.
    if (!field.isNull()) field.setValue(capitalised(field.asString()));
}

void shopListInserted(DataModule& m) {
    const std::optional<QString>& list = m.windows.shoppingList.list();
    // With no list chosen in the shopping list window, the new row gets neither a person nor a
    // key.
    if (!list) return;
    const QString name = *list;
    // The Person column holds the list's name, not necessarily a person's name.
    m.ShopList.setValue(col::Person, name);
    // The two shared lists belong to nobody.
    if (name != QLatin1String("All Lists") && name != QLatin1String("Combined List"))
        m.ShopList.setValue(col::PersonKey, m.PersonDB.value(col::Key));
}

void shopListPosting(db::DataSet& row) {
    // The row is kept as soon as any one of food, unit or amount is filled. A blank food or unit
    // counts as empty, and so does a null amount.
    if (!isBlank(row.fieldByName(col::Food)) || !isBlank(row.fieldByName(col::Unit)) ||
        !row.fieldByName(col::Amount).isNull())
        return;
    row.cancel(); // the post then stores nothing
    ui::inform(QStringLiteral("There is no information to post. Cancelling now..."));
}

struct TrackerTable {
    // Each tracker table shares one posting routine. personColumn is PersonName for BloodGlucose
    // and Person for the rest. fileType is written to filetype on every post. hasTime dates the
    // Time column from Date. firstAfterDelete moves to the first row after a delete.
    db::Table DataModule::*table;
    QLatin1String personColumn;
    const char* fileType;
    bool hasTime;
    bool firstAfterDelete;
    const char* postErrorMessage; // nullptr: the failure reaches the caller unchanged
};

// Only Weights, Measurements and Cholesterol take no time, only Vitalog stays in place after a
// delete, and only the first five cancel and explain a failed post.
const TrackerTable TrackerTables[] = {
    {&DataModule::Weights, col::Person, "weights", false, true,
     "Cannot save entry to the Weights table. Cancelling edit now\rPerhaps you are trying to add a day which "
     "is already on the table."},
    {&DataModule::Measurements, col::Person, "measurements", false, true,
     "Cannot save entry to the Measurements table. Cancelling edit now...\rPerhaps you are trying to add a "
     "day which is already on the table."},
    {&DataModule::Cholesterol, col::Person, "cholesterol", false, true,
     "Cannot save entry to the Cholesterol table. Cancelling edit now...\rPerhaps you are trying to add a "
     "day which is already on the table."},
    {&DataModule::BloodPress, col::Person, "bloodpressure", true, true,
     "Cannot save entry to the Blood Pressure table. Cancelling edit now...\rPerhaps you are trying to add "
     "a day which is already on the table."},
    {&DataModule::Ketosis, col::Person, "ketosis", true, true,
     "Cannot save entry to the Ketosis table. Cancelling edit now...\rPerhaps you are trying to add a day "
     "which is already on the table."},
    {&DataModule::Exercise, col::Person, "exercise115", true, true, nullptr},
    {&DataModule::BloodGlucose, col::PersonName, "glucose", true, true, nullptr},
    {&DataModule::Medications, col::Person, "medications", true, true, nullptr},
    {&DataModule::Vitalog, col::Person, "vitalog116", true, false, nullptr},
};

void trackerRowPosting(DataModule& m, db::DataSet& row, const TrackerTable& t) {
    // The time is dated before the person is written, so a row without a Date keeps its time
    // unchanged.
    if (t.hasTime) dateTheTime(row, col::Date, col::Time);
    row.setValue(t.personColumn, m.PersonDB.value(col::Person));
    row.setValue(col::filetype, QString::fromLatin1(t.fileType));
}

QString preferredMeasure(DataModule& m) {
    return m.PersonDB.fieldByName(col::Preferred_Measure).asString();
}

void defaultWeightMeasure(DataModule& m) {
    // Only the exact strings "English" and "Metric" set a unit. Any other value, blank included,
    // shows the message and leaves Measure as it was.
    const QString measure = preferredMeasure(m);
    if (measure == QLatin1String("English")) {
        m.Weights.setValue(col::Measure, QStringLiteral("Pounds"));
    } else if (measure == QLatin1String("Metric")) {
        m.Weights.setValue(col::Measure, QStringLiteral("Kilograms"));
    } else {
        ui::inform(
            QStringLiteral("Error: No Preferred Measure in the people database setup for this person. "
                           "\rCannot enter default measure until the Preferred Measure is filled in."));
    }
}

} // namespace

void installListEvents(DataModule& m, db::Subscriptions& subs) {
    // Recipe chest.
    subs += m.Recipe.on.afterInsert.subscribe([&m](db::DataSet& ds) {
        // The chest is told before Servings gets its default of 1 on the new row.
        m.windows.recipeChest.tell([](hooks::RecipeChestHooks& chest) { chest.NewRecipeBegun(); });
        ds.setValue(col::Servings, 1.0);
    });
    subs += m.Recipe.on.afterPost.subscribe([&m](db::DataSet&) {
        m.windows.recipeChest.tell([](hooks::RecipeChestHooks& chest) { chest.RecipeStored(); });
        // The chart is redrawn on every post, scroll and delete, so it always follows the current
        // recipe.
        PlotRecipeChart(m);
    });
    subs += m.Recipe.on.afterScroll.subscribe([&m](db::DataSet&) { PlotRecipeChart(m); });
    subs += m.Recipe.on.afterDelete.subscribe([&m](db::DataSet&) { PlotRecipeChart(m); });
    // A recipe goes with its ingredients, both tables' displays still meanwhile.
    cascadeDeletes(m.Recipe, m.RecipeDet, col::Key, subs,
                   [&m](const std::function<void()>& deleteIngredients) {
                       // Both tables' displays stay frozen while the ingredients are deleted and
                       // are released in reverse order when the guards leave scope.
                       db::ControlsGuard recipe(m.Recipe);
                       db::ControlsGuard ingredients(m.RecipeDet);
                       deleteIngredients();
                   });
    // Every ingredient that is posted or deleted recomputes the recipe's totals, unless a
    // RecipeTotalsHold suspends them.
    subs += m.RecipeDet.on.afterPost.subscribe([&m](db::DataSet&) { recipeIngredientsChanged(m); });
    subs += m.RecipeDet.on.afterDelete.subscribe([&m](db::DataSet&) { recipeIngredientsChanged(m); });

    // Pick lists.
    struct PickList {
        db::Table DataModule::*table;
        QLatin1String column;
        const char* duplicateMessage;
    };
    // Each pick list capitalises its column before a post. It also cancels a post that the unique
    // index refuses before telling the user.
    for (const PickList& list :
         {PickList{&DataModule::Nation, col::Nationality,
                   "There is already an identical entry in the Nationality table. No changes performed"},
          PickList{&DataModule::Category, col::Category,
                   "There is already an identical Category in the table. No changes performed"},
          PickList{&DataModule::KeyIngred, col::KeyIngredient,
                   "There is already an identical ingredient in the table. No changes performed"}}) {
        // The member pointer selects this module's table, so the same list can serve any
        // DataModule.
        db::Table& table = m.*list.table;
        // The column is copied into a QString that the lambda holds by value, because the PickList
        // entries end with the loop.
        const QString column = list.column;
        subs += table.on.beforePost.subscribe([column](db::DataSet& ds) { capitaliseColumn(ds, column); });
        // The edit is cancelled first and the message is shown after, the reverse of the tracker
        // tables' order.
        subs += table.on.onPostError.subscribe(cancelThenSay(QString::fromLatin1(list.duplicateMessage)));
    }

    // Shopping list.
    subs += m.ShopList.on.afterInsert.subscribe([&m](db::DataSet&) { shopListInserted(m); });
    // A row with nothing in it is dropped here, before it can reach the table.
    subs += m.ShopList.on.beforePost.subscribe([](db::DataSet& ds) { shopListPosting(ds); });
    subs += m.ShopList.on.onPostError.subscribe(
        cancelThenSay(QStringLiteral("There was an error while posting to the shopping list table")));

    // Photo album.
    subs += m.Pictures.on.afterInsert.subscribe([&m](db::DataSet& ds) {
        ds.setValue(col::Person, m.PersonDB.value(col::Person));
        ds.setValue(col::Date, QDate::currentDate());
    });

    // Progress tracker.
    for (const TrackerTable& t : TrackerTables) {
        // The lambda holds t by reference into TrackerTables, whose static storage lasts as long
        // as the program.
        db::Table& table = m.*t.table;
        subs += table.on.beforePost.subscribe([&m, &t](db::DataSet& ds) { trackerRowPosting(m, ds, t); });
        // After a delete the table moves to its first row, instead of staying on the deleted row's
        // neighbour.
        if (t.firstAfterDelete) subs += table.on.afterDelete.subscribe([](db::DataSet& ds) { ds.first(); });
        // For tables without a message, the failure reaches the code that posted, and the edit
        // stays open.
        if (t.postErrorMessage)
            subs += table.on.onPostError.subscribe(sayThenCancel(QString::fromLatin1(t.postErrorMessage)));
    }
    // The measure is set again from the person's preference on every post, so a unit typed by hand
    // does not survive.
    subs += m.Weights.on.beforePost.subscribe([&m](db::DataSet&) { defaultWeightMeasure(m); });
    subs += m.Measurements.on.beforePost.subscribe([&m](db::DataSet& ds) {
        // Anything other than "English" gives cm, a blank or missing preference included. Weights
        // instead asks for a preference in that case.
        ds.setValue(col::Measure, preferredMeasure(m) == QLatin1String("English") ? QStringLiteral("in")
                                                                                  : QStringLiteral("cm"));
    });

    // Plans go with their rows.
    cascadeDeletes(m.DailyValue, m.DailyValueDetail, col::Key, subs);
    // These plans cascade without a hold: nothing freezes the displays while their rows are
    // deleted.
    cascadeDeletes(m.DRI_Plan, m.DRI_Plan_Detail, col::Key, subs);
    subs += m.DRI_Plan.on.afterScroll.subscribe([&m](db::DataSet&) {
        // The planner is told on every scroll of DRI_Plan, including the scroll to the first row
        // after a delete.
        m.windows.driPlanner.tell([](hooks::DRIPlannerHooks& planner) { planner.PlanBecameCurrent(); });
    });
}

} // namespace pelmo::events::detail
