#pragma once
// The process clock and the one measurement the program makes with it.

#include <ctime>
#include <utility>

namespace numbers_bench {

// Processor time used by the process so far, in seconds: clock() / CLOCKS_PER_SEC.
inline double process_clock() { return static_cast<double>(std::clock()) / static_cast<double>(CLOCKS_PER_SEC); }

// Runs f once and returns the process-clock seconds that it took; f's result is dropped.
template <class F>
double timed(F&& f) {
  const double start = process_clock();
  static_cast<void>(std::forward<F>(f)());
  const double end = process_clock();
  return end - start;
}

}  // namespace numbers_bench
