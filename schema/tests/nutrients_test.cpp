/*
 * Checks the nutrient block table and the lookups over it. The group runs must follow block order,
 * with the expected first and last names. Each entry's number and id must follow its position.
 * Name lookup must ignore case. lowerCaseLetters must lower only ASCII letters.
 */
#include "schema/nutrients.h"
#include <cmath>
#include <gtest/gtest.h>

using namespace pelmo;

TEST(NutrientBlock, GroupsAreTheChartRunsInBlockOrder) {
    const auto& block = nutrientBlock();
    struct Run {
        NutrientGroup group;
        int first, last;
        const char* firstName;
        const char* lastName;
    };
    const Run runs[] = {{NutrientGroup::Basic, 1, 19, "Grams_g", "Water_g"},
                        {NutrientGroup::Vitamins, 20, 48, "Alpha_Carotene_mcg", "Vit_K_mcg"},
                        {NutrientGroup::Minerals, 49, 59, "Calcium_mg", "Zinc_mg"},
                        {NutrientGroup::AminoAcids, 60, 78, "Alanine_g", "Valine_g"},
                        {NutrientGroup::FattyAcids, 79, 139, "FA_Mono_Total_g", "F24D1C_g"},
                        {NutrientGroup::Other, 140, 155, "Alcohol_Ethyl_g", "Sucrose_g"}};
    for (const Run& run : runs) {
        // Block numbers are 1-based while the vector is 0-based; Vitamins' first entry, number 20,
        // sits at block[19].
        EXPECT_STREQ(block[size_t(run.first - 1)].name, run.firstName);
        EXPECT_STREQ(block[size_t(run.last - 1)].name, run.lastName);
        for (int n = run.first; n <= run.last; ++n)
            EXPECT_EQ(block[size_t(n - 1)].group, run.group) << n;
    }
    // Number n is always at block[n-1] and id i at block[i], so code may index the block by either
    // without searching.
    for (int i = 0; i < NutrientCount; ++i) {
        EXPECT_EQ(block[size_t(i)].number, i + 1);
        EXPECT_EQ(int(block[size_t(i)].id), i);
    }
    // The derived columns and the unscaled index sit where the walks expect them.
    EXPECT_EQ(nutrientInfo(Nutrient::Atkins_Carbs).number, 142);
    // schema_test leaves number 146 out of some rows, so it must stay Glycemic_Index.
    EXPECT_EQ(nutrientInfo(Nutrient::Glycemic_Index).number, 146);
    EXPECT_EQ(nutrientInfo(Nutrient::Glycemic_Load).number, 147);
    EXPECT_EQ(nutrientInfo(Nutrient::Pot_Renal_Acid_Load).number, 150);
}

TEST(NutrientBlock, NamesAreUniqueIgnoringCaseAndFoundIgnoringCase) {
    for (const NutrientInfo& info : nutrientBlock()) {
        const QString name = QString::fromLatin1(info.name);
        // Looking each name up in upper case proves the lookup ignores case. Getting each entry's
        // own id back proves no two names collide when case is ignored.
        ASSERT_EQ(findNutrient(name.toUpper()), info.id) << info.name;
    }
    EXPECT_EQ(findNutrient("IsoLeucine_g"), Nutrient::Isoleucine_g);
    // A plain column name that is not a nutrient finds nothing; so does the empty string.
    EXPECT_FALSE(findNutrient("Food").has_value());
    EXPECT_FALSE(findNutrient("").has_value());
}

TEST(FoodRowText, LowerCasesOnlyAsciiLetters) {
    EXPECT_EQ(lowerCaseLetters("Cup, CHOPPED (1\" Dice)"), "cup, chopped (1\" dice)");
    // É and Ü stay capitals, while the ASCII letters CLAIR are lowered.
    EXPECT_EQ(lowerCaseLetters(QString::fromUtf8("ÉCLAIR Ü")), QString::fromUtf8("Éclair Ü"));
}
