/*
 * Builds the two grammars, the line grammar on top of the number grammar. For -12,5 the handlers
 * set sign to -1, int_part to 12 and frac_part to 0.5, and add_number then adds -12.5 to total.
 */
#include "numbers/number_grammar.h"

#include "engine/combinators.h"

namespace numbers_bench {

using namespace tabparse;

namespace {

Automaton build_number() {
  // Without a '-' set_positive runs, so no number inherits the sign of the one before.
  const Automaton sign_part =
      optional_else(chr_with('-', CharHandler(SetNegative{}, "set_negative")), Handler(SetPositive{}, "set_positive"));
  const Automaton int_digits =
      many_after(Handler(StartInt{}, "start_int"), range_with('0', '9', CharHandler(AddIntDigit{}, "add_int_digit")));
  const Automaton comma = chr(',');
  // Zero digits are enough, so 12, counts as 12.
  const Automaton frac_digits = many_after(Handler(StartFrac{}, "start_frac"),
                                           range_with('0', '9', CharHandler(AddFracDigit{}, "add_frac_digit")));
  return seq(seq(seq(sign_part, int_digits), comma), frac_digits);
}

Automaton build_numbers() {
  const Automaton item = then_do(seq(many(chr(' ')), number()), Handler(AddNumber{}, "add_number"));
  return many_after(Handler(ResetTotal{}, "reset_total"), item);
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
