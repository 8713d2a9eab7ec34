// Dumps and error texts: the forms that people and programs read.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/run/program.h"
#include "tests/support/call_log.h"

namespace tabparse {
namespace {

// Graphviz output is for people; check only that it is well formed and complete.
TEST(Dump, DotNamesEveryEdgeAndEscapesQuotes) {
  const Handler f([] {}, "f \"quoted\"");
  const Automaton a = then_do(seq(chr('"'), chr('\\')), f);
  for (const std::string& dot : {to_dot(a), to_dot(compile(a))}) {
    SCOPED_TRACE(dot);
    EXPECT_EQ(dot.rfind("digraph ", 0), 0u);
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
    EXPECT_NE(dot.find("->"), std::string::npos);
    EXPECT_NE(dot.find("f \\\"quoted\\\""), std::string::npos);
    // Every quote inside a label is escaped, so quotes pair up on each line.
    std::size_t unescaped = 0;
    for (std::size_t i = 0; i < dot.size(); ++i)
      if (dot[i] == '"' && (i == 0 || dot[i - 1] != '\\')) ++unescaped;
    EXPECT_EQ(unescaped % 2, 0u);
  }
}

TEST(Dump, SymbolsAndUnnamedHandlers) {
  EXPECT_EQ(dump(Label{CharRange{0, 31}}), "CharRange(0..31)");
  EXPECT_EQ(dump(Label{CharRange{'\'', '\''}}), "CharRange('\\'')");
  EXPECT_EQ(dump(Label{CharRangeAction{128, 255, CharHandler([](int) {})}}), "CharRangeAction(128..255, _)");
  EXPECT_EQ(dump(Step{Move::Stay, kUndefinedTarget, nullptr}), "Stay -> -1");
}

// The Program as built, whole: where each row went, which steps follow their row
// or stay in it, and how each call is made. A decision lost shows as a changed text.
TEST(Dump, PrintsTheSmallProgram) {
  const testing::CallLog c;
  using Direct = CallDirectly<testing::Logged>;
  const CompactTable table = compile(seq(many(then_do(chr_with('a', c.direct_char_handler("a")), c.handler("h"))),
                                         alt(chr('b'), chr_with('c', c.char_handler("c")))));
  EXPECT_EQ(dump(Program(table, Direct::types), Direct::types),
            "program by byte: 2 rows of 257 steps, starting at row 0\n"
            "built to call 1 type directly; a run with the given types calls them directly\n"
            "callees: c0 a (direct 1), c1 c (thunk), c2 h (thunk)\n"
            "row 0: state 0\n"
            "  0..'`' 'd'..end: then failure\n"
            "  'a': calls c0, then state 4, follows\n"
            "  'b': then success, consumed\n"
            "  'c': calls c1, then success, consumed\n"
            "row 1: state 4, stays on 'a'\n"
            "  0..'`' 'd'..end: calls c2, then failure\n"
            "  'a': calls c2 c0, then state 4, stays\n"
            "  'b': calls c2, then success, consumed\n"
            "  'c': calls c2 c1, then success, consumed\n");
}

// The lines of `after` that are not in `before`, in order.
std::vector<std::string> new_lines(const std::string& before, const std::string& after) {
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      out.push_back(text.substr(at, end - at));
    }
    return out;
  };
  const std::vector<std::string> old = lines(before);
  std::vector<std::string> out;
  for (const std::string& line : lines(after))
    if (std::find(old.begin(), old.end(), line) == old.end()) out.push_back(line);
  return out;
}

// A run that would call its handlers through their thunks shows so: a program
// built without the types, and one run with types other than its own.
TEST(Dump, ShowsCallsFallingBackToThunks) {
  const testing::CallLog c;
  using Direct = CallDirectly<testing::Logged>;
  const CompactTable table = compile(then_do(many(chr_with('a', c.direct_char_handler("a"))), c.handler("h")));
  const std::string direct = dump(Program(table, Direct::types), Direct::types);
  EXPECT_EQ(new_lines(direct, dump(Program(table), Direct::types)),
            (std::vector<std::string>{"built to call 0 types directly; a run with the given types falls back to thunks",
                                      "callees: c0 h (thunk), c1 a (thunk)"}));
  EXPECT_EQ(new_lines(direct, dump(Program(table, Direct::types), CallDirectly<testing::Logged, int>::types)),
            std::vector<std::string>{
                "built to call 1 type directly; a run with the given types falls back to thunks"});
}

// A row's stay loop takes every code of the way it stays by, whether or not they
// are one range: here a blank's ' ' and '\t'..'\r'.
TEST(Dump, ShowsAStayLoopOverCodesApart) {
  const std::string text = dump(Program(compile(seq(many1(alt(chr(' '), range('\t', '\r'))), chr(';')))));
  EXPECT_NE(text.find("row 1: state 5, stays on 9..13 ' '\n"), std::string::npos) << text;
}

