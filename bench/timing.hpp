// SPDX-License-Identifier: MIT
#pragma once
// The clock and the statistics the hand-run benchmarks share.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace nimbrel::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The processor time this thread has used so far, user and system, in ms. On a shared machine
// the wall clock also counts other programs' turns; this counts the measured work alone.
inline double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median of `v` (the upper one of an even count).
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace nimbrel::bench
