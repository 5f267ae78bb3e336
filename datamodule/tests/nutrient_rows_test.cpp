/*
 * Tests the nutrient row helpers on one-row in-memory tables built from the schema.
 * writeDerivedNutrients recomputes a row's derived columns from its own values. copyNutrients
 * copies a nutrient block from one row into another and multiplies the columns in the given scaled
 * set by a factor. The copy tests cover which columns follow the factor, whether nulls are skipped
 * or written, how a failing column is reported through the scripted dialogs, and the
 * all-or-nothing in-place rescale.
 */
#include "datamodule/nutrient_rows.h"

#include "platform/memdata/memtable.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"

#include <gtest/gtest.h>
#include <memory>

using namespace pelmo;

namespace {

// A one-row table of a component's layout, in insert mode.
std::unique_ptr<memdata::MemTable> rowOf(const char* component) {
    // The table is named after the component and gets that component's field definitions from the
    // schema. append leaves it in insert mode, so fields can be set and read before anything is
    // posted.
    auto row = std::make_unique<memdata::MemTable>(component);
    row->setFieldDefs(schema::component(component).fields);
    row->open();
    row->append();
    return row;
}

// The row being posted gets its derived columns from its own values; stale values are cleared.
TEST(NutrientRows, DerivedColumnsAreWrittenIntoTheRowBeingEdited) {
    // Carbs 10 and fibre 3 give Atkins carbs of 7. An index of 50 then gives a load of 50 times 7
    // divided by 100, which is 3.5, so the load follows the net carbs. The 99s are stale values
    // that the call must replace, and the acid load ends up null.
    auto row = rowOf("canusda");
    for (auto [n, v] : {std::pair{Nutrient::Carbohydrates_g, 10.0},
                        {Nutrient::Fibre_Total_Diet_g, 3.0},
                        {Nutrient::Glycemic_Index, 50.0},
                        {Nutrient::Atkins_Carbs, 99.0},
                        {Nutrient::Glycemic_Load, 99.0},
                        {Nutrient::Pot_Renal_Acid_Load, 99.0}})
        row->fieldByName(nutrientName(n)).setValue(v);
    writeDerivedNutrients(*row);
    EXPECT_DOUBLE_EQ(row->fieldByName("Atkins_Carbs").asFloat(), 7.0);
    EXPECT_DOUBLE_EQ(row->fieldByName("Glycemic_Load").asFloat(), 3.5);
    EXPECT_TRUE(row->fieldByName("Pot_Renal_Acid_Load").isNull());

    // A recipe row has no index to work from: its load is left alone.
    auto recipe = rowOf("Recipe");
    // With carbs set and fibre left null, Atkins_Carbs is cleared, while the load keeps its 1.25.
    recipe->fieldByName("Glycemic_Load").setValue(1.25);
    recipe->fieldByName("Carbohydrates_g").setValue(10.0);
    recipe->fieldByName("Atkins_Carbs").setValue(99.0);
    writeDerivedNutrients(*recipe);
    EXPECT_TRUE(recipe->fieldByName("Atkins_Carbs").isNull());
    EXPECT_DOUBLE_EQ(recipe->fieldByName("Glycemic_Load").asFloat(), 1.25);
}

class NutrientCopyTest : public ::testing::Test {
protected:
    // Fat is left null in the food but set to 7 in the meal, so the copy tests can tell a skipped
    // null apart from one written as null.
    void SetUp() override {
        food->fieldByName("Food").setValue("Oats");
        food->fieldByName("Grams_g").setValue(40.0);
        food->fieldByName("Protein_g").setValue(5.0);
        food->fieldByName("Glycemic_Index").setValue(55.0);
        food->fieldByName("Pot_Renal_Acid_Load").setValue(3.0);
        // Fat is null in the food.
        meal->fieldByName("Fat_Total_Lipids_g").setValue(7.0);
    }
    double value(memdata::MemTable& row, const char* column) { return row.fieldByName(column).asFloat(); }
    bool null(memdata::MemTable& row, const char* column) { return row.fieldByName(column).isNull(); }

