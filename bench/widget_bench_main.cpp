// The main() of the benchmarks that need an application object: windows and the busy pointer are
// made offscreen unless a platform is asked for.
#include "bench/widget_bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

namespace {
std::vector<std::function<void()>>& endWork() {
    static std::vector<std::function<void()>> work;
    return work;
}
} // namespace

void atBenchmarksEnd(std::function<void()> work) {
    endWork().push_back(std::move(work));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& work : endWork())
        work();
    return 0;
}
