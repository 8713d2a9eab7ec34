// A refused grammar's message names the part at fault as its author wrote it:
// the alternative that lets a repetition go round (not the one that failed before
// it), the combinator written (many1, not the seq and many it is made of), a
// primitive when there is no combinator, every symbol at which it loops (as a
// set, not the lowest of them), and every byte of the author's names escaped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/parser.h"

namespace tabparse {
namespace {

using namespace detail;

constexpr const char* kLoops =
    ": a chain of moves that read no input comes back to this state (a repetition whose body can succeed without "
    "consuming input?)";
constexpr const char* kCalls =
    ": handlers are called round a cycle of steps that consume nothing (a repetition whose body can succeed "
    "without consuming input?); each time round it calls ";

struct Case {
  const char* name;
  Automaton grammar;
  std::string message;
  int state;
  int symbol;
};

TEST(MalformedPlaces, MessagesNameThePartAtFault) {
  const Handler h([] {}, "h");
  const std::vector<Case> cases = {
      {"the second alternative can be empty", many(alt(chr('a'), optional(chr('b')))),
       "in many > alt[2] > optional, reading any byte but 'a' or 'b', or end of text, at the start (state 12)" +
           std::string(kLoops),
       12, 0},
      {"the second alternative reads nothing at the end", many(alt(chr('a'), end_of_input())),
       "in many > alt[2], reading end of text at the start (state 9)" + std::string(kLoops), 9, kEndOfInput},
      {"the first alternative can be empty", many(alt(optional(chr('a')), chr('b'))),
       "in many > alt[1] > optional, reading any byte but 'a', or end of text, at the start (state 9)" +
           std::string(kLoops),
       9, 0},
      {"any byte but one loops", seq(chr('x'), many(optional(chr('\xe9')))),
       "in seq[2] > many > optional, reading any byte but 0xE9, or end of text, after \"x\" (state 12)" +
           std::string(kLoops),
       12, 0},
      {"many1 as written", many1(optional(chr('\0'))),
       "in many1 > optional, reading any byte but NUL, or end of text, at the start (state 15)" + std::string(kLoops),
       15, 1},
      {"many1_after as written", seq(chr('a'), many1_after(h, optional(chr('x')))),
       "in seq[2] > many1_after > optional, reading any byte but 'x', or end of text, after \"a\" (state 21)" +
           std::string(kLoops),
       21, 0},
      {"a primitive alone", range_with(0x80, 0xff, CharHandler{}),
       "in range_with, reading 0x80..0xFF at the start (state 0): a step calls an empty handler", 0,
       MalformedGrammar::kAnySymbol},
      {"a handler's name, escaped", many(then_do(optional(chr('a')), Handler([] {}, std::string("f\0\n\xff", 4)))),
       "in many > then_do > optional, reading any byte but 'a', or end of text, at the start (state 9)" +
           std::string(kCalls) + "\"f\\x00\\n\\xff\"",
       9, 0},
      {"a loop no text leads to", alt(optional(chr('x')), many(optional(chr('y')))),
       "in alt[2] > many > optional, reading any byte but 'y', or end of text, where no text leads (state 15)" +
           std::string(kLoops),
       15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      make_parser([] { return true; }, [] { return false; }, c.grammar);
      ADD_FAILURE() << "accepted";
    } catch (const MalformedGrammar& e) {
      EXPECT_EQ(e.message(), "malformed grammar: " + c.message);
      EXPECT_EQ(e.state(), c.state);
      EXPECT_EQ(e.symbol(), c.symbol);
    }
  }
}

}  // namespace
}  // namespace tabparse
