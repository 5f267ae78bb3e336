#pragma once
#include <QWidget>
#include <memory>

namespace pelmo::common {
class MainWindowHost;
}

namespace pelmo::foods {

// Makes the Food Database window at start-up and connects the main window's "Foods &Database"
// command to it. Pick Meal and Time (made later) finds the window's panel through Form3.
std::unique_ptr<QWidget> createFoodDatabaseWindow(pelmo::common::MainWindowHost& mainWindow);

// Makes the Favorites window at start-up and connects the main window's favorites command to it
// (the meal edit is settled first). Pick Meal and Time finds the window's panel through FavsForm.
std::unique_ptr<QWidget> createFavoritesWindow(pelmo::common::MainWindowHost& mainWindow);

} // namespace pelmo::foods
