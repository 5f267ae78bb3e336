#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class DataModule;

namespace pelmo::common {

// What the meal-day dialogs ask of the main window beyond what the data module tells the windows. The main
// window implements it (as part of MainWindowHost); whoever opens a dialog hands it the main window.
class MealDayHost {
public:
    virtual ~MealDayHost() = default;
    // The person picker takes the name and its handler runs: that person becomes current,
    // or the picker says there is no such person.
    virtual void PickPerson(const QString& name) = 0;
    // MainWindow.CheckVisibility: the window's parts by whether there are people and days.
    virtual void CheckVisibility() = 0;
    // The hidden person key label takes the current person's key as text.
    virtual void ShowPersonKey() = 0;
    // The clock of the meal grid's time column MealsViewTime.
    virtual bool mealTimesIn24Hours() const = 0;
    virtual bool mealTimesShowSeconds() const = 0;
};

// Every PersonDB.Person in the table's order, read without moving PersonDB: a move, even back to the
// same row, would put the person's day list back on its newest day.
QStringList personNames(DataModule& data);

// The PersonDB row whose Person equals the name, ignoring case, read the same way.
struct PersonRow {
    QString name;
    QVariant key;
};
std::optional<PersonRow> findPerson(DataModule& data, const QString& name);

} // namespace pelmo::common
