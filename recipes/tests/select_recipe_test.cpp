/*
 * Tests the window that adds the Favorites food shown in a panel to the current recipe, and its
 * browse-only mode. SetUp posts one Favorites row (Lentils, 1 cup, 240 g, 8 g protein, 100 mg
 * calcium, glycemic index 50), points the window's FavoritesPanel at a Panel of real widgets and
 * sets RecipeAddSource to 1, which TearDown sets back to 0. Tests press Button1 or call
 * AddToCurrentRecipeAsked, answer the scripted questions, and compare the message log and the
 * RecipeDet rows.
 */
#include "recipes/select_recipe.h"
#include "recipes/recipe_chest.h"

#include "common/food_panel.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

// The Favorites window's panel as the add reads it: its boxes and labels.
struct Panel {
    // Parent of the boxes and labels, which are destroyed with it.
    QWidget window;
    QLineEdit amount{"1", &window}, unit{"cup", &window};
    QLabel protein{"8", &window}, fat{"2.5", &window}, carbs{"12", &window};
    // Read through the lambda each time the panel asks, so a test can change it between cases.
    double base = 1;
    // Built with designated initializers, which need C++20.
    pelmo::common::FoodPanel panel{{.amount = &amount, .unit = &unit, .protein = &protein, .fat = &fat, .carbs = &carbs},
                                   [this] { return base; }};
};

class SelectRecipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.Favorites.append();
        data.Favorites.setValue("Food", "Lentils");
        data.Favorites.setValue("Unit", "cup");
        data.Favorites.setValue("Amount", 1.0);
        data.Favorites.setValue("Source", "USDA 20");
        data.Favorites.setValue("Food_Group", "legumes");
        data.Favorites.setValue("Grams_g", 240.0);
        data.Favorites.setValue("Protein_g", 8.0);
        data.Favorites.setValue("Calcium_mg", 100.0);
        data.Favorites.setValue("Glycemic_Index", 50.0);
        data.Favorites.post();
        dialog.FavoritesPanel = &panel.panel;
        data.RecipeAddSource = 1;
    }
    void TearDown() override {
        data.RecipeAddSource = 0;
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        dialogs.clearLog();
    }
    void addRecipe(const QString& name) { pelmo::test::addRecipe(data, name); }
    void addIngredient(const QString& food, const QString& unit) {
        pelmo::test::addIngredient(data, food, {{"Unit", unit}});
    }
    // RecipeDet can be inactive when there is no recipe, so the count is guarded and gives 0 then.
    int ingredientCount() {
        return data.RecipeDet.active() ? data.RecipeDet.recordCount() : 0;
    }
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    Panel panel;
    SelectRecipeWindow dialog{data};
};

// Each case adds its own recipe "Stew n", so the ingredients of earlier cases do not count. A
// Lentils row at the same unit refuses the add; another unit or another letter case of the name is
// a different row. A panel base of 0 refuses with its own message. On amount 2 and base 1 the row
// is scaled by 2: 480 g, 16 g protein, 200 mg calcium; the fat is taken from the panel's label as
// shown and the glycemic index is never scaled.
TEST_F(SelectRecipeTest, TheFavoriteIsAddedScaledUnlessTheRecipeHasItAtThatUnit) {
    struct Case {
        const char* what;
        QString existingFood, existingUnit;
        double amount, base;
        bool added;
    };
    const Case cases[] = {
        {"same food and unit", "Lentils", "cup", 1, 1, false},
        {"same food, other unit", "Lentils", "tbsp", 1, 1, true},
        {"the name in another case", "lentils", "cup", 1, 1, true},
        {"a base amount of 0", "Rice", "cup", 1, 0, false},
        {"amount 2 on base 1", "Rice", "cup", 2, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addRecipe(QStringLiteral("Stew %1").arg(++n));
        addIngredient(c.existingFood, c.existingUnit);
        panel.amount.setText(QString::number(c.amount));
        panel.base = c.base;
        dialog.show();
        // One yes is queued in every case, and TearDown expects it to be used.
        dialogs.answerYes();
        pelmo::test::child<QPushButton>(dialog, "Button1")->click();
        const QStringList texts = dialogs.takeTexts();
        EXPECT_EQ(ingredientCount(), c.added ? 2 : 1);
        EXPECT_EQ(dialog.isVisible(), !c.added) << "the dialog closes once the food is added";
        if (c.base == 0) {
            EXPECT_EQ(texts.last(), "The Favorites Food amount cannot be zero. Nothing added.");
        } else if (!c.added) {
            EXPECT_TRUE(texts.last().startsWith("There is already an identical food name")) << texts.last().toStdString();
        }
        if (!c.added) continue;
        // The first message is the question, the last the confirmation, both naming the current
        // recipe.
        EXPECT_EQ(texts.first(), "Do you want to add Lentils\rto the recipe named " + data.Recipe.value("Recipe_Name").toString() + "?");
        EXPECT_EQ(texts.last(), "Lentils has been added to \rthe recipe: " + data.Recipe.value("Recipe_Name").toString());
        ASSERT_TRUE(data.RecipeDet.locate("Food", "Lentils"));
        // With Lentils already there at tbsp, the cup row is the one just added.
        if (c.existingFood == "Lentils") {
            ASSERT_TRUE(data.RecipeDet.locate("Unit", "cup"));
        }
        // The new row is linked to its recipe through MasterKey.
        EXPECT_EQ(data.RecipeDet.value("MasterKey"), data.Recipe.value("Key"));
        EXPECT_EQ(data.RecipeDet.value("Source").toString(), "USDA 20");
        EXPECT_EQ(data.RecipeDet.value("Food_Group").toString(), "legumes");
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Amount").toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Grams_g").toDouble(), 240 * c.amount);
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Protein_g").toDouble(), 8 * c.amount);
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Calcium_mg").toDouble(), 100 * c.amount);
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Fat_Total_Lipids_g").toDouble(), 2.5) << "as the panel shows it";
        EXPECT_DOUBLE_EQ(data.RecipeDet.value("Glycemic_Index").toDouble(), 50) << "never scaled";
    }
}

