// A user with years of records: moving one day in the main window (painting offscreen), starting
// the program and pressing "T" on a data folder of 20 people with three years of days each
// (330,000 meal rows), each against the same on one person's 11 days (165 meal rows), and a day
// move against the plain SQLite work for that day. One person's three years (16,500 meal rows)
// are shown beside them. The window shows what a user sets up to follow a day: the totals grid
// and the pie and bar charts; the day move against SQLite is also measured in the default view,
// where both are hidden. The histories are taken in turns within each iteration, which gives its
// own ratio from the medians of its moves, start-ups or presses; a benchmark reports the median of
// its iterations' ratios, so that one slow read (another program's burst of work on the machine)
// decides none. The folders are built once through the table layer and kept beside the benchmarks
// (a folder of an older layout is built again).
#include "app/main_window.h"
#include "bench/meal_history.h"
#include "app/startup.h"
#include "datamodule/globals.h"
#include "schema/nutrients.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "programs/pelmo146/startup_windows.h"
#include "bench/timing.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr MealHistory Days165{"days-165", 1, 11};
constexpr MealHistory Years16500{"years-16500", 1, 1100};
constexpr MealHistory Years330000{"years-330000", 20, 1100};

// What the main window shows below the meals.
enum class View {
    Default,         // as a new installation starts: no totals grid, no charts
    TotalsAndCharts, // the totals grid and the pie and bar charts, turned on in the View menu
};

// The main program started on a history's folder with its own start-up windows, as a user starts
// it: the settings of the last run are gone, so the first person and that person's newest day
// show. With the totals and charts, the user then turns both on.
struct Started {
    std::unique_ptr<pelmo::app::StartedProgram> program;
    double startup = 0;

    explicit Started(const MealHistory& h, View view = View::TotalsAndCharts) {
        const QString folder = mealHistory(h);
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files))
            QFile::remove(folder + u'/' + name);
        pelmo::ui::ProgramFolder::setPath(folder);
        const auto start = Clock::now();
        program = pelmo::app::startProgram(pelmo::programs::pelmo146Windows());
        QApplication::processEvents();
        startup = seconds(start);
        if (view == View::TotalsAndCharts && program->mainWindow) {
            MainWindow& w = *program->mainWindow;
            for (QAction* item : {w.action("Totals1"), w.action("ShowPies1")})
                if (!item->isChecked()) item->trigger();
            QApplication::processEvents();
        }
    }
    ~Started() {
        if (program && program->mainWindow) program->mainWindow->close();
        program.reset();
        pelmo::clearProgramEndRequest();
        pelmo::ui::ProgramFolder::setPath({});
    }
    MainWindow& window() const { return *program->mainWindow; }
};

// Counts paints of the meal grid's rows, so a run shows that every move was drawn.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QTreeView* mealRows(MainWindow& window) {
    return window.findChild<grid::GridView*>(QStringLiteral("MealsView"))->treeView();
}

// Moves one day at a time down the list (to older days) and back up, each move timed with the
// window's repaint; returns the times and the days moved to.
std::vector<double> moveDays(MainWindow& window, int moves, std::vector<int>* dayKeys = nullptr) {
    PaintCounter painted;
    mealRows(window)->viewport()->installEventFilter(&painted);
    db::DataSet& meals = *window.findChild<grid::GridView*>(QStringLiteral("MealsView"))->dataSet();
    std::vector<double> times;
    const int span = 10;
    for (int m = 0; m < moves; ++m) {
        const bool older = (m / span) % 2 == 0;
        const int paintsBefore = painted.paints;
        const auto start = Clock::now();
        older ? window.showDayBefore() : window.showDayAfter();
        QApplication::processEvents();
        times.push_back(seconds(start));
        if (painted.paints == paintsBefore) times.back() = -1; // not drawn: reported below
        if (dayKeys) dayKeys->push_back(meals.fieldByName(QStringLiteral("PerDayKey")).asInteger());
    }
    mealRows(window)->viewport()->removeEventFilter(&painted);
    return times;
}

bool allDrawn(const std::vector<double>& times) {
    return std::none_of(times.begin(), times.end(), [](double t) { return t < 0; });
}

constexpr const MealHistory* kHistories[] = {&Days165, &Years16500, &Years330000};

// Times taken on each history; reported as each one's median over every iteration, and the ratio
// of the largest history's to the smallest's, which a day must not make grow: the median of the
// ratios each iteration gives.
struct ByHistory {
    std::vector<double> small, middle, large;
    std::vector<double> ratios;
    size_t iterationFrom = 0; // where the samples of the iteration under way begin

    std::vector<double>& of(const MealHistory& h) {
        return &h == &Days165 ? small : &h == &Years16500 ? middle : large;
    }
    // Ends an iteration, whose histories each took the same number of samples.
    void endIteration() {
        const auto since = [this](const std::vector<double>& all) {
            return std::vector<double>(all.begin() + std::ptrdiff_t(iterationFrom), all.end());
        };
        ratios.push_back(median(since(large)) / median(since(small)));
        iterationFrom = small.size();
    }
    void report(benchmark::State& state, const std::string& what) const {
        state.counters[what + "_ms_165"] = median(small) * 1000;
        state.counters[what + "_ms_16500"] = median(middle) * 1000;
        state.counters[what + "_ms_330000"] = median(large) * 1000;
        state.counters["ratio"] = median(ratios);
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["limit"] = 1.3;
    }
};

