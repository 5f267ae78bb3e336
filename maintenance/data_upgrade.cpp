/*
 * Walks the copied food rows of favorites, recipe ingredients or meal days and rewrites each from
 * the matching food, scaled to the row's own grams. run resets all per-run state, holds the data
 * module's notifications, opens one transaction and calls walk, which picks the table and its
 * index and drives walkRows over it. Each row goes through an upgrade method that tries the food
 * table, then favorites, then (for meals) recipes through fromLookup, resync or fromRecipe, and
 * writes through post. Lookups and copy plans are built lazily and kept for the run. finish
 * restores the tables and writes the count lines, whatever ended the walk.
 */
#include "maintenance/data_upgrade.h"

#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/food_sources.h"
#include "datamodule/globals.h"
#include "datamodule/recipe_totals.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"

#include <cmath>
#include <optional>

namespace pelmo::maintenance {

namespace {

// Index names set on the walked tables: the by-code runs walk favorites and meals in key order,
// and finish puts the meal-day index back.
const QLatin1String FavoritesByKey{"KEY"};
const QLatin1String MealsByDay{"PDK_D_M_T_FOOD"};
const QLatin1String MealsByKey{"KEY_AUTOINC"};
const QLatin1String RecipesByName{"RECIPE_NAME"};

// A gram weight that cannot be divided by, nor scaled from, counts as missing: null or zero.
bool gramsMissing(const QVariant& grams) {
    // Non-finite weights count as missing too, so no ratio below becomes infinite or NaN.
    return grams.isNull() || grams.toDouble() == 0 || !std::isfinite(grams.toDouble());
}

const QString CancelLine = QStringLiteral(" ****  UPDATE INCOMPLETE! JOB WAS CANCELLED ****");
const QString PostFailedLine = QStringLiteral("ABNORMAL TERMINATION: ERROR CANNOT POST: ");
const QString RecipePrefix = QStringLiteral("recipe:");

// The first log line's title for each run; the run's date is appended straight after its trailing
// blanks.
QString header(UpgradeRun run) {
    switch (run) {
    case UpgradeRun::FavoritesByDescription: return QStringLiteral("Data Upgrade Error Report for Favorites  ");
    case UpgradeRun::FavoritesByCode: return QStringLiteral("Data Upgrade Error Report for Favorites Food DB   ");
    case UpgradeRun::RecipesByDescription:
    case UpgradeRun::RecipesByCode: return QStringLiteral("Data Upgrade Error Report for Recipes     ");
    case UpgradeRun::MealDaysByDescription:
    case UpgradeRun::MealDaysByCode: return QStringLiteral("Data Upgrade Error Report for Meal-Days     ");
    }
    return {};
}

} // namespace

// The row in hand as its log lines name it, read before anything is written to it.
struct DataUpgrade::RowText {
    QString owner; // the person of a favorite or meal food, the recipe of an ingredient
    QString day;   // of a meal food
    QString source;
    QString food;
    QString release; // empty: the source is not recognised
};

// How a lookup's rows go into the walked table's rows: the walked row's field for each column
// copied (null where it has none), and which of them is Glycemic_Index, which is never scaled.
struct DataUpgrade::CopyPlan {
    const FoodLookup* lookup;
    std::vector<db::Field*> targets;
    int glycemicIndex = -1;
};

DataUpgrade::DataUpgrade(DataModule& data, Log log, Poll poll, Failure failure)
    : data_(data), log_(std::move(log)), poll_(std::move(poll)), failure_(std::move(failure)) {}

DataUpgrade::~DataUpgrade() = default;

QString DataUpgrade::confirmation(UpgradeRun run) {
    switch (run) {
    case UpgradeRun::FavoritesByDescription:
    case UpgradeRun::FavoritesByCode:
        return QStringLiteral("This process will update all persons' favorites food entries with the \rvalues found "
                              "in the food database matching first on the \"SOURCE\" field \r") +
               (run == UpgradeRun::FavoritesByCode ? QStringLiteral("and then on the \"Food Code\" field .  ")
                                                   : QStringLiteral("and then on the \"Food\" name.  ")) +
               QStringLiteral(" \r\rDepending on how large the Favorites table is, running this process could take a "
                              "long time.\rDo not interrupt the process while it is running. \rDo you wish to run "
                              "this update? ");
    case UpgradeRun::RecipesByDescription:
    case UpgradeRun::RecipesByCode:
        return QStringLiteral("This process will upgrade and sync all recipes to the values\r") +
               (run == UpgradeRun::RecipesByCode ? QStringLiteral("found in the food database based on food code. ")
                                                 : QStringLiteral("found in the food database. ")) +
               QStringLiteral("\rIf it cannot find the food in the food database, it will then try the favorites.\r\r"
                              "Depending on how many recipes there are, it could take a long time.\rDo not interrupt "
                              "the process while it is running. A message will appear when it is finished.\rDo you "
                              "wish to run this update? ");
    case UpgradeRun::MealDaysByDescription:
    case UpgradeRun::MealDaysByCode: {
        QString text = QStringLiteral(
            "This process will upgrade and refresh all person's meal-days' records\rto the values found in the food "
            "database. If it cannot find the food \rin the food database, it will try the favorites food database. "
            "Recipes\rare updated from the Recipe Chest.\r\rDepending on how many days all persons have, it could "
            "take a long time.\rDo not interrupt the process while it is running. A message will appear when it is "
            "finished.\rDo you wish to run this update? ");
        // The question for the run by code is the same text without its final blank.
        if (run == UpgradeRun::MealDaysByCode) text.chop(1);
        return text;
    }
    }
    return {};
}

DataUpgrade::Kind DataUpgrade::kind() const {
    switch (run_) {
    case UpgradeRun::FavoritesByDescription:
    case UpgradeRun::FavoritesByCode: return Kind::Favorites;
    case UpgradeRun::RecipesByDescription:
    case UpgradeRun::RecipesByCode: return Kind::Recipes;
    // Both meal-day runs fall to the default.
    default: return Kind::MealDays;
    }
}

bool DataUpgrade::byCode() const {
    return run_ == UpgradeRun::FavoritesByCode || run_ == UpgradeRun::RecipesByCode ||
           run_ == UpgradeRun::MealDaysByCode;
}

// Appends the fields after the text with one blank between fields but none before the first, so
// each text carries its own trailing separator; an empty list logs the text alone.
void DataUpgrade::say(const QString& text, std::initializer_list<QString> fields) {
    QString line = text;
    bool first = true;
    for (const QString& field : fields) {
        if (!first) line += u' ';
        line += field;
        first = false;
    }
    log_(line);
}

UpgradeCounts DataUpgrade::run(UpgradeRun run, const UpgradeOptions& options, const QDateTime& now) {
    // Every member a previous run left is reset here, so one DataUpgrade can run again; plans_ in
    // particular name fields of the table the last run walked.
    run_ = run;
    options_ = options;
    counts_ = {};
    foods_.reset();
    favorites_.reset();
    recipes_.reset();
    plans_.clear();
    rows_ = nullptr;
    notSaved_.clear();
    log_(header(run) + ui::Formats::dateTime(now, QStringLiteral("yyyy-mmm-dd-,ddd h:mm ampm")));
    log_(QStringLiteral(" "));

    // Holds the first error: a walk error wins over a later commit error, which then only sets
    // notSaved_ and the zero count.
    std::exception_ptr error;
    try {
        const FavoritesGramsBoxHold quiet(data_);
        // Meal rows change without the day totals, the meal chart or the meal grids following
        // each one; the window recomputes the day as it closes.
        std::optional<mealday::BulkMealChange> meals;
        // Only the meal-day runs hold back the meal totals; the hold ends as this try block ends,
        // before finish.
        if (kind() == Kind::MealDays) meals.emplace(data_, std::initializer_list<std::reference_wrapper<db::DataSet>>{},
                                                    mealday::BulkMealChange::Totals::LeftToCaller);
        // Posted rows stay whatever ends the walk: the batch commits also after a failed post or an
        // unexpected error, each row having been written whole.
        db::Transaction batch(data_.connection);
        try {
            walk();
        } catch (...) {
            // Caught rather than left to unwind, so that the commit below still runs for the rows
            // posted before the error.
            error = std::current_exception();
        }
        try {
            batch.commit();
        } catch (const db::Error& e) {
            // Every file went back as it was: no row of the run was saved.
            notSaved_ = e.message();
            counts_.updated = 0;
            throw;
        }
    } catch (...) {
        // When the walk failed, its error is kept even if the commit failed after it.
        if (!error) error = std::current_exception();
    }
    // Runs after the hold, the meal change and the transaction have all ended, and before any
    // error goes on to the caller.
    finish();
    if (error) std::rethrow_exception(error);
    return counts_;
}

void DataUpgrade::walk() {
    // Each run reads the food table anew; favorites and recipes are read only when a row falls
    // through to them.
    foods_ = std::make_unique<FoodLookup>(data_.connection, FoodLookup::Rows::Foods);
    switch (kind()) {
    case Kind::Favorites: {
        const db::ControlsGuard still(data_.Favorites);
        walkFavorites();
        break;
    }
    case Kind::Recipes: {
        const db::ControlsGuard recipes(data_.Recipe);
        const db::ControlsGuard ingredients(data_.RecipeDet);
        walkRecipes();
        break;
    }
    case Kind::MealDays: {
        const db::ControlsGuard still(data_.Meals);
        walkMealDays();
        break;
    }
    }
}

void DataUpgrade::bindRow(db::Table& rows) {
    rows_ = &rows;
    const auto field = [&rows](QLatin1String name) { return rows.findField(name); };
    // The owner column is Recipe_Name for ingredients and Person otherwise; a column the table
    // lacks leaves its pointer null, which rowText checks for Day.
    row_ = {field(kind() == Kind::Recipes ? col::Recipe_Name : col::Person),
            field(col::Source),
            field(col::Food),
            field(col::Food_Code),
            field(col::Food_Group),
            field(col::Grams_g),
            field(col::Day),
            field(col::Amount)};
}

const FoodLookup& DataUpgrade::lookup(std::unique_ptr<FoodLookup>& rows, FoodLookup::Rows which) {
    // Read at the first row that needs them: most runs find every food in the food table.
    if (!rows) rows = std::make_unique<FoodLookup>(data_.connection, which);
    return *rows;
}

// Built once per lookup and found again by the lookup's address: the targets follow the lookup's
// column order, so target c receives nutrient c of any food it finds. A column the walked table
// lacks gives a null target, skipped when copying.
const DataUpgrade::CopyPlan& DataUpgrade::plan(const FoodLookup& lookup) {
    for (const auto& plan : plans_)
        if (plan->lookup == &lookup) return *plan;
    auto plan = std::make_unique<CopyPlan>();
    plan->lookup = &lookup;
    for (const QString& column : lookup.columns()) {
        // The index is taken before the push, so it is the position this column's target gets; the
        // name matches in any letter case.
        if (column.compare(col::Glycemic_Index, Qt::CaseInsensitive) == 0) plan->glycemicIndex = int(plan->targets.size());
        plan->targets.push_back(rows_->findField(column));
    }
    plans_.push_back(std::move(plan));
    return *plans_.back();
}

DataUpgrade::RowText DataUpgrade::rowText() const {
    RowText row;
    // For ingredients the owner is the recipe name taken from the header, not a field of the row.
    row.owner = kind() == Kind::Recipes ? recipe_ : row_.owner->asString();
    if (row_.day) row.day = ui::Formats::date(row_.day->asDate(), QStringLiteral("yyyy-mmm-dd"));
    row.source = row_.source->asString();
    row.food = row_.food->asString();
    // An empty release marks a source the food table cannot be searched by, and sends the row to
    // the fallbacks or to the log.
    row.release = foodRelease(row.source);
    return row;
}

QStringList DataUpgrade::lead(const RowText& row) const {
    // Meal-day lines lead with the day, then the person.
    return kind() == Kind::MealDays ? QStringList{row.day, row.owner} : QStringList{row.owner};
}

bool DataUpgrade::cancelled() {
    // No poll, or one that answers no, lets the walk go on; only a yes logs the cancel line.
    if (!poll_ || !poll_()) return false;
    log_(CancelLine);
    return true;
}

bool DataUpgrade::walkRows(db::Table& rows, const std::function<bool()>& eachRow) {
    const auto visit = [&] {
        // Cancel is checked after the row was handled, so the row it stops at was written but is
        // not counted as processed. Recipe runs count no processed rows at all.
        if (!eachRow() || cancelled()) return false;
        if (kind() != Kind::Recipes) ++counts_.processed;
        return true;
    };
    // A recipe's ingredients run by food: renamed by code, one could move past the walk or back
    // into it. They are taken first and visited by key. The other walks run in orders no write of
    // theirs changes.
    if (run_ == UpgradeRun::RecipesByCode && options_.renameFoods) {
        // Bookmarks are taken up front, so a row that moves in the index after it is renamed is
        // neither missed nor visited twice; a bookmark that can no longer be reached is skipped.
        for (const db::DataSet::Bookmark row : rows.viewBookmarks())
            if (rows.gotoBookmark(row) && !visit()) return false;
        return true;
    }
    for (rows.first(); !rows.eof(); rows.next())
        if (!visit()) return false;
    return true;
}

void DataUpgrade::walkFavorites() {
    db::Table& favorites = data_.Favorites;
    favorites.checkBrowseMode();
    // Food code order for the run by code, person-name-food otherwise; cancelRange then opens all
    // persons' favorites, not just the one the window shows.
    favorites.setIndexName(byCode() ? QString(FavoritesByKey) : QString(idx::Favorites::PersonNameFood));
    favorites.cancelRange();
    bindRow(favorites);
    log_(byCode() ? QStringLiteral("*** Favorite Foods Update from Food DB using Food Code *** ")
                  : QStringLiteral("*** Favorite Foods Update from Food DB *** "));
    log_(QStringLiteral("Total number of favorite foods to be updated: ") + QString::number(favorites.recordCount()));
    log_(QStringLiteral("Canusda food database record count is ") + QString::number(foods_->count()));
    // A stop, from a failed post or a cancel, ends the walk; nothing else follows it here.
    walkRows(favorites, [this] { return upgradeFavorite(); });
}

void DataUpgrade::walkRecipes() {
    db::Table& recipes = data_.Recipe;
    db::Table& ingredients = data_.RecipeDet;
    recipes.checkBrowseMode();
    ingredients.checkBrowseMode();
    recipes.setIndexName(RecipesByName);
    bindRow(ingredients);
    log_(byCode() ? QStringLiteral("*** Recipe Detail Update from Food DB by Food Code *** ")
                  : QStringLiteral("*** Recipe Detail Update from Food DB *** "));
    log_(QStringLiteral("Total number of Recipes to be updated: ") + QString::number(recipes.recordCount()));
    log_(QStringLiteral("Canusda food database record count is ") + QString::number(foods_->count()));
    // Each header is reached by bookmark; one that can no longer be reached is passed over with
    // its ingredients.
    for (const db::DataSet::Bookmark recipe : recipes.viewBookmarks()) {
        if (!recipes.gotoBookmark(recipe)) continue;
        recipe_ = recipes.fieldByName(col::Recipe_Name).asString();
        // While the header's controls are off its ingredients do not follow it: ranged on it here.
        ingredients.setRange({recipes.value(col::Key)});
        // The totals run once, as the hold ends, after the recipe's last ingredient.
        const events::RecipeTotalsHold totals(data_);
        // A stop in one recipe's ingredients ends the whole run, not just that recipe; the totals
        // hold still ends with it.
        if (!walkRows(ingredients, [this] { return upgradeIngredient(); })) return;
    }
}

void DataUpgrade::walkMealDays() {
    db::Table& meals = data_.Meals;
    meals.checkBrowseMode();
    log_(QStringLiteral("*** Meals Update from Food DB, Favorites and Recipes *** "));
    log_(QStringLiteral("Total number of meal day records to be updated: ") + QString::number(meals.recordCount()));
    log_(QStringLiteral("Canusda food database record count is ") + QString::number(foods_->count()));
    if (byCode()) {
        // The run by code walks by key with the master link off, so rows are not limited to the
        // main window's day; finish restores both.
        meals.setIndexName(MealsByKey);
        meals.setMasterLinkEnabled(false);
    }
    // Every day's rows; the run by description leaves them so until the window closes.
    meals.cancelRange();
    bindRow(meals);
    log_(QStringLiteral("Meal Days record count is  ") + QString::number(meals.recordCount()));
    log_(QStringLiteral(" "));
    walkRows(meals, [this] { return upgradeMealRow(); });
}

bool DataUpgrade::upgradeFavorite() {
    const RowText row = rowText();
    // An unrecognised source is logged and skipped; returning true keeps the walk going.
    if (row.release.isEmpty()) {
        say(QStringLiteral("Unrecognizable \"Source\" field data. No update performed: "), {row.owner, row.source, row.food});
        return true;
    }
    const Outcome outcome = fromLookup(*foods_, Step::FoodDatabase, row, byCode());
    if (outcome == Outcome::Stop) return false;
    if (outcome == Outcome::Done) return true;
    // A favorite not found counts as processed but not updated; a failure of the post below still
    // stops the walk.
    say(QStringLiteral("NOT FOUND and could not update: "), {row.owner, row.source, row.food});
    // Posted as it is, so that its derived columns are worked out again.
    rows_->edit();
    return post(Step::FoodDatabase, row);
}

bool DataUpgrade::upgradeIngredient() {
    const RowText row = rowText();
    Outcome outcome = Outcome::NotFound;
    // Without a recognised source the food table is not searched, but favorites still are, by code
    // in the run by code.
    if (!row.release.isEmpty()) outcome = fromLookup(*foods_, Step::FoodDatabase, row, byCode());
    if (outcome == Outcome::NotFound)
        outcome = fromLookup(lookup(favorites_, FoodLookup::Rows::Favorites), Step::Favorites, row, byCode());
    if (outcome == Outcome::Stop) return false;
    if (outcome == Outcome::Done) return true;
    // Neither lookup found it: only a log line is written, the ingredient is left as it was and
    // the walk goes on.
    if (row.release.isEmpty())
        say(QStringLiteral("Invalid value for \"Source\" (FOOD DB): "), {row.owner, row.source, row.food});
    else
        say(QStringLiteral("NOT FOUND in FOOD DB or FAVORITES and could not process: "), {row.owner, row.source, row.food});
    return true;
}

bool DataUpgrade::upgradeMealRow() {
    const RowText row = rowText();
    Outcome outcome = Outcome::NotFound;
    if (!row.release.isEmpty()) outcome = fromLookup(*foods_, Step::FoodDatabase, row, byCode());
    // Favorites are found by name, also in the run by code.
    if (outcome == Outcome::NotFound)
        outcome = fromLookup(lookup(favorites_, FoodLookup::Rows::Favorites), Step::Favorites, row, false);
    // Only a food named with the recipe prefix can be found among the recipes; any other stays
    // NotFound.
    if (outcome == Outcome::NotFound) outcome = fromRecipe(row);
    if (outcome == Outcome::Stop) return false;
    if (outcome == Outcome::Done) return true;
    say(QStringLiteral("NOT FOUND in FOOD DATABASE, RECIPES or FAVORITES... "), {row.day, row.owner, row.source, row.food});
    // The prefix test ignores case, so "Recipe: Soup" is also taken as a recipe food and not
    // reported for its source.
    if (row.release.isEmpty() && row.food.left(RecipePrefix.size()).toLower() != RecipePrefix)
        say(byCode() ? QStringLiteral("Invalid Source ") : QStringLiteral("The SOURCE field was not valid: "),
            {row.day, row.owner, row.source, row.food});
    return true;
}

DataUpgrade::Outcome DataUpgrade::fromLookup(const FoodLookup& lookup, Step step, const RowText& row, bool bySourceCode) {
    // By code, the row's Food_Code is read as a 64-bit integer; a null or non-numeric code reads
    // as 0.
    const FoodLookup::Food* food = bySourceCode ? lookup.byCode(row.release, row_.code->value().toLongLong())
                                                : lookup.byName(row.release, row.food);
    if (!food) return Outcome::NotFound;
    return resync(lookup, food, step, row);
}

DataUpgrade::Outcome DataUpgrade::resync(const FoodLookup& lookup, const FoodLookup::Food* food, Step step,
                                         const RowText& row) {
    // The row's own grams are checked first, then the found food's; either missing ends the row as
    // Done, logged, with nothing written or counted.
    if (gramsMissing(row_.grams->value())) {
        switch (kind()) {
        case Kind::Favorites:
            say(QStringLiteral("NO GRAMS IN FAVORITES (ISNULL). CANNOT UPDATE:  "), {row.owner, row.source, row.food});
            break;
        case Kind::Recipes:
            if (step == Step::FoodDatabase)
                say(QStringLiteral("NO GRAMS IN RECIPE DETAIL (ISNULL). CANNOT UPDATE:  "), {row.owner, row.source, row.food});
            else
                say(QStringLiteral("NO GRAMS IN Recipe (ISNULL). CANNOT UPDATE:  "), {row.owner, row.food});
            break;
        case Kind::MealDays:
            say(QStringLiteral("NO GRAMS IN MEAL-DAYS (ISNULL). CANNOT UPDATE:  "), {row.owner, row.source, row.food});
            break;
        }
        return Outcome::Done;
    }
    if (gramsMissing(food->grams)) {
        say(step == Step::FoodDatabase ? QStringLiteral("NO GRAMS IN FOOD DB (ISNULL). CANNOT UPDATE:  ")
                                       : QStringLiteral("NO GRAMS IN FAVORITES (ISNULL). CANNOT UPDATE:  "),
            {food->source.toString(), food->name.toString()});
        return Outcome::Done;
    }
    // The ratio scales per-food values to the row: a row of 50 g against a food of 100 g gives
    // 0.5, so 200 of a nutrient becomes 100.
    const double ratio = row_.grams->value().toDouble() / food->grams.toDouble();
    const CopyPlan& copy = plan(lookup);

    // The edit starts only after both weight checks, so a skipped row is never left in edit.
    rows_->edit();
    row_.source->setValue(food->source);
    for (size_t c = 0; c < copy.targets.size(); ++c) {
        db::Field* target = copy.targets[c];
        if (!target) continue;
        const double value = food->nutrients[c];
        // A NaN nutrient empties the target field rather than writing a number; the glycemic index
        // is copied unscaled.
        if (std::isnan(value))
            target->clear();
        else
            target->setValue(int(c) == copy.glycemicIndex ? value : value * ratio);
    }
    // By description the code is taken from the found food; by code the name is taken only when
    // renaming was chosen; the food group is taken always.
    if (!byCode())
        row_.code->setValue(food->code);
    else if (options_.renameFoods)
        row_.food->setValue(food->name);
    row_.group->setValue(food->group);
    // A failed post has already logged and cancelled the edit; Stop ends the walk without counting
    // the row.
    if (!post(step, row)) return Outcome::Stop;
    ++counts_.updated;
    if (!options_.onlyFailures) {
        QString text;
        if (kind() == Kind::Favorites)
            text = byCode() ? QStringLiteral("UPDATED FROM FOOD DB: ") : QStringLiteral("UPDATED FROM FOOD DATABASE: ");
        else
            text = step == Step::FoodDatabase ? QStringLiteral("UPDATED FROM FOOD DB: ")
                                              : QStringLiteral("UPDATED FROM FAVORITES: ");
        // Logs the food name as now written, which by code with renaming is the found food's name.
        log_(text + (lead(row) << row.source << row_.food->asString()).join(u' '));
    }
    return Outcome::Done;
}

DataUpgrade::Outcome DataUpgrade::fromRecipe(const RowText& row) {
    if (row.food.left(RecipePrefix.size()).toLower() != RecipePrefix) return Outcome::NotFound;
    // The name follows the prefix and its blank: without the blank it loses its first letter.
    const FoodLookup& recipes = lookup(recipes_, FoodLookup::Rows::Recipes);
    // For "recipe: Soup" the prefix is 7 characters and mid(8) gives "Soup"; the search passes no
    // release.
    const FoodLookup::Food* recipe = recipes.byName({}, row.food.mid(RecipePrefix.size() + 1));
    if (!recipe) return Outcome::NotFound;
    // Unlike resync, the recipe's grams are checked before the row's.
    if (gramsMissing(recipe->grams)) {
        say(QStringLiteral("NO GRAMS IN RECIPE HEADER(ISNULL). CANNOT UPDATE:  "), {recipe->name.toString()});
        return Outcome::Done;
    }
    const QVariant grams = row_.grams->value();
    if (gramsMissing(grams)) {
        say(QStringLiteral("NO GRAMS IN MEAL FOOD(ISNULL). CANNOT UPDATE:  "), {row.source, row.food});
        return Outcome::Done;
    }
    const double ratio = grams.toDouble() / recipe->grams.toDouble();
    const CopyPlan& copy = plan(recipes);

    rows_->edit();
    row_.source->setValue(QStringLiteral("Recipe 145"));
    for (size_t c = 0; c < copy.targets.size(); ++c) {
        db::Field* target = copy.targets[c];
        if (!target) continue;
        const double value = recipe->nutrients[c];
        if (std::isnan(value))
            target->clear();
        else
            target->setValue(value * ratio);
    }
    // A recipe without servings gives no serving's weight: the amount stays as it is.
    const double servings = recipe->servings.toDouble();
    if (!recipe->servings.isNull() && servings != 0 && std::isfinite(servings))
        row_.amount->setValue(grams.toDouble() / (recipe->grams.toDouble() / servings));
    // A failed post here shows the meal day table message, as any step but Favorites does.
    if (!post(Step::RecipeChest, row)) return Outcome::Stop;
    ++counts_.updated;
    if (!options_.onlyFailures)
        say(QStringLiteral("UPDATED FROM RECIPE: "), {row.day, row.owner, row.source, row_.food->asString()});
    return Outcome::Done;
}

// Only db::Error and db::Abort become a stop; any other exception leaves the row in edit and goes
// up to run, where finish cancels the edit.
bool DataUpgrade::post(Step step, const RowText& row) {
    try {
        rows_->post();
        return true;
    } catch (const db::Error&) {
    } catch (const db::Abort&) {
    }
    // The failed edit is dropped, so the table is browsing again before the box is shown and the
    // line logged.
    rows_->cancel();
    QString box;
    switch (kind()) {
    case Kind::Favorites: box = QStringLiteral("ERROR Could not update food to the favorites table"); break;
    case Kind::Recipes:
        box = step == Step::FoodDatabase ? QStringLiteral("ERROR Could not update this food in the RECIPEDET table.")
                                         : QStringLiteral("ERROR Could not update this food from favorites table");
        break;
    case Kind::MealDays:
        box = step == Step::Favorites
                  ? QStringLiteral("ERROR Could not update this food from favorites in the meal day table")
                  : QStringLiteral("ERROR Could not update this food in the meal day table");
        break;
    }
    // A missing failure handler only skips the box; the log line is written either way.
    if (failure_) failure_(box);
    say(PostFailedLine, {row.owner, row.source, row.food});
    return false;
}

void DataUpgrade::finish() noexcept {
    // Each table goes back on its own, so that one that cannot does not keep the others away.
    const auto quietly = [](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            // The error that ended the run, if any, is the one reported.
        }
    };
    quietly([this] {
        // Returns the food table's cursor to its first row when the table is open.
        if (data_.canusda.active()) data_.canusda.first();
    });
    quietly([this] {
        db::Table& favorites = data_.Favorites;
        if (favorites.editing()) favorites.cancel();
        favorites.setIndexName(idx::Favorites::PersonNameFood);
        // Favorites go back to the current person's rows, or to all rows when there is no person.
        if (data_.PersonDB.isEmpty())
            favorites.cancelRange();
        else
            favorites.setRange({data_.PersonDB.value(col::Person)});
        // Only the favorites run moves the favorites cursor back to the start.
        if (kind() == Kind::Favorites) favorites.first();
    });
    if (kind() == Kind::Recipes) {
        quietly([this] {
            // An ingredient left in edit by an unexpected error is dropped before the header
            // moves.
            if (data_.RecipeDet.editing()) data_.RecipeDet.cancel();
            data_.Recipe.first(); // its ingredients follow it again
        });
    }
    if (kind() == Kind::MealDays) {
        quietly([this] {
            db::Table& meals = data_.Meals;
            if (meals.editing()) meals.cancel();
            // By code, the day index and master link that walkMealDays changed are put back.
            if (byCode()) {
                meals.setIndexName(MealsByDay);
                meals.setMasterLinkEnabled(true);
            } else if (!notSaved_.isEmpty() && data_.PersonDay.active()) {
                // Every day's rows are shown to look over what changed; nothing did: the main
                // window's day is shown whole again now, not once this window closes.
                meals.setRange({data_.PersonDay.value(col::AutoIncKey)});
            }
        });
    }
    // The count lines are written even when a table could not be restored; the recipe run reports
    // no processed count, as walkRows counts none of its rows.
    quietly([this] {
        log_(QStringLiteral(" "));
        if (!notSaved_.isEmpty()) log_(QStringLiteral(" ****  NOTHING WAS SAVED: ") + notSaved_);
        switch (kind()) {
        case Kind::Favorites:
            log_(QStringLiteral("Total number of Favorites records processed: ") + QString::number(counts_.processed));
            log_(QStringLiteral("Total number of Favorites records updated: ") + QString::number(counts_.updated));
            break;
        case Kind::Recipes:
            log_(QStringLiteral("Total number of Recipe Detail records updated: ") + QString::number(counts_.updated));
            break;
        case Kind::MealDays:
            log_(QStringLiteral("Total number of meal day records processed: ") + QString::number(counts_.processed));
            log_(QStringLiteral("Total number of meal day records updated: ") + QString::number(counts_.updated));
            break;
        }
        log_(QStringLiteral("*** END OF REPORT ***"));
    });
}

} // namespace pelmo::maintenance
