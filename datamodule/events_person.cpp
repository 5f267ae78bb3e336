// The chain person, day, meal foods: defaults and the energy split of a person, the day's cascade,
// and the windows that follow the current person, day and food.
#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/events_internal.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "datamodule/window_hooks.h"
#include "nutrition/energy.h"
#include "platform/ui/inform.h"
#include "platform/ui/formats.h"
#include "platform/ui/help_router.h"
#include "schema/columns.h"

#include <array>

namespace pelmo::events {

namespace detail {
namespace {

void personPosting(DataModule& m) {
    db::DataSet& p = m.PersonDB;
    // A birth date still to come and a negative goal are slips: said, and the post stops.
    if (const db::Field& birth = p.fieldByName(col::BirthDate);
        !birth.isNull() && birth.asDateTime().date() > QDate::currentDate()) {
        ui::inform(QStringLiteral(
            "The birth date cannot be after today. Please enter the date this person was born."));
        throw db::Abort();
    }
    refuseNegativeNutrients(p);
    if (isBlank(p.fieldByName(col::Person)))
        p.setValue(col::Person, QStringLiteral("AAAPERSON") + timeStamp());
    if (isBlank(p.fieldByName(col::Preferred_Measure)))
        p.setValue(col::Preferred_Measure, QStringLiteral("English"));
    if (p.fieldByName(col::BirthDate).isNull())
        p.setValue(col::BirthDate, QDateTime::currentDateTime().addDays(-365));

    // The goals' energy split; without any energy the stored percentages stay as they are.
    const auto split = nutrition::energySplit(p.fieldByName(col::Protein_g).asFloat(),
                                              p.fieldByName(col::Carbohydrates_g).asFloat(),
                                              p.fieldByName(col::Fat_Total_Lipids_g).asFloat());
    if (!split) return;
    p.setValue(col::PercentProtein, split->protein);
    p.setValue(col::PercentCarbs, split->carbs);
    p.setValue(col::PercentFat, split->fat);
}

// The current person as the person windows show them.
hooks::PersonShown personShown(DataModule& m, bool english) {
    hooks::PersonShown shown;
    shown.male = m.PersonDB.fieldByName(col::Sex).asString() == QLatin1String("Male");
    shown.english = english;
    m.Weights.first();
    if (!m.Weights.isEmpty()) {
        shown.goalWeight = m.Weights.fieldByName(col::GoalWeight).asFloat();
        shown.actualWeight = m.Weights.fieldByName(col::ActualWeight).asFloat();
    }
    m.Measurements.first();
    if (!m.Measurements.isEmpty())
        for (int i = 0; i < hooks::MeasurementBoxCount; ++i) {
            // As the boxes show it: two decimals at most.
            const double stored =
                m.Measurements.fieldByName(hooks::measurementColumn(hooks::MeasurementBox(i))).asFloat();
            shown.lengths[size_t(i)] = ui::Formats::number(stored, QStringLiteral("0.##")).toDouble();
        }
    return shown;
}

void personDeleted(DataModule& m) {
    if (!m.PersonDB.isEmpty()) return;
    ui::inform(QStringLiteral(
        "There are no people in the people database. Before you can create new days \rto add "
        "meals/foods to, you must have at least one person in the people database.\rAfter you add that "
        "person or yourself to the people database, you will be able to \rcreate new days and add "
        "foods to those days. "));
    ui::HelpRouter::showTopic(QStringLiteral("AddingAPerson"));
    m.windows.person.tell([](hooks::PersonWindowHooks& window) { window.NoPeopleLeft(); });
}

// The day's foods go before the day, as one bulk change, so that twenty foods do not recompute the
// day twenty times; the delete then moves to another day, whose scroll rebuilds the totals.
void personDayDeleting(DataModule& m, const std::function<void()>& deleteFoods) {
    const mealday::BulkMealChange change(m, {}, mealday::BulkMealChange::Totals::LeftToCaller);
    deleteFoods();
}

void personDayDeleted(DataModule& m) {
    {
        // The delete's own scroll follows and recomputes the totals of the day that is current then.
        SuppressTotalsGuard once(m);
        m.PersonDay.first();
    }
    if (!m.PersonDB.isEmpty() || !m.PersonDay.isEmpty()) return;
    m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.NoDaysLeft(); });
    ui::inform(QStringLiteral(
        "There are no more entries in the Person database. Please enter at least one person."));
}

void personDayScrolled(DataModule& m) {
    m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.MealRowsRegrouped(); });
    Dototals(m);
}

