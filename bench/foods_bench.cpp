// The Food Database window over the whole food table: choosing a food group or a sort until the
// grid has painted its first screen, against plain SQLite running the same WHERE and ORDER BY,
// reported as a ratio. The plain side keeps its connection open, steps through every row of the
// result (what a grid needs to know its length) and reads every column of the rows of the first
// screen. "paints" counts the grid's paints per change: each change is drawn once.
#include "datamodule/datamodule.h"
#include "foods/food_database_window.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"

#include "bench/widget_bench_main.h"
#include "bench/timing.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr const char* Group = "vegetables and vegetable products";

// The program folder with the full food table, the data module and the window on screen.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<DataModule> module;
    std::unique_ptr<FoodDatabaseWindow> window;
    sqlite3* plain = nullptr;
    int screenRows = 0;

    // Counts the paints of the grid's rows, so that the run shows every change was drawn.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } painted;

    Setup() {
        pelmo::ui::ScriptedDialogs::install();
        pelmo::mkdata::buildDataFolder(dir.filePath("data"),
                                       {pelmo::mkdata::defaultReferenceFolder(), false});
        pelmo::ui::ProgramFolder::setPath(dir.path());
        module = std::make_unique<DataModule>();
        window = std::make_unique<FoodDatabaseWindow>(*module);
        FoodDbServices services;
        services.mainWindowVisible = [] { return true; };
        window->setServices(services);
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();
        const QTreeView* tree = window->foodView()->treeView();
        tree->viewport()->installEventFilter(&painted);
        screenRows = tree->viewport()->height() / std::max(1, tree->sizeHintForRow(0)) + 1;
        sqlite3_open_v2(dir.filePath("data/canusda.adt").toUtf8().constData(), &plain, SQLITE_OPEN_READONLY,
                        nullptr);
    }
    ~Setup() {
        sqlite3_close(plain);
        window.reset();
        module.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }

    // The same statement in plain SQLite; `group` binds the food group when it is not empty.
    double plainQuery(const QString& where, const QString& order, const QString& group) const {
        const auto start = Clock::now();
        const QByteArray sql = ("SELECT * FROM canusda " + where + " " + order).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(plain, sql.constData(), -1, &st, nullptr);
        const QByteArray value = group.toUtf8();
        if (!group.isEmpty())
            sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        double sum = 0;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (rows++ >= screenRows) continue;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += double(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                    sqlite3_column_bytes(st, c))
                                      .size());
                else
                    sum += sqlite3_column_double(st, c);
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(rows);
        return seconds(start);
    }

    // The window handles what the change queued, which repaints the grid's first screen.
    void showFirstScreen() const { QApplication::processEvents(); }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

// One choice the user makes, and the statement plain SQLite runs for it.
struct Change {
    std::function<void(FoodDatabaseWindow&)> apply;
    QString where, order, group;
};

void run(benchmark::State& state, const Change& to, const Change& back, double limit) {
    Setup& s = setup();
    double window = 0, plain = 0;
    const int paintsBefore = s.painted.paints;
    for (auto _ : state) {
        for (const Change* c : {&to, &back}) {
            const auto start = Clock::now();
            c->apply(*s.window);
            s.showFirstScreen();
            window += seconds(start);
            state.PauseTiming();
            plain += s.plainQuery(c->where, c->order, c->group);
            state.ResumeTiming();
        }
    }
    const double changes = 2.0 * double(state.iterations());
    state.counters["window_ms"] = window * 1000 / changes;
    state.counters["plain_ms"] = plain * 1000 / changes;
    state.counters["ratio"] = window / plain;
    state.counters["paints"] = double(s.painted.paints - paintsBefore) / changes;
    state.counters["limit"] = limit;
}

const QString Every = QStringLiteral("WHERE ((Food_Group IS NULL) OR (Food_Group IS NOT NULL))");
const QString ByFood = QStringLiteral("ORDER BY food ASC");

Change category(const QString& name) {
    const bool all = name == QLatin1String(pelmo::foods::AllCategories);
    return {[name](FoodDatabaseWindow& w) { w.categoryBox()->setCurrentText(name); },
            all ? Every : QStringLiteral("WHERE (Food_Group = ?)"), ByFood, all ? QString() : name};
}

Change sortBy(const db::Sort& sort, const QString& order) {
    return {[sort](FoodDatabaseWindow& w) { w.foodView()->setSort(sort); }, Every, order, {}};
}

void BM_Category(benchmark::State& state) {
    setup().window->refillCategories();
    run(state, category(Group), category(pelmo::foods::AllCategories), 1.0);
}

void BM_SortByCalories(benchmark::State& state) {
    run(state, sortBy({{"FoodDBViewCalories_kcal", true}}, "ORDER BY Calories_kcal DESC"), sortBy({}, ByFood),
        2.0);
}

void BM_SortByGroupThenCalories(benchmark::State& state) {
    run(state,
        sortBy({{"FoodDBViewFood_Group", false}, {"FoodDBViewCalories_kcal", true}},
               "ORDER BY Food_Group ASC, Calories_kcal DESC"),
        sortBy({}, ByFood), 2.0);
}

} // namespace

BENCHMARK(BM_Category)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortByCalories)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortByGroupThenCalories)->Unit(benchmark::kMillisecond)->Iterations(10);

