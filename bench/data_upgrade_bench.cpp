// The data upgrade's runs by description, on the shipped food table, offscreen, logged into a
// shown memo as the window logs them: the favorites run over 5,000 favorites of five people, and
// the meal-day run over 20,000 meal rows (a year and more of days), each logging only failures,
// against plain SQLite doing the same work on copies of the same table files: for each row one
// indexed lookup of its food on (Source, lower(Food)) and one UPDATE by key of its source, food
// code, food group and nutrients, in one transaction. Then the meal-day run with its log on, a line
// for every row (the window's default), against the same run logging only failures. Reported as
// ratios.
#include "datamodule/datamodule.h"
#include "datamodule/food_sources.h"
#include "maintenance/data_upgrade.h"
#include "maintenance/data_upgrade_window.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"

#include "bench/widget_bench_main.h"
#include "bench/against_plain.h"
#include "bench/timing.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

// The favorites are spread over the people by i % People, so each person gets 1,000 of them.
constexpr int Rows = 5000;
constexpr int People = 5;
// A new day starts every MealsPerDay rows, so 20,000 rows make 500 days of 40 rows each.
constexpr int MealRows = 20000;
constexpr int MealsPerDay = 40;

// The data folder, data module and rows that both sides of each benchmark work on. The shared
// nutrient list fixes the column order of the plain side's statements.
struct Setup {
    QTemporaryDir dir;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<DataModule> data;
    QStringList nutrients; // the columns copied, from Protein_g to the last

