// Epsilon elimination, pass by pass: the search, the removal's renumbering, and the
// whole elimination, with the table and parser that the result compiles to.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/construct/collapse.h"
#include "engine/combinators.h"
#include "engine/dump.h"
#include "engine/construct/eliminate.h"
#include "engine/parser.h"
#include "engine/construct/tabulate.h"
#include "tests/engine/run_cases.h"
#include "tests/engine/trace.h"
#include "tests/support/literal_elimination.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

// One expected step: `hit` is numbered as the automaton stands before the pass, `result` is the
// dump after it. Removing a state moves the higher ones down, so successive hits can name the same
// number for different states.
struct Pass {
  Hit hit;
  std::string result;
};

// Runs the passes by hand, checking each hit and each intermediate automaton.
void expect_passes(const Automaton& start, const std::vector<Pass>& passes) {
  Automaton a = start;
  for (std::size_t k = 0; k < passes.size(); ++k) {
    SCOPED_TRACE("pass " + std::to_string(k + 1));
    const std::optional<Hit> hit = find_first_epsilon(a);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, passes[k].hit);
    a = remove_state(a, *hit);
    EXPECT_EQ(dump(a), passes[k].result);
  }
  // The list must be complete: nothing may be left to find after the last pass. The Epsilon of
  // state 0 remains in the expected dumps, so the search does not count it.
  EXPECT_EQ(find_first_epsilon(a), std::nullopt);
  EXPECT_EQ(dump(eliminate_epsilons(start)), dump(a));
  // Each pass removes one state: the worked example lists four passes and goes from nine states to
  // five.
  EXPECT_EQ(eliminate_epsilons(start).size(), start.size() - passes.size());
}

// States 0 to 2 as these tests expect them after a pass. They hold still because the states
// removed are numbered 4 or above and state 0 leads to 3, below them.
const char* const kHead = "0: Epsilon -> 3\n1: []\n2: []\n";

TEST(Elimination, WorkedExamplePassByPass) {
  const Automaton a = seq(chr('a'), chr('b'));
  const std::string before = dump(a);
  const std::string head = kHead;
  // Pass 2 shows both effects of a removal. State 4 forwards to 2, so state 3's Otherwise -> 4
  // becomes 2; its 'a' -> 5 becomes 4 because the state it means has moved down. The new state 4
  // reads 'b', so the next hit is 5.
  expect_passes(a, {
                       {{4, 6},
                        head +
                            "3: CharRange('a') -> 5, Otherwise -> 4\n4: Epsilon -> 2\n"
                            "5: CharRange('b') -> 6, Otherwise -> 7\n6: Epsilon -> 1\n7: Epsilon -> 2\n"},
                       {{4, 2},
                        head +
                            "3: CharRange('a') -> 4, Otherwise -> 2\n4: CharRange('b') -> 5, Otherwise -> 6\n"
                            "5: Epsilon -> 1\n6: Epsilon -> 2\n"},
                       {{5, 1},
                        head +
                            "3: CharRange('a') -> 4, Otherwise -> 2\n4: CharRange('b') -> 1, Otherwise -> 5\n"
                            "5: Epsilon -> 2\n"},
                       {{5, 2}, head + "3: CharRange('a') -> 4, Otherwise -> 2\n4: CharRange('b') -> 1, Otherwise -> 2\n"},
                   });
  EXPECT_EQ(dump(a), before);
}

TEST(Elimination, WorkedExampleCompiles) {
  const Automaton a = seq(chr('a'), chr('b'));
  // State 0 held nothing but Epsilon -> 3, yet its row equals state 3's: the step between them is
  // folded away, and the first character is decided in row 0.
  EXPECT_EQ(dump(collapse(tabulate(eliminate_epsilons(a)))),
            "0: 'a' Consume -> 4 | else Stay -> 2\n"
            "1: else Stay -> -1\n"
            "2: else Stay -> -1\n"
            "3: 'a' Consume -> 4 | else Stay -> 2\n"
            "4: 'b' Consume -> 1 | else Stay -> 2\n");
  const auto parser = make_parser(accept, reject, a);
  EXPECT_EQ(dump(parser.table()), dump(collapse(tabulate(eliminate_epsilons(a)))));
  for (const char* text : {"ab", "abc"}) EXPECT_TRUE(parser(text)) << text;
  for (const char* text : {"ac", "b", ""}) EXPECT_FALSE(parser(text)) << text;
}

TEST(Elimination, NothingToRemoveGivesTheInputBack) {
  const Handler f([] {}, "f");
  for (const Automaton& a : {chr('a'), range_with('0', '9', CharHandler([](int) {}, "g")), single(Epsilon{}),
                             single(Action{f}), Automaton{}}) {
    EXPECT_EQ(find_first_epsilon(a), std::nullopt);
    EXPECT_EQ(dump(eliminate_epsilons(a)), dump(a));
  }
}

// Whatever a forwarding state holds besides its Epsilon is lost with it.
TEST(Elimination, ForwardingStateIsRemovedWhole) {
  const Automaton a{
      State{{Epsilon{}, 3}},
      State{},
      State{},
      State{{CharRange{'a', 'a'}, 4}, {Otherwise{}, 2}},
      State{{Otherwise{}, 5}, {Epsilon{}, 7}},
      State{{CharRange{'b', 'b'}, 1}, {Otherwise{}, 2}},
      State{{CharRange{'c', 'c'}, 1}, {Otherwise{}, 2}},
      State{{CharRange{'d', 'd'}, 1}, {Otherwise{}, 2}},
  };
  // 'a' -> 4 takes the Epsilon's target 7, which is 6 once state 4 is gone. The old state 5 stays
  // as the new 4 although nothing leads to it: removal takes out the forwarding state alone.
  expect_passes(a, {{{4, 7},
                     std::string(kHead) +
                         "3: CharRange('a') -> 6, Otherwise -> 2\n4: CharRange('b') -> 1, Otherwise -> 2\n"
                         "5: CharRange('c') -> 1, Otherwise -> 2\n6: CharRange('d') -> 1, Otherwise -> 2\n"}});
  CallLog log;
  EXPECT_EQ(trace(a, "ad", log), (Trace{true, 2, {}}));
  // State 4's Otherwise -> 5 is listed first and would let 'b' succeed; the run fails after 'a'
  // because the Epsilon to 7 decides, so the removal drops nothing that this run uses.
  EXPECT_EQ(trace(a, "ab", log), (Trace{false, 1, {}}));
}

