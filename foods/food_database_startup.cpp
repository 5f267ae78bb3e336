/*
 * Builds the Food Database and Favorites windows at start-up and connects each window's optional
 * services to the main-window host. The services are lambdas; a service left empty makes the
 * window disable the matching command. Both functions hand ownership back to the caller through
 * unique_ptr. They register the window with the host and connect the host's menu command so the
 * window is shown and the host's shown-flag is kept in step. The lambdas capture the host and the
 * data module by reference, so both must outlive the windows.
 */
#include "foods/food_database_startup.h"
#include "common/main_window_host.h"
#include "common/style_sheet_editor.h"
#include "foods/advanced_find.h"
#include "foods/change_amount_of_favorite.h"
#include "foods/favorites_file.h"
#include "foods/favorites_window.h"
#include "foods/food_database_editor.h"
#include "foods/food_database_window.h"
#include "datamodule/datamodule.h"
#include "platform/ui/widgets.h"
#include <QAction>
#include <QComboBox>
#include <QPointer>

namespace pelmo::foods {

std::unique_ptr<QWidget> createFoodDatabaseWindow(DataModule& data, pelmo::common::MainWindowHost& mainWindow,
                                                  ConvertMeasureRequest convertMeasure) {
    // The window is parented to the host widget, but the returned unique_ptr is what owns it.
    auto window = std::make_unique<FoodDatabaseWindow>(data, mainWindow.hostWidget());
    FoodDbServices services;
    services.piesInGrams = [&mainWindow] { return mainWindow.PiesAndBarsInGrams(); };
    services.searchAndReplaceOpens = [&mainWindow] {
        // Search and Replace counts as available only when the host has a handler for that
        // command, checked at each call.
        return bool(mainWindow.commandHandler(QStringLiteral("SearchandReplace1")));
    };
    services.mainWindowVisible = [&mainWindow] { return mainWindow.hostWidget()->isVisible(); };
    services.mainWindow = &mainWindow;
    services.editGridStyleSheet = [](grid::GridView* view) { pelmo::common::EditGridStyleSheet(*view); };
    // A raw pointer is safe to capture in these services because they are stored in the window
    // itself and cannot outlive it.
    FoodDatabaseWindow* form = window.get();
    // Convert Measures opens as this window's own, above it.
    services.convertMeasure = [form, convertMeasure](const QString& source, const QString& amount,
                                                     const QString& unit) {
        // An empty request from start-up makes this a no-op instead of a call through an empty
        // std::function.
        if (convertMeasure) convertMeasure(source, amount, unit, form);
    };
    services.advancedFind = [&data, form] { showAdvancedFind(data, *form); };
    services.editFood = [&data, form] { editFoodDatabase(data, *form); };
    window->setServices(services);
    // From here the host can reach the window.
    mainWindow.setFoodDatabaseWindow(window.get()); // closed with the main window
    QObject::connect(window.get(), &FoodDatabaseWindow::closed, mainWindow.hostWidget(),
                     [&mainWindow] { mainWindow.setFoodDBShown(false); });
    // The QPointer turns a command arriving after the window is destroyed into a no-op.
    mainWindow.connectCommand(QStringLiteral("USDAFoodsDatabase1"), [&mainWindow, shown = QPointer<FoodDatabaseWindow>(form)] {
        if (!shown) return;
        // show, raise and activate are all needed to bring an already open but covered window to
        // the front, not just to make it visible.
        shown->show();
        shown->raise();
        shown->activateWindow();
        mainWindow.setFoodDBShown(true);
    });
    return window;
}

std::unique_ptr<QWidget> createFavoritesWindow(DataModule& data, pelmo::common::MainWindowHost& mainWindow,
                                               ConvertMeasureRequest convertMeasure,
                                               FoodDatabaseWindow* foodDatabase) {
    auto window = std::make_unique<FavoritesWindow>(data, mainWindow.hostWidget());
    FavoritesServices services;
    services.piesInGrams = [&mainWindow] { return mainWindow.PiesAndBarsInGrams(); };
    services.editGridStyleSheet = [](grid::GridView* view) { pelmo::common::EditGridStyleSheet(*view); };
    FavoritesWindow* form = window.get();
    services.convertMeasure = [form, convertMeasure](const QString& source, const QString& amount,
                                                     const QString& unit) {
        if (convertMeasure) convertMeasure(source, amount, unit, form);
    };
    services.searchAndReplaceOpens = [&mainWindow] {
        return bool(mainWindow.commandHandler(QStringLiteral("SearchandReplace1")));
    };
    // The amount dialog lives on the stack for one modal run over the favorites grid's view.
    services.changeAmount = [&data, form] {
        ChangeFavoriteAmountDialog dialog(data, form->favoritesView(), form);
        pelmo::ui::execAbove(dialog, form);
    };
    services.importExport = [&data, form] {
        // Any pending favorite edit is settled before the import/export dialog reads or writes the
        // table.
        form->settleFavoriteEdit();
        FavoritesFileDialog dialog(data, form->chosenPerson(), form);
        pelmo::ui::execAbove(dialog, form);
    };
    services.editFood = [&data, form] { editFavoriteFood(data, *form); };
    // The food database window may be null or already destroyed; either way, settling becomes a
    // no-op.
    services.settleFoodDatabaseEdit = [shown = QPointer<FoodDatabaseWindow>(foodDatabase)] {
        if (shown) shown->settleFoodEdit();
    };
    window->setServices(services);
    mainWindow.setFavoritesWindow(window.get()); // closed with the main window
    QObject::connect(window.get(), &FavoritesWindow::closed, mainWindow.hostWidget(),
                     [&mainWindow] { mainWindow.setFavoritesShown(false); });
    mainWindow.connectCommand(QStringLiteral("FavoriteFoodsDatabase1"), [&mainWindow, shown = QPointer<FavoritesWindow>(form)] {
        if (!shown) return;
        // Runs before the favorites window is shown, as the header describes for the meal edit.
        mainWindow.CheckMealsState();
        shown->show();
        shown->raise();
        shown->activateWindow();
        mainWindow.setFavoritesShown(true);
    });
    return window;
}

} // namespace pelmo::foods