    Setup() {
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), false});
        // This is set before the data module is made.
        pelmo::ui::ProgramFolder::setPath(dir.path());
        data = std::make_unique<DataModule>();
        for (int p = 0; p < People; ++p) {
            data->PersonDB.append();
            data->PersonDB.setValue("Person", QStringLiteral("Person %1").arg(p));
            data->PersonDB.post();
        }
        // Each person's favorites: foods of the table at their own weight, as copied from an older
        // release, every nutrient column as the food has it.
        db::Table& favs = data->Favorites;
        db::Query& foods = data->canusda;
        // Protein_g and every column after it in the food table's field order become the nutrient
        // list.
        const int first = foods.fieldByName("Protein_g").index();
        for (int c = first; c < foods.fieldCount(); ++c)
            nutrients << foods.field(c).name();
        {
            const db::ControlsGuard still(favs);
            foods.first();
            // The foods are taken in turn and start again from the first at the end of the table.
            // A table shorter than Rows repeats foods.
            for (int i = 0; i < Rows; ++i) {
                favs.append();
                // Every field the favorite shares by name with the food is copied, except Key.
                for (const db::FieldDef& def : foods.fieldDefs())
                    if (def.name != "Key" && favs.findField(def.name))
                        favs.fieldByName(def.name).setValue(foods.fieldByName(def.name).value());
                favs.setValue("Person", QStringLiteral("Person %1").arg(i % People));
                // Every row gets the same source name. The plain side turns it into the food
                // table's Source through pelmo::foodRelease.
                favs.setValue("Source", "usda sr18");
                // At half the food's weight, the plain side's ratio comes to 0.5. A food with 10 g
                // of protein then updates to 5 g.
                favs.setValue("Grams_g", foods.value("Grams_g").toDouble() / 2);
                favs.post();
                foods.next();
                if (foods.eof()) foods.first();
            }
        }
        // Person 0's days, each of MealsPerDay foods of the table in turn.
        data->PersonDB.locate("Person", "Person 0");
        {
            const db::ControlsGuard days(data->PersonDay);
            const db::ControlsGuard meals(data->Meals);
            foods.first();
            for (int i = 0; i < MealRows; ++i) {
                // i = 0 to 39 fall on the first day and i = 40 opens the second.
                if (i % MealsPerDay == 0) {
                    data->PersonDay.append();
                    data->PersonDay.setValue("Day", QDate(2020, 1, 1).addDays(i / MealsPerDay));
                    data->PersonDay.setValue("Person", "Person 0");
                    data->PersonDay.post();
                    // Meals is ranged to the day just posted, by its AutoIncKey, before that day's
                    // rows are appended.
                    data->Meals.setRange({data->PersonDay.value("AutoIncKey")});
                }
                db::Table& meals = data->Meals;
                meals.append();
                for (const db::FieldDef& def : foods.fieldDefs())
                    if (def.name != "Key" && meals.findField(def.name))
                        meals.fieldByName(def.name).setValue(foods.fieldByName(def.name).value());
                meals.setValue("Meal", "Lunch");
                // Each day's rows are 12:00 plus i % MealsPerDay seconds, so the 40 times of a day
                // all differ.
                meals.setValue("Time", QDateTime(data->PersonDay.value("Day").toDate(), QTime(12, 0).addSecs(i % MealsPerDay)));
                meals.setValue("Source", "usda sr18");
                meals.setValue("Grams_g", foods.value("Grams_g").toDouble() / 2);
                meals.post();
                foods.next();
                if (foods.eof()) foods.first();
            }
        }
        // The dialogs' log is emptied, so runs do not start with what the setup left in it.
        dialogs.clearLog();
    }
    // The data module goes before the program folder is cleared.
    ~Setup() {
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }

    // Times one run of the upgrade into a shown memo and returns seconds. `logged` turns on a line
    // for every row. The run throws when the updated count is not `expected`, or when a logged run
    // left fewer memo lines than rows.
    double ours(pelmo::maintenance::UpgradeRun run, int expected, bool logged = false) {
        QPlainTextEdit memo;
        memo.setLineWrapMode(QPlainTextEdit::NoWrap);
        memo.resize(900, 400);
        memo.show();
        // The memo is shown and its events handled before the clock starts, so its first showing
        // is not timed.
        QApplication::processEvents();
        pelmo::maintenance::UpgradeRunView view(memo);
        pelmo::maintenance::DataUpgrade upgrade(
            *data, [&view](const QString& line) { view.log(line); },
            [&view] {
                view.poll();
                return false;
            },
            [](const QString&) {});
        // The timing covers the run, the view's flush and the events that follow, so drawing the
        // log is counted.
        const auto start = Clock::now();
        const auto counts = upgrade.run(run, {false, !logged});
        view.flush();
        QApplication::processEvents();
        const double took = seconds(start);
        if (counts.updated != expected) throw std::runtime_error("every row should have been updated");
        if (logged && memo.blockCount() < expected) throw std::runtime_error("every row should have been logged");
        return took;
    }

    // The same work by plain SQLite on copies of the two table files: the rows of `table`, read in
    // the order of `order`, each updated by its key column `key`.
    double plain(const QString& table, const QString& key, const QString& order, int expected) {
        // Fresh copies on each call give every plain run the same untouched rows. The old copy is
        // removed first because QFile::copy does not overwrite an existing file.
        const QString foods = dir.filePath("plain-canusda.adt");
        const QString favorites = dir.filePath("plain-" + table + ".adt");
        for (const auto& [from, to] : {std::pair{dir.filePath("data/canusda.adt"), foods},
                                       std::pair{dir.filePath("data/" + table + ".adt"), favorites}}) {
            QFile::remove(to);
            QFile::copy(from, to);
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(favorites.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The journal and sync settings are applied before the clock starts.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("ATTACH '" + foods + "' AS f").toUtf8().constData(), nullptr, nullptr, nullptr);
        // The index on the attached food copy is built here, before the clock starts at the BEGIN
        // below, so its cost is not timed.
        sqlite3_exec(db, "CREATE INDEX f.SOURCE_LOWER_FOOD ON canusda(Source, lower(Food))", nullptr, nullptr,
                     nullptr);
        QStringList columns, sets;
        for (const QString& n : nutrients) {
            columns << '"' + n + '"';
            sets << '"' + n + "\" = ?";
        }
        // The lookup's first four columns are fixed and the nutrients follow. Nutrient c is lookup
        // column 4 + c and update parameter 4 + c, and the key is parameter 4 + count. With 30
        // nutrients the key would be parameter 34.
        const QByteArray lookupSql = ("SELECT Source, Food_Code, Food_Group, Grams_g, " + columns.join(',') +
                                      " FROM f.canusda WHERE Source = ? AND lower(Food) = ? LIMIT 1")
                                         .toUtf8();
        const QByteArray updateSql = ("UPDATE main." + table + " SET Source = ?, Food_Code = ?, Food_Group = ?, " +
                                      sets.join(',') + " WHERE " + key + " = ?")
                                         .toUtf8();
        const QByteArray rowsSql =
            ("SELECT " + key + ", Source, Food, Grams_g FROM main." + table + " ORDER BY " + order).toUtf8();
        const int fixed = 4;
        const int count = int(nutrients.size());
        // The index is -1 when there is no Glycemic_Index column, and then every nutrient is
        // scaled.
        const int glycemicIndex = int(nutrients.indexOf("Glycemic_Index"));

        const auto start = Clock::now();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *rows = nullptr, *lookup = nullptr, *update = nullptr;
        sqlite3_prepare_v2(db, rowsSql.constData(), -1, &rows, nullptr);
        sqlite3_prepare_v2(db, lookupSql.constData(), -1, &lookup, nullptr);
        sqlite3_prepare_v2(db, updateSql.constData(), -1, &update, nullptr);
        int updated = 0;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const QString source = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)));
            // Each row's source and lowered description are the lookup's two keys.
            const QByteArray release = pelmo::foodRelease(source).toUtf8();
            const QByteArray food = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)))
                                        .toLower()
                                        .toUtf8();
            // SQLITE_STATIC is enough because both buffers outlive this iteration's lookup step
            // and its reset.
            sqlite3_bind_text(lookup, 1, release.constData(), int(release.size()), SQLITE_STATIC);
            sqlite3_bind_text(lookup, 2, food.constData(), int(food.size()), SQLITE_STATIC);
            if (sqlite3_step(lookup) == SQLITE_ROW) {
                // The row's grams over the food's grams scale the nutrients, 0.5 with the setup's
                // rows.
                const double ratio = sqlite3_column_double(rows, 3) / sqlite3_column_double(lookup, 3);
                // Source, Food_Code and Food_Group are bound as the lookup's own values, keeping
                // their types.
                for (int c = 0; c < 3; ++c)
                    sqlite3_bind_value(update, c + 1, sqlite3_column_value(lookup, c));
                for (int c = 0; c < count; ++c) {
                    // A nutrient the food lacks stays NULL in the row.
                    if (sqlite3_column_type(lookup, fixed + c) == SQLITE_NULL)
                        sqlite3_bind_null(update, 4 + c);
                    else {
                        const double value = sqlite3_column_double(lookup, fixed + c);
                        // The glycemic index is copied as it is, because it does not grow with
                        // weight.
                        sqlite3_bind_double(update, 4 + c, c == glycemicIndex ? value : value * ratio);
                    }
                }
                sqlite3_bind_int64(update, 4 + count, sqlite3_column_int64(rows, 0));
                // Only a finished UPDATE is counted. A row whose food is not found is left alone
                // and makes the count fall short.
                if (sqlite3_step(update) == SQLITE_DONE) ++updated;
                // Resetting the update lets the next row bind new values.
                sqlite3_reset(update);
            }
            sqlite3_reset(lookup);
        }
        sqlite3_finalize(rows);
        sqlite3_finalize(lookup);
        sqlite3_finalize(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The clock stops after COMMIT, so closing the database is not timed.
        const double took = seconds(start);
        sqlite3_close(db);
        if (updated != expected) throw std::runtime_error("plain: every row should have been updated");
        return took;
    }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

