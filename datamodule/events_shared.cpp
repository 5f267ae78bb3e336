// What the event files share: installation, messages, the chart routines bound to their windows.
#include "datamodule/datamodule.h"
#include "datamodule/events_internal.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_charts.h"
#include "datamodule/nutrient_rows.h"
#include "datamodule/table_events.h"
#include "datamodule/window_hooks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/db/error.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

namespace pelmo::events {

namespace detail {

void say(const QString& text) {
    ui::Dialogs::instance().information(text);
}

void refuseNegativeNutrients(db::DataSet& row) {
    for (const NutrientInfo& nutrient : nutrientBlock()) {
        if (nutrient.id == Nutrient::Pot_Renal_Acid_Load || nutrient.id == Nutrient::Atkins_Carbs) continue;
        const db::Field* field = row.findField(QLatin1String(nutrient.name));
        if (!field || field->isNull() || field->asFloat() >= 0) continue;
        say(field->displayLabel() + QStringLiteral(" cannot be less than zero (") + QString::number(field->asFloat()) +
            QStringLiteral(" was entered). Enter zero or more, or leave it empty."));
        throw db::Abort();
    }
}

db::DataSet::ErrorEvent sayThenCancel(const QString& message) {
    return [message](db::DataSet& ds, const db::Error&, db::ErrorAction&) {
        say(message);
        ds.cancel();
    };
}

db::DataSet::ErrorEvent cancelThenSay(const QString& message) {
    return [message](db::DataSet& ds, const db::Error&, db::ErrorAction&) {
        ds.cancel();
        say(message);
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

void runDototals() {
    if (hooks::Form1 && SuppressTotals != 1) hooks::Form1->Dototals();
}

QString timeStamp() {
    return ui::Formats::dateTime(QDateTime::currentDateTime(), QStringLiteral("yyyymmddhhmmss"));
}

// A row's nutrients for the charts.
using pelmo::rowNutrients;

} // namespace detail

void installTableEvents(TDataModule2& module, db::Subscriptions& subscriptions) {
    detail::installFoodEvents(module, subscriptions);
    detail::installPersonEvents(module, subscriptions);
    detail::installListEvents(module, subscriptions);
}

void PlotMealChart(TDataModule2& m) {
    if (SuppressTotals == 1 || !hooks::Form1) return;
    hooks::Form1->CurrentFoodChanged(detail::rowNutrients(m.Meals));
}

void PlotRecipeChart(TDataModule2& m) {
    if (!hooks::Form24) return;
    const db::Field& servings = m.Recipe.fieldByName(col::Servings);
    hooks::Form24->CurrentRecipeChanged(detail::rowNutrients(m.Recipe),
                                        servings.isNull() ? std::nullopt
                                                          : std::optional<double>(servings.asFloat()));
}

void PlotTotalsChart(TDataModule2& m) {
    hooks::TotalsGraphHooks* graph = hooks::Form1 ? hooks::Form1->TotalsGraph() : nullptr;
    if (!graph || TotalsGraphOpen == 0) return;
    const db::Field* meal = m.dxTotals.findField(col::Meal);
    const QString title =
        totalsChartTitle(m.PersonDB.fieldByName(col::Person).asString(),
                         m.PersonDay.fieldByName(col::Day).asDate(), meal ? meal->asString() : QString());
    graph->TotalsRowChanged(detail::rowNutrients(m.dxTotals), detail::rowNutrients(m.PersonDB), title);
}

} // namespace pelmo::events
