#pragma once
// Makes a compiled run's position visible to tests. Continuations cannot see where
// a run stopped, so `instrument` returns a copy of an automaton in which every
// consuming transition also bumps a counter: the same states, the same transitions
// in the same order, the same table shape, so after a run the counter is exactly
// the number of characters that run consumed.

#include <cstddef>
#include <memory>
#include <utility>
#include <variant>

#include "engine/automaton.h"

namespace tabparse::testing {

struct Instrumented {
  Automaton automaton;
  std::shared_ptr<std::size_t> consumed;  // reset it to 0 before each run
};

inline Instrumented instrument(const Automaton& a) {
  auto consumed = std::make_shared<std::size_t>(0);
  Automaton copy = a;
  for (State& state : copy) {
    for (Transition& t : state) {
      if (const auto* r = std::get_if<CharRange>(&t.label)) {
        t.label = CharRangeAction{r->lo, r->hi, CharHandler([consumed](int) { ++*consumed; })};
      } else if (const auto* ra = std::get_if<CharRangeAction>(&t.label)) {
        CharHandler inner = ra->handler;
        t.label = CharRangeAction{ra->lo, ra->hi, CharHandler(
                                                       [consumed, inner](int code) {
                                                         ++*consumed;
                                                         inner(code);
                                                       },
                                                       inner.name())};
      }
    }
  }
  return {std::move(copy), std::move(consumed)};
}

}  // namespace tabparse::testing
