// The data upgrade's favorites run by description over 5,000 favorites of five people, on the
// shipped food table, offscreen and logging only failures, against plain SQLite doing the same work
// on copies of the same two table files: for each favorite one indexed lookup of its food on
// (Source, lower(Food)) and one UPDATE by key of its source, food code, food group and nutrients,
// in one transaction. Reported as a ratio.
#include "datamodule/datamodule.h"
#include "datamodule/food_sources.h"
#include "maintenance/data_upgrade.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"

#include "bench/widget_bench_main.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

constexpr int Rows = 5000;
constexpr int People = 5;

struct Setup {
    QTemporaryDir dir;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<TDataModule2> data;
    QStringList nutrients; // the columns copied, from Protein_g to the last

    Setup() {
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), false});
        pelmo::ui::ProgramFolder::setPath(dir.path());
        data = std::make_unique<TDataModule2>();
        for (int p = 0; p < People; ++p) {
            data->PersonDB.append();
            data->PersonDB.setValue("Person", QStringLiteral("Person %1").arg(p));
            data->PersonDB.post();
        }
        // Each person's favorites: foods of the table at their own weight, as copied from an older
        // release, every nutrient column as the food has it.
        db::Table& favs = data->Favorites;
        db::Query& foods = data->canusda;
        const int first = foods.fieldByName("Protein_g").index();
        for (int c = first; c < foods.fieldCount(); ++c)
            nutrients << foods.field(c).name();
        {
            const db::ControlsGuard still(favs);
            foods.first();
            for (int i = 0; i < Rows; ++i) {
                favs.append();
                for (const db::FieldDef& def : foods.fieldDefs())
                    if (def.name != "Key" && favs.findField(def.name))
                        favs.fieldByName(def.name).setValue(foods.fieldByName(def.name).value());
                favs.setValue("Person", QStringLiteral("Person %1").arg(i % People));
                favs.setValue("Source", "usda sr18");
                favs.setValue("Grams_g", foods.value("Grams_g").toDouble() / 2);
                favs.post();
                foods.next();
                if (foods.eof()) foods.first();
            }
        }
        dialogs.clearLog();
    }
    ~Setup() {
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }

    double ours() {
        QStringList log;
        pelmo::maintenance::DataUpgrade upgrade(
            *data, [&log](const QString& line) { log << line; },
            [] {
                QApplication::processEvents();
                return false;
            },
            [](const QString&) {});
        const auto start = Clock::now();
        const auto counts = upgrade.run(pelmo::maintenance::UpgradeRun::FavoritesByDescription, {false, true});
        const double took = seconds(start);
        if (counts.updated != Rows) throw std::runtime_error("every favorite should have been updated");
        return took;
    }

    // The same work by plain SQLite on copies of the two table files.
    double plain() {
        const QString foods = dir.filePath("plain-canusda.adt");
        const QString favorites = dir.filePath("plain-favorites.adt");
        for (const auto& [from, to] : {std::pair{dir.filePath("data/canusda.adt"), foods},
                                       std::pair{dir.filePath("data/favorites.adt"), favorites}}) {
            QFile::remove(to);
            QFile::copy(from, to);
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(favorites.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("ATTACH '" + foods + "' AS f").toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE INDEX f.SOURCE_LOWER_FOOD ON canusda(Source, lower(Food))", nullptr, nullptr,
                     nullptr);
        QStringList columns, sets;
        for (const QString& n : nutrients) {
            columns << '"' + n + '"';
            sets << '"' + n + "\" = ?";
        }
        const QByteArray lookupSql = ("SELECT Source, Food_Code, Food_Group, Grams_g, " + columns.join(',') +
                                      " FROM f.canusda WHERE Source = ? AND lower(Food) = ? LIMIT 1")
                                         .toUtf8();
        const QByteArray updateSql =
            ("UPDATE main.favorites SET Source = ?, Food_Code = ?, Food_Group = ?, " + sets.join(',') +
             " WHERE Key = ?")
                .toUtf8();
        const int fixed = 4;
        const int count = int(nutrients.size());
        const int glycemicIndex = int(nutrients.indexOf("Glycemic_Index"));

        const auto start = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *rows = nullptr, *lookup = nullptr, *update = nullptr;
        sqlite3_prepare_v2(db, "SELECT Key, Source, Food, Grams_g FROM main.favorites ORDER BY Person, Food", -1,
                           &rows, nullptr);
        sqlite3_prepare_v2(db, lookupSql.constData(), -1, &lookup, nullptr);
        sqlite3_prepare_v2(db, updateSql.constData(), -1, &update, nullptr);
        int updated = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const QString source = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
            const QByteArray release = pelmo::foodRelease(source).toUtf8();
            const QByteArray food = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)))
                                        .toLower()
                                        .toUtf8();
            sqlite3_bind_text(lookup, 1, release.constData(), int(release.size()), SQLITE_STATIC);
            sqlite3_bind_text(lookup, 2, food.constData(), int(food.size()), SQLITE_STATIC);
            if (sqlite3_step(lookup) == SQLITE_ROW) {
                const double ratio = sqlite3_column_double(rows, 3) / sqlite3_column_double(lookup, 3);
                for (int c = 0; c < 3; ++c)
                    sqlite3_bind_value(update, c + 1, sqlite3_column_value(lookup, c));
                for (int c = 0; c < count; ++c) {
                    if (sqlite3_column_type(lookup, fixed + c) == SQLITE_NULL)
                        sqlite3_bind_null(update, 4 + c);
                    else {
                        const double value = sqlite3_column_double(lookup, fixed + c);
                        sqlite3_bind_double(update, 4 + c, c == glycemicIndex ? value : value * ratio);
                    }
                }
                sqlite3_bind_int64(update, 4 + count, sqlite3_column_int64(rows, 0));
                if (sqlite3_step(update) == SQLITE_DONE) ++updated;
                sqlite3_reset(update);
            }
            sqlite3_reset(lookup);
        }
        sqlite3_finalize(rows);
        sqlite3_finalize(lookup);
        sqlite3_finalize(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        const double took = seconds(start);
        sqlite3_close(db);
        if (updated != Rows) throw std::runtime_error("plain: every favorite should have been updated");
        return took;
    }
};

std::unique_ptr<Setup> theSetup;
Setup& setup() {
    if (!theSetup) {
        theSetup = std::make_unique<Setup>();
        atBenchmarksEnd([] { theSetup.reset(); });
    }
    return *theSetup;
}

void BM_UpgradeFavoritesByDescription5000(benchmark::State& state) {
    Setup& s = setup();
    double ours = 0, plain = 0;
    s.ours(); // warm: pages cached
    s.plain();
    for (auto _ : state) {
        ours += s.ours();
        state.PauseTiming();
        plain += s.plain();
        state.ResumeTiming();
    }
    state.counters["plain_ms"] = plain * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / plain;
    state.counters["limit"] = 3.0;
}

} // namespace

BENCHMARK(BM_UpgradeFavoritesByDescription5000)->Unit(benchmark::kMillisecond)->Iterations(3);
