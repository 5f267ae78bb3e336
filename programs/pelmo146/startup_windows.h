#pragma once
#include "app/startup.h"

#include <vector>

namespace pelmo::programs {

// The windows of Pelmo146 that live for the whole run, in the order start-up makes them after the
// main window, and the commands of the main window that open the others. The only code that knows
// every window.
std::vector<app::StartupWindow> pelmo146Windows();

} // namespace pelmo::programs
