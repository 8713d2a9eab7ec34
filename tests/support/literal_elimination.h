#pragma once
// Epsilon elimination exactly as the passes are defined, one forwarding state per
// pass, each pass searching the new automaton afresh from state 1. Deliberately
// naive (quadratic) and independent of the engine's own passes, so the engine's
// one-sweep elimination can be checked against it state for state.

#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

#include "engine/automaton.h"
#include "engine/construct/eliminate.h"

namespace tabparse::testing::literal {

struct Hit {
  int state;   // i: the state to remove
  int target;  // t: the target of its first Epsilon
};

// The lowest state from 1 on holding an Epsilon, with its first Epsilon's target.
// State 0 is never examined.
inline std::optional<Hit> find_first_epsilon(const Automaton& a) {
  for (std::size_t i = 1; i < a.size(); ++i)
    for (const Transition& t : a[i])
      if (std::holds_alternative<Epsilon>(t.label)) return Hit{static_cast<int>(i), t.target};
  return std::nullopt;
}

// a without state i. Targets are renumbered by pure arithmetic: below i kept,
// i itself replaced by t', above i lowered by one; nothing is checked.
inline Automaton remove_state(const Automaton& a, Hit hit) {
  const int i = hit.state;
  const int t = hit.target;
  const int t_prime = t >= i ? t - 1 : t;
  Automaton result;
  result.reserve(a.size());
  for (std::size_t j = 0; j < a.size(); ++j) {
    if (static_cast<int>(j) == i) continue;
    State kept;
    kept.reserve(a[j].size());
    for (const Transition& tr : a[j]) {
      const int x = tr.target;
      const int renumbered = x < i ? x : x == i ? t_prime : x - 1;
      kept.push_back(Transition{tr.label, renumbered});
    }
    result.push_back(std::move(kept));
  }
  return result;
}

// Passes until no state from 1 on holds an Epsilon.
inline Automaton eliminate_epsilons(Automaton a) {
  for (;;) {
    const std::optional<Hit> hit = literal::find_first_epsilon(a);
    if (!hit) return a;
    a = literal::remove_state(a, *hit);
  }
}

}  // namespace tabparse::testing::literal
