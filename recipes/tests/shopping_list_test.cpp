// The Shopping List: the meal foods merged into a list, a recipe's ingredients retrieved into it, and
// the window's own rules.
#include "common/shoplist_merge.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "recipes/scale_servings.h"
#include "recipes/shopping_list_commands.h"
#include "recipes/shopping_list_window.h"
#include "testsupport/child.h"
#include "testsupport/meal_day_fixture.h"
#include "testsupport/recipes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using pelmo::recipes::MealDays;
using pelmo::test::child;

namespace {

// The message shown at the end of a completed meal-items pass.
const QString Done = QStringLiteral("Done!");
const QString Combined = QStringLiteral("Combined List");

// Builds on MealDayTest's person, day and host; annKey is the key of the person current after its
// SetUp.
class ShoppingListTest : public pelmo::test::MealDayTest {
protected:
    void SetUp() override {
        MealDayTest::SetUp();
        annKey = data.PersonDB.value("Key");
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        MealDayTest::TearDown();
    }

    // A meal food of the current day.
    void addMeal(const QString& food, double amount, const QVariant& grams, const QString& unit = "cup",
                 const QTime& time = QTime(8, 0)) {
        // The time is built from the current PersonDay's date in UTC, so the meal belongs to the
        // day being shown; distinct times are passed for several meals of one food.
        writeRow(data.Meals,
                 {{"Meal", "1 Breakfast"},
                  {"Time", QDateTime(data.PersonDay.value("Day").toDate(), time, Qt::UTC)},
                  {"Person", data.PersonDB.value("Person")},
                  {"Food", food},
                  {"Amount", amount},
                  {"Unit", unit},
                  {"Grams_g", grams}},
                 true);
    }
    void addListRow(const QString& list, const QString& food, const QVariant& amount, const QString& unit,
                    const QVariant& grams) {
        writeRow(data.ShopList, {{"Person", list}, {"Food", food}, {"Amount", amount}, {"Unit", unit}, {"Grams", grams}},
                 true);
    }
    // The list's rows as "food|amount|unit|grams", in the table's order.
    QStringList listRows(const QString& list) {
        QStringList rows;
        for (data.ShopList.first(); !data.ShopList.eof(); data.ShopList.next()) {
            if (data.ShopList.value("Person").toString() != list) continue;
            rows << QStringList{data.ShopList.value("Food").toString(),
                                QString::number(data.ShopList.value("Amount").toDouble()),
                                data.ShopList.value("Unit").toString(),
                                data.ShopList.value("Grams").isNull()
                                    ? QStringLiteral("-")
                                    : QString::number(data.ShopList.value("Grams").toDouble())}
                        .join('|');
        }
        return rows;
    }
    void addRecipe(const QString& name, const QVariant& servings) {
        pelmo::test::addRecipe(data, name, {{"Servings", servings}});
    }
    void addIngredient(const QString& food, double amount, const QString& unit, const QVariant& grams) {
        writeRow(data.RecipeDet, {{"Food", food}, {"Amount", amount}, {"Unit", unit}, {"Grams_g", grams}}, true);
    }

