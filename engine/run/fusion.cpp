#include "engine/run/fusion.h"

#include "engine/error.h"

namespace tabparse::detail {

namespace {

// The rule of note [fusion], over a table of `rows` rows whose column at hand gives
// `step_at(row)`; errors name the symbol `symbol()`.
template <class StepAt, class Symbol>
void fuse(std::size_t rows, std::size_t row, const Symbol& symbol, const StepAt& step_at, FusedStep& fused) {
  fused.calls.clear();
  fused.consumes = false;
  std::size_t at = row;  // the row of `step`
  Step step = step_at(at);
  for (std::size_t links = 0;; ++links) {
    const bool full = step.move == Move::StayCall && fused.calls.size() == kMaxFusedCalls;
    if (!step.consumes() && (full || links > rows)) {
      // Cut short (note [fusion]): the entry at (at, symbol) takes `step` next.
      fused.then = Then::Stay;
      fused.next = at;
      return;
    }
    if (step.move == Move::StayCall || step.move == Move::ConsumeCall) {
      if (step.callee == nullptr)
        throw MalformedGrammar(static_cast<int>(at), symbol(), "a step calls an empty handler");
      fused.calls.push_back(step.callee);
    }
    const int target = step.target;
    fused.consumes = step.consumes();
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
    step = step_at(at);
  }
}

}  // namespace

void fuse_step(const TransitionTable& table, std::size_t row, int symbol, FusedStep& fused) {
  if (row >= table.rows.size() || symbol < 0 || symbol >= kRowWidth) throw IndexOutOfBounds();
  const auto column = static_cast<std::size_t>(symbol);
  fuse(
      table.rows.size(), row, [symbol] { return symbol; }, [&](std::size_t at) { return table.rows[at][column]; },
      fused);
}

void fuse_step(const CompactTable& table, std::size_t row, std::size_t c, FusedStep& fused) {
  if (row >= table.rows() || c >= table.width()) throw IndexOutOfBounds();
  fuse(
      table.rows(), row, [&] { return table.classes().first_symbol(c); },
      [&](std::size_t at) { return table.at(at, c); }, fused);
}

}  // namespace tabparse::detail
