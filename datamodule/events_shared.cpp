// What the event files share: installation, messages, the chart routines bound to their windows.
#include "datamodule/datamodule.h"
#include "datamodule/events_internal.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/nutrient_rows.h"
#include "datamodule/table_events.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/db/error.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

namespace pelmo::events {

namespace detail {

void refuseNegativeNutrients(db::DataSet& row) {
    const auto& fields = nutrientFields(row);
    for (const NutrientInfo& nutrient : nutrientBlock()) {
        if (nutrient.id == Nutrient::Pot_Renal_Acid_Load || nutrient.id == Nutrient::Atkins_Carbs) continue;
        const db::Field* field = fields[size_t(nutrient.id)];
        if (!field || field->isNull() || field->asFloat() >= 0) continue;
        ui::inform(field->displayLabel() + QStringLiteral(" cannot be less than zero (") +
                   QString::number(field->asFloat()) +
                   QStringLiteral(" was entered). Enter zero or more, or leave it empty."));
        throw db::Abort();
    }
}

db::DataSet::ErrorEvent sayThenCancel(const QString& message) {
    return [message](db::DataSet& ds, const db::Error&, db::ErrorAction&) {
        ui::inform(message);
        ds.cancel();
    };
}

db::DataSet::ErrorEvent cancelThenSay(const QString& message) {
    return [message](db::DataSet& ds, const db::Error&, db::ErrorAction&) {
        ds.cancel();
        ui::inform(message);
    };
}

bool isBlank(const db::Field& field) {
    return field.isNull() || field.asString().isEmpty();
}

void dateTheTime(db::DataSet& row, const QString& dateColumn, const QString& timeColumn) {
    const QDate date = row.fieldByName(dateColumn).asDate();
    if (!date.isValid()) return;
    db::Field& time = row.fieldByName(timeColumn);
    const QTime timeOfDay = time.isNull() ? QTime(0, 0) : time.asDateTime().time();
    time.setValue(QDateTime(date, timeOfDay, Qt::UTC));
}

void deleteRangedRows(db::Table& detail, const QVariant& key) {
    detail.setRange({key});
    detail.first();
    while (!detail.isEmpty())
        detail.remove();
}

void cascadeDeletes(db::Table& master, db::Table& detail, QLatin1String keyColumn,
                    db::Subscriptions& subscriptions, CascadeHold hold) {
    master.setDeleteAsUnit(true);
    subscriptions += master.on.beforeDelete.subscribe([&master, &detail, keyColumn, hold](db::DataSet&) {
        const auto deleteDetails = [&] { deleteRangedRows(detail, master.value(keyColumn)); };
        if (hold)
            hold(deleteDetails);
        else
            deleteDetails();
    });
}

QString timeStamp() {
    return ui::Formats::dateTime(QDateTime::currentDateTime(), QStringLiteral("yyyymmddhhmmss"));
}

// A row's nutrients for the charts.
using pelmo::rowNutrients;

} // namespace detail

void installTableEvents(DataModule& module, db::Subscriptions& subscriptions) {
    detail::installFoodEvents(module, subscriptions);
    detail::installPersonEvents(module, subscriptions);
    detail::installListEvents(module, subscriptions);
}

void Dototals(DataModule& m) {
    if (m.SuppressTotals == 1) return;
    m.dayTotals.rebuild();
    m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.TotalsRebuilt(); });
}

void PlotMealChart(DataModule& m) {
    if (m.SuppressTotals == 1 || !m.windows.mealDay) return;
    const NutrientValue nutrients = detail::rowNutrients(m.Meals);
    m.windows.mealDay.tell([&](hooks::MealDayHooks& window) { window.CurrentFoodUpdated(nutrients); });
}

void PlotRecipeChart(DataModule& m) {
    if (!m.windows.recipeChest) return;
    const db::Field& servings = m.Recipe.fieldByName(col::Servings);
    const NutrientValue nutrients = detail::rowNutrients(m.Recipe);
    const std::optional<double> shown =
        servings.isNull() ? std::nullopt : std::optional<double>(servings.asFloat());
    m.windows.recipeChest.tell(
        [&](hooks::RecipeChestHooks& chest) { chest.CurrentRecipeUpdated(nutrients, shown); });
}

void PlotTotalsChart(DataModule& m) {
    if (!m.windows.totalsGraph || m.TotalsGraphOpen == 0) return;
    const db::Field* meal = m.dxTotals.findField(col::Meal);
    const QString title =
        totalsChartTitle(m.PersonDB.fieldByName(col::Person).asString(),
                         m.PersonDay.fieldByName(col::Day).asDate(), meal ? meal->asString() : QString());
    const NutrientValue totals = detail::rowNutrients(m.dxTotals);
    const NutrientValue goals = detail::rowNutrients(m.PersonDB);
    m.windows.totalsGraph.tell(
        [&](hooks::TotalsGraphHooks& graph) { graph.TotalsRowUpdated(totals, goals, title); });
}

} // namespace pelmo::events