void BM_UpgradeFavoritesByDescription5000(benchmark::State& state) {
    Setup& s = setup();
    const auto run = pelmo::maintenance::UpgradeRun::FavoritesByDescription;
    // Favorites are read by person and description and updated by Key.
    const auto plainRun = [&s] { return s.plain("favorites", "Key", "Person, Food", Rows); };
    // The warm runs also check the counts before anything is timed.
    s.ours(run, Rows); // warm: pages cached
    plainRun();
    timeAgainstPlain(state, 3.0, [&] { return s.ours(run, Rows); }, plainRun);
}

void BM_UpgradeMealDaysByDescription20000(benchmark::State& state) {
    Setup& s = setup();
    const auto run = pelmo::maintenance::UpgradeRun::MealDaysByDescription;
    const auto plainRun = [&s] {
        // Meals are read in day order and updated by Key_Autoinc.
        return s.plain("meals", "Key_Autoinc", "PerDayKey, Day, Meal, Time, Food", MealRows);
    };
    s.ours(run, MealRows); // warm: pages cached
    plainRun();
    timeAgainstPlain(state, 3.0, [&] { return s.ours(run, MealRows); }, plainRun);
}

// Both sides are the upgrade here: logged on every row first, quiet second.
void BM_UpgradeMealDaysLoggedAgainstQuiet20000(benchmark::State& state) {
    Setup& s = setup();
    const auto run = pelmo::maintenance::UpgradeRun::MealDaysByDescription;
    s.ours(run, MealRows, true); // warm
    // The quiet run takes the plain side's place.
    timeAgainstPlain(state, 2.0, [&] { return s.ours(run, MealRows, true); }, [&] { return s.ours(run, MealRows); });
}

} // namespace

// Each benchmark runs three iterations.
BENCHMARK(BM_UpgradeFavoritesByDescription5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeMealDaysByDescription20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UpgradeMealDaysLoggedAgainstQuiet20000)->Unit(benchmark::kMillisecond)->Iterations(3);
