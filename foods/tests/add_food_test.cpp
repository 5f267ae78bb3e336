/*
 * Tests the Food Database window's add commands through a fixture. SetUp makes people Ann and Bob,
 * with Ann current and holding a day row. It sets the first food to one cup weighing 240 g, with
 * fixed nutrients and a null water value. The window gets services whose showModal counts modal
 * dialogs and lets each test script the user's answer. ScriptedDialogs logs message texts, and the
 * tests compare them exactly. The cases cover the amount panel and step buttons, meals with
 * totals, favorites (including another person's), shopping lists, the Search and Replace row and
 * recipe adds.
 */
#include "common/add_food.h"

#include "common/meal_day_window.h"
#include "common/pick_meal.h"
#include "common/quick_recalc.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "foods/food_database_window.h"
#include "foods/select_person_favorites.h"
#include "foods/tests/recording_hooks.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/spin_button.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"
#include "testsupport/totalling_main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

using MainWindow = pelmo::test::TotallingMainWindow;

using SelectRecipe = pelmo::test::RecordingSelectRecipe;
using SearchReplace = pelmo::test::RecordingSearchReplace;

class AddFoodTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the totalling main window as the meal day window, so meal adds update
        // data.dxTotals. TearDown releases it after the window.
        registration = data.windows.mealDay.add(main);
        for (const char* name : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, name);
        }
        // Ann becomes the current person. Favorites and shopping-list adds for the "current
        // person" go to her.
        data.PersonDB.locate("Person", "Ann");
        data.PersonDay.append();
        data.PersonDay.setValue("Day", QDate(2024, 3, 5));
        data.PersonDay.setValue("Person", "Ann");
        data.PersonDay.post();

        // One cup of it weighs 240 g.
        foods.first();
        // The food's name is kept for building the expected "has been added" messages.
        food = foods.value("Food").toString();
        foods.edit();
        const std::map<QString, QVariant> values = {
            {"Unit", "cup"},
            {"Amount", 1.0},
            {"Grams_g", 240.0},
            {"Protein_g", 8.333},
            {"Fat_Total_Lipids_g", 2.5},
            {"Carbohydrates_g", 12.0},
            {"Fibre_Total_Diet_g", 2.0},
            {"Glycemic_Index", 50.0},
            {"Calories_kcal", 100.0},
            {"Calcium_mg", 100.0},
            {"Phosphorus_mg", 200.0},
            {"Potassium_mg", 300.0},
            {"Magnesium_mg", 40.0},
            {"Water_g", QVariant()},
        };
        for (const auto& [column, value] : values)
            foods.setValue(column, value);
        foods.post();

        pick = std::make_unique<PickMealDialog>(data);
        window = std::make_unique<FoodDatabaseWindow>(data);
        window->setPickMeal(pick.get());
        FoodDbServices services;
        services.mainWindowVisible = [] { return true; };
        services.mainWindow = &main;
        // Without a scripted answer the modal returns 0, so the dialog counts as cancelled. modals
        // counts every dialog the window asks to show.
        services.showModal = [this](QDialog& dialog) {
            ++modals;
            return answer ? answer(dialog) : 0;
        };
        window->setServices(services);
        window->show();
        // Clears the log so each test sees only the messages caused by its own actions.
        dialogs.clearLog();
    }
    void TearDown() override {
        // The window was handed pick.get(), so it is destroyed before pick.
        window.reset();
        pick.reset();
        registration.reset();
    }

    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    // The window's messages use \r as the line break.
    QString added(const QString& where) { return food + " has been added to \r" + where; }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    // This refers into data, so it must stay declared after data; members are initialised in
    // declaration order.
    db::Query& foods = data.canusda;
    MainWindow main{data};
    db::Subscription registration;
    QString food;
    std::unique_ptr<PickMealDialog> pick;
    std::unique_ptr<FoodDatabaseWindow> window;
    // The window's widgets and menu items by their object names.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*window, name); }
    int modals = 0;
    std::function<int(QDialog&)> answer; // what the user does in a modal dialog
};

