#include "programs/pelmo146/startup_windows.h"

#include "app/main_window.h"
#include "app/meal_day_commands.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "foods/convert_measures_dialog.h"
#include "foods/food_database_startup.h"
#include "foods/favorites_window.h"
#include "foods/food_database_window.h"
#include "foods/food_query.h"
#include "foods/temperature_dialog.h"
#include "maintenance/data_upgrade_window.h"
#include "maintenance/search_replace.h"
#include "people/people_window.h"
#include "platform/ui/widgets.h"
#include "recipes/recipe_chest.h"
#include "recipes/recipe_tools.h"
#include "recipes/select_recipe.h"
#include "recipes/shopping_list_window.h"
#include "tracker/photo_album.h"
#include "tracker/report_viewer.h"
#include "tracker/tracker_window.h"

#include <QComboBox>

namespace pelmo::programs {

std::vector<app::StartupWindow> pelmo146Windows() {
    // The windows that live for the whole run, made after the main window in this order: the Food
    // Database (Form3), Favorites (FavsForm) and Convert Measures (Form29), then Pick Meal and Time
    // (Form14), the Progress Tracker Report viewer (Form28), the Recipe Chest (Form24) and Select
    // Recipe (Form25). Each is added here by the code that builds it.
    return {
        {"Form3", [](MainWindow& main) { return foods::createFoodDatabaseWindow(main); }},
        {"FavsForm", [](MainWindow& main) { return foods::createFavoritesWindow(main); }},
        {"Form29",
         [](MainWindow& main) {
             auto convert = std::make_unique<ConvertMeasuresDialog>(*DataModule2, &main);
             app::connectConvertMeasure(main, [](const QString& source, const QString& amount,
                                                 const QString& unit) {
                 if (Form29) Form29->convert(source, amount, unit);
             });
             return convert;
         }},
        {"Form14",
         [](MainWindow& main) {
             auto pick = std::make_unique<PickMealDialog>(&main);
             if (Form3) pick->FoodDBPanel = &Form3->panel();
             if (FavsForm) pick->FavoritesPanel = &FavsForm->panel();
             return pick;
         }},
        {"Form28", [](MainWindow&) { return std::make_unique<tracker::ProgressReportViewer>(); }},
        {"Form24",
         [](MainWindow& main) {
             auto chest = recipes::createRecipeChest(main);
             recipes::connectConverters(
                 *chest,
                 [chest = chest.get()](const QString& source, const QString& amount, const QString& unit) {
                     if (Form29) Form29->convert(source, amount, unit, chest);
                 },
                 [](QWidget* owner) {
                     TemperatureDialog converter(owner);
                     pelmo::ui::execAbove(converter, owner);
                 });
             return chest;
         }},
        {"Form25",
         [](MainWindow& main) {
             auto select = std::make_unique<SelectRecipeWindow>(&main);
             if (Form3) select->FoodDBPanel = &Form3->panel();
             if (FavsForm) select->FavoritesPanel = &FavsForm->panel();
             if (Form24)
                 Form24->connectCommand(QStringLiteral("SelectRecipe1"), [] {
                     if (Form25) Form25->showAsBrowser();
                 });
             return select;
         }},
        // The Shopping List lives for one showing; here only its command is connected.
        {"ShoppingListWindow",
         [](MainWindow& main) {
             ShoppingListServices services;
             services.convertMeasure = [](const QString& amount, const QString& unit, QWidget* owner) {
                 if (Form29) Form29->convert(QStringLiteral("shoplist"), amount, unit, owner);
             };
             recipes::connectShoppingListWindow(main, services);
             return std::unique_ptr<QWidget>();
         }},
        // The People Database is made when it is opened; here only its command is connected.
        {"PeopleWindow",
         [](MainWindow& main) {
             people::connectPeopleWindow(main);
             return std::unique_ptr<QWidget>();
         }},
        // Search and Replace lives for one showing; here only its command is connected.
        {"SearchReplaceWindow",
         [](MainWindow& main) {
             maintenance::connectSearchReplace(main, *DataModule2, [&main] {
                 SearchReplaceServices services;
                 services.showFavorites = main.commandHandler(QStringLiteral("FavoriteFoodsDatabase1"));
                 services.showFoodDatabase = main.commandHandler(QStringLiteral("USDAFoodsDatabase1"));
                 services.showRecipeChest = main.commandHandler(QStringLiteral("Recipes1"));
                 services.favoritesReread = [] {
                     if (!FavsForm) return;
                     FavsForm->cxComboBox1PropertiesEditValueChanged();
                     FavsForm->Favorites_DSDataChange();
                 };
                 return services;
             });
             return std::unique_ptr<QWidget>();
         }},
        // The Data Upgrade Window lives for one showing; here only its command is connected.
        {"FormUpgrade",
         [](MainWindow& main) {
             maintenance::connectUpgradeWindow(main, {[] {
                                                   if (Form3)
                                                       Form3->categoryBox()->setCurrentText(
                                                           QString::fromLatin1(foods::AllCategories));
                                               }});
             return std::unique_ptr<QWidget>();
         }},
        // The Progress Tracker lives for one showing; here only its command is connected.
        {"TrackerWindow",
         [](MainWindow& main) {
             tracker::connectTrackerWindow(main);
             return std::unique_ptr<QWidget>();
         }},
        // The Photo Album lives for one showing; here only its command is connected.
        {"FormPic",
         [](MainWindow& main) {
             tracker::connectPhotoAlbum(main);
             return std::unique_ptr<QWidget>();
         }},
    };
}

} // namespace pelmo::programs
