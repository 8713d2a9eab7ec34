// The benchmark's grammar compiled as the program compiles it: totals bit for bit,
// the compiled table, the order of handler calls, and the arithmetic's rounding.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/check_choices.h"
#include "engine/dump.h"
#include "engine/parser.h"
#include "numbers/number_grammar.h"
#include "tests/numbers/totals.h"
#include "tests/support/reference_sum.h"

namespace {

using namespace std::string_literals;
using numbers_bench::testing::grammar_total;
using numbers_bench::testing::same_bits;
using tabparse::testing::reference_sum;

struct TotalCase {
  std::string line;
  double total;
};

// Every line a run reads, with the total it must leave, exact to the bit.
const std::vector<TotalCase> kTotals = {
    // worked examples
    {"-12,5 3,25", -9.25},
    {"12,5 34", 12.5},  // 34 never reaches a comma
    {"1,2,3", 1.5},     // ',3' is a number
    {"1 ,5", 0.0},      // a blank before the comma ends the run
    {"0,3", 0.30000000000000004},
    {"", 0.0},
    // numbers with an empty side, and numbers without separators
    {",", 0.0},
    {"-,", 0.0},  // adds -0.0, and 0.0 + -0.0 is +0.0
    {"12,", 12.0},
    {",5", 0.5},
    {"1,5-2,5", -1.0},
    {"1,5,5", 2.0},
    {"1,5 ", 1.5},
    {"   1,5   2,5", 4.0},
    // characters that end the run; what came before stays
    {"1,5\t2,5", 1.5},
    {"1,5 +2,5", 1.5},
    {"1,5 2.5", 1.5},
    {"1.5", 0.0},
    {"- 1,5", 0.0},
    {"--1,5", 0.0},
    {"1,5 x 2,5", 1.5},
    {"1,5\r2,5", 1.5},
    {"1,5 2,5\0 9,0"s, 4.0},
    {"1,5 \xff 9,0", 1.5},
    // rounding: integers exact, fraction weights from repeated multiplication
    {"1073741823,0", 1073741823.0},
    {"-1073741823,", -1073741823.0},
    {"0,003", 0.003000000000000001},
    {"0,59", 0.59000000000000008},
    {"0," + std::string(400, '9'), 1.0},  // the weight underflows to zero; later digits add nothing
};

TEST(NumberGrammar, RunLeavesTheSumOfTheCompletedNumbers) {
  for (const TotalCase& c : kTotals) {
    SCOPED_TRACE("line '" + c.line + "'");
    EXPECT_TRUE(same_bits(grammar_total(c.line), c.total));
  }
}

// int_part is 64 bits and wraps modulo 2^64; the double it becomes is the wrapped value.
TEST(NumberGrammar, IntegerPartWrapsModulo2To64) {
  const std::vector<TotalCase> cases = {
      {"9223372036854775807,", 9223372036854775807.0},    // 2^63 - 1, rounded to 2^63 as a double
      {"9223372036854775808,", -9223372036854775808.0},   // 2^63 wraps to -2^63
      {"-9223372036854775808,", 9223372036854775808.0},   // -(-2^63)
      {"18446744073709551615,", -1.0},                    // 2^64 - 1
      {"18446744073709551616,5", 0.5},                    // 2^64
      {"99999999999999999999,", 7766279631452241920.0},   // 10^20 - 1 mod 2^64
      {"4294967296,", 4294967296.0},                      // past 32 bits: still exact
  };
  for (const TotalCase& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    EXPECT_TRUE(same_bits(grammar_total(c.line), c.total));
    EXPECT_TRUE(same_bits(reference_sum(c.line), c.total));
  }
}

TEST(NumberGrammar, GrammarsHaveTheirLayoutSizes) {
  EXPECT_EQ(numbers_bench::number().size(), 30u);
  EXPECT_EQ(numbers_bench::numbers().size(), 45u);
}

TEST(NumberGrammar, CompilesToTheTwelveRowTable) {
  const auto parser = tabparse::make_parser([] {}, [] {}, numbers_bench::numbers());
  EXPECT_EQ(tabparse::dump(parser.table()),
            "0: else StayCall reset_total -> 4\n"
            "1: else Stay -> -1\n"
            "2: else Stay -> -1\n"
            "3: else StayCall add_number -> 4\n"
            "4: ' ' Consume -> 4 | '-' ConsumeCall set_negative -> 7 | else StayCall set_positive -> 7\n"
            "5: '-' ConsumeCall set_negative -> 7 | else StayCall set_positive -> 7\n"
            "6: else StayCall set_positive -> 7\n"
            "7: else StayCall start_int -> 8\n"
            "8: ',' Consume -> 10 | '0'..'9' ConsumeCall add_int_digit -> 8 | else Stay -> 1\n"
            "9: ',' Consume -> 10 | else Stay -> 1\n"
            "10: else StayCall start_frac -> 11\n"
            "11: '0'..'9' ConsumeCall add_frac_digit -> 11 | else StayCall add_number -> 4\n");
}

// A copy of `a` whose every handler first appends its name to `calls`.
tabparse::Automaton traced(const tabparse::Automaton& a, std::vector<std::string>& calls) {
  tabparse::Automaton copy = a;
  for (tabparse::State& state : copy)
    for (tabparse::Transition& t : state) {
      if (auto* r = std::get_if<tabparse::CharRangeAction>(&t.label)) {
        const tabparse::CharHandler inner = r->handler;
        r->handler = tabparse::CharHandler(
            [&calls, inner](int code) {
              calls.push_back(inner.name());
              inner(code);
            },
            inner.name());
      } else if (auto* act = std::get_if<tabparse::Action>(&t.label)) {
        const tabparse::Handler inner = act->handler;
        act->handler = tabparse::Handler(
            [&calls, inner] {
              calls.push_back(inner.name());
              inner();
            },
            inner.name());
      }
    }
  return copy;
}

TEST(NumberGrammar, HandlersRunInTheOrderTheLineIsRead) {
  std::vector<std::string> calls;
  bool succeeded = false;
  const auto parser = tabparse::make_parser([&] { succeeded = true; }, [] {}, traced(numbers_bench::numbers(), calls));
  parser("-12,5 3,25");
  EXPECT_TRUE(succeeded);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "reset_total",
                       "set_negative", "start_int", "add_int_digit", "add_int_digit", "start_frac", "add_frac_digit",
                       "add_number",
                       "set_positive", "start_int", "add_int_digit", "start_frac", "add_frac_digit", "add_frac_digit",
                       "add_number",
                       "set_positive", "start_int",  // the end of the line, where a comma was needed
                   }));
  EXPECT_TRUE(same_bits(numbers_bench::total, -9.25));
}