TEST_F(AddFoodTest, ThePanelFollowsTheAmountAndItsStepsStayAtOrAboveZero) {
    part<QLineEdit>("Edit2")->setText("2");
    // Two cups: protein 8.333 × 2 = 16.666, shown "16.67"; fat 5; carbohydrates 24; grams 480;
    // calories 200.
    EXPECT_EQ((QStringList{part<QLabel>("Label7")->text(), part<QLabel>("Label9")->text(),
                           part<QLabel>("Label10")->text(), part<QLabel>("Label2")->text(),
                           part<QLabel>("Label8")->text()}),
              (QStringList{"16.67", "5", "24", "480", "200"}));
    const char* const measures[8][2] = {
        {"Label20", "Label19"}, {"Label33", "Label34"}, {"Label27", "Label21"}, {"Label28", "Label22"},
        {"Label29", "Label23"}, {"Label30", "Label24"}, {"Label31", "Label25"}, {"Label32", "Label26"}};
    auto shownMeasures = [&] {
        QStringList rows;
        for (const auto& m : measures)
            rows << label(m[0]) + "|" + label(m[1]);
        return rows.join(", ");
    };
    // Two cups expressed in the other measures: 96 tsp, 32 tbsp, 16 fl oz, 1 pint and 0.5 quart.
    EXPECT_EQ(shownMeasures(), "473.18|ml, 0.47|liter, 96|tsp, 32|tbsp, 16|fl oz, 2|cup, 1|pint, 0.5|quart");
    // Zero written with decimals and a lone "." both give zero labels and blank measure rows.
    for (const char* none : {"0.00", "."}) {
        part<QLineEdit>("Edit2")->setText(none);
        EXPECT_EQ((QStringList{part<QLabel>("Label7")->text(), part<QLabel>("Label9")->text(),
                               part<QLabel>("Label10")->text(), part<QLabel>("Label2")->text(),
                               part<QLabel>("Label8")->text()}),
                  (QStringList{"0", "0", "0", "0", "0"}))
            << none;
        EXPECT_EQ(shownMeasures(), " | ,  | , |, |, |, |, |, |") << none;
    }

    // The step buttons: 1 from 0.5 would go below zero; .1 from 0.1 leaves 0.
    auto spin = [&](const char* button, bool up) {
        auto* b = window->findChild<pelmo::ui::SpinButton*>(button);
        up ? emit b->upClicked() : emit b->downClicked();
    };
    part<QLineEdit>("Edit2")->setText("0.5");
    // A down-step of 1 from 0.5 is refused with NegativeAmountMessage, and the amount stays 0.5.
    spin("SpinButton2", false);
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0.5");
    EXPECT_EQ(dialogs.texts(), QStringList{pelmo::common::NegativeAmountMessage});
    part<QLineEdit>("Edit2")->setText("0.1");
    spin("SpinButton3", false);
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0");
    // From 0, these two up-steps together reach 100.01, and 100.01 × 240 g = 24002.4 g.
    spin("SpinButton6", true);
    spin("SpinButton7", true);
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "100.01");
    EXPECT_EQ(part<QLabel>("Label2")->text(), "24002.4") << "each step recalculates";
    emit window->findChild<pelmo::ui::SpinButton*>("SpinButton2")->focusChanged(true);
    EXPECT_EQ(window->findChild<QLabel*>("Label13")->palette().color(QPalette::WindowText),
              QColor(Qt::white));

    // Leaving the box empty brings back the food's own amount.
    part<QLineEdit>("Edit2")->clear();
    window->leaveAmount();
    // The stored amount comes back with three decimals, and protein returns to 8.333 shown as
    // "8.33". The log still holds only the earlier negative-amount message.
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "1.000");
    EXPECT_EQ(part<QLabel>("Label7")->text(), "8.33");
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(AddFoodTest, AddingToAMealScalesTheRowAndTheDayTotalsFollow) {
    // Stands in for the user: it picks meal "1 Breakfast" at 08:00 and accepts. The dialog's
    // result becomes showModal's return value.
    answer = [](QDialog& dialog) {
        auto& pickMeal = dynamic_cast<PickMealDialog&>(dialog);
        pickMeal.prepareToShow();
        pelmo::test::child<QComboBox>(pickMeal, "cxComboBox1")->setEditText("1 Breakfast");
        pelmo::test::child<QTimeEdit>(pickMeal, "cxTimeEdit1")->setTime(QTime(8, 0));
        pickMeal.acceptMealAndTime();
        return pickMeal.result();
    };
    ASSERT_TRUE(part<QPushButton>("cxButton1")->isEnabled());
    part<QLineEdit>("Edit2")->setText("2");
    part<QPushButton>("cxButton1")->click();
    EXPECT_EQ(pick->source(), pelmo::common::MealSource::FoodDB);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    db::Table& meals = data.Meals;
    ASSERT_EQ(meals.recordCount(), 1);
    auto value = [&](const char* column) { return meals.value(column).toDouble(); };
    EXPECT_EQ(meals.value("Food").toString(), food);
    EXPECT_EQ(meals.value("Unit").toString(), "cup");
    EXPECT_EQ(value("Amount"), 2);
    // The stored protein is the rounded label value 16.67, not 16.666. That is why the comparison
    // is exact.
    EXPECT_EQ(value("Protein_g"), 16.67) << "the macros as the labels show them";
    EXPECT_EQ(value("Carbohydrates_g"), 24);
    EXPECT_DOUBLE_EQ(value("Grams_g"), 480);
    EXPECT_DOUBLE_EQ(value("Calcium_mg"), 200);
    EXPECT_EQ(value("Glycemic_Index"), 50);
    EXPECT_TRUE(meals.value("Water_g").isNull());
    // The derived columns come from the stored row: (24 - 4) x 50 / 100, 24 - 4, and the acid load of
    // 16.67 g protein, 400 mg phosphorus, 600 mg potassium, 80 mg magnesium and 200 mg calcium.
    EXPECT_DOUBLE_EQ(value("Glycemic_Load"), 10);
    EXPECT_DOUBLE_EQ(value("Atkins_Carbs"), 20);
    EXPECT_NEAR(value("Pot_Renal_Acid_Load"),
                0.49 * 16.67 + 0.037 * 400 - 0.021 * 600 - 0.026 * 80 - 0.013 * 200, 1e-9);

    memdata::MemTable& totals = data.dxTotals;
    // A single add, so the breakfast row and the day totals both hold exactly that food's values.
    for (const char* row : {"1 Breakfast", "DAY TOTALS"}) {
        ASSERT_TRUE(totals.locate("meal", row)) << row;
        EXPECT_DOUBLE_EQ(totals.value("Protein_g").toDouble(), 16.67) << row;
        EXPECT_DOUBLE_EQ(totals.value("Calories_kcal").toDouble(), 200) << row;
    }

    // A food without a gram weight never reaches the dialog.
    foods.edit();
    foods.setValue("Grams_g", 0.0);
    foods.post();
    dialogs.clearLog();
    part<QAction>("AddtoMeal2")->trigger();
    // The count is still 1, from the earlier button add. The menu add with 0 g shows
    // GramWeightError without opening the meal dialog.
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{pelmo::common::GramWeightError});
}

