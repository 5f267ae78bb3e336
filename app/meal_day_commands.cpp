/*
 * Implements the main window's day, meal, food and export commands over the data module, and wires
 * each one to a named window action in connectMealDayCommands. Most commands first check what they
 * need (a current food, a nonzero gram weight, a selection, no duplicate) and explain a refusal in
 * a dialog. Only then do they change tables, through writeRowOrSay, runGuarded or a
 * BulkMealChange. The actions look up the data module and the grids each time they fire. The
 * amount dialogs and the measure converter are passed in as callables, so they can be replaced.
 */
#include "app/meal_day_commands.h"

#include "app/add_person_day.h"
#include "app/change_amount_of_food.h"
#include "app/day_file.h"
#include "app/main_window.h"
#include "app/meal_copy_buffer.h"
#include "app/meal_frames.h"
#include "app/meals_table.h"
#include "app/person_day_table.h"
#include "app/recalibrate_meal.h"
#include "common/favorite_duplicates.h"
#include "common/meal_day_window.h"
#include "common/shoplist_merge.h"
#include "common/style_sheet_editor.h"
#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "nutrition/units.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "schema/columns.h"
#include "schema/nutrients.h"

#include <QAction>
#include <QDir>

namespace pelmo::app {

namespace {

using ui::Dialogs;

// The current food's gram weight: empty or 0 is refused (after the message), a negative one passes.
bool hasGramWeight(db::DataSet& meals, const QString& refusal) {
    const db::Field& grams = meals.fieldByName(col::Grams_g);
    // For example, 250 and -5 pass, while 0 or null is refused. An empty Meals table is refused
    // with the same message.
    if (!meals.isEmpty() && !grams.isNull() && grams.asFloat() != 0) return true;
    Dialogs::instance().error(refusal);
    return false;
}

// Shared by Change Amount and Scale Meal. An empty day gets the first message and a missing gram
// weight the second, and only after both checks pass is the dialog shown. Returns whether it was
// shown.
bool amountCommand(DataModule& data, const QString& emptyDay, const QString& noGrams,
                   const std::function<void()>& show) {
    if (data.Meals.isEmpty()) {
        Dialogs::instance().information(emptyDay);
        return false;
    }
    if (!hasGramWeight(data.Meals, noGrams)) return false;
    show();
    return true;
}

// The converter's amount box takes a number as a general number of at most 15 significant digits.
QString generalNumber(double value) {
    // For example, 1.5 gives "1.5" and 0.1 gives "0.1", without the trailing digits that 17
    // significant digits would show for 0.1.
    return QString::number(value, 'g', 15);
}

bool addToShoppingList(DataModule& data, bool combined) {
    db::Table& meals = data.Meals;
    if (meals.isEmpty()) return false;
    shoplist::Addition addition;
    // The combined list uses a fixed name; the other list is named after the current day's person.
    addition.list = combined ? shoplist::CombinedList : data.PersonDay.fieldByName(col::Person).asString();
    addition.food = meals.fieldByName(col::Food).asString();
    addition.amount = meals.value(col::Amount);
    addition.unit = meals.fieldByName(col::Unit).asString();
    // Grams are filled in only when the food has a gram weight; otherwise addition.grams keeps its
    // default.
    if (const db::Field& grams = meals.fieldByName(col::Grams_g); !grams.isNull())
        addition.grams = grams.asFloat();

    const shoplist::Result result = shoplist::addToShoppingList(data.ShopList, addition, true);
    using Outcome = shoplist::Result::Outcome;
    if (result.outcome == Outcome::AddFailed) {
        // The table's post-error event has spoken; the person's list adds its own word, the combined
        // list lets the database's reason through.
        if (!combined)
            Dialogs::instance().error(QStringLiteral("Could not add item to current person shopping list"));
        else if (!result.error.isEmpty())
            Dialogs::instance().error(result.error);
    }
    // Every result that was not posted ends here, whether or not a message was shown above.
    if (!result.posted()) return false;

    // The success message names the food and the list it went to, as chosen by addedWhere from the
    // list name, the combined flag and the result.
    Dialogs::instance().information(
        shoplist::addedMessage(addition.food, shoplist::addedWhere(addition.list, combined, result), result));
    return true;
}

} // namespace

// ---- Day ----

bool deleteThisDay(DataModule& data, common::MealDayHost& mainWindow) {
    db::Table& days = data.PersonDay;
    if (days.isEmpty()) return false;
    // The question names the day's person and its date in the format "ddd yyyy-mmm-dd", and says
    // that the day's meals go too.
    const QString question =
        QStringLiteral("Delete this day? \r") + days.fieldByName(col::Person).asString() +
        QStringLiteral(" for ") +
        ui::Formats::date(days.fieldByName(col::Day).asDate(), QStringLiteral("ddd yyyy-mmm-dd")) +
        QLatin1Char('\r') + QStringLiteral("and all the meals for this day?");
    bool deleted = false;
    // The deletion runs through runGuarded, and deleted keeps its result. Answering No leaves
    // deleted false.
    if (Dialogs::instance().yesNo(question)) deleted = ui::runGuarded([&days] { days.remove(); });
    // PersonDay moves to its first row whether or not a day was deleted, and the window then
    // rechecks what it shows.
    days.first();
    mainWindow.CheckVisibility();
    return deleted;
}

// ---- Amounts and measures ----

bool changeFoodAmount(DataModule& data, const std::function<void()>& showChangeAmount) {
    return amountCommand(
        data,
        QStringLiteral("There is no food to recalculate. Try adding a food to this day before trying to "
                       "recalculate. Then it will work."),
        QStringLiteral(
            "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a "
            "positive "
            "value for gram weight (Grams g)\rEvery food item has a gram weight. You should delete foods "
            "with "
            "no \rgram weight in all of your meals, put the gram weight in the Favorites' food item \ror the "
            "Food Database's food item and then re-add those foods items to your meals."),
        showChangeAmount);
}

bool scaleMeal(DataModule& data, const std::function<void()>& showRecalibrateMeal) {
    return amountCommand(
        data,
        QStringLiteral("There are no meals to recalibrate. Try adding some foods to a meal on this day and "
                       "then it will work."),
        QStringLiteral(
            "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a "
            "positive "
            "value for gram weight (Grams g)\rEvery food item has a gram weight. You should delete foods "
            "with "
            "no \rgram weight in all of your meals and recipes, put the gram weight in the Favorites' food "
            "item \ror the Food Database's food item and then re-add those foods items to your meals."),
        showRecalibrateMeal);
}

// A food with a standard unit is converted by its amount in that unit. Otherwise, once the user
// agrees, its gram weight is converted as "grams". Both cases pass "main" as the source, and the
// result says whether the converter was called.
bool convertFoodMeasure(DataModule& data, const MeasureConverter& convert) {
    db::Table& meals = data.Meals;
    if (!hasGramWeight(
            meals,
            QStringLiteral(
                "ERROR: \"Grams g\" for this food cannot be blank or zero. \rEvery food item must have a "
                "positive value for gram weight (Grams g)\rWithout a gram weight for the food, you cannot "
                "convert measures.\rEvery food item has a gram weight. You should delete foods with no "
                "\rgram "
                "weight in all of your meals, put the gram weight in the Favorites' food item \ror the Food "
                "Database's food item and then re-add those foods items to your meals.")))
        return false;
    const QString source = QStringLiteral("main");
    const QString unit = meals.fieldByName(col::Unit).asString();
    if (nutrition::isStandardUnit(unit)) {
        // For example, an amount of 2.5 is passed as "2.5" together with the food's own unit text.
        convert(source, generalNumber(meals.fieldByName(col::Amount).asFloat()), unit);
        return true;
    }
    if (!Dialogs::instance().yesNo(QStringLiteral(
            "The unit is not a standard unit of measure or there may \rbe leading spaces before "
            "the unit of measure's text. Do you wish to \rconvert from the gram weight "
            "instead?")))
        return false;
    convert(source, generalNumber(meals.fieldByName(col::Grams_g).asFloat()), QStringLiteral("grams"));
    return true;
}

// ---- Selection ----

void selectAllMealRows(QAction* multiSelectMode, grid::GridView& mealsView) {
    // The menu action is checked first so that it agrees with the grid, which is then switched to
    // multi-select and has every row selected.
    if (!multiSelectMode->isChecked()) multiSelectMode->setChecked(true);
    mealsView.setMultiSelect(true);
    mealsView.selectAll();
}

int deleteSelectedMealRows(DataModule& data, grid::GridView& mealsView) {
    // With nothing selected, a message explains how to select rows and 0 is returned without
    // starting a bulk change.
    if (mealsView.selectedPositions().empty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is nothing selected. To select a food, click on it with the mouse.\rTo select multiple "
            "records, right click on the grid, select Multi-Select Mode\rand then use SHIFT-CLICK or "
            "CTLR-CLICK to select some records. "));
        return 0;
    }
    int deleted = 0;
    // This change covers Meals only, whereas the paste also covers dxTotals. deleted keeps the
    // count that deleteSelected returns; it stays 0 when that call does not complete.
    mealday::BulkMealChange change(data, {data.Meals});
    ui::runGuarded([&] { deleted = mealsView.deleteSelected(); });
    change.finish();
    return deleted;
}

