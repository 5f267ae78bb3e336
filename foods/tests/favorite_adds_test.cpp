/*
 * Runs the Favorites window's add commands against a real data module holding two people and two
 * favorites of the first person, and checks what each command writes and which messages it shows.
 * Message boxes go through a scripted recorder. The Pick Meal and Time dialog is passed to a
 * showModal service that only records its source, so no modal loop runs unless a test installs its
 * own service. Recipe and Search and Replace receivers are recording objects that a test
 * subscribes for its own length. Every test starts with the lentil favorite located, alone in the
 * grid's selection, and with an empty dialog log.
 */
#include "common/add_food.h"
#include "foods/favorites_window.h"
#include "foods/food_database_window.h"

#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "foods/tests/recording_hooks.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

using SelectRecipe = pelmo::test::RecordingSelectRecipe;
using SearchReplace = pelmo::test::RecordingSearchReplace;

const QString Lentils = QStringLiteral("Lentils, favorite");

class FavoriteAddsTest : public ::testing::Test {
protected:
    // People come first because addFavorite sets no person column, so its rows are added while the
    // first person is the located one in PersonDB.
    void SetUp() override {
        for (const char* name : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, name);
        }
        // Water_g is given a null value so the food database test can check that the null survives
        // the scaling and is not turned into zero.
        data.PersonDB.locate("Person", "Ann");
        // One cup of it weighs 240 g.
        addFavorite(Lentils, {{"Grams_g", 240.0},
                              {"Protein_g", 8.333},
                              {"Fat_Total_Lipids_g", 2.5},
                              {"Carbohydrates_g", 12.0},
                              {"Fibre_Total_Diet_g", 2.0},
                              {"Glycemic_Index", 50.0},
                              {"Calcium_mg", 100.0},
                              {"Phosphorus_mg", 200.0},
                              {"Potassium_mg", 300.0},
                              {"Magnesium_mg", 40.0},
                              {"Water_g", QVariant()}});
        // A second row, so that selectAll gives the several-row selection the refusals need.
        addFavorite("Apple", {{"Grams_g", 120.0}});

        // The pick dialog is built before the window so that setPickMeal can take its pointer.
        pick = std::make_unique<PickMealDialog>(data);
        window = std::make_unique<FavoritesWindow>(data);
        window->setPickMeal(pick.get());
        FavoritesServices services;
        services.searchAndReplaceOpens = [] { return true; };
        // The dialog is recorded and 0 is returned without showing it; the reference dynamic_cast
        // throws std::bad_cast if any other kind of dialog arrives here.
        services.showModal = [this](QDialog& dialog) {
            modals.push_back(dynamic_cast<PickMealDialog&>(dialog).source());
            return 0;
        };
        window->setServices(services);
        window->show();
        // The log is cleared after the first selection so that messages from setup never count in
        // a test.
        selectOnly(Lentils);
        dialogs.clearLog();
    }
    void TearDown() override {
        // The window goes before the pick dialog because it holds that dialog's raw pointer.
        window.reset();
        pick.reset();
        dialogs.clearLog();
    }

    // Each favorite starts as 1 cup of a legume, and the map can add or override any column;
    // Source is written in a second edit after the first post.
    void addFavorite(const QString& food, const std::map<QString, QVariant>& values) {
        favs.append();
        favs.setValue("Food", food);
        favs.setValue("Unit", "cup");
        favs.setValue("Amount", 1.0);
        favs.setValue("Food_Group", "legumes");
        for (const auto& [column, value] : values)
            favs.setValue(column, value);
        favs.post();
        favs.edit();
        favs.setValue("Source", "USDA 20");
        favs.post();
    }
    // The grid selects its current position, so the single selected row is whichever row the
    // locate moved the table to. An ASSERT failure here ends only this helper, not the calling
    // test.
    void selectOnly(const QString& food) {
        ASSERT_TRUE(favs.locate("Food", food));
        part<grid::GridView>("FavoritesView")->clearSelection();
        part<grid::GridView>("FavoritesView")
            ->selectPosition(part<grid::GridView>("FavoritesView")->currentPosition());
    }
    // Reads the current row of canusda, so callers locate the food first.
    double foodValue(const char* column) { return data.canusda.value(column).toDouble(); }

    // Members initialise in declaration order: the dialogs are installed first, the program folder
    // exists before the data module, and favs refers into data, so it must follow it.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    db::Table& favs = data.Favorites;
    std::unique_ptr<PickMealDialog> pick;
    std::unique_ptr<FavoritesWindow> window;
    // The window's widgets and menu items by their object names.
    template <class T> T* part(const char* name) const { return pelmo::test::child<T>(*window, name); }
    std::vector<pelmo::common::MealSource> modals; // the source Pick Meal and Time was shown with
};

