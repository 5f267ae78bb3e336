// The recipe totals of a recipe of 40 ingredients against plain SQLite doing the same work: one
// SELECT of the sums of the header's nutrient columns over the recipe's ingredients and one UPDATE
// of the header, reported as a ratio.
#include "datamodule/datamodule.h"
#include "datamodule/recipe_totals.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"
#include "bench/timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kIngredients = 40;

// A program folder with one recipe of kIngredients foods taken from the food table.
struct Recipe {
    pelmo::test::TestProgramFolder folder;
    std::unique_ptr<DataModule> module;
    int key = 0;
    QStringList columns; // the header's nutrient columns

    Recipe() {
        pelmo::ui::ScriptedDialogs::install();
        module = std::make_unique<DataModule>();
        DataModule& m = *module;
        m.Recipe.append();
        m.Recipe.setValue("Recipe_Name", "Bench");
        m.Recipe.post();
        key = m.Recipe.fieldByName("Key").asInteger();
        for (int c = m.Recipe.fieldByName("Grams_g").index(); c < m.Recipe.fieldCount(); ++c)
            columns << m.Recipe.field(c).name();

        const int first = m.canusda.fieldByName("Food_Group").index();
        m.canusda.first();
        {
            const pelmo::events::RecipeTotalsHold idle(m,
                                                       pelmo::events::RecipeTotalsHold::Release::ClearOnly);
            for (int i = 0; i < kIngredients; ++i) {
                m.RecipeDet.append();
                for (int c = first; c < m.canusda.fieldCount(); ++c)
                    if (m.RecipeDet.findField(m.canusda.field(c).name()))
                        m.RecipeDet.setValue(m.canusda.field(c).name(), m.canusda.field(c).value());
                m.RecipeDet.post();
                m.canusda.next();
                if (m.canusda.eof()) m.canusda.first();
            }
        }
    }
};

using namespace pelmo::bench;

// The same work in plain SQLite, statements prepared once: SELECT sum(Grams_g), ..., sum(Sucrose_g)
// FROM RecipeDet WHERE MasterKey = ?, then UPDATE Recipe SET Grams_g = ?, ... WHERE Key = ?.
class Plain {
public:
    Plain(const Recipe& recipe) {
        const QString data = recipe.folder.dataPath();
        sqlite3_open_v2((data + "/RecipeDet.adt").toUtf8().constData(), &details_, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_open_v2((data + "/Recipe.adt").toUtf8().constData(), &header_, SQLITE_OPEN_READWRITE,
                        nullptr);
        // Committed as the table layer commits: WAL, synced at checkpoints only.
        sqlite3_exec(header_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        QStringList sums, sets;
        for (const QString& column : recipe.columns) {
            sums << QStringLiteral("sum(\"%1\")").arg(column);
            sets << QStringLiteral("\"%1\" = ?").arg(column);
        }
        sqlite3_prepare_v2(
            details_,
            ("SELECT " + sums.join(',') + " FROM RecipeDet WHERE MasterKey = ?").toUtf8().constData(), -1,
            &select_, nullptr);
        sqlite3_bind_int(select_, 1, recipe.key);
        sqlite3_prepare_v2(header_,
                           ("UPDATE Recipe SET " + sets.join(',') + " WHERE Key = ?").toUtf8().constData(),
                           -1, &update_, nullptr);
        sqlite3_bind_int(update_, int(recipe.columns.size()) + 1, recipe.key);
    }
    ~Plain() {
        sqlite3_finalize(select_);
        sqlite3_finalize(update_);
        sqlite3_close(details_);
        sqlite3_close(header_);
    }
    double run() {
        const auto start = Clock::now();
        if (sqlite3_step(select_) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(select_); ++c) {
                if (sqlite3_column_type(select_, c) == SQLITE_NULL)
                    sqlite3_bind_null(update_, c + 1);
                else
                    sqlite3_bind_double(update_, c + 1, sqlite3_column_double(select_, c));
            }
        sqlite3_reset(select_);
        ok_ = sqlite3_step(update_) == SQLITE_DONE && ok_;
        sqlite3_reset(update_);
        return seconds(start);
    }
    bool ok() const { return ok_; }

private:
    sqlite3* details_ = nullptr;
    sqlite3* header_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    bool ok_ = true;
};

void BM_RecipeTotals40Ingredients(benchmark::State& state) {
    static Recipe recipe;
    DataModule& m = *recipe.module;
    Plain plain(recipe);
    double ours = 0, sql = 0;
    pelmo::events::refreshRecipeTotals(m); // warm: statements prepared, pages cached
    plain.run();
    for (auto _ : state) {
        const auto start = Clock::now();
        pelmo::events::refreshRecipeTotals(m);
        ours += seconds(start);
        state.PauseTiming();
        sql += plain.run();
        state.ResumeTiming();
    }
    m.Recipe.refresh();
    if (!plain.ok() || m.Recipe.fieldByName("Grams_g").isNull())
        state.SkipWithError("the header should hold the recipe's totals");
    state.counters["plain_ms"] = sql * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / sql;
    state.counters["limit"] = 3.0;
}

} // namespace

BENCHMARK(BM_RecipeTotals40Ingredients)->Unit(benchmark::kMillisecond)->Iterations(500);