    QVariant annKey;
};

// The meal foods of a person merge into the person's list: a row of the same food (same case) grows
// by its gram weight and keeps its unit; a row without grams cannot grow, and the pass names it once
// at the end.
TEST_F(ShoppingListTest, MealFoodsMergeByGramWeight) {
    // Grams 0 on Bread counts as no gram weight to grow by, like the null grams Tea gets below.
    addListRow("Ann", "Milk", 1.0, "cup", 244.0);
    addListRow("Ann", "Bread", 2.0, "slice", 0.0);
    // Two rows of one food: each item grows the first in the list's order (food, amount, unit) as it
    // stands then: the cup, then the pound, now the smaller amount.
    addListRow("Ann", "Rice", 1.0, "lb", 450.0);
    addListRow("Ann", "Rice", 1.0, "cup", 100.0);
    addMeal("Milk", 0.5, 122.0);
    addMeal("milk", 1.0, 244.0, "cup", QTime(9, 0));
    addMeal("Bread", 1.0, 30.0, "slice", QTime(10, 0));
    addMeal("Bread", 1.0, 30.0, "slice", QTime(11, 0));
    addMeal("Egg", 1.0, 50.0, "each", QTime(12, 0));
    addMeal("Egg", 2.0, 100.0, "each", QTime(13, 0));
    addMeal("Rice", 0.5, 50.0, "cup", QTime(14, 0));
    addMeal("Rice", 0.5, 50.0, "cup", QTime(15, 0));
    addMeal("Tea", 1.0, QVariant(), "bag", QTime(16, 0));
    addMeal("Tea", 1.0, 2.0, "bag", QTime(17, 0));
    dialogs.answerYes();
    // Milk 1 cup 244 g grows by 122 g to 366 g, so its amount becomes 1 × 366/244 = 1.5; "milk" in
    // lower case gets a row of its own. Egg gets a new row of 1 each 50 g, then grows by 100 g to
    // 150 g, amount 3. The first rice meal grows the cup row to 150 g, amount 1.5, so the pound
    // row now sorts first and the second grows it from 450 g to 500 g, amount 500/450. The first
    // Tea starts a row without grams, so the second cannot grow it.
    pelmo::recipes::addMealItems(data, "Ann", {}, {});
    EXPECT_EQ(dialogs.takeTexts(),
              (QStringList{"Do you want to add the meal items to Ann's shopping list?",
                           "These foods could not be added, because their rows in the shopping list have no gram "
                           "weight (Grams) to grow by:\rBread\rTea",
                           Done}));
    EXPECT_EQ(listRows("Ann"), (QStringList{"Bread|2|slice|0", "Egg|3|each|150", "Milk|1.5|cup|366",
                                            "Rice|1.11111|lb|500", "Rice|1.5|cup|150", "Tea|1|bag|-", "milk|1|cup|244"}));
}

// Ann has Apple on the first day and Pear on 9 March; Bob has Plum on 5 March. The cases check
// that one day only takes that day's meals, that the Combined List gathers the ticked people, that
// no one ticked adds nothing, and that a reversed range or All Lists is refused.
TEST_F(ShoppingListTest, MealFoodsComeFromThePassesDays) {
    addMeal("Apple", 1.0, 100.0);
    addDay(QDate(2024, 3, 9));
    addMeal("Pear", 1.0, 100.0);
    addPerson("Bob");
    addDay(QDate(2024, 3, 5));
    addMeal("Plum", 1.0, 50.0);
    const QDate day(2024, 3, 5);
    struct Case {
        const char* name;
        QString list;
        QStringList people;
        MealDays days;
        QStringList asked;
        QStringList rows;
    };
    const QString askAnn = "Do you want to add the meal items to Ann's shopping list?";
    const QString askCombined = "Do you want to add the meal items to Combined List's shopping list?";
    const Case cases[] = {
        {"every day", "Ann", {}, {}, {askAnn, Done}, {"Apple|1|cup|100", "Pear|1|cup|100"}},
        {"one day", "Ann", {}, {true, day, day}, {askAnn, Done}, {"Apple|1|cup|100"}},
        {"combined, one day", Combined, {"Bob", "Ann"}, {true, day, day}, {askCombined, Done},
         {"Apple|1|cup|100", "Plum|1|cup|50"}},
        {"combined, no one ticked", Combined, {}, {}, {askCombined, Done}, {}},
        {"reversed range", "Ann", {}, {true, day, day.addDays(-1)},
         {askAnn, "The \"From\" date is later than the \"To\" date.\rTo specify a valid range, the \"From\" date "
                  "should be \rearlier than the \"To\" date. Set a new date range \rand try again."},
         {}},
        {"All Lists", "All Lists", {}, {},
         {"The All Lists choice is a selection which lets you view all lists.\rYou can't actually add anything to "
          "that list. To add something to \ra shopping list, pick a person or the Combined List from the "
          "\r\"Select person or list\" Drop-Down-List."},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!data.ShopList.isEmpty())
            data.ShopList.remove();
        // Only cases with a question queue a yes; the All Lists case is refused before any
        // question.
        if (c.asked.size() > 1) dialogs.answerYes();
        pelmo::recipes::addMealItems(data, c.list, c.people, c.days);
        EXPECT_EQ(dialogs.takeTexts(), c.asked);
        EXPECT_EQ(listRows(c.list), c.rows);
        // The whole table's count equals the list's rows, so nothing was written under another
        // list's name.
        EXPECT_EQ(data.ShopList.recordCount(), c.rows.size());
    }
    // Bob's list answered no: the pass stops with "Cancelled." and writes nothing.
    dialogs.answerNo();
    pelmo::recipes::addMealItems(data, "Bob", {}, {});
    EXPECT_EQ(dialogs.takeTexts(), (QStringList{"Do you want to add the meal items to Bob's shopping list?", "Cancelled."}));
    EXPECT_TRUE(data.ShopList.isEmpty());
}

// Apple Pie serves 4 and is made of Apple 4 each 400 g, Flour 2 cup 250 g and Sugar 1 cup with no
// grams; Bread is added after it. Ann's list holds rows of the same foods and a "Recipe: Apple
// Pie" row of 2 servings.
class RetrievalTest : public ShoppingListTest {
protected:
    void SetUp() override {
        ShoppingListTest::SetUp();
        addRecipe("Apple Pie", 4.0);
        addIngredient("Apple", 4.0, "each", 400.0);
        addIngredient("Flour", 2.0, "cup", 250.0);
        addIngredient("Sugar", 1.0, "cup", QVariant());
        addRecipe("Bread", 1.0);
        addListRow("Ann", "Flour", 1.0, "cup", 125.0);
        addListRow("Ann", "Apple", 1.0, "lb", 450.0);
        addListRow("Ann", "Sugar", 1.0, "cup", QVariant());
        addListRow("Ann", "Recipe: Apple Pie", 2.0, "Serving(s)", 300.0);
    }
    // The scaled retrieval, its servings answered by `servings` (none: not OK).
    void retrieveScaled(std::optional<double> servings, QStringList* asked = nullptr) {
        pelmo::recipes::retrieveIngredients(data, "Ann", [&](const QString& recipe, double count, double listAmount) {
            if (asked) *asked << QStringLiteral("%1 %2 %3").arg(recipe).arg(count).arg(listAmount);
            return servings;
        });
    }
};

// A recipe of 4 servings scaled to 2: half of each ingredient, added to the row of the same food and
// unit (a row without grams takes the ingredient's), or in a row of its own.
TEST_F(RetrievalTest, ScaledIngredientsJoinTheRowsOfTheirFoodAndUnit) {
    QStringList asked;
    retrieveScaled(2.0, &asked);
    EXPECT_EQ(asked, QStringList{"Apple Pie 4 2"});
    EXPECT_EQ(dialogs.takeTexts(), QStringList{"2.00 servings of ingredients from Apple Pie have been added to Ann's shopping List."});
    EXPECT_EQ(listRows("Ann"), (QStringList{"Apple|1|lb|450", "Apple|2|each|200", "Flour|2|cup|250",
                                            "Recipe: Apple Pie|2|Serving(s)|300", "Sugar|1.5|cup|-"}));
    // Retrieval moves the recipe table's cursor; it ends on Apple Pie.
    EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), "Apple Pie") << "the chest on its first recipe";
}

