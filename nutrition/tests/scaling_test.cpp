/*
 * Tests amountRatio and the named ScaledColumns sets: which columns each one rescales, ignoring
 * case, and that the shopping-list set touches its Grams column alone.
 */
#include "nutrition/scaling.h"

#include <gtest/gtest.h>

using namespace pelmo::nutrition;

namespace {

TEST(AmountRatio, AmountOverBaseAmountAndNoneForABaseOfZero) {
    const struct {
        double amount, base;
        std::optional<double> ratio;
    } cases[] = {{2, 1, 2.0}, {50, 100, 0.5}, {0, 3, 0.0}, {1, 0, std::nullopt}, {0, 0, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(amountRatio(c.amount, c.base), c.ratio) << c.amount << "/" << c.base;
}

// Each use keeps its own per-food columns; the rest of the block follows the amount.
TEST(ScaledColumns, EachUseKeepsItsOwnPerFoodColumns) {
    // Each use with whether its kept list holds Pot_Renal_Acid_Load; every set listed here keeps
    // Glycemic_Index.
    const struct {
        const char* use;
        const ScaledColumns& set;
        bool keepsRenalAcidLoad;
    } uses[] = {
        {"copy into a meal row", CopyIntoMealRow, true},
        {"copy into a favorite", CopyIntoFavorite, false},
        {"copy into an ingredient", CopyIntoIngredient, false},
        {"copy a recipe into the replacement row", CopyRecipeIntoReplacementRow, false},
        {"meal row amount", MealRowAmount, false},
        {"favorite amount", FavoriteAmount, true},
        {"ingredient amount", IngredientAmount, false},
        {"replacement row amount", ReplacementRowAmount, true},
    };
    for (const auto& u : uses) {
        SCOPED_TRACE(u.use);
        EXPECT_EQ(QString(u.set.first), "Grams_g");
        // Columns a set does not keep follow the amount, derived ones such as Glycemic_Load and
        // Atkins_Carbs included.
        for (const char* column : {"Grams_g", "Protein_g", "Glycemic_Load", "Atkins_Carbs", "Sucrose_g"})
            EXPECT_TRUE(u.set.scales(column)) << column;
        for (const char* column : {"Glycemic_Index", "glycemic_index"})
            EXPECT_FALSE(u.set.scales(column)) << column;
        // Renal acid load scales exactly where the set does not keep it, in either letter case.
        EXPECT_EQ(u.set.scales("Pot_Renal_Acid_Load"), !u.keepsRenalAcidLoad);
        EXPECT_EQ(u.set.scales("pot_renal_acid_load"), !u.keepsRenalAcidLoad);
    }
}

TEST(ScaledColumns, AShoppingListRowScalesItsGramsAlone) {
    const ScaledColumns& set = ShoppingListRowAmount;
    // This set's first is Grams, not Grams_g, and it is first-only, so Grams_g and every other
    // column stay unscaled.
    EXPECT_EQ(QString(set.first), "Grams");
    EXPECT_TRUE(set.scales("grams"));
    for (const char* column : {"Notes", "Grams_g", "Protein_g"})
        EXPECT_FALSE(set.scales(column)) << column;
}

} // namespace
