/*
 * Holds the day totals and the meal windows idle across a batch of meal row writes, then rebuilds
 * the totals once. The constructor takes each hold in turn and flags writes through the Meals post
 * and delete subscriptions. release drops the holds in reverse. finish or the destructor then runs
 * events::mealPosted when it is due, at most once because of finished_.
 */
#include "datamodule/bulk_meal_change.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "datamodule/window_hooks.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/busy_cursor.h"

#include <exception>

namespace pelmo::mealday {

BulkMealChange::BulkMealChange(DataModule& data,
                               std::initializer_list<std::reference_wrapper<db::DataSet>> still,
                               Totals totals)
    : data_(data), totals_(totals), savedSuppressTotals_(data.SuppressTotals),
      uncaughtAtStart_(std::uncaught_exceptions()) {
    data_.SuppressTotals = 1;
    try {
        busy_ = std::make_unique<ui::BusyCursor>();
        const auto changed = [this](db::DataSet&) { mealRowsWritten_ = true; };
        watch_ += data.Meals.on.afterPost.subscribe(changed);
        watch_ += data.Meals.on.afterDelete.subscribe(changed);
        data.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.BulkMealChangeBegins(); });
        // This is set only after the windows were told, so release announces an end only to
        // windows that heard the beginning.
        begun_ = true;
        for (db::DataSet& ds : still)
            still_.push_back(std::make_unique<db::ControlsGuard>(ds));
    } catch (...) {
        // A destructor never runs for a constructor that throws, so the holds taken so far are
        // dropped here.
        release();
        throw;
    }
}

BulkMealChange::~BulkMealChange() {
    if (finished_) return;
    finished_ = true;
    release();
    if (!afterChangeDue()) return;
    // Comparing with the count at the start means an exception already in flight when the change
    // began does not count as ending it.
    const bool endedByError = std::uncaught_exceptions() > uncaughtAtStart_;
    try {
        events::mealPosted(data_);
    } catch (const db::Error& e) {
        // When an error ended the change, that error is the one to report.
        if (!endedByError) db::reportLateError(e);
    } catch (...) {
    }
}

void BulkMealChange::finish() {
    if (finished_) return;
    finished_ = true;
    release();
    if (afterChangeDue()) events::mealPosted(data_);
}

void BulkMealChange::release() noexcept {
    watch_.clear();
    while (!still_.empty())
        still_.pop_back();
    if (begun_) data_.windows.mealDay.tell([](hooks::MealDayHooks& window) { window.BulkMealChangeEnds(); });
    begun_ = false;
    busy_.reset();
    data_.SuppressTotals = savedSuppressTotals_;
}

} // namespace pelmo::mealday