    // Declared before the rows, so the dialogs are installed before either table is built.
    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    std::unique_ptr<memdata::MemTable> food = rowOf("canusda");
    std::unique_ptr<memdata::MemTable> meal = rowOf("Meals");
};

TEST_F(NutrientCopyTest, TheBlockFollowsTheAmountExceptTheColumnsTheUseKeeps) {
    // With factor 2, only the columns in CopyIntoMealRow double: Grams_g goes from 40 to 80 and
    // Protein_g from 5 to 10. Glycemic_Index and Pot_Renal_Acid_Load are copied unchanged.
    EXPECT_TRUE(copyNutrients(*food, *meal, {.scaled = nutrition::CopyIntoMealRow, .factor = 2}));
    EXPECT_DOUBLE_EQ(value(*meal, "Grams_g"), 80);
    EXPECT_DOUBLE_EQ(value(*meal, "Protein_g"), 10);
    EXPECT_DOUBLE_EQ(value(*meal, "Glycemic_Index"), 55);
    EXPECT_DOUBLE_EQ(value(*meal, "Pot_Renal_Acid_Load"), 3);
    EXPECT_DOUBLE_EQ(value(*meal, "Fat_Total_Lipids_g"), 7) << "a null is skipped";
    EXPECT_TRUE(null(*meal, "Food")) << "the walk starts at the block";
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // From the first column of a layout on, nulls written as nulls.
    auto copy = rowOf("canusda");
    copy->fieldByName("Fat_Total_Lipids_g").setValue(7.0);
    const auto& layout = schema::component("canusda").fields;
    // Starting at column 0 of the layout copies the Food name as well. clearNulls writes the
    // food's null fat over the 7, and CopyIntoFavorite halves the acid load from 3 to 1.5.
    EXPECT_TRUE(copyNutrients(*food, *copy,
                              {.scaled = nutrition::CopyIntoFavorite,
                               .factor = 0.5,
                               .layout = &layout,
                               .from = 0,
                               .clearNulls = true}));
    EXPECT_EQ(copy->fieldByName("Food").asString(), "Oats");
    EXPECT_DOUBLE_EQ(value(*copy, "Protein_g"), 2.5);
    EXPECT_DOUBLE_EQ(value(*copy, "Pot_Renal_Acid_Load"), 1.5) << "a favorite scales it";
    EXPECT_TRUE(null(*copy, "Fat_Total_Lipids_g"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// A column the target lacks is said with its position in the source, and the copy goes on.
TEST_F(NutrientCopyTest, AFailingColumnIsSaidAndTheCopyGoesOn) {
    auto recipe = rowOf("Recipe");
    // The Recipe layout has no Glycemic_Index column, so the call returns false. The message gives
    // that column's index in the food row, its name and the suffix, and the columns after it are
    // still copied.
    EXPECT_FALSE(copyNutrients(*food, *recipe,
                               {.scaled = nutrition::CopyIntoMealRow, .factor = 2, .suffix = " in add."}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("ERROR: i is %1 is Glycemic_Index in add.")
                                               .arg(food->fieldByName("Glycemic_Index").index())});
    EXPECT_DOUBLE_EQ(value(*recipe, "Protein_g"), 10);
    EXPECT_DOUBLE_EQ(value(*recipe, "Pot_Renal_Acid_Load"), 3) << "columns after the failing one";
}

// A row rescaled in place changes its scaled columns only: all of them, or none when one fails.
TEST_F(NutrientCopyTest, InPlaceTheWholeRowOrNothing) {
    meal->fieldByName("Food").setValue("Oats");
    meal->fieldByName("Grams_g").setValue(10.0);
    meal->fieldByName("Glycemic_Index").setValue(50.0);
    meal->fieldByName("Protein_g").setValue(1e308);
    const auto rescale = [&](double factor) {
        return copyNutrients(*meal, *meal,
                             {.scaled = nutrition::MealRowAmount,
                              .factor = factor,
                              .wholeRowOrNothing = true,
                              .tableWord = "meals"});
    };
    // 1e308 times 10 is past the largest double, so Protein_g fails. The message uses the
    // tableWord, and no column is written, so Grams_g stays 10.
    EXPECT_FALSE(rescale(10));
    EXPECT_EQ(
        dialogs.texts(),
        QStringList{
            QStringLiteral("ERROR: i is %1 meals is Protein_g").arg(meal->fieldByName("Protein_g").index())});
    EXPECT_DOUBLE_EQ(value(*meal, "Grams_g"), 10) << "nothing written";

    meal->fieldByName("Protein_g").setValue(2.0);
    // With factor 3, Grams_g goes from 10 to 30, Protein_g from 2 to 6 and fat from 7 to 21.
    // Glycemic_Index and Food are left as they were.
    EXPECT_TRUE(rescale(3));
    EXPECT_DOUBLE_EQ(value(*meal, "Grams_g"), 30);
    EXPECT_DOUBLE_EQ(value(*meal, "Protein_g"), 6);
    EXPECT_DOUBLE_EQ(value(*meal, "Fat_Total_Lipids_g"), 21);
    EXPECT_DOUBLE_EQ(value(*meal, "Glycemic_Index"), 50);
    EXPECT_EQ(meal->fieldByName("Food").asString(), "Oats");
}

} // namespace