TEST_F(RetrievalTest, AllIngredientsAreAskedForAndCanBeRefused) {
    // Retrieval reads the current list row, so the recipe row is made current first.
    ASSERT_TRUE(data.ShopList.locate("Food", "Recipe: Apple Pie"));
    dialogs.answerNo();
    pelmo::recipes::retrieveIngredients(data, "Ann");
    EXPECT_EQ(dialogs.takeTexts(), (QStringList{"Do you want to retrieve all the ingredients for Apple Pie?", "Cancelled.."}));
    ASSERT_TRUE(data.ShopList.locate("Food", "Recipe: Apple Pie"));
    dialogs.answerYes();
    pelmo::recipes::retrieveIngredients(data, "Ann");
    EXPECT_EQ(dialogs.takeTexts(), (QStringList{"Do you want to retrieve all the ingredients for Apple Pie?",
                                        "All ingredients from Apple Pie have been added to Ann's shopping List."}));
    EXPECT_EQ(listRows("Ann").first(), "Apple|1|lb|450");
    // The full recipe joins Flour's cup row: 1 + 2 = 3 cups and 125 + 250 = 375 g.
    EXPECT_TRUE(listRows("Ann").contains("Flour|3|cup|375"));
}

// The recipe table is filtered to Bread only; retrieval looks past the filter, puts it back and
// announces that. A name of the 63-character maximum is found and its Salt scaled from 2 servings
// to 1; a missing name, the name in another case, 0 servings and a refused servings dialog each
// add nothing.
TEST_F(RetrievalTest, ARecipeThatIsNotThereOrGivesNoServingsAddsNothing) {
    const QString longName = QString(63, 'x');
    addRecipe(longName, 2.0);
    addIngredient("Salt", 1.0, "tsp", 6.0);
    addRecipe("Soup", 0.0);
    addListRow("Ann", "Recipe: " + longName, 2.0, "Serving(s)", 1.0);
    addListRow("Ann", "Recipe: gone", 1.0, "Serving(s)", 1.0);
    addListRow("Ann", "recipe: apple pie", 1.0, "Serving(s)", 1.0);
    addListRow("Ann", "Recipe: Soup", 1.0, "Serving(s)", 1.0);
    data.Recipe.setFilterFunction([](db::DataSet& row) { return row.value("Recipe_Name").toString() == "Bread"; });
    data.Recipe.setFiltered(true);
    const QString filterBack = "Filter has been applied to the recipe table.";
    struct Case {
        QString row;
        std::optional<double> servings;
        QStringList said;
    };
    const Case cases[] = {
        {"Recipe: " + longName, 1.0,
         {filterBack, "1.00 servings of ingredients from " + longName + " have been added to Ann's shopping List."}},
        {"Recipe: gone", 1.0, {"Could not locate gone in the recipe database.  Perhaps it was deleted?", filterBack}},
        {"recipe: apple pie", 1.0, {"There is no recipe called apple pie in the Recipe Chest", filterBack}},
        {"Recipe: Soup", 1.0,
         {"There is no number of servings entered in this recipe.\rIn order to scale this recipe, you must first "
          "enter \rthe number of servings in the top grid.",
          filterBack}},
        {"Recipe: Apple Pie", std::nullopt, {filterBack}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        const int rows = data.ShopList.recordCount();
        ASSERT_TRUE(data.ShopList.locate("Food", c.row));
        retrieveScaled(c.servings);
        EXPECT_EQ(dialogs.takeTexts(), c.said);
        // Only the long-name case adds a row: its success message follows the filter message,
        // whereas the refusals put the filter message last.
        EXPECT_EQ(data.ShopList.recordCount(), rows + (c.said.size() == 2 && c.said.first() == filterBack ? 1 : 0));
        EXPECT_TRUE(data.Recipe.filtered());
    }
    // Salt 1 tsp 6 g halved for 1 of 2 servings.
    EXPECT_TRUE(listRows("Ann").contains("Salt|0.5|tsp|3"));
}

// The servings dialog: 0 or less keeps it open; only OK adds, its close box adds nothing even after
// an earlier OK.
TEST_F(RetrievalTest, TheServingsDialogAddsOnlyOnOk) {
    // askServings shows a modal dialog, so the timer fires inside its event loop and finds it as
    // the active modal widget. Whatever the test does, a dialog still open afterwards is closed,
    // as its close box would. The spin box starts at the list's amount of 2.
    auto run = [&](std::function<void(ScaleServingsDialog&)> during) {
        QTimer::singleShot(0, [during] {
            auto* dialog = qobject_cast<ScaleServingsDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            during(*dialog);
            if (dialog->isVisible()) dialog->close();
        });
        return pelmo::recipes::askServings("Apple Pie", 4, 2, nullptr);
    };
    EXPECT_EQ(run([&](ScaleServingsDialog& d) {
                  EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(d, "cxSpinEdit1")->value(), 2);
                  child<QDoubleSpinBox>(d, "cxSpinEdit1")->setValue(0);
                  child<QPushButton>(d, "cxButton2")->click();
                  EXPECT_TRUE(d.isVisible());
                  EXPECT_EQ(dialogs.takeTexts(), QStringList{"The new number of servings to add the ingredients to the "
                                                     "recipe cannot be zero\r or less than zero. Try again"});
                  child<QDoubleSpinBox>(d, "cxSpinEdit1")->setValue(3);
                  // 3 is accepted and returned.
                  child<QPushButton>(d, "cxButton2")->click();
              }),
              std::optional<double>(3));
    EXPECT_EQ(run([](ScaleServingsDialog&) {}), std::nullopt) << "the close box";
    // cxButton1 closes without a number, like the close box.
    EXPECT_EQ(run([](ScaleServingsDialog& d) { child<QPushButton>(d, "cxButton1")->click(); }), std::nullopt);
}

