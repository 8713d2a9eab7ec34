// Primitive parsers through the whole pipeline: what they accept, what they
// consume, and which handlers they call.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/parser.h"
#include "engine/tables.h"
#include "engine/construct/tabulate.h"
#include "tests/engine/trace.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

using namespace std::string_literals;

// The expected trace holds whether the text is accepted, how many characters are consumed, and the
// handler calls in order.
struct Case {
  std::string text;
  Trace expected;
};

// Pass the log whose handlers the grammar was built with, as the tracer pairs the two; a grammar
// without handlers expects empty call lists.
void expect_cases(const Automaton& grammar, CallLog& log, const std::vector<Case>& cases) {
  const Tracer trace(grammar, log);
  for (const Case& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    EXPECT_EQ(trace(c.text), c.expected);
  }
}

TEST(Primitives, ChrAcceptsItsCharacterAndNeverLooksFurther) {
  CallLog log;
  expect_cases(chr('a'), log,
               {
                   {"a", {true, 1, {}}},
                   {"ab", {true, 1, {}}},
                   {"b", {false, 0, {}}},
                   {"", {false, 0, {}}},
               });
}

TEST(Primitives, EmptyRangeRejectsEverything) {
  CallLog log;
  // The low bound lies above the high one, so no code fits between them; testing both bounds shows
  // that they are not swapped.
  expect_cases(range('b', 'a'), log, {{"a", {false, 0, {}}}, {"b", {false, 0, {}}}, {"", {false, 0, {}}}});
}

TEST(Primitives, BytesAreUnsignedCodesAndNulIsACharacter) {
  CallLog log;
  // The s suffix keeps the NUL: a plain "\0" would convert to an empty string and test the wrong
  // case.
  expect_cases(chr(0), log, {{"\0"s, {true, 1, {}}}, {"\0x"s, {true, 1, {}}}, {"x\0"s, {false, 0, {}}}, {"", {false, 0, {}}}});
  expect_cases(chr(255), log, {{"\xff", {true, 1, {}}}, {"\x7f", {false, 0, {}}}, {"\x80", {false, 0, {}}}});
  // The two bytes of "\xc3\xa9" count separately, so one range consumes only the first.
  expect_cases(range(128, 255), log, {{"\x80", {true, 1, {}}}, {"\xc3\xa9", {true, 1, {}}}, {"\x7f", {false, 0, {}}}});
  expect_cases(range_with(0, 255, log.char_handler("g")), log,
               {{"\0"s, {true, 1, {"g(0)"}}}, {"\xfe", {true, 1, {"g(254)"}}}, {"", {false, 0, {}}}});
}

TEST(Primitives, RangeWithCallsItsHandlerWithTheConsumedCode) {
  CallLog log;
  std::vector<int> codes;
  // This handler stores the raw int, which the log shows only as text: '5' must arrive as 53.
  const Automaton digit = range_with('0', '9', CharHandler([&codes](int c) { codes.push_back(c); }));
  EXPECT_TRUE(make_parser(accept, reject, digit)("5"));
  EXPECT_EQ(codes, std::vector<int>{53});

  expect_cases(range_with('0', '9', log.char_handler("f")), log,
               {
                   {"5", {true, 1, {"f('5')"}}},
                   {"90", {true, 1, {"f('9')"}}},
                   {"x", {false, 0, {}}},
                   {"", {false, 0, {}}},
               });
}

// Selection: the last covering range wins, else the last default.
TEST(Primitives, HandBuiltStateFollowsTheSelectionRule) {
  CallLog log;
  // On 'm' both ranges match and the later one rejects, with the character already consumed. On
  // '0' or at the end no range matches, so the later default, the action, beats Otherwise: h runs
  // and nothing is consumed.
  const Automaton a{
      State{{CharRange{'a', 'z'}, kAcceptState},
            {CharRange{'m', 'm'}, kRejectState},
            {Otherwise{}, kRejectState},
            {Action{log.handler("h")}, kAcceptState}},
      State{},
      State{},
  };
  expect_cases(a, log,
               {
                   {"a", {true, 1, {}}},
                   {"m", {false, 1, {}}},
                   {"0", {true, 0, {"h"}}},
                   {"", {true, 0, {"h"}}},
               });
}

TEST(Primitives, OneCharacterFormsEqualTheirRanges) {
  const CharHandler f([](int) {}, "f");
  // Both ends of the byte range and a code between; int{'a'} gives the braced list a single
  // element type, without which it would not compile.
  for (const int c : {0, int{'a'}, 255}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(tabulate(chr(c)).rows, tabulate(range(c, c)).rows);
    // Both sides take the same f, so the rows differ only if the two forms build different tables.
    EXPECT_EQ(tabulate(chr_with(c, f)).rows, tabulate(range_with(c, c, f)).rows);
  }
}

TEST(Primitives, BuildingCallsNoHandler) {
  CallLog log;
  const Automaton a = range_with('0', '9', log.char_handler("f"));
  const auto parser = make_parser(accept, reject, a);
  // Checked after both the grammar and the parser are built, so a call made by either step would
  // show here.
  EXPECT_TRUE(log.calls().empty());
  EXPECT_TRUE(parser("7"));
  EXPECT_EQ(log.calls(), std::vector<std::string>{"f('7')"});
}

}  // namespace
}  // namespace tabparse::testing
