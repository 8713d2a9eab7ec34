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
//   - Every step makes its calls the same way, through a list of calls that ends in
//     an empty one, so the loop has one path for all of them. A run told the types
//     of some handlers (CallDirectly) calls those inline, by the number that
//     construction gave their type, and the rest through their thunks.
//   - A row's longest range of codes whose steps make the same calls, consume and
//     stay in the row, such as the digits of a number, runs in an inner loop that
//     needs no table at all (note [staying in a row]).
//   - The position is a pointer that stops at the end of the text: past it every
//     symbol is kEndOfInput, whatever is consumed, and the position is seen by
//     nothing else, so the rest of the run needs no position at all.
//
// Programs are values: the built code is immutable and copies share it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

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
  // IndexOutOfBounds when a run takes it, as `run` does. `direct` is
  // CallDirectly<F...>::types for the runs that will call F... directly.
  explicit Program(const TransitionTable& table, std::span<const void* const> direct = {});

  // Calls the handlers that hold one of the Direct types directly (CallDirectly),
  // if the program was built for them; otherwise, through their thunks.
  template <class OnSuccess, class OnFailure, class... Direct>
    requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
  std::invoke_result_t<OnSuccess&> run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text,
                                       CallDirectly<Direct...> = {}) const;

  std::size_t rows() const noexcept;
  // Handler calls that the steps' call lists hold, shared where lists are equal.
  std::size_t fused_calls() const noexcept;

 private:
  struct Code;
  struct Chain;

  // One call of a step: the callee, its thunk, and its number among the types that
  // the program was built to call directly (0: none). A list of them ends in one
  // whose thunk is null.
  struct alignas(16) Call {
    CalleeBase::StepThunk thunk;
    const CalleeBase* callee;
    std::size_t direct;
  };

  // What a step does once its calls are made. Kept in the low bits of its Op's
  // word, free because call lists are 16-byte aligned.
  enum class Then : std::uintptr_t {
    Consume = 0,  // advance and go on: nearly every step of a collapsed table
    Stay = 1,     // go on without advancing: a chain cut short (note [fusion])
    Accept = 2,
    Reject = 3,
    OutOfBounds = 4,
  };
  static constexpr std::uintptr_t kThenBits = 15;

  // One entry of a row: its call list and what then (note [tagged op]), and the
  // row it leads to, null when it does not go on.
  struct Op {
    std::uintptr_t word;
    const Op* next;
  };
  static_assert(sizeof(Op) == 16);

  // A row's entries: one per symbol, then its stay range (note [staying in a row]).
  static constexpr std::size_t kStride = kRowWidth + 1;

  static Then then_of(std::uintptr_t word) { return static_cast<Then>(word & kThenBits); }
  static const Call* calls_of(std::uintptr_t word) { return reinterpret_cast<const Call*>(word & ~kThenBits); }
  // F, the I-th of kDirectTypes (CallDirectly): calls it directly if `call` holds one.
  template <class F, std::size_t I, std::size_t kDirectTypes>
  static bool call_directly(const Call& call, int code) {
    if constexpr (std::is_invocable_v<F&>) {
      if (call.direct == I + 1) {
        Handler::stored<F>(call.callee)();
        return true;
      }
    }
    if constexpr (std::is_invocable_v<F&, int>) {
      if (call.direct == kDirectTypes + I + 1) {
        CharHandler::stored<F>(call.callee)(code);
        return true;
      }
    }
    return false;
  }
  template <class... Direct, std::size_t... I>
  static void make_call(const Call& call, int code, std::index_sequence<I...> /*places*/) {
    if (!(call_directly<Direct, I, sizeof...(Direct)>(call, code) || ...)) call.thunk(call.callee, code);
  }
  template <class... Direct>
  static void make_call(const Call& call, int code) {
    make_call<Direct...>(call, code, std::index_sequence_for<Direct...>{});
  }

  // Makes the lone `call` of a stay range for each code from `at` on that falls in
  // [lo, lo + span), up to `end`; returns the position of the first that does not.
  // When the callable's type is one of Direct, the loop calls it inline. The loop
  // is written out in each branch of stay_directly rather than handed as a callable
  // to one dispatch shared with make_call: so written, the compiler inlines it; the
  // shared form left it out of line, and mixed input ran 12% slower.
  template <class... Direct, std::size_t... I>
  static const unsigned char* call_while_in(const Call& call, unsigned lo, unsigned span, const unsigned char* at,
                                            const unsigned char* end, std::index_sequence<I...> /*places*/) {
    auto in_range = [&] { return at != end && static_cast<unsigned>(*at) - lo < span; };
    if (!(stay_directly<Direct, I, sizeof...(Direct)>(call, in_range, at) || ...)) {
      do call.thunk(call.callee, *at++);
      while (in_range());
    }
    return at;
  }
  template <class F, std::size_t I, std::size_t kDirectTypes, class InRange>
  static bool stay_directly(const Call& call, const InRange& in_range, const unsigned char*& at) {
    if constexpr (std::is_invocable_v<F&, int>) {
      if (call.direct == kDirectTypes + I + 1) {
        F& f = CharHandler::stored<F>(call.callee);
        do f(*at++);
        while (in_range());
        return true;
      }
    }
    if constexpr (std::is_invocable_v<F&>) {
      if (call.direct == I + 1) {
        F& f = Handler::stored<F>(call.callee);
        do {
          f();
          ++at;
        } while (in_range());
        return true;
      }
    }
    return false;
  }
  template <class... Direct>
  static void make_calls(std::uintptr_t word, int code) {
    for (const Call* call = calls_of(word); call->thunk != nullptr; ++call) make_call<Direct...>(*call, code);
  }

  static void follow(const TransitionTable& table, std::size_t row, int symbol, Chain& chain);
  static std::uintptr_t stay_range(const Op* row);

  std::shared_ptr<const Code> code_;
  const Op* start_ = nullptr;  // row 0; null for a table without rows
  const void* const* direct_ = nullptr;  // the `direct` it was built with
};

