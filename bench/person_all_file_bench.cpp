// The person-all file of a person with 365 days of 20 foods and a year of weights. Saving it (the
// person's rows read by key and written as table images) against plain SQLite reading the same rows
// with every column; loading it as a new person (read, checked, every row inserted through the table
// layer and its events in one transaction) against plain SQLite inserting the same rows into copies
// of the same table files in one transaction.
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "people/person_all_file.h"
#include "people/person_ops.h"
#include "platform/db/query.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/mkdata/data_folder.h"

#include "bench/widget_bench_main.h"
#include "bench/against_plain.h"
#include "bench/timing.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

constexpr int Days = 365;
constexpr int FoodsPerDay = 20;
const QDate FirstDay(2023, 1, 1);

// What the person's rows are in the three tables that hold nearly all of them, each read by one
// statement with its key condition.
struct PlainTable {
    const char* file;
    const char* where; // :k is the person's key
};
const PlainTable PlainTables[] = {
    {"PersonDay", "PersonKey = :k"},
    {"meals", "PerDayKey in (select AutoIncKey from PersonDay where PersonKey = :k)"},
    {"Weights", "PersonKey = :k"},
    {"Person", "Key = :k"},
};

// One SQLite value of a row, kept apart from the clock.
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray bytes;
};
using Row = std::vector<Value>;

struct Setup {
    QTemporaryDir dir;
    pelmo::ui::ScriptedDialogs& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::unique_ptr<DataModule> data;
    memdata::MemTable dxMemAll{"dxMemAll"};
    QString file;
    qint64 ann = 0;

    Setup() {
        pelmo::mkdata::buildDataFolder(dir.filePath("data"), {pelmo::mkdata::defaultReferenceFolder(), true});
        pelmo::ui::ProgramFolder::setPath(dir.path());
        data = std::make_unique<DataModule>();
        DataModule& m = *data;
        m.PersonDB.append();
        m.PersonDB.setValue("Person", "Ann");
        m.PersonDB.post();
        ann = m.PersonDB.value("Key").toLongLong();
        // A year of days, each with twenty foods of the food table as they stand, and a weight.
        db::Query& foods = m.canusda;
        const int firstFoodColumn = foods.fieldByName("Food_Group").index();
        const char* meals[] = {"1 Breakfast", "2 Lunch", "3 Dinner", "4 Snack"};
        foods.first();
        {
            const db::ControlsGuard days(m.PersonDay), rows(m.Meals), weights(m.Weights);
            for (int d = 0; d < Days; ++d) {
                const QDate day = FirstDay.addDays(d);
                m.PersonDay.append();
                m.PersonDay.setValue("Day", day);
                m.PersonDay.setValue("Person", "Ann");
                m.PersonDay.post();
                const QVariant dayKey = m.PersonDay.value("AutoIncKey");
                for (int f = 0; f < FoodsPerDay; ++f) {
                    m.Meals.append();
                    for (int c = firstFoodColumn; c < foods.fieldCount(); ++c)
                        m.Meals.setValue(foods.field(c).name(), foods.field(c).value());
                    m.Meals.setValue("PerDayKey", dayKey);
                    m.Meals.setValue("Day", day);
                    m.Meals.setValue("Person", "Ann");
                    m.Meals.setValue("Meal", QString::fromLatin1(meals[f % 4]));
                    m.Meals.setValue("Time", QDateTime(day, QTime(6 + f % 4 * 4, f), Qt::UTC));
                    m.Meals.post();
                    foods.next();
                    if (foods.eof()) foods.first();
                }
                m.Weights.append();
                m.Weights.setValue("Date", day);
                m.Weights.setValue("Person", "Ann");
                m.Weights.setValue("ActualWeight", 160.0 - d * 0.02);
                m.Weights.setValue("GoalWeight", 150.0);
                m.Weights.post();
            }
        }
        file = dir.filePath("ann.p09");
        save();
    }
    ~Setup() {
        dxMemAll.close();
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }
    void save() {
        data->PersonDB.locate("Person", "Ann");
        dialogs.answerYes();
        dialogs.answerSaveFile(pelmo::ui::FileChoice{file, 1});
        if (QFile::exists(file)) dialogs.answerYes(); // the last run's file is replaced
        pelmo::people::savePersonAllFile(*data, false);
        dialogs.clearLog();
    }
    // Ann again, under the stamped name; she goes again outside the timing.
    void load() {
        dialogs.answerOpenFile(pelmo::ui::FileChoice{file, 1});
        dialogs.answerYes();
        dialogs.answerYes(); // the file is larger than 2,000,000 bytes
        pelmo::people::loadPersonAllFile(*data, dxMemAll);
        dialogs.clearLog();
    }
    void dropCopy() {
        if (data->PersonDB.value("Key").toLongLong() != ann) pelmo::people::deletePersonRows(*data);
        data->PersonDB.locate("Person", "Ann");
    }
    int mealsOfCurrentPerson() {
        db::Query count(data->connection, "Check");
        count.setSql({"select count(*) as n from meals where PerDayKey in (select AutoIncKey from PersonDay "
                      "where PersonKey = :k)"});
        count.setParam("k", data->PersonDB.value("Key"));
        count.open();
        return count.value("n").toInt();
    }
    QString tableFile(const char* name) const { return dir.filePath(QStringLiteral("data/%1.adt").arg(name)); }

