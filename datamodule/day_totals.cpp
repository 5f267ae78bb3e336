/*
 * Keeps at most one totals engine, built at each show for the charts and host handed in and
 * dropped when that show's handle goes. A count of shows lets a handle from a replaced window
 * leave the newer engine alone. The forwarding calls do nothing while no engine exists.
 */
#include "datamodule/day_totals.h"

#include "datamodule/totals_engine.h"
#include "platform/chart/chart.h"

namespace pelmo::mealday {

struct DayTotals::Shown {
    std::unique_ptr<TotalsEngine> engine;
    int shows = 0; // which show the engine belongs to, so that an earlier handle leaves a later one
};

DayTotals::DayTotals(DataModule& module) : module_(module), shown_(std::make_shared<Shown>()) {}

DayTotals::~DayTotals() = default;

db::Subscription DayTotals::show(const MacroCharts& charts, TotalsHost& host) {
    shown_->engine = std::make_unique<TotalsEngine>(TotalsTables::of(module_), charts, host);
    const int mine = ++shown_->shows;
    std::weak_ptr<Shown> weak = shown_;
    // The handle holds the state only weakly, so a handle that outlives this object does nothing.
    // For example, show 1 and then show 2 leave shows at 2, so dropping handle 1 compares 1 with 2
    // and keeps the engine.
    return db::Subscription([weak, mine] {
        if (const auto shown = weak.lock(); shown && shown->shows == mine) shown->engine.reset();
    });
}

TotalsEngine* DayTotals::engine() const {
    return shown_->engine.get();
}

void DayTotals::rebuild() {
    if (TotalsEngine* e = engine()) e->Dototals();
}

void DayTotals::refreshMeal() {
    if (TotalsEngine* e = engine()) e->RefreshMeals();
}

void DayTotals::clearCurrentFood() {
    if (TotalsEngine* e = engine()) e->currentFoodPieSeries().clear();
}

} // namespace pelmo::mealday
