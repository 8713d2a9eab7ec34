#pragma once
// Program: the form of a TransitionTable that a Parser runs. A run over a Program
// behaves exactly as `run` over the table it was built from: the same handler calls
// with the same arguments in the same order, the same continuation, and
// IndexOutOfBounds at the same point (after the same calls, with no continuation
// called). It is only faster:
//
//   - Each entry is one 16-byte Op, and a row is reached through an offset that
//     construction checked, so the run loop does no bounds check.
//   - A StayCall and the non-consuming steps that follow it in the same column are
//     fused into one Op that calls their handlers in order (see note [fusion]). For
//     a collapsed table every Op on the way then consumes, so a run takes one Op per
//     character and leaves the loop only at an exit.
//
// Programs are values: copies share nothing mutable, and every offset is relative,
// so a copy is as valid as the original.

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
  // The most handlers that one Op calls. A longer chain of StayCalls continues in
  // the next Op, from the row where it was cut; a cap keeps a program's size linear
  // in the table's however long its chains are.
  static constexpr std::size_t kMaxFusedCalls = 16;

  // Raises InvalidArgument for a table too large to address with 32-bit offsets
  // (over 16 million rows), never for its contents: a bad target becomes an Op that
  // raises IndexOutOfBounds when a run takes it, as `run` does.
  explicit Program(const TransitionTable& table);

  template <class OnSuccess, class OnFailure>
    requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
  std::invoke_result_t<OnSuccess&> run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text) const;

  std::size_t rows() const noexcept { return rows_; }
  // Handler calls that fused Ops share (each Op names a slice of this list).
  std::size_t fused_calls() const noexcept { return calls_.size(); }

 private:
  enum class Kind : std::uint8_t {
    Consume,      // advance, go to `next`
    ConsumeCall,  // call `char_callee` with the code, advance, go to `next`
    Fused,        // the general form: see below
  };
  enum class End : std::uint8_t { GoOn, Accept, Reject, OutOfBounds };

  // Fused: call the `count` handlers at calls_[first_call...], then, when
  // `with_code`, the CharHandler after them with the code; advance by `advance`;
  // then go to `next` (End::GoOn) or end the run as `end` says.
  struct Op {
    union {
      const CharHandler::Callee* char_callee;  // ConsumeCall
      std::uint64_t first_call;                // Fused
    };
    std::uint32_t next;  // index in ops_ of the row's first Op, when it goes on to a row
    Kind kind;
    End end;
    std::uint8_t count;
    std::uint8_t advance : 1;
    std::uint8_t with_code : 1;
  };
  static_assert(sizeof(Op) == 16);

  struct Built;
  Op build_op(const TransitionTable& table, std::size_t row, int symbol, Built& built);

  std::size_t rows_ = 0;
  std::vector<Op> ops_;                     // kRowWidth per row, row by row
  std::vector<const CalleeBase*> calls_;    // the handlers of fused Ops
  std::vector<std::shared_ptr<const CalleeBase>> callees_;  // keeps them alive
};

// note [fusion]
// A StayCall consumes nothing, so the step after it reads the same symbol: the
// step's successor in the same column is known when the table is built. A Fused
// Op follows that chain, collecting handlers, until a step consumes or leads to an
// exit or to a target that is not a row, and takes that step's effect as its own.
// It stops early, ending with `advance` 0 and `next` the row it reached, after
// kMaxFusedCalls handlers or once the chain has visited more rows than the table
// holds (a cycle of steps that consume nothing, which a run would go round for
// ever: the run still goes round it, through the same handlers, for ever). Plain
// inward Stays, which a collapsed table never holds, are followed the same way.

template <class OnSuccess, class OnFailure>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> Program::run(OnSuccess&& on_success, OnFailure&& on_failure,
                                              std::string_view text) const {
  if (rows_ == 0) throw IndexOutOfBounds();  // state 0 is not a row
  const Op* const ops = ops_.data();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  const Op* row = ops;
  std::size_t position = 0;
  for (;;) {
    const int code = position < length ? bytes[position] : kEndOfInput;
    const Op& op = row[code];
    if (op.kind == Kind::Consume) {
      ++position;
      row = ops + op.next;
      continue;
    }
    if (op.kind == Kind::ConsumeCall) {
      op.char_callee->thunk(op.char_callee, code);
      ++position;
      row = ops + op.next;
      continue;
    }
    const CalleeBase* const* call = calls_.data() + op.first_call;
    for (const CalleeBase* const* last = call + op.count; call != last; ++call) {
      const auto* handler = static_cast<const Handler::Callee*>(*call);
      handler->thunk(handler);
    }
    if (op.with_code) {
      const auto* handler = static_cast<const CharHandler::Callee*>(*call);
      handler->thunk(handler, code);
    }
    position += op.advance;
    switch (op.end) {
      case End::GoOn:
        row = ops + op.next;
        break;
      case End::Accept:
        return on_success();
      case End::Reject:
        return on_failure();
      case End::OutOfBounds:
        throw IndexOutOfBounds();
    }
  }
}

}  // namespace tabparse
