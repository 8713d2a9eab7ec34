#include "bench/number_grammar.h"

#include "engine/combinators.h"

namespace numbers_bench {

using namespace tabparse;

namespace {

// Each handler wraps its function in a lambda, so that a step's one indirect call
// lands in the handler's body rather than in a second call through a pointer.
Automaton build_number() {
  const Automaton sign_part = optional_else(chr_with('-', CharHandler([](int c) { set_negative(c); }, "set_negative")),
                                            Handler([] { set_positive(); }, "set_positive"));
  const Automaton int_digits = many_after(Handler([] { start_int(); }, "start_int"),
                                          range_with('0', '9', CharHandler([](int c) { add_int_digit(c); }, "add_int_digit")));
  const Automaton comma = chr(',');
  const Automaton frac_digits = many_after(Handler([] { start_frac(); }, "start_frac"),
                                           range_with('0', '9', CharHandler([](int c) { add_frac_digit(c); }, "add_frac_digit")));
  return seq(seq(seq(sign_part, int_digits), comma), frac_digits);
}

Automaton build_numbers() {
  const Automaton item = then_do(seq(many(chr(' ')), number()), Handler([] { add_number(); }, "add_number"));
  return many_after(Handler([] { reset_total(); }, "reset_total"), item);
}

}  // namespace

const Automaton& number() {
  static const Automaton grammar = build_number();
  return grammar;
}

const Automaton& numbers() {
  static const Automaton grammar = build_numbers();
  return grammar;
}

}  // namespace numbers_bench
