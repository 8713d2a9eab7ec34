#pragma once
// Program: the form of a TransitionTable that a Parser runs. A run over a Program
// behaves exactly as `run` over the table it was built from: the same handler calls
// with the same arguments in the same order, the same continuation, and
// IndexOutOfBounds at the same point (after the same calls, with no continuation
// called). It is only faster:
//
//   - Each entry is one 16-byte Op that points straight at the row it leads to;
//     construction resolved and checked every target, so the run loop does no
//     bounds check and reaches the next row by one load.
//   - A StayCall and the non-consuming steps that follow it in the same column are
//     fused into one step that calls their handlers in order (see note [fusion]).
//     For a collapsed table every step on the way then consumes, so a run takes one
//     Op per character and leaves the fast path only on the way to an exit.
//   - The position is a pointer that stops at the end of the text: past it every
//     symbol is kEndOfInput, whatever is consumed, and the position is seen by
//     nothing else, so the rest of the run needs no position at all.
//
// Programs are values: the built code is immutable and copies share it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/callback.h"
#include "engine/error.h"
#include "engine/tables.h"

namespace tabparse {

class Program {
 public:
  // The most handlers that one step calls. A longer chain of StayCalls continues in
  // the next step, from the row where it was cut; the cap keeps a program's size
  // linear in the table's, however long its chains are.
  static constexpr std::size_t kMaxFusedCalls = 16;

  // Raises MalformedGrammar for a step that carries an empty handler. A target
  // outside the table is no error here: it becomes a step that raises
  // IndexOutOfBounds when a run takes it, as `run` does.
  explicit Program(const TransitionTable& table);

  template <class OnSuccess, class OnFailure>
    requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
  std::invoke_result_t<OnSuccess&> run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text) const;

  std::size_t rows() const noexcept;
  // Handler entries that the fused steps hold, shared where their lists are equal.
  std::size_t fused_calls() const noexcept;

 private:
  struct Fused;
  struct Code;

  // A step that consumes, calling at most one CharHandler, and goes on to a row; or,
  // when `next` is null, a Fused step.
  struct Op {
    union {
      const CharHandler::Callee* callee;  // null: a plain Consume
      const Fused* fused;
    };
    const Op* next;  // the first Op of the row it leads to
  };
  static_assert(sizeof(Op) == 16);

  enum class End : std::uint8_t { GoOn, Accept, Reject, OutOfBounds };

  // Calls `count` Handlers, then with `with_code` one CharHandler with the code;
  // advances by `advance`; then goes on to `next` or ends the run as `end` says.
  struct Fused {
    const Op* next;
    const CalleeBase* const* calls;
    std::uint8_t count;
    bool with_code;
    bool advance;
    End end;
  };

  // Makes the calls of a Fused step; returns whether it advances.
  static bool call(const Fused& f, int code) {
    const CalleeBase* const* at = f.calls;
    for (const CalleeBase* const* last = at + f.count; at != last; ++at) {
      const auto* handler = static_cast<const Handler::Callee*>(*at);
      handler->thunk(handler);
    }
    if (f.with_code) {
      const auto* handler = static_cast<const CharHandler::Callee*>(*at);
      handler->thunk(handler, code);
    }
    return f.advance;
  }

  struct Chain;
  static void follow(const TransitionTable& table, std::size_t row, int symbol, Chain& chain);

  std::shared_ptr<const Code> code_;
  const Op* start_ = nullptr;  // row 0; null for a table without rows
};

// note [fusion]
// A StayCall consumes nothing, so the step after it reads the same symbol: its
// successor in the same column is known when the program is built. A Fused step
// follows that chain, collecting handlers, until a step consumes or leads to an
// exit or to a target that is not a row, and takes that step's effect as its own.
// It stops early, ending without advancing at the row it reached, after
// kMaxFusedCalls handlers or once the chain has visited more rows than the table
// holds: a cycle of steps that consume nothing, which a run would go round for
// ever, and still does, through the same handlers. Plain inward Stays, which a
// collapsed table never holds, are followed the same way.

template <class OnSuccess, class OnFailure>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> Program::run(OnSuccess&& on_success, OnFailure&& on_failure,
                                              std::string_view text) const {
  if (start_ == nullptr) throw IndexOutOfBounds();  // state 0 is not a row
  const Op* row = start_;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  const Fused* fused = nullptr;
  // Within the text: every step that goes on consumes, but for fused steps cut short.
  while (at != end) {
    const int code = *at;
    const Op& op = row[code];
    if (op.next != nullptr) {
      if (op.callee != nullptr) op.callee->thunk(op.callee, code);
      ++at;
      row = op.next;
      continue;
    }
    fused = op.fused;
    if (call(*fused, code)) ++at;
    if (fused->end != End::GoOn) break;
    row = fused->next;
  }
  // At the end, unless a step ended the run: the symbol is kEndOfInput from here
  // on, consumed or not.
  if (fused == nullptr || fused->end == End::GoOn) {
    for (;;) {
      const Op& op = row[kEndOfInput];
      if (op.next != nullptr) {
        if (op.callee != nullptr) op.callee->thunk(op.callee, kEndOfInput);
        row = op.next;
        continue;
      }
      fused = op.fused;
      call(*fused, kEndOfInput);
      if (fused->end != End::GoOn) break;
      row = fused->next;
    }
  }
  switch (fused->end) {
    case End::Accept:
      return on_success();
    case End::Reject:
      return on_failure();
    case End::GoOn:
    case End::OutOfBounds:
      break;
  }
  throw IndexOutOfBounds();
}

}  // namespace tabparse
