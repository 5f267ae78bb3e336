/*
 * Tests the copy buffer's four copy commands and its one paste command over a prepared meal day.
 * The fixture writes six foods into Ann's day and records their keys, then adds Bob with a day of
 * his own. It returns to Ann and binds a grid view to the meals data source. Each test copies from
 * Ann's day and checks what the buffer holds. It then pastes and checks the rows that arrive, that
 * the totals rebuild once, and that the suppression counter and disabled controls are restored,
 * even when a post fails.
 */
#include "testsupport/meal_day_fixture.h"

#include "app/meal_copy_buffer.h"
#include "platform/grid/grid_view.h"

#include <functional>
#include <set>

using namespace pelmo::app;
using namespace pelmo::common;
using Kind = pelmo::mealday::CopyBuffer::Kind;

namespace {

const QDate AnnsDay(2024, 3, 5);
const QDate BobsDay(2024, 4, 1);

// Ann's day holds two identical apples at the same second, a third a few seconds later, and lunch.
class MealCopyBufferTest : public pelmo::test::MealDayTest {
protected:
    void SetUp() override {
        MealDayTest::SetUp();
        // Only the first row is at exactly 08:00:00.000 with amount 1. The 400 ms row matches it
        // to the second, and the amount-2 row shares its exact time. Grams are 100 per unit, so
        // bread at amount 2 stores 200 g.
        const struct {
            const char* meal;
            QTime time;
            const char* food;
            double amount, protein;
        } foods[] = {
            {"1 Breakfast", QTime(8, 0, 0), "apple", 1, 0.5},
            {"1 Breakfast", QTime(8, 0, 0, 400), "apple", 1, 0.5},
            {"1 Breakfast", QTime(8, 0, 3), "apple", 1, 0.5},
            {"1 Breakfast", QTime(8, 0, 0), "apple", 2, 1.0},
            {"2 Lunch", QTime(12, 30), "bread", 2, 6.0},
            {"2 Lunch", QTime(12, 30), "cheese", 1, 7.0},
        };
        for (const auto& f : foods)
            writeRow(data.Meals,
                     {{"Meal", f.meal},
                      {"Time", QDateTime(AnnsDay, f.time, Qt::UTC)},
                      {"Food", f.food},
                      {"Amount", f.amount},
                      {"Unit", "large"},
                      {"Grams_g", 100.0 * f.amount},
                      {"Protein_g", f.protein}},
                     true);
        // The keys are taken while Meals still shows Ann's day, before addPerson moves away, so
        // the paste test can check that each pasted row got a new key.
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            annsKeys.insert(data.Meals.fieldByName("Key_Autoinc").asInteger());
        // addPerson makes the new person current, so showAnn is needed afterwards to bring Ann's
        // day back into Meals.
        addPerson("Bob");
        addDay(BobsDay);
        showAnn();
        view.setDataSource(&data.Meals_DS);
        // The log is cleared so each test sees only the dialogs raised by its own steps.
        dialogs.clearLog();
    }
    void TearDown() override {
        MealDayTest::TearDown();
    }
    // Meals follows the person located in PersonDB, so these helpers switch which day the meal
    // rows show.
    void showAnn() { ASSERT_TRUE(data.PersonDB.locate("Person", "Ann")); }
    void showBob() { ASSERT_TRUE(data.PersonDB.locate("Person", "Bob")); }
    // The current day's foods as "meal|hh:mm:ss|food|amount|protein".
    QStringList foods() {
        QStringList rows;
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            rows << QStringList{data.Meals.fieldByName("Meal").asString(),
                                data.Meals.fieldByName("Time").asDateTime().time().toString("hh:mm:ss"),
                                data.Meals.fieldByName("Food").asString(),
                                QString::number(data.Meals.fieldByName("Amount").asFloat()),
                                QString::number(data.Meals.fieldByName("Protein_g").asFloat())}
                        .join('|');
        return rows;
    }
    // Leaves the Meals cursor on the first row whose food, time to the millisecond and amount all
    // match. The default amount of 1 skips the amount-2 apple at 08:00:00, and the exact time
    // skips the 400 ms apple.
    void goToFood(const QString& food, const QTime& time, double amount = 1) {
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next())
            if (data.Meals.fieldByName("Food").asString() == food &&
                data.Meals.fieldByName("Time").asDateTime().time() == time &&
                data.Meals.fieldByName("Amount").asFloat() == amount)
                return;
        FAIL() << "no " << food.toStdString();
    }
    // The buffer's foods, in its order, as "food|amount".
    QStringList buffered() {
        QStringList rows;
        // The buffer reads from its own memory table rather than from Meals, so it can be listed
        // here in the buffer's own order.
        memdata::MemTable& buffer = data.dxMemCopy;
        for (buffer.first(); !buffer.eof(); buffer.next())
            rows << buffer.fieldByName("Food").asString() + "|" +
                        QString::number(buffer.fieldByName("Amount").asFloat());
        return rows;
    }

