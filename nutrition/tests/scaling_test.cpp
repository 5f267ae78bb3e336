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

TEST(ScalesWithAmount, EachRowKeepsItsOwnPerFoodColumns) {
    const struct {
        const char* column;
        bool meal, favorite;
    } cases[] = {
        {"Grams_g", true, true},          {"Protein_g", true, true},
        {"Glycemic_Load", true, true},    {"Glycemic_Index", false, false},
        {"glycemic_index", false, false}, {"Pot_Renal_Acid_Load", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scalesWithAmount(c.column, ScaledRow::Meal), c.meal) << c.column;
        EXPECT_EQ(scalesWithAmount(c.column, ScaledRow::Favorite), c.favorite) << c.column;
    }
}

} // namespace
