#pragma once
// What every benchmark times with: seconds of wall clock since a point, and the median of samples
// (a move or a load timed many times, where one slow sample must not decide).
#include <algorithm>
#include <chrono>
#include <vector>

namespace pelmo::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace pelmo::bench
