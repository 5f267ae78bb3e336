// The tracker chart with every series on over "One Year", for a person with five years of daily
// rows (weights, measurements, blood pressure, cholesterol, ketosis, exercise and medications once a
// day, glucose 4 times and Vitalog 5 times a day, 60 foods a day), without drawing, against plain
// SQLite selecting the same rows: one ranged SELECT per series and one GROUP BY day per nutrient.
// Reported as a ratio of the medians of rounds of both sides taken in turns.
#include "datamodule/datamodule.h"
#include "platform/chart/chart.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/test_program_folder.h"
#include "tracker/chart_series.h"
#include "tracker/tracker_chart.h"
#include "bench/timing.h"

#include <QDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

using namespace pelmo::bench;

// Five years of 365 days; rows run back from kLastDay by up to 1824 days, so every day of 2024 is
// covered.
constexpr int kDays = 5 * 365;
// The newest day of every table; row days are counted backwards from it.
const QDate kLastDay(2024, 12, 31);

// A table file of the data folder, found ignoring case, with the table's own name inside it.
struct File {
    // Stays null when no file in the folder matches the name.
    sqlite3* db = nullptr;
    QString table;
    File(const QString& data, const QString& name) {
        // Matches either "name.adt" or the bare name, ignoring case, so the table's file is found
        // whatever case it was written in.
        for (const QString& f : QDir(data).entryList({"*.adt"}, QDir::Files))
            if (f.compare(name + ".adt", Qt::CaseInsensitive) == 0 || f.compare(name, Qt::CaseInsensitive) == 0)
                sqlite3_open_v2((data + '/' + f).toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* st = nullptr;
        // The first table that is not one of SQLite's own is taken as the file's table.
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and name not like 'sqlite%'", -1,
                           &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // sqlite3_close accepts a null handle, so a file that was never found still closes without
    // harm.
    ~File() { sqlite3_close(db); }
    sqlite3_stmt* prepare(const QString& sql) const {
        sqlite3_stmt* st = nullptr;
        // "%T" becomes the quoted table name read from the file, so the SQL can be written without
        // knowing the stored name's case.
        sqlite3_prepare_v2(db, QString(sql).replace("%T", '"' + table + '"').toUtf8().constData(), -1, &st, nullptr);
        return st;
    }
    // Rows of `columns` with the given values per row, in one transaction.
    void insert(const QStringList& columns, const std::function<void(int, sqlite3_stmt*)>& bind, int rows) {
        // One "?" per column, bound in column order by the caller's callback.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        // One transaction around every row; without it each step would commit on its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st =
            prepare("insert into %T (\"" + columns.join("\",\"") + "\") values (" + marks.join(',') + ")");
        for (int r = 0; r < rows; ++r) {
            // Bindings survive sqlite3_reset, so the callback must set every column again for each
            // row.
            bind(r, st);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the UTF-8 buffer is a
// temporary gone at the end of this statement.
void text(sqlite3_stmt* st, int i, const QString& value) {
    sqlite3_bind_text(st, i, value.toUtf8().constData(), -1, SQLITE_TRANSIENT);
}
// perDay consecutive rows share one day; for example r = 9 with perDay = 4 is 2 days back,
// 2024-12-29.
QString day(int r, int perDay) {
    return kLastDay.addDays(-(r / perDay)).toString("yyyy-MM-dd");
}
// The hour is 6 + 3 per slot in the day, zero padded; glucose slot 3 gives "15:00:00.000".
QString dayTime(int r, int perDay) {
    return day(r, perDay) + QStringLiteral(" %1:00:00.000").arg(6 + 3 * (r % perDay), 2, 10, QChar('0'));
}

// Builds one person's five years of rows in the data folder, then opens the data module over them.
struct History {
    // Its data path holds the table files written below.
    pelmo::test::TestProgramFolder folder;
    std::unique_ptr<DataModule> data;
    // Key of the person record, used as PersonKey and MasterKey in the rows.
    int key = 0;

    // The person is made through the data module, which is then dropped while SQLite writes the
    // table files and made anew at the end, so it opens the files with the rows in them.
    History() {
        pelmo::ui::ScriptedDialogs::install();
        data = std::make_unique<DataModule>();
        data->PersonDB.insert();
        data->PersonDB.setValue("Person", "Sam");
        data->PersonDB.setValue("Preferred_Measure", "Metric");
        data->PersonDB.setValue("Protein_g", 80.0);
        data->PersonDB.post();
        // Read after post, once the person record has its key.
        key = data->PersonDB.fieldByName("Key").asInteger();
        data.reset();
        const QString d = folder.dataPath();
        // Binds the key, the day, the time if timed, then each number column from 3 or 4 on; a
        // number is 10 + r % 7 + its index, so r = 8, second number gives 12.
        const auto dated = [this](const QStringList& more, int perDay, bool timed) {
            return [this, more, perDay, timed](int r, sqlite3_stmt* st) {
                sqlite3_bind_int(st, 1, key);
                text(st, 2, day(r, perDay));
                if (timed) text(st, 3, dayTime(r, perDay));
                for (int i = 0; i < more.size(); ++i)
                    sqlite3_bind_double(st, (timed ? 4 : 3) + i, 10 + r % 7 + i);
            };
        };
        // Writes kDays * perDay rows, e.g. 7300 for four glucose readings a day.
        const auto daily = [&](const char* table, QStringList numbers, int perDay, bool timed) {
            QStringList columns{"PersonKey", "Date"};
            if (timed) columns << "Time";
            File(d, table).insert(columns + numbers, dated(numbers, perDay, timed), kDays * perDay);
        };
        daily("Weights", {"ActualWeight", "GoalWeight"}, 1, false);
        daily("Measurements", {"Height", "Buttocks", "Chest", "Lower_Abdomen", "Neck", "Right_Bicep", "Right_Calf",
                               "Right_Forearm", "Right_Thigh", "Right_Wrist", "Waist"},
              1, false);
        daily("Cholesterol", {"LDL", "HDL", "VLDL", "Triglycerides"}, 1, false);
        daily("BloodPress", {"Systolic", "Diastolic", "Heart_Rate"}, 1, true);
        // The column name "mg/dL" is quoted by insert, so the slash is allowed.
        daily("Ketosis", {"mg/dL"}, 1, true);
        daily("Glucose", {"Reading"}, 4, true);
        daily("exercise", {"DurationInMinutes", "Calories_Burned"}, 1, true);
        daily("medications", {"Medication_Amount"}, 1, true);
        // Five items a day; "Item r % 5" gives each day Item 0 to Item 4 once, Number cycles 0 to
        // 8.
        File(d, "Vitalog").insert({"MasterKey", "Date", "Time", "Number", "Field_Name"}, [this](int r, sqlite3_stmt* st) {
            sqlite3_bind_int(st, 1, key);
            text(st, 2, day(r, 5));
            text(st, 3, dayTime(r, 5));
            sqlite3_bind_double(st, 4, r % 9);
            text(st, 5, QStringLiteral("Item %1").arg(r % 5));
        }, kDays * 5);
        // One day row per day, newest first, all for the same person.
        File(d, "PersonDay").insert({"PersonKey", "Day", "Person"}, [this](int r, sqlite3_stmt* st) {
            sqlite3_bind_int(st, 1, key);
            text(st, 2, day(r, 1));
            text(st, 3, "Sam");
        }, kDays);
        // Day keys follow the insert order above.
        File(d, "meals").insert({"PerDayKey", "Day", "Meal", "Time", "Person", "Food", "Protein_g", "Fat_Total_Lipids_g",
                                 "Calories_kcal"},
                                [](int r, sqlite3_stmt* st) {
                                    // Day keys start at 1, so rows 0 to 59 belong to day key 1,
                                    // the last day; the 60 foods form four meals of 15 at 07, 11,
                                    // 15 and 19 hours.
                                    sqlite3_bind_int(st, 1, r / 60 + 1);
                                    text(st, 2, day(r, 60));
                                    text(st, 3, QStringLiteral("Meal %1").arg(r % 60 / 15));
                                    text(st, 4, day(r, 60) + QStringLiteral(" %1:00:00.000").arg(7 + r % 60 / 15 * 4, 2, 10, QChar('0')));
                                    text(st, 5, "Sam");
                                    text(st, 6, QStringLiteral("Food %1").arg(r % 60));
                                    // The three nutrient columns share one value, 1 + r % 11.
                                    for (int i = 7; i <= 9; ++i)
                                        sqlite3_bind_double(st, i, 1 + r % 11);
                                },
                                kDays * 60);
        // Opened over the written files; first() makes the only person the current one.
        data = std::make_unique<DataModule>();
        data->PersonDB.first();
    }
};

// The same rows in plain SQLite: one ranged SELECT per series, one GROUP BY day per nutrient.
double plain(const History& h, const QDate& from, const QDate& to) {
    // Timing includes opening each table file, as in the module's own plotting.
    const QString d = h.folder.dataPath();
    struct Select {
        const char* table;
        const char* columns;
        const char* person;
        const char* day;
    };
    // Fifteen selects; Vitalog appears three times and meals three times, matching the three
    // Vitalog plots and the three nutrient plots.
    const Select selects[] = {
        {"Weights", "Date, ActualWeight", "PersonKey", "Date"},
        {"Weights", "Date, GoalWeight", "PersonKey", "Date"},
        {"Measurements", "Date, Height, Buttocks, Chest, Lower_Abdomen, Neck, Right_Bicep, Right_Calf, Right_Forearm, "
                         "Right_Thigh, Right_Wrist, Waist",
         "PersonKey", "Date"},
        {"Ketosis", "Date, Time, \"mg/dL\"", "PersonKey", "Date"},
        {"Glucose", "Date, Time, Reading", "PersonKey", "Date"},
        {"BloodPress", "Date, Time, Systolic, Diastolic, Heart_Rate", "PersonKey", "Date"},
        {"Cholesterol", "Date, LDL, HDL, VLDL, Triglycerides", "PersonKey", "Date"},
        {"exercise", "Date, Time, Exercise, DurationInMinutes", "PersonKey", "Date"},
        {"medications", "Date, Time, Medication, Medication_Amount", "PersonKey", "Date"},
        {"Vitalog", "Date, Time, Field_Name, Number", "MasterKey", "Date"},
        {"Vitalog", "Date, Time, Field_Name, Number", "MasterKey", "Date"},
        {"Vitalog", "Date, Time, Field_Name, Number", "MasterKey", "Date"},
        {"meals", "Day, sum(Protein_g)", "Person", "Day"},
        {"meals", "Day, sum(Fat_Total_Lipids_g)", "Person", "Day"},
        {"meals", "Day, sum(Calories_kcal)", "Person", "Day"},
    };
    // The clock starts before any file is opened.
    const auto start = Clock::now();
    double sink = 0;
    for (const Select& s : selects) {
        File f(d, s.table);
        // Meals are filtered by the person's name and totalled per day; every other table by key
        // and ordered newest first.
        const bool meals = QString(s.table) == "meals";
        sqlite3_stmt* st = f.prepare(QStringLiteral("select %1 from %T where %2 = ? and %3 between ? and ?%4")
                                         .arg(s.columns, s.person, s.day, meals ? " group by Day" : " order by 1 desc"));
        if (meals)
            text(st, 1, "Sam");
        else
            sqlite3_bind_int(st, 1, h.key);
        text(st, 2, from.toString("yyyy-MM-dd"));
        text(st, 3, to.toString("yyyy-MM-dd"));
        // Every column is read as a double, text dates included, so SQLite has to produce each
        // value.
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sink += sqlite3_column_double(st, c);
        sqlite3_finalize(st);
    }
    // Keeps the sum, and so the reads, from being dropped.
    benchmark::DoNotOptimize(sink);
    return seconds(start);
}

void BM_TrackerChartEverySeriesOneYear(benchmark::State& state) {
    // Built on the first call only and kept for the rest of the run.
    static History history;
    DataModule& m = *history.data;
    chart::Chart c;
    pelmo::tracker::designTrackerChart(c);
    const pelmo::tracker::DateSpan span =
        pelmo::tracker::spanDates(pelmo::tracker::Span::OneYear, {kLastDay, kLastDay});
    // The table callback answers nullptr for every table.
    const pelmo::tracker::SeriesContext context{m, c, span, [](db::Table&) { return nullptr; }};
    // Plots every series once, in the same groups as the plain selects.
    const auto ours = [&] {
        using namespace pelmo::tracker;
        const auto start = Clock::now();
        for (Reading r : {Reading::Weight, Reading::GoalWeight, Reading::Ketosis, Reading::Glucose})
            plotReading(context, r, true);
        plotMeasurements(context, "All");
        plotBloodPressure(context, "All");
        plotCholesterol(context, "All");
        plotExercise(context, "All Exercises");
        plotMedication(context, "All Medications");
        for (int i = 0; i < 3; ++i)
            plotVitalog(context, i, QStringLiteral("Item %1").arg(i), true);
        const char* const nutrients[] = {"Protein_g", "Fat_Total_Lipids_g", "Calories_kcal"};
        for (int i = 0; i < 3; ++i)
            plotNutrient(context, i, nutrients[i], true, true);
        return seconds(start);
    };
    // a holds our times, b the plain times, one of each per round.
    std::vector<double> a, b;
    // One untimed warm-up of each side before the rounds.
    ours();
    plain(history, span.from, span.to);
    // The framework times only our side; the plain side runs with timing paused, each round taking
    // both sides in turn.
    for (auto _ : state) {
        a.push_back(ours());
        state.PauseTiming();
        b.push_back(plain(history, span.from, span.to));
        state.ResumeTiming();
    }
    // 2024 is a leap year: 366 days.
    if (c.series(3).count() != 366 || c.series(1).count() != 366 || c.series(31).count() != 2)
        state.SkipWithError(QStringLiteral("a year of daily points was expected, not %1 weights and %2 totals")
                                .arg(c.series(1).count())
                                .arg(c.series(3).count())
                                .toUtf8()
                                .constData());
    // Median of the plain rounds, in milliseconds.
    state.counters["plain_ms"] = median(b) * 1000;
    // Above 1 means the tracker is slower; 30 ms against 10 ms gives 3.0.
    state.counters["ratio"] = median(a) / median(b);
    // Reported beside the ratio; nothing here compares the two.
    state.counters["limit"] = 3.0;
}

} // namespace

// Five rounds per side, reported in milliseconds.
BENCHMARK(BM_TrackerChartEverySeriesOneYear)->Unit(benchmark::kMillisecond)->Iterations(5);
