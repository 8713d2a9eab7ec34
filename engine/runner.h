#pragma once
// The runner: interprets a TransitionTable over one text, one step per iteration,
// and ends by calling on_success (state 1) or on_failure (state 2), whose result
// is the run's result. Deterministic, no backtracking: one state, one position
// that never moves back.
//
// Every table read is checked; a target that is not a row raises IndexOutOfBounds
// and no continuation is called. Errors from handlers and continuations pass
// through unchanged. The table and the text are only read.
//
// A capture's steps (engine/run/captures.h) are handled here in the plainest way,
// the text being whole: a mark is an index into it, and a capture's handler gets
// the view from there to the position.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/error.h"
#include "engine/run/captures.h"
#include "engine/tables.h"

namespace tabparse {

// The symbol at `position`: the byte's unsigned value, or kEndOfInput at and past
// the end. A NUL byte is an ordinary character.
inline int symbol_at(std::string_view text, std::size_t position) {
  return position < text.size() ? static_cast<unsigned char>(text[position]) : kEndOfInput;
}

template <class OnSuccess, class OnFailure>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> run(OnSuccess&& on_success, OnFailure&& on_failure, const TransitionTable& table,
                                     std::string_view text) {
  const std::size_t rows = table.rows.size();
  int state = kStartState;
  std::size_t position = 0;
  std::vector<std::size_t> marks;  // the position of each capture slot's mark
  for (;;) {
    if (state == kAcceptState) return on_success();
    if (state == kRejectState) return on_failure();
    const int code = symbol_at(text, position);
    if (state < 0 || static_cast<std::size_t>(state) >= rows) throw IndexOutOfBounds();
    // A Row always holds kRowWidth steps and code <= kEndOfInput, so the column is in range.
    const Step& step = table.rows[static_cast<std::size_t>(state)][static_cast<std::size_t>(code)];
    switch (step.move) {
      case Move::Consume:
        ++position;
        break;
      case Move::Stay:
        break;
      case Move::ConsumeCall:
        step.char_handler()(code);
        ++position;
        break;
      case Move::StayCall:
        if (const detail::CaptureOp* op = detail::capture_op(step.callee)) {
          constexpr std::size_t kClosed = detail::OpenCaptures::kClosed;
          if (op->slot >= marks.size()) marks.resize(op->slot + std::size_t{1}, kClosed);
          const std::size_t from = std::exchange(marks[op->slot], kClosed);
          if (op->kind == detail::CaptureKind::Mark) marks[op->slot] = std::min(position, text.size());
          if (op->kind == detail::CaptureKind::Capture) {
            if (from == kClosed) throw InvalidArgument("a capture of a slot that is not open");
            op->on_text(text.substr(from, std::min(position, text.size()) - from));
          }
        } else {
          step.handler()();
        }
        break;
    }
    state = step.target;
  }
}

}  // namespace tabparse
