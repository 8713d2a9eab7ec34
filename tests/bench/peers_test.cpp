// Every form of the peers' table (the tools a user might pick instead, the hand
// loop and the engine's own forms) leaves the engine's total, bit for bit, on the
// lines where a difference in reading would show.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/peers/peers.h"
#include "numbers/numbers_gen.h"
#include "tests/numbers/totals.h"

namespace {

using namespace std::string_literals;
using numbers_bench::testing::grammar_total;
using numbers_bench::testing::same_bits;

void expect_all_forms_agree(const std::string& line) {
  const double expected = grammar_total(line);
  for (const numbers_peers::Form& form : numbers_peers::forms())
    EXPECT_TRUE(same_bits(form.total(line), expected)) << form.name << " on \"" << line << "\"";
}

TEST(Peers, TableStartsWithTheYardstick) {
  ASSERT_FALSE(numbers_peers::forms().empty());
  EXPECT_EQ(numbers_peers::forms().front().name, "hand loop");
  // A build without some tool leaves its peer out (TABPARSE_REQUIRE_PEERS makes that
  // an error, as CI has it); say so rather than pass as if it had been checked.
  if (!numbers_peers::skipped_forms().empty()) GTEST_SKIP() << "not built:\n" << numbers_peers::skipped_forms();
}

const std::vector<std::string> kEdgeLines = {
    "",
    "-12,5 3,25",
    // signs
    "-1,5", "-,5", "--1,5", "- 1,5", "1,5 -2,5", "1,5-2,5", "-", "1,5 -",
    // empty sides, lone commas, numbers without separators
    ",", ",,", "-,", "12,", ",5", "1,2,3", "1,52,5", "1,5,,", "   ,  ,",
    // items that stop the run where they stand: what came before stays
    "12,5 34", "1 ,5", "1.5", "1,5 +2,5", "1,5\t2,5", "1,5 x 2,5", "1,5\r2,5", "1,5 2,5\0 9,0"s, "\0"s,
    "1,5 2,5 12", "1,5 2,5 -",
    // bytes 128..255, on their own and where a digit or a blank would be
    "1,5 \x80 9,0", "1,5\xff", "\xb0,5", "1,\xb9", "1\xac,5", "\xff\xfe\x80",
    // integer parts at and past 2^63 - 1 wrap as 64-bit two's complement
    "9223372036854775807,", "9223372036854775808,", "-9223372036854775808,5", "18446744073709551615,5",
    "18446744073709551616,", "123456789012345678901234567890,1",
    // fractions long enough that the weight rounds, then underflows
    "0,12345678901234567890", "1," + std::string(400, '9'),
};

TEST(Peers, EdgeLines) {
  for (const std::string& line : kEdgeLines) expect_all_forms_agree(line);
}

// Every line of up to five bytes over the bytes that matter: each place where one
// reading could part from another.
TEST(Peers, AllShortLines) {
  constexpr std::string_view kAlphabet("-, 09\xff\0", 7);
  std::string line;
  auto visit = [&](auto& self, std::size_t left) -> void {
    expect_all_forms_agree(line);
    if (left == 0) return;
    for (char c : kAlphabet) {
      line.push_back(c);
      self(self, left - 1);
      line.pop_back();
    }
  };
  visit(visit, 5);
}

TEST(Peers, GeneratedLines) {
  for (const numbers_gen::Shape shape : {numbers_gen::Shape::Mixed, numbers_gen::Shape::DigitHeavy,
                                         numbers_gen::Shape::Short}) {
    const numbers_gen::Line line = numbers_gen::generate({.seed = 11, .size = 20'000, .shape = shape});
    for (const numbers_peers::Form& form : numbers_peers::forms())
      EXPECT_TRUE(same_bits(form.total(line.text), line.total)) << form.name << ", " << numbers_gen::shape_name(shape);
  }
}

}  // namespace
