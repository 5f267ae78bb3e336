#pragma once
// Tool bars written as tables, with the entries menus are written with (menu_table.h), so that a
// window's tool bar reads in the order the user sees it and its commands pass the command boundary.
#include "platform/ui/menu_table.h"

class QToolBar;

namespace pelmo::ui {

// An entry that shows `widget` on the bar where it stands (a page box, a search field, a drop-down
// button), made with the bar as its parent.
MenuEntry widgetItem(QWidget* widget);

// Adds the entries to a tool bar of `window`: a command becomes a tool button, a separator a
// separator, an existing item itself. A sub-menu has no place on a tool bar: std::logic_error.
void addEntries(QWidget* window, QToolBar* bar, const std::vector<MenuEntry>& entries);

} // namespace pelmo::ui
