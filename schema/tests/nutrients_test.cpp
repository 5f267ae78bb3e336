#include "platform/memdata/memtable.h"
#include "schema/nutrients.h"
#include "schema/schema.h"
#include <cmath>
#include <gtest/gtest.h>
#include <map>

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
        EXPECT_STREQ(block[size_t(run.first - 1)].name, run.firstName);
        EXPECT_STREQ(block[size_t(run.last - 1)].name, run.lastName);
        for (int n = run.first; n <= run.last; ++n)
            EXPECT_EQ(block[size_t(n - 1)].group, run.group) << n;
    }
    for (int i = 0; i < NutrientCount; ++i) {
        EXPECT_EQ(block[size_t(i)].number, i + 1);
        EXPECT_EQ(int(block[size_t(i)].id), i);
    }
    // The derived columns and the unscaled index sit where the walks expect them.
    EXPECT_EQ(nutrientInfo(Nutrient::Atkins_Carbs).number, 142);
    EXPECT_EQ(nutrientInfo(Nutrient::Glycemic_Index).number, 146);
    EXPECT_EQ(nutrientInfo(Nutrient::Glycemic_Load).number, 147);
    EXPECT_EQ(nutrientInfo(Nutrient::Pot_Renal_Acid_Load).number, 150);
}

TEST(NutrientBlock, NamesAreUniqueIgnoringCaseAndFoundIgnoringCase) {
    for (const NutrientInfo& info : nutrientBlock()) {
        const QString name = QString::fromLatin1(info.name);
        ASSERT_EQ(findNutrient(name.toUpper()), info.id) << info.name;
    }
    EXPECT_EQ(findNutrient("IsoLeucine_g"), Nutrient::Isoleucine_g);
    EXPECT_FALSE(findNutrient("Food").has_value());
    EXPECT_FALSE(findNutrient("").has_value());
}

TEST(DerivedNutrients, FormulasAndNulls) {
    using Row = std::map<Nutrient, double>;
    struct Case {
        const char* what;
        Row row;
        std::optional<double> load, atkins, pral;
    };
    const Row pralInputs = {{Nutrient::Protein_g, 10},
                            {Nutrient::Phosphorus_mg, 100},
                            {Nutrient::Potassium_mg, 100},
                            {Nutrient::Magnesium_mg, 10},
                            {Nutrient::Calcium_mg, 10}};
    auto with = [](Row row, std::initializer_list<std::pair<const Nutrient, double>> more) {
        for (const auto& m : more)
            row[m.first] = m.second;
        return row;
    };
    const Case cases[] = {
        {"carbohydrate, fibre and index",
         {{Nutrient::Carbohydrates_g, 10}, {Nutrient::Fibre_Total_Diet_g, 3}, {Nutrient::Glycemic_Index, 50}},
         3.5,
         7.0,
         std::nullopt},
        {"no glycemic index",
         {{Nutrient::Carbohydrates_g, 10}, {Nutrient::Fibre_Total_Diet_g, 3}},
         std::nullopt,
         7.0,
         std::nullopt},
        {"no fibre",
         {{Nutrient::Carbohydrates_g, 10}, {Nutrient::Glycemic_Index, 50}},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"zeros are values",
         {{Nutrient::Carbohydrates_g, 0}, {Nutrient::Fibre_Total_Diet_g, 0}},
         std::nullopt,
         0.0,
         std::nullopt},
        {"fibre above carbohydrate",
         {{Nutrient::Carbohydrates_g, 2}, {Nutrient::Fibre_Total_Diet_g, 5}, {Nutrient::Glycemic_Index, 40}},
         -1.2,
         -3.0,
         std::nullopt},
        {"renal acid load", pralInputs, std::nullopt, std::nullopt, 6.11},
        {"alkaline food", with(pralInputs, {{Nutrient::Potassium_mg, 1000}}), std::nullopt, std::nullopt,
         -12.79},
        {"renal acid load without calcium",
         [&] {
             Row r = pralInputs;
             r.erase(Nutrient::Calcium_mg);
             return r;
         }(),
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const DerivedNutrients d = deriveNutrients([&](Nutrient n) -> std::optional<double> {
            auto it = c.row.find(n);
            if (it == c.row.end()) return std::nullopt;
            return it->second;
        });
        auto expectNear = [&](const char* column, const std::optional<double>& got,
                              const std::optional<double>& want) {
            ASSERT_EQ(got.has_value(), want.has_value()) << c.what << ": " << column;
            if (want) {
                EXPECT_NEAR(*got, *want, 1e-9) << c.what << ": " << column;
            }
        };
        expectNear("Glycemic_Load", d.glycemicLoad, c.load);
        expectNear("Atkins_Carbs", d.atkinsCarbs, c.atkins);
        expectNear("Pot_Renal_Acid_Load", d.potRenalAcidLoad, c.pral);
    }
}

TEST(FoodRowText, LowerCasesOnlyAsciiLetters) {
    EXPECT_EQ(lowerCaseLetters("Cup, CHOPPED (1\" Dice)"), "cup, chopped (1\" dice)");
    EXPECT_EQ(lowerCaseLetters(QString::fromUtf8("ÉCLAIR Ü")), QString::fromUtf8("Éclair Ü"));
}

// The row being posted gets its derived columns from its own values; stale values are cleared.
TEST(DerivedNutrients, AppliedToTheRowBeingEdited) {
    memdata::MemTable row("row");
    row.setFieldDefs(pelmo::schema::component("canusda").fields);
    row.open();
    row.append();
    for (auto [n, v] : {std::pair{Nutrient::Carbohydrates_g, 10.0},
                        {Nutrient::Fibre_Total_Diet_g, 3.0},
                        {Nutrient::Glycemic_Index, 50.0},
                        {Nutrient::Atkins_Carbs, 99.0},
                        {Nutrient::Glycemic_Load, 99.0},
                        {Nutrient::Pot_Renal_Acid_Load, 99.0}})
        row.fieldByName(nutrientName(n)).setValue(v);
    applyDerivedNutrients(row);
    EXPECT_DOUBLE_EQ(row.fieldByName("Atkins_Carbs").asFloat(), 7.0);
    EXPECT_DOUBLE_EQ(row.fieldByName("Glycemic_Load").asFloat(), 3.5);
    EXPECT_TRUE(row.fieldByName("Pot_Renal_Acid_Load").isNull());

    // A recipe row has no index to work from: its load is left alone.
    row.fieldByName("Glycemic_Load").setValue(1.25);
    row.fieldByName("Fibre_Total_Diet_g").clear();
    applyDerivedNutrients(row, false);
    EXPECT_TRUE(row.fieldByName("Atkins_Carbs").isNull());
    EXPECT_DOUBLE_EQ(row.fieldByName("Glycemic_Load").asFloat(), 1.25);
}
