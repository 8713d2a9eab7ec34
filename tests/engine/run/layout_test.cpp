// Combinator layouts, state by state: later passes and the benchmark grammar rely
// on these exact numberings, so they are compared as whole dumps.

#include <gtest/gtest.h>

#include <string>

#include "engine/combinators.h"
#include "engine/dump.h"

namespace tabparse {
namespace {

// Builds small automata with the combinators and compares their dump text or their state count
// with values worked out by hand. In the combinator results state 0 is the entry, 1 the success
// exit and 2 the failure exit; operands follow from state 3 in order, their targets raised by
// their offset and their own two exits turned into forwarding steps. The tests share this one
// handler, which does nothing and serves only to be recognised by its name in a dump.
const Handler f([] {}, "f");

// The first operand takes states 3 to 5 and the second starts at 3 + 3 = 6. Success of 'a' (4)
// therefore forwards to 6, while either failure (5 or 8) goes straight to exit 2.
TEST(Layout, SeqOfTwoCharacters) {
  EXPECT_EQ(dump(seq(chr('a'), chr('b'))),
            "0: Epsilon -> 3\n"
            "1: []\n"
            "2: []\n"
            "3: CharRange('a') -> 4, Otherwise -> 5\n"
            "4: Epsilon -> 6\n"
            "5: Epsilon -> 2\n"
            "6: CharRange('b') -> 7, Otherwise -> 8\n"
            "7: Epsilon -> 1\n"
            "8: Epsilon -> 2\n");
}

// States 3 to 5 are the compulsory copy, and 6 to 11 a whole embedded many with its own operand at
// 6 + 3 = 9. Failing the first copy fails (5 to 2); failing a later one succeeds (11 to 7 to 1).
// No state leads to 8, the inner failure exit, but it still holds its number.
const char* const kMany1Tail =
    "1: []\n"
    "2: []\n"
    "3: CharRange('a') -> 4, Otherwise -> 5\n"
    "4: Epsilon -> 6\n"
    "5: Epsilon -> 2\n"
    "6: Epsilon -> 9\n"
    "7: Epsilon -> 1\n"
    "8: Epsilon -> 2\n"
    "9: CharRange('a') -> 10, Otherwise -> 11\n"
    "10: Epsilon -> 9\n"
    "11: Epsilon -> 7\n";

TEST(Layout, Many1EmbedsTwoCopies) {
  // The two forms differ only in state 0, so they share the tail.
  EXPECT_EQ(dump(many1(chr('a'))), std::string("0: Epsilon -> 3\n") + kMany1Tail);
  EXPECT_EQ(dump(many1_after(f, chr('a'))), std::string("0: Action(f) -> 3\n") + kMany1Tail);
}

TEST(Layout, RepeatedPatternOfTheBenchmark) {
  const Handler r([] {}, "r");
  const Handler add([] {}, "add");
  // Each nesting level adds a head of three states: then_do at 3, seq at 6, many at 9, then the
  // characters at 12 and 15. After an 'x', 16 leads to 7, which runs add, then 4 returns to 3
  // rather than 0, so r runs once and not per round.
  EXPECT_EQ(dump(many_after(r, then_do(seq(many(chr(' ')), chr('x')), add))),
            "0: Action(r) -> 3\n"
            "1: []\n"
            "2: []\n"
            "3: Epsilon -> 6\n"
            "4: Epsilon -> 3\n"
            "5: Epsilon -> 1\n"
            "6: Epsilon -> 9\n"
            "7: Action(add) -> 4\n"
            "8: Epsilon -> 5\n"
            "9: Epsilon -> 12\n"
            "10: Epsilon -> 15\n"
            "11: Epsilon -> 8\n"
            "12: CharRange(' ') -> 13, Otherwise -> 14\n"
            "13: Epsilon -> 12\n"
            "14: Epsilon -> 10\n"
            "15: CharRange('x') -> 16, Otherwise -> 17\n"
            "16: Epsilon -> 7\n"
            "17: Epsilon -> 8\n");
}

// One operand a = chr('a') (3 states) under each single-operand combinator: the
// head, a at offset 3 with its exits forwarding as the combinator wants, and the
// replacements that optional_else and then_do make.
TEST(Layout, SingleOperandCombinators) {
  const Automaton a = chr('a');
  const std::string body = "3: CharRange('a') -> 4, Otherwise -> 5\n";
  const std::string exits = "1: []\n2: []\n";
  struct Expected {
    const char* name;
    Automaton result;
    std::string dump;
  };
  // Only states 0, 4 and 5 tell the single-operand results apart: a loop sends 4 back to 3, and an
  // optional sends 5 to the success exit.
  const Expected cases[] = {
      {"alt", alt(a, chr('b')),
       "0: Epsilon -> 3\n" + exits + body +
           "4: Epsilon -> 1\n5: Epsilon -> 6\n6: CharRange('b') -> 7, Otherwise -> 8\n7: Epsilon -> 1\n"
           "8: Epsilon -> 2\n"},
      {"optional", optional(a), "0: Epsilon -> 3\n" + exits + body + "4: Epsilon -> 1\n5: Epsilon -> 1\n"},
      {"optional_else", optional_else(a, f), "0: Epsilon -> 3\n" + exits + body + "4: Epsilon -> 1\n5: Action(f) -> 1\n"},
      {"many", many(a), "0: Epsilon -> 3\n" + exits + body + "4: Epsilon -> 3\n5: Epsilon -> 1\n"},
      {"many_after", many_after(f, a), "0: Action(f) -> 3\n" + exits + body + "4: Epsilon -> 3\n5: Epsilon -> 1\n"},
      {"then_do", then_do(a, f), "0: Epsilon -> 3\n" + exits + body + "4: Action(f) -> 1\n5: Epsilon -> 2\n"},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(dump(e.result), e.dump);
  }
}

TEST(Layout, Lengths) {
  const Automaton a = chr('a');
  const Automaton b = range('0', '9');
  const Automaton ab = seq(a, chr('b'));
  EXPECT_EQ(seq(a, b).size(), 9u);
  EXPECT_EQ(alt(a, b).size(), 9u);
  // A head of 3, one copy of 3, and an embedded many of 3 + 3 make 12; with the 9 states of ab the
  // same sum is 3 + 9 + 12 = 24.
  EXPECT_EQ(many1(a).size(), 12u);
  EXPECT_EQ(many1_after(f, a).size(), 12u);
  EXPECT_EQ(many1(ab).size(), 24u);
  EXPECT_EQ(seq(ab, a).size(), 3u + 9u + 3u);
  for (const Automaton& r : {optional(ab), optional_else(ab, f), many(ab), many_after(f, ab), then_do(ab, f)})
    EXPECT_EQ(r.size(), 3u + 9u);
}

TEST(Layout, ShiftRaisesEveryTargetAndEmbedRewiresTheExits) {
  // Targets 7 and -1 lie outside the four states on purpose: shifting is plain addition, giving 17
  // and 9, with no range check. State 1 has a step of its own, to show that embed replaces
  // whatever an exit held.
  const Automaton a{State{{CharRange{'a', 'a'}, 1}, {Otherwise{}, 7}}, State{{Otherwise{}, 0}}, State{}, State{{Otherwise{}, -1}}};
  EXPECT_EQ(dump(shift(a, 10)),
            "0: CharRange('a') -> 11, Otherwise -> 17\n"
            "1: Otherwise -> 10\n"
            "2: []\n"
            "3: Otherwise -> 9\n");
  // succ and fail are numbers of the assembled automaton and are not shifted.
  EXPECT_EQ(dump(embed(a, 10, 4, 5)),
            "0: CharRange('a') -> 11, Otherwise -> 17\n"
            "1: Epsilon -> 4\n"
            "2: Epsilon -> 5\n"
            "3: Otherwise -> 9\n");
}

TEST(Layout, OperandsAreNeverModified) {
  const Automaton x = many_after(f, alt(chr_with('a', CharHandler([](int) {}, "g")), chr('b')));
  // The text is taken before any combinator runs, so a change made through shared state would show
  // in the second dump.
  const std::string before = dump(x);
  [[maybe_unused]] const Automaton results[] = {
      seq(x, x),   alt(x, x),        optional(x), optional_else(x, f), many(x),          many_after(f, x),
      many1(x),    many1_after(f, x), then_do(x, f), shift(x, 5),       embed(x, 3, 1, 2),
  };
  EXPECT_EQ(dump(x), before);
}

// Labels (and their handlers) are shared with the operand, not copied.
TEST(Layout, ResultsShareHandlers) {
  const Handler g([] {}, "g");
  const Automaton a = then_do(chr('a'), g);
  const Automaton s = seq(a, a);
  // The operand has 6 states with its Action at 4, so the copies hold it at 3 + 4 = 7 and 3 + 6 +
  // 4 = 13. std::get throws if the label there is of another kind.
  const auto& first = std::get<Action>(s[7][0].label);    // a's state 4 at offset 3
  const auto& second = std::get<Action>(s[4 + 3 + a.size()][0].label);
  EXPECT_EQ(first.handler, g);
  EXPECT_EQ(second.handler, g);
}

}  // namespace
}  // namespace tabparse
