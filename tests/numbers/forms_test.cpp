// The benchmark's grammar and handlers through every form of a run (the table run,
// the Program with and without kDirect, the generated parser, whole and in pieces):
// the same total, bit for bit, as the generator and the engine-free reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/generated.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "generated/numbers_parser.h"
#include "numbers/number_grammar.h"
#include "numbers/numbers_gen.h"
#include "tests/engine/splits.h"
#include "tests/support/reference_sum.h"

namespace numbers_bench {
namespace {

using tabparse::make_parser;
using tabparse::testing::reference_sum;

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

double total_now() { return total; }
double failed() { return -1.0; }

constexpr numbers_gen::Shape kShapes[] = {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy,
                                          numbers_gen::Shape::Short};

// Every test here builds the same parsers: through thunks, with kDirect, and the
// generated one bound to the latter.
class NumbersForms : public ::testing::Test {
 protected:
  const decltype(make_parser(&total_now, &failed, numbers())) thunks = make_parser(&total_now, &failed, numbers());
  const decltype(make_parser(&total_now, &failed, numbers(), kDirect)) direct =
      make_parser(&total_now, &failed, numbers(), kDirect);
  const decltype(tabparse::bind_generated<NumbersParser>(direct)) generated =
      tabparse::bind_generated<NumbersParser>(direct);
};

// The line fed to a run of `parser` in pieces of `size` bytes: its total, and the
// bytes consumed in all.
template <class P>
double in_pieces(const P& parser, std::string_view line, std::size_t size, std::size_t& consumed) {
  auto run = parser.start();
  for (std::size_t at = 0; at < line.size(); at += size) {
    if (auto ended = run.feed(line.substr(at, std::min(size, line.size() - at)))) {
      consumed = ended->consumed;
      return ended->result;
    }
  }
  consumed = run.consumed();
  return run.finish();
}

tabparse::testing::Pieces cut(std::string_view text, std::size_t size) {
  tabparse::testing::Pieces pieces;
  for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
  return pieces;
}

TEST_F(NumbersForms, ProgramAndTableRunTotalsAreBitExact) {
  for (const numbers_gen::Shape shape : kShapes) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 7, .size = 20'000, .shape = shape});
    EXPECT_EQ(bits(direct(line.text)), bits(line.total));
    const double fast = thunks(line.text);
    const double slow = tabparse::run(&total_now, &failed, thunks.table(), line.text);
    EXPECT_EQ(bits(fast), bits(slow));
    EXPECT_EQ(bits(fast), bits(reference_sum(line.text)));
    EXPECT_EQ(bits(fast), bits(line.total));
  }
}

// Long lines of each shape in pieces of many sizes sum to the whole run's total,
// bit for bit, and a line that stops early stops at the same byte however it is cut.
TEST_F(NumbersForms, ProgramInPiecesOfEverySize) {
  for (const numbers_gen::Shape shape : kShapes) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 11, .size = 100'000, .shape = shape});
    const std::string early = line.text.substr(0, line.text.rfind(' ', 50'000)) + " 1,5 - 2,5";
    const double early_total = direct(early);
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, std::size_t{65536}}) {
      std::size_t consumed = 0;
      EXPECT_EQ(bits(in_pieces(direct, line.text, size, consumed)), bits(line.total));
      EXPECT_EQ(consumed, line.text.size());
      EXPECT_EQ(bits(in_pieces(direct, early, size, consumed)), bits(early_total));
      EXPECT_EQ(consumed, early.size() - 4) << "stops before the '-' that reaches no comma";
    }
  }
}

// The parser that the build's tabparse_generate_parser emitted.
TEST_F(NumbersForms, GeneratedTotalsAreBitExact) {
  for (const numbers_gen::Shape shape : kShapes) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 11, .size = 50'000, .shape = shape});
    EXPECT_EQ(bits(generated(line.text)), bits(line.total));
    EXPECT_EQ(bits(direct(line.text)), bits(line.total));
    EXPECT_EQ(bits(reference_sum(line.text)), bits(line.total));
  }
  for (const std::string_view text : {"", "-", "1,", "-0,5 x", "12,5-3,25  7,125,", "9223372036854775808,5"})
    EXPECT_EQ(bits(generated(text)), bits(reference_sum(text))) << "'" << text << "'";
}

// The generated parser fed a line in pieces of 1, 3 and 65536 bytes: the same
// total, bit for bit; a line whose last item reaches no comma ends inside a piece,
// at that item.
TEST_F(NumbersForms, GeneratedInPiecesAreBitExact) {
  for (const numbers_gen::Shape shape : kShapes) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 12, .size = 150'000, .shape = shape});
    const std::string stopped = line.text + " 12 7,5";  // "12 " reaches no comma: the run ends at the blank
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
      SCOPED_TRACE(size);
      tabparse::testing::PieceEnd end;
      EXPECT_EQ(bits(tabparse::testing::run_in_pieces(generated, cut(line.text, size), end)), bits(line.total));
      EXPECT_FALSE(end.in_a_piece);
      EXPECT_EQ(bits(tabparse::testing::run_in_pieces(generated, cut(stopped, size), end)), bits(line.total));
      EXPECT_TRUE(end.in_a_piece);
      tabparse::testing::PieceEnd program_end;
      (void)tabparse::testing::run_in_pieces(direct, {stopped}, program_end);
      EXPECT_EQ(end.consumed, program_end.consumed);
    }
  }
}

}  // namespace
}  // namespace numbers_bench
