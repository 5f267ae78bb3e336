#pragma once

class QAction;

namespace pelmo::common {

// The "&Hide Hints" items of the main window, the Food Database window and the Recipe Chest share one
// check: checked means the program's hints are hidden.
// Makes the item checkable, gives it the current check and runs toggleHints when it is chosen.
void registerHideHintsItem(QAction* item);

// One click of any of those items: hints are shown when the item was checked before the click and hidden
// when it was not; then every registered item shows the new check.
void toggleHints();

} // namespace pelmo::common
