// Search and Replace over 100,000 meal rows (ten people, 667 days each, 15 foods a day out of a
// menu of 300 foods), against plain SQLite doing the same work:
// - choosing the meal table and picking one food (about 330 rows) in the window, against the
//   SELECT of the distinct food names and the SELECT of the matching rows, every column read;
// - replacing 1,000 of those rows keeping their gram weight, with the meal refresh at the end,
//   against a loop of one UPDATE of the same columns per row in one transaction.
// Each ratio comes from the medians of rounds of both sides taken in turns. The folder is built
// once through the table layer and kept beside the benchmarks.
#include "datamodule/datamodule.h"
#include "maintenance/search_replace.h"
#include "maintenance/search_replace_commands.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "bench/widget_bench_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

constexpr int kPeople = 10, kDays = 667, kFoodsPerDay = 15, kMenu = 300, kReplaced = 1000;
constexpr const char* kLayout = "search-replace 1";

QString programFolder() { return QStringLiteral(PELMO_BENCH_DATA "/search-replace-100000"); }

void buildFolder() {
    const QString program = programFolder();
    QDir(program).removeRecursively();
    QDir().mkpath(program + QStringLiteral("/data"));
    const QDir shipped(QStringLiteral(PELMO_SHIPPED_DATA));
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), program + QStringLiteral("/data/") + name);

    db::Connection connection(program + QStringLiteral("/data"));
    connection.connect();
    auto open = [&](const char* table) {
        auto t = std::make_unique<db::Table>(connection);
        t->setTableName(QString::fromLatin1(table));
        t->open();
        return t;
    };
    auto foods = open("canusda");
    auto meals = open("meals");
    std::vector<std::pair<int, int>> copied;
    for (int c = foods->fieldByName("Food_Group").index(); c < foods->fieldCount(); ++c)
        copied.emplace_back(c, meals->fieldByName(foods->field(c).name()).index());
    std::vector<std::vector<QVariant>> menu;
    for (foods->first(); !foods->eof() && menu.size() < kMenu; foods->next()) {
        std::vector<QVariant> row;
        for (const auto& [from, to] : copied)
            row.push_back(foods->field(from).value());
        menu.push_back(std::move(row));
    }
    foods->close();

    auto people = open("Person");
    auto days = open("PersonDay");
    const db::ControlsGuard batchPeople(*people), batchDays(*days), batchMeals(*meals);
    const QDate lastDay(2024, 12, 31);
    size_t food = 0;
    for (int p = 0; p < kPeople; ++p) {
        const QString person = QStringLiteral("Person %1").arg(p + 1);
        people->append();
        people->setValue("Person", person);
        people->post();
        const int personKey = people->fieldByName("Key").asInteger();
        for (int d = kDays - 1; d >= 0; --d) {
            const QDate day = lastDay.addDays(-d);
            days->append();
            days->setValue("PersonKey", personKey);
            days->setValue("Day", day);
            days->setValue("Person", person);
            days->post();
            const int dayKey = days->fieldByName("AutoIncKey").asInteger();
            for (int i = 0; i < kFoodsPerDay; ++i) {
                meals->append();
                meals->setValue("PerDayKey", dayKey);
                meals->setValue("Day", day);
                meals->setValue("Meal", QStringLiteral("%1 Meal").arg(i % 4 + 1));
                meals->setValue("Time", QDateTime(day, QTime(7 + i % 4 * 4, i)));
                meals->setValue("Person", person);
                const std::vector<QVariant>& values = menu[food++ % menu.size()];
                for (size_t c = 0; c < copied.size(); ++c)
                    meals->field(copied[c].second).setValue(values[c]);
                meals->post();
            }
        }
    }
    QFile stamp(program + QStringLiteral("/folder.stamp"));
    if (stamp.open(QIODevice::WriteOnly)) stamp.write(kLayout);
}

QString folder() {
    QFile stamp(programFolder() + QStringLiteral("/folder.stamp"));
    if (!stamp.open(QIODevice::ReadOnly) || stamp.readAll() != kLayout) {
        const auto start = Clock::now();
        buildFolder();
        fprintf(stderr, "built search-replace-100000 in %.1f s\n", seconds(start));
    }
    return programFolder();
}

