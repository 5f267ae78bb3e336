#pragma once
#include <QStringList>

class QWidget;

namespace pelmo::ui {

// The Alt+letter keys that two captions of one window share, where both can be pressed at once:
// menu bar items, buttons, tabs and labels of the window (but not two widgets on different pages
// of one tab or stacked widget), and the items of each of its menus among themselves. One line per
// clash, e.g. "Alt+N: \"Change &Name\" (ChangeName1), \"&Nutritional Goals\" (cxPageControl1)".
// Hidden items count, since each shows in some state of the window.
QStringList mnemonicClashes(const QWidget* window);

// While `toolWindow` (a Qt::Tool window over its owner) is active, a key it has a short cut of its own
// for does what its own does: its menu bar item, button, tab, label's buddy or action, and never the
// owner's. Qt lets an active tool window's owner take its keys too, so a key both have (Alt+X for each
// one's "E&xit") would reach whichever comes first, and the owner's Exit ends the program. Keys the
// tool window has none of its own for still reach its owner.
void keepOwnShortcutsFirst(QWidget* toolWindow);

} // namespace pelmo::ui
