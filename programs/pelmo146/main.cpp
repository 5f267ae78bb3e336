// Pelmo146: the main program.
#include "app/main_window.h"
#include "common/pick_meal.h"
#include "app/startup.h"
#include "foods/food_database_startup.h"
#include "foods/food_database_window.h"
#include "people/people_window.h"

int main(int argc, char** argv) {
    pelmo::app::PelmoApplication app(argc, argv);
    // The windows that live for the whole run, made after the main window in this order: the Food
    // Database (Form3), Favorites (FavsForm) and Convert Measures (Form29), then Pick Meal and Time
    // (Form14), the Progress Tracker Report viewer (Form28), the Recipe Chest (Form24) and Select
    // Recipe (Form25). Each is added here by the code that builds it.
    return pelmo::app::runProgram({
        {"Form3", [](TForm1& main) { return pelmo::foods::createFoodDatabaseWindow(main); }},
        {"Form14",
         [](TForm1& main) {
             auto pick = std::make_unique<TForm14>(&main);
             if (Form3) pick->FoodDBPanel = &Form3->panel();
             return pick;
         }},
        // The People Database is made when it is opened; here only its command is connected.
        {"PeopleWindow",
         [](TForm1& main) {
             pelmo::people::connectPeopleWindow(main);
             return std::unique_ptr<QWidget>();
         }},
    });
}