    grid::GridView view;
    std::set<int> annsKeys;
};

// The whole-day buffer orders the amount-2 apple second, ahead of the 400 ms apple. Selected rows
// are buffered in the order they were picked, here position 5 (cheese) before position 3 (the
// 08:00:03 apple). Once pasted, the rows show in day order.
TEST_F(MealCopyBufferTest, EachCopyPastesItsFoodsIntoAnotherPersonsDay) {
    const QString apple = "1 Breakfast|08:00:00|apple|1|0.5";
    const QString bread = "2 Lunch|12:30:00|bread|2|6";
    const QString cheese = "2 Lunch|12:30:00|cheese|1|7";
    const struct {
        const char* name;
        std::function<void()> copy;
        Kind kind;
        QStringList buffer;
        QStringList pasted; // Bob's day after one paste
    } cases[] = {
        {"whole day",
         [&] { copyWholeDay(data); },
         Kind::Day,
         {"apple|1", "apple|2", "apple|1", "apple|1", "bread|2", "cheese|1"},
         {apple, "1 Breakfast|08:00:00|apple|2|1", apple, "1 Breakfast|08:00:03|apple|1|0.5", bread, cheese}},
        {"current meal",
         [&] {
             goToFood("cheese", QTime(12, 30));
             copyCurrentMeal(data, &view);
         },
         Kind::Day,
         {"bread|2", "cheese|1"},
         {bread, cheese}},
        // Equal to the second, with the same food, amount and unit: both buffered, one pasted.
        {"this food",
         [&] {
             goToFood("apple", QTime(8, 0, 0));
             copyThisFood(data);
         },
         Kind::Food,
         {"apple|1", "apple|1"},
         {apple}},
        {"selected rows, in the order selected",
         [&] {
             view.setMultiSelect(true);
             view.clearSelection();
             for (int position : {5, 3})
                 view.selectPosition(position);
             EXPECT_TRUE(copySelectedRows(data, view));
         },
         Kind::Day,
         {"cheese|1", "apple|1"},
         {"1 Breakfast|08:00:03|apple|1|0.5", cheese}},
    };
    // Every case copies from Ann's untouched day and must end with Bob's day empty again, because
    // the next case asserts that it starts empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showAnn();
        const QStringList annsFoods = foods();
        c.copy();
        EXPECT_EQ(data.copyBuffer.kind(), c.kind);
        EXPECT_EQ(buffered(), c.buffer);
        EXPECT_EQ(foods(), annsFoods) << "copying changes nothing";

        showBob();
        ASSERT_TRUE(foods().isEmpty());
        // The counter is zeroed so the check below counts only the rebuilds caused by this paste.
        mainWindow.dototals = 0;
        EXPECT_EQ(pasteFoodMealOrDay(data), c.pasted.size());
        EXPECT_EQ(foods(), c.pasted);
        EXPECT_EQ(mainWindow.dototals, 1) << "one rebuild for the whole paste";
        EXPECT_EQ(mainWindow.bulkChanges, 0);
        EXPECT_EQ(data.SuppressTotals, 0);
        EXPECT_FALSE(data.Meals.controlsDisabled());
        EXPECT_FALSE(data.dxTotals.controlsDisabled());
        // Each pasted row takes Bob, his day, his day's key and his date. It keeps its time of
        // day, so pasted rows still show 08:00:00 or 12:30:00.
        const QVariant bobsDayKey = data.PersonDay.value("AutoIncKey");
        for (data.Meals.first(); !data.Meals.eof(); data.Meals.next()) {
            EXPECT_EQ(data.Meals.fieldByName("Person").asString(), "Bob");
            EXPECT_EQ(data.Meals.fieldByName("Day").asDate(), BobsDay);
            EXPECT_EQ(data.Meals.fieldByName("Time").asDateTime().date(), BobsDay);
            EXPECT_EQ(data.Meals.value("PerDayKey"), bobsDayKey);
            EXPECT_FALSE(annsKeys.count(data.Meals.fieldByName("Key_Autoinc").asInteger()))
                << "a pasted row has a key of its own";
        }
        EXPECT_EQ(buffered(), c.buffer) << "a paste leaves the buffer as it was";
        // Removing Bob's pasted rows keeps the next case's emptiness assertion valid.
        while (!data.Meals.isEmpty())
            data.Meals.remove();
    }
}

