#pragma once
// Elimination: removes the forwarding states (those that hold an Epsilon), so that
// whatever led into one leads where it forwards. One pass removes the first
// forwarding state; eliminate_epsilons gives what repeating it until none is left
// gives.

#include <optional>

#include "engine/automaton.h"

namespace tabparse::detail {

// A forwarding state to remove, and the target of its first Epsilon.
struct Hit {
  int state;
  int target;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// The lowest state from 1 on that holds an Epsilon, with that Epsilon's target.
std::optional<Hit> find_first_epsilon(const Automaton& a);
// a without state hit.state; whatever led into it leads to hit.target, and every
// target renumbered for the removal. Pure arithmetic: no target is checked.
Automaton remove_state(const Automaton& a, Hit hit);
// The result of removing, one pass at a time, the first forwarding state until
// none is left. Computed in one sweep when a has no forwarding_fault (checks.h),
// and pass by pass otherwise; the result is the same.
Automaton eliminate_epsilons(const Automaton& a);
// The same for an automaton that check_forwarding accepts, in one sweep without
// checking again: what construction runs once it has checked. Any other automaton
// gives no meaningful result.
Automaton eliminate_in_one_sweep(const Automaton& a);

}  // namespace tabparse::detail
