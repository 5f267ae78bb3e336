/*
 * Checks that a Filter compiles to SQL with ? placeholders and bound values, using only the column
 * names the schema mapping returns. It also checks that evaluating the same filters on a row in
 * memory follows SQL's rules.
 */
#include "platform/db/error.h"
#include "platform/db/filter.h"
#include <gtest/gtest.h>

using namespace db;
using Op = Condition::Op;

TEST(Filter, CompilesToBoundSqlWithSchemaNamesOnly) {
    // Maps names to quoted schema columns, ignoring case, and throws for any other name, so a name
    // carrying SQL text never reaches the statement.
    auto column = [](const QString& name) -> QString {
        if (name.compare("food", Qt::CaseInsensitive) == 0) return "\"Food\"";
        if (name.compare("kcal", Qt::CaseInsensitive) == 0) return "\"Calories_kcal\"";
        throw Error("unknown column " + name);
    };
    Filter f;
    // Passing true makes the Like ignore case, which compiles to unicode_like with a third
    // argument of 1.
    f.add("Food", Op::Like, {"%o'brien%"}, true).add("kcal", Op::Between, {10, 20});
    Filter alt;
    alt.join = Filter::Join::Or;
    alt.add("food", Op::In, {"a", "b"}).add("food", Op::IsNull);
    f.groups.push_back(alt);
    QVariantList binds;
    EXPECT_EQ(toSql(f, column, binds),
              "(unicode_like(\"Food\", ?, 1) AND \"Calories_kcal\" BETWEEN ? AND ? AND (\"Food\" IN (?,?) OR \"Food\" IS NULL))");
    // Values appear in the order of their placeholders: the pattern, both Between bounds, then the
    // In list. IsNull binds nothing.
    EXPECT_EQ(binds, QVariantList({"%o'brien%", 10, 20, "a", "b"}));
    // true in a sort entry means descending.
    EXPECT_EQ(toSql(Sort{{"kcal", true}, {"food", false}}, column), "\"Calories_kcal\" DESC, \"Food\" ASC");
    QVariantList ignored;
    EXPECT_THROW(toSql(Filter::where("x); drop", Op::Equal, {1}), column, ignored), Error);
}

TEST(Filter, EvaluatesLikeSql) {
    const QVariantMap row{{"Name", "Apple pie"}, {"Kcal", 250.0}, {"Day", QDate(2024, 1, 2)}, {"None", QVariant()}};
    auto valueOf = [&](const QString& c) { return row.value(c); };
    struct Case {
        Filter filter;
        bool expected;
    } cases[] = {
        {Filter::where("Name", Op::Like, {"apple%"}), false},
        {Filter::where("Name", Op::Like, {"apple%"}, true), true},
        {Filter::where("Name", Op::Like, {"_pple p%e"}), true},
        {Filter::where("Kcal", Op::Between, {250, 300}), true},
        {Filter::where("Kcal", Op::Greater, {"99"}), true},
        {Filter::where("Day", Op::Less, {QDate(2024, 1, 3)}), true},
        {Filter::where("None", Op::NotEqual, {1}), false},
        {Filter::where("None", Op::IsNull), true},
        {Filter::where("Name", Op::NotIn, {"x", "y"}), true},
    };
    for (const auto& c : cases) EXPECT_EQ(evaluate(c.filter, valueOf), c.expected);
}
