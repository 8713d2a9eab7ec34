// The input generator: deterministic bytes of the requested size and shape, and an
// expected total that the compiled grammar and the reference both reproduce.

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numbers/numbers_gen.h"
#include "tests/numbers/totals.h"
#include "tests/support/reference_sum.h"

namespace {

using numbers_bench::testing::grammar_total;
using numbers_bench::testing::same_bits;
using numbers_gen::Shape;
using tabparse::testing::reference_sum;

// Builds lines from fixed options and checks their text, total and count against results worked
// out separately: by the grammar, by the reference sum, or by splitting the text again with
// numbers_in and measuring each word with digits_of. The loops over shapes walk this array, so a
// shape left out of it goes untested there without any failure.
constexpr Shape kShapes[] = {Shape::Mixed, Shape::DigitHeavy, Shape::Short};

std::vector<std::string> numbers_in(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> out;
  // Extraction skips runs of whitespace, so the blanks that pad a line's end add no empty word.
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

struct Digits {
  std::size_t sign, int_digits, frac_digits;
};

// Needs a comma in `number`. For "-12,5" the sign is 1 and the comma sits at 3, giving 2 integer
// digits and 5 - 3 - 1 = 1 fraction digit.
Digits digits_of(const std::string& number) {
  const std::size_t sign = number.starts_with('-') ? 1 : 0;
  const std::size_t comma = number.find(',');
  return {sign, comma - sign, number.size() - comma - 1};
}

TEST(NumbersGen, TotalIsWhatTheGrammarAndTheReferenceGive) {
  for (Shape shape : kShapes) {
    SCOPED_TRACE(std::string(numbers_gen::shape_name(shape)));
    const numbers_gen::Line line = numbers_gen::generate({.seed = 7, .size = 300'000, .shape = shape});
    // Double addition rounds at each step, so equal bits also require the numbers to be added in
    // an equivalent order.
    EXPECT_TRUE(same_bits(grammar_total(line.text), line.total));
    EXPECT_TRUE(same_bits(reference_sum(line.text), line.total));
  }
}

TEST(NumbersGen, SameOptionsGiveTheSameBytes) {
  for (Shape shape : kShapes) {
    const numbers_gen::Options options{.seed = 42, .size = 10'000, .shape = shape};
    EXPECT_EQ(numbers_gen::generate_line(options), numbers_gen::generate_line(options));
    // Without this, a generator that ignored its seed would pass.
    EXPECT_NE(numbers_gen::generate_line(options), numbers_gen::generate_line({.seed = 43, .size = 10'000, .shape = shape}));
  }
}

// Fixed bytes for the default seed: the generator's output must not drift between
// builds, or published results stop being comparable.
TEST(NumbersGen, DefaultSeedGivesTheseNumbers) {
  // The seven numbers and their separators take 54 bytes; six blanks fill the line up to 60.
  EXPECT_EQ(numbers_gen::generate_line({.size = 60}), "-84558,878 -723263,147 -8,75 -93,5709 34,1 -51,2 -82,4      ");
}

TEST(NumbersGen, LineIsExactlyTheRequestedSize) {
  for (Shape shape : kShapes)
    for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 7u, 29u, 30u, 1000u, 12'345u}) {
      // The sizes include 0 to 2, too short for even "1,5", and 29, the longest DigitHeavy number:
      // sign, 15 digits, comma, 12 digits.
      const numbers_gen::Line line = numbers_gen::generate({.size = size, .shape = shape});
      EXPECT_EQ(line.text.size(), size) << numbers_gen::shape_name(shape);
      EXPECT_EQ(numbers_in(line.text).size(), line.count) << numbers_gen::shape_name(shape) << " " << size;
    }
}

TEST(NumbersGen, SmallerSizeGivesAPrefix) {
  const std::string big = numbers_gen::generate_line({.size = 5000});
  const numbers_gen::Line small = numbers_gen::generate({.size = 1000});
  // The padding has to go first, since `big` carries on with further numbers where `small` has
  // only blanks.
  const std::string kept = small.text.substr(0, small.text.find_last_not_of(' ') + 1);
  EXPECT_TRUE(big.starts_with(kept));
}

TEST(NumbersGen, NumbersHaveTheirShapesDigitCounts) {
  struct Expect {
    Shape shape;
    Digits lo, hi;
  };
  const Expect expects[] = {
      {Shape::Mixed, {0, 1, 1}, {1, 6, 4}},
      {Shape::DigitHeavy, {0, 8, 6}, {1, 15, 12}},
      {Shape::Short, {0, 1, 1}, {0, 1, 1}},
  };
  for (const Expect& e : expects) {
    SCOPED_TRACE(std::string(numbers_gen::shape_name(e.shape)));
    const std::vector<std::string> numbers = numbers_in(numbers_gen::generate_line({.size = 20'000, .shape = e.shape}));
    // Starting values lie outside every expected range, so the first number replaces them; with no
    // numbers at all the checks below fail.
    Digits seen_lo{9, 99, 99}, seen_hi{0, 0, 0};
    for (const std::string& n : numbers) {
      const Digits d = digits_of(n);
      seen_lo = {std::min(seen_lo.sign, d.sign), std::min(seen_lo.int_digits, d.int_digits),
                 std::min(seen_lo.frac_digits, d.frac_digits)};
      seen_hi = {std::max(seen_hi.sign, d.sign), std::max(seen_hi.int_digits, d.int_digits),
                 std::max(seen_hi.frac_digits, d.frac_digits)};
      ASSERT_EQ(n.find_first_not_of("-0123456789,"), std::string::npos) << n;
      // A lone zero as in "0,5" is allowed, while "-05,1" fails: n[1] is '0' and there are two
      // integer digits.
      ASSERT_TRUE(d.int_digits == 1 || n[d.sign] != '0') << "leading zero in " << n;
    }
    // Over thousands of numbers every bound is reached, and none is passed.
    EXPECT_EQ(seen_lo.sign, e.lo.sign);
    EXPECT_EQ(seen_hi.sign, e.hi.sign);
    EXPECT_EQ(seen_lo.int_digits, e.lo.int_digits);
    EXPECT_EQ(seen_hi.int_digits, e.hi.int_digits);
    EXPECT_EQ(seen_lo.frac_digits, e.lo.frac_digits);
    EXPECT_EQ(seen_hi.frac_digits, e.hi.frac_digits);
  }
}

TEST(NumbersGen, ShapeNamesRoundTrip) {
  for (Shape shape : kShapes) EXPECT_EQ(numbers_gen::parse_shape(numbers_gen::shape_name(shape)), shape);
  // Names are matched by case, so the enumerator's own spelling is refused.
  EXPECT_FALSE(numbers_gen::parse_shape("Mixed"));
  EXPECT_FALSE(numbers_gen::parse_shape(""));
}

}  // namespace