class ShoppingListWindowTest : public ShoppingListTest {
protected:
    // The person picker is wired to the host, so the test can see which person the main window was
    // told to follow.
    std::unique_ptr<ShoppingListWindow> open() {
        ShoppingListServices services;
        services.pickPerson = [this](const QString& person) { host.PickPerson(person); };
        auto window = std::make_unique<ShoppingListWindow>(data, services);
        window->show();
        return window;
    }
    void pick(ShoppingListWindow& window, const QString& list) {
        auto* picker = child<QComboBox>(window, "ComboBox1");
        picker->setCurrentIndex(picker->findText(list));
    }
};

// The picker lists All Lists, each person and the Combined List, starting on the current person's
// list with its rows only. The retrieve commands show only for a recipe row of a single person's
// list; All Lists shows every row with its Person column; the Combined List shows a check list of
// the two people and gives a new row its name.
TEST_F(ShoppingListWindowTest, ShowsTheDaysPersonsListAndTheRetrieveCommandsOnlyForARecipeRow) {
    addPerson("Bob");
    addListRow("Ann", "Recipe: Apple Pie", 2.0, "Serving(s)", 300.0);
    addListRow("Bob", "Bread", 1.0, "slice", 30.0);
    data.PersonDB.locate("Person", "Ann");
    auto window = open();
    auto* picker = child<QComboBox>(*window, "ComboBox1");
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries << picker->itemText(i);
    EXPECT_EQ(entries, (QStringList{"All Lists", "Ann", "Bob", "Combined List"}));
    EXPECT_EQ(window->listName(), "Ann");
    EXPECT_EQ(data.ShopList.recordCount(), 1);
    EXPECT_FALSE(child<QListWidget>(*window, "CheckListBox1")->isVisible());
    auto* view = child<grid::GridView>(*window, "ShopView");
    EXPECT_FALSE(view->columnVisible("Person"));

    auto* retrieve = child<QAction>(*window, "Retrieveallingredientsfromthisrecipe2");
    window->prepareMenu();
    EXPECT_TRUE(retrieve->isVisible());
    EXPECT_TRUE(child<QAction>(*window, "RetrieveScaledingredientsfromrecipe2")->isVisible());
    EXPECT_FALSE(child<QAction>(*window, "ExpandAllRows1")->isVisible()) << "not grouped";

    pick(*window, "Bob");
    EXPECT_EQ(host.picked.last(), "Bob") << "the main window follows";
    window->prepareMenu();
    EXPECT_FALSE(retrieve->isVisible()) << "no recipe row";

    pick(*window, "All Lists");
    EXPECT_EQ(data.ShopList.recordCount(), 2);
    EXPECT_TRUE(view->columnVisible("Person"));
    ASSERT_TRUE(data.ShopList.locate("Food", "Recipe: Apple Pie"));
    window->prepareMenu();
    EXPECT_FALSE(retrieve->isVisible()) << "All Lists";

    pick(*window, Combined);
    EXPECT_TRUE(child<QListWidget>(*window, "CheckListBox1")->isVisible());
    EXPECT_EQ(child<QListWidget>(*window, "CheckListBox1")->count(), 2);
    // A new row belongs to the list shown.
    data.ShopList.insert();
    EXPECT_EQ(data.ShopList.value("Person").toString(), Combined);
    data.ShopList.cancel();
    window->close();
}

