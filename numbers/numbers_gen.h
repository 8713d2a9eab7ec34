#pragma once
// Input for the benchmark program: one line of decimal-comma numbers separated by
// single blanks, made from a seed, with the total that a run over it must leave.
//
// Deterministic: the same Options give the same bytes on every platform and
// library version (the generator uses its own PRNG, no std distributions). A
// smaller size gives a prefix of the same numbers.
//
// The line is exactly `size` bytes: numbers while the next one fits, then blanks.
// Its total is computed number by number with the handlers' own arithmetic (IEEE
// double, fraction weights from repeated multiplication by 0.1, int_part wrapping
// at 64 bits), in the order a run adds them, so it must equal a run's result bit
// for bit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numbers_gen {

enum class Shape {
  Mixed,       // as people write them: either sign, 1..6 integer digits, 1..4 fraction digits
  DigitHeavy,  // long digit runs: either sign, 8..15 integer digits, 6..12 fraction digits
  Short,       // 'd,d': one digit on each side of the comma, no sign
};

inline constexpr std::uint64_t kDefaultSeed = 0x7AB9A45E5EEDull;

struct Options {
  std::uint64_t seed = kDefaultSeed;
  std::size_t size = 16'000'000;  // bytes in the line, without its LF
  Shape shape = Shape::Mixed;
};

struct Line {
  std::string text;       // the line, without its LF
  std::size_t count = 0;  // numbers in it
  double total = 0.0;     // what a run over `numbers` leaves in `total`
};

Line generate(const Options& options);
// generate(options).text, for callers that need only the bytes.
std::string generate_line(const Options& options);

// "mixed", "digits", "short".
std::string_view shape_name(Shape shape);
std::optional<Shape> parse_shape(std::string_view name);

}  // namespace numbers_gen
