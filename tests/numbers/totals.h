#pragma once
// Helpers shared by the benchmark's tests: one run of the compiled grammar, and
// a comparison of doubles that is exact down to the bit (and prints both values
// with all their digits when it fails).

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/parser.h"
#include "numbers/number_grammar.h"

namespace numbers_bench::testing {

// The total that one run of make_parser(numbers()) over `line` leaves, after
// checking that the program's parser, which calls the handlers directly (kDirect),
// leaves the same bits. Every run over `numbers` ends in success; a failure would
// be a fault in the grammar.
inline double grammar_total(std::string_view line) {
  static const auto through_thunks = tabparse::make_parser([] { return true; }, [] { return false; }, numbers());
  static const auto direct = tabparse::make_parser([] { return true; }, [] { return false; }, numbers(), kDirect);
  total = 12345.0;  // a value no run leaves behind, so a missing reset shows
  EXPECT_TRUE(direct(line));
  const double direct_total = total;
  total = 12345.0;
  EXPECT_TRUE(through_thunks(line));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(direct_total), std::bit_cast<std::uint64_t>(total))
      << "called directly: " << direct_total << ", through thunks: " << total;
  return total;
}

inline std::string all_digits(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

inline ::testing::AssertionResult same_bits(double actual, double expected) {
  if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << all_digits(actual) << " where " << all_digits(expected) << " was expected";
}

}  // namespace numbers_bench::testing
