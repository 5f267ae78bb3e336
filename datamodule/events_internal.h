#pragma once
// Helpers shared by the data module's event files; not for other folders.
#include "platform/db/dataset.h"

#include <QLatin1String>
#include <QString>
#include <QVariant>
#include <functional>

class DataModule;
namespace db {
class Table;
}

namespace pelmo::events::detail {

void installFoodEvents(DataModule& module, db::Subscriptions& subscriptions);
void installPersonEvents(DataModule& module, db::Subscriptions& subscriptions);
void installListEvents(DataModule& module, db::Subscriptions& subscriptions);

// Post-error handlers: the failed edit is cancelled and the message shown, in the order each table
// has it; the failure still reaches the code that posted.
db::DataSet::ErrorEvent sayThenCancel(const QString& message);
db::DataSet::ErrorEvent cancelThenSay(const QString& message);

// Refuses a row whose nutrients hold a negative amount, a typing slip that every total would carry
// on: says which and stops the post (db::Abort), the edit left as it was. The renal acid load and the
// net (Atkins) carbohydrates are differences and may be negative.
void refuseNegativeNutrients(db::DataSet& row);

// Null, or text of no characters: a grid cell cleared by the user holds either.
bool isBlank(const db::Field& field);

// The row's date-and-time column takes the date of its date column and keeps its own time of day
// (a null time reads as midnight). A row without a date keeps its time as it is.
void dateTheTime(db::DataSet& row, const QString& dateColumn, const QString& timeColumn);

// Ranges the detail on one key of its active index and deletes its rows from the first until none
// is left. A failing delete ends the walk and reaches the caller.
void deleteRangedRows(db::Table& detail, const QVariant& key);

// A delete that cascades: deleting a row of `master` first deletes the rows of `detail` whose
// active index starts with the master's `keyColumn` value, and the whole delete, its detail rows
// and what their own events write included, is one unit of work (one transaction): a failure
// anywhere leaves the master and every detail row as they were, and reaches the caller. `hold`,
// when given, runs around the detail deletes (frozen displays, idle totals) and calls its argument
// once.
using CascadeHold = std::function<void(const std::function<void()>& deleteDetails)>;
void cascadeDeletes(db::Table& master, db::Table& detail, QLatin1String keyColumn,
                    db::Subscriptions& subscriptions, CascadeHold hold = {});

// "yyyymmddhhmmss" of the moment, the tail of the names given to unnamed persons and recipes.
QString timeStamp();

} // namespace pelmo::events::detail
