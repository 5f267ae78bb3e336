#pragma once
// Escape in a window where the user types entries cancels the edit in progress instead of closing
// the window and losing what was typed: the box being typed into gets back what it held when the
// user entered it, and a row of the window's tables being edited or added is cancelled, so that the
// boxes and grids on it show what the row held. Such a window closes by its Exit item or close box,
// which ask about a pending change.
#include <functional>
#include <vector>

class QWidget;

namespace db {
class DataSet;
}

namespace pelmo::ui {

// The tables whose pending row Escape cancels, asked each time Escape is pressed.
using EditedTables = std::function<std::vector<db::DataSet*>()>;

// Escape that reaches `window` (no box, cell editor or pop-up of it took it) cancels as above; the
// handler lives as long as the window.
void escapeCancelsEdit(QWidget& window, EditedTables tables);

} // namespace pelmo::ui
