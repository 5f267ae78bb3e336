// The help menu of the report explorer and of the report designer: the report building manuals and
// their help topic.
#pragma once

#include "platform/ui/menu_table.h"

namespace pelmo::reports {

// "&Help" as a sub-menu entry whose menu is named `menuName`, for a window's menu table.
pelmo::ui::MenuEntry reportBuilderHelpMenu(const QString& menuName);

} // namespace pelmo::reports
