/*
 * Tests adding one recipe as a single ingredient row of another. Because addRecipeAsIngredient
 * runs a modal dialog, the addRecipeTo helper schedules the test's work on a zero-delay timer that
 * fires inside the modal loop, where it picks a source recipe and servings and then cancels the
 * dialog if it is still open. Afterwards the helper checks that no dialog is left and that the
 * chest is back on the target. The tests cover the proportional row, the refusals of the recipe
 * itself and of a source without servings, and the prompt for servings when the target has none.
 */
#include "recipes/recipe_as_ingredient.h"

#include "datamodule/datamodule.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/recipe_chest.h"
#include "testsupport/child.h"
#include "testsupport/recipes.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using pelmo::ui::ScriptedDialogs;

namespace {

class RecipeAsIngredientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Soup (4 servings, 400 calcium) is the source; Salt has 0 servings and must be refused;
        // Stew (2 servings, 0 calcium) is the target.
        addRecipe("Soup", 4.0, 400);
        addRecipe("Salt", 0.0, 10);
        addRecipe("Stew", 2.0, 0);
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }
    void addRecipe(const QString& name, const QVariant& servings, double calcium) {
        pelmo::test::addRecipe(data, name, {{"Servings", servings}, {"Calcium_mg", calcium}});
    }
    // Opens the dialog on the current recipe; `during` works it, then it is cancelled if still open.
    void addRecipeTo(const QString& target, std::function<void(RecipeAsIngredientDialog&)> during) {
        ASSERT_TRUE(data.Recipe.locate("Recipe_Name", target));
        // The call below blocks in the dialog's modal loop; the single shot runs inside that loop
        // and finds the dialog as the active modal widget.
        QTimer::singleShot(0, [during] {
            auto* dialog = qobject_cast<RecipeAsIngredientDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            during(*dialog);
            // Rejecting a dialog still open lets the blocking call return, so a test whose step
            // leaves it open does not hang.
            if (dialog->isVisible()) dialog->reject();
        });
        pelmo::recipes::addRecipeAsIngredient(chest);
        for (const QWidget* w : QApplication::allWidgets())
            EXPECT_FALSE(qobject_cast<const RecipeAsIngredientDialog*>(w)) << "the dialog is gone";
        // Choosing a source moves the chest's recipe cursor away; after the call it must be back
        // on the target.
        EXPECT_EQ(data.Recipe.value("Recipe_Name").toString(), target) << "back on the target";
    }
    void choose(RecipeAsIngredientDialog& dialog, const QString& recipe, double servings) {
        // The dialog reads the source from the current recipe, so choosing means moving the recipe
        // cursor.
        ASSERT_TRUE(data.Recipe.locate("Recipe_Name", recipe));
        pelmo::test::child<QDoubleSpinBox>(dialog, "dxSpinEdit1")->setValue(servings);
        pelmo::test::child<QPushButton>(dialog, "Button1")->click();
    }

    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    RecipeChestWindow chest{data};
};

TEST_F(RecipeAsIngredientTest, ServingsOfARecipeAddItsTotalsInProportionAsOneRow) {
    double preset = 0;
    addRecipeTo("Stew", [&](RecipeAsIngredientDialog& dialog) {
        preset = pelmo::test::child<QDoubleSpinBox>(dialog, "dxSpinEdit1")->value();
        choose(dialog, "Soup", 2);
    });
    // The spin box starts at the target's servings, Stew's 2.
    EXPECT_DOUBLE_EQ(preset, 2) << "the target's servings";
    ASSERT_EQ(data.RecipeDet.recordCount(), 1);
    EXPECT_EQ(data.RecipeDet.value("Food").toString(), "Recipe: Soup");
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Amount").toDouble(), 2);
    EXPECT_EQ(data.RecipeDet.value("Unit").toString(), "Servings");
    // 2 of Soup's 4 servings: 400 × 2 / 4 = 200.
    EXPECT_DOUBLE_EQ(data.RecipeDet.value("Calcium_mg").toDouble(), 200);
    EXPECT_EQ(data.RecipeDet.value("MasterKey"), data.Recipe.value("Key"));
    // Stew started at 0 calcium, so its total equals the one added row.
    EXPECT_DOUBLE_EQ(data.Recipe.value("Calcium_mg").toDouble(), 200) << "the target's totals ran";
}

TEST_F(RecipeAsIngredientTest, ARecipeCannotBeAddedToItselfNorOneWithoutServings) {
    addRecipeTo("Stew", [&](RecipeAsIngredientDialog& dialog) {
        // Each refusal shows one message and keeps the dialog open for another choice.
        choose(dialog, "Stew", 1);
        EXPECT_EQ(dialogs.texts(), QStringList{"A recipe cannot be added to itself as an ingredient."});
        choose(dialog, "Salt", 1);
        EXPECT_EQ(dialogs.texts().size(), 2);
        EXPECT_TRUE(dialogs.texts().last().startsWith("The Number of Servings field is either blank or zero."));
        EXPECT_TRUE(dialog.isVisible());
        dialogs.clearLog();
    });
    EXPECT_EQ(data.RecipeDet.recordCount(), 0);
}

TEST_F(RecipeAsIngredientTest, ATargetWithoutServingsAsksForThem) {
    addRecipe("Pie", QVariant(), 0);
    const struct {
        const char* answer;
        bool opens;
        QVariant servings;
    } cases[] = {{"abc", false, QVariant()}, {"0", false, QVariant()}, {"", true, 1.0}, {"3", true, 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(data.Recipe.locate("Recipe_Name", "Pie"));
        // Servings are cleared again each round, since an accepted answer stores them on Pie.
        data.Recipe.edit();
        data.Recipe.setValue("Servings", QVariant());
        data.Recipe.post();
        // The answer is queued before the call, ready for the servings prompt it raises.
        dialogs.answerInput(QString::fromLatin1(c.answer));
        bool opened = false;
        if (c.opens)
            addRecipeTo("Pie", [&](RecipeAsIngredientDialog&) { opened = true; });
        else
            pelmo::recipes::addRecipeAsIngredient(chest);
        EXPECT_EQ(opened, c.opens);
        const QStringList texts = dialogs.texts();
        dialogs.clearLog();
        if (!c.opens) {
            // A rejected answer ends with the invalid-number message.
            EXPECT_EQ(texts.last(), "That is not a valid number. Try again.");
        }
        EXPECT_EQ(data.Recipe.value("Servings"), c.servings);
    }
}

} // namespace
