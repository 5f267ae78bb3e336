#include "common/meal_day_window.h"

#include "datamodule/datamodule.h"
#include "schema/columns.h"

namespace pelmo::app {

QStringList personNames(TDataModule2& data) {
    QStringList names;
    db::DataSet& people = data.PersonDB;
    db::ControlsGuard still(people);
    db::BookmarkGuard back(people);
    const db::Field& person = people.fieldByName(col::Person);
    for (people.first(); !people.eof(); people.next())
        names << person.asString();
    return names;
}

void pickPerson(const QString& name) {
    if (MealDayMainWindow) MealDayMainWindow->PickPerson(name);
}

void checkVisibility() {
    if (MealDayMainWindow) MealDayMainWindow->CheckVisibility();
}

void showPersonKey() {
    if (MealDayMainWindow) MealDayMainWindow->ShowPersonKey();
}

} // namespace pelmo::app
