#pragma once
// One way to write a row: set it, post it, and leave no half-written row behind when either fails.
#include <functional>

namespace db {

class DataSet;

// What became of a row a command set out to write.
enum class RowOutcome {
    Refused, // a check said why before anything was written
    Failed,  // the write failed: the row was cancelled and the failure said
    Written,
};

// Drops the row being edited or inserted, if any. A cancel that fails as well is passed over: the
// failure that led here is the one worth telling, and the next read of the table takes the row back.
void cancelQuietly(DataSet& ds) noexcept;

// Writes one row: `fill` puts the data set into insert or edit state and sets the values (none: the
// row being edited is posted as it stands), then the row is posted. When any of it fails, the pending
// row is cancelled and the error goes on to the caller.
void writeRow(DataSet& ds, const std::function<void()>& fill = {});

} // namespace db