// Every add takes the one selected favorite; each says why it refuses before anything is written.
TEST_F(FavoriteAddsTest, EachAddRefusesSeveralRowsAndAZeroBaseBeforeWritingAnything) {
    // The recipe recorder stays subscribed while the local subscription lives. The window is
    // reopened and the lentils reselected after subscribing, and the loop then asserts that each
    // command is enabled.
    SelectRecipe recipes{data};
    const db::Subscription recipeChestOpen = data.windows.selectRecipe.add(recipes);
    window->close();
    window->show();
    selectOnly(Lentils);
    const QString multipleMeal = "You can only add one food at a time and you have selected multiple foods. "
                                 "\rSelect only one food item to add and try again..";
    const QString multipleRecipe = "You can only add one food at a time to a recipe and you have selected "
                                   "multiple foods. \rSelect only one food item to add and try again..";
    const QString multipleList = "You can only add one food at a time to the shopping list and you have "
                                 "selected multiple foods. \rSelect only one food item to add and try again..";
    const QString multipleReplace = "You can copy only one food to the \"Search and Replace\" clipboard. "
                                    "\rSelect only one food item by clicking on it and then try again..";
    struct Case {
        QAction* command;
        QString severalRows;
        // Commands with no zeroBase text get only the several-rows check.
        QString zeroBase; // empty: the dialog it opens refuses it
    };
    const Case cases[] = {
        {part<QAction>("AddtoMeal1"), multipleMeal, {}},
        {part<QAction>("AddtocurrentRecipe1"), multipleRecipe, {}},
        {part<QAction>("Addtocurrentrecipe2"), multipleRecipe, {}},
        {part<QAction>("AddtoSelectedRecipe1"), multipleRecipe, {}},
        {part<QAction>("AddtoFoodDB1"), multipleMeal,
         "The amount cannot be zero. Nothing added to the food database."},
        {part<QAction>("AddtocurrentPersonsShoppingList1"), multipleList,
         "The amount cannot be zero. Nothing added to the shopping list."},
        {part<QAction>("AddtoCombinedListShoppingList1"), multipleList,
         "The amount cannot be zero. Nothing added to the shopping list."},
    };
    // The food count is taken before anything is triggered, so the final comparison shows that no
    // refused command added a food.
    const int foods = data.canusda.recordCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        ASSERT_TRUE(c.command->isEnabled());
        // The whole grid is selected before every trigger, so each command sees the two favorites
        // at once.
        part<grid::GridView>("FavoritesView")->selectAll();
        dialogs.clearLog();
        c.command->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{c.severalRows});
        if (c.zeroBase.isEmpty()) continue;
        selectOnly(Lentils);
        // Zeroing the base amount directly gives each command a zero base without editing the
        // favorite.
        data.FavBaseAmount = 0;
        dialogs.clearLog();
        c.command->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{c.zeroBase});
        window->showCurrentFavorite();
    }
    part<grid::GridView>("FavoritesView")->selectAll();
    dialogs.clearLog();
    // The Search and Replace button refuses several rows too, with its own wording.
    part<QPushButton>("cxButton5")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{multipleReplace});
    // Nothing was written anywhere: no Pick Meal dialog, no recipe entries, the same food count,
    // an empty shopping list, and a Search and Replace buffer that is inactive or empty.
    EXPECT_TRUE(modals.empty());
    EXPECT_TRUE(recipes.adds.isEmpty() && recipes.shows.isEmpty());
    EXPECT_EQ(data.canusda.recordCount(), foods);
    EXPECT_EQ(data.ShopList.recordCount(), 0);
    EXPECT_FALSE(data.dxSandR.active() && !data.dxSandR.isEmpty());

    // One row: the meal and recipe adds reach their dialogs as the favorites' source.
    selectOnly(Lentils);
    // With one row selected, the meal button reaches showModal once with the Favorites source, and
    // the pick dialog's FavoritesPanel is the window's own panel, passed in by setPickMeal.
    part<QPushButton>("cxButton1")->click();
    EXPECT_EQ(modals, std::vector{pelmo::common::MealSource::Favorites});
    EXPECT_EQ(pick->FavoritesPanel, &window->panel());
    // Together, the recipe button and the menu item leave one entry, 1, in both the recorder's add
    // list and its show list.
    part<QPushButton>("cxButton2")->click();
    part<QAction>("Addtoselectedrecipe2")->trigger();
    EXPECT_EQ(recipes.adds, QList<int>{1});
    EXPECT_EQ(recipes.shows, QList<int>{1});

    // The button's checks, in their order: nothing selected, then no gram weight.
    part<grid::GridView>("FavoritesView")->clearSelection();
    dialogs.clearLog();
    part<QPushButton>("cxButton1")->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There is no food selected.  \rSelect only one food item to add and try again.."});
    // The zero gram weight is written on the lentil row, which is still located from the last
    // selectOnly. The recipe add then fails its gram weight check and records no second add.
    favs.edit();
    favs.setValue("Grams_g", 0.0);
    favs.post();
    selectOnly(Lentils);
    dialogs.clearLog();
    part<QPushButton>("cxButton2")->click();
    EXPECT_EQ(dialogs.texts(), QStringList{pelmo::common::GramWeightError});
    EXPECT_EQ(recipes.adds, QList<int>{1});
}

