/*
 * Checks `refreshRecipeTotals` and `RecipeTotalsHold` against a `DataModule`, where ingredient
 * rows posted into `RecipeDet` are summed into the current `Recipe` header row. Each test builds
 * recipes and ingredients through the fixture's helpers. It then runs the totals itself or lets a
 * post or delete run them. It reads header columns back as optionals so that an empty column stays
 * distinct from 0. The fixture installs scripted dialogs, and `TearDown` fails the test if any
 * dialog text was logged, so a warning raised by the totals shows up as a failure.
 */
#include "datamodule/recipe_totals.h"

#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

using pelmo::events::RecipeTotalsHold;
using pelmo::events::refreshRecipeTotals;
using pelmo::ui::ScriptedDialogs;

namespace {

using Value = std::optional<double>;
using Row = std::map<QString, Value>;

class RecipeTotalsTest : public ::testing::Test {
protected:
    // Any dialog shown during the test fails it here, with the logged texts joined one per line.
    // The log is then cleared so the next test starts empty.
    void TearDown() override {
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
        dialogs.clearLog();
    }

    // Posts a header row and leaves it current, so the ingredients added next belong to it.
    // Servings default to 1.
    void addRecipe(const QString& name, double servings = 1) {
        m.Recipe.insert();
        m.Recipe.setValue("Recipe_Name", name);
        m.Recipe.setValue("Servings", servings);
        m.Recipe.post();
    }
    // An empty optional in the row is written as a null `QVariant`, so that column stays empty
    // rather than becoming 0.
    void addIngredient(const QString& food, const Row& values) {
        m.RecipeDet.insert();
        m.RecipeDet.setValue("Food", food);
        for (const auto& [column, value] : values)
            m.RecipeDet.setValue(column, value ? QVariant(*value) : QVariant());
        m.RecipeDet.post();
    }
    // Returns `nullopt` when the stored value is not a valid `QVariant`. This tells an empty
    // column apart from one holding 0.
    Value header(const char* column) {
        const QVariant v = m.Recipe.value(column);
        return v.isValid() ? Value(v.toDouble()) : std::nullopt;
    }

    // Members are built in declaration order, so the scripted dialogs are installed before the
    // test folder and the data module are created.
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule m;
};

TEST_F(RecipeTotalsTest, TheHeaderHoldsTheSumOfWhatTheIngredientsHave) {
    struct Case {
        const char* what;
        std::vector<Row> ingredients;
        double servings;
        Row expected;
    };
    // An empty optional here means the column must read back as empty.
    const Value none;
    // Third case: each ingredient's load is (carbs − fibre) × index / 100, giving (30−10)×50/100 =
    // 10 and (10−0)×100/100 = 10, which sum to 20; Atkins carbs are 40 − 10 = 30. Fourth case: the
    // acid load comes from the header's own sums, 0.49×20 + 0.037×200 − 0.021×400 − 0.026×100 −
    // 0.013×100 = 4.9.
    const std::vector<Case> cases = {
        {"no ingredients: every column empty, not 0",
         {},
         1,
         {{"Protein_g", none}, {"Grams_g", none}, {"Glycemic_Load", none}, {"Atkins_Carbs", none}}},
        {"empty in some ingredients: the others' sum; empty in all: empty",
         {{{"Protein_g", 2.5}, {"Grams_g", 100}},
          {{"Protein_g", none}, {"Grams_g", 50}},
          {{"Protein_g", 1.5}}},
         1,
         {{"Protein_g", 4.0}, {"Grams_g", 150.0}, {"Sucrose_g", none}, {"Fat_Total_Lipids_g", none}}},
        {"the load of each ingredient is summed; the index is not a total",
         {{{"Carbohydrates_g", 30}, {"Fibre_Total_Diet_g", 10}, {"Glycemic_Index", 50}},
          {{"Carbohydrates_g", 10}, {"Fibre_Total_Diet_g", 0}, {"Glycemic_Index", 100}}},
         1,
         {{"Glycemic_Load", 20.0}, {"Carbohydrates_g", 40.0}, {"Atkins_Carbs", 30.0}}},
        {"the header's derived columns come from its sums; servings change nothing",
         {{{"Protein_g", 10},
           {"Phosphorus_mg", 100},
           {"Potassium_mg", 200},
           {"Magnesium_mg", 0},
           {"Calcium_mg", 0}},
          {{"Protein_g", 10},
           {"Phosphorus_mg", 100},
           {"Potassium_mg", 200},
           {"Magnesium_mg", 100},
           {"Calcium_mg", 100}}},
         4,
         {{"Protein_g", 20.0},
          {"Pot_Renal_Acid_Load", 0.49 * 20 + 0.037 * 200 - 0.021 * 400 - 0.026 * 100 - 0.013 * 100},
          {"Servings", 4.0}}},
    };
    // Each case gets its own recipe (Recipe 1, Recipe 2, …), so ingredients from earlier cases
    // stay under their own header.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addRecipe(QStringLiteral("Recipe %1").arg(++n), c.servings);
        // What the header held before is replaced, not added to.
        m.Recipe.edit();
        m.Recipe.setValue("Protein_g", 99.0);
        m.Recipe.post();
        int i = 0;
        for (const Row& ingredient : c.ingredients)
            addIngredient(QStringLiteral("Food %1").arg(++i), ingredient);
        refreshRecipeTotals(m);
        for (const auto& [column, value] : c.expected) {
            SCOPED_TRACE(column.toStdString());
            // A missing value reads as -1e9 and fails the near check, rather than throwing from
            // `value()`.
            if (value)
                EXPECT_NEAR(header(column.toLatin1().constData()).value_or(-1e9), *value, 1e-9);
            else
                EXPECT_FALSE(header(column.toLatin1().constData()));
        }
        // The header has no `Glycemic_Index` column at all; only the load is summed into it.
        EXPECT_FALSE(m.Recipe.findField("Glycemic_Index"));
    }
}