// note [fusion]
// A StayCall consumes nothing, so the step after it reads the same symbol: its
// successor in the same column is known when the program is built. A step follows
// that chain, collecting handlers, until a step consumes or leads to an exit or to
// a target that is not a row, and takes that step's effect as its own. It stops
// early, going on without advancing to the row it reached, after kMaxFusedCalls
// handlers or once the chain has visited more rows than the table holds: a cycle
// of steps that consume nothing, which a run would go round for ever, and still
// does, through the same handlers. Plain inward Stays, which a collapsed table
// never holds, are followed the same way.

// note [tagged op]
// An Op is 16 bytes so that a row's hot entries share few cache lines, and it
// holds the next row itself so that the chain from one step to the next is a
// single load. That leaves no room for what a step does after its calls, so that
// sits in the low bits of the call list's address.

// note [staying in a row]
// The next row comes from a load, and the next step's entry from the next row, so
// a run that always took its row from the step before waits for two loads per
// character, and learns only after them where a run of digits ends. Most rows
// have one range of codes, such as '0'..'9', whose steps all make the same calls,
// consume and stay in the row. The entry after a row's last column holds no step:
// its word packs the longest such range, as lo | span << 8 (span 0: none). While
// the symbol falls in that range the run needs no table at all: the inner loop
// makes the range's calls, with a lone call held in registers, and tests the next
// code against the range, as a hand-written loop would.

// note [advance as a branch]
// The position must not wait for a load: if it advanced by a flag read from the
// step, every character read would wait for the step before it. So the loop
// advances by one when a step says Consume, and the rare steps that go on without
// consuming take a branch of their own.

template <class OnSuccess, class OnFailure, class... Direct>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> Program::run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text,
                                              CallDirectly<Direct...> /*direct*/) const {
  if constexpr (sizeof...(Direct) > 0) {
    // Calls are numbered for the types the program was built with, so only those
    // can be called directly.
    if (direct_ != CallDirectly<Direct...>::types.data()) return run(on_success, on_failure, text);
  }
  if (start_ == nullptr) throw IndexOutOfBounds();  // state 0 is not a row
  const Op* row = start_;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  Then then = Then::Consume;
  while (at != end) {
    int code = *at;
    // note [staying in a row]
    const std::uintptr_t range = row[kRowWidth].word;
    const auto lo = static_cast<unsigned>(range & 255u);
    const auto span = static_cast<unsigned>(range >> 8);
    if (static_cast<unsigned>(code) - lo < span) {
      const std::uintptr_t same = row[lo].word;
      const Call* const calls = calls_of(same);
      if (calls[0].thunk != nullptr && calls[1].thunk == nullptr) {
        at = call_while_in<Direct...>(calls[0], lo, span, at, end, std::index_sequence_for<Direct...>{});
        if (at == end) goto end_of_text;
        code = *at;
      } else {
        do {
          make_calls<Direct...>(same, code);
          if (++at == end) goto end_of_text;
          code = *at;
        } while (static_cast<unsigned>(code) - lo < span);
      }
    }
    const std::uintptr_t word = row[code].word;
    const Op* const next = row[code].next;
    make_calls<Direct...>(word, code);
    then = then_of(word);
    if (then != Then::Consume) {
      if (then != Then::Stay) goto ended;
      row = next;
      continue;
    }
    ++at;
    row = next;
  }
end_of_text:
  // From here on the symbol is kEndOfInput, consumed or not, and nothing else sees
  // the position.
  for (;;) {
    const Op& op = row[kEndOfInput];
    make_calls<Direct...>(op.word, kEndOfInput);
    then = then_of(op.word);
    if (then != Then::Consume && then != Then::Stay) break;
    row = op.next;
  }
ended:
  switch (then) {
    case Then::Accept:
      return on_success();
    case Then::Reject:
      return on_failure();
    case Then::Consume:
    case Then::Stay:
    case Then::OutOfBounds:
      break;
  }
  throw IndexOutOfBounds();
}

}  // namespace tabparse
