#pragma once
// The one way to change many meal rows at once. Pasting, adding from a food window or a recipe,
// deleting a selection, loading a person's file and deleting a day all run their rows under it, so
// that twenty foods recompute the day once instead of twenty times, and the windows that show the
// day keep still meanwhile.
#include "platform/db/subscription.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class DataModule;
namespace db {
class ControlsGuard;
class DataSet;
} // namespace db
namespace pelmo::ui {
class BusyCursor;
}

namespace pelmo::mealday {

// A bulk change of the current day's meal rows for the life of a scope. From its start the day
// totals, the meal chart and the meal refresh stay idle (SuppressTotals is 1), the pointer is busy,
// the windows hear that a bulk change began, and the data sets it was given keep their controls
// still. finish() releases all of that in reverse order (SuppressTotals gets back the value it found,
// so an outer change keeps holding it); then, when a meal row was stored or deleted meanwhile, the
// after-change work runs once: the day totals and the meal chart (events::mealPosted), and its
// error reaches the caller. A change that ends without finish() does the same as its scope ends and
// lets nothing out: when an error ends the scope, that error is the one that goes on; otherwise an
// error of the after-change work is said as a late error (db::reportLateError).
class BulkMealChange {
public:
    enum class Totals {
        Rebuild,      // the after-change work runs at the end
        LeftToCaller, // the caller moves to another day or person next, which rebuilds them anyway
    };

    explicit BulkMealChange(DataModule& data,
                            std::initializer_list<std::reference_wrapper<db::DataSet>> still = {},
                            Totals totals = Totals::Rebuild);
    ~BulkMealChange();
    BulkMealChange(const BulkMealChange&) = delete;
    BulkMealChange& operator=(const BulkMealChange&) = delete;

    // Ends the change now; a second call does nothing.
    void finish();

    // Whether a meal row was stored or deleted since the change began.
    bool mealRowsWritten() const { return mealRowsWritten_; }

private:
    void release() noexcept;
    bool afterChangeDue() const { return totals_ == Totals::Rebuild && mealRowsWritten_; }

    DataModule& data_;
    Totals totals_;
    int savedSuppressTotals_;
    int uncaughtAtStart_;
    bool mealRowsWritten_ = false;
    bool begun_ = false;
    bool finished_ = false;
    std::unique_ptr<ui::BusyCursor> busy_;
    db::Subscriptions watch_;
    std::vector<std::unique_ptr<db::ControlsGuard>> still_;
};

} // namespace pelmo::mealday
