#include "engine/combinators.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A target raised by k: kFailTarget is no state, and stays where it is.
int shifted_target(int t, int k) { return t == kFailTarget ? t : shifted(t, k); }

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

// Appends a copy of `a` raised by k, with its states 1 and 2 made into forwarding
// states to succ and fail: embed, written straight into `result`.
void append_embedded(Automaton& result, const Automaton& a, int k, int succ, int fail) {
  if (a.size() < 3) throw IndexOutOfBounds();
  const std::size_t first = result.size();
  for (const State& state : a) {
    State& copy = result.emplace_back();
    copy.reserve(state.size());
    for (const Transition& t : state) copy.push_back(Transition{t.label, shifted_target(t.target, k)});
  }
  result[first + kAcceptState] = State{Transition{Epsilon{}, succ}};
  result[first + kRejectState] = State{Transition{Epsilon{}, fail}};
}

// The binary `seq` or `alt` folded from the right over `parts`, written in one
// pass. The fold nests R_i = op(part_i, R_i+1); R_i takes the states from `base`
// on: its head at base, part_i embedded behind it, then R_i+1, whose exits lead
// to R_i's own exits at base + 1 and base + 2, as embed makes them. Only the
// outermost, R_1, keeps its exits plain.
Automaton fold_right(std::span<const Automaton> parts, bool is_alt) {
  if (parts.empty()) throw InvalidArgument(is_alt ? "alt of no grammars" : "seq of no grammars");
  if (parts.size() == 1) return parts.front();
  std::size_t states = 0;
  for (const Automaton& part : parts) states += part.size() + 3;
  Automaton result;
  result.reserve(states);
  int base = 0;
  int parent = 0;  // where the R that holds R_i starts
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    result.push_back(State{Transition{Epsilon{}, shifted(base, kFirstInnerState)}});
    for (int exit : {kAcceptState, kRejectState})
      result.push_back(i == 0 ? State{} : State{Transition{Epsilon{}, parent + exit}});
    const int rest = shifted(shifted(base, kFirstInnerState), length(parts[i]));  // where R_i+1 starts
    if (is_alt)
      append_embedded(result, parts[i], base + kFirstInnerState, base + kAcceptState, rest);
    else
      append_embedded(result, parts[i], base + kFirstInnerState, rest, base + kRejectState);
    parent = base;
    base = rest;
  }
  append_embedded(result, parts.back(), base, parent + kAcceptState, parent + kRejectState);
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
    for (const Transition& t : state) copy.push_back(Transition{t.label, shifted_target(t.target, k)});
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

Automaton seq(std::span<const Automaton> parts) { return fold_right(parts, false); }

Automaton alt(std::span<const Automaton> parts) { return fold_right(parts, true); }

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

// The first copy, at 3, holds the states of a that a run can stand in before a
// consumes (before_first_byte), renumbered in order; each of its consuming steps
// leads to the same state of the second copy, a whole, at 3 + k. So the first
// copy's exits are reached only by what a does before its first byte: they are
// the combinator's own, while the second copy's failure is the whole run's. A
// target outside a is placed as the second copy's would be.
Automaton commit(const Automaton& a) {
  if (a.size() < 3) throw IndexOutOfBounds();
  const int n = length(a);
  const std::vector<int> before = before_first_byte(a, kStartState, n);
  const int after = shifted(kFirstInnerState, static_cast<int>(before.size()));
  std::vector<int> first_copy(a.size(), -1);  // where each state of `before` is placed
  for (std::size_t i = 0; i < before.size(); ++i)
    first_copy[static_cast<std::size_t>(before[i])] = kFirstInnerState + static_cast<int>(i);
  auto placed = [&](const Transition& t) {
    const bool in_first = !is_consuming(t.label) && t.target >= 0 && t.target < n;
    return in_first ? first_copy[static_cast<std::size_t>(t.target)] : shifted_target(t.target, after);
  };
  Automaton result = single(Epsilon{});
  result.reserve(3 + before.size() + a.size());
  for (int state : before) {
    State& copy = result.emplace_back();
    copy.reserve(a[static_cast<std::size_t>(state)].size());
    for (const Transition& t : a[static_cast<std::size_t>(state)]) copy.push_back(Transition{t.label, placed(t)});
  }
  result[kFirstInnerState + kAcceptState] = State{Transition{Epsilon{}, kAcceptState}};
  result[kFirstInnerState + kRejectState] = State{Transition{Epsilon{}, kRejectState}};
  append_embedded(result, a, after, kAcceptState, kFailTarget);
  return result;
}

// The name rides on a lone Epsilon at the head, where the structure reader
// (engine/construct/structure.h) finds the part; a head that is anything else
// gets one of its own in front.
Automaton named(std::string name, const Automaton& a) {
  if (a.size() < 3) throw IndexOutOfBounds();
  if (name.empty()) throw InvalidArgument("named with an empty name");
  auto shared = std::make_shared<const std::string>(std::move(name));
  const State& head = a[kStartState];
  if (head.size() == 1 && std::holds_alternative<Epsilon>(head.front().label)) {
    Automaton result = a;
    result[kStartState] = State{Transition{Epsilon{std::move(shared)}, head.front().target}};
    return result;
  }
  return wrap(Epsilon{std::move(shared)}, a, kAcceptState, kRejectState);
}

Automaton literal(std::string_view word) {
  if (word.empty()) throw InvalidArgument("literal of an empty word");
  std::vector<Automaton> letters;
  letters.reserve(word.size());
  for (char c : word) letters.push_back(chr(c));
  return seq(letters);
}

}  // namespace tabparse
