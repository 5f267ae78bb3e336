#pragma once
#include <QString>
#include <QStringList>

class TDataModule2;

namespace pelmo::app {

// What the meal-day dialogs ask of the main window beyond the data module's window hooks. The main
// window implements it and sets MealDayMainWindow while it exists.
class MealDayHost {
public:
    virtual ~MealDayHost() = default;
    // The person picker cxComboBox1 takes the name and its handler runs: that person becomes current,
    // or the picker says there is no such person.
    virtual void PickPerson(const QString& name) = 0;
    // TForm1.CheckVisibility: the window's parts by whether there are people and days.
    virtual void CheckVisibility() = 0;
    // The hidden Label1 takes the current person's key as text.
    virtual void ShowPersonKey() = 0;
    // The clock of the meal grid's time column MealsViewTime.
    virtual bool MealsTime24Hour() const = 0;
    virtual bool MealsTimeShowsSeconds() const = 0;
};

inline MealDayHost* MealDayMainWindow = nullptr;

// Every PersonDB.Person in the table's order. PersonDB's controls are held during the walk and its
// current row is restored.
QStringList personNames(TDataModule2& data);

// The main window's, when there is one.
void pickPerson(const QString& name);
void checkVisibility();
void showPersonKey();

} // namespace pelmo::app
