// SPDX-License-Identifier: MIT
#pragma once
// The clock and the statistics the hand-run benchmarks share.

#include <algorithm>
#include <chrono>
#include <vector>

namespace nimbrel::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The median of `v` (the upper one of an even count).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace nimbrel::bench
