#pragma once
// The day totals as the data module keeps them: its table events rebuild them through the totals
// engine, then tell the meal-day windows, which only redraw. The engine draws into the charts of the
// window that shows the totals, handed here for as long as that window shows them.
#include "platform/db/subscription.h"

#include <memory>

class DataModule;

namespace pelmo::mealday {

struct MacroCharts;
class TotalsEngine;
class TotalsHost;

class DayTotals {
public:
    explicit DayTotals(DataModule& module);
    ~DayTotals();
    DayTotals(const DayTotals&) = delete;
    DayTotals& operator=(const DayTotals&) = delete;

    // The totals are shown in `charts`, with what the engine asks of `host`, until the handle goes;
    // a later show replaces an earlier one.
    [[nodiscard]] db::Subscription show(const MacroCharts& charts, TotalsHost& host);
    // The engine of the window that shows the totals; nullptr while none does.
    TotalsEngine* engine() const;

    // What the engine does (TotalsEngine::Dototals, RefreshMeals, and the current food's pie cleared);
    // nothing while no window shows the totals.
    void rebuild();
    void refreshMeal();
    void clearCurrentFood();

private:
    struct Shown;
    DataModule& module_;
    std::shared_ptr<Shown> shown_;
};

} // namespace pelmo::mealday