bool blankOrSpace(const db::Field& field) {
    const QString text = field.asString();
    return text.isEmpty() || text == QLatin1String(" ");
}

void mealScrolled(DataModule& m) {
    if (!m.windows.mealDay || m.SuppressTotals == 1 || m.Meals.controlsDisabled()) return;
    const db::DataSet& meals = m.Meals;
    const double macros = meals.fieldByName(col::Fat_Total_Lipids_g).asFloat() +
                          meals.fieldByName(col::Carbohydrates_g).asFloat() +
                          meals.fieldByName(col::Protein_g).asFloat();
    if (macros == 0) {
        m.dayTotals.clearCurrentFood();
        m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.CurrentFoodHasNoMacros(); });
    }
    const db::Field& meal = meals.fieldByName(col::Meal);
    if (blankOrSpace(meal) || blankOrSpace(meals.fieldByName(col::Food))) return;
    m.dayTotals.refreshMeal();
    m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.MealRowBecameCurrent(); });
    PlotMealChart(m);
}

} // namespace

void installPersonEvents(DataModule& m, db::Subscriptions& subs) {
    subs += m.PersonDB.on.beforePost.subscribe([&m](db::DataSet&) { personPosting(m); });
    subs += m.PersonDB.on.afterScroll.subscribe([&m](db::DataSet&) { personScrolled(m); });
    subs += m.PersonDB.on.afterDelete.subscribe([&m](db::DataSet&) { personDeleted(m); });

    subs += m.PersonDay.on.afterInsert.subscribe(
        [&m](db::DataSet& ds) { ds.setValue(col::PersonKey, m.PersonDB.value(col::Key)); });
    subs += m.PersonDay.on.afterPost.subscribe([&m](db::DataSet& ds) {
        if (!ds.isEmpty()) m.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.PersonHasDays(); });
    });
    // The day and its foods go together or not at all.
    cascadeDeletes(m.PersonDay, m.Meals, col::AutoIncKey, subs,
                   [&m](const std::function<void()>& deleteFoods) { personDayDeleting(m, deleteFoods); });
    subs += m.PersonDay.on.afterDelete.subscribe([&m](db::DataSet&) { personDayDeleted(m); });
    subs += m.PersonDay.on.afterScroll.subscribe([&m](db::DataSet&) { personDayScrolled(m); });
    // A cancelled day edit may have shown other values: the totals and the meal chart again.
    subs += m.PersonDay.on.afterCancel.subscribe([&m](db::DataSet&) { mealPosted(m); });

    subs += m.Meals.on.afterScroll.subscribe([&m](db::DataSet&) { mealScrolled(m); });
    subs += m.Meals.on.afterPost.subscribe([&m](db::DataSet&) { mealPosted(m); });
    subs += m.Meals.on.afterDelete.subscribe([&m](db::DataSet&) { mealPosted(m); });

    subs += m.MealName.on.onPostError.subscribe(cancelThenSay(
        QStringLiteral("There is an identical entry already in the table. No duplicates allowed.")));

    subs += m.dxTotals.on.afterScroll.subscribe([&m](db::DataSet&) { PlotTotalsChart(m); });
    subs += m.dxSandR.on.afterScroll.subscribe([&m](db::DataSet&) { PlotTotalsChart(m); });
}

} // namespace detail

void personScrolled(DataModule& m) {
    if (!m.windows.person) return;
    const bool english =
        m.PersonDB.fieldByName(col::Preferred_Measure).asString() == QLatin1String("English");
    const hooks::PersonShown shown = detail::personShown(m, english);
    m.windows.person.tell([&shown](hooks::PersonWindowHooks& window) { window.PersonBecameCurrent(shown); });
}

void mealPosted(DataModule& m) {
    Dototals(m);
    PlotMealChart(m);
}

SuppressTotalsGuard::SuppressTotalsGuard(DataModule& module)
    : module_(module), saved_(module.SuppressTotals) {
    module_.SuppressTotals = 1;
}

SuppressTotalsGuard::~SuppressTotalsGuard() {
    module_.SuppressTotals = saved_;
}

} // namespace pelmo::events