// Starts the program once on each history, untimed: a process's first start loads what every later
// one finds loaded, and the folders' files come into the system's cache as a user's are.
void warmUp() {
    for (const MealHistory* h : kHistories)
        const Started started(*h);
}

void BM_DayMoveYearsOfRecords(benchmark::State& state) {
    pelmo::ui::ScriptedDialogs::install();
    ByHistory moves;
    for (auto _ : state) {
        for (const MealHistory* h : kHistories) {
            const Started started(*h);
            const std::vector<double> times = moveDays(started.window(), 20);
            if (!allDrawn(times)) state.SkipWithError("a move was not drawn");
            moves.of(*h).insert(moves.of(*h).end(), times.begin(), times.end());
        }
        moves.endIteration();
    }
    moves.report(state, "move");
}

void BM_StartUpYearsOfRecords(benchmark::State& state) {
    pelmo::ui::ScriptedDialogs::install();
    warmUp();
    ByHistory startups;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            for (const MealHistory* h : kHistories) {
                const Started started(*h);
                if (!started.program->mainWindow || !started.window().isVisible())
                    state.SkipWithError("no main window");
                startups.of(*h).push_back(started.startup);
            }
        }
        startups.endIteration();
    }
    startups.report(state, "startup");
}

// "T": the day's totals worked out again and the window repainted, on the newest day.
void BM_TotalsYearsOfRecords(benchmark::State& state) {
    pelmo::ui::ScriptedDialogs::install();
    warmUp();
    ByHistory totals;
    for (auto _ : state) {
        for (const MealHistory* h : kHistories) {
            const Started started(*h);
            PaintCounter painted;
            mealRows(started.window())->viewport()->installEventFilter(&painted);
            for (int press = 0; press < 10; ++press) {
                const int paintsBefore = painted.paints;
                const auto start = Clock::now();
                started.window().recomputeTotals();
                started.window().update();
                mealRows(started.window())->viewport()->update();
                QApplication::processEvents();
                const double took = seconds(start);
                if (painted.paints == paintsBefore) state.SkipWithError("the totals were not drawn");
                totals.of(*h).push_back(took);
            }
            mealRows(started.window())->viewport()->removeEventFilter(&painted);
        }
        totals.endIteration();
    }
    totals.report(state, "totals");
}

// What plain SQLite does for a day: the day's rows with every column, the sums by meal, the day's sums.
class PlainDay {
public:
    explicit PlainDay(const QString& file) {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        QString sums;
        for (const pelmo::NutrientInfo& n : pelmo::nutrientBlock())
            sums += QStringLiteral(", sum(%1)").arg(QString::fromLatin1(n.name));
        prepare(rows_,
                QStringLiteral("SELECT * FROM meals WHERE PerDayKey = ? ORDER BY Day, Meal, Time, Food"));
        prepare(byMeal_, QStringLiteral("SELECT Meal") + sums +
                             QStringLiteral(" FROM meals WHERE PerDayKey = ? GROUP BY Meal"));
        prepare(day_,
                QStringLiteral("SELECT count(*)") + sums + QStringLiteral(" FROM meals WHERE PerDayKey = ?"));
    }
    ~PlainDay() {
        for (sqlite3_stmt* st : {rows_, byMeal_, day_})
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    double run(int dayKey) {
        const auto start = Clock::now();
        double sum = 0;
        for (sqlite3_stmt* st : {rows_, byMeal_, day_}) {
            sqlite3_bind_int(st, 1, dayKey);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        sum += double(
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                              sqlite3_column_bytes(st, c))
                                .size());
                    else
                        sum += sqlite3_column_double(st, c);
                }
            }
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(sum);
        return seconds(start);
    }

private:
    void prepare(sqlite3_stmt*& st, const QString& sql) {
        sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt *rows_ = nullptr, *byMeal_ = nullptr, *day_ = nullptr;
};

void dayMoveVsSql(benchmark::State& state, View view, double limit) {
    pelmo::ui::ScriptedDialogs::install();
    std::vector<double> window, plain;
    for (auto _ : state) {
        const Started started(Years330000, view);
        PlainDay sql(mealHistoryFolder(Years330000) + QStringLiteral("/data/meals.adt"));
        for (int round = 0; round < 3; ++round) {
            std::vector<int> dayKeys;
            const std::vector<double> times = moveDays(started.window(), 20, &dayKeys);
            if (!allDrawn(times)) state.SkipWithError("a move was not drawn");
            window.insert(window.end(), times.begin(), times.end());
            for (int key : dayKeys)
                plain.push_back(sql.run(key));
        }
    }
    state.counters["move_ms"] = median(window) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(window) / median(plain);
    state.counters["limit"] = limit;
}

void BM_DayMoveVsSqlYearsOfRecords(benchmark::State& state) {
    dayMoveVsSql(state, View::TotalsAndCharts, 10);
}

void BM_DayMoveVsSqlDefaultView(benchmark::State& state) {
    dayMoveVsSql(state, View::Default, 5);
}

} // namespace

BENCHMARK(BM_DayMoveYearsOfRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartUpYearsOfRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TotalsYearsOfRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DayMoveVsSqlYearsOfRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DayMoveVsSqlDefaultView)->Unit(benchmark::kMillisecond)->Iterations(1);