// Pastes lunch back into Ann's own day twice. That gives 6 + 2 + 2 = 10 rows, with cheese at 1 + 2
// = 3. copyCurrentMeal also runs with no view.
TEST_F(MealCopyBufferTest, PastingTwiceIntoTheSameDayDoublesTheFoods) {
    goToFood("cheese", QTime(12, 30));
    copyCurrentMeal(data, nullptr);
    EXPECT_EQ(pasteFoodMealOrDay(data), 2);
    EXPECT_EQ(pasteFoodMealOrDay(data), 2);
    EXPECT_EQ(foods().count("2 Lunch|12:30:00|cheese|1|7"), 3);
    EXPECT_EQ(foods().size(), 10);
}

TEST_F(MealCopyBufferTest, PasteExplainsWhenThereIsNothingToPasteOrNoDay) {
    // The buffer starts empty, so paste adds nothing and explains why in one dialog.
    EXPECT_EQ(pasteFoodMealOrDay(data), 0);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There is nothing in the copy buffer. \rUse \"Copy Selected"));

    view.setMultiSelect(true);
    view.clearSelection();
    dialogs.clearLog();
    // A failed copy of an empty selection must leave the buffer empty, not partly filled.
    EXPECT_FALSE(copySelectedRows(data, view));
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There are no rows selected. You must select at least one row to copy... Try again."});
    EXPECT_FALSE(data.copyBuffer.full()) << "nothing was copied";

    copyWholeDay(data);
    // Cy becomes current with no days, so a paste from a full buffer finds no day to go into.
    addPerson("Cy"); // no days
    dialogs.clearLog();
    EXPECT_EQ(pasteFoodMealOrDay(data), 0);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There is no current day."));
}

// The whole-day buffer holds four apples before the bread. The throwing handler therefore lets
// four rows post, and paste returns that count. The cheese after the bread is never tried.
TEST_F(MealCopyBufferTest, AFailedPasteStopsThereKeepsTheRowsBeforeAndRebuildsTheTotals) {
    copyWholeDay(data);
    showBob();
    const db::Subscription failing = data.Meals.on.beforePost.subscribe([](db::DataSet& ds) {
        if (ds.fieldByName("Food").asString() == "bread") throw db::Error("disk full");
    });
    mainWindow.dototals = 0;
    EXPECT_EQ(pasteFoodMealOrDay(data), 4);
    EXPECT_EQ(dialogs.texts(), QStringList{"ERROR Could not paste the food record. "});
    EXPECT_EQ(foods().size(), 4) << "the four apples before the bread stay";
    EXPECT_FALSE(data.Meals.editing());
    EXPECT_EQ(mainWindow.dototals, 1);
    EXPECT_EQ(data.SuppressTotals, 0);
    EXPECT_FALSE(data.Meals.controlsDisabled());
}

} // namespace
