#pragma once
#include <QWidget>
#include <functional>
#include <memory>

class FoodDatabaseWindow;
class DataModule;

namespace pelmo::common {
class MainWindowHost;
}

namespace pelmo::foods {

// Convert Measures on `source`'s current row, with the amount and unit to convert, as the dialog of
// `owner` (ConvertMeasuresDialog::convert); start-up hands it in, since the dialog is made after the food
// windows.
using ConvertMeasureRequest =
    std::function<void(const QString& source, const QString& amount, const QString& unit, QWidget* owner)>;

// Makes the Food Database window at start-up and connects the main window's "Foods &Database"
// command to it.
std::unique_ptr<QWidget> createFoodDatabaseWindow(DataModule& data, pelmo::common::MainWindowHost& mainWindow,
                                                  ConvertMeasureRequest convertMeasure);

// Makes the Favorites window at start-up and connects the main window's favorites command to it
// (the meal edit is settled first). A favorite added to the food database first settles a pending
// edit of `foodDatabase`, when there is one.
std::unique_ptr<QWidget> createFavoritesWindow(DataModule& data, pelmo::common::MainWindowHost& mainWindow,
                                               ConvertMeasureRequest convertMeasure,
                                               FoodDatabaseWindow* foodDatabase);

} // namespace pelmo::foods
