#pragma once

class DataModule;
namespace db {
class Subscriptions;
}

// The data module's table events: defaults on insert, normalisation and derived nutrient columns
// before post, cascading deletes, the refresh of the windows that show a table (reached through
// datamodule/window_hooks.h) and the post-error messages.
namespace pelmo::events {

// Subscribes the module's handlers to its components' events, first of all listeners; they end with
// `subscriptions`. Runs before the components are opened, since opening a table
// fires its scroll event.
void installTableEvents(DataModule& module, db::Subscriptions& subscriptions);

// Handlers that windows also run directly.
// The current person changed: refreshes the People window and the Progress Tracker when open.
void personScrolled(DataModule& module);
// Meal rows changed: the day totals, then the meal chart (both idle while SuppressTotals is 1).
void mealPosted(DataModule& module);
// The day totals are out of date: the data module rebuilds them (mealday::DayTotals), then tells
// the meal-day windows (idle while SuppressTotals is 1).
void Dototals(DataModule& module);

// The records that windows chart, told to the windows that chart them: the current meal food to the
// meal-day windows (unless SuppressTotals is 1), the current recipe to the Recipe Chest, the current
// totals row against the goals to the Totals Graph (while TotalsGraphOpen is 1). Each window draws
// only while its chart shows.
void PlotMealChart(DataModule& module);
void PlotRecipeChart(DataModule& module);
void PlotTotalsChart(DataModule& module);

// Holds the module's SuppressTotals at 1 for a scope and gives back the value it found, so that a caller that
// already held it keeps holding it.
class SuppressTotalsGuard {
public:
    explicit SuppressTotalsGuard(DataModule& module);
    ~SuppressTotalsGuard();
    SuppressTotalsGuard(const SuppressTotalsGuard&) = delete;
    SuppressTotalsGuard& operator=(const SuppressTotalsGuard&) = delete;

private:
    DataModule& module_;
    int saved_;
};

} // namespace pelmo::events
