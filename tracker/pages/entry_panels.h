// The entry panels of the Progress Tracker's data tabs: the boxes of one new reading, the
// "&Add This Entry" button and the tab's "&Help". Each box keeps its component's object name, by
// which the window finds it.
#pragma once

class QWidget;

namespace pelmo::tracker {

struct TrackerGrid;

// Fills `panel` with the entry boxes of `grid`'s tab (nothing for the Measurements tab, whose
// frames the window places itself).
void buildEntryPanel(const TrackerGrid& grid, QWidget* panel);

} // namespace pelmo::tracker
