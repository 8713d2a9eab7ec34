/*
 * Builds the three-state automata that larger grammars start from, and answers questions about
 * labels and states. The primitives put their one decision in state 0 and leave the exits, states
 * 1 and 2, empty. The predicates sort labels into defaults and consuming ones, with AtEnd in
 * neither group, and before_first_byte walks by that split.
 */
#include "engine/automaton.h"

#include <utility>
#include <vector>

namespace tabparse {

bool is_default(const Label& label) {
  return std::holds_alternative<Otherwise>(label) || std::holds_alternative<Epsilon>(label) ||
         std::holds_alternative<Action>(label);
}

bool is_consuming(const Label& label) {
  return std::holds_alternative<CharRange>(label) || std::holds_alternative<CharRangeAction>(label);
}

bool is_forwarding(const Automaton& a, int state) {
  // The bounds test precedes the indexing because a target may be kFailTarget, which is negative.
  if (state == kStartState || state < 0 || state >= static_cast<int>(a.size())) return false;
  return first_epsilon(a[static_cast<std::size_t>(state)]).has_value();
}

std::optional<int> first_epsilon(const State& state) {
  for (const Transition& t : state)
    if (std::holds_alternative<Epsilon>(t.label)) return t.target;
  return std::nullopt;
}

// The pointer is borrowed from the label's shared string, so it must not outlive that string's
// last owner.
const std::string* part_name(const State& state) {
  if (state.empty()) return nullptr;
  const auto* head = std::get_if<Epsilon>(&state.front().label);
  return head != nullptr ? head->name.get() : nullptr;
}

std::vector<int> before_first_byte(const Automaton& a, int first, int length) {
  std::vector<bool> reached(static_cast<std::size_t>(length), false);
  // Comparing first keeps kFailTarget, the lowest int, out of a subtraction that could overflow.
  auto inside = [&](int state) { return state >= first && state - first < length; };
  auto mark = [&](int state) { reached[static_cast<std::size_t>(state - first)] = true; };
  std::vector<int> todo{first};
  // Exits are marked but not queued, so the walk stops there: with first 10 and length 5, those
  // are 11 and 12.
  for (int exit : {first, first + kAcceptState, first + kRejectState})
    if (inside(exit)) mark(exit);
  while (!todo.empty()) {
    const int state = todo.back();
    todo.pop_back();
    for (const Transition& t : a[static_cast<std::size_t>(state)])
      if (!is_consuming(t.label) && inside(t.target) && !reached[static_cast<std::size_t>(t.target - first)]) {
        mark(t.target);
        todo.push_back(t.target);
      }
  }
  std::vector<int> states;
  for (int i = 0; i < length; ++i)
    if (reached[static_cast<std::size_t>(i)]) states.push_back(first + i);
  return states;
}

namespace {

// State 0 tries `label` and rejects without consuming when it does not apply.
Automaton accept_or_reject(Label label) {
  // The label must not be a default: the last default wins, so Otherwise would hide it.
  return {State{Transition{std::move(label), kAcceptState}, Transition{Otherwise{}, kRejectState}}, State{}, State{}};
}

}  // namespace

// State 3 does not exist yet; a combinator has to place an operand there before a run.
Automaton single(Label label) {
  return {State{Transition{std::move(label), kFirstInnerState}}, State{}, State{}};
}

Automaton chr(CharCode c) { return range(c, c); }

Automaton range(CharCode lo, CharCode hi) { return accept_or_reject(CharRange{lo.value(), hi.value()}); }

Automaton chr_with(CharCode c, CharHandler f) { return range_with(c, c, std::move(f)); }

Automaton range_with(CharCode lo, CharCode hi, CharHandler f) {
  return accept_or_reject(CharRangeAction{lo.value(), hi.value(), std::move(f)});
}

Automaton end_of_input() { return accept_or_reject(AtEnd{}); }

}  // namespace tabparse
