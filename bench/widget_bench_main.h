#pragma once
#include <functional>

// Work that must end while the application object still exists (a data module, its windows), run
// by the shared main() once the benchmarks are done.
void atBenchmarksEnd(std::function<void()> work);
