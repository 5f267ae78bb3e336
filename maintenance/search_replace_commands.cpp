/*
 * Carries out Search and Replace on meals, favorites and recipe ingredients: it builds the
 * statements the window runs, then overwrites each chosen row with the replacement row held in
 * dm.dxSandR. replaceRows checks the replacement before anything is written. It then opens one
 * parameterised one-row query inside a single transaction and re-reads that query for each key.
 * The first row it edits builds an OverwritePlan that pairs replacement fields with query fields,
 * and every later row reuses that plan. After the commit, the data module's own copy of the table
 * re-reads and its totals are brought up to date, for ingredients through rereadIngredients.
 */
#include "maintenance/search_replace_commands.h"

#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/nutrient_rows.h"
#include "datamodule/recipe_totals.h"
#include "datamodule/table_events.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <optional>
#include <set>

namespace pelmo::maintenance {

using ui::Dialogs;

namespace {

// The table name that follows "from" in the food-list statement; tableName also uses it for the
// two tables other than meals. An enum value outside the three cases gives an empty string.
QString fromName(SearchTable table) {
    switch (table) {
    case SearchTable::Meals: return QStringLiteral("meals");
    case SearchTable::Favorites: return QStringLiteral("Favorites");
    case SearchTable::Ingredients: return QStringLiteral("RecipeDet");
    }
    return {};
}

// The name put into the update statement: "Meals" with a capital for meals, otherwise the same as
// fromName.
QString tableName(SearchTable table) {
    return table == SearchTable::Meals ? QStringLiteral("Meals") : fromName(table);
}

// How a replacement's Food_Code (text) goes into the stored rows (a whole number): empty gives
// none; anything else that is no whole number is refused.
std::optional<QVariant> foodCode(const QVariant& text) {
    const QString code = text.toString().trimmed();
    // Blank or whitespace-only text gives a null QVariant, so the target's Food_Code is cleared
    // rather than refused.
    if (code.isEmpty()) return QVariant();
    bool whole = false;
    const qlonglong number = code.toLongLong(&whole);
    // Example: " 42 " trims to "42" and gives 42; "4.2" or "abc" fail toLongLong and give nullopt,
    // which replaceRows turns into a refusal before any write.
    if (!whole) return std::nullopt;
    return QVariant(number);
}

// Multiplies a stored number by the gram ratio; a null or invalid value stays empty rather than
// becoming 0. Example: 10 with ratio 0.5 gives 5.
QVariant scaled(const QVariant& value, double ratio) {
    if (value.isNull() || !value.isValid()) return {};
    return value.toDouble() * ratio;
}

// How the replacement's columns go into a target row, looked up once for a run (the one-row
// query keeps its fields from row to row).
class OverwritePlan {
public:
    // The plan keeps raw field pointers, so both datasets must keep their fields for as long as it
    // runs; replaceRows builds it only after the query has opened on its first row.
    OverwritePlan(const db::DataSet& replacement, db::DataSet& target, ReplaceOption option)
        : keepGrams_(option == ReplaceOption::MaintainGramWeight) {
        // The loop over the nutrients: from Unit to the last column, without the record number
        // and Key; under "Maintain gram weight" Glycemic_Index and Unit are set afterwards, as they are.
        const db::Field* unit = replacement.findField(col::Unit);
        // The walk starts at the replacement's Unit column. Without a Unit column the start index
        // is fieldCount, so nothing is walked. Columns the target lacks are passed over.
        for (int i = unit ? unit->index() : replacement.fieldCount(); i < replacement.fieldCount(); ++i) {
            const db::Field& from = replacement.field(i);
            const QString& name = from.name();
            if (name.compare(QLatin1String("recid"), Qt::CaseInsensitive) == 0 ||
                name.compare(col::Key, Qt::CaseInsensitive) == 0)
                continue;
            db::Field* to = target.findField(name);
            if (!to) continue;
            const bool asIs = name.compare(col::Glycemic_Index, Qt::CaseInsensitive) == 0 ||
                              name.compare(col::Unit, Qt::CaseInsensitive) == 0;
            // Under Maintain gram weight, Glycemic_Index and Unit stay out of the scaled walk and
            // are copied unscaled through identity_. Under Replace Amount they sit in both lists
            // and get the same value twice.
            if (keepGrams_ && asIs) continue;
            walked_.push_back({&from, to});
        }
        // These five columns, and Amount, Grams_g and Food_Code below, are looked up with
        // fieldByName, so both sides must have them.
        for (QLatin1String name : {col::Unit, col::Source, col::Food_Group, col::Food, col::Glycemic_Index})
            identity_.push_back({&replacement.fieldByName(name), &target.fieldByName(name)});
        amountFrom_ = &replacement.fieldByName(col::Amount);
        amountTo_ = &target.fieldByName(col::Amount);
        gramsTo_ = &target.fieldByName(col::Grams_g);
        codeTo_ = &target.fieldByName(col::Food_Code);
    }

