#pragma once
// Helpers shared by the data module's event files; not for other folders.
#include "platform/db/dataset.h"

#include <QString>
#include <QVariant>

class TDataModule2;
namespace db {
class Table;
}

namespace pelmo::events::detail {

void installFoodEvents(TDataModule2& module, db::Subscriptions& subscriptions);
void installPersonEvents(TDataModule2& module, db::Subscriptions& subscriptions);
void installListEvents(TDataModule2& module, db::Subscriptions& subscriptions);

// Every event message is an information box.
void say(const QString& text);

// Post-error handlers: the failed edit is cancelled and the message shown, in the order each table
// has it; the failure still reaches the code that posted.
db::DataSet::ErrorEvent sayThenCancel(const QString& message);
db::DataSet::ErrorEvent cancelThenSay(const QString& message);

// Null, or text of no characters: a grid cell cleared by the user holds either.
bool isBlank(const db::Field& field);

// The row's date-and-time column takes the date of its date column and keeps its own time of day
// (a null time reads as midnight). A row without a date keeps its time as it is.
void dateTheTime(db::DataSet& row, const QString& dateColumn, const QString& timeColumn);

// Ranges the detail on one key of its active index and deletes its rows from the first until none
// is left. A failing delete ends the walk and reaches the caller.
void deleteRangedRows(db::Table& detail, const QVariant& key);

// The day totals of the main window, when it exists and the totals are not held idle.
void runDototals();

// "yyyymmddhhmmss" of the moment, the tail of the names given to unnamed persons and recipes.
QString timeStamp();

} // namespace pelmo::events::detail
