#include "engine/run/fusion.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/error.h"
#include "engine/run/captures.h"
#include "engine/run/chain.h"

namespace tabparse::detail {

namespace {

// Adds `callee` to a fused step's calls. An Unmark whose slot's last call in the
// list is its Mark, with no Capture of it between, closes a slot that opened at
// this same position: nothing sees it open, so both go (a part that a capture
// holds, failing before it consumes, as the last item of a many does). Dropping
// them as they come keeps kMaxFusedCalls a cap on the calls a step makes, so a
// chain is cut only where it still has calls to make.
void add_call(std::vector<const CalleeBase*>& calls, const CalleeBase* callee) {
  const CaptureOp* unmark = capture_op(callee);
  if (unmark != nullptr && unmark->kind == CaptureKind::Unmark) {
    for (std::size_t i = calls.size(); i-- > 0;) {
      const CaptureOp* op = capture_op(calls[i]);
      if (op == nullptr || op->slot != unmark->slot) continue;
      if (op->kind != CaptureKind::Mark) break;
      calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  calls.push_back(callee);
}

// The rule of note [fusion], over a table of `rows` rows whose column at hand gives
// `step_at(row)`; errors name the symbol `symbol()`. The chain is followed with
// its cycle guard (engine/run/chain.h); a step that would make more than
// kMaxFusedCalls calls without consuming cuts it too.
template <class StepAt, class Symbol>
void fuse(std::size_t rows, std::size_t row, const Symbol& symbol, const StepAt& step_at, FusedStep& fused) {
  fused.calls.clear();
  fused.consumes = false;
  bool full = false;
  std::size_t at = row;  // the row of the step at hand
  const bool ended = follow_chain(rows, at, [&](std::size_t here) -> std::optional<std::size_t> {
    const Step step = step_at(here);
    if (!step.consumes() && step.move == Move::StayCall && fused.calls.size() == kMaxFusedCalls) {
      full = true;
      return std::nullopt;
    }
    if (step.move == Move::StayCall || step.move == Move::ConsumeCall) {
      if (step.callee == nullptr)
        throw MalformedGrammar(static_cast<int>(here), symbol(), "a step calls an empty handler");
      add_call(fused.calls, step.callee);
    }
    const int target = step.target;
    fused.consumes = step.consumes();
    if (is_exit(target)) {
      fused.then = target == kAcceptState ? Then::Accept : Then::Reject;
      return std::nullopt;
    }
    if (target < 0 || static_cast<std::size_t>(target) >= rows) {
      fused.then = Then::OutOfBounds;
      return std::nullopt;
    }
    if (step.consumes()) {
      fused.then = Then::Advance;
      fused.next = static_cast<std::size_t>(target);
      return std::nullopt;
    }
    return static_cast<std::size_t>(target);
  });
  if (!ended || full) {
    // Cut short (note [fusion]): the entry at (at, symbol) takes its step next.
    fused.then = Then::Hold;
    fused.next = at;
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