// ---- Favorites and shopping lists ----

bool addFoodToFavorites(DataModule& data) {
    db::Table& meals = data.Meals;
    if (meals.isEmpty()) return false;
    // The person comes from PersonDB, not from PersonDay, so the favorite goes to the person
    // current in that table.
    const QString person = data.PersonDB.fieldByName(col::Person).asString();
    const QString food = meals.fieldByName(col::Food).asString();
    db::Table& favorites = data.Favorites;

    // Favorites store their unit in lower case: that is how this food's unit would be stored.
    if (favorites::hasFavorite(data, person, food, lowerCaseLetters(meals.fieldByName(col::Unit).asString()),
                               meals.fieldByName(col::Amount).asFloat())) {
        Dialogs::instance().information(QStringLiteral(
            "There is already an entry which is the same \rtype of food, unit of food and amount as this one "
            "\rin the favorites food database.\rNo duplicates allowed. Try changing the amount if you \rwant "
            "more than one entry."));
        // Favorites is set back to its first row on this refusal path as well.
        favorites.first();
        return false;
    }

    bool posted = false;
    {
        ui::BusyCursor busy;
        // Favorites' controls stay disabled while the row is inserted and filled, and the busy
        // cursor shows for the same scope.
        db::ControlsGuard still(favorites);
        const ui::RowFailure failure{
            .text = QStringLiteral("ERROR Could not add the current food to the favorites table"),
            .abortFails = true};
        posted =
            ui::writeRowOrSay(
                favorites,
                [&] {
                    favorites.first();
                    favorites.insert(); // the insert event names the current person
                    favorites.setValue(col::Person, person);
                    for (QLatin1String column : {col::Food, col::Unit, col::Amount, col::Source})
                        favorites.setValue(column, meals.value(column));
                    // The food as it is in the meal: group, code, amount, unit and every nutrient, unscaled.
                    for (int i = meals.fieldByName(col::Food_Group).index(); i < meals.fieldCount(); ++i) {
                        const db::Field& from = meals.field(i);
                        if (from.isNull()) continue;
                        // A column that Favorites cannot take raises db::Error. It is reported by
                        // index and name, and the copy continues with the next column.
                        try {
                            favorites.fieldByName(from.name()).setValue(from.value());
                        } catch (const db::Error&) {
                            Dialogs::instance().error(QStringLiteral("ERROR: i is ") + QString::number(i) +
                                                      QStringLiteral(" is ") + from.name());
                        }
                    }
                },
                failure) == db::RowOutcome::Written;
        // Favorites ends on its first row whether or not the row was written.
        favorites.first();
    }
    // Only a row that was written gets the message naming the food and the person.
    if (posted)
        Dialogs::instance().information(food + QStringLiteral(" has been added to ") + QLatin1Char('\r') +
                                        person + QStringLiteral("'s Favorites Database"));
    return posted;
}

