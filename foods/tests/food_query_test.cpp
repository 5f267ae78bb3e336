/*
 * Tests how a `FoodDbChoice` becomes the three SQL pieces of the food query: a category `where`
 * line, an `AND` filter line and an `order by` line. The first test checks the text alone,
 * including that user text reaches the statement only as bound parameters. The second checks that
 * column names outside the food table throw `db::Error`. The fixture then runs choices against the
 * real food table through `applyChoice`, reopening the query each time, and checks which rows come
 * back and in what order.
 */
#include "foods/food_query.h"

#include "datamodule/datamodule.h"
#include "platform/db/error.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>

using namespace pelmo::foods;
using Op = db::Condition::Op;

namespace {

// Everything a statement could carry of the user's text, for checking that none of it reaches SQL.
const QString Hostile = QStringLiteral("x') OR 1=1; DROP TABLE canusda; --");

// A default choice matches both null and non-null groups, so every food is listed, sorted by "food
// asc". Only the exact text "all categories" also selects every group; "All Categories" is bound
// as an ordinary group name. A filter that is switched off yields the blank line " ". Sort columns
// come out in the table's spelling ("food" becomes "Food"), and "Key" comes out in double quotes.
TEST(FoodQueryLines, CategoryFilterAndSortBuildTheirLines) {
    struct Case {
        const char* name;
        FoodDbChoice choice;
        QString where, andLine, order;
        QVariantList values; // the bound values, in the order of the lines
    };
    // Builds a filter with an Or subgroup under an In condition that holds the hostile text. The
    // expected line shows the subgroup placed in parentheses inside the outer condition.
    db::Filter between = db::Filter::where("Calories_kcal", Op::Between, {100, 200});
    db::Filter nested = db::Filter::where("Food", Op::In, {"apples", Hostile});
    db::Filter either;
    either.join = db::Filter::Join::Or;
    either.add("Protein_g", Op::Greater, {10}).add("Food_Group", Op::IsNull);
    nested.groups.push_back(either);

    const std::vector<Case> cases = {
        {"every food, no filter, no sort",
         {},
         "where ((Food_Group is null) or (Food_Group is not null))",
         " ",
         "order by food asc",
         {}},
        {"a group, two sort columns",
         {"Vegetables", {}, false, {{"Food_Group", false}, {"Calories_kcal", true}}},
         "where (Food_Group = :fgroup)",
         " ",
         "order by Food_Group asc, Calories_kcal desc",
         {"Vegetables"}},
        {"a group with a quote, filter and sort in any letter case",
         {"Baby's foods", between, true, {{"food", false}}},
         "where (Food_Group = :fgroup)",
         "AND (Calories_kcal BETWEEN :f1 AND :f2)",
         "order by Food asc",
         {"Baby's foods", 100, 200}},
        {"a filter that is switched off",
         {"all categories", between, false, {}},
         "where ((Food_Group is null) or (Food_Group is not null))",
         " ",
         "order by food asc",
         {}},
        {"nested groups, hostile text only as values",
         {Hostile, nested, true, {{"Key", true}}},
         "where (Food_Group = :fgroup)",
         "AND (Food IN (:f1,:f2) AND (Protein_g > :f3 OR Food_Group IS NULL))",
         "order by \"Key\" desc",
         {Hostile, "apples", Hostile, 10}},
        {"the combo's entry is compared exactly",
         {"All Categories", {}, false, {}},
         "where (Food_Group = :fgroup)",
         " ",
         "order by food asc",
         {"All Categories"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SqlLine where = categoryLine(c.choice.category);
        const SqlLine filter = filterLine(c.choice.filter, c.choice.filterActive);
        EXPECT_EQ(where.text, c.where);
        EXPECT_EQ(filter.text, c.andLine);
        EXPECT_EQ(orderLine(c.choice.sort), c.order);
        QVariantList values;
        // Collects the bound values from the `where` line and then the filter line, in order, and
        // checks that each parameter name appears as ":name" in its own line's text.
        for (const SqlLine* line : {&where, &filter})
            for (const auto& [name, value] : line->params) {
                values << value;
                EXPECT_TRUE(line->text.contains(':' + name)) << qPrintable(name);
            }
        EXPECT_EQ(values, c.values);
        // Neither line may hold "DROP" or a quote, so the hostile text and "Baby's foods" can
        // appear only among the bound values.
        for (const QString& text : {where.text, filter.text})
            EXPECT_FALSE(text.contains("DROP") || text.contains('\'')) << qPrintable(text);
    }
}

TEST(FoodQueryLines, OnlyFoodTableColumnsReachTheStatement) {
    // Covers an injected statement, a name that is not a food-table column, and a name that is
    // already quoted. Both the sort and the filter builders must reject each one.
    for (const QString& bad :
         {QStringLiteral("Food; DROP TABLE canusda"), QStringLiteral("Person"), QStringLiteral("\"Food\"")}) {
        SCOPED_TRACE(qPrintable(bad));
        EXPECT_THROW(orderLine({{bad, false}}), db::Error);
        EXPECT_THROW(filterLine(db::Filter::where(bad, Op::Equal, {1}), true), db::Error);
    }
}

// The lines run against the small food table: what each choice returns, in order.
class FoodQueryData : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the scripted dialogs are in place
    // before `DataModule` opens. Any message shown during opening is therefore recorded, and the
    // test checks for none.
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule module;
    db::Query& foods = module.canusda;

    // Walks the query from first to eof and leaves the cursor at the end.
    QStringList column(const QString& name) {
        QStringList values;
        for (foods.first(); !foods.eof(); foods.next())
            values << foods.fieldByName(name).asString();
        return values;
    }
    // The query is closed and opened again so that the statement and parameters set by
    // `applyChoice` take effect.
    void run(const FoodDbChoice& choice) {
        applyChoice(foods, choice);
        foods.close();
        foods.open();
    }
    // A food whose group holds a quote, and one without a group.
    void addOddFoods() {
        foods.append();
        foods.fieldByName("Food").setValue("zz quoted group food");
        foods.fieldByName("Food_Group").setValue("o'brien's");
        foods.fieldByName("Grams_g").setValue(100.0);
        foods.post();
        foods.append();
        foods.fieldByName("Food").setValue("zz food without a group");
        foods.fieldByName("Grams_g").setValue(100.0);
        foods.post();
    }
};

TEST_F(FoodQueryData, ChoicesSelectAndOrderTheRows) {
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    const int all = foods.recordCount();
    addOddFoods();
    ASSERT_EQ(foods.recordCount(), all + 2);

    // Only the food in "o'brien's" comes back, so the quote was matched as data.
    run({"o'brien's", {}, false, {}});
    EXPECT_EQ(column("Food"), QStringList{"zz quoted group food"});

    run({});
    EXPECT_EQ(foods.recordCount(), all + 2) << "every food, also the one without a group";
    QStringList names = column("Food");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(names.contains("zz food without a group"));

    // The hostile text used as a group matches no row, rather than widening the query.
    run({Hostile, {}, false, {}});
    EXPECT_EQ(foods.recordCount(), 0);

    // Group ascending, then calories descending inside each group.
    run({AllCategories,
         db::Filter::where("Calories_kcal", Op::Greater, {50}),
         true,
         {{"Food_Group", false}, {"Calories_kcal", true}}});
    // `lastGroup` starts empty, which sorts before any group; `rows > 0` keeps the first row from
    // being compared with the starting calories of 0.
    QString lastGroup;
    double lastCalories = 0;
    int rows = 0;
    for (foods.first(); !foods.eof(); foods.next(), ++rows) {
        const QString group = foods.fieldByName("Food_Group").asString();
        const double calories = foods.fieldByName("Calories_kcal").asFloat();
        EXPECT_GT(calories, 50);
        EXPECT_GE(group, lastGroup);
        if (rows > 0 && group == lastGroup) {
            EXPECT_LE(calories, lastCalories);
        }
        lastGroup = group;
        lastCalories = calories;
    }
    EXPECT_GT(rows, 0);
    // The filter of more than 50 kcal must drop some rows, so the count stays below the full
    // table.
    EXPECT_LT(rows, all);

    // The filter combines with the group.
    run({"o'brien's", db::Filter::where("Food", Op::Equal, {Hostile}), true, {}});
    EXPECT_EQ(foods.recordCount(), 0);
    // The statement keeps four lines, the first being the bare select, whatever the choice.
    EXPECT_EQ(foods.sql().size(), 4);
    EXPECT_EQ(foods.sql().first(), "select * from canusda ");
}

} // namespace
