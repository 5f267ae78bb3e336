// The progress report's nutrients section over a year of days with 60 foods each, against one
// plain SQLite statement that computes count(*), count(column) and sum(column) of every nutrient
// column over the same meal rows, reported as a ratio.
#include "datamodule/datamodule.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/nutrients.h"
#include "testsupport/test_program_folder.h"
#include "tracker/progress_report.h"
#include "tracker/progress_report_walk.h"
#include "tracker/report_sections.h"
#include "bench/timing.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

namespace {

// Each day is one of kDays days from kFirstDay, so the year's last day must match the end of the
// range that the report options and the plain statement both use.
constexpr int kDays = 365;
constexpr int kFoods = 60;
const QDate kFirstDay(2023, 1, 1);

// Throws with SQLite's message and at most the first 200 characters of the statement, so a failed
// setup step stops the benchmark instead of leaving partly written tables.
void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        throw std::runtime_error(("bench data: " + text + " in " + sql.left(200)).toStdString());
    }
}

// Every nutrient from Protein_g up to NutrientCount except Glycemic_Index, each quoted so SQL
// reads it as a column name.
QStringList nutrientColumns() {
    QStringList columns;
    for (int i = int(pelmo::Nutrient::Protein_g); i < pelmo::NutrientCount; ++i)
        if (pelmo::Nutrient(i) != pelmo::Nutrient::Glycemic_Index)
            columns << QLatin1Char('"') + pelmo::nutrientName(pelmo::Nutrient(i)) + QLatin1Char('"');
    return columns;
}

// A person with a year of meal days, each of kFoods foods of the food table (the small one,
// each food twice), written straight
// into the table files before the data module opens them.
struct Year {
    // The folder is declared before the module, so the module is destroyed first and never
    // outlives the files it opened.
    pelmo::test::TestProgramFolder folder;
    std::unique_ptr<DataModule> module;

    Year() {
        pelmo::ui::ScriptedDialogs::install();
        const QString data = folder.dataPath();
        sqlite3* db = nullptr;
        // The rows are written with plain SQLite before the DataModule exists, so the module opens
        // files that already hold the whole year.
        sqlite3_open((data + "/meals.adt").toUtf8().constData(), &db);
        exec(db, "ATTACH '" + data + "/PersonDay.adt' AS pd");
        exec(db, "ATTACH '" + data + "/Person.adt' AS p");
        exec(db, "ATTACH '" + data + "/canusda.adt' AS f");
        exec(db, "BEGIN");
        // Key 1 is the PersonKey given to every day row and the one the plain statement filters
        // on.
        exec(db, "INSERT INTO p.Person(Key, Person, Preferred_Measure) VALUES (1, 'Bench', 'Metric')");
        QStringList block;
        // Unlike nutrientColumns, this list starts at Grams_g and keeps Glycemic_Index, so each
        // meal row copies every nutrient column the food table has under the same name.
        for (int i = int(pelmo::Nutrient::Grams_g); i < pelmo::NutrientCount; ++i)
            block << QLatin1Char('"') + pelmo::nutrientName(pelmo::Nutrient(i)) + QLatin1Char('"');
        const QString columns = block.join(',');
        for (int d = 0; d < kDays; ++d) {
            const QString day = kFirstDay.addDays(d).toString(Qt::ISODate);
            exec(db, QStringLiteral("INSERT INTO pd.PersonDay(AutoIncKey, PersonKey, Day, Person) VALUES (%1, 1, '%2', "
                                    "'Bench')")
                         .arg(d + 1)
                         .arg(day));
            // The cross join with two rows doubles each food, and the offset of 0, 1 or 2 shifts
            // each day's window. Day 4 takes rows 2 to 61 of the doubled list, so the food table
            // needs at least 31 foods for every day to get all 60.
            exec(db, QStringLiteral("INSERT INTO meals(PerDayKey, Day, Meal, Time, Person, Food, Amount, Unit, %1) "
                                    "SELECT %2, '%3', '1 Breakfast', '%3 08:00:00.000', 'Bench', Food, Amount, Unit, "
                                    "%1 FROM f.canusda, (SELECT 1 UNION ALL SELECT 2) ORDER BY Key LIMIT %4 OFFSET %5")
                         .arg(columns)
                         .arg(d + 1)
                         .arg(day)
                         .arg(kFoods)
                         .arg(d % 3));
        }
        // All inserts go in one transaction.
        exec(db, "COMMIT");
        sqlite3_close(db);
        module = std::make_unique<DataModule>();
    }
};

