/*
 * Checks how a recipe reaches a meal and the Search and Replace row. It covers the menu actions
 * and buttons that open Pick Meal and Time with a MealSource, the refusals for several selected
 * recipes and for missing or non-positive servings, the one-serving row copied into dxSandR, and
 * servings typed into the recipe grid. The fixture's showModal records each dialog's source and
 * returns 0 instead of running it, and searchAndReplaceOpens answers true. SetUp adds Soup (2
 * servings, 300 kcal) and Stew (4 servings, 800 kcal), both with 10 g protein, then clears the log
 * so TearDown sees only each test's messages.
 */
#include "recipes/recipe_to_meal.h"

#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

// Counts the begin and end hooks so a test can check that one copy is bracketed exactly once.
struct SearchReplace : pelmo::hooks::SearchReplaceHooks {
    int begun = 0, ended = 0;
    void ReplacementChangeBegins() override { ++begun; }
    void ReplacementChangeEnds() override { ++ended; }
};

const QString NoServings = pelmo::common::NoServingsMessage;
// Messages break lines with \r, and the texts are compared exactly.
const QString NegativeServings =
    "The Number of Servings field is less than zero.\rYou must input a number of servings greater than zero before "
    "adding this recipe to a meal.";
const QString MultipleRecipes =
    "You can only add one recipe's ingredients at a time. \rYou have selected multiple recipes. \rSelect only "
    "one recipe to add and try again..";

