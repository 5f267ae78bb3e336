// Outside input at the sizes a damaged or long-used installation brings, against the plain work:
// a table image loaded into a sorted in-memory table against the same image loaded unsorted, and
// a settings file of many sections parsed against reading its lines with QTextStream. `ratio`
// must stay at or under `limit`.
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/ini_file.h"
#include "bench/timing.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using namespace pelmo::bench;

// The shape of a totals row: a sort key, a name and nutrient values.
std::vector<db::FieldDef> totalsFields() {
    std::vector<db::FieldDef> defs = {{"sortKey", db::FieldType::Integer}, {"meal", db::FieldType::String, 20}};
    for (int i = 0; i < 18; ++i)
        defs.push_back({QStringLiteral("N%1").arg(i), db::FieldType::Float});
    return defs;
}

// 100,000 rows with their sort keys in falling order, the worst order for a sorted table.
QByteArray reversedImage() {
    constexpr int kRows = 100'000;
    memdata::MemTable source;
    source.setFieldDefs(totalsFields());
    source.open();
    const QStringList meals = {"Breakfast", "Lunch", "Dinner", "Snack"};
    for (int r = 0; r < kRows; ++r) {
        source.append();
        source.field(1).setValue(kRows - r);
        source.field(2).setValue(meals[r % meals.size()]);
        for (int i = 0; i < 18; ++i)
            source.field(3 + i).setValue(r * 0.25 + i);
        source.post();
    }
    return source.saveImage();
}

// One load into a table of its own, timed without the table's making and freeing.
double timedLoad(const QByteArray& image, bool sorted) {
    memdata::MemTable table;
    table.setFieldDefs(totalsFields());
    if (sorted) {
        table.setSortedField("sortKey");
        table.setSortCaseInsensitive(true);
    }
    const auto start = Clock::now();
    table.loadImage(image);
    const double took = seconds(start);
    benchmark::DoNotOptimize(table.recordCount());
    return took;
}

void BM_LoadImageIntoSortedTable(benchmark::State& state) {
    static const QByteArray image = reversedImage();
    // Each load meets the memory the one before it freed, so neither side pays for fresh pages alone.
    timedLoad(image, false);
    double sorted = 0, unsorted = 0;
    for (auto _ : state) {
        unsorted += timedLoad(image, false);
        sorted += timedLoad(image, true);
    }
    state.counters["unsorted_ms"] = unsorted * 1000 / double(state.iterations());
    state.counters["ratio"] = sorted / unsorted;
    state.counters["limit"] = 1.5;
}

// A grid layout file of 40,000 column sections.
struct LayoutFile {
    QTemporaryDir dir;
    QString path = dir.filePath("MealsView146.ini");
    LayoutFile() {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "[MealsView]\nVersion=1\n";
        for (int i = 0; i < 40'000; ++i)
            text += "[MealsView/Column" + QByteArray::number(i) + "]\nPosition=" + QByteArray::number(i) +
                    "\nWidth=64\nVisible=1\n";
        file.write(text);
    }
};

void BM_ParseSettingsFile(benchmark::State& state) {
    static const LayoutFile file;
    { const pelmo::ui::IniFile warm(file.path); } // both sides then meet memory the process has used
    double parse = 0, lines = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const pelmo::ui::IniFile ini(file.path);
        benchmark::DoNotOptimize(ini.sectionExists("MealsView/Column39999"));
        parse += seconds(start);

        start = Clock::now();
        QFile plain(file.path);
        plain.open(QIODevice::ReadOnly);
        QTextStream stream(&plain);
        QString line;
        qsizetype count = 0;
        while (stream.readLineInto(&line))
            count += line.size();
        benchmark::DoNotOptimize(count);
        lines += seconds(start);
    }
    state.counters["lines_ms"] = lines * 1000 / double(state.iterations());
    state.counters["ratio"] = parse / lines;
    state.counters["limit"] = 2.0;
}

} // namespace

BENCHMARK(BM_LoadImageIntoSortedTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseSettingsFile)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