// Escape on the list while a row is changed gives the row back what it held and leaves the window
// open; the close box still closes it.
TEST_F(ShoppingListWindowTest, EscapeCancelsTheChangedRowAndLeavesTheWindowOpen) {
    addListRow("Ann", "Bread", 1.0, "slice", 30.0);
    auto window = open();
    QApplication::setActiveWindow(window.get());
    // The key goes to the tree view inside the grid, the widget that has focus.
    auto* tree = child<grid::GridView>(*window, "ShopView")->findChild<QTreeView*>();
    ASSERT_TRUE(tree);
    tree->setFocus();
    ASSERT_TRUE(data.ShopList.locate("Food", "Bread"));
    data.ShopList.edit();
    data.ShopList.setValue("Food", "Rye bread");
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "the window stays open";
    EXPECT_FALSE(data.ShopList.editing());
    EXPECT_EQ(data.ShopList.value("Food").toString(), "Bread");
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// Changing an amount needs both an amount and a nonzero Grams; each missing value has its own
// message.
TEST_F(ShoppingListWindowTest, ChangeAmountNeedsAnAmountAndGrams) {
    addListRow("Ann", "Salt", QVariant(), "tsp", 6.0);
    addListRow("Ann", "Bread", 1.0, "slice", 0.0);
    auto window = open();
    for (const auto& [food, said] :
         {std::pair{"Salt", "There is no Amount to edit. Cannot change the Amount without first having an Amount."},
          std::pair{"Bread", "There is no Grams value for this item. Cannot change the Amount without first "
                             "having a value for Grams."}}) {
        ASSERT_TRUE(data.ShopList.locate("Food", food));
        window->changeAmount();
        EXPECT_EQ(dialogs.takeTexts(), QStringList{said});
    }
    window->close();
}

// Closing the window writes its layout and style files; resetGrid, answered yes, closes the window
// and deletes both.
TEST_F(ShoppingListWindowTest, ResetGridClosesTheWindowAndDeletesItsLayoutFiles) {
    auto window = open();
    window->close();
    const QString layout = pelmo::ui::ProgramFolder::filePath("ShopView146.ini");
    const QString style = pelmo::ui::ProgramFolder::filePath("styles/ShopStyle.ini");
    EXPECT_TRUE(QFile::exists(layout));
    EXPECT_TRUE(QFile::exists(style));
    window = open();
    dialogs.answerYes();
    window->resetGrid();
    // The reset's messages are discarded so TearDown finds the log empty.
    dialogs.takeTexts();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFile::exists(layout));
    EXPECT_FALSE(QFile::exists(style));
}

} // namespace
