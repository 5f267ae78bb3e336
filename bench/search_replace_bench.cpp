// Search and Replace over 100,000 meal rows (ten people, 667 days each, 15 foods a day out of a
// menu of 300 foods: bench/meal_history.h), against plain SQLite doing the same work:
// - choosing the meal table and picking one food (about 330 rows) in the window, against the
//   SELECT of the distinct food names and the SELECT of the matching rows, every column read;
// - replacing 1,000 of those rows keeping their gram weight, with the meal refresh at the end,
//   against a loop of one UPDATE of the same columns per row in one transaction.
// Each ratio comes from the medians of rounds of both sides taken in turns.
#include "datamodule/datamodule.h"
#include "maintenance/search_replace.h"
#include "maintenance/search_replace_commands.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "bench/meal_history.h"
#include "bench/widget_bench_main.h"
#include "bench/timing.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr int kReplaced = 1000;
// Ten people with 667 days each at fifteen foods a day gives 10 × 667 × 15 = 100,050 meal rows.
constexpr MealHistory Rows100000{"search-replace-100000", 10, 667};

QString folder() { return mealHistory(Rows100000); }
QString programFolder() { return mealHistoryFolder(Rows100000); }

// The program's data module on the folder, with the replacement row of one food.
struct Program {
    std::unique_ptr<DataModule> data;
    QString picked; // the food searched for, in lower case as the picker lists it

    // The picked food is read straight from the meals file, read-only, as the lowered Food of the
    // row whose key is 2, so the search always looks for a food the table holds; if that row is
    // missing, picked stays empty and the search benchmark fails its 100-row check.
    Program() {
        pelmo::ui::ScriptedDialogs::install();
        pelmo::ui::ProgramFolder::setPath(folder());
        data = std::make_unique<DataModule>();
        DataModule& m = *data;
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder() + QStringLiteral("/data/meals.adt")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select lower(Food) from meals where Key_Autoinc = 2", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            picked = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        // The replacement row is built from the food table's first record: one row is appended to
        // dxSandR and each of its fields gets the value of the canusda field with the same name,
        // and is posted so plainReplace can read it.
        m.canusda.first();
        m.dxSandR.close();
        m.dxSandR.open();
        m.dxSandR.append();
        // Starting at 1 leaves the first field uncopied, and fields with no namesake in canusda
        // keep whatever value the append gave them.
        for (int c = 1; c < m.dxSandR.fieldCount(); ++c)
            if (const db::Field* f = m.canusda.findField(m.dxSandR.field(c).name()))
                m.dxSandR.field(c).setValue(f->value());
        m.dxSandR.post();
    }
    // The data module goes first, while the program folder path still names the folder it was made
    // on.
    ~Program() {
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }
};

Program& program() {
    return sharedSetup<Program>();
}

// The caller picks the flags: read-only for the search comparison, read-write for the replace
// comparison; synchronous=NORMAL makes SQLite sync to disk less often, which lowers the cost of
// each COMMIT.
sqlite3* openMeals(int flags) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((programFolder() + QStringLiteral("/data/meals.adt")).toUtf8().constData(), &db, flags, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

// Repeats the window's two reads in plain SQLite: the sorted distinct food names, then every
// column of the matching rows; summing the byte sizes forces each value to be fetched, and
// DoNotOptimize keeps the sum from being dropped. The timing includes preparing both statements.
double plainSearch(sqlite3* db, const QString& food) {
    const auto start = Clock::now();
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(db, "select distinct lower(Food) as Food from meals order by Food asc", -1, &names, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(names) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(names, 0);
    sqlite3_finalize(names);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db,
                       "Select * from Meals where lower(food) = ? order by Person, Day, Meal, Time, food asc", -1,
                       &rows, nullptr);
    const QByteArray name = food.toUtf8();
    sqlite3_bind_text(rows, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(rows) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(rows); ++c)
            bytes += sqlite3_column_bytes(rows, c);
    sqlite3_finalize(rows);
    benchmark::DoNotOptimize(bytes);
    return seconds(start);
}

// The window is built, shown and given its events before any timing, so only the search itself is
// measured; each of the five rounds then times our search and the plain search back to back, so
// both sides see a similar cache state.
void BM_SearchOneFoodIn100000MealRows(benchmark::State& state) {
    Program& p = program();
    sqlite3* db = openMeals(SQLITE_OPEN_READONLY);
    std::vector<double> ours, plain;
    int found = 0;
    for (auto _ : state) {
        SearchReplaceWindow window(*p.data, {});
        window.show();
        QApplication::processEvents();
        auto* picker = window.findChild<QComboBox*>(QStringLiteral("cxLookupComboBox1"));
        auto* view = window.findChild<grid::GridView*>(QStringLiteral("MealView"));
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            window.searchMealDays();
            picker->setEditText(p.picked);
            window.findFood();
            QApplication::processEvents();
            ours.push_back(seconds(start));
            // The row count is taken from the grid after each round, so the check below uses the
            // last round's result.
            found = view->dataSet()->recordCount();
            plain.push_back(plainSearch(db, p.picked));
        }
        window.close();
    }
    sqlite3_close(db);
    // About 330 rows are expected, so 100 only catches a search that found nothing or close to
    // nothing.
    if (found < 100) state.SkipWithError("the picked food should match its meal rows");
    state.counters["rows"] = found;
    state.counters["search_ms"] = median(ours) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(ours) / median(plain);
    // Limit is only reported next to the ratio; nothing here fails when the ratio exceeds it.
    state.counters["limit"] = 2.0;
}