bool addFoodToShoppingList(DataModule& data) {
    return addToShoppingList(data, false);
}

bool addFoodToCombinedShoppingList(DataModule& data) {
    return addToShoppingList(data, true);
}

// ---- Exports and notes ----

QString exportTotalsGrid(const grid::GridView& totalsView) {
    // Saves the totals grid through the shared grid export under its own names, and returns what
    // saveGridToFile returns.
    return grid::saveGridToFile(totalsView,
                                {QStringLiteral("TotalsGrid"), QStringLiteral("Save Totals Grid to a file"),
                                 QStringLiteral("TotalsGrid"), true});
}

// Same as the totals export, but for the meals grid and with its names.
QString exportMealsGrid(const grid::GridView& mealsView) {
    return grid::saveGridToFile(mealsView,
                                {QStringLiteral("MealsGrid"), QStringLiteral("Save Meals Grid to a file"),
                                 QStringLiteral("MealsGrid"), true});
}

void explainPacking() {
    // The packer is the program "Presko" beside this one; there is no start menu to point to.
    const QString folder = QDir::toNativeSeparators(pelmo::ui::ProgramFolder::path());
    Dialogs::instance().information(
        QStringLiteral("Packing the database will physically remove deleted records \rfrom the database. This will "
                       "save disk space and make the \rapplication run faster. It will also re-index all tables. "
                       "\r\rTo Pack the Database, close the Pelmo program and start the \"Presko\" program\rthat "
                       "is in the same folder as the Pelmo program:\r%1\rDouble-click \"Presko\" in that folder, "
                       "or type \"./Presko\" in a terminal there.")
            .arg(folder));
}

// ---- On the main window ----

