#pragma once
// How a command says that a row it wrote could not be stored: the write of db::writeRow, and on
// failure one message through the dialog service, as the command boundary (guarded.h) says every
// other error.
#include "platform/db/row_write.h"

#include <QString>
#include <functional>
#include <utility>

namespace pelmo::ui {

// By default a window's command: an error box, and a silent stop passed on.
struct RowFailure {
    enum class Box { Error, Information };
    // What is said; with neither a text nor a reason nothing is (the table's post-error event has
    // spoken, or the caller will).
    QString text = {};
    Box box = Box::Error;
    // The table layer's own words follow the text, on a line of their own.
    bool withReason = false;
    // A post stopped silently (db::Abort: whoever stopped it has spoken) counts as a failed write,
    // said as one when there is a text; otherwise the stop goes on to the command boundary, which
    // ends the command without a word.
    bool abortFails = false;

    // The command functions' way: an information box, whatever stopped the write.
    static RowFailure notice(QString text) { return {std::move(text), Box::Information, false, true}; }
};

// Writes the row as db::writeRow does: Written, or Failed once the row was cancelled and the failure
// said. An error from outside the table layer goes on to the caller after the cancel.
db::RowOutcome writeRowOrSay(db::DataSet& ds, const std::function<void()>& fill, const RowFailure& failure);

} // namespace pelmo::ui