TEST_F(AddFoodTest, AFoodStoredWithThreeDecimalsScalesByItsStoredAmount) {
    // A twelfth of a cup, as some shipped foods store it: one cup is 12.05 times the stored row.
    foods.edit();
    foods.setValue("Amount", 0.083);
    foods.post();
    EXPECT_EQ(part<QLineEdit>("Edit2")->text(), "0.083");
    EXPECT_DOUBLE_EQ(data.FoodDBBaseAmount, 0.083);
    answer = [](QDialog& dialog) {
        auto& pickMeal = dynamic_cast<PickMealDialog&>(dialog);
        pickMeal.prepareToShow();
        pelmo::test::child<QComboBox>(pickMeal, "cxComboBox1")->setEditText("1 Breakfast");
        pickMeal.acceptMealAndTime();
        return pickMeal.result();
    };
    part<QLineEdit>("Edit2")->setText("1");
    part<QPushButton>("cxButton1")->click();
    ASSERT_EQ(data.Meals.recordCount(), 1);
    for (const auto& [column, stored] :
         {std::pair{"Grams_g", 240.0}, {"Calcium_mg", 100.0}, {"Calories_kcal", 100.0}})
        EXPECT_NEAR(data.Meals.value(column).toDouble(), stored / 0.083, 1e-9) << column;
}

