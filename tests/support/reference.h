#pragma once
// A slow reference: runs an automaton directly by the model's own rules, with no
// tables, no elimination and no collapse. Fast paths are checked against it.
//
//   - selection: the last range transition covering the symbol (AtEnd covers
//     the end of the text alone, and keeps the position), else the last default
//     transition, else nothing (an error);
//   - a state other than 0 holding an Epsilon forwards: entering it is entering the
//     target of its first Epsilon;
//   - entering state 1 accepts, state 2 rejects, and so does kFailTarget, from
//     wherever it is entered; nothing is given back;
//   - a capture's Mark notes the position in its slot, its Capture hands its
//     handler the text from there to the position.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/automaton.h"
#include "engine/run/captures.h"
#include "engine/runner.h"

namespace tabparse::testing {

enum class Outcome { Accept, Reject, OutOfBounds, Endless };

struct ReferenceResult {
  Outcome outcome;
  std::size_t position;  // where the run stood when it ended
};

inline ReferenceResult reference_run(const Automaton& a, std::string_view text) {
  const int n = static_cast<int>(a.size());
  // Without consuming, a run that ends visits each state at most once per kind of
  // visit (entering, forwarding); more moves than that in a row mean a cycle.
  const std::size_t patience = 2 * a.size() + 2;
  int state = kStartState;
  std::size_t position = 0;
  std::size_t idle = 0;
  std::vector<std::size_t> marks;
  for (;;) {
    if (state == kAcceptState) return {Outcome::Accept, position};
    if (state == kRejectState || state == kFailTarget) return {Outcome::Reject, position};
    if (state < 0 || state >= n) return {Outcome::OutOfBounds, position};
    if (++idle > patience) return {Outcome::Endless, position};
    const State& s = a[static_cast<std::size_t>(state)];

    if (state != kStartState) {
      const Transition* forward = nullptr;
      for (const Transition& t : s)
        if (std::holds_alternative<Epsilon>(t.label)) {
          forward = &t;
          break;
        }
      if (forward != nullptr) {
        state = forward->target;
        continue;
      }
    }

    const int code = symbol_at(text, position);
    const Transition* by_range = nullptr;
    const Transition* by_default = nullptr;
    for (const Transition& t : s) {
      if (is_default(t.label)) {
        by_default = &t;
      } else {
        const auto [lo, hi] = std::visit(
            [](const auto& l) -> std::pair<int, int> {
              if constexpr (requires { l.lo; }) return {l.lo, l.hi};
              else return {1, 0};
            },
            t.label);
        // No range of bytes covers the end; AtEnd covers nothing else.
        const bool at_end = std::holds_alternative<AtEnd>(t.label);
        if (at_end ? code == kEndOfInput : code != kEndOfInput && lo <= code && code <= hi) by_range = &t;
      }
    }
    const Transition* chosen = by_range != nullptr ? by_range : by_default;
    if (chosen == nullptr) return {Outcome::OutOfBounds, position};

    if (const auto* r = std::get_if<CharRangeAction>(&chosen->label)) r->handler(code);
    if (const auto* act = std::get_if<Action>(&chosen->label)) {
      if (const detail::CaptureOp* op = detail::capture_op(act->handler.callee())) {
        const std::size_t here = std::min(position, text.size());
        if (op->slot >= marks.size()) marks.resize(op->slot + std::size_t{1}, 0);
        if (op->kind == detail::CaptureKind::Mark) marks[op->slot] = here;
        if (op->kind == detail::CaptureKind::Capture) op->on_text(text.substr(marks[op->slot], here - marks[op->slot]));
      } else {
        act->handler();
      }
    }
    if (chosen == by_range && !std::holds_alternative<AtEnd>(chosen->label)) {
      ++position;
      idle = 0;
    }
    state = chosen->target;
  }
}

}  // namespace tabparse::testing
