/*
 * Tests how a recipe's ingredients are added to a shopping list, either all at once with
 * addAllIngredients or one at a time with addCurrentIngredient, for the current person or for the
 * Combined List. SetUp adds Ann and Bob, makes Ann current and posts the recipe Stew. Helpers
 * insert ingredient and list rows, and list() renders every list row as a sorted string. TearDown
 * checks that both tables have their controls enabled again after each run.
 */
#include "recipes/recipe_to_shopping_list.h"

#include "datamodule/datamodule.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/people.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>

using namespace pelmo::recipes;
using pelmo::ui::ScriptedDialogs;

namespace {

// One row for either table; grams goes into Grams_g for an ingredient and into Grams for a list
// row.
struct Row {
    const char* food;
    double amount;
    const char* unit;
    QVariant grams;
};

class RecipeToShoppingListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Ann", "Bob"}) {
            pelmo::test::addPerson(data, name);
        }
        ASSERT_TRUE(data.PersonDB.locate("Person", "Ann"));
        data.Recipe.insert();
        data.Recipe.setValue("Recipe_Name", "Stew");
        data.Recipe.post();
    }
    void TearDown() override {
        EXPECT_FALSE(data.ShopList.controlsDisabled());
        EXPECT_FALSE(data.RecipeDet.controlsDisabled());
    }
    void ingredient(const Row& row) {
        data.RecipeDet.insert();
        data.RecipeDet.setValue("Food", row.food);
        data.RecipeDet.setValue("Amount", row.amount);
        data.RecipeDet.setValue("Unit", row.unit);
        data.RecipeDet.setValue("Grams_g", row.grams);
        data.RecipeDet.post();
    }
    void listRow(const QString& list, const Row& row) {
        data.ShopList.insert();
        data.ShopList.setValue("Person", list);
        data.ShopList.setValue("Food", row.food);
        data.ShopList.setValue("Amount", row.amount);
        data.ShopList.setValue("Unit", row.unit);
        data.ShopList.setValue("Grams", row.grams);
        data.ShopList.post();
    }
    // Every list row as "list|food|amount|unit|grams|key", sorted.
    QStringList list() {
        // Drops the range on the current person's rows, so Bob's rows and the Combined List's rows
        // are listed too.
        data.ShopList.cancelRange();
        QStringList rows;
        for (data.ShopList.first(); !data.ShopList.eof(); data.ShopList.next()) {
            QStringList values;
            for (const char* column : {"Person", "Food", "Amount", "Unit", "Grams", "PersonKey"})
                values << data.ShopList.fieldByName(column).asString();
            rows << values.join('|');
        }
        rows.sort();
        return rows;
    }
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
};

TEST_F(RecipeToShoppingListTest, AllIngredientsMergeIntoThePersonsListByFoodName) {
    const QString key = data.PersonDB.value("Key").toString();
    listRow("Ann", {"Beans", 1, "cup", 125.0});
    listRow("Ann", {"Salt", 1, "pinch", 0.0});
    listRow("Bob", {"Rice", 1, "cup", 200.0});
    ingredient({"Beans", 250, "g", 250.0});     // another unit still merges: 3 cups of 375 g
    ingredient({"Milk", 1, "cup", 240.0});      // two rows of one food end in one list row
    ingredient({"Milk", 2, "tbsp", 30.0});
    ingredient({"milk", 1, "cup", 240.0});      // letter case makes another food
    ingredient({"Rice", 0.5, "cup", 100.0});    // Bob's list is another list
    ingredient({"Salt", 1, "tsp", 6.0});        // a list row without a gram weight refuses it
    dialogs.answerYes();
    // Merging keeps the list row's unit and scales by gram weight. Beans has 125 + 250 = 375 g,
    // and 375 / 125 = 3 cups; Milk has 240 + 30 = 270 g, and 270 / 240 = 1.125 cups. Salt's list
    // row weighs 0 g, so Salt is skipped and 5 is returned.
    EXPECT_EQ(addAllIngredients(data, ShoppingList::CurrentPerson), 5);
    const QStringList texts = dialogs.takeTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], "Do you want to add all the ingredients for \rStew to \rAnn's shopping list?");
    EXPECT_TRUE(texts[1].startsWith("5 of 6 ingredients from Stew have been added to Ann's shopping List.\r"))
        << texts[1].toStdString();
    // The skipped ingredients are listed by name after the count.
    EXPECT_TRUE(texts[1].endsWith("\rSalt"));
    EXPECT_EQ(data.ShopList.recordCount(), 5) << "ranged on Ann's list";
    // Rows that existed before keep their empty PersonKey, while rows created for Ann carry her
    // Key.
    EXPECT_EQ(list(), QStringList({"Ann|Beans|3|cup|375|", "Ann|Milk|1.125|cup|270|" + key,
                                   "Ann|Rice|0.5|cup|100|" + key, "Ann|Salt|1|pinch|0|", "Ann|milk|1|cup|240|" + key,
                                   "Bob|Rice|1|cup|200|"}));

    // The combined list belongs to nobody; every ingredient going in keeps the plain message.
    dialogs.answerYes();
    data.RecipeDet.first();
    EXPECT_EQ(addAllIngredients(data, ShoppingList::Combined), 6);
    EXPECT_EQ(dialogs.takeTexts().last(), "All ingredients from Stew have been added to  the \"Combined List\" shopping List.");
    // The Combined List gets its own Milk row with the same merged 1.125 cups and 270 g, and no
    // key.
    EXPECT_EQ(list().filter("Combined List|Milk"), QStringList("Combined List|Milk|1.125|cup|270|"));

    // Answering No adds nothing, returns 0 and logs a cancellation.
    dialogs.answerNo();
    EXPECT_EQ(addAllIngredients(data, ShoppingList::Combined), 0);
    EXPECT_EQ(dialogs.takeTexts().last(), "Cancelled..");
}

TEST_F(RecipeToShoppingListTest, OneIngredientSaysWhatTheListNowHolds) {
    const QString key = data.PersonDB.value("Key").toString();
    ingredient({"Beans", 250, "g", 250.0});
    // No meal day anywhere: the list is still the current person's.
    EXPECT_TRUE(addCurrentIngredient(data, ShoppingList::CurrentPerson));
    // The second add merges into the row the first one created, giving 500 g; the message differs
    // between a new row and a merged one.
    EXPECT_TRUE(addCurrentIngredient(data, ShoppingList::CurrentPerson));
    EXPECT_TRUE(addCurrentIngredient(data, ShoppingList::Combined));
    EXPECT_TRUE(addCurrentIngredient(data, ShoppingList::Combined));
    EXPECT_EQ(dialogs.takeTexts(), QStringList({"Beans has been added to \rAnn's Shopping List\rYou now have 250 g",
                                        "Beans has been added to \rAnn's Shopping List.\rYou now have 500 g",
                                        "Beans has been added to \rthe Combined List Shopping List\rYou now have 250 g",
                                        "Beans has been added to \rthe Combined List's Shopping List.\rYou now have "
                                        "500 g"}));
    EXPECT_EQ(data.ShopList.recordCount(), 1) << "ranged on Ann's list after the combined list too";
    // The Combined List row gets no PersonKey.
    EXPECT_EQ(list(), QStringList({"Ann|Beans|500|g|500|" + key, "Combined List|Beans|500|g|500|"}));
}

} // namespace
