/*
 * Checks energySplit against hand-worked percentages and against the inputs for which it returns
 * none.
 */
#include "nutrition/energy.h"

#include <gtest/gtest.h>

using namespace pelmo::nutrition;

namespace {

TEST(EnergySplitTest, PercentagesOfTheEnergyOfEachMacro) {
    // Expected shares are written as energy x 100 over the total. 10/20/5 g is 40, 80 and 45 kcal
    // of 165, and 150/200/50 g is 600, 800 and 450 of 1850.
    const struct {
        double p, c, f;
        std::optional<EnergySplit> split;
    } cases[] = {
        {10, 20, 5, EnergySplit{4000.0 / 165, 8000.0 / 165, 4500.0 / 165}},
        {150, 200, 50, EnergySplit{60000.0 / 1850, 80000.0 / 1850, 45000.0 / 1850}},
        {0, 0, 50, EnergySplit{0, 0, 100}},
        {0, 0, 0, std::nullopt},
        {9, 0, -4, std::nullopt}, // negative grams cancelling the energy out
        {1, 0, -1, std::nullopt}, // and grams that add up to nothing
    };
    for (const auto& c : cases) {
        const auto split = energySplit(c.p, c.c, c.f);
        // Presence is asserted first, so the fields are only read when both sides hold a split.
        ASSERT_EQ(split.has_value(), c.split.has_value()) << c.p << "/" << c.c << "/" << c.f;
        if (!split) continue;
        EXPECT_NEAR(split->protein, c.split->protein, 1e-9) << c.p << "/" << c.c << "/" << c.f;
        EXPECT_NEAR(split->carbs, c.split->carbs, 1e-9) << c.p << "/" << c.c << "/" << c.f;
        EXPECT_NEAR(split->fat, c.split->fat, 1e-9) << c.p << "/" << c.c << "/" << c.f;
    }
}

} // namespace
