// Timing and the statistics the benchmarks report.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace tillora::bench {

// Milliseconds from `start` to now.
double ms_since(std::chrono::steady_clock::time_point start);

// The middle value; the mean of the two middle ones when the count is even.
double median(std::vector<double> values);

// The median of `runs` calls of `run`.
double median_of(int runs, const std::function<double()>& run);

// The value at `fraction` of the way through the sorted values (nearest below, no interpolation).
double percentile(std::vector<double> values, double fraction);

}  // namespace tillora::bench