// The dropped item leaves its sign and digits behind, and the last completed
// number's fraction state; total is untouched.
TEST(NumberGrammar, DroppedItemLeavesItsSignAndDigits) {
  grammar_total("1,25 -34");
  EXPECT_TRUE(same_bits(numbers_bench::total, 1.25));
  EXPECT_EQ(numbers_bench::sign, -1.0);
  EXPECT_EQ(numbers_bench::int_part, 34);
  EXPECT_TRUE(same_bits(numbers_bench::frac_part, 0.25));
  EXPECT_TRUE(same_bits(numbers_bench::frac_scale, 0.1 * (0.1 * 0.1)));
}

// Fusing add_frac_digit's multiply and add would round once instead of twice. For
// the digits '59' the two differ; the handler must give the twice-rounded value.
TEST(NumberGrammar, FractionDigitIsMultipliedAndAddedWithoutFusing) {
  numbers_bench::start_frac();
  numbers_bench::add_frac_digit('5');
  const double part = numbers_bench::frac_part;
  const double scale = numbers_bench::frac_scale;
  const double product = 9.0 * scale;
  const double unfused = part + product;
  const double fused = std::fma(9.0, scale, part);
  ASSERT_NE(unfused, fused) << "these digits no longer tell fused from unfused";

  numbers_bench::add_frac_digit('9');
  EXPECT_TRUE(same_bits(numbers_bench::frac_part, unfused));
  EXPECT_FALSE(same_bits(numbers_bench::frac_part, fused));
  EXPECT_TRUE(same_bits(grammar_total("0,59"), unfused));
}

TEST(NumberGrammar, FractionWeightComesFromRepeatedMultiplication) {
  numbers_bench::start_frac();
  numbers_bench::add_frac_digit('0');
  EXPECT_TRUE(same_bits(numbers_bench::frac_scale, 0.010000000000000002));  // not 0.01
}

TEST(ReferenceSum, AgreesWithTheGrammarOnEveryCase) {
  for (const TotalCase& c : kTotals) {
    SCOPED_TRACE("line '" + c.line + "'");
    EXPECT_TRUE(same_bits(reference_sum(c.line), c.total));
  }
}

// No choice in the benchmark's grammar takes from what follows it; the one place
// that check_choices reports is the one the benchmark wants: an item that does not
// reach its comma ends the repetition, and the run succeeds with the total of the
// numbers before it.
TEST(NumberGrammar, GainsOnlyWhereAnItemIsCutShort) {
  const std::vector<tabparse::ChoiceReport> reports = tabparse::check_choices(numbers_bench::numbers());
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].message,
            "many_after: the grammar accepts \"0\": the repeated part reads \"0\" at the start and fails at end of "
            "text, where the repetition ends as if the part were not there; a commit around the repeated part "
            "(many_after > then_do) would reject the text at end of text");
  EXPECT_EQ(reports[0].commit, "many_after > then_do");
}

}  // namespace
