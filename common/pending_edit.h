#pragma once
#include <QString>

namespace db {
class DataSet;
}

namespace pelmo::common {

// A window settling a table's unsaved row before it goes on: when the table is being edited or
// inserted into, `question` is asked (Yes/No). Yes posts the row, and a post that fails is given up
// with `failure` said (without one, the table's own error handling has said why); No cancels it.
// Nothing is asked otherwise. What an editor bound to the table holds and has not written yet (a
// cell's typed value) is written first, and counts as a change.
void settlePendingEdit(db::DataSet& table, const QString& question, const QString& failure = {});

} // namespace pelmo::common
