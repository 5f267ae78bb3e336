// Food rows (food database, favorites, meals, recipe ingredients, recipe totals): every writer gets
// the same final row shape, whichever window or import posted it.
#include "datamodule/datamodule.h"
#include "datamodule/events_internal.h"
#include "datamodule/food_sources.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_rows.h"
#include "platform/ui/inform.h"
#include "platform/ui/filename.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

namespace pelmo::events::detail {

namespace {

void lowerCaseWhenSet(db::DataSet& row, const QString& column) {
    db::Field& field = row.fieldByName(column);
    if (field.isNull()) return;
    const QString text = field.asString();
    // Most rows come in lower case already: they are left as they are, unannounced.
    if (QString lower = lowerCaseLetters(text); lower != text) field.setValue(std::move(lower));
}

// The food database and favorites store their group and unit in lower case.
void foodRowPosting(db::DataSet& row) {
    refuseNegativeNutrients(row);
    lowerCaseWhenSet(row, col::Food_Group);
    lowerCaseWhenSet(row, col::Unit);
    writeDerivedNutrients(row);
}

bool gramWeightMissing(const db::DataSet& row) {
    const db::Field& grams = row.fieldByName(col::Grams_g);
    return grams.isNull() || grams.asFloat() == 0;
}

void foodPosted(DataModule& m) {
    // The panel shows the posted row as a move onto it would.
    if (m.canusda.on.afterScroll) m.canusda.on.afterScroll(m.canusda);
    if (gramWeightMissing(m.canusda))
        ui::inform(QStringLiteral(
            "ERROR: \"The column called \"Grams g\" for this food cannot be blank or zero. \rEvery food "
            "item must have a positive value for gram weight (Grams g)\rWithout a gram weight for the "
            "food, you cannot convert measures or upgrade your data.\rEvery food item has a gram "
            "weight. You should weigh the food item with no \rgram weight, and enter its value in the "
            "\"Grams g\" column for this food."));
}

void favoritePosted(DataModule& m) {
    if (m.FavoritesGramsBoxHeld || m.Favorites.isEmpty() || !gramWeightMissing(m.Favorites)) return;
    ui::inform(QStringLiteral(
        "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a "
        "positive value for gram weight (Grams g)\rWithout a gram weight for the food, you cannot "
        "convert measures or upgrade your data.\rEvery food item has a gram weight. You should weigh "
        "the food\rand enter its value in the \"Grams g\" column."));
}

void recipePosting(DataModule& m) {
    writeDerivedNutrients(m.Recipe); // no Glycemic_Index: the totals routine fills the load
    db::Field& name = m.Recipe.fieldByName(col::Recipe_Name);
    if (isBlank(name)) name.setValue(QStringLiteral("AAARecipe") + timeStamp());
    // Recipe names become file names (recipe files), so they keep only the characters those allow.
    name.setValue(ui::ConvertToFilename(name.asString()));
}

} // namespace

void installFoodEvents(DataModule& m, db::Subscriptions& subs) {
    subs += m.canusda.on.beforePost.subscribe([](db::DataSet& ds) { foodRowPosting(ds); });
    subs += m.Favorites.on.beforePost.subscribe([](db::DataSet& ds) { foodRowPosting(ds); });
    subs += m.Meals.on.beforePost.subscribe([](db::DataSet& ds) {
        writeDerivedNutrients(ds);
        dateTheTime(ds, col::Day, col::Time);
    });
    subs += m.RecipeDet.on.beforePost.subscribe([&m](db::DataSet& ds) {
        writeDerivedNutrients(ds);
        ds.setValue(col::Recipe_Name, m.Recipe.value(col::Recipe_Name));
    });
    subs += m.Recipe.on.beforePost.subscribe([&m](db::DataSet&) { recipePosting(m); });

    subs +=
        m.canusda.on.afterInsert.subscribe([](db::DataSet& ds) { ds.setValue(col::Source, QString::fromLatin1(CustomSource)); });
    subs += m.Favorites.on.afterInsert.subscribe([&m](db::DataSet& ds) {
        ds.setValue(col::Person, m.PersonDB.value(col::Person));
        ds.setValue(col::PersonKey, m.PersonDB.value(col::Key));
        ds.setValue(col::Source, QString::fromLatin1(CustomSource));
    });
    subs += m.Meals.on.afterInsert.subscribe([&m](db::DataSet& ds) {
        ds.setValue(col::Person, m.PersonDay.value(col::Person));
        ds.setValue(col::Day, m.PersonDay.value(col::Day));
    });

    subs += m.canusda.on.afterPost.subscribe([&m](db::DataSet&) { foodPosted(m); });
    subs += m.Favorites.on.afterPost.subscribe([&m](db::DataSet&) { favoritePosted(m); });

    subs += m.canusda.on.onPostError.subscribe(sayThenCancel(
        QStringLiteral("There was an error posting to canusda foods database. Cancelling changes now...")));
}

} // namespace pelmo::events::detail
