#include "nutrition/derived.h"
#include "platform/memdata/memtable.h"
#include "schema/schema.h"

#include <gtest/gtest.h>
#include <map>

using namespace pelmo;
using namespace pelmo::nutrition;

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
