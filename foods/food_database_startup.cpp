#include "foods/food_database_startup.h"
#include "app/main_window.h"
#include "common/style_sheet_editor.h"
#include "foods/food_database_window.h"
#include <QAction>

namespace pelmo::foods {

std::unique_ptr<QWidget> createFoodDatabaseWindow(TForm1& mainWindow) {
    auto window = std::make_unique<TForm3>(&mainWindow);
    FoodDbServices services;
    services.piesInGrams = [&mainWindow] { return mainWindow.ViewPiesandBarsinGrams1->isChecked(); };
    services.searchAndReplaceOpens = [&mainWindow] {
        return !mainWindow.disabledCommands().contains(QStringLiteral("SearchandReplace1"));
    };
    services.editGridStyleSheet = [](grid::GridView* view) { pelmo::app::EditGridStyleSheet(*view); };
    window->setServices(services);
    mainWindow.setFoodDatabaseWindow(window.get()); // closed with the main window
    QObject::connect(window.get(), &TForm3::closed, &mainWindow, [&mainWindow] { mainWindow.FoodDBShown = false; });
    mainWindow.connectCommand(QStringLiteral("USDAFoodsDatabase1"), [&mainWindow] {
        if (!Form3) return;
        Form3->show();
        Form3->raise();
        Form3->activateWindow();
        mainWindow.FoodDBShown = true;
    });
    return window;
}

} // namespace pelmo::foods
