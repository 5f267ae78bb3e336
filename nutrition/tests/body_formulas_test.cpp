#include "nutrition/body_formulas.h"

#include <gtest/gtest.h>

using namespace pelmo::nutrition;

namespace {

// The body composition panel and the Vitalog entries show these figures: both take them from here.
TEST(BodyMassTest, FatAndLeanMassOfAWeightAndItsFatPercent) {
    const struct {
        double weight, fatPercent;
        BodyMass mass;
    } cases[] = {
        {200, 25, {50, 75, 150}}, {80, 12.5, {10, 87.5, 70}}, {150, 0, {0, 100, 150}},
        {0, 30, {0, 70, 0}},      {100, -5, {-5, 105, 105}}, // a formula's figure below nothing is shown as
                                                             // it came
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight << " at " << c.fatPercent << "%");
        const BodyMass mass = bodyMass(c.weight, c.fatPercent);
        EXPECT_DOUBLE_EQ(mass.fatMass, c.mass.fatMass);
        EXPECT_DOUBLE_EQ(mass.leanPercent, c.mass.leanPercent);
        EXPECT_DOUBLE_EQ(mass.leanMass, c.mass.leanMass);
        EXPECT_DOUBLE_EQ(mass.fatMass + mass.leanMass, c.weight);
    }
}

} // namespace