// Opening the window, choosing a person or a post selects the favorite the panel shows when nothing
// is selected: the adds take it without a click.
TEST_F(FavoriteAddsTest, TheShownFavoriteStartsSelected) {
    // Reopening selects only the current position, so the later adds need no click.
    window->close();
    window->show();
    const std::vector<int> shown{part<grid::GridView>("FavoritesView")->currentPosition()};
    EXPECT_GE(shown[0], 0);
    EXPECT_EQ(part<grid::GridView>("FavoritesView")->selectedPositions(), shown);
    // The meal add goes through with an empty message log, which shows the starting selection is
    // enough.
    part<QPushButton>("cxButton1")->click();
    EXPECT_EQ(modals, std::vector{pelmo::common::MealSource::Favorites});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // A post re-reads the grid's rows: the shown favorite is selected again.
    favs.edit();
    // Changing the amount makes a post that re-reads the grid. The test checks that the selection
    // is back on the current position.
    favs.setValue("Amount", 2.0);
    favs.post();
    EXPECT_EQ(part<grid::GridView>("FavoritesView")->selectedPositions(),
              std::vector<int>{part<grid::GridView>("FavoritesView")->currentPosition()});
}

// At 2 cups of a 1-cup favorite: the block doubles but the food's own index, the macros are the
// labels' and the identity the favorite's; a food being edited in the Food Database is settled first.
TEST_F(FavoriteAddsTest, AddToFoodDatabaseScalesTheFavoriteAfterAskingAndSettlingAPendingFoodEdit) {
    // 2 cups of the 1-cup favorite. Answering No logs the question and then "Cancelled", and no
    // food row is written.
    part<QLineEdit>("Edit2")->setText("2");
    dialogs.answerNo();
    part<QPushButton>("cxButton3")->click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Do you want to add " + Lentils + " to the main food database?", "Cancelled"}));
    EXPECT_FALSE(data.canusda.locate("Food", Lentils));

    FoodDatabaseWindow foodWindow{data};
    // A copy of the current services is changed and set back, so the test's other services stay as
    // they are.
    FavoritesServices services = window->services();
    services.settleFoodDatabaseEdit = [&foodWindow] { foodWindow.settleFoodEdit(); };
    window->setServices(services);
    // A pending edit on the first food row. The two Yes answers are used in the order the
    // questions come: the save question first, then the add question.
    db::Query& foods = data.canusda;
    foods.first();
    const QString edited = foods.value("Food").toString();
    foods.edit();
    foods.setValue("Calcium_mg", 777.0);
    dialogs.clearLog();
    dialogs.answerYes(); // save the pending food edit
    dialogs.answerYes(); // add the favorite
    part<QAction>("AddtoFoodDB2")->trigger();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"The Foods Database has changes that are uncomitted. Do you want to save those changes?",
                           "Do you want to add " + Lentils + " to the main food database?",
                           "The favorites food: " + Lentils + " has been added to the main food database."}));
    // The edited food holds 777, so the pending edit was saved, not dropped.
    ASSERT_TRUE(foods.locate("Food", edited));
    EXPECT_EQ(foodValue("Calcium_mg"), 777);

    // The traced numbers at 2 cups: grams 240 × 2 = 480, calcium 100 × 2 = 200, protein 8.333 × 2
    // = 16.666, kept as 16.67, fat 5 and carbohydrate 24. The index stays at 50. The load of 10
    // equals 50 × (24 g carbohydrate − 4 g fibre) / 100.
    ASSERT_TRUE(foods.locate("Food", Lentils));
    EXPECT_EQ(foods.value("Source").toString(), "USDA 20");
    EXPECT_EQ(foods.value("Food_Group").toString(), "legumes");
    EXPECT_EQ(foods.value("Unit").toString(), "cup");
    EXPECT_EQ(foodValue("Amount"), 2);
    EXPECT_DOUBLE_EQ(foodValue("Grams_g"), 480);
    EXPECT_DOUBLE_EQ(foodValue("Calcium_mg"), 200);
    EXPECT_EQ(foodValue("Glycemic_Index"), 50);
    EXPECT_EQ(foodValue("Protein_g"), 16.67) << "as the label shows it";
    EXPECT_EQ(foodValue("Fat_Total_Lipids_g"), 5);
    EXPECT_EQ(foodValue("Carbohydrates_g"), 24);
    EXPECT_DOUBLE_EQ(foodValue("Glycemic_Load"), 10) << "recomputed by the post";
    EXPECT_TRUE(foods.value("Water_g").isNull());
}

