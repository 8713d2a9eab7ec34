// Combinators through the whole pipeline: (text, outcome, characters consumed,
// handler calls in order). Nothing is given back: a failed branch keeps what it
// consumed and the calls it made.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"
#include "tests/engine/trace.h"

namespace tabparse::testing {
namespace {

// Runs small grammars from construction to parsing and compares what each run did with what was
// expected. A table pairs each grammar with texts and their traces, and one loop builds the
// grammar against a fresh CallLog, wraps both in a Tracer and compares every text. The log is the
// shared state: handlers made from it record their calls there, so the grammar and its Tracer must
// use the same one. The remaining tests cover a refused construction, repeated runs of one parser,
// and a parser used after its grammar is gone.
struct Case {
  const char* grammar_name;
  // A function and not a finished automaton, because the handlers have to be bound to a log that
  // exists only once the test runs.
  std::function<Automaton(const CallLog&)> grammar;
  // The texts are std::string so that a NUL can be part of one: the cases with NUL pass an
  // explicit length, which a plain C string would lose.
  std::vector<std::pair<std::string, Trace>> texts;
};

Automaton ab() { return seq(chr('a'), chr('b')); }

// Built on the first call and kept for the whole program. The lambdas capture nothing, so no entry
// depends on a log that has since been destroyed.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"seq(a, b)",
       [](const CallLog&) { return ab(); },
       {{"ab", {true, 2, {}}},
        {"abc", {true, 2, {}}},
        {"a", {false, 1, {}}},
        {"ac", {false, 1, {}}},
        {"b", {false, 0, {}}},
        {"", {false, 0, {}}}}},
      {"alt(a, b)",
       [](const CallLog&) { return alt(chr('a'), chr('b')); },
       {{"a", {true, 1, {}}}, {"b", {true, 1, {}}}, {"c", {false, 0, {}}}, {"", {false, 0, {}}}}},
      {"alt(seq(a, b), seq(a, c))",
       [](const CallLog&) { return alt(ab(), seq(chr('a'), chr('c'))); },
       // The second branch starts after the 'a' that the first consumed.
       {{"ac", {false, 1, {}}}, {"ab", {true, 2, {}}}, {"aac", {true, 3, {}}}}},
      {"alt(seq(a/g, b), c)",
       [](const CallLog& log) { return alt(seq(chr_with('a', log.char_handler("g")), chr('b')), chr('c')); },
       {{"ac", {true, 2, {"g('a')"}}}, {"a", {false, 1, {"g('a')"}}}, {"c", {true, 1, {}}}}},
      {"optional(a)",
       [](const CallLog&) { return optional(chr('a')); },
       {{"", {true, 0, {}}}, {"b", {true, 0, {}}}, {"a", {true, 1, {}}}}},
      {"optional(seq(a, b))",
       [](const CallLog&) { return optional(ab()); },
       {{"ac", {true, 1, {}}}, {"ab", {true, 2, {}}}}},
      {"optional_else(a, f)",
       [](const CallLog& log) { return optional_else(chr('a'), log.handler("f")); },
       {{"b", {true, 0, {"f"}}}, {"", {true, 0, {"f"}}}, {"a", {true, 1, {}}}}},
      {"many(a)",
       [](const CallLog&) { return many(chr('a')); },
       {{"aaab", {true, 3, {}}}, {"", {true, 0, {}}}, {"b", {true, 0, {}}}, {"aaa", {true, 3, {}}}}},
      {"many(seq(a, b))",
       [](const CallLog&) { return many(ab()); },
       // The third pass consumes the second 'a' of 'abac' and then fails.
       {{"ababx", {true, 4, {}}}, {"abac", {true, 3, {}}}}},
      {"many_after(f, a/g)",
       [](const CallLog& log) { return many_after(log.handler("f"), chr_with('a', log.char_handler("g"))); },
       {{"aab", {true, 2, {"f", "g('a')", "g('a')"}}}, {"", {true, 0, {"f"}}}}},
      {"many1(a)",
       [](const CallLog&) { return many1(chr('a')); },
       {{"", {false, 0, {}}}, {"b", {false, 0, {}}}, {"aaa", {true, 3, {}}}, {"ab", {true, 1, {}}}}},
      {"many1_after(f, a)",
       [](const CallLog& log) { return many1_after(log.handler("f"), chr('a')); },
       {{"", {false, 0, {"f"}}}, {"aa", {true, 2, {"f"}}}}},
      {"then_do(a/g, f)",
       [](const CallLog& log) { return then_do(chr_with('a', log.char_handler("g")), log.handler("f")); },
       {{"a", {true, 1, {"g('a')", "f"}}}, {"b", {false, 0, {}}}, {"", {false, 0, {}}}}},
      {"then_do(seq(a/g, b), f)",
       [](const CallLog& log) { return then_do(seq(chr_with('a', log.char_handler("g")), chr('b')), log.handler("f")); },
       {{"ac", {false, 1, {"g('a')"}}}, {"ab", {true, 2, {"g('a')", "f"}}}}},
      {"many_after(r, then_do(seq(many(' '), 'x'), add))",
       [](const CallLog& log) {
         // r runs before any symbol is read, hence its call even on the empty text. In "x  xx y"
         // add runs after 1, 4 and 5 characters; the fourth pass takes the blank, fails at 'y'
         // without calling add, and the repetition still succeeds at 6.
         return many_after(log.handler("r"), then_do(seq(many(chr(' ')), chr('x')), log.handler("add")));
       },
       // The blank before the 'y' stays consumed.
       {{"x  xx y", {true, 6, {"r", "add", "add", "add"}}}, {"", {true, 0, {"r"}}}}},
      {"seq of NUL and high bytes",
       [](const CallLog&) { return seq(chr(0), many1(range(128, 255))); },
       {{std::string("\0\x80\xff", 3), {true, 3, {}}},
        {std::string("\0\x7f", 2), {false, 1, {}}},
        {std::string("\0\0", 2), {false, 1, {}}}}},
      {"literal(\"if\")",
       [](const CallLog&) { return literal("if"); },
       {{"if", {true, 2, {}}},
        {"iff", {true, 2, {}}},
        {"i", {false, 1, {}}},
        {"in", {false, 1, {}}},
        {"", {false, 0, {}}}}},
      {"literal of one high byte",
       [](const CallLog&) { return literal("\xe9"); },
       {{"\xe9", {true, 1, {}}}, {"e", {false, 0, {}}}}},
  };
  return all;
}