// The program's data module on the folder, with the replacement row of one food.
struct Program {
    std::unique_ptr<TDataModule2> data;
    QString picked; // the food searched for, in lower case as the picker lists it

    Program() {
        pelmo::ui::ScriptedDialogs::install();
        pelmo::ui::ProgramFolder::setPath(folder());
        data = std::make_unique<TDataModule2>();
        TDataModule2& m = *data;
        sqlite3* db = nullptr;
        sqlite3_open_v2((folder() + QStringLiteral("/data/meals.adt")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select lower(Food) from meals where Key_Autoinc = 2", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            picked = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        m.canusda.first();
        m.dxSandR.close();
        m.dxSandR.open();
        m.dxSandR.append();
        for (int c = 1; c < m.dxSandR.fieldCount(); ++c)
            if (const db::Field* f = m.canusda.findField(m.dxSandR.field(c).name()))
                m.dxSandR.field(c).setValue(f->value());
        m.dxSandR.post();
    }
    ~Program() {
        data.reset();
        pelmo::ui::ProgramFolder::setPath({});
    }
};

Program& program() {
    static Program* p = [] {
        auto* made = new Program;
        atBenchmarksEnd([made] { delete made; });
        return made;
    }();
    return *p;
}

sqlite3* openMeals(int flags) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((programFolder() + QStringLiteral("/data/meals.adt")).toUtf8().constData(), &db, flags, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return db;
}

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

void BM_SearchOneFoodIn100000MealRows(benchmark::State& state) {
    Program& p = program();
    sqlite3* db = openMeals(SQLITE_OPEN_READONLY);
    std::vector<double> ours, plain;
    int found = 0;
    for (auto _ : state) {
        TFormSandR window(*p.data, {});
        window.show();
        QApplication::processEvents();
        auto* picker = window.findChild<QComboBox*>(QStringLiteral("cxLookupComboBox1"));
        auto* view = window.findChild<grid::GridView*>(QStringLiteral("MealView"));
        for (int round = 0; round < 5; ++round) {
            const auto start = Clock::now();
            window.RadioButton1Click();
            picker->setEditText(p.picked);
            window.Button1Click();
            QApplication::processEvents();
            ours.push_back(seconds(start));
            found = view->dataSet()->recordCount();
            plain.push_back(plainSearch(db, p.picked));
        }
        window.close();
    }
    sqlite3_close(db);
    if (found < 100) state.SkipWithError("the picked food should match its meal rows");
    state.counters["rows"] = found;
    state.counters["search_ms"] = median(ours) * 1000;
    state.counters["plain_ms"] = median(plain) * 1000;
    state.counters["ratio"] = median(ours) / median(plain);
    state.counters["limit"] = 2.0;
}

// The meal rows replaced: every 100th row.
QVariantList replacedKeys(sqlite3* db) {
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
double plainReplace(sqlite3* db, const TDataModule2& m, const QVariantList& keys) {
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
    const auto start = Clock::now();
    sqlite3_stmt *grams = nullptr, *update = nullptr;
    sqlite3_prepare_v2(db, "select Grams_g from Meals where Key_Autoinc = ?", -1, &grams, nullptr);
    sqlite3_prepare_v2(db, ("UPDATE Meals SET " + sets.join(',') + " WHERE Key_Autoinc = ?").toUtf8().constData(), -1,
                       &update, nullptr);
    const double replacementGrams = replacement.value(QStringLiteral("Grams_g")).toDouble();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QVariant& key : keys) {
        sqlite3_bind_int64(grams, 1, key.toLongLong());
        const double ratio =
            sqlite3_step(grams) == SQLITE_ROW ? sqlite3_column_double(grams, 0) / replacementGrams : 1;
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

BENCHMARK(BM_SearchOneFoodIn100000MealRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Replace1000MealRowsKeepingGramWeight)->Unit(benchmark::kMillisecond)->Iterations(1);