// A repeated favorite on one person's list is merged by gram weight. The first add of 2 cups makes
// 480 g. One more cup adds 240 g, giving 720 g, and the row reads 3 cups. Half a cup for the
// Combined List becomes a second row. The list is ranged after the person adds and unranged after
// the combined add.
TEST_F(FavoriteAddsTest, ShoppingListsMergeTheSameFavoriteByItsGramWeight) {
    db::Table& shopList = data.ShopList;
    const QString added = Lentils + " has been added to \r";
    struct Case {
        QAction* command;
        const char* amount;
        QString message;
        bool ranged;
    };
    const Case cases[] = {
        {part<QAction>("AddtocurrentPersonsShoppingList1"), "2",
         added + "Ann's Shopping List\rYou now have 2 cup", true},
        // 240 g more on 480 g: the row's 2 cups become 3.
        {part<QAction>("Addtothispersonsshoppinglist1"), "1",
         added + "Ann's Shopping List.\rYou now have 3 cup", true},
        {part<QAction>("AddtoCombinedShoppingList1"), "0.5",
         added + "The Combined List's Shopping List.\rYou now have .5 cup", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command->objectName().toStdString());
        dialogs.clearLog();
        part<QLineEdit>("Edit2")->setText(c.amount);
        c.command->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(shopList.hasRange(), c.ranged);
    }
    // The person's merged row holds 720 g, and there are two rows in all.
    ASSERT_TRUE(shopList.locate("Person", "Ann"));
    EXPECT_DOUBLE_EQ(shopList.value("Grams").toDouble(), 720);
    EXPECT_EQ(shopList.recordCount(), 2);
}