TEST(Combinators, BehaveAsTheirTablesSay) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.grammar_name);
    // One log per grammar keeps the calls of one case out of the next.
    CallLog log;
    const Automaton grammar = c.grammar(log);
    const Tracer trace(grammar, log);
    for (const auto& [text, expected] : c.texts) {
      SCOPED_TRACE("text '" + text + "'");
      // The texts of a case share one log, yet each expected list holds only the calls of its own
      // text.
      EXPECT_EQ(trace(text), expected);
    }
  }
}

TEST(Combinators, LiteralOfNoLettersIsRefused) {
  try {
    literal("");
    // Reached only if literal returns; without it, a missing exception would let the test pass.
    ADD_FAILURE() << "an empty literal was built";
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "Invalid_argument(\"literal of an empty word\")");
  }
}

// The Parser holds its table: calls do not build again and do not share anything
// but what the handlers share.
TEST(Combinators, ParserRunsAreIndependent) {
  CallLog log;
  const auto parser = make_parser(accept, reject, many_after(log.handler("r"), chr_with('a', log.char_handler("g"))));
  // Building the parser must not call handlers: r is due when a run starts, not before.
  EXPECT_TRUE(log.calls().empty());
  EXPECT_TRUE(parser("ab"));
  // take also empties the log, so each later check sees only its own run. Here 'b' ends the
  // repetition, and the parser accepts with that character unread.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"r", "g('a')"}));
  EXPECT_TRUE(parser("aa"));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"r", "g('a')", "g('a')"}));
  EXPECT_TRUE(parser(""));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"r"}));
}

TEST(Combinators, ParserOutlivesItsGrammar) {
  CallLog log;
  // Declared empty so that it can be filled inside the block and used after it. decltype only
  // names the type and builds nothing.
  std::optional<decltype(make_parser(&accept, &reject, Automaton{}))> parser;
  {
    const Automaton grammar = then_do(chr('a'), log.handler("f"));
    parser.emplace(make_parser(&accept, &reject, grammar));
  }
  // The grammar has been destroyed by now, so this run would read freed memory if the table still
  // pointed into it. The log is declared outside the block because f writes to it here.
  EXPECT_TRUE((*parser)("a"));
  EXPECT_EQ(log.take(), std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace tabparse::testing
