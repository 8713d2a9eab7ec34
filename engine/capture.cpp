// capture(g, on_text): g between a Mark and, on its two ways out, a Capture or an
// Unmark of one slot (engine/run/captures.h).

#include <string>
#include <utility>
#include <variant>

#include "engine/combinators.h"
#include "engine/error.h"
#include "engine/run/captures.h"

namespace tabparse {

namespace detail {

Handler capture_handler(CaptureOp op) {
  std::string name = op.kind == CaptureKind::Mark ? "mark " : op.kind == CaptureKind::Unmark ? "unmark " : "capture ";
  name += std::to_string(op.slot);
  if (op.kind == CaptureKind::Capture && !op.on_text.name().empty()) name += " " + op.on_text.name();
  return Handler(std::move(op), std::move(name));
}

}  // namespace detail

namespace {

// 1 + the highest slot that a capture inside `a` uses; 0 when none does.
std::uint32_t free_slot(const Automaton& a) {
  std::uint32_t slot = 0;
  for (const State& state : a)
    for (const Transition& t : state)
      if (const auto* action = std::get_if<Action>(&t.label))
        if (const detail::CaptureOp* op = detail::capture_op(action->handler.callee()))
          slot = std::max(slot, op->slot + 1);
  return slot;
}

}  // namespace

// States: the head marks and enters g at 3; g's success leads to 3 + n, which
// captures, and its failure to 4 + n, which unmarks.
Automaton capture(const Automaton& g, TextHandler on_text) {
  if (g.size() < 3) throw IndexOutOfBounds();
  if (!on_text) throw InvalidArgument("capture with an empty handler");
  using detail::CaptureKind;
  using detail::CaptureOp;
  const std::uint32_t slot = free_slot(g);
  const int n = static_cast<int>(g.size());
  Automaton result = single(Action{detail::capture_handler(CaptureOp{CaptureKind::Mark, slot, {}})});
  Automaton inner = embed(g, kFirstInnerState, kFirstInnerState + n, kFirstInnerState + n + 1);
  result.insert(result.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
  result.push_back(State{Transition{
      Action{detail::capture_handler(CaptureOp{CaptureKind::Capture, slot, std::move(on_text)})}, kAcceptState}});
  result.push_back(
      State{Transition{Action{detail::capture_handler(CaptureOp{CaptureKind::Unmark, slot, {}})}, kRejectState}});
  return result;
}

}  // namespace tabparse
