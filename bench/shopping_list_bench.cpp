// A person's meal foods into their shopping list: 20,000 meal rows of 200 foods (one person, 1,334
// days of 15 foods: bench/meal_history.h) merged by the shopping-list rule into an empty list, against
// plain SQLite doing the same work: one SELECT of the person's rows in the meal table's order, then
// one UPDATE or INSERT per row in one transaction, the list's rows kept in a map.
// Each ratio comes from the medians of rounds of both sides taken in turns.
#include "common/shoplist_merge.h"
#include "datamodule/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "recipes/shopping_list_commands.h"
#include "bench/meal_history.h"
#include "bench/widget_bench_main.h"
#include "bench/timing.h"

#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr MealHistory Rows20000{"shopping-list-20000", 1, 1334, 200};
const QString Person = QStringLiteral("Person 1");

QString folder() { return mealHistory(Rows20000); }

sqlite3* open(const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((mealHistoryFolder(Rows20000) + QStringLiteral("/data/") + QLatin1String(table) +
                     QStringLiteral(".adt"))
                        .toUtf8()
                        .constData(),
                    &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

void emptyList(sqlite3* shopList) {
    sqlite3_exec(shopList, "delete from shoplist", nullptr, nullptr, nullptr);
}

struct Row {
    sqlite3_int64 rowid;
    double amount, grams;
};

// The plain work: the person's meal rows in the meal table's order, then per row the list's row of
// that food grown by its grams, or a new row.
double plainPass(sqlite3* meals, sqlite3* shopList) {
    const auto start = Clock::now();
    sqlite3_stmt *select = nullptr, *update = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(meals,
                       "select Food, Amount, Unit, Grams_g from meals where Person = ? "
                       "order by PerDayKey, Day, Meal, Time, Food",
                       -1, &select, nullptr);
    sqlite3_prepare_v2(shopList, "update shoplist set Amount = ?, Grams = ? where rowid = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(shopList, "insert into shoplist (Person, Food, Amount, Unit, Grams) values (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    const QByteArray person = Person.toUtf8();
    sqlite3_bind_text(select, 1, person.constData(), int(person.size()), SQLITE_TRANSIENT);
    QHash<QByteArray, Row> list;
    sqlite3_exec(shopList, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        const QByteArray food(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                              sqlite3_column_bytes(select, 0));
        const double amount = sqlite3_column_double(select, 1), grams = sqlite3_column_double(select, 3);
        auto found = list.find(food);
        if (found != list.end() && found->grams != 0) {
            found->amount = found->amount * (found->grams + grams) / found->grams;
            found->grams += grams;
            sqlite3_bind_double(update, 1, found->amount);
            sqlite3_bind_double(update, 2, found->grams);
            sqlite3_bind_int64(update, 3, found->rowid);
            sqlite3_step(update);
            sqlite3_reset(update);
        } else if (found == list.end()) {
            sqlite3_bind_text(insert, 1, person.constData(), int(person.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, food.constData(), int(food.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, amount);
            sqlite3_bind_value(insert, 4, sqlite3_column_value(select, 2));
            sqlite3_bind_double(insert, 5, grams);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            list.insert(food, {sqlite3_last_insert_rowid(shopList), amount, grams});
        }
    }
    sqlite3_exec(shopList, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    sqlite3_finalize(insert);
    return seconds(start);
}

// The window's pass: the list shown as the table's range, one transaction, the merge rule per row.
double ourPass(DataModule& data) {
    const auto start = Clock::now();
    db::Transaction transaction(data.connection);
    {
        pelmo::shoplist::MergePass pass(data.ShopList);
        pelmo::recipes::addMealFoods(data, pass, Person, Person, {});
        pass.finish();
    }
    transaction.commit();
    return seconds(start);
}

void BM_PersonsPassOver20000MealRows(benchmark::State& state) {
    pelmo::ui::ScriptedDialogs::install();
    pelmo::ui::ProgramFolder::setPath(folder());
    sqlite3* meals = open("meals");
    sqlite3* shopList = open("shoplist");
    std::vector<double> ours, plain;
    int rows = 0;
    {
        DataModule data;
        const db::Subscription shown = data.windows.shoppingList.show(Person);
        for (auto _ : state) {
            for (int round = 0; round < 3; ++round) {
                emptyList(shopList);
                data.ShopList.refresh();
                data.ShopList.setRange({Person});
                ours.push_back(ourPass(data));
                rows = data.ShopList.recordCount();
                emptyList(shopList);
                plain.push_back(plainPass(meals, shopList));
            }
        }
    }
    emptyList(shopList);
    sqlite3_close(meals);
    sqlite3_close(shopList);
    pelmo::ui::ProgramFolder::setPath({});
    if (rows != Rows20000.foods) state.SkipWithError("the list should hold one row per food");
    state.counters["rows"] = rows;
    state.counters["pass_ms"] = median(ours) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(ours) / median(plain);
    state.counters["limit"] = 3.0;
}

} // namespace

BENCHMARK(BM_PersonsPassOver20000MealRows)->Unit(benchmark::kMillisecond)->Iterations(1);