TEST(Elimination, FirstEpsilonOfAStateDecides) {
  const Automaton a{
      State{{Epsilon{}, 3}},
      State{},
      State{},
      State{{CharRange{'a', 'a'}, 4}, {Otherwise{}, 2}},
      State{{Epsilon{}, 1}, {Action{Handler([] {}, "f")}, 2}, {Epsilon{}, 2}},
  };
  expect_passes(a, {{{4, 1}, std::string(kHead) + "3: CharRange('a') -> 1, Otherwise -> 2\n"}});
}

// A chain is removed lowest state first, and what led into it ends up at the new
// number of the state at its end.
TEST(Elimination, ChainsAreRemovedLowestFirst) {
  const Automaton a{
      State{{Epsilon{}, 3}},
      State{},
      State{},
      State{{CharRange{'a', 'a'}, 5}, {Otherwise{}, 4}},
      State{{Epsilon{}, 6}},
      State{{Epsilon{}, 4}},
      State{{CharRange{'b', 'b'}, 1}, {Otherwise{}, 2}},
  };
  // Pass 1 sends both ways into 4 on to 6, which is now 5; the old state 5 becomes 4 and forwards
  // there. Pass 2 turns 'a' -> 4 into 5 and renumbers it to 4, where Otherwise -> 5 arrives too.
  expect_passes(a, {
                       {{4, 6},
                        std::string(kHead) +
                            "3: CharRange('a') -> 4, Otherwise -> 5\n4: Epsilon -> 5\n"
                            "5: CharRange('b') -> 1, Otherwise -> 2\n"},
                       {{4, 5}, std::string(kHead) + "3: CharRange('a') -> 4, Otherwise -> 4\n4: CharRange('b') -> 1, Otherwise -> 2\n"},
                   });
}

// remove_state is arithmetic on numbers: targets outside the automaton are
// renumbered by the same rule, and t = i yields i - 1.
TEST(Elimination, RemoveStateRenumbersByArithmeticAlone) {
  const Automaton a{
      State{{Otherwise{}, 4}},
      State{},
      State{},
      State{{CharRange{'a', 'a'}, 100}, {CharRange{'b', 'b'}, -3}, {Otherwise{}, 5}},
      State{{Epsilon{}, 4}},
      State{{Otherwise{}, 3}},
  };
  // A target equal to the removed 4 first becomes the hit's target; then whatever is 4 or more
  // drops by one. So 4 gives 3 here, 5 gives 4 and 100 gives 99, while -3 stays.
  EXPECT_EQ(dump(remove_state(a, Hit{4, 4})),
            "0: Otherwise -> 3\n1: []\n2: []\n"
            "3: CharRange('a') -> 99, CharRange('b') -> -3, Otherwise -> 4\n"
            "4: Otherwise -> 3\n");
  // The new target comes from the Hit, not from the state's own Epsilon, which still says 4: 4
  // becomes 70, then 69.
  EXPECT_EQ(dump(remove_state(a, Hit{4, 70})),
            "0: Otherwise -> 69\n1: []\n2: []\n"
            "3: CharRange('a') -> 99, CharRange('b') -> -3, Otherwise -> 4\n"
            "4: Otherwise -> 3\n");
  EXPECT_EQ(dump(remove_state(a, Hit{4, -9})),
            "0: Otherwise -> -9\n1: []\n2: []\n"
            "3: CharRange('a') -> 99, CharRange('b') -> -3, Otherwise -> 4\n"
            "4: Otherwise -> 3\n");
}

// Handlers survive elimination: the labels of kept states are the same labels.
TEST(Elimination, KeptLabelsKeepTheirHandlers) {
  const Handler f([] {}, "f");
  const Automaton a = then_do(chr('a'), f);
  const Automaton e = eliminate_epsilons(a);
  ASSERT_EQ(dump(e), std::string(kHead) + "3: CharRange('a') -> 4, Otherwise -> 2\n4: Action(f) -> 1\n");
  // dump prints a handler by its name, so another handler called f would pass the check above;
  // this compares the handler itself. Indexing e[4][0] relies on that ASSERT.
  EXPECT_EQ(std::get<Action>(e[4][0].label).handler, f);
}

// A grammar of the benchmark's shape: 45 states shrink to 12 in 33 passes, and the
// one-sweep elimination agrees with the passes.
TEST(Elimination, NumbersGrammar) {
  const Automaton numbers = logged_numbers(CallLog{});
  Automaton a = numbers;
  ASSERT_EQ(a.size(), 45u);
  int passes = 0;
  // Counting with the literal passes keeps the expected result independent of the engine's own
  // search and removal.
  while (const auto hit = literal::find_first_epsilon(a)) {
    a = literal::remove_state(a, *hit);
    ++passes;
  }
  EXPECT_EQ(passes, 33);
  EXPECT_EQ(a.size(), 12u);
  EXPECT_EQ(dump(eliminate_epsilons(numbers)), dump(a));
}

}  // namespace
}  // namespace tabparse::testing
