#pragma once
// The meal copy buffer: foods of the current day copied into the data module's copy buffer
// (mealday::CopyBuffer) and pasted into any day of any person. The buffer keeps its rows for the
// whole run; its kind says whether a paste takes its first row (Food) or every row (Day), or that
// nothing was copied. Each command is a function over the data module (and the meal grid where it needs one),
// so tests run it without the window.
#include <QString>
#include <functional>

class DataModule;

namespace db {
class DataSet;
}
namespace grid {
class GridView;
}

namespace pelmo::app {

// "Copy Whole Day": every food of the current day; kind Day.
void copyWholeDay(DataModule& data);
// "Copy Current Meal": the foods of the current food's meal; kind Day. `mealsView` (may be null)
// is held in update mode while the day is walked.
void copyCurrentMeal(DataModule& data, grid::GridView* mealsView);
// "Copy This Food": the current food and every food equal to it (meal, time of day to the second,
// food, amount, unit); kind Food, so a paste takes one of them.
void copyThisFood(DataModule& data);
// "Copy Selected Rows": the meal grid's selected foods in the order they were selected; kind Day.
// Without a selection it explains and leaves the buffer as it was. Meals stays on the last food
// copied. False when nothing was selected or a row could not be buffered.
bool copySelectedRows(DataModule& data, grid::GridView& mealsView);

// "Paste Food, Meal or Day": the buffer's first row (kind Food) or every row (kind Day) added to
// the current day as new rows of that day's person, with their meal, time of day, food, amount, unit
// and nutrients. With nothing copied yet, or without a current day, it explains and stops. The
// totals engine, both grids and the controls of dxTotals and Meals are held while it runs; then,
// also after a failed row (which ends the paste; rows pasted before stay), the totals and the meal
// chart are rebuilt once. Returns the rows pasted.
int pasteFoodMealOrDay(DataModule& data);

// Why a command that adds foods to the current day cannot run; empty when there is a day.
QString noDayRefusal(DataModule& data);

// Runs `work` as one bulk change of the current day's foods (mealday::BulkMealChange) with the
// controls of dxTotals and Meals still: also after an error (which reaches the caller afterwards),
// the totals and the meal chart are rebuilt once when a food was stored or deleted.
void changeDayFoods(DataModule& data, const std::function<void()>& work);

// Adds a food to the current day from the source's current row and posts it: every non-null column
// of the same name except the row's own key and its day (Key_Autoinc, PerDayKey, Day, Person, RecId),
// which come from the current day. A row that cannot be posted is cancelled and the error reaches
// the caller.
void addMealRowFrom(DataModule& data, const db::DataSet& source);

} // namespace pelmo::app
