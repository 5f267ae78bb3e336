#pragma once
#include <functional>
#include <memory>

// Work that must end while the application object still exists (a data module, its windows), run
// by the shared main() once the benchmarks are done.
void atBenchmarksEnd(std::function<void()> work);

// A benchmark file's setup (its data folder, data module, window), made on first use and dropped
// at the benchmarks' end.
template <class Setup>
Setup& sharedSetup() {
    static std::unique_ptr<Setup> held;
    if (!held) {
        held = std::make_unique<Setup>();
        atBenchmarksEnd([] { held.reset(); });
    }
    return *held;
}
