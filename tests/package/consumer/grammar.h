#pragma once
// The consumer's grammar: blank-separated integers, summed. Built the same way by
// the program and by the host program that emits it (grammar_emit.cpp).

#include "engine/combinators.h"

struct Sums {
  long total = 0;
  long value = 0;
};

// The digit handler's type, which the parser calls directly; the others are lambdas.
struct AddDigit {
  Sums* sums;
  void operator()(int c) const { sums->value = sums->value * 10 + (c - '0'); }
};
inline constexpr tabparse::CallDirectly<AddDigit> kDirect{};

inline tabparse::Automaton integers(Sums& s) {
  using namespace tabparse;
  const Automaton integer =
      many1_after(Handler([&s] { s.value = 0; }, "start"), range_with('0', '9', CharHandler(AddDigit{&s}, "digit")));
  return many_after(Handler([&s] { s.total = 0; }, "reset"),
                    then_do(seq(many(chr(' ')), integer), Handler([&s] { s.total += s.value; }, "add")));
}
