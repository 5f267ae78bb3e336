// The favorites file over 2,000 favorites of one person. Loading the file into another person
// (read, checked, every row inserted through the table layer in one transaction) against plain
// SQLite inserting the same rows into a copy of the same table file in one transaction; saving
// them (read from the table file straight into a table image) against a plain SELECT of the rows
// that reads every column.
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "foods/favorites_file.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"

#include "bench/widget_bench_main.h"
#include "bench/against_plain.h"
#include "bench/plain_rows.h"
#include "bench/timing.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr int Rows = 2000;

struct Setup {
    QTemporaryDir dir;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<DataModule> data;
    memdata::MemTable buffer{"dxMemFav"};
    QString file;

    Setup() {
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), true});
        pelmo::ui::ProgramFolder::setPath(dir.path());
        data = std::make_unique<DataModule>();
        for (const char* name : {"Ann", "Bob"}) {
            data->PersonDB.append();
            data->PersonDB.setValue("Person", name);
            data->PersonDB.post();
        }
        // Ann's favorites: the foods of the table over and over, every column as the food has it.
        data->PersonDB.locate("Person", "Ann");
        db::Table& favs = data->Favorites;
        db::Query& foods = data->canusda;
        {
            const db::ControlsGuard still(favs);
            foods.first();
            for (int i = 0; i < Rows; ++i) {
                favs.append();
                for (const db::FieldDef& def : foods.fieldDefs())
                    if (def.name != "Key" && favs.findField(def.name))
                        favs.fieldByName(def.name).setValue(foods.fieldByName(def.name).value());
                favs.setValue("Food", foods.value("Food").toString() + QString::number(i));
                favs.post();
                foods.next();
                if (foods.eof()) foods.first();
            }
        }
        favs.setRange({"Ann"});
        file = dir.filePath("ann.bin");
        save();
        buffer.copyStructure(favs);
        buffer.loadImageFile(file);
    }
    ~Setup() {
        buffer.close();
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }
    void save() {
        dialogs.answerSaveFile(pelmo::ui::FileChoice{file, 1});
        if (QFile::exists(file)) dialogs.answerYes(); // the last run's file is replaced
        bool failed = false;
        pelmo::foods::saveFavoritesFile(*data, "Ann", failed);
        dialogs.clearLog();
    }
    // Into Bob, whom the Favorites window shows: its range is the chosen person's.
    void load() {
        data->Favorites.setRange({"Bob"});
        dialogs.answerOpenFile(pelmo::ui::FileChoice{file, 1});
        dialogs.answerYes();
        pelmo::foods::loadFavoritesFile(*data, buffer, "Bob");
        dialogs.clearLog();
        data->Favorites.setRange({"Ann"});
    }
    // Bob's favorites go again, outside the timing.
    void dropBob() {
        db::Table& favs = data->Favorites;
        const db::ControlsGuard still(favs);
        favs.setRange({"Bob"});
        while (!favs.isEmpty()) {
            favs.first();
            favs.remove();
        }
        favs.setRange({"Ann"});
    }
    QString tableFile() const { return dir.filePath("data/favorites.adt"); }

    // The same rows inserted by plain SQLite into a copy of the favorites table file.
    double plainInsert() {
        const QString copy = dir.filePath("plain.adt");
        QFile::remove(copy);
        QFile::copy(tableFile(), copy);
        const PlainRows rows("favorites", data->Favorites, buffer, "Person", "Bob");
        const auto start = Clock::now();
        rows.insertInto(copy);
        return seconds(start);
    }

    // Ann's rows selected in person and food order, every column read.
    double plainSelect() {
        const auto start = Clock::now();
        sqlite3* db = nullptr;
        sqlite3_open_v2(tableFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM \"favorites\" WHERE Person = 'Ann' ORDER BY Person, Food", -1, &st,
                           nullptr);
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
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
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
        return seconds(start);
    }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

void BM_LoadFavoritesFile2000(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 3.0, [&] { s.load(); }, [&] {
        s.dropBob();
        s.buffer.copyStructure(s.data->Favorites);
        s.buffer.loadImageFile(s.file);
        return s.plainInsert();
    });
}

void BM_SaveFavoritesFile2000(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 2.0, [&] { s.save(); }, [&] { return s.plainSelect(); });
}

} // namespace

BENCHMARK(BM_LoadFavoritesFile2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveFavoritesFile2000)->Unit(benchmark::kMillisecond)->Iterations(5);

