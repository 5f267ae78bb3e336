// The day totals engine against one SQLite GROUP BY over the same meal rows, and one press of Recalibrate
// Meal against the same row updates and GROUP BY in plain SQLite, each reported as a ratio.
#include "app/recalibrate_meal.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "datamodule/totals_engine.h"
#include "platform/chart/chart.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/nutrients.h"
#include "testsupport/quiet_main_window.h"
#include "testsupport/test_program_folder.h"
#include "bench/timing.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <vector>

using namespace pelmo::mealday;

namespace {

constexpr int kFoods = 60;

class Host : public TotalsHost {
public:
    bool bottomPanelShown() const override { return true; }
    bool piesPanelShown() const override { return true; }
    pelmo::MacroUnit macroUnit() const override { return pelmo::MacroUnit::Kilocalories; }
    QString personKeyText() const override { return QStringLiteral("1"); }
};

// A program folder whose one person has one day of kFoods foods taken from the food table, spread
// over `mealCount` meals.
struct Day {
    pelmo::test::TestProgramFolder folder;
    std::unique_ptr<DataModule> module;
    chart::Chart charts[7];
    Host host;
    db::Subscription shown;
    TotalsEngine* engine = nullptr;
    int dayKey = 0;

    explicit Day(int mealCount = 4) {
        pelmo::ui::ScriptedDialogs::install();
        module = std::make_unique<DataModule>();
        DataModule& m = *module;
        m.PersonDB.append();
        m.PersonDB.setValue("Person", "Bench");
        m.PersonDB.setValue("Protein_g", 150.0);
        m.PersonDB.post();
        m.PersonDay.append();
        m.PersonDay.setValue("Day", QDate(2024, 3, 5));
        m.PersonDay.setValue("Person", "Bench");
        m.PersonDay.post();
        dayKey = m.PersonDay.fieldByName("AutoIncKey").asInteger();

        const int first = m.canusda.fieldByName("Food_Group").index();
        const QString meals[] = {"1 Breakfast", "2 Lunch", "3 Dinner", "4 Snack"};
        m.canusda.first();
        {
            const pelmo::events::SuppressTotalsGuard idle(m);
            for (int i = 0; i < kFoods; ++i) {
                m.Meals.append();
                m.Meals.setValue("Meal", meals[i % mealCount]);
                m.Meals.setValue("Time", QDateTime(QDate(2024, 3, 5), QTime(6 + i % 4 * 4, i)));
                for (int c = first; c < m.canusda.fieldCount(); ++c)
                    m.Meals.setValue(m.canusda.field(c).name(), m.canusda.field(c).value());
                m.Meals.post();
                m.canusda.next();
                if (m.canusda.eof()) m.canusda.first();
            }
        }
        MacroCharts c{&charts[0], &charts[1], &charts[2], &charts[3], &charts[4], &charts[5], &charts[6]};
        setUpMacroCharts(c);
        shown = m.dayTotals.show(c, host);
        engine = m.dayTotals.engine();
    }
};

using namespace pelmo::bench;

// SELECT Meal, sum(Grams_g), ..., sum(Sucrose_g) FROM meals WHERE PerDayKey = ? GROUP BY Meal, read
// whole; prepared once, so only the statement's own work is timed.
class GroupBy {
public:
    GroupBy(const QString& file, int dayKey) {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        QString sql = QStringLiteral("SELECT Meal");
        for (const pelmo::NutrientInfo& n : pelmo::nutrientBlock())
            sql += QStringLiteral(", sum(%1)").arg(QString::fromLatin1(n.name));
        sql += QStringLiteral(" FROM meals WHERE PerDayKey = ? GROUP BY Meal");
        sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st_, nullptr);
        sqlite3_bind_int(st_, 1, dayKey);
    }
    ~GroupBy() {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    double run() {
        const auto start = Clock::now();
        double sum = 0;
        while (sqlite3_step(st_) == SQLITE_ROW) {
            sum += double(sqlite3_column_bytes(st_, 0));
            for (int c = 1; c < sqlite3_column_count(st_); ++c)
                sum += sqlite3_column_double(st_, c);
        }
        sqlite3_reset(st_);
        benchmark::DoNotOptimize(sum);
        return seconds(start);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

void BM_Dototals60Foods(benchmark::State& state) {
    static Day day;
    GroupBy plain(day.folder.dataPath() + "/meals.adt", day.dayKey);
    double engine = 0, sql = 0;
    day.engine->Dototals(); // warm: statements prepared, pages cached
    plain.run();
    for (auto _ : state) {
        const auto start = Clock::now();
        day.engine->Dototals();
        engine += seconds(start);
        state.PauseTiming();
        sql += plain.run();
        state.ResumeTiming();
    }
    if (day.module->dxTotals.recordCount() != 6)
        state.SkipWithError("the day should give four meals, the day total and the goals");
    state.counters["groupby_ms"] = sql * 1000 / double(state.iterations());
    state.counters["ratio"] = engine / sql;
    state.counters["limit"] = 3.0;
}

// A page-for-page copy of a table file, for the plain side to change: had it changed the program's
// own file between two presses, each press would begin by reading back rows a user's presses never
// see changed.
QString copyOfFile(const QString& file) {
    const QString copy = file + QStringLiteral(".plain");
    sqlite3 *from = nullptr, *to = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(copy.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup) {
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    sqlite3_close(to);
    sqlite3_close(from);
    return copy;
}

// The same press in plain SQLite, on a copy of the same rows: every scaled column of each of the
// meal's rows multiplied in one UPDATE per row, in one transaction, then the GROUP BY of the day.
class PlainPress {
public:
    PlainPress(const QString& original, int dayKey) : file_(copyOfFile(original)), groupBy_(file_, dayKey) {
        const QString& file = file_;
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
        QString sql = QStringLiteral("UPDATE meals SET Amount = Amount * ?1");
        for (const pelmo::NutrientInfo& n : pelmo::nutrientBlock())
            if (QLatin1String(n.name) != QLatin1String("Glycemic_Index"))
                sql += QStringLiteral(", %1 = %1 * ?1").arg(QString::fromLatin1(n.name));
        sql += QStringLiteral(" WHERE rowid = ?2");
        sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &update_, nullptr);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db_, "SELECT rowid FROM meals WHERE PerDayKey = ?", -1, &rows, nullptr);
        sqlite3_bind_int(rows, 1, dayKey);
        while (sqlite3_step(rows) == SQLITE_ROW)
            rowids_.push_back(sqlite3_column_int64(rows, 0));
        sqlite3_finalize(rows);
    }
    ~PlainPress() {
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    int rows() const { return int(rowids_.size()); }
    double run(double factor) {
        const auto start = Clock::now();
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (sqlite3_int64 rowid : rowids_) {
            sqlite3_bind_double(update_, 1, factor);
            sqlite3_bind_int64(update_, 2, rowid);
            sqlite3_step(update_);
            sqlite3_reset(update_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        const double updates = seconds(start);
        return updates + groupBy_.run();
    }

private:
    QString file_;
    GroupBy groupBy_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    std::vector<sqlite3_int64> rowids_;
};

void BM_RecalibrateMealOf60Foods(benchmark::State& state) {
    static Day day(1);
    // The main window as the press sees it: the data module draws the totals into its charts.
    pelmo::test::QuietMainWindow window;
    db::Subscription registration = day.module->windows.mealDay.add(window);
    PlainPress plain(day.folder.dataPath() + "/meals.adt", day.dayKey);
    if (plain.rows() != kFoods) state.SkipWithError("the day should hold one meal of 60 foods");
    // Up and down again, so that the values stay where they started.
    const double factors[] = {1.1, 1 / 1.1};
    int press = 0;
    double ours = 0, sql = 0;
    pelmo::app::recalibrateMeal(*day.module, "1 Breakfast", factors[press++ % 2]); // warm
    plain.run(factors[0]);
    for (auto _ : state) {
        const double factor = factors[press++ % 2];
        const auto start = Clock::now();
        if (pelmo::app::recalibrateMeal(*day.module, "1 Breakfast", factor) != kFoods)
            state.SkipWithError("every food of the meal should be scaled");
        ours += seconds(start);
        state.PauseTiming();
        sql += plain.run(factor);
        state.ResumeTiming();
    }
    registration.reset();
    state.counters["plain_ms"] = sql * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / sql;
    state.counters["limit"] = 2.0;
}

} // namespace

BENCHMARK(BM_RecalibrateMealOf60Foods)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Dototals60Foods)->Unit(benchmark::kMillisecond)->Iterations(2000);
