/*
 * Follows one symbol from a row through steps that consume nothing, gathering their handlers in
 * order, until a step consumes, exits, leaves the table or has to be cut short.
 */
#include "engine/fusion.h"

#include "engine/error.h"

namespace tabparse {

void fuse_step(const TransitionTable& table, std::size_t row, int symbol, FusedStep& fused) {
  const std::size_t rows = table.rows.size();
  const auto column = static_cast<std::size_t>(symbol);
  fused.calls.clear();
  fused.consumes = false;
  std::size_t at = row;  // the row of `step`
  Step step = table.rows[at][column];
  for (std::size_t links = 0;; ++links) {
    // A full list stops the walk before the next StayCall, whose handler is left to the entry at
    // next; a ConsumeCall still fits, as it ends the walk. More than rows links without consuming
    // must have revisited a row, which means a cycle.
    const bool full = step.move == Move::StayCall && fused.calls.size() == kMaxFusedCalls;
    if (!step.consumes() && (full || links > rows)) {
      // Cut short (note [fusion]): the entry at (at, symbol) takes `step` next.
      fused.then = Then::Stay;
      fused.next = at;
      return;
    }
    if (step.move == Move::StayCall || step.move == Move::ConsumeCall) {
      if (step.callee == nullptr)
        throw MalformedGrammar(static_cast<int>(at), symbol, "the step calls an empty handler");
      fused.calls.push_back(step.callee);
    }
    const int target = step.target;
    fused.consumes = step.consumes();
    // On an exit, as out of bounds, next keeps whatever the caller's object held before.
    if (is_exit(target)) {
      fused.then = target == kAcceptState ? Then::Accept : Then::Reject;
      return;
    }
    if (target < 0 || static_cast<std::size_t>(target) >= rows) {
      fused.then = Then::OutOfBounds;
      return;
    }
    if (step.consumes()) {
      fused.then = Then::Consume;
      fused.next = static_cast<std::size_t>(target);
      return;
    }
    at = static_cast<std::size_t>(target);
    step = table.rows[at][column];
  }
}

}  // namespace tabparse
