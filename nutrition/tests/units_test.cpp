/*
 * Tests how units are classified by their lower-cased prefixes, and the millilitre measure that
 * each volume class reads.
 */
#include "nutrition/units.h"

#include <gtest/gtest.h>

using namespace pelmo::nutrition;

namespace {

// 'lite' matches the liter class by lit and 'fluid' the fl oz class by fl, while 'large' matches
// no prefix. 'l (liter)' matches by its two characters 'l ', while ' cup' has a blank first and
// matches nothing.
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

TEST(VolumeMeasures, OnlyVolumeUnitsHaveThemAndEachClassReadsItsOwnRow) {
    // The fluid ounce of 8 (cup row from the cup class); the millilitres of one of the unit.
    const struct {
        const char* unit;
        double millilitres; // 0: not a volume unit
    } cases[] = {
        {"fl oz", 29.57353}, {"oz", 0},     {"ounce", 0},      {"milligram", 1}, {"mg", 0},
        {"grams", 0},        {"kg", 0},     {"lb", 0},         {"slice", 0},     {"pnt", 473.1765},
        {"Cup", 236.5882},   {"tsp", 4.928922}, {"TBS", 14.78676}, {"qrt", 946.3529}, {"liter", 1000},
    };
    for (const auto& c : cases) {
        // Weight classes and unknown units give nullptr. 'milligram' counts as a volume because
        // its prefix mi is in the ml class, while 'mg' matches no list.
        const auto* measures = volumeMeasures(c.unit);
        if (c.millilitres == 0) {
            EXPECT_EQ(measures, nullptr) << c.unit;
            continue;
        }
        ASSERT_NE(measures, nullptr) << c.unit;
        EXPECT_DOUBLE_EQ((*measures)[0].of(1), c.millilitres) << c.unit;
    }
    // A litre is the U.S. liquid quart's 1.056688, as 1000 ml is.
    EXPECT_NEAR((*volumeMeasures("liter"))[7].of(1), (*volumeMeasures("ml"))[7].of(1000), 1e-5);
}

} // namespace
