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

  enum class End : std::uint8_t { GoOn, Accept, Reject, OutOfBounds };

  // The general step: calls `count` Handlers, then with `with_code` one CharHandler
  // with the code; advances by `advance`; then goes on to its Op's `next` or ends
  // the run as `end` says.
  struct alignas(8) Fused {
    const CalleeBase* const* calls;
    std::uint8_t count;
    bool with_code;
    bool advance;
    End end;
    // Goes on, consuming: the form of nearly every fused step of a collapsed table.
    bool goes_on() const { return end == End::GoOn && advance; }
  };

  // One entry of a row. Either a step that consumes, calling at most one
  // CharHandler, or a Fused step, told apart by the low bit of `word` (note
  // [tagged op]). Both keep the row they lead to in `next`, so that the row is
  // always one load away.
  struct Op {
    std::uintptr_t word;  // CharHandler::Callee* (0: a plain Consume), or Fused* | 1
    const Op* next;       // the first Op of the row it leads to; null when it does not go on

    bool is_fused() const { return (word & 1u) != 0; }
    const CharHandler::Callee* callee() const { return reinterpret_cast<const CharHandler::Callee*>(word); }
    const Fused& fused() const { return *reinterpret_cast<const Fused*>(word - 1u); }
  };
  static_assert(sizeof(Op) == 16);
  static_assert(alignof(CharHandler::Callee) >= 2 && alignof(Fused) >= 2);

  // Makes the Handler calls of a Fused step, not its CharHandler call. Unrolled
  // for short lists: a loop's back edge per call costs more than the checks.
  static void call_one(const CalleeBase* c) {
    const auto* handler = static_cast<const Handler::Callee*>(c);
    handler->thunk(handler);
  }
  static void call_handlers(const Fused& f) {
    const CalleeBase* const* at = f.calls;
    switch (f.count) {
      case 0:
        return;
      case 1:
        call_one(at[0]);
        return;
      case 2:
        call_one(at[0]);
        call_one(at[1]);
        return;
      case 3:
        call_one(at[0]);
        call_one(at[1]);
        call_one(at[2]);
        return;
      default:
        for (const CalleeBase* const* last = at + f.count; at != last; ++at) call_one(*at);
    }
  }
  static void call_with_code(const Fused& f, int code) {
    const auto* handler = static_cast<const CharHandler::Callee*>(f.calls[f.count]);
    handler->thunk(handler, code);
  }
  // Every call a step makes, in order: a consuming step's one CharHandler, or a
  // fused step's Handlers and then its CharHandler.
  static void make_calls(const Op& op, int code) {
    if (!op.is_fused()) {
      if (const CharHandler::Callee* callee = op.callee()) callee->thunk(callee, code);
      return;
    }
    const Fused& f = op.fused();
    call_handlers(f);
    if (f.with_code) call_with_code(f, code);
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

// note [tagged op]
// An Op is 16 bytes so that a row's hot entries share few cache lines, and it
// holds the next row itself so that the chain from one step to the next is a
// single load. That leaves no room for a kind, so the kind sits in the low bit of
// the pointer word: callees and Fused records are at least 8-byte aligned, so the
// bit is free, and the word goes back to the very pointer it was made from.

// note [advance as a branch]
// The position must not wait for a load: if it advanced by a flag read from the
// step (`at += f.advance`), every character read would wait for the step before
// it. So the loop advances by one on every path that goes on, and the rare steps
// that go on without consuming take a branch of their own.

template <class OnSuccess, class OnFailure>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> Program::run(OnSuccess&& on_success, OnFailure&& on_failure,
                                              std::string_view text) const {
  if (start_ == nullptr) throw IndexOutOfBounds();  // state 0 is not a row
  const Op* row = start_;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  End ended = End::GoOn;
  // Within the text. One step: false when the run leaves the loop.
  auto step = [&]() -> bool {
    const int code = *at;
    const Op& op = row[code];
    make_calls(op, code);
    if (op.is_fused()) {
      const Fused& f = op.fused();
      if (!f.goes_on()) {
        if (f.end != End::GoOn) {
          ended = f.end;
          return false;
        }
        row = op.next;  // cut short without consuming (note [fusion])
        return true;
      }
    }
    ++at;
    row = op.next;
    return true;
  };
  // Two steps per iteration: one taken back edge per two characters.
  while (at != end && step() && at != end && step()) {
  }
  // At the end, unless a step ended the run: the symbol is kEndOfInput from here
  // on, consumed or not, and nothing else sees the position.
  while (ended == End::GoOn) {
    const Op& op = row[kEndOfInput];
    make_calls(op, kEndOfInput);
    if (op.is_fused()) ended = op.fused().end;
    row = op.next;
  }
  switch (ended) {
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
