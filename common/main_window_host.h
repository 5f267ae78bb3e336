#pragma once
#include "common/meal_day_window.h"
#include <QString>
#include <QStringList>
#include <functional>

class DataModule;
class QWidget;

namespace pelmo::common {

// What the other windows of the main program ask of the main window: its commands, its person
// picker, its pending meal edit and the windows it closes at exit, besides what the meal-day dialogs
// ask of it. The main window implements it; the program's start-up hands it to the code that connects
// each window.
class MainWindowHost : public MealDayHost {
public:
    // The main window itself, as the owner of the windows opened from it.
    virtual QWidget* hostWidget() = 0;
    // The data module the main window shows, for the windows it opens.
    virtual DataModule& dataModule() = 0;

    // Enables a command of the main window's menus (and the tool-bar button that runs it) and runs
    // `handler` when it is chosen, through the command boundary. A name the main window does not
    // have is a programming error: std::logic_error.
    virtual void connectCommand(const QString& name, std::function<void()> handler) = 0;
    // The handler a command runs, to run it from another window; empty while the command waits for
    // its window's code. A name the main window does not have: std::logic_error.
    virtual std::function<void()> commandHandler(const QString& name) const = 0;

    // The meal being edited is posted (or its empty row dropped) before another window changes data.
    virtual void CheckMealsState() = 0;
    // The person picker takes these items, then `current` as its text when not empty, which makes
    // that person current.
    virtual void FillPersonPicker(const QStringList& names, const QString& current = {}) = 0;
    // The check of "View Pies/Bars in &Grams".
    virtual bool PiesAndBarsInGrams() const = 0;

    // The Food Database window, closed with the main window when it was shown from there;
    // `FoodDBShown` says whether it was.
    virtual void setFoodDatabaseWindow(QWidget* window) = 0;
    virtual void setFoodDBShown(bool shown) = 0;
    // The Favorites window, the same way (`FavoritesShown`).
    virtual void setFavoritesWindow(QWidget* window) = 0;
    virtual void setFavoritesShown(bool shown) = 0;
};

} // namespace pelmo::common
