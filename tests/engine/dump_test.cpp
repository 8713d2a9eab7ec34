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
            "program by byte: 7 rows of 257 steps, starting at row 0\n"
            "built to call 1 type directly; a run with the given types calls them directly\n"
            "callees: c0 a (direct 1), c1 c (thunk), c2 h (thunk)\n"
            "row 0: state 0\n"
            "  0..'`' 'd'..end: then failure\n"
            "  'a': calls c0, then state 4, follows\n"
            "  'b': then success, consumed\n"
            "  'c': calls c1, then success, consumed\n"
            "row 1: state 4, stay range 'a'\n"
            "  0..'`' 'd'..end: calls c2, then failure\n"
            "  'a': calls c2 c0, then state 4, stays\n"
            "  'b': calls c2, then success, consumed\n"
            "  'c': calls c2 c1, then success, consumed\n"
            "row 2: state 1, an exit: never read\n"
            "row 3: state 2, an exit: never read\n"
            "row 4: state 3\n"
            "  0..'`' 'd'..end: then failure\n"
            "  'a': calls c0, then state 4\n"
            "  'b': then success, consumed\n"
            "  'c': calls c1, then success, consumed\n"
            "row 5: state 5\n"
            "  0..'a' 'd'..end: then failure\n"
            "  'b': then success, consumed\n"
            "  'c': calls c1, then success, consumed\n"
            "row 6: state 6\n"
            "  0..'b' 'd'..end: then failure\n"
            "  'c': calls c1, then success, consumed\n");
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

// A table too large for rows by symbol has rows by class: the classes are listed,
// and each step stands for the symbols of its classes.
TEST(Dump, PrintsRowsByClass) {
  const std::string text = dump(Program(compile(literal(std::string(60, 'a')))));
  EXPECT_EQ(text.substr(0, text.find("row 1:")),
            "program by class: 63 rows of 3 steps, starting at row 0\n"
            "classes: 0 0..'`' 'b'..255, 1 'a', 2 end\n"
            "built to call 0 types directly\n"
            "callees:\n"
            "row 0: state 0\n"
            "  0..'`' 'b'..end: then failure\n"
            "  'a': then state 4, follows\n");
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
