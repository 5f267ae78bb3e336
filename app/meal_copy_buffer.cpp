/*
 * Fills the data module's copy buffer with rows of the current day, and pastes them back as new
 * rows of whichever day is current. Each copy empties the buffer and copies all of Meals into it,
 * then deletes the rows a filter refuses. A MarkBuffer guard records the kind when the copy ends.
 * The paste runs inside one bulk meal change and writes each buffered row through writeRowOrSay. A
 * failed row becomes db::Abort, which ends the loop but keeps the rows written before it.
 */
#include "app/meal_copy_buffer.h"

#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"

#include <QDateTime>
#include <exception>
#include <optional>
#include <vector>

namespace pelmo::app {

namespace {

using ui::Dialogs;

using Kind = mealday::CopyBuffer::Kind;

// Every copy ends by naming what the buffer holds, also when an error cut the copy short: the rows
// buffered so far are what a paste gets.
struct MarkBuffer {
    DataModule& data;
    Kind kind;
    // The destructor also runs when an exception leaves the copy, so the kind is set on every exit
    // path, including when the buffer holds only part of the rows.
    ~MarkBuffer() { data.copyBuffer.filled(kind); }
};

// Holds a grid in update mode for one scope and ends update mode on any exit. A null view is
// accepted and does nothing. Copying is deleted, so each beginUpdate is matched by exactly one
// endUpdate.
struct GridUpdate {
    grid::GridView* view;
    explicit GridUpdate(grid::GridView* v) : view(v) {
        if (view) view->beginUpdate();
    }
    ~GridUpdate() {
        if (view) view->endUpdate();
    }
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;
};

// The buffer emptied and filled with the current day's foods; Meals returns to its row.
void bufferTheDay(DataModule& data) {
    // copyRows walks Meals; the guard puts Meals back on the row it was on when this function
    // returns.
    const db::BookmarkGuard back(data.Meals);
    // Closing first drops the previous copy, so afterwards the buffer holds only the current day's
    // rows.
    data.copyBuffer.rows().close();
    data.copyBuffer.rows().copyRows(data.Meals);
}

// Deletes the buffer rows `keep` refuses.
template <class Keep> void keepOnly(memdata::MemTable& buffer, Keep&& keep) {
    const db::ControlsGuard still(buffer);
    // Bookmarks are collected in one pass and rows are removed in a second pass, so removing rows
    // does not disturb the walk over the buffer.
    std::vector<db::DataSet::Bookmark> doomed;
    for (buffer.first(); !buffer.eof(); buffer.next())
        if (!keep(buffer)) doomed.push_back(buffer.bookmark());
    for (const db::DataSet::Bookmark row : doomed)
        if (buffer.gotoBookmark(row)) buffer.remove();
    // The buffer is left on its first remaining row.
    buffer.first();
}

bool sameValue(const db::Field& a, const db::Field& b) {
    // Two nulls count as equal, a null and a value do not, and two non-null fields are compared by
    // value.
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.value() == b.value();
}

// The time of day as the grid shows it with seconds: milliseconds do not make another time.
std::optional<QTime> timeOfDay(const db::Field& time) {
    if (time.isNull()) return std::nullopt;
    const QTime t = time.asDateTime().time();
    // For example, 12:30:15.250 and 12:30:15.900 both become 12:30:15, so two foods with these
    // times match.
    return QTime(t.hour(), t.minute(), t.second());
}

// A new row of the current day: its own key (the table numbers it), the day's person and date;
// everything else as the source has it.
void fillMealRowFrom(DataModule& data, const db::DataSet& source) {
    db::Table& meals = data.Meals;
    // These four columns, and the buffer's RecId column, are not copied from the source; the last
    // three are set from the current PersonDay row further down.
    const QLatin1String ownColumns[] = {col::Key_Autoinc, col::PerDayKey, col::Day, col::Person};
    const auto isOwn = [&ownColumns](const QString& name) {
        for (const QLatin1String own : ownColumns)
            if (name.compare(own, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (int i = 0; i < source.fieldCount(); ++i) {
        const db::Field& from = source.field(i);
        // A null source value is skipped, so that column keeps what append gave it. A source
        // column that Meals lacks is ignored because findField finds nothing.
        if (from.isNull() || isOwn(from.name()) ||
            from.name().compare(memdata::MemTable::RecIdName, Qt::CaseInsensitive) == 0)
            continue;
        if (db::Field* to = meals.findField(from.name())) to->setValue(from.value());
    }
    const db::Table& day = data.PersonDay;
    meals.setValue(col::Person, day.value(col::Person));
    meals.setValue(col::Day, day.value(col::Day));
    // The new food is tied to the current day through that day's AutoIncKey.
    meals.setValue(col::PerDayKey, day.value(col::AutoIncKey));
}

// A new row of the current day from the source's current row.
std::function<void()> newMealRow(DataModule& data, const db::DataSet& source) {
    // The lambda holds references to data and source, so it must run while both still exist. Both
    // callers pass it straight to a write call.
    return [&data, &source] {
        data.Meals.append();
        fillMealRowFrom(data, source);
    };
}

void pasteRow(DataModule& data, const db::DataSet& buffer) {
    const ui::RowFailure failure{.text = QStringLiteral("ERROR Could not paste the food record. "),
                                 .abortFails = true};
    // The paste ends at a failed row; the rows pasted before it stay.
    if (ui::writeRowOrSay(data.Meals, newMealRow(data, buffer), failure) != db::RowOutcome::Written)
        throw db::Abort();
}

} // namespace

QString noDayRefusal(DataModule& data) {
    // A day counts as current only when PersonDay is open and has a row.
    if (data.PersonDay.active() && !data.PersonDay.isEmpty()) return {};
    return QStringLiteral("There is no current day. Create a new day (or pick one) first, then try again.");
}

void changeDayFoods(DataModule& data, const std::function<void()>& work) {
    // The change covers dxTotals and Meals. finish is reached only when work returns normally; an
    // exception passes through the change object's destructor on its way to the caller.
    mealday::BulkMealChange change(data, {data.dxTotals, data.Meals});
    work();
    change.finish();
}

void addMealRowFrom(DataModule& data, const db::DataSet& source) {
    db::writeRow(data.Meals, newMealRow(data, source));
}

// ---- Copies ----

void copyWholeDay(DataModule& data) {
    // Declared first, so it is destroyed last, after the busy cursor is restored. The buffer is
    // marked Day even if bufferTheDay throws.
    const MarkBuffer mark{data, Kind::Day};
    const ui::BusyCursor busy;
    bufferTheDay(data);
}

void copyCurrentMeal(DataModule& data, grid::GridView* mealsView) {
    const MarkBuffer mark{data, Kind::Day};
    const ui::BusyCursor busy;
    db::Table& meals = data.Meals;
    // The meal is read from the current row before Meals is moved to its first row below. An empty
    // day gives an empty QVariant here.
    const QVariant meal = meals.isEmpty() ? QVariant() : meals.value(col::Meal);
    // Back on its row before the controls and the grid come back.
    const GridUpdate frozen(mealsView);
    const db::ControlsGuard still(meals);
    const db::BookmarkGuard back(meals);
    // Meals moves with its controls disabled and the grid frozen, so the screen does not follow
    // the walk.
    meals.first();
    bufferTheDay(data);
    // The Meal field's index is looked up once, so the filter does not search by name for each
    // buffered row.
    const int mealField = data.copyBuffer.rows().fieldByName(col::Meal).index();
    keepOnly(data.copyBuffer.rows(), [&](const db::DataSet& row) { return row.field(mealField).value() == meal; });
}

void copyThisFood(DataModule& data) {
    const MarkBuffer mark{data, Kind::Food};
    const ui::BusyCursor busy;
    db::Table& meals = data.Meals;
    bufferTheDay(data);
    // On an empty day the buffer stays empty, because it was just refilled with no rows, but it is
    // still marked Food.
    if (meals.isEmpty()) return;
    // The current food's time is read once. Each buffered row must then match it on meal, food,
    // amount and unit, and on time to the second.
    const std::optional<QTime> time = timeOfDay(meals.fieldByName(col::Time));
    keepOnly(data.copyBuffer.rows(), [&](const db::DataSet& row) {
        for (const QLatin1String column : {col::Meal, col::Food, col::Amount, col::Unit})
            if (!sameValue(row.fieldByName(column), meals.fieldByName(column))) return false;
        return timeOfDay(row.fieldByName(col::Time)) == time;
    });
}

bool copySelectedRows(DataModule& data, grid::GridView& mealsView) {
    // The selected positions are in selection order, and that order is kept all the way into the
    // buffer.
    const std::vector<int> selected = mealsView.selectedPositions();
    if (selected.empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There are no rows selected. You must select at least one row to copy... Try again."));
        return false;
    }
    const MarkBuffer mark{data, Kind::Day};
    db::Table& meals = data.Meals;
    memdata::MemTable& buffer = data.copyBuffer.rows();
    // The keys first: the grid's positions are those of the day as it is now.
    const int keyField = meals.fieldByName(col::Key_Autoinc).index();
    std::vector<QVariant> keys;
    for (const int position : selected)
        keys.push_back(meals.valueAt(position, keyField));

    const GridUpdate frozen(&mealsView);
    const db::ControlsGuard still(meals);
    meals.first();
    // Closing and then copying the structure of Meals drops any earlier copy and gives the buffer
    // the same columns as Meals.
    buffer.close();
    buffer.copyStructure(meals);
    buffer.open();
    bool copied = true;
    for (const QVariant& key : keys) {
        // A key that no longer locates a row is skipped and does not count as a failure.
        if (!meals.locate(col::Key_Autoinc, key)) continue;
        const db::RowOutcome buffered = ui::writeRowOrSay(
            buffer,
            [&] {
                buffer.append();
                for (int i = 0; i < meals.fieldCount(); ++i) {
                    const db::Field& from = meals.field(i);
                    // The buffer's field 0 is never written; every other buffer field whose name
                    // matches a Meals field takes that field's value.
                    if (db::Field* to = buffer.findField(from.name()); to && to->index() != 0)
                        to->setValue(from.value());
                }
            },
            {.text = QStringLiteral("Could not save the selected row to the dxmemcopy table. Exiting now"),
             .abortFails = true});
        // The first row that cannot be buffered stops the copy. Rows buffered before it remain,
        // and MarkBuffer still marks the buffer as Day.
        if (buffered != db::RowOutcome::Written) {
            copied = false;
            break;
        }
    }
    buffer.first();
    return copied;
}

// ---- Paste ----

int pasteFoodMealOrDay(DataModule& data) {
    // An unfilled buffer gets a message that lists the four copy commands; nothing changes and 0
    // is returned.
    if (!data.copyBuffer.full()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing in the copy buffer. \rUse \"Copy Selected Rows CTRL-R\" or \"Copy this food "
            "CTRL-F\"\ror \"Copy Current Meal  CTRL-M or \"Copy Whole Day CTRL-W\" to \rcopy something into "
            "the copy buffer first.\r\rTo select several rows at once, choose \"Multi-Select Mode\" from the "
            "pop-up menu \rand then use SHIFT-CLICK or CTRL-CLICK with the mouse to select. After that,\ruse "
            "\"Copy Selected Rows CTRL-R\" to copy the selected rows. "));
        return 0;
    }
    if (const QString refusal = noDayRefusal(data); !refusal.isEmpty()) {
        Dialogs::instance().information(refusal);
        return 0;
    }
    memdata::MemTable& buffer = data.copyBuffer.rows();
    int pasted = 0;
    changeDayFoods(data, [&] {
        // An inactive or empty buffer pastes nothing, but the bulk change is still finished.
        if (!buffer.active() || buffer.isEmpty()) return;
        buffer.first();
        try {
            // Kind Food pastes only the buffer's first row, which is one of the equal foods
            // copyThisFood kept.
            if (data.copyBuffer.kind() == Kind::Food) {
                pasteRow(data, buffer);
                ++pasted;
                return;
            }
            // The buffer's controls are held still while the loop walks it.
            const db::ControlsGuard bufferStill(buffer);
            for (; !buffer.eof(); buffer.next()) {
                pasteRow(data, buffer);
                ++pasted;
            }
        } catch (const db::Abort&) {
            // The failed row has been reported; the rows before it stay.
        }
        // The buffer is left on its first row, both when the loop ran to the end and when an Abort
        // stopped it.
        buffer.first();
    });
    return pasted;
}

} // namespace pelmo::app
