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
#include <QPointer>
#include <memory>

namespace pelmo::programs {

namespace {

// The start-up windows that others are handed, as they are made; each stays null until its turn,
// and again once it has gone.
struct Made {
    QPointer<FoodDatabaseWindow> foodDatabase;
    QPointer<FavoritesWindow> favorites;
    QPointer<ConvertMeasuresDialog> convertMeasures;
    QPointer<PickMealDialog> pickMeal;
    QPointer<tracker::ProgressReportViewer> reportViewer;
    QPointer<RecipeChestWindow> recipeChest;
    QPointer<SelectRecipeWindow> selectRecipe;

    void convertMeasure(const QString& source, const QString& amount, const QString& unit,
                        QWidget* owner = nullptr) const {
        if (convertMeasures) convertMeasures->convert(source, amount, unit, owner);
    }
};

} // namespace

std::vector<app::StartupWindow> pelmo146Windows() {
    const auto made = std::make_shared<Made>();
    const foods::ConvertMeasureRequest convertMeasure = [made](const QString& source, const QString& amount,
                                                        const QString& unit, QWidget* owner) {
        made->convertMeasure(source, amount, unit, owner);
    };
    // The windows that live for the whole run, made after the main window in this order: the Food
    // Database (Form3), Favorites (FavsForm) and Convert Measures (Form29), then Pick Meal and Time
    // (Form14), the Progress Tracker Report viewer (Form28), the Recipe Chest (Form24) and Select
    // Recipe (Form25). Each is added here by the code that builds it.
    return {
        {"Form3",
         [made, convertMeasure](DataModule& data, MainWindow& main) {
             auto window = foods::createFoodDatabaseWindow(data, main, convertMeasure);
             made->foodDatabase = static_cast<FoodDatabaseWindow*>(window.get());
             return window;
         }},
        {"FavsForm",
         [made, convertMeasure](DataModule& data, MainWindow& main) {
             auto window = foods::createFavoritesWindow(data, main, convertMeasure, made->foodDatabase);
             made->favorites = static_cast<FavoritesWindow*>(window.get());
             return window;
         }},
        {"Form29",
         [made](DataModule& data, MainWindow& main) {
             auto convert = std::make_unique<ConvertMeasuresDialog>(data, &main);
             made->convertMeasures = convert.get();
             app::connectConvertMeasure(main, [made](const QString& source, const QString& amount,
                                                     const QString& unit) {
                 made->convertMeasure(source, amount, unit);
             });
             return convert;
         }},
        {"Form14",
         [made](DataModule& data, MainWindow& main) {
             auto pick = std::make_unique<PickMealDialog>(data, &main, &main);
             made->pickMeal = pick.get();
             if (made->foodDatabase) {
                 pick->FoodDBPanel = &made->foodDatabase->panel();
                 made->foodDatabase->setPickMeal(pick.get());
             }
             if (made->favorites) {
                 pick->FavoritesPanel = &made->favorites->panel();
                 made->favorites->setPickMeal(pick.get());
             }
             return pick;
         }},
        {"Form28",
         [made](DataModule&, MainWindow&) {
             auto viewer = std::make_unique<tracker::ProgressReportViewer>();
             made->reportViewer = viewer.get();
             return viewer;
         }},
        {"Form24",
         [made](DataModule& data, MainWindow& main) {
             auto chest = recipes::createRecipeChest(data, main);
             made->recipeChest = chest.get();
             chest->setPickMeal(made->pickMeal);
             recipes::connectConverters(
                 *chest,
                 [made, chest = chest.get()](const QString& source, const QString& amount, const QString& unit) {
                     made->convertMeasure(source, amount, unit, chest);
                 },
                 [](QWidget* owner) {
                     TemperatureDialog converter(owner);
                     pelmo::ui::execAbove(converter, owner);
                 });
             return chest;
         }},
        {"Form25",
         [made](DataModule& data, MainWindow& main) {
             auto select = std::make_unique<SelectRecipeWindow>(data, &main);
             made->selectRecipe = select.get();
             if (made->foodDatabase) select->FoodDBPanel = &made->foodDatabase->panel();
             if (made->favorites) select->FavoritesPanel = &made->favorites->panel();
             select->setRecipeChest(made->recipeChest);
             if (made->recipeChest)
                 made->recipeChest->connectCommand(QStringLiteral("SelectRecipe1"), [made] {
                     if (made->selectRecipe) made->selectRecipe->showAsBrowser();
                 });
             return select;
         }},
        // The Shopping List lives for one showing; here only its command is connected.
        {"ShoppingListWindow",
         [made](DataModule& data, MainWindow& main) {
             ShoppingListServices services;
             services.convertMeasure = [made](const QString& amount, const QString& unit, QWidget* owner) {
                 made->convertMeasure(QStringLiteral("shoplist"), amount, unit, owner);
             };
             recipes::connectShoppingListWindow(data, main, services);
             return std::unique_ptr<QWidget>();
         }},
        // The People Database is made when it is opened; here only its command is connected.
        {"PeopleWindow",
         [](DataModule& data, MainWindow& main) {
             people::connectPeopleWindow(main, data);
             return std::unique_ptr<QWidget>();
         }},
        // Search and Replace lives for one showing; here only its command is connected.
        {"SearchReplaceWindow",
         [made](DataModule& data, MainWindow& main) {
             maintenance::connectSearchReplace(main, data, [&main, made] {
                 SearchReplaceServices services;
                 services.showFavorites = main.commandHandler(QStringLiteral("FavoriteFoodsDatabase1"));
                 services.showFoodDatabase = main.commandHandler(QStringLiteral("USDAFoodsDatabase1"));
                 services.showRecipeChest = main.commandHandler(QStringLiteral("Recipes1"));
                 services.favoritesReread = [made] {
                     if (!made->favorites) return;
                     made->favorites->showChosenPersonsFavorites();
                     made->favorites->showCurrentFavorite();
                 };
                 return services;
             });
             return std::unique_ptr<QWidget>();
         }},
        // The Data Upgrade Window lives for one showing; here only its command is connected.
        {"FormUpgrade",
         [made](DataModule&, MainWindow& main) {
             maintenance::connectUpgradeWindow(main, {[made] {
                                                   if (made->foodDatabase)
                                                       made->foodDatabase->categoryBox()->setCurrentText(
                                                           QString::fromLatin1(foods::AllCategories));
                                               }});
             return std::unique_ptr<QWidget>();
         }},
        // The Progress Tracker lives for one showing; here only its command is connected.
        {"TrackerWindow",
         [made](DataModule&, MainWindow& main) {
             tracker::connectTrackerWindow(main, made->reportViewer);
             return std::unique_ptr<QWidget>();
         }},
        // The Photo Album lives for one showing; here only its command is connected.
        {"FormPic",
         [](DataModule&, MainWindow& main) {
             tracker::connectPhotoAlbum(main);
             return std::unique_ptr<QWidget>();
         }},
    };
}

} // namespace pelmo::programs
