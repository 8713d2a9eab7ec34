// Dumps and error texts: the forms that people and programs read.

#include <gtest/gtest.h>

#include <string>

#include "engine/combinators.h"
#include "engine/compile.h"
#include "engine/dump.h"
#include "engine/error.h"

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