class RecipeToMealTest : public ::testing::Test {
protected:
    void SetUp() override {
        chest.setPickMeal(&pick);
        pelmo::recipes::connectRecipeToMeal(chest);
        RecipeChestServices services;
        // The cast relies on every modal shown through these services being a PickMealDialog;
        // returning 0 means no meal is ever added.
        services.showModal = [this](QDialog& dialog) {
            shown.push_back(static_cast<PickMealDialog&>(dialog).source());
            return 0;
        };
        services.searchAndReplaceOpens = [] { return true; };
        chest.setServices(services);
        addRecipe("Soup", 2.0, 300);
        addRecipe("Stew", 4.0, 800);
        dialogs.clearLog();
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }
    void addRecipe(const QString& name, const QVariant& servings, double calories) {
        pelmo::test::addRecipe(data, name,
                               {{"Servings", servings}, {"Calories_kcal", calories}, {"Protein_g", 10.0}});
    }
    void trigger(const char* name) { pelmo::test::child<QAction>(chest, name)->trigger(); }
    grid::GridView& recipeView() { return *chest.recipeView(); }
    // MultiSelectRows1 acts as a toggle: the first trigger allows several rows to be selected, and
    // the tests trigger it again to go back to one.
    void selectBoth() {
        trigger("MultiSelectRows1");
        recipeView().selectAll();
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    PickMealDialog pick{data};
    RecipeChestWindow chest{data};
    std::vector<pelmo::common::MealSource> shown; // the source of each Pick Meal and Time shown
};

TEST_F(RecipeToMealTest, TheMealCommandsHandTheRecipeToPickMealAndTime) {
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    for (const char* item : {"AddAllIngredientstoMeal1", "AddAllIngredientstoMeal2", "AddAllIngredientstoMeal3"})
        trigger(item);
    for (const char* item : {"AddRecipeHeadertoMeal1", "AddRecipeHeadertoMeal2", "AddRecipeHeadertoMeal3"})
        trigger(item);
    pelmo::test::child<QPushButton>(chest, "cxButton1")->click();
    pelmo::test::child<QPushButton>(chest, "cxButton2")->click();
    using pelmo::common::MealSource;
    // The three ingredients items and cxButton1 each hand over RecipeAll, and the three header
    // items and cxButton2 each hand over Recipe, so eight dialogs are shown in trigger order.
    EXPECT_EQ(shown, (std::vector{MealSource::RecipeAll, MealSource::RecipeAll, MealSource::RecipeAll,
                                  MealSource::Recipe, MealSource::Recipe, MealSource::Recipe,
                                  MealSource::RecipeAll, MealSource::Recipe}));
}

TEST_F(RecipeToMealTest, OneRecipeWithServingsGoesToAMeal) {
    // Two selected recipes: the ingredients command always counts them, the header command only
    // while several rows can be selected.
    selectBoth();
    trigger("AddAllIngredientstoMeal1");
    trigger("AddRecipeHeadertoMeal1");
    // Both commands refuse with the same message, and no dialog opens.
    EXPECT_EQ(dialogs.takeTexts(), QStringList({MultipleRecipes, MultipleRecipes}));
    EXPECT_TRUE(shown.empty());

    // Empty, zero or negative servings.
    trigger("MultiSelectRows1");
    // An empty value and zero share one message, while a negative value gets its own; each is
    // posted before both commands are tried.
    const std::pair<QVariant, QString> refused[] = {
        {QVariant(), NoServings}, {0.0, NoServings}, {-2.0, NegativeServings}};
    for (const auto& [servings, message] : refused) {
        data.Recipe.edit();
        data.Recipe.setValue("Servings", servings);
        data.Recipe.post();
        trigger("AddAllIngredientstoMeal1");
        trigger("AddRecipeHeadertoMeal1");
        EXPECT_EQ(dialogs.takeTexts(), QStringList({message, message}));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(RecipeToMealTest, OneServingOfTheRecipeBecomesTheReplacementRow) {
    SearchReplace window;
    const db::Subscription open = data.windows.searchReplace.add(window);
    auto* button = pelmo::test::child<QPushButton>(chest, "cxButton5");
    chest.show();
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    // Enabled because the fixture's searchAndReplaceOpens answers true; with fresh services the
    // button is disabled, as the last test shows.
    ASSERT_TRUE(button->isEnabled());
    button->click();

    memdata::MemTable& row = data.dxSandR;
    ASSERT_EQ(row.recordCount(), 1);
    // One serving of Stew: its 800 kcal and 10 g protein divided by its 4 servings give 200 kcal
    // and 2.5 g.
    EXPECT_DOUBLE_EQ(row.value("Calories_kcal").toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(row.value("Protein_g").toDouble(), 2.5);
    EXPECT_TRUE(row.fieldByName("Calcium_mg").isNull()) << "an empty total stays empty";
    EXPECT_DOUBLE_EQ(row.value("Amount").toDouble(), 1.0);
    EXPECT_EQ(row.value("Unit").toString(), "Serving(s)");
    EXPECT_EQ(row.value("Source").toString(), "Recipe 14.6");
    EXPECT_EQ(row.value("Food").toString(), "Recipe: Stew");
    EXPECT_TRUE(row.fieldByName("Food_Code").isNull());
    EXPECT_EQ(dialogs.takeTexts(),
              QStringList("Stew...\rhas been copied to the Search and Replace clipboard.\rTo use the Search and "
                          "Replace functions, click on \"Options\" from the \rmain window and then select "
                          "\"Search and Replace\". "));
    // The copy signals the registered Search and Replace window once before and once after it
    // changes the row.
    EXPECT_EQ(window.begun, 1);
    EXPECT_EQ(window.ended, 1);
    EXPECT_FALSE(chest.isVisible()) << "back to Search and Replace";
}

TEST_F(RecipeToMealTest, SearchAndReplaceTakesOneRecipeWithServings) {
    // Fills dxSandR with Stew first, so the refusals below can be seen to leave that row in place.
    pelmo::recipes::copyRecipeToSearchAndReplace(data); // Stew, current after its post
    dialogs.takeTexts();
    selectBoth();
    pelmo::test::child<QPushButton>(chest, "cxButton5")->click();
    EXPECT_EQ(dialogs.takeTexts(),
              QStringList("You can copy only one Recipe Header to the \"Search and Replace\" clipboard. \rSelect "
                          "only one food item by clicking on it and then try again.."));

    trigger("MultiSelectRows1");
    chest.show();
    // Only zero and a negative value are tried here; each refusal comes back as one message.
    for (const auto& [servings, message] : {std::pair(0.0, NoServings), std::pair(-2.0, NegativeServings)}) {
        data.Recipe.edit();
        data.Recipe.setValue("Servings", servings);
        data.Recipe.post();
        pelmo::test::child<QPushButton>(chest, "cxButton5")->click();
        EXPECT_EQ(dialogs.takeTexts(), QStringList{message});
    }
    EXPECT_EQ(data.dxSandR.value("Food").toString(), "Recipe: Stew") << "the row before stays";
    EXPECT_TRUE(chest.isVisible()) << "no Search and Replace window to go back to";
}

// Servings typed into the recipe grid divide every serving shown or added: none or fewer are
// refused with a message and the recipe keeps its servings; an emptied cell and more than none go in.
TEST_F(RecipeToMealTest, ServingsTypedIntoTheRecipeGridMustBeMoreThanNone) {
    ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
    grid::GridView& view = recipeView();
    // Looked up anew each time, since posting and locating can move the current row and its grid
    // index.
    const auto servingsCell = [&] {
        return view.rows()->indexOfRow(view.model()->currentRow(), view.columnIndex("RecipeViewServings"));
    };
    const QString refusal =
        "The Number of Servings must be greater than zero.\rThe recipe keeps the servings it had.";
    const struct {
        const char* typed;
        QVariant stored;
        bool refused;
    } cases[] = {{"-2", 4.0, true}, {"0", 4.0, true}, {"1.5", 1.5, false}, {"", QVariant(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // setData reports false for a refused value; an accepted one may leave the record in edit,
        // which the next line posts.
        EXPECT_EQ(view.rows()->setData(servingsCell(), QString::fromLatin1(c.typed), Qt::EditRole), !c.refused);
        if (data.Recipe.editing()) data.Recipe.post();
        EXPECT_EQ(dialogs.takeTexts(), c.refused ? QStringList{refusal} : QStringList{});
        ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Stew"));
        const QVariant servings = data.Recipe.value("Servings");
        EXPECT_EQ(servings.isNull(), c.stored.isNull());
        if (!c.stored.isNull()) {
            EXPECT_DOUBLE_EQ(servings.toDouble(), c.stored.toDouble());
        }
    }
}

TEST_F(RecipeToMealTest, AddToSearchAndReplaceWaitsForSearchAndReplace) {
    // Fresh services, without the searchAndReplaceOpens answer the fixture gave, leave the button
    // disabled.
    RecipeChestServices services;
    chest.setServices(services);
    EXPECT_FALSE(pelmo::test::child<QPushButton>(chest, "cxButton5")->isEnabled());
}

} // namespace