    // Ann's rows of one table, every column, as plain SQLite reads them.
    static void readRows(sqlite3* db, const PlainTable& t, qint64 key, std::vector<Row>* rows, double* sum) {
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" WHERE %2").arg(t.file, t.where).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":k"), key);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row(size_t(sqlite3_column_count(st)));
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                Value& v = row[size_t(c)];
                v.type = sqlite3_column_type(st, c);
                if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(st, c);
                else if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(st, c);
                else if (v.type != SQLITE_NULL)
                    v.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
                if (sum) *sum += v.real + double(v.integer) + double(v.bytes.size());
            }
            if (rows) rows->push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    static sqlite3* openForWriting(const QString& path) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        return db;
    }

    // The same rows read by plain SQLite: every column of Ann's days, meal rows, weights and person.
    double plainSelect() {
        const auto start = Clock::now();
        double sum = 0;
        for (const PlainTable& t : PlainTables) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(tableFile(t.file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            if (QLatin1String(t.file) == QLatin1String("meals")) {
                const QByteArray attach = ("ATTACH '" + tableFile("PersonDay") + "' AS PersonDay").toUtf8();
                sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
            }
            readRows(db, t, ann, nullptr, &sum);
            sqlite3_close(db);
        }
        benchmark::DoNotOptimize(sum);
        return seconds(start);
    }

    // The same rows inserted by plain SQLite into copies of the three table files, in one
    // transaction each, the auto-increment keys left to the table.
    double plainInsert() {
        struct Copy {
            QString path;
            QByteArray insert;
            std::vector<Row> rows;
            std::vector<int> columns; // of the rows, the auto-increment key left out
        };
        std::vector<Copy> copies;
        for (const PlainTable& t : PlainTables) {
            Copy copy;
            copy.path = dir.filePath(QStringLiteral("plain_%1.adt").arg(t.file));
            QFile::remove(copy.path);
            QFile::remove(copy.path + "-wal");
            QFile::remove(copy.path + "-shm");
            QFile::copy(tableFile(t.file), copy.path);
            sqlite3* db = nullptr;
            sqlite3_open_v2(tableFile(t.file).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            if (QLatin1String(t.file) == QLatin1String("meals")) {
                const QByteArray attach = ("ATTACH '" + tableFile("PersonDay") + "' AS PersonDay").toUtf8();
                sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
            }
            readRows(db, t, ann, &copy.rows, nullptr);
            // Column names, the auto-increment key left out.
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t.file).toUtf8().constData(), -1,
                               &st, nullptr);
            QStringList names, marks;
            const QStringList keys = {"AutoIncKey", "Key_Autoinc", "AutoInc", "Key"};
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
                if (keys.contains(name, Qt::CaseInsensitive)) continue;
                names << '"' + name + '"';
                marks << "?";
                copy.columns.push_back(c);
            }
            sqlite3_finalize(st);
            sqlite3_close(db);
            copy.insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                              .arg(t.file, names.join(','), marks.join(','))
                              .toUtf8();
            copies.push_back(std::move(copy));
        }

        const auto start = Clock::now();
        for (const Copy& copy : copies) {
            sqlite3* db = openForWriting(copy.path);
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, copy.insert.constData(), -1, &st, nullptr);
            for (const Row& row : copy.rows) {
                for (size_t i = 0; i < copy.columns.size(); ++i) {
                    const Value& v = row[size_t(copy.columns[i])];
                    const int column = int(i) + 1;
                    if (v.type == SQLITE_INTEGER) sqlite3_bind_int64(st, column, v.integer);
                    else if (v.type == SQLITE_FLOAT) sqlite3_bind_double(st, column, v.real);
                    else if (v.type == SQLITE_TEXT)
                        sqlite3_bind_text(st, column, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                    else if (v.type == SQLITE_BLOB)
                        sqlite3_bind_blob(st, column, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
                    else sqlite3_bind_null(st, column);
                }
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        return seconds(start);
    }
};

Setup& setup() {
    return sharedSetup<Setup>();
}

void BM_SavePersonAllFileYear(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 3.0, [&] { s.save(); }, [&] { return s.plainSelect(); });
    state.counters["file_MB"] = double(QFile(s.file).size()) / 1e6;
}

void BM_LoadPersonAllFileYear(benchmark::State& state) {
    Setup& s = setup();
    timeAgainstPlain(state, 3.0, [&] { s.load(); }, [&] {
        if (s.mealsOfCurrentPerson() != Days * FoodsPerDay) state.SkipWithError("the file was not loaded whole");
        s.dropCopy();
        return s.plainInsert();
    });
}

} // namespace

BENCHMARK(BM_SavePersonAllFileYear)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPersonAllFileYear)->Unit(benchmark::kMillisecond)->Iterations(3);