void connectMealDayCommands(MainWindow& window) {
    // The lambdas capture this pointer and fetch the data module and grids when an action fires,
    // not when it is connected, so the window must outlive its actions.
    MainWindow* w = &window;
    const auto data = [w]() -> DataModule& { return w->dataModule(); };
    // The window's two grids, by their object names.
    const auto grid = [w](const char* name) -> grid::GridView& {
        // Both named grids must exist as children of the window whenever an action that uses them
        // fires, because the pointer found here is dereferenced without a check.
        return *w->findChild<grid::GridView*>(QString::fromLatin1(name));
    };
    const auto meals = [grid]() -> grid::GridView& { return grid("MealsView"); };
    const auto totals = [grid]() -> grid::GridView& { return grid("TotalsView"); };

    window.connectCommand(QStringLiteral("Createanewday1"), [w, data] { CreateNewDay(data(), *w, w); });
    window.connectCommand(QStringLiteral("PersonDayTable1"),
                          [w, data] { ShowPersonDayTable(data(), *w, w); });
    window.connectCommand(QStringLiteral("MealNames1"), [w, data] { ShowMealNames(data(), w); });
    // Two actions run the same day deletion.
    for (const char* name : {"DeleteThisDay1", "DeleteThisDay2"})
        window.connectCommand(QLatin1String(name), [w, data] { deleteThisDay(data(), *w); });

    window.connectCommand(QStringLiteral("SelectAll2"), [w, meals] {
        selectAllMealRows(w->action(QStringLiteral("MultiSelectMode2")), meals());
    });
    window.connectCommand(QStringLiteral("DeleteSelected1"),
                          [data, meals] { deleteSelectedMealRows(data(), meals()); });
    window.connectCommand(QStringLiteral("CopyWholeDay2"), [data] { copyWholeDay(data()); });
    window.connectCommand(QStringLiteral("CopyCurrentMeal2"),
                          [data, meals] { copyCurrentMeal(data(), &meals()); });
    window.connectCommand(QStringLiteral("CopyThisFood2"), [data] { copyThisFood(data()); });
    window.connectCommand(QStringLiteral("CopySelectedRows2"),
                          [data, meals] { copySelectedRows(data(), meals()); });
    window.connectCommand(QStringLiteral("PasteFoodMealorDay1"), [data] { pasteFoodMealOrDay(data()); });
    // The window checks its meals state before the import/export window opens.
    window.connectCommand(QStringLiteral("ImportExport1"), [w] {
        w->CheckMealsState();
        ShowImportExport(w->dataModule(), w);
    });
    window.connectCommand(QStringLiteral("Favorites1"), [data] { addFoodToFavorites(data()); });
    window.connectCommand(QStringLiteral("ShoppingList2"), [data] { addFoodToShoppingList(data()); });
    window.connectCommand(QStringLiteral("CombinedShoppingList1"),
                          [data] { addFoodToCombinedShoppingList(data()); });

    window.connectCommand(QStringLiteral("SavetoExcelHTMLXML1"), [totals] { exportTotalsGrid(totals()); });
    window.connectCommand(QStringLiteral("SavetoExcelXMLHTML1"), [meals] { exportMealsGrid(meals()); });
    window.connectCommand(QStringLiteral("PackingtheDatabase1"), [] { explainPacking(); });

    // The amount dialogs: made for each opening, shown modally and freed.
    connectChangeAmount(window, [w] {
        ChangeFoodAmountDialog dialog(w->dataModule(), w);
        dialog.exec();
    });
    connectScaleMeal(window, [w] {
        RecalibrateMealDialog dialog(w->dataModule(), w);
        dialog.exec();
    });

    // The edited sheets are stored when the window closes.
    window.connectCommand(QStringLiteral("StyleEditor1"), [totals] { common::EditGridStyleSheet(totals()); });
    window.connectCommand(QStringLiteral("StyleEditor2"), [meals] { common::EditGridStyleSheet(meals()); });
}

// The data module is captured by reference, so it must outlive this action. The callable is moved
// into the action and runs only after changeFoodAmount's checks pass.
void connectChangeAmount(MainWindow& window, std::function<void()> showChangeAmount) {
    window.connectCommand(
        QStringLiteral("ChangeAmountofFood1"),
        [&data = window.dataModule(), show = std::move(showChangeAmount)] { changeFoodAmount(data, show); });
}

// Same pattern as Change Amount: the data module is captured by reference and the dialog callable
// is moved in.
void connectScaleMeal(MainWindow& window, std::function<void()> showRecalibrateMeal) {
    window.connectCommand(
        QStringLiteral("ScaleaMeal1"),
        [&data = window.dataModule(), show = std::move(showRecalibrateMeal)] { scaleMeal(data, show); });
}

// The converter is moved into the action and is called only when convertFoodMeasure's checks, and
// if needed the user's answer, allow it.
void connectConvertMeasure(MainWindow& window, MeasureConverter convert) {
    window.connectCommand(
        QStringLiteral("ConvertMeasureUSorCanadian1"),
        [&data = window.dataModule(), convert = std::move(convert)] { convertFoodMeasure(data, convert); });
}

} // namespace pelmo::app