using namespace pelmo::bench;

// The same totals in plain SQLite, prepared once: one statement over the range's meal rows.
class Plain {
public:
    explicit Plain(const Year& year) {
        const QString data = year.folder.dataPath();
        sqlite3_open_v2((data + "/meals.adt").toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        exec(db_, "ATTACH '" + data + "/PersonDay.adt' AS pd");
        // count(*) comes first because run reads only column 0. With N nutrient columns the row
        // has 1 + 2N values.
        QStringList totals{QStringLiteral("count(*)")};
        for (const QString& c : nutrientColumns())
            totals << "count(" + c + ")" << "sum(" + c + ")";
        sqlite3_prepare_v2(db_,
                           ("SELECT " + totals.join(',') +
                            " FROM meals WHERE PerDayKey IN (SELECT AutoIncKey FROM pd.PersonDay WHERE PersonKey = 1 "
                            "AND Day BETWEEN ? AND ?)")
                               .toUtf8()
                               .constData(),
                           -1, &select_, nullptr);
        // The bound range matches options.from and options.to in the benchmark.
        sqlite3_bind_text(select_, 1, "2023-01-01", -1, SQLITE_STATIC);
        sqlite3_bind_text(select_, 2, "2023-12-31", -1, SQLITE_STATIC);
    }
    ~Plain() {
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }
    // Only the step is timed, because preparing and binding happened in the constructor. The reset
    // lets the next call run the statement again.
    double run() {
        const auto start = Clock::now();
        if (sqlite3_step(select_) == SQLITE_ROW) rows_ = sqlite3_column_int(select_, 0);
        sqlite3_reset(select_);
        return seconds(start);
    }
    int rows() const { return rows_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    int rows_ = 0;
};

void BM_ProgressReportNutrientsYear(benchmark::State& state) {
    static Year year;
    DataModule& m = *year.module;
    using namespace pelmo::tracker;
    ProgressReportOptions options;
    options.from = QDate(2023, 1, 1);
    options.to = QDate(2023, 12, 31);
    Plain plain(year);
    // The day range is built inside the lambda, so every timed call pays for it along with the
    // section.
    const auto section = [&m, &options] {
        ReportLines lines;
        const FoodDaysRange days(m, options);
        writeNutrientsSection(m, options, lines);
        return lines.texts();
    };
    // Each side runs once untimed, so the first timed iteration pays no cold start.
    section(); // warm: statements prepared, pages cached
    plain.run();
    double ours = 0, sql = 0;
    QStringList texts;
    // Both sides are timed by the same clock, and the plain run is also kept outside the
    // framework's own timing.
    for (auto _ : state) {
        const auto start = Clock::now();
        texts = section();
        ours += seconds(start);
        state.PauseTiming();
        sql += plain.run();
        state.ResumeTiming();
    }
    // 365 days of 60 foods is 21,900 rows. Any other count means the setup wrote a different year.
    if (plain.rows() != kDays * kFoods) {
        state.SkipWithError(QString("plain rows %1").arg(plain.rows()).toStdString().c_str());
        return;
    }
    // The report line has two spaces before the count. On a mismatch, the first four lines are
    // shown.
    if (!texts.join('|').contains(QString(" out of  %1 food items.").arg(kDays * kFoods)))
        state.SkipWithError(texts.mid(0, 4).join('|').toStdString().c_str());
    // With 10 iterations and 0.05 s of plain time in all, plain_ms is 5.
    state.counters["plain_ms"] = sql * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / sql;
    state.counters["limit"] = 3.0;
}

} // namespace

BENCHMARK(BM_ProgressReportNutrientsYear)->Unit(benchmark::kMillisecond)->Iterations(10);
