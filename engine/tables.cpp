/*
 * Builds and collapses full tables by way of the compact form, and resolves chains of plain stays
 * within one symbol's column.
 */
#include "engine/tables.h"

#include "engine/compact.h"
#include "engine/error.h"

namespace tabparse {

namespace {

bool in_table(const TransitionTable& table, int target) {
  return target >= 0 && static_cast<std::size_t>(target) < table.rows.size();
}

// A StayCall ends a chain, since its handler has to run, and so does an exit, where the run stops.
bool is_plain_stay_inward(const Step& step) { return step.move == Move::Stay && !is_exit(step.target); }

}  // namespace

TransitionTable tabulate(const Automaton& a) { return expand(tabulate_compact(a)); }

Step follow_stays(const TransitionTable& table, int symbol, Step step) {
  if (symbol < 0 || symbol >= kRowWidth) throw IndexOutOfBounds();
  const auto column = static_cast<std::size_t>(symbol);
  // A chain without a cycle visits each row at most once.
  std::size_t links = 0;
  while (is_plain_stay_inward(step)) {
    if (!in_table(table, step.target)) throw IndexOutOfBounds();
    // With 3 rows, a fourth link must revisit one, so the chain is a cycle.
    if (++links > table.rows.size()) throw MalformedGrammar(step.target, symbol, kStayCycle);
    step = table.rows[static_cast<std::size_t>(step.target)][column];
  }
  return step;
}

TransitionTable collapse(const TransitionTable& table) { return expand(collapse(compact(table))); }

}  // namespace tabparse
