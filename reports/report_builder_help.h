// The help of the report building tools: the designer's guide and the guide to expressions and
// hooks (our pages in place of the designer vendor's manuals), its tutorial on the web, and the help
// menu the report explorer and the designer add to theirs.
#pragma once

#include "platform/ui/menu_table.h"

namespace pelmo::reports {

// Where the designer vendor offers its tutorial; the question names it.
inline constexpr char TutorialAddress[] = "https://www.digital-metaphors.com/";

// The help pages, by topic.
void showDesignerGuide();
void showExpressionsGuide();
void showReportBuildingTools();
// Asks whether to fetch the tutorial and, on Yes, hands its web address to the desktop; nothing is
// downloaded or run here.
void offerTutorial();
// What the reporting window's "&About" says.
QString aboutText();

// "&Help" as a sub-menu entry whose menu is named `menuName`, for a window's menu table.
pelmo::ui::MenuEntry reportBuilderHelpMenu(const QString& menuName);

} // namespace pelmo::reports
