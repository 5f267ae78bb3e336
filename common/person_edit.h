#pragma once
// Settling the People table's pending edit before the current person is left, another window opens
// or a calculation reads the person's stored values: a Yes/No question, Yes posts (a failing post is
// cancelled), No cancels, except before a goal command, where No leaves the edit pending. What an
// editor bound to the table holds and has not written yet (a typed birth date) counts as a change.

namespace db {
class DataSet;
}

namespace pelmo::common {

enum class Settle {
    BeforeLeaving, // window close, page change, import/export: a failing post is cancelled silently
    ForReport,     // CheckPeopleState, the body calculation: a failing post is cancelled and reported
    BeforeTracker, // the tracker and album buttons: asks about "The People table"
    // The goal commands (pick a ratio, open the DRI planner, make a DRI plan): No leaves the edit
    // pending and the command goes on; a failing post is cancelled, reported, and stops it.
    BeforeGoalCommand,
};
// False when the command must stop.
bool settlePersonEdit(db::DataSet& personDB, Settle variant);

} // namespace pelmo::common
