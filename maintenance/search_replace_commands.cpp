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
#include "schema/columns.h"

#include <set>

namespace pelmo::maintenance {

using ui::Dialogs;

namespace {

QString fromName(SearchTable table) {
    switch (table) {
    case SearchTable::Meals: return QStringLiteral("meals");
    case SearchTable::Favorites: return QStringLiteral("Favorites");
    case SearchTable::Ingredients: return QStringLiteral("RecipeDet");
    }
    return {};
}

QString tableName(SearchTable table) {
    return table == SearchTable::Meals ? QStringLiteral("Meals") : fromName(table);
}

// How a replacement's Food_Code (text) goes into the stored rows (a whole number): empty gives
// none; anything else that is no whole number is refused.
std::optional<QVariant> foodCode(const QVariant& text) {
    const QString code = text.toString().trimmed();
    if (code.isEmpty()) return QVariant();
    bool whole = false;
    const qlonglong number = code.toLongLong(&whole);
    if (!whole) return std::nullopt;
    return QVariant(number);
}

QVariant scaled(const QVariant& value, double ratio) {
    if (value.isNull() || !value.isValid()) return {};
    return value.toDouble() * ratio;
}

// The replacement's columns that the loop over the nutrients writes: from Unit to the last,
// without the record number and Key.
QStringList walkedColumns(const db::DataSet& replacement) {
    QStringList names;
    const db::Field* unit = replacement.findField(col::Unit);
    for (int i = unit ? unit->index() : replacement.fieldCount(); i < replacement.fieldCount(); ++i) {
        const QString name = replacement.field(i).name();
        if (name.compare(QLatin1String("recid"), Qt::CaseInsensitive) == 0 ||
            name.compare(col::Key, Qt::CaseInsensitive) == 0)
            continue;
        names << name;
    }
    return names;
}

// The target row (being edited) takes the replacement's values.
void overwrite(db::DataSet& target, const db::DataSet& replacement, const QStringList& walked,
               const QVariant& code, ReplaceOption option, double ratio, bool favorite) {
    const bool keepGrams = option == ReplaceOption::MaintainGramWeight;
    const QVariant oldGrams = target.value(col::Grams_g);
    for (const QString& name : walked) {
        db::Field* to = target.findField(name);
        if (!to) continue;
        const QVariant value = replacement.value(name);
        if (!keepGrams)
            to->setValue(value);
        else if (name.compare(col::Glycemic_Index, Qt::CaseInsensitive) != 0 &&
                 name.compare(col::Unit, Qt::CaseInsensitive) != 0)
            to->setValue(scaled(value, ratio));
    }
    if (keepGrams) target.setValue(col::Grams_g, oldGrams);
    for (QLatin1String name : {col::Unit, col::Source, col::Food_Group, col::Food})
        target.setValue(name, replacement.value(name));
    target.setValue(col::Food_Code, code);
    // A favorite's post would have lower-cased these; the one-row query runs no events.
    if (favorite)
        for (QLatin1String name : {col::Food_Group, col::Unit})
            if (!target.fieldByName(name).isNull())
                target.setValue(name, target.fieldByName(name).asString().toLower());
    const QVariant amount = replacement.value(col::Amount);
    target.setValue(col::Amount, keepGrams ? scaled(amount, ratio) : amount);
    target.setValue(col::Glycemic_Index, replacement.value(col::Glycemic_Index));
    writeDerivedNutrients(target);
}

void rereadIngredients(TDataModule2& dm, const std::set<qlonglong>& recipes) {
    dm.RecipeDet.refresh();
    db::Table& header = dm.Recipe;
    if (recipes.empty() || !header.active() || header.isEmpty()) return;
    const QVariant current = header.value(col::Key);
    for (qlonglong recipe : recipes)
        if (header.locate(col::Key, recipe)) events::RefreshTotals1Click(dm);
    if (current.isValid()) header.locate(col::Key, current);
}

} // namespace

QStringList foodListSql(SearchTable table) {
    return {QStringLiteral("select distinct lower(Food) as Food"), QStringLiteral("from ") + fromName(table),
            QStringLiteral("order by Food asc")};
}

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

QStringList updateSql(SearchTable table) {
    return {QStringLiteral("Select * from ") + tableName(table),
            table == SearchTable::Meals ? QStringLiteral("where Key_AutoInc = :key")
                                        : QStringLiteral("where [Key] = :key")};
}

QString keyColumn(SearchTable table) {
    return table == SearchTable::Meals ? QString(col::Key_Autoinc) : QString(col::Key);
}

int replaceRows(TDataModule2& dm, SearchTable table, const QVariantList& keys, ReplaceOption option,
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
    if (keepGrams && (grams.isNull() || grams.asFloat() == 0)) {
        ui.error(QStringLiteral("The replacement food has no gram weight (Grams g), so it cannot be scaled to "
                                "the gram weight of the foods it replaces.\rGive the replacement food a gram "
                                "weight, or choose \"Replace Amount\".\rNothing was replaced."));
        return -1;
    }

    const QStringList walked = walkedColumns(replacement);
    const bool favorite = table == SearchTable::Favorites;
    db::Query update(dm.AdsConnection1, QStringLiteral("UpdateQuery"));
    update.setLive(true);
    update.setSql(updateSql(table));
    int replaced = 0, weightless = 0;
    std::set<qlonglong> recipes;
    {
        db::Transaction transaction(dm.AdsConnection1);
        for (const QVariant& key : keys) {
            update.close();
            update.setParam(QStringLiteral("key"), key);
            try {
                update.open();
            } catch (const db::Error&) {
                ui.error(QStringLiteral("could not prepare that query\r") + update.sql().join(QLatin1Char('\r')));
                continue;
            }
            if (update.isEmpty()) continue; // deleted since the search
            double ratio = 1;
            if (keepGrams) {
                const db::Field& old = update.fieldByName(col::Grams_g);
                if (old.isNull()) {
                    ++weightless;
                    continue;
                }
                ratio = old.asFloat() / grams.asFloat();
            }
            try {
                update.edit();
                overwrite(update, replacement, walked, *code, option, ratio, favorite);
                update.post();
                ++replaced;
                if (table == SearchTable::Ingredients)
                    recipes.insert(update.fieldByName(col::MasterKey).value().toLongLong());
            } catch (const db::Error&) {
                if (update.state() != db::DataSet::State::Browse) update.cancel();
                ui.error(QStringLiteral("Could not post to UpdateQuery. No change was performed"));
            }
        }
        update.close();
        transaction.commit();
    }
    if (weightless > 0)
        ui.information(QString::number(weightless) +
                       QStringLiteral(" of the selected foods have no gram weight (Grams g) to keep, so they "
                                      "were not replaced."));

    switch (table) {
    case SearchTable::Meals: {
        {
            mealday::BulkMealChange still(dm, {}, mealday::BulkMealChange::Totals::LeftToCaller);
            dm.Meals.refresh();
        }
        events::MealsAfterPost(dm);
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
