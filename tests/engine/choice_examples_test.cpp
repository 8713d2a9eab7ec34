// The README's table of choices and repetitions that give nothing back: each
// grammar as written does what the table says, and what it says to write instead
// does what was meant.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/combinators.h"
#include "engine/keywords.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

// Whether `grammar` accepts `text` and how many of its bytes it reads.
Ended<bool> on(const Automaton& grammar, std::string_view text) {
  return make_parser([] { return true; }, [] { return false; }, grammar).parse(text);
}

struct Row {
  const char* name;
  Automaton written;
  Automaton instead;
  std::string text;
  Ended<bool> written_gives;
  Ended<bool> instead_gives;
};

TEST(ChoiceExamples, AsTheReadmeSays) {
  const Automaton digit = range('0', '9');
  const Automaton digits = many1(digit);
  const std::vector<Row> rows = {
      {"keyword set", alt({literal("for"), literal("foo"), literal("if"), literal("int")}),
       keywords({"for", "foo", "if", "int"}), "foo", {false, 2}, {true, 3}},
      {"shared beginning", alt(literal("te"), literal("to")), seq(chr('t'), alt(chr('e'), chr('o'))), "to",
       {false, 1}, {true, 2}},
      {"first alternative a beginning", alt(chr('a'), literal("ab")), seq(chr('a'), optional(chr('b'))), "ab",
       {true, 1}, {true, 2}},
      {"repetition and what follows", seq(many(chr('a')), chr('a')), many1(chr('a')), "a", {false, 1}, {true, 1}},
      {"option that fails part way", seq({digits, optional(seq(chr('.'), many1(digit))), chr(';')}),
       seq(digits, alt(chr(';'), seq({chr('.'), many1(digit), chr(';')}))), "3.;", {true, 3}, {false, 2}},
  };
  for (const Row& row : rows) {
    const Ended<bool> written = on(row.written, row.text);
    const Ended<bool> instead = on(row.instead, row.text);
    EXPECT_EQ(written.result, row.written_gives.result) << row.name;
    EXPECT_EQ(written.consumed, row.written_gives.consumed) << row.name;
    EXPECT_EQ(instead.result, row.instead_gives.result) << row.name;
    EXPECT_EQ(instead.consumed, row.instead_gives.consumed) << row.name;
  }
}

// A last record without its line end is read and then dropped by the repetition,
// without an error; the form that lets the text end a record counts it.
TEST(ChoiceExamples, LastRecordWithoutItsLineEnd) {
  int records = 0;
  const Handler count([&records] { ++records; }, "count");
  const Automaton record = seq({range('a', 'z'), chr('='), many1(range('0', '9'))});
  const Automaton written = many(then_do(seq(record, chr('\n')), count));
  const Automaton instead = seq(many(then_do(seq(record, alt(chr('\n'), end_of_input())), count)), end_of_input());
  const Ended<bool> dropped = on(written, "a=1\nb=2");
  EXPECT_TRUE(dropped.result);
  EXPECT_EQ(records, 1);
  records = 0;
  const Ended<bool> counted = on(instead, "a=1\nb=2");
  EXPECT_TRUE(counted.result);
  EXPECT_EQ(records, 2);
  EXPECT_FALSE(on(instead, "a=1\nb=2x").result);
}

}  // namespace
}  // namespace tabparse
