// run() over hand-made tables: the cases that Part-built tables never hold but the
// runner must still get right (steps at the end column, restarts, bad targets).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "engine/runner.h"
#include "engine/tables.h"
#include "tests/engine/trace.h"

namespace tabparse::testing {
namespace {

Row filled(Step step) {
  Row row;
  row.fill(step);
  return row;
}

// Rows 0 and 3 as given, the exits undefined as tabulate leaves them.
TransitionTable table_of(const Row& start, const Row& inner) {
  TransitionTable table;
  table.rows = {start, filled(kUndefinedStep), filled(kUndefinedStep), inner};
  return table;
}

class RunnerTest : public ::testing::Test {
 protected:
  std::vector<std::string> codes;  // what the handlers received, and which continuation ran
  CharHandler record = CharHandler([this](int code) { codes.push_back(std::to_string(code)); }, "record");
  Handler mark = Handler([this] { codes.push_back("mark"); }, "mark");

  std::string run_on(const TransitionTable& table, std::string_view text) {
    return run([this] { codes.push_back("ok"); return std::string("ok"); },
               [this] { codes.push_back("fail"); return std::string("fail"); }, table, text);
  }
};

TEST_F(RunnerTest, EmptyTextReadsTheEndColumnFirst) {
  Row start = filled({Move::Stay, 2, nullptr});
  start[kEndOfInput] = {Move::StayCall, 1, mark.callee()};
  EXPECT_EQ(run_on(table_of(start, filled(kUndefinedStep)), ""), "ok");
  EXPECT_EQ(codes, (std::vector<std::string>{"mark", "ok"}));
}

// A consuming step at the end moves past the length; every later read is still
// the end column, and its handler receives 256.
TEST_F(RunnerTest, ConsumeCallAtTheEndGivesTheHandler256) {
  Row start = filled({Move::Stay, 2, nullptr});
  start[kEndOfInput] = {Move::ConsumeCall, 3, record.callee()};
  Row inner = filled({Move::Stay, 2, nullptr});
  inner[kEndOfInput] = {Move::ConsumeCall, 1, record.callee()};
  EXPECT_EQ(run_on(table_of(start, inner), ""), "ok");
  EXPECT_EQ(codes, (std::vector<std::string>{"256", "256", "ok"}));
}

// Target 0 restarts the automaton where the run stands, not at the first character.
TEST_F(RunnerTest, TargetZeroRestartsAtTheCurrentPosition) {
  Row start = filled({Move::Stay, 2, nullptr});
  start['a'] = {Move::ConsumeCall, 0, record.callee()};
  start['b'] = {Move::ConsumeCall, 1, record.callee()};
  EXPECT_EQ(run_on(table_of(start, filled(kUndefinedStep)), "aabz"), "ok");
  EXPECT_EQ(codes, (std::vector<std::string>{"97", "97", "98", "ok"}));
}

// Bytes are read unsigned, and a NUL does not end the text.
TEST_F(RunnerTest, BytesAreLookedUpAtTheirUnsignedCodes) {
  Row start = filled({Move::ConsumeCall, 0, record.callee()});
  start[kEndOfInput] = {Move::Stay, 1, nullptr};
  EXPECT_EQ(run_on(table_of(start, filled(kUndefinedStep)), std::string_view("\0\x80\xff", 3)), "ok");
  EXPECT_EQ(codes, (std::vector<std::string>{"0", "128", "255", "ok"}));
}

TEST_F(RunnerTest, BadTargetRaisesAndCallsNoContinuation) {
  for (const int target : {-1, 4, 5, 1 << 30, -(1 << 30)}) {
    SCOPED_TRACE(target);
    codes.clear();
    Row start = filled({Move::Stay, 2, nullptr});
    start['a'] = {Move::ConsumeCall, 3, record.callee()};
    Row inner = filled({Move::StayCall, target, mark.callee()});
    EXPECT_THROW(run_on(table_of(start, inner), "ab"), IndexOutOfBounds);
    // The calls made before the fault stay made.
    EXPECT_EQ(codes, (std::vector<std::string>{"97", "mark"}));
  }
}

TEST_F(RunnerTest, EmptyTableRaises) {
  EXPECT_THROW(run_on(TransitionTable{}, "a"), IndexOutOfBounds);
  EXPECT_TRUE(codes.empty());
}

TEST_F(RunnerTest, RunEndsAtTheFirstExitWithTextLeft) {
  Row start = filled({Move::Consume, 1, nullptr});
  EXPECT_EQ(run_on(table_of(start, filled(kUndefinedStep)), "xyz"), "ok");
  start = filled({Move::Consume, 2, nullptr});
  EXPECT_EQ(run_on(table_of(start, filled(kUndefinedStep)), "xyz"), "fail");
}

// Errors of handlers and continuations pass through unchanged.
TEST_F(RunnerTest, HandlerErrorsPassThrough) {
  struct Boom {};
  const Handler boom([] { throw Boom{}; }, "boom");
  Row start = filled({Move::StayCall, 1, boom.callee()});
  EXPECT_THROW(run_on(table_of(start, filled(kUndefinedStep)), ""), Boom);
  const TransitionTable accepting = table_of(filled({Move::Stay, 1, nullptr}), filled(kUndefinedStep));
  EXPECT_THROW(run([]() -> int { throw Boom{}; }, [] { return 0; }, accepting, ""), Boom);
}

// The continuations' result, of whatever type, is the result of the run and of
// the Parser.
TEST(Runner, ContinuationResultIsTheResult) {
  const auto parser = make_parser([] { return std::string("matched"); }, [] { return std::string("no match"); },
                                  seq(chr('a'), chr('b')));
  EXPECT_EQ(parser("ab"), "matched");
  EXPECT_EQ(parser("ax"), "no match");
  const auto counted = make_parser([] { return 1.5; }, [] { return -2.0; }, chr('a'));
  EXPECT_EQ(counted("a"), 1.5);
  EXPECT_EQ(counted(""), -2.0);
}

// Part-built tables, run twice: each run starts afresh, only handlers carry anything over.
TEST(Runner, RunsOfOneParserAreIndependent) {
  int digits = 0;
  const auto parser = make_parser(accept, reject, many1(range_with('0', '9', CharHandler([&digits](int) { ++digits; }))));
  EXPECT_TRUE(parser("12x"));
  EXPECT_EQ(digits, 2);
  EXPECT_FALSE(parser("x12"));
  EXPECT_EQ(digits, 2);
  EXPECT_TRUE(parser("123"));
  EXPECT_EQ(digits, 5);
}

}  // namespace
}  // namespace tabparse::testing
