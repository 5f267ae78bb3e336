#pragma once
// The data upgrade's runs without the window: each walks the copied food rows of one table and
// writes them again from the food found in the food table now (or, for recipe ingredients and meal
// foods not found there, from a favorite or a recipe), scaled to the row's own gram weight, logging
// what it could not do. The window and the benchmarks drive it alike.
#include "maintenance/food_lookup.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataModule;
namespace db {
class DataSet;
class Field;
class Table;
} // namespace db

namespace pelmo::maintenance {

enum class UpgradeRun {
    FavoritesByDescription,
    FavoritesByCode,
    RecipesByDescription,
    RecipesByCode,
    MealDaysByDescription,
    MealDaysByCode
};

// The choices of the run's tab.
struct UpgradeOptions {
    // "Change Food Names back to defaults": a run by code also takes the found food's name.
    bool renameFoods = false;
    // "Only show records that did not process successfully": no line for a row that was updated.
    bool onlyFailures = false;
};

struct UpgradeCounts {
    int processed = 0; // favorites and meal-day runs
    int updated = 0;
};



class DataUpgrade {
public:
    // `log` writes one line to the run's log. `poll` runs after each row: it lets the window
    // process what is pending and says whether Cancel was asked for.
    using Log = std::function<void(const QString&)>;
    using Poll = std::function<bool()>;
    // The message box of a post that failed; it is shown before the run goes on to its end.
    using Failure = std::function<void(const QString&)>;

    DataUpgrade(DataModule& data, Log log, Poll poll, Failure failure);
    ~DataUpgrade();
    DataUpgrade(const DataUpgrade&) = delete;
    DataUpgrade& operator=(const DataUpgrade&) = delete;

    // The run from its header line to "*** END OF REPORT ***", the tables put back as the other
    // windows show them whatever ended it. An unexpected error reaches the caller after all of that;
    // the rows posted before it stay, as after a post that failed. When the rows cannot be saved at
    // the end, none is: the log says so, the counts say no row was updated and the error (naming the
    // table) reaches the caller.
    UpgradeCounts run(UpgradeRun run, const UpgradeOptions& options,
                      const QDateTime& now = QDateTime::currentDateTime());

    // The Yes/No question that starts a run.
    static QString confirmation(UpgradeRun run);

private:
    enum class Kind { Favorites, Recipes, MealDays };
    enum class Step { FoodDatabase, Favorites, RecipeChest };
    enum class Outcome { NotFound, Done, Stop };
    struct RowText;
    struct CopyPlan;

    Kind kind() const;
    bool byCode() const;
    void walk();
    void walkFavorites();
    void walkRecipes();
    void walkMealDays();
    // Walks the rows of `rows` in their view order as it stands; false when the walk stopped.
    bool walkRows(db::Table& rows, const std::function<bool()>& eachRow);
    bool cancelled();
    // The end of every run: the tables as the windows show them, then the count lines.
    void finish() noexcept;
    void bindRow(db::Table& rows);
    RowText rowText() const;
    // One row; false when the walk stops here (a post failed).
    bool upgradeFavorite();
    bool upgradeIngredient();
    bool upgradeMealRow();
    Outcome fromLookup(const FoodLookup& lookup, Step step, const RowText& row, bool bySourceCode);
    Outcome resync(const FoodLookup& lookup, const FoodLookup::Food* food, Step step, const RowText& row);
    Outcome fromRecipe(const RowText& row);
    bool post(Step step, const RowText& row);
    void say(const QString& text, std::initializer_list<QString> fields);
    QStringList lead(const RowText& row) const;
    const CopyPlan& plan(const FoodLookup& lookup);
    const FoodLookup& lookup(std::unique_ptr<FoodLookup>& rows, FoodLookup::Rows which);

    DataModule& data_;
    Log log_;
    Poll poll_;
    Failure failure_;
    UpgradeRun run_ = UpgradeRun::FavoritesByDescription;
    UpgradeOptions options_;
    UpgradeCounts counts_;
    std::unique_ptr<FoodLookup> foods_, favorites_, recipes_;
    std::vector<std::unique_ptr<CopyPlan>> plans_;
    db::Table* rows_ = nullptr; // the table walked
    // The walked row's own fields, looked up once per run; those it has not are null.
    struct RowFields {
        db::Field *owner, *source, *food, *code, *group, *grams, *day, *amount;
    } row_{};
    QString recipe_; // the recipe whose ingredients are walked
    QString notSaved_; // why the run's rows could not be saved; empty when they were
};

} // namespace pelmo::maintenance