    // The target row (being edited) takes the replacement's values; `ratio` is the target's gram
    // weight to the replacement's.
    void run(db::DataSet& target, const QVariant& code, double ratio) const {
        // Grams_g is saved first because the walk may overwrite it. Under Maintain gram weight it
        // is put back, so the target keeps exactly the weight it had.
        const QVariant oldGrams = gramsTo_->value();
        for (const auto& [from, to] : walked_)
            to->setValue(keepGrams_ ? scaled(from->value(), ratio) : from->value());
        if (keepGrams_) gramsTo_->setValue(oldGrams);
        for (const auto& [from, to] : identity_)
            to->setValue(from->value());
        codeTo_->setValue(code);
        // Amount is scaled like the nutrients. Example: a 50 g target against a 100 g replacement
        // gives ratio 0.5, so an amount of 1 becomes 0.5 and 10 g of protein becomes 5.
        amountTo_->setValue(keepGrams_ ? scaled(amountFrom_->value(), ratio) : amountFrom_->value());
        // Derived columns are written last, so they are worked out from the values just copied.
        writeDerivedNutrients(target);
    }

private:
    // keepGrams_ decides whether values are scaled; walked_ pairs the nutrient columns, and
    // identity_ pairs the five columns copied as they are.
    bool keepGrams_;
    std::vector<std::pair<const db::Field*, db::Field*>> walked_, identity_;
    const db::Field* amountFrom_;
    db::Field *amountTo_, *gramsTo_, *codeTo_;
};

// Re-reads the ingredient table, then makes each touched recipe current in the header in turn and
// refreshes its totals, and finally locates the recipe that was current before. An empty set, or a
// closed or empty header, stops after the ingredient re-read. A recipe no longer in the header is
// passed over.
void rereadIngredients(DataModule& dm, const std::set<qlonglong>& recipes) {
    dm.RecipeDet.refresh();
    db::Table& header = dm.Recipe;
    if (recipes.empty() || !header.active() || header.isEmpty()) return;
    const QVariant current = header.value(col::Key);
    for (qlonglong recipe : recipes)
        if (header.locate(col::Key, recipe)) events::refreshRecipeTotals(dm);
    if (current.isValid()) header.locate(col::Key, current);
}

} // namespace

// Three lines: select, from and order. Each food name comes back once, in lower case.
QStringList foodListSql(SearchTable table) {
    return {QStringLiteral("select distinct lower(Food) as Food"), QStringLiteral("from ") + fromName(table),
            QStringLiteral("order by Food asc")};
}

// The middle line is the where clause on :name, compared against the lower-cased food; each table
// has its own sort order.
QStringList matchSql(SearchTable table) {
    const QString where = QStringLiteral("where lower(food) = :name ");
    switch (table) {
    case SearchTable::Meals:
        return {QStringLiteral("Select * from Meals "), where,
                QStringLiteral("order by Person, Day, Meal, Time, food asc")};
    case SearchTable::Favorites:
        return {QStringLiteral("Select * from Favorites "), where, QStringLiteral("order by Person,  Food asc")};
    case SearchTable::Ingredients:
        return {QStringLiteral("Select * from RecipeDet"), where, QStringLiteral("order by Recipe_Name,  Food asc")};
    }
    return {};
}

// Meals rows are found by Key_AutoInc and the other two tables' rows by Key, each through the :key
// parameter.
QStringList updateSql(SearchTable table) {
    return {QStringLiteral("Select * from ") + tableName(table),
            table == SearchTable::Meals ? QStringLiteral("where Key_AutoInc = :key")
                                        : QStringLiteral("where [Key] = :key")};
}

QString keyColumn(SearchTable table) {
    return table == SearchTable::Meals ? QString(col::Key_Autoinc) : QString(col::Key);
}

// Returns -1 for a refusal: no replacement row, a bad Food_Code, or no gram weight under Maintain
// gram weight. Otherwise it returns the count of rows written, which can be 0.
int replaceRows(DataModule& dm, SearchTable table, const QVariantList& keys, ReplaceOption option,
                const ReplaceRefresh& refresh) {
    Dialogs& ui = Dialogs::instance();
    memdata::MemTable& replacement = dm.dxSandR;
    if (!replacement.active() || replacement.isEmpty()) return -1;

    // Every check before the first write.
    const std::optional<QVariant> code = foodCode(replacement.value(col::Food_Code));
    if (!code) {
        ui.error(QStringLiteral("The Food Code of the replacement food must be empty or a whole number: \"") +
                 replacement.value(col::Food_Code).toString() + QStringLiteral("\".\rNothing was replaced."));
        return -1;
    }
    const db::Field& grams = replacement.fieldByName(col::Grams_g);
    const bool keepGrams = option == ReplaceOption::MaintainGramWeight;
    // A null or zero gram weight is refused here because each target's ratio divides by it.
    if (keepGrams && (grams.isNull() || grams.asFloat() == 0)) {
        ui.error(QStringLiteral("The replacement food has no gram weight (Grams g), so it cannot be scaled to "
                                "the gram weight of the foods it replaces.\rGive the replacement food a gram "
                                "weight, or choose \"Replace Amount\".\rNothing was replaced."));
        return -1;
    }

    // Built lazily inside the first edit, once the query has fields to point at.
    std::optional<OverwritePlan> plan;
    db::Query update(dm.connection, QStringLiteral("UpdateQuery"));
    update.setLive(true);
    update.setSql(updateSql(table));
    // weightless counts targets that have no gram weight to keep; recipes collects the recipe keys
    // of the ingredient rows written.
    int replaced = 0, weightless = 0;
    std::set<qlonglong> recipes;
    const auto progress = [&](int done) {
        if (refresh.progress) refresh.progress(done);
    };
    int done = 0;
    {
        db::Transaction transaction(dm.connection);
        for (const QVariant& key : keys) {
            // done counts every key, skipped ones too, so the call after the loop reports
            // keys.size().
            progress(done++);
            // One statement for the run: the next key re-reads the query rather than reopening it.
            update.setParam(QStringLiteral("key"), key);
            try {
                // An open query is only refreshed for the new parameter; the first key opens it. A
                // failure is said together with the statement text, and that key is passed over.
                if (update.active())
                    update.refresh();
                else
                    update.open();
            } catch (const db::Error&) {
                ui.error(QStringLiteral("could not prepare that query\r") + update.sql().join(QLatin1Char('\r')));
                continue;
            }
            if (update.isEmpty()) continue; // deleted since the search
            double ratio = 1;
            if (keepGrams) {
                const db::Field& old = update.fieldByName(col::Grams_g);
                // A target without a gram weight has nothing to scale to, so it is counted and
                // left unchanged. Example ratio: a 50 g target against a 200 g replacement gives
                // 0.25.
                if (old.isNull()) {
                    ++weightless;
                    continue;
                }
                ratio = old.asFloat() / grams.asFloat();
            }
            // writeRowOrSay runs the edit and reports the outcome. A row it could not write is not
            // counted, and the run goes on to the next key.
            const db::RowOutcome written =
                ui::writeRowOrSay(update,
                                  [&] {
                                      update.edit();
                                      if (!plan) plan.emplace(replacement, update, option);
                                      plan->run(update, *code, ratio);
                                  },
                                  {QStringLiteral("Could not post to UpdateQuery. No change was performed")});
            if (written == db::RowOutcome::Written) {
                ++replaced;
                // The ingredient row's MasterKey names its recipe. The set holds each recipe once,
                // so its totals are refreshed once however many of its rows changed.
                if (table == SearchTable::Ingredients)
                    recipes.insert(update.fieldByName(col::MasterKey).value().toLongLong());
            }
        }
        // The query closes and the transaction commits before any table re-reads, so the re-reads
        // see the written rows.
        update.close();
        transaction.commit();
    }
    progress(done);
    if (weightless > 0)
        ui.information(QString::number(weightless) +
                       QStringLiteral(" of the selected foods have no gram weight (Grams g) to keep, so they "
                                      "were not replaced."));

    switch (table) {
    case SearchTable::Meals: {
        {
            // BulkMealChange is held only around the Meals re-read, with totals left to the
            // caller; mealPosted then runs once after it ends, not once per row.
            mealday::BulkMealChange still(dm, {}, mealday::BulkMealChange::Totals::LeftToCaller);
            dm.Meals.refresh();
        }
        events::mealPosted(dm);
        break;
    }
    case SearchTable::Favorites:
        dm.Favorites.refresh();
        if (refresh.favoritesReread) refresh.favoritesReread();
        break;
    case SearchTable::Ingredients: rereadIngredients(dm, recipes); break;
    }
    return replaced;
}

} // namespace pelmo::maintenance