TEST_F(SelectRecipeTest, WithoutARecipeToAddToNothingIsWritten) {
    dialog.AddToCurrentRecipeAsked();
    // With no recipe at all the add is refused and nothing is written.
    EXPECT_EQ(dialogs.takeTexts(), QStringList{NoRecipeToAddTo});
    EXPECT_EQ(ingredientCount(), 0);
}

// A new recipe named in the chest's grid is still being inserted, without a key, until it is saved.
TEST_F(SelectRecipeTest, ARecipeBeingTypedIsSavedOnTheUsersWordBeforeTheFoodGoesIntoIt) {
    // Each case starts with a recipe being inserted in the Recipe table and not yet posted.
    struct Case {
        const char* what;
        bool otherRecipe; // a saved recipe besides the one being typed
        bool save;        // the answer to the question
        QStringList said; // after the question
        QString recipeWithLentils;
    };
    const QString addToFruitBowl = "Do you want to add Lentils\rto the recipe named Fruit Bowl?";
    const QString addedToFruitBowl = "Lentils has been added to \rthe recipe: Fruit Bowl";
    const Case cases[] = {
        {"saved: the food goes into it", false, true, {addToFruitBowl, addedToFruitBowl}, "Fruit Bowl"},
        {"saved beside another recipe", true, true, {addToFruitBowl, addedToFruitBowl}, "Fruit Bowl"},
        {"dropped, with no other recipe", false, false, {NoRecipeToAddTo}, ""},
        {"dropped: the add goes on with the recipe then current, named",
         true,
         false,
         {"Do you want to add Lentils\rto the recipe named Stew?",
          "Lentils has been added to \rthe recipe: Stew"},
         "Stew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherRecipe) addRecipe("Stew");
        data.Recipe.insert();
        data.Recipe.setValue("Recipe_Name", "Fruit Bowl");
        // The first answer is for the unsaved-recipe question; a second yes is queued only when
        // the add question is expected to follow.
        c.save ? dialogs.answerYes() : dialogs.answerNo();
        if (!c.recipeWithLentils.isEmpty()) dialogs.answerYes();
        dialog.AddToCurrentRecipeAsked();
        // The unsaved-recipe question always comes first, before any add or refusal.
        EXPECT_EQ(dialogs.takeTexts(), QStringList{UnsavedRecipeQuestion} + c.said);
        // Whatever the answer, the inserted recipe is either posted or cancelled, never left open.
        EXPECT_FALSE(data.Recipe.editing());
        // Only a yes stores Fruit Bowl.
        EXPECT_EQ(data.Recipe.locate("Recipe_Name", "Fruit Bowl"), c.save);
        if (c.recipeWithLentils.isEmpty()) {
            EXPECT_EQ(ingredientCount(), 0);
        } else {
            ASSERT_TRUE(data.Recipe.locate("Recipe_Name", c.recipeWithLentils));
            ASSERT_EQ(ingredientCount(), 1);
            EXPECT_EQ(data.RecipeDet.value("Food").toString(), "Lentils");
        }
        // The next case starts from an empty chest.
        while (data.Recipe.active() && !data.Recipe.isEmpty()) data.Recipe.remove();
    }
}

// showAsBrowser runs until OK is clicked, so the checks inside the timer run while it is open:
// Button1 hidden and Button2 reading OK. Afterwards the buttons are back to add mode, nothing was
// added, and the placement file was written.
TEST_F(SelectRecipeTest, AsABrowserTheDialogOnlyCloses) {
    addRecipe("Stew");
    QTimer::singleShot(0, &dialog, [this] {
        EXPECT_FALSE(pelmo::test::child<QPushButton>(dialog, "Button1")->isVisible());
        auto* ok = pelmo::test::child<QPushButton>(dialog, "Button2");
        EXPECT_EQ(ok->text(), "OK");
        ok->click();
    });
    dialog.showAsBrowser();
    EXPECT_EQ(pelmo::test::child<QPushButton>(dialog, "Button2")->text(), "&Cancel");
    EXPECT_FALSE(pelmo::test::child<QPushButton>(dialog, "Button1")->isHidden());
    EXPECT_EQ(ingredientCount(), 0);
    EXPECT_TRUE(QFile::exists(pelmo::ui::ProgramFolder::filePath("pselrecp.ini"))) << "its placement is kept";
}

} // namespace