// A table too large for rows by symbol has rows by class: the classes are listed,
// and each step stands for the symbols of its classes.
TEST(Dump, PrintsRowsByClass) {
  const std::string text = dump(Program(compile(literal(std::string(60, 'a')))));
  EXPECT_EQ(text.substr(0, text.find("row 1:")),
            "program by class: 60 rows of 3 steps, starting at row 0\n"
            "classes: 0 0..'`' 'b'..255, 1 'a', 2 end\n"
            "built to call 0 types directly\n"
            "callees:\n"
            "row 0: state 0\n"
            "  0..'`' 'b'..end: then failure\n"
            "  'a': then state 4, follows\n");
}

// A capture's steps in every dump, by kind and slot: nested captures take a slot
// each, a Capture's handler type its own place among the direct types, and the
// Program drops a Mark that its own step unmarks.
TEST(Dump, PrintsCaptures) {
  const testing::CallLog c;
  using Direct = CallDirectly<testing::Logged>;
  const Automaton a =
      capture(seq(capture(many1(chr('a')), c.direct_text_handler("as")), chr(';')), c.text_handler("item"));
  EXPECT_EQ(dump(a),
            "0: Action(mark 1) -> 3\n"
            "1: []\n"
            "2: []\n"
            "3: Epsilon -> 6\n"
            "4: Epsilon -> 26\n"
            "5: Epsilon -> 27\n"
            "6: Action(mark 0) -> 9\n"
            "7: Epsilon -> 23\n"
            "8: Epsilon -> 5\n"
            "9: Epsilon -> 12\n"
            "10: Epsilon -> 21\n"
            "11: Epsilon -> 22\n"
            "12: CharRange('a') -> 13, Otherwise -> 14\n"
            "13: Epsilon -> 15\n"
            "14: Epsilon -> 11\n"
            "15: Epsilon -> 18\n"
            "16: Epsilon -> 10\n"
            "17: Epsilon -> 11\n"
            "18: CharRange('a') -> 19, Otherwise -> 20\n"
            "19: Epsilon -> 18\n"
            "20: Epsilon -> 16\n"
            "21: Action(capture 0 as) -> 7\n"
            "22: Action(unmark 0) -> 8\n"
            "23: CharRange(';') -> 24, Otherwise -> 25\n"
            "24: Epsilon -> 4\n"
            "25: Epsilon -> 5\n"
            "26: Action(capture 1 item) -> 1\n"
            "27: Action(unmark 1) -> 2\n");
  EXPECT_EQ(dump(compile(a)),
            "0: else StayCall mark 1 -> 3\n"
            "1: else Stay -> -1\n"
            "2: else Stay -> -1\n"
            "3: else StayCall mark 0 -> 4\n"
            "4: 'a' Consume -> 5 | else StayCall unmark 0 -> 10\n"
            "5: 'a' Consume -> 5 | else StayCall capture 0 as -> 8\n"
            "6: else StayCall capture 0 as -> 8\n"
            "7: else StayCall unmark 0 -> 10\n"
            "8: ';' Consume -> 9 | else StayCall unmark 1 -> 2\n"
            "9: else StayCall capture 1 item -> 1\n"
            "10: else StayCall unmark 1 -> 2\n");
  EXPECT_EQ(dump(Program(compile(a), Direct::types), Direct::types),
            "program by byte: 3 rows of 257 steps, starting at row 0\n"
            "built to call 1 type directly; a run with the given types calls them directly\n"
            "callees: c0 mark 1 (thunk), c1 mark 0 (thunk), c2 capture 0 as (direct 2), c3 unmark 1 (thunk), c4 "
            "capture 1 item (thunk), c5 unmark 0 (not called)\n"
            "row 0: state 0\n"
            "  0..'`' 'b'..end: then failure\n"
            "  'a': calls c0 c1, then state 5, follows\n"
            "row 1: state 5, stays on 'a'\n"
            "  0..':' '<'..'`' 'b'..end: calls c2 c3, then failure\n"
            "  ';': calls c2, then state 9, follows\n"
            "  'a': then state 5, stays\n"
            "row 2: state 9\n"
            "  0..end: calls c4, then success\n");
}

TEST(Dump, ProgramOfNoRows) { EXPECT_EQ(dump(Program::no_rows()), "no rows\n"); }

TEST(Errors, PrintedForms) {
  EXPECT_STREQ(IndexOutOfBounds().what(), "Invalid_argument(\"index out of bounds\")");
  EXPECT_EQ(IndexOutOfBounds().name(), "Invalid_argument");
  EXPECT_EQ(IndexOutOfBounds().message(), "index out of bounds");
  EXPECT_STREQ(InvalidArgument("String.create").what(), "Invalid_argument(\"String.create\")");
  EXPECT_STREQ(Error("Not_found", "").what(), "Not_found");
  EXPECT_STREQ(MalformedGrammar(7, kEndOfInput, "why").what(),
               "Invalid_argument(\"malformed grammar: state 7 at end of text: why\")");
  EXPECT_STREQ(MalformedGrammar(7, 0, "why", "many > optional", "reading NUL at the start").what(),
               "Invalid_argument(\"malformed grammar: in many > optional, reading NUL at the start (state 7): why\")");
  EXPECT_STREQ(MalformedGrammar(3, MalformedGrammar::kAnySymbol, "why").what(),
               "Invalid_argument(\"malformed grammar: state 3: why\")");
}

}  // namespace
}  // namespace tabparse
