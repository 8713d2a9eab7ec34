#pragma once
// The benchmark grammar's work written by hand, as a person would write it: one
// pass over the line, the handlers' arithmetic inline on the same accumulators in
// the same order. The yardstick for the engine: what a run costs without tables,
// steps or calls.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numbers/number_grammar.h"

namespace numbers_bench {

inline double hand_loop(std::string_view line) {
  const std::size_t n = line.size();
  std::size_t i = 0;
  auto digit = [&] { return i < n && line[i] >= '0' && line[i] <= '9'; };
  total = 0.0;
  for (;;) {
    while (i < n && line[i] == ' ') ++i;
    if (i < n && line[i] == '-') {
      sign = -1.0;
      ++i;
    } else {
      sign = 1.0;
    }
    int_part = 0;
    for (; digit(); ++i)
      int_part = static_cast<std::int64_t>(static_cast<std::uint64_t>(int_part) * 10u +
                                           static_cast<std::uint64_t>(line[i] - '0'));
    if (i >= n || line[i] != ',') return total;
    ++i;
    frac_part = 0.0;
    frac_scale = 0.1;
    for (; digit(); ++i) {
      frac_part = frac_part + static_cast<double>(line[i] - '0') * frac_scale;
      frac_scale = 0.1 * frac_scale;
    }
    total = total + (static_cast<double>(int_part) + frac_part) * sign;
  }
}

}  // namespace numbers_bench
