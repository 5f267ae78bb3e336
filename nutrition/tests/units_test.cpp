#include "nutrition/units.h"

#include <gtest/gtest.h>

using namespace pelmo::nutrition;

namespace {

TEST(StandardUnits, PrefixesOfTheConverterUnits) {
    const struct {
        const char* unit;
        bool standard;
    } cases[] = {
        {"pinch", true},     {"PNT", true},    {"Cup", true},    {"tbsp", true},  {"oz", true},
        {"l (liter)", true}, {"kg", true},     {"grams", true},  {"l", false},    {"g", false},
        {" cup", false},     {"  oz", false},  {"slice", false}, {"", false},     {"pi", false},
        {"lite", true},      {"large", false}, {"ml", true},     {"fluid", true}, {"Öz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStandardUnit(c.unit), c.standard) << '"' << c.unit << '"';
}

} // namespace