// `Other`'s Salt row sits under a different header, so its sodium stays out of Stew's sums. The
// refresh must also leave the current ingredient row and both tables' enabled controls as they
// were.
TEST_F(RecipeTotalsTest, OnlyTheCurrentRecipesIngredientsCountAndTheIngredientRowStays) {
    addRecipe("Other");
    addIngredient("Salt", {{"Sodium_mg", 500}});
    addRecipe("Stew");
    addIngredient("Beans", {{"Protein_g", 7}});
    addIngredient("Carrot", {{"Protein_g", 1}});
    addIngredient("Onion", {{"Protein_g", 2}});
    // Carrot is made current so the check after the refresh shows the cursor was put back on it.
    ASSERT_TRUE(m.RecipeDet.locate("Food", "Carrot"));
    refreshRecipeTotals(m);
    EXPECT_EQ(header("Protein_g"), 10.0);
    EXPECT_FALSE(header("Sodium_mg"));
    EXPECT_EQ(m.RecipeDet.value("Food").toString(), "Carrot");
    EXPECT_FALSE(m.Recipe.controlsDisabled());
    EXPECT_FALSE(m.RecipeDet.controlsDisabled());
}

// `RecipeTotalsHold` counts in `m.RecipeTotalsSuspended`. While the count is above 0,
// `refreshRecipeTotals` writes nothing, and nested holds only add to the count. By default, the
// release that brings the count back to 0 runs the totals.
TEST_F(RecipeTotalsTest, SuspendedTotalsChangeNothingUntilTheHoldEndsOnce) {
    addRecipe("Stew");
    {
        RecipeTotalsHold hold(m);
        addIngredient("Beans", {{"Protein_g", 7}});
        refreshRecipeTotals(m);
        EXPECT_FALSE(header("Protein_g")) << "suspended";
        { RecipeTotalsHold inner(m); }
        EXPECT_EQ(m.RecipeTotalsSuspended, 1) << "an inner hold leaves the outer one holding";
        EXPECT_FALSE(header("Protein_g"));
    }
    EXPECT_EQ(m.RecipeTotalsSuspended, 0);
    EXPECT_EQ(header("Protein_g"), 7.0) << "the release runs the totals";

    // An import brings its headers' totals: its release only clears.
    {
        // `ClearOnly` lowers the count without running the totals, so Rice's 3 g stays out of the
        // header until a later refresh.
        RecipeTotalsHold hold(m, RecipeTotalsHold::Release::ClearOnly);
        addIngredient("Rice", {{"Protein_g", 3}});
    }
    EXPECT_EQ(m.RecipeTotalsSuspended, 0);
    EXPECT_EQ(header("Protein_g"), 7.0);

    // An error leaving the work still releases, and the totals run.
    try {
        // The hold is destroyed while the exception unwinds and still releases. Its refresh then
        // counts Rice too: 7 + 3 = 10.
        RecipeTotalsHold hold(m);
        throw std::runtime_error("bulk work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(m.RecipeTotalsSuspended, 0);
    EXPECT_EQ(header("Protein_g"), 10.0);
}

// With no recipe rows, the refresh neither inserts a header nor leaves the table in edit state.
TEST_F(RecipeTotalsTest, AnEmptyChestWritesNothing) {
    refreshRecipeTotals(m);
    EXPECT_TRUE(m.Recipe.isEmpty());
    EXPECT_FALSE(m.Recipe.editing());
}

} // namespace

// No explicit refresh here: each ingredient post or delete runs the totals by itself, and
// `TearDown`'s empty dialog log shows no window asked anything. Deleting Beans leaves only Leek's
// 1 g.
TEST_F(RecipeTotalsTest, AnIngredientsPostOrDeleteRunsTheTotalsWithNoWindowAsking) {
    addRecipe("Soup");
    addIngredient("Beans", {{"Protein_g", 2}});
    EXPECT_EQ(header("Protein_g"), 2.0);
    addIngredient("Leek", {{"Protein_g", 1}});
    EXPECT_EQ(header("Protein_g"), 3.0);
    ASSERT_TRUE(m.RecipeDet.locate("Food", "Beans"));
    m.RecipeDet.remove();
    EXPECT_EQ(header("Protein_g"), 1.0);
}