TEST_F(AddFoodTest, AFavoriteOfTheSameFoodUnitAndAmountIsRefused) {
    db::Table& favorites = data.Favorites;
    const QString duplicate =
        "Ann already has an entry which is the same \rtype of food, unit of food and amount as "
        "this one.\rNo duplicates allowed. Try adding a different amount.";
    struct Case {
        const char* amount;
        const char* range; // the range the Favorites window happens to have set
        QString message;
    };
    // Adding 2 cups again is refused even while Favorites is ranged to Bob: the duplicate check
    // looks at Ann's rows whatever the range. A new amount of 2.5 is accepted.
    const Case cases[] = {
        {"2", nullptr, added("Ann's Favorites Database")},
        {"2", nullptr, duplicate},
        {"2", "Bob", duplicate},
        {"2.5", "Bob", added("Ann's Favorites Database")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + (c.range ? " ranged" : ""));
        dialogs.clearLog();
        if (c.range) favorites.setRange({c.range});
        part<QLineEdit>("Edit2")->setText(c.amount);
        part<QPushButton>("cxButton3")->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // Each add, refused or not, must leave the Favorites table's controls enabled.
        EXPECT_FALSE(favorites.controlsDisabled());
        favorites.cancelRange();
    }
    ASSERT_EQ(favorites.recordCount(), 2);
    ASSERT_TRUE(favorites.locate("Amount", 2.5));
    EXPECT_EQ(favorites.value("Person").toString(), "Ann");
    EXPECT_EQ(favorites.value("PersonKey"), data.PersonDB.value("Key"));
    EXPECT_EQ(favorites.value("Unit").toString(), "cup");
    // 2.5 cups: calcium 100 × 2.5 = 250, protein 8.333 × 2.5 = 20.8325, stored as 20.83.
    EXPECT_DOUBLE_EQ(favorites.value("Calcium_mg").toDouble(), 250);
    EXPECT_EQ(favorites.value("Protein_g").toDouble(), 20.83);
    EXPECT_EQ(favorites.value("Glycemic_Index").toDouble(), 50);

    // Someone else's favorites: the name as typed in any case, the person as the people table has it.
    QStringList offered;
    auto choose = [&](const QString& typed, bool add) {
        // Scripts the person dialog. It fills the list, records every item and then the shown
        // text, types a name, then adds or cancels.
        answer = [&offered, typed, add](QDialog& dialog) {
            auto& choice = dynamic_cast<SelectPersonFavoritesDialog&>(dialog);
            choice.fillPersonList();
            auto* person = pelmo::test::child<QComboBox>(choice, "ComboBox1");
            offered.clear();
            for (int i = 0; i < person->count(); ++i)
                offered << person->itemText(i);
            offered << person->currentText();
            person->setEditText(typed);
            add ? choice.addForPerson() : choice.cancelPick();
            return choice.result();
        };
        dialogs.clearLog();
        part<QAction>("AddtoSelectedpersonsfavorites1")->trigger();
    };
    choose("bob", true);
    EXPECT_EQ(offered, (QStringList{"Ann", "Bob", "Ann"})) << "every person, the current one shown";
    EXPECT_EQ(dialogs.texts(), QStringList{added("Bob's Favorites Database")});
    // The recording main window notes each person made current.
    EXPECT_EQ(main.picked, (QStringList{"Ann", "Ann", "Bob"})) << "the person of every add becomes current";
    EXPECT_EQ(data.PersonDB.value("Person").toString(), "Bob");
    favorites.first();
    ASSERT_TRUE(favorites.locate("Person", "Bob"));
    EXPECT_EQ(favorites.value("PersonKey"), data.PersonDB.value("Key"));
    choose("BOB", true);
    // The duplicate message uses the name as typed: the leading "Ann" is cut off and "BOB" put in
    // its place.
    EXPECT_EQ(dialogs.texts(), QStringList{duplicate.mid(3).prepend("BOB")});
    choose("Zed", true);
    EXPECT_EQ(dialogs.texts(), QStringList{"Could not locate Zed in the people database"});
    choose("Ann", false);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Ann's 2 and 2.5 cup rows plus Bob's row. "Zed" and the cancelled pick added nothing.
    EXPECT_EQ(favorites.recordCount(), 3);

    // Nothing is added at a base amount of 0.
    part<QLineEdit>("Edit2")->setText("0");
    // The base amount is forced to 0 directly, so the zero-amount refusal is what is tested.
    data.FoodDBBaseAmount = 0;
    dialogs.clearLog();
    part<QAction>("Addtocurrentpersonsfavorites1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"The amount cannot be zero. Nothing added to favorites"});
    EXPECT_EQ(favorites.recordCount(), 3);

    // A food stored with amount 0: an amount typed scales the labels, the base amount stays 0 and
    // the add is still refused.
    foods.edit();
    foods.setValue("Amount", 0.0);
    foods.post();
    part<QLineEdit>("Edit2")->setText("2");
    // 2 × 240 g: the labels scale from the typed amount even though the stored amount is 0.
    EXPECT_EQ(label("Label2"), "480");
    EXPECT_DOUBLE_EQ(data.FoodDBBaseAmount, 0);
    dialogs.clearLog();
    part<QAction>("Addtocurrentpersonsfavorites1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{"The amount cannot be zero. Nothing added to favorites"});
    EXPECT_EQ(favorites.recordCount(), 3);
}

TEST_F(AddFoodTest, ShoppingListsGrowTheRowOfTheFoodByItsGramWeight) {
    db::Table& shopList = data.ShopList;
    struct Case {
        QAction* command;
        const char* amount;
        QString message;
        bool ranged;
    };
    // The current person's list is ranged afterwards; the combined list is not. Ann's row grows
    // 480 → 720 g, and the combined row grows 0.5 → 1 cup.
    const Case cases[] = {
        {part<QAction>("AddtoCurrentpersonsShoppingList1"), "2",
         added("Ann's Shopping List\rYou now have 2 cup"), true},
        // 240 g more on 480 g: the row's 2 cups become 3.
        {part<QAction>("AddtoCurrentpersonsShoppingList2"), "1",
         added("Ann's Shopping List.\rYou now have 3 cup"), true},
        {part<QAction>("AddtoCombinedListshoppinglist1"), "0.5",
         added("The Combined List's Shopping List.\rYou now have .5 cup"), false},
        {part<QAction>("AddtoCombinedListShoppingList2"), "0.5",
         added("The Combined List's Shopping List.\rYou now have 1 cup"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        dialogs.clearLog();
        part<QLineEdit>("Edit2")->setText(c.amount);
        c.command->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(shopList.hasRange(), c.ranged);
        EXPECT_FALSE(shopList.controlsDisabled());
    }
    ASSERT_TRUE(shopList.locate("Person", "Ann"));
    // 480 g from the first add plus 240 g from the second.
    EXPECT_DOUBLE_EQ(shopList.value("Grams").toDouble(), 720);

    // A list row without a gram weight cannot be scaled: the add is refused.
    foods.edit();
    foods.setValue("Grams_g", QVariant());
    foods.post();
    shopList.cancelRange();
    ASSERT_TRUE(shopList.locate("Person", "Ann"));
    shopList.edit();
    // A row at 0 g with a food lacking a gram weight leaves nothing to scale by. The add is
    // refused, and the row's amount stays at 3.
    shopList.setValue("Grams", 0.0);
    shopList.post();
    dialogs.clearLog();
    part<QAction>("AddtoCurrentpersonsShoppingList1")->trigger();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts()[0].startsWith("The shopping list already holds " + food + " without a gram weight"));
    EXPECT_EQ(shopList.recordCount(), 1) << "ranged on Ann";
    EXPECT_DOUBLE_EQ(shopList.value("Amount").toDouble(), 3);
}

TEST_F(AddFoodTest, SearchAndReplaceTakesTheFoodScaledToTheAmount) {
    // The button stays disabled until the searchAndReplaceOpens service reports true.
    EXPECT_FALSE(part<QPushButton>("cxButton5")->isEnabled()) << "no Search and Replace to use the row in";
    FoodDbServices services = window->services();
    services.searchAndReplaceOpens = [] { return true; };
    window->setServices(services);
    ASSERT_TRUE(part<QPushButton>("cxButton5")->isEnabled());
    part<QLineEdit>("Edit2")->setText("2");
    part<QPushButton>("cxButton5")->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The food name is cut to 70 characters and followed by "...".
    EXPECT_EQ(dialogs.texts()[0],
              food.left(70) + "...\rhas been copied to the Search and Replace clipboard.\rTo use the Search "
                              "and Replace functions, click on \"Options\" from the \rmain window and then "
                              "select \"Search and Replace\". ");
    memdata::MemTable& row = data.dxSandR;
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.value("Key"), foods.value("Key"));
    EXPECT_EQ(row.value("Food_Code").toString(), foods.value("Food_Code").toString());
    EXPECT_EQ(row.value("Food").toString(), food);
    EXPECT_EQ(row.value("Unit").toString(), "cup");
    EXPECT_EQ(row.value("Amount").toDouble(), 2);
    EXPECT_DOUBLE_EQ(row.value("Grams_g").toDouble(), 480);
    // Here protein is unrounded, 8.333 × 2, unlike the meal row. The acid load on 685 is copied
    // unscaled.
    EXPECT_DOUBLE_EQ(row.value("Protein_g").toDouble(), 16.666);
    EXPECT_DOUBLE_EQ(row.value("Aspartic_acid_g").toDouble(), foods.value("Aspartic_Acid_g").toDouble() * 2);
    EXPECT_EQ(row.value("Glycemic_Index").toDouble(), 50);
    EXPECT_EQ(row.value("Pot_Renal_Acid_Load"), foods.value("Pot_Renal_Acid_Load"));
    EXPECT_TRUE(row.value("Water_g").isNull());
    EXPECT_TRUE(window->isVisible()) << "opened from the main window: it stays";

    // Picked for the open Search and Replace window: its grid is held, and this window closes.
    SearchReplace searchReplace;
    // With a Search and Replace window registered, the single row is replaced, not added. Its grid
    // is wrapped in one begin/end pair, and the Food Database window hides.
    const db::Subscription searchReplaceOpen = data.windows.searchReplace.add(searchReplace);
    part<QLineEdit>("Edit2")->setText("1");
    part<QPushButton>("cxButton5")->click();
    EXPECT_EQ(row.recordCount(), 1);
    EXPECT_DOUBLE_EQ(row.value("Grams_g").toDouble(), 240);
    EXPECT_EQ(std::make_pair(searchReplace.begun, searchReplace.ended), std::make_pair(1, 1));
    EXPECT_FALSE(window->isVisible());

    // A base amount of 0 would scale by an infinite ratio: refused, the row stays.
    window->show();
    part<QLineEdit>("Edit2")->setText("0");
    data.FoodDBBaseAmount = 0;
    dialogs.clearLog();
    part<QPushButton>("cxButton5")->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The amount cannot be zero. Nothing copied to the Search and Replace clipboard."});
    EXPECT_DOUBLE_EQ(row.value("Grams_g").toDouble(), 240);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AddFoodTest, RecipeAddsGoThroughTheSelectRecipeDialog) {
    // Both recipe controls stay disabled until a Select Recipe window is registered.
    EXPECT_FALSE(part<QAction>("AddtocurrentRecipe1")->isEnabled()) << "no recipe chest yet";
    EXPECT_FALSE(part<QPushButton>("cxButton2")->isEnabled());

    SelectRecipe selectRecipe{data};
    const db::Subscription recipeChestOpen = data.windows.selectRecipe.add(selectRecipe);
    window->close();
    // Closing and showing again lets the window re-check the registered windows and enable the
    // recipe commands.
    window->show();
    ASSERT_TRUE(part<QAction>("Addthisfoodtoarecipe2")->isEnabled());
    data.RecipeAddSource = 1;
    part<QAction>("AddtocurrentRecipe2")->trigger();
    data.RecipeAddSource = 1;
    part<QAction>("Addthisfoodtoarecipe1")->trigger();
    // The two triggers give one add and one show, each recorded with 0.
    EXPECT_EQ(selectRecipe.adds, QList<int>{0});
    EXPECT_EQ(selectRecipe.shows, QList<int>{0});

    // Only the button wants a gram weight.
    foods.edit();
    foods.setValue("Grams_g", 0.0);
    foods.post();
    dialogs.clearLog();
    // Only the button checks the gram weight. The menu command on 734 still adds with 0 g.
    part<QPushButton>("cxButton2")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{pelmo::common::GramWeightError});
    part<QAction>("AddtocurrentRecipe1")->trigger();
    EXPECT_EQ(selectRecipe.adds, (QList<int>{0, 0}));
}

} // namespace
