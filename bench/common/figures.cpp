/*
 * Timing helpers: ms_since gives elapsed steady-clock milliseconds, median_of feeds repeated runs
 * to median, and both statistics sort their own copy of the values, leaving the caller's vector
 * untouched.
 */
#include "common/figures.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tillora::bench {

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double median_of(int runs, const std::function<double()>& run) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(runs));
  for (int i = 0; i < runs; ++i) {
    times.push_back(run());
  }
  return median(std::move(times));
}

double percentile(std::vector<double> values, double fraction) {
  std::ranges::sort(values);
  // The index truncates: 100 values at fraction 0.95 give 94.05, so index 94.
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

}  // namespace tillora::bench
