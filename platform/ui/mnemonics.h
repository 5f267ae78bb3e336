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

} // namespace pelmo::ui
