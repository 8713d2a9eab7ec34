// The engine's elimination (one sweep where it can) against the passes done
// literally, one state at a time, on thousands of seeded random automata: the
// results must be identical state for state, down to the handlers they share.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/dump.h"
#include "engine/construct/eliminate.h"
#include "engine/parser.h"
#include "tests/engine/random_automata.h"
#include "tests/support/literal_elimination.h"

namespace tabparse::testing {
namespace {

using namespace tabparse::detail;  // the construction passes, by their own names

constexpr std::size_t kMaxGrammarStates = 150;  // keeps the quadratic literal passes quick

// The same states, transitions, targets and labels, handlers shared, not just alike.
bool identical(const Automaton& a, const Automaton& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t k = 0; k < a[i].size(); ++k) {
      const Transition& x = a[i][k];
      const Transition& y = b[i][k];
      if (x.target != y.target || x.label.index() != y.label.index()) return false;
      const bool same_label = std::visit(
          [&](const auto& l) {
            using L = std::decay_t<decltype(l)>;
            const L& m = std::get<L>(y.label);
            if constexpr (std::is_same_v<L, CharRange>) return l.lo == m.lo && l.hi == m.hi;
            else if constexpr (std::is_same_v<L, CharRangeAction>) return l.lo == m.lo && l.hi == m.hi && l.handler == m.handler;
            else if constexpr (std::is_same_v<L, Action>) return l.handler == m.handler;
            else return true;
          },
          x.label);
      if (!same_label) return false;
    }
  }
  return true;
}

// Each pass of the engine's own search and removal against the literal ones.
void expect_same_passes(Automaton a) {
  for (;;) {
    const std::optional<Hit> hit = find_first_epsilon(a);
    const std::optional<literal::Hit> expected = literal::find_first_epsilon(a);
    ASSERT_EQ(hit.has_value(), expected.has_value());
    if (!hit) return;
    ASSERT_EQ(*hit, (Hit{expected->state, expected->target}));
    const Automaton next = remove_state(a, *hit);
    ASSERT_TRUE(identical(next, literal::remove_state(a, *expected))) << dump(a) << "without " << hit->state;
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
    ASSERT_TRUE(identical(eliminate_epsilons(a), literal::eliminate_epsilons(a))) << "grammar:\n" << dump(a);
    if (compared % 50 == 0) expect_same_passes(a);
  }
}

TEST(EliminationProperty, RandomHandMadeAutomataMatchTheLiteralPasses) {
  RandomAutomata random(7);
  for (int i = 0; i < 4000; ++i) {
    const Automaton a = random.hand_made(i % 2 ? 8 : 24);
    const Automaton before = a;
    ASSERT_TRUE(identical(eliminate_epsilons(a), literal::eliminate_epsilons(a))) << "automaton:\n" << dump(a);
    ASSERT_TRUE(identical(a, before));
    if (i % 10 == 0) expect_same_passes(a);
  }
}

}  // namespace
}  // namespace tabparse::testing
