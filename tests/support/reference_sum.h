#pragma once
// A slow reference for the benchmark's grammar: what a run over `numbers` leaves
// in `total`, computed by a plain loop over the bytes with no engine at all.
//
// Rules: blanks (' ' only), an optional '-', integer digits, a ',' and fraction
// digits make a number; the first item that does not reach its comma ends the
// run and is dropped. The arithmetic is the handlers' own: IEEE double, every
// operation rounded (built with -ffp-contract=off), fraction weights from repeated
// multiplication by 0.1, the integer part wrapping modulo 2^64.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabparse::testing {

inline double reference_sum(std::string_view line) {
  const auto digit = [&](std::size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
  double total = 0.0;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    double sign = 1.0;
    if (i < line.size() && line[i] == '-') {
      sign = -1.0;
      ++i;
    }
    std::uint64_t int_part = 0;
    for (; digit(i); ++i) int_part = int_part * 10u + static_cast<std::uint64_t>(line[i] - '0');
    if (i >= line.size() || line[i] != ',') return total;
    ++i;
    double frac_part = 0.0;
    double frac_scale = 0.1;
    for (; digit(i); ++i) {
      frac_part = frac_part + static_cast<double>(line[i] - '0') * frac_scale;
      frac_scale = 0.1 * frac_scale;
    }
    total = total + (static_cast<double>(static_cast<std::int64_t>(int_part)) + frac_part) * sign;
  }
}

}  // namespace tabparse::testing
