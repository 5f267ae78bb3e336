#pragma once
// The one measure of a benchmark held against the plain work (SQL, QPainter): the work through the
// program's own layer timed each pass, the plain work timed with the clock paused around it.
#include "bench/timing.h"

#include <benchmark/benchmark.h>
#include <type_traits>
#include <vector>

namespace pelmo::bench {

// `layer` is timed whole, or returns its own seconds where part of it must not count; `plain`
// returns its own seconds and may prepare its pass untimed. States the plain milliseconds a pass,
// the ratio of the two and the limit that ratio has. The ratio is of the two sides' medians, so that
// one pass slowed by the machine (a page fault storm, another process's burst) does not decide it.
template <class Layer, class Plain>
void timeAgainstPlain(benchmark::State& state, double limit, Layer&& layer, Plain&& plain) {
    std::vector<double> ours, plainPasses;
    // One plain pass first, untimed: each pass then runs after one of the other side, in the heap and
    // caches that pass left. Otherwise the first layer pass alone starts cold, and a benchmark of one
    // pass (a report of a thousand pages) weighs the process's start against the layer.
    plain();
    for (auto _ : state) {
        if constexpr (std::is_void_v<decltype(layer())>) {
            const auto start = Clock::now();
            layer();
            ours.push_back(seconds(start));
        } else {
            ours.push_back(layer());
        }
        state.PauseTiming();
        plainPasses.push_back(plain());
        state.ResumeTiming();
    }
    state.counters["plain_ms"] = median(plainPasses) * 1000;
    state.counters["ratio"] = median(ours) / median(plainPasses);
    state.counters["limit"] = limit;
}

} // namespace pelmo::bench