// The meal rows replaced: every 100th row.
QVariantList replacedKeys(sqlite3* db) {
    // The keys are ascending multiples of 100, at most kReplaced of them; a table with fewer such
    // keys returns fewer, and the replace benchmark then fails its count check.
    QVariantList keys;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select Key_Autoinc from meals where Key_Autoinc % 100 = 0 order by Key_Autoinc limit ?",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, kReplaced);
    while (sqlite3_step(st) == SQLITE_ROW)
        keys << sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return keys;
}

// The same columns written by a plain UPDATE per row, in one transaction: the nutrients scaled to
// the row's gram weight, which the statement reads first.
double plainReplace(sqlite3* db, const DataModule& m, const QVariantList& keys) {
    // The SET list takes every field from Unit to the last, then five named fields, and values
    // keeps the same order, so parameter i+1 gets values[i] and the key binds last; with 40
    // values, for example, the key is parameter 41.
    const memdata::MemTable& replacement = m.dxSandR;
    QStringList sets;
    std::vector<QVariant> values;
    for (int c = replacement.fieldByName("Unit").index(); c < replacement.fieldCount(); ++c) {
        const QString name = replacement.field(c).name();
        sets << QStringLiteral("\"%1\" = ?").arg(name);
        values.push_back(replacement.field(c).value());
    }
    for (const char* name : {"Source", "Food_Code", "Food_Group", "Food", "Amount"}) {
        sets << QStringLiteral("\"%1\" = ?").arg(QLatin1String(name));
        values.push_back(replacement.value(QLatin1String(name)));
    }
    // Building the column list stays outside the timing; preparing the statements is inside it.
    const auto start = Clock::now();
    sqlite3_stmt *grams = nullptr, *update = nullptr;
    sqlite3_prepare_v2(db, "select Grams_g from Meals where Key_Autoinc = ?", -1, &grams, nullptr);
    sqlite3_prepare_v2(db, ("UPDATE Meals SET " + sets.join(',') + " WHERE Key_Autoinc = ?").toUtf8().constData(), -1,
                       &update, nullptr);
    const double replacementGrams = replacement.value(QStringLiteral("Grams_g")).toDouble();
    // IMMEDIATE takes the write lock at once, and the single transaction means all 1,000 updates
    // share one commit.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QVariant& key : keys) {
        sqlite3_bind_int64(grams, 1, key.toLongLong());
        // The ratio is the row's own weight over the replacement's: a 150 g row against a 100 g
        // replacement gives 1.5, so a nutrient of 10.0 is written as 15.0. If the row is not
        // found, the ratio is 1. If Grams_g is among the copied columns, it comes out as the row's
        // own weight, since replacementGrams × ratio equals it.
        const double ratio =
            sqlite3_step(grams) == SQLITE_ROW ? sqlite3_column_double(grams, 0) / replacementGrams : 1;
        // Resetting lets the same prepared statements serve the next key.
        sqlite3_reset(grams);
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            if (v.isNull())
                sqlite3_bind_null(update, int(i) + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(update, int(i) + 1, v.toDouble() * ratio);
            else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(update, int(i) + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_bind_int64(update, int(values.size()) + 1, key.toLongLong());
        sqlite3_step(update);
        sqlite3_reset(update);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(grams);
    sqlite3_finalize(update);
    return seconds(start);
}

// Both sides write the same 1,000 rows in turn, three rounds each, so every round overwrites the
// previous round's writes. replaced keeps the count from the last call only.
void BM_Replace1000MealRowsKeepingGramWeight(benchmark::State& state) {
    Program& p = program();
    sqlite3* db = openMeals(SQLITE_OPEN_READWRITE);
    const QVariantList keys = replacedKeys(db);
    std::vector<double> ours, plain;
    int replaced = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            replaced = pelmo::maintenance::replaceRows(*p.data, pelmo::maintenance::SearchTable::Meals, keys,
                                                       pelmo::maintenance::ReplaceOption::MaintainGramWeight);
            ours.push_back(seconds(start));
            plain.push_back(plainReplace(db, *p.data, keys));
        }
    }
    sqlite3_close(db);
    if (replaced != kReplaced) state.SkipWithError("every selected row should be replaced");
    state.counters["replace_ms"] = median(ours) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(ours) / median(plain);
    state.counters["limit"] = 3.0;
}

} // namespace

// Each benchmark runs one iteration; the medians come from the rounds inside it.
BENCHMARK(BM_SearchOneFoodIn100000MealRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Replace1000MealRowsKeepingGramWeight)->Unit(benchmark::kMillisecond)->Iterations(1);
