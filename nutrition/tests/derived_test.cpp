/*
 * Tests deriveNutrients and recipeGlycemicIndex with table-driven cases. Each case feeds a
 * nutrient lookup built from its own values, then checks every output's presence before its
 * number.
 */
#include "nutrition/derived.h"

#include <gtest/gtest.h>
#include <map>

using namespace pelmo;
using namespace pelmo::nutrition;

TEST(DerivedNutrients, FormulasAndNulls) {
    using Row = std::map<Nutrient, double>;
    // One row of the table: the nutrient values present, and the expected load, Atkins
    // carbohydrate and renal acid load. Nullopt means the column must come out null.
    struct Case {
        const char* what;
        Row row;
        std::optional<double> load, atkins, pral;
    };
    // Inputs for the renal acid load alone: 0.49 x 10 + 0.037 x 100 - 0.021 x 100 - 0.026 x 10 -
    // 0.013 x 10 = 6.11.
    const Row pralInputs = {{Nutrient::Protein_g, 10},
                            {Nutrient::Phosphorus_mg, 100},
                            {Nutrient::Potassium_mg, 100},
                            {Nutrient::Magnesium_mg, 10},
                            {Nutrient::Calcium_mg, 10}};
    // Copies a row and overwrites or adds the given values, so a case can vary one input of
    // pralInputs.
    auto with = [](Row row, std::initializer_list<std::pair<const Nutrient, double>> more) {
        for (const auto& m : more)
            row[m.first] = m.second;
        return row;
    };
    // Fibre above carbohydrate gives 2 - 5 = -3 net and -3 x 40 / 100 = -1.2 load. Raising
    // potassium to 1000 lowers 6.11 by 0.021 x 900 = 18.9, giving -12.79.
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
             // Removing calcium shows that one missing input nulls the whole renal acid load.
             Row r = pralInputs;
             r.erase(Nutrient::Calcium_mg);
             return r;
         }(),
         std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The lookup returns nullopt for any nutrient the row does not hold, the way a null column
        // reads.
        const DerivedNutrients d = deriveNutrients([&](Nutrient n) -> std::optional<double> {
            auto it = c.row.find(n);
            if (it == c.row.end()) return std::nullopt;
            return it->second;
        });
        auto expectNear = [&](const char* column, const std::optional<double>& got,
                              const std::optional<double>& want) {
            // On a presence mismatch, ASSERT returns from this lambda, so got is never
            // dereferenced while empty.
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

// A recipe's meal row carries the index that gives back the recipe's load.
TEST(DerivedNutrients, RecipeGlycemicIndexFromItsLoadAndNetCarbohydrate) {
    // A named empty value, so the table can write none for a null column.
    const std::optional<double> none;
    // Each case gives carbohydrate, fibre and load with the expected index, e.g. 3 / (8 - 2) x 100
    // = 50 and 5 / (10 - 0) x 100 = 50.
    const struct {
        const char* what;
        std::optional<double> carbs, fibre, load, index;
    } cases[] = {
        {"load over net carbohydrate", 8, 2, 3, 50},
        {"no fibre counts as none", 10, none, 5, 50},
        {"fibre only", 8, 8, 5, none},
        {"no load", 8, 2, none, none},
        {"a load of 0", 8, 2, 0, none},
        {"no carbohydrate", none, 2, 5, none},
        {"a carbohydrate of 0", 0, 0, 5, none},
    };
    for (const auto& c : cases) {
        // Every nutrient other than these three reads as null.
        const auto index = recipeGlycemicIndex([&](Nutrient n) -> std::optional<double> {
            if (n == Nutrient::Carbohydrates_g) return c.carbs;
            if (n == Nutrient::Fibre_Total_Diet_g) return c.fibre;
            if (n == Nutrient::Glycemic_Load) return c.load;
            return std::nullopt;
        });
        ASSERT_EQ(index.has_value(), c.index.has_value()) << c.what;
        if (c.index) {
            EXPECT_NEAR(*index, *c.index, 1e-9) << c.what;
        }
    }
}
