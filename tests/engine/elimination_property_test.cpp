// The engine's elimination (one sweep where it can) against the passes done
// literally, one state at a time, on thousands of seeded random automata: the
// results must be identical state for state.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/compile.h"
#include "engine/dump.h"
#include "tests/engine/random_automata.h"
#include "tests/support/literal_elimination.h"

namespace tabparse::testing {
namespace {

constexpr std::size_t kMaxGrammarStates = 300;  // keeps the quadratic literal passes quick

// Each pass of the engine's own search and removal against the literal ones.
void expect_same_passes(Automaton a) {
  for (;;) {
    const std::optional<Hit> hit = find_first_epsilon(a);
    const std::optional<literal::Hit> expected = literal::find_first_epsilon(a);
    ASSERT_EQ(hit.has_value(), expected.has_value());
    if (!hit) return;
    ASSERT_EQ(*hit, (Hit{expected->state, expected->target}));
    const Automaton next = remove_state(a, *hit);
    ASSERT_EQ(dump(next), dump(literal::remove_state(a, *expected)));
    a = next;
  }
}

TEST(EliminationProperty, RandomGrammarsMatchTheLiteralPasses) {
  RandomAutomata random(20261213);
  int compared = 0;
  while (compared < 2000) {
    const Automaton a = random.grammar(5);
    if (a.size() > kMaxGrammarStates) continue;
    ++compared;
    const std::string expected = dump(literal::eliminate_epsilons(a));
    ASSERT_EQ(dump(eliminate_epsilons(a)), expected) << "grammar:\n" << dump(a);
    if (compared % 50 == 0) expect_same_passes(a);
  }
}

TEST(EliminationProperty, RandomHandMadeAutomataMatchTheLiteralPasses) {
  RandomAutomata random(7);
  for (int i = 0; i < 4000; ++i) {
    const Automaton a = random.hand_made(i % 2 ? 8 : 24);
    const std::string before = dump(a);
    ASSERT_EQ(dump(eliminate_epsilons(a)), dump(literal::eliminate_epsilons(a))) << "automaton:\n" << before;
    ASSERT_EQ(dump(a), before);
    if (i % 10 == 0) expect_same_passes(a);
  }
}

}  // namespace
}  // namespace tabparse::testing
