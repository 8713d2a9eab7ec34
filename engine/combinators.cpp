#include "engine/combinators.h"

#include <utility>

#include "engine/error.h"

namespace tabparse {

namespace {

int length(const Automaton& a) { return static_cast<int>(a.size()); }

// t + k. A sum outside int can only come from a hand-made target far outside any
// automaton, so it is reported as what it is rather than wrapped.
int shifted(int t, int k) {
  int sum = 0;
  if (__builtin_add_overflow(t, k, &sum)) throw IndexOutOfBounds();
  return sum;
}

// Appends `part` to `result`: states of `part` take the next free numbers.
void append(Automaton& result, Automaton part) {
  result.insert(result.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
}

// The head and one operand embedded at offset 3 with the given exits.
Automaton wrap(Label head, const Automaton& a, int succ, int fail) {
  Automaton result = single(std::move(head));
  append(result, embed(a, kFirstInnerState, succ, fail));
  return result;
}

// Replaces state `at` of a combinator's own result by [(Action(f), 1)].
Automaton with_action_state(Automaton result, int at, Handler f) {
  result[static_cast<std::size_t>(at)] = State{Transition{Action{std::move(f)}, kAcceptState}};
  return result;
}

}  // namespace

Automaton shift(const Automaton& a, int k) {
  Automaton result;
  result.reserve(a.size());
  for (const State& state : a) {
    State& copy = result.emplace_back();
    copy.reserve(state.size());
    for (const Transition& t : state) copy.push_back(Transition{t.label, shifted(t.target, k)});
  }
  return result;
}

Automaton embed(const Automaton& a, int k, int succ, int fail) {
  if (a.size() < 3) throw IndexOutOfBounds();
  Automaton result = shift(a, k);
  result[kAcceptState] = State{Transition{Epsilon{}, succ}};
  result[kRejectState] = State{Transition{Epsilon{}, fail}};
  return result;
}

Automaton seq(const Automaton& a, const Automaton& b) {
  const int n = length(a);
  Automaton result = wrap(Epsilon{}, a, kFirstInnerState + n, kRejectState);
  append(result, embed(b, kFirstInnerState + n, kAcceptState, kRejectState));
  return result;
}

Automaton alt(const Automaton& a, const Automaton& b) {
  const int n = length(a);
  Automaton result = wrap(Epsilon{}, a, kAcceptState, kFirstInnerState + n);
  append(result, embed(b, kFirstInnerState + n, kAcceptState, kRejectState));
  return result;
}

Automaton optional(const Automaton& a) { return wrap(Epsilon{}, a, kAcceptState, kAcceptState); }

// a's failure exit (state 5) calls f on its way to acceptance.
Automaton optional_else(const Automaton& a, Handler f) {
  return with_action_state(optional(a), kFirstInnerState + kRejectState, std::move(f));
}

Automaton many(const Automaton& a) { return wrap(Epsilon{}, a, kFirstInnerState, kAcceptState); }

Automaton many_after(Handler f, const Automaton& a) {
  return wrap(Action{std::move(f)}, a, kFirstInnerState, kAcceptState);
}

Automaton many1(const Automaton& a) { return seq(a, many(a)); }

Automaton many1_after(Handler f, const Automaton& a) {
  Automaton result = many1(a);
  result[kStartState] = State{Transition{Action{std::move(f)}, kFirstInnerState}};
  return result;
}

// a's success exit (state 4) calls f on its way to acceptance.
Automaton then_do(const Automaton& a, Handler f) {
  return with_action_state(wrap(Epsilon{}, a, kAcceptState, kRejectState), kFirstInnerState + kAcceptState,
                           std::move(f));
}

}  // namespace tabparse
