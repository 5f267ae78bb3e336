#pragma once
// The main window's commands on the current meal day: creating and deleting a day, the checks
// before the amount dialogs and the measure converter, selecting and deleting foods, adding the
// current food to the person's favorites or to a shopping list, exporting either grid and the
// packing note. Each command is a function over the data module (and the grid it works on), so
// tests run it without showing the window; connectMealDayCommands puts them on the window.
#include <QString>
#include <functional>

class QAction;
class DataModule;
class MainWindow;

namespace pelmo::common {
class MealDayHost;
}

namespace grid {
class GridView;
}

namespace pelmo::app {

// ---- The commands ----

// "&Delete This Day": asks, and on Yes deletes the current day (the data module deletes its foods
// first). Either way the person's most recent day becomes current and the window's parts follow
// (CheckVisibility). True when the day was deleted.
bool deleteThisDay(DataModule& data, pelmo::common::MealDayHost& mainWindow);

// "Change Amount of Food" (and a double click on a food): refuses an empty day and a food whose
// Grams_g is empty or 0 (a negative weight passes), otherwise shows the Change Amount dialog.
bool changeFoodAmount(DataModule& data, const std::function<void()>& showChangeAmount);
// "Scale a Meal": the same checks with its own texts, then the Recalibrate Meal dialog.
bool scaleMeal(DataModule& data, const std::function<void()>& showRecalibrateMeal);

// The Convert Measures dialog, shown modally for `source` ("main": the current meal food) with its
// amount and unit boxes.
using MeasureConverter =
    std::function<void(const QString& source, const QString& amount, const QString& unit)>;
// "C&onvert Measure (U.S. or Canadian)": refuses a food without a gram weight; a standard unit
// converts the food's own amount and unit, any other unit offers to convert its gram weight.
bool convertFoodMeasure(DataModule& data, const MeasureConverter& convert);

// "Select All": "Multi-Select Mode" checked, the meal grid in multi-select mode with every row
// selected.
void selectAllMealRows(QAction* multiSelectMode, grid::GridView& mealsView);

// "Delete Selected": the selected foods deleted without a question, each through the table and its
// events, with the totals idle, Meals' controls held and the grid in update mode; afterwards, also
// after a failure (rows deleted before it stay deleted), the totals and the meal chart are rebuilt
// once. Returns the rows deleted.
int deleteSelectedMealRows(DataModule& data, grid::GridView& mealsView);

// "Add To --->" > "Favorites Food Database": the current food, as it is in the meal, becomes a
// favorite of the current person unless the person has it already in that unit and amount.
bool addFoodToFavorites(DataModule& data);
// "Add To --->" > "Shopping List" (the current day's person's list) and "Combined Shopping List":
// the current food is merged into the list's row of that food or added as a new row.
bool addFoodToShoppingList(DataModule& data);
bool addFoodToCombinedShoppingList(DataModule& data);

// The grid exports: the file asked for in "TotalsGrid" / "MealsGrid" of the program folder, written
// in the chosen filter's format (only the selected rows in multi-select mode), then offered to open.
// The file written, or "" when cancelled or failed.
QString exportTotalsGrid(const grid::GridView& totalsView);
QString exportMealsGrid(const grid::GridView& mealsView);

// "Packing the Database": how the database is packed (by the table pack utility).
void explainPacking();

// ---- On the main window ----

// Connects every command above that needs no window of its own, the meal-day dialogs ("&Create
// a New Day", "&New Day", "Pic&k", "&Meal Names", "Change Amount of Food", "Scale a Meal"), the copy
// buffer's copies and paste, the day file dialog ("&Import/Export") and "Style Editor" of both grids.
void connectMealDayCommands(MainWindow& window);

// The commands that open windows built elsewhere stay disabled until that window's code connects
// them here.
void connectChangeAmount(MainWindow& window, std::function<void()> showChangeAmount);
void connectScaleMeal(MainWindow& window, std::function<void()> showRecalibrateMeal);
void connectConvertMeasure(MainWindow& window, MeasureConverter convert);

} // namespace pelmo::app