// The replacement row: scaled but for the index and the acid load, the amount typed, the favorite's
// own unit; the window makes way for Search and Replace only when that is open.
TEST_F(FavoriteAddsTest, SearchAndReplaceTakesTheFavoriteAndHandsBackToItsWindow) {
    // At 3 cups the grams are 240 × 3 = 720. The index and the acid load are copied without
    // scaling. With no Search and Replace receiver subscribed, the window stays visible.
    part<QLineEdit>("Edit2")->setText("3");
    part<QPushButton>("cxButton5")->click();
    memdata::MemTable& row = data.dxSandR;
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.value("Food").toString(), Lentils);
    EXPECT_EQ(row.value("Unit").toString(), "cup");
    EXPECT_EQ(row.value("Amount").toDouble(), 3);
    EXPECT_DOUBLE_EQ(row.value("Grams_g").toDouble(), 720);
    EXPECT_EQ(row.value("Glycemic_Index").toDouble(), 50);
    EXPECT_EQ(row.value("Pot_Renal_Acid_Load").toDouble(), favs.value("Pot_Renal_Acid_Load").toDouble());
    EXPECT_TRUE(window->isVisible());

    // Once a recording receiver is subscribed, a second click shows one message, begins and ends
    // the receiver once each, and hides the window.
    SearchReplace searchReplace;
    const db::Subscription searchReplaceOpen = data.windows.searchReplace.add(searchReplace);
    dialogs.clearLog();
    part<QPushButton>("cxButton5")->click();
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(searchReplace.begun, 1);
    EXPECT_EQ(searchReplace.ended, 1);
    EXPECT_FALSE(window->isVisible());
}

} // namespace

namespace {

// Opening the window (its person list), pasting into a person and adding a favorite leave the main
// window on the day it shows; the add lands on that day.
TEST_F(FavoriteAddsTest, OpeningAndUsingTheWindowKeepsTheMainWindowsDay) {
    // Two day rows for the first person. The table lists the newest first, so next() moves to the
    // older day, which becomes the day the main window shows.
    db::Table& days = data.PersonDay;
    for (const QDate& day : {QDate(2024, 3, 4), QDate(2024, 3, 5)}) {
        days.append();
        days.setValue("Day", day);
        days.setValue("Person", "Ann");
        days.post();
    }
    days.first();
    ASSERT_EQ(days.value("Day").toDate(), QDate(2024, 3, 5)) << "the newest day comes first";
    days.next(); // "<": back one day
    const QDate shownDay(2024, 3, 4);
    ASSERT_EQ(days.value("Day").toDate(), shownDay);

    // Reopening the window, pasting into another person, and adding a meal are each checked to
    // leave the PersonDay cursor on that older day.
    window->close();
    window->show();
    EXPECT_EQ(days.value("Day").toDate(), shownDay) << "opening Favorites";

    part<grid::GridView>("FavoritesView")->selectAll();
    part<QAction>("CopySelectedFavorites1")->trigger();
    // Choosing the second person in the combo moves only the window's choice; PersonDB stays on
    // the first person.
    part<QComboBox>("cxComboBox1")->setCurrentText("Bob");
    part<QAction>("PastefromFavoritesCopy1")->trigger();
    EXPECT_EQ(favs.recordCount(), 2) << "Bob has the pasted favorites";
    EXPECT_EQ(days.value("Day").toDate(), shownDay) << "pasting into another person";
    EXPECT_EQ(data.PersonDB.value("Person").toString(), "Ann");

    part<QComboBox>("cxComboBox1")->setCurrentText("Ann");
    selectOnly(Lentils);
    // The replacement services drive the real pick dialog: prepare it, choose Lunch, accept, and
    // return its result. Every other service is left at its default.
    window->setServices([&] {
        FavoritesServices services;
        services.showModal = [](QDialog& dialog) {
            auto& pick = dynamic_cast<PickMealDialog&>(dialog);
            pick.prepareToShow();
            pelmo::test::child<QComboBox>(pick, "cxComboBox1")->setCurrentText("Lunch");
            pick.acceptMealAndTime();
            return int(pick.result());
        };
        return services;
    }());
    // One meal row results, for the lentils, dated on the older day the main window shows.
    part<QPushButton>("cxButton1")->click();
    EXPECT_EQ(days.value("Day").toDate(), shownDay);
    ASSERT_EQ(data.Meals.recordCount(), 1) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(data.Meals.value("Food").toString(), Lentils);
    EXPECT_EQ(data.Meals.value("Day").toDate(), shownDay) << "the add lands on the day shown";
}

} // namespace
