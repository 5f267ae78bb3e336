#pragma once
#include <QWidget>
#include <memory>

namespace pelmo::app {
class MainWindowHost;
}

namespace pelmo::foods {

// Makes the Food Database window at start-up and connects the main window's "Foods &Database"
// command to it. Pick Meal and Time (made later) finds the window's panel through Form3.
std::unique_ptr<QWidget> createFoodDatabaseWindow(pelmo::app::MainWindowHost& mainWindow);

} // namespace pelmo::foods
