#include "common/shoplist_merge.h"

#include "datamodule/datamodule.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"

#include <gtest/gtest.h>

using pelmo::shoplist::Addition;
using pelmo::shoplist::addToShoppingList;
using Outcome = pelmo::shoplist::Result::Outcome;

namespace {

class ShopListMergeTest : public ::testing::Test {
protected:
    void addRow(const QString& list, const QString& food, const QVariant& amount, const QString& unit,
                const QVariant& grams) {
        shopList.append();
        shopList.setValue("Person", list);
        shopList.setValue("Food", food);
        shopList.setValue("Amount", amount);
        shopList.setValue("Unit", unit);
        shopList.setValue("Grams", grams);
        shopList.post();
    }
    // Every row as "list|food|amount|unit|grams" in the table's order.
    QStringList rows() {
        shopList.cancelRange();
        QStringList all;
        auto text = [](const db::Field& f) { return f.isNull() ? QStringLiteral("-") : f.asString(); };
        for (shopList.first(); !shopList.eof(); shopList.next())
            all << QStringList{text(shopList.fieldByName("Person")), text(shopList.fieldByName("Food")),
                               text(shopList.fieldByName("Amount")), text(shopList.fieldByName("Unit")),
                               text(shopList.fieldByName("Grams"))}
                       .join('|');
        return all;
    }

    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    pelmo::test::TestProgramFolder folder;
    DataModule data;
    db::Table& shopList = data.ShopList;
};

// One row per food and list: the same food grows the row it already has, whatever its unit; another
// list, or the name in other letters, is another row.
TEST_F(ShopListMergeTest, TheSameFoodOfAListGrowsItsRowByTheAddedGrams) {
    addRow("Ann", "oats", 2.0, "cup", 200.0);
    addRow("Ann", "salt", 1.0, "pinch", QVariant()); // no gram weight
    addRow("Ann", "sugar", 1.0, "tbsp", 0.0);
    shopList.setRange({"Bob"}); // another window's range does not hide the list's rows

    struct Case {
        const char* list;
        const char* food;
        double amount;
        const char* unit;
        std::optional<double> grams;
        Outcome outcome;
        const char* amountAfter; // the row's amount and unit after the add
        const char* unitAfter;
    };
    const Case cases[] = {
        // 100 g more of a 200 g row of 2 cups: 3 cups of 300 g, in the row's own unit.
        {"Ann", "oats", 50, "grams", 100.0, Outcome::Merged, "3", "cup"},
        {"Ann", "Oats", 1, "cup", 100.0, Outcome::Added, "1", "cup"},
        {"Bob", "oats", 1, "cup", 100.0, Outcome::Added, "1", "cup"},
        // A food without gram weight leaves the row as it is.
        {"Bob", "oats", 3, "cup", std::nullopt, Outcome::Merged, "1", "cup"},
        // Rows without a gram weight give no ratio to scale their amount by.
        {"Ann", "salt", 1, "pinch", 1.0, Outcome::Refused, "1", "pinch"},
        {"Ann", "sugar", 1, "tbsp", 12.5, Outcome::Refused, "1", "tbsp"},
        {"Combined List", "salt", 2, "pinch", std::nullopt, Outcome::Added, "2", "pinch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.food);
        dialogs.clearLog();
        const auto result = addToShoppingList(shopList, {c.list, c.food, c.amount, c.unit, c.grams}, false);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.amount.toString(), c.amountAfter);
        EXPECT_EQ(result.unit, c.unitAfter);
        const QStringList refusal = {QStringLiteral("The shopping list already holds ") + c.food +
                                     " without a gram weight (Grams), so this amount cannot be added to "
                                     "it.\rNothing added."};
        EXPECT_EQ(dialogs.texts(), c.outcome == Outcome::Refused ? refusal : QStringList());
        EXPECT_FALSE(shopList.controlsDisabled());
        EXPECT_FALSE(shopList.hasRange());
    }
    EXPECT_EQ(rows().join('\n'),
              QStringList({"Ann|Oats|1|cup|100", "Ann|oats|3|cup|300", "Ann|salt|1|pinch|-",
                           "Ann|sugar|1|tbsp|0", "Bob|oats|1|cup|100", "Combined List|salt|2|pinch|-"})
                  .join('\n'));
}

} // namespace
