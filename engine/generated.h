#pragma once
// What code from the emitter (engine/emit.h) needs at run time besides call_at
// (engine/callback.h), conclude (engine/outcome.h), skip_run
// (engine/run/skip_run.h) and the reading of rows of data (engine/run/data_rows.h):
// how it calls a thunk, and bind_generated, which joins it
// to the Parser it was generated from.
//
//   const auto parser = make_parser(on_success, on_failure, grammar, CallDirectly<F...>{});
//   const auto fast = bind_generated<GeneratedParser>(parser);  // checks, then:
//   fast(text);  // as parser(text), the same calls, continuation and errors
//
// A bound parser also runs over a text in pieces, exactly as the Parser's start()
// does (engine/resumable.h): the same ResumableRun, with the same calls, exits,
// bytes consumed and errors over any split of the text.
//
//   auto run = fast.start();  // shares what `fast` holds: it may outlive `fast`
//   for (std::string_view piece : pieces)
//     if (auto ended = run.feed(piece)) return ended->result;  // an exit inside a piece
//   return run.finish();  // the end of the text
//
// The generated code has one loop for all of it: a whole run starts at row 0 and
// goes on to the steps at the end of the text; feed enters it at the row a run
// stands in and returns that row at the piece's end; finish enters it at the row's
// steps at the end of the text.
//
// Binding checks the Parser's compact table, step by step, against the fingerprint
// that the code was generated from (engine/run/fingerprint.h) and raises GeneratedCodeMismatch,
// naming the first step that differs, when it is another table: a stale generated
// file never runs. The bound parser calls the very handlers of the Parser's table,
// and shares them and the continuations with the Parser, so it may outlive it.
//
// Unless the code was generated with EmitOptions::restrict_text off, no handler
// may write the bytes of the text during a run (note [restrict text] in
// engine/emit.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/method.h"
#include "engine/resumable.h"
#include "engine/run/fingerprint.h"
#include "engine/outcome.h"
#include "engine/run/captures.h"
#include "engine/run/data_rows.h"
#include "engine/run/skip_run.h"

namespace tabparse {

// Generated code runs without the Program and without construction: what it binds
// to comes from the Parser (engine/parser.h) that the binding program builds.
template <class OnSuccess, class OnFailure, class... Direct>
class Parser;
namespace detail {
template <class OnSuccess, class OnFailure>
struct Built;
}  // namespace detail

namespace generated {

// Which run the generated loop makes: over a whole text, over one piece of a
// text, or at the end of a text fed in pieces.
enum class Mode : std::uint8_t { Whole, Feed, Finish };

// What the generated loop returns: when fed a piece, where the piece took the run
// (its cursor the row it stands in); else the exit.
template <Mode kMode>
using Reached = std::conditional_t<kMode == Mode::Feed, Fed<std::size_t>, Then>;

// Calls `callee` through its thunk.
[[gnu::always_inline]] inline void thunk(const CalleeBase* callee, unsigned code) {
  callee->thunk(callee, static_cast<int>(code));
}

// Calls `callee`, at `kPlace` among the Direct types, as tabparse::call_at does:
// the call of a small plan's run_bytes, which gnu::flatten inlines whole. It is
// not always_inline, nor is anything it calls: g++ flattens in its early inliner,
// which passes over every call inside a body brought in by always_inline and
// leaves it to the late inliner, and that one kept a handler out of line on a
// path marked unlikely. At -O2 that one call in the rows' loop made g++ keep every
// handler's global in memory across the loop (`numbers` on short numbers ran at
// 0.86 of the hand loop, 1.5 with the handler inlined).
template <std::size_t kPlace, class... Direct>
inline void call_at(const CalleeBase* callee, unsigned code) {
  using Place = DirectPlace<kPlace, Direct...>;
  if constexpr (Place::kDirect && !Place::kTakesText) {
    auto& f = Place::stored(callee);
    if constexpr (Place::kTakesCode)
      f(static_cast<int>(code));
    else
      f();
  } else {
    callee->thunk(callee, static_cast<int>(code));
  }
}

// note [generated captures]
// A grammar with captures (engine/run/captures.h) is written with kCaptureSlots,
// and its run_bytes takes the run's OpenCaptures. A run of a small plan over a
// whole text or over one piece keeps each slot's mark as a pointer of its own, in
// Marks, so that a capture costs what a hand loop's pointer arithmetic costs: the
// offsets of the OpenCaptures, and the stores and loads through it, kept the
// cursor out of its register in every row, and a whole text read through a run
// in pieces (parse) ran at two thirds of a hand loop. Over a piece, a slot opened
// in an earlier piece is kEarlier, whose text the OpenCaptures keeps, and the
// marks go back to the OpenCaptures when the loop returns, however it returns,
// before the piece is left. The end of a text fed in pieces, and any run of a
// large plan, keeps them in the OpenCaptures alone. The statements below are the
// ones the emitter writes for a capture's steps.
template <Mode kMode, std::size_t kSlots>
struct Marks {
  // Where no capture is open, and where one opened in an earlier piece: addresses
  // of their own, which no text shares.
  static inline const unsigned char kClosed = 0;
  static inline const unsigned char kEarlier = 0;
  static constexpr bool kOwn = kMode != Mode::Finish;

  explicit Marks([[maybe_unused]] detail::OpenCaptures* o) {
    if constexpr (kMode == Mode::Feed) {
      open = o;
      for (std::size_t k = 0; k < kSlots; ++k) at[k] = o->is_open(k) ? &kEarlier : &kClosed;
    } else {
      std::fill(std::begin(at), std::end(at), &kClosed);
    }
  }
  Marks(const Marks&) = delete;
  Marks& operator=(const Marks&) = delete;
  ~Marks() {
    if constexpr (kMode == Mode::Feed) {
      for (std::size_t k = 0; k < kSlots; ++k) {
        const auto slot = static_cast<std::uint32_t>(k);
        if (at[k] == &kClosed)
          open->unmark(slot);
        else if (at[k] != &kEarlier)
          open->mark(slot, at[k]);
      }
    }
  }

  const unsigned char* at[kSlots];
  detail::OpenCaptures* open = nullptr;  // Feed's, which takes the marks back
};

template <Mode kMode, class M>
[[gnu::always_inline]] inline void mark(M& m, detail::OpenCaptures* o, std::uint32_t k, const unsigned char* p) {
  if constexpr (M::kOwn && kMode != Mode::Finish)
    m.at[k] = p;
  else
    o->mark(k, p);
}
template <Mode kMode, class M>
[[gnu::always_inline]] inline void unmark(M& m, detail::OpenCaptures* o, std::uint32_t k) {
  if constexpr (M::kOwn && kMode != Mode::Finish)
    m.at[k] = &M::kClosed;
  else
    o->unmark(k);
}
// The text of slot k up to p, closing the slot: in the piece, or kept by `o`.
template <Mode kMode, class M>
[[gnu::always_inline]] inline std::string_view marked_text(M& m, detail::OpenCaptures* o, std::uint32_t k,
                                                           const unsigned char* p) {
  if constexpr (M::kOwn && kMode != Mode::Finish) {
    const unsigned char* const from = std::exchange(m.at[k], &M::kClosed);
    if (from == &M::kClosed) [[unlikely]]
      throw InvalidArgument("a capture of a slot that is not open");
    if constexpr (kMode == Mode::Feed)
      if (from == &M::kEarlier) [[unlikely]]
        return o->text(k, p);
    return std::string_view(reinterpret_cast<const char*>(from), static_cast<std::size_t>(p - from));
  } else {
    return o->text(k, p);
  }
}
// Calls the handler of the capture `op` of slot k with its text up to p: at its
// place among the Direct types, or through its thunk (kNotDirect).
template <Mode kMode, std::size_t kPlace, class... Direct, class M>
[[gnu::always_inline]] inline void capture(const CalleeBase* op, M& m, detail::OpenCaptures* o, std::uint32_t k,
                                           const unsigned char* p) {
  const CalleeBase* const on_text = Handler::stored<detail::CaptureOp>(op).on_text.callee();
  const std::string_view text = marked_text<kMode>(m, o, k, p);
  if constexpr (kPlace == kNotDirect)
    on_text->text_thunk(on_text, text);
  else
    call_text_at<kPlace, Direct...>(on_text, text);
}
// note [held handlers]
// A small plan's run holds a copy of each Method that it calls directly, made
// once before the rows: a Method is a pointer to the object and calls it as the
// stored one does, so the copy behaves alike, and each call reads the object
// from the copy, where it reached it from the callee array, the callee and its
// stored Method (a capture's handler one more step away) at every call. A run
// holds nothing for any other type, which its steps reach through the callee
// array as before: a copy of a handler with state of its own would not be the
// handler. Under g++, a run whose every direct type is a Method also does without
// the hub (kOneLoopHead below): a Method keeps its state behind its object's
// pointer, which no register holds across the calls either way, and the copies
// held across the hub's jumps made the examples' loops slower, not faster.
template <class F>
inline constexpr bool kHeldByCopy = false;
template <auto kMethod, class Object>
inline constexpr bool kHeldByCopy<Method<kMethod, Object>> = true;

// Whether a run holds a copy of the callee of the type at kPlace.
template <std::size_t kPlace, class... Direct>
inline constexpr bool kHeld = [] {
  using Place = DirectPlace<kPlace, Direct...>;
  if constexpr (Place::kDirect)
    return kHeldByCopy<typename Place::F>;
  else
    return false;
}();

// What a run holds for callee n, of the type at kPlace: a copy of its Method,
// with kText for the handler of the capture that callee n is; nothing (a zero)
// for a callee it does not hold, which its steps call through the callee array.
// Held before the run checks the row it enters: a run of a parser moved from has
// no callees, and its check raises IndexOutOfBounds before anything is called.
template <std::size_t kPlace, bool kText, class... Direct>
[[gnu::always_inline]] inline auto hold([[maybe_unused]] const CalleeBase* const* c, [[maybe_unused]] std::size_t n) {
  using Place = DirectPlace<kPlace, Direct...>;
  if constexpr (kHeld<kPlace, Direct...>) {
    if (c == nullptr) return typename Place::F{};
    const CalleeBase* callee = c[n];
    if constexpr (kText) callee = Handler::stored<detail::CaptureOp>(callee).on_text.callee();
    return typename Place::F(Place::stored(callee));
  } else {
    return 0;
  }
}
// Calls the copy `held` with the code of its step, as call_at calls its callee.
template <std::size_t kPlace, class... Direct, class H>
[[gnu::always_inline]] inline void call_held(const H& held, unsigned code) {
  DirectPlace<kPlace, Direct...>::call(held, static_cast<int>(code));
}
// Calls the copy `held` of a capture's handler with slot k's text up to p, as
// capture calls its callee.
template <Mode kMode, class H, class M>
[[gnu::always_inline]] inline void capture_held(const H& held, M& m, detail::OpenCaptures* o, std::uint32_t k,
                                                const unsigned char* p) {
  held(marked_text<kMode>(m, o, k, p));
}

// A large plan's steps of data make their calls with no Mode: through the
// OpenCaptures, as in pieces.
struct NoMarks {
  static inline const unsigned char kClosed = 0;
  static constexpr bool kOwn = false;
  const unsigned char* at[1];
};
inline NoMarks no_marks;

// The rows' one loop head, the hub (note [one loop head] in
// engine/emit/writer.cpp). g++ needs it to keep handlers' globals in registers,
// and it must stay a switch: `hub_row` hides the row's value from g++'s jump
// threading, which would otherwise jump past the hub to the row and make the
// loop many-headed again. clang keeps them in registers over the many heads
// and runs faster without the hub's switch, so under clang a step goes to an
// earlier row straight.
#if defined(__GNUC__) && !defined(__clang__)
template <class... Direct>
inline constexpr bool kOneLoopHead = !(sizeof...(Direct) > 0 && (kHeldByCopy<Direct> && ...));
[[gnu::always_inline]] inline std::size_t hub_row(std::size_t row) {
  __asm__("" : "+r"(row));
  return row;
}
#else
template <class... Direct>
inline constexpr bool kOneLoopHead = false;
[[gnu::always_inline]] inline std::size_t hub_row(std::size_t row) { return row; }
#endif

// Whether a step goes on into its target's stay loop (note [into the stay loop]
// in engine/emit/write_rows.cpp). Under clang a loop entered so read the
// handler's value back from memory at every byte, where it had kept it in a
// register: there the step goes to the row.
#if defined(__GNUC__) && !defined(__clang__)
inline constexpr bool kIntoStayLoops = true;
#else
inline constexpr bool kIntoStayLoops = false;
#endif

}  // namespace generated

namespace detail {
template <class G>
class GeneratedPieces;
}  // namespace detail

// Generated code `Code` bound to the handlers and continuations of a Parser.
template <class Code, class OnSuccess, class OnFailure, class... Direct>
class GeneratedParser {
  using Built = detail::Built<OnSuccess, OnFailure>;

 public:
  using Result = std::invoke_result_t<const OnSuccess&>;

  // Raises GeneratedCodeMismatch unless `parser` runs the table Code was made from.
  // A parser moved from gives a bound parser moved from, as below.
  explicit GeneratedParser(const Parser<OnSuccess, OnFailure, Direct...>& parser) {
    const CompactTable& table = parser.compact_table();
    if (Code::kDirectTypes != sizeof...(Direct))
      throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                                  "generated for " + std::to_string(Code::kDirectTypes) +
                                      " directly called types, the parser calls " +
                                      std::to_string(sizeof...(Direct)));
    std::vector<const CalleeBase*> callees =
        detail::match_fingerprint(table, CallDirectly<Direct...>::types, Code::kRows, Code::kSteps, Code::kCallees);
    if (parser.built()) bound_ = std::make_shared<const Bound>(Bound{parser.built(), std::move(callees)});
  }

  // Copies share the binding; the source of a move is left with none, and running
  // it raises IndexOutOfBounds, as running a Parser moved from does.
  GeneratedParser(const GeneratedParser&) = default;
  GeneratedParser& operator=(const GeneratedParser&) = default;
  GeneratedParser(GeneratedParser&&) noexcept = default;
  GeneratedParser& operator=(GeneratedParser&&) noexcept = default;
  ~GeneratedParser() = default;

  Result operator()(std::string_view text) const {
    if (!bound_) throw IndexOutOfBounds();
    const Built& built = *bound_->parser;
    return Code::template run<Direct...>(bound_->callees.data(), built.on_success, built.on_failure, text);
  }

  // A run that takes its text in pieces (engine/resumable.h), exactly as the
  // Parser's start() does: the same calls, exits, counts and errors over any split.
  // The run shares the binding, so moving, assigning or destroying this parser (or
  // the Parser) leaves it as it was.
  ResumableRun<detail::GeneratedPieces<GeneratedParser>> start() const {
    return ResumableRun<detail::GeneratedPieces<GeneratedParser>>(detail::GeneratedPieces<GeneratedParser>(bound_));
  }

  // As the Parser's (engine/diagnose.h): the generated loop's run with the bytes
  // it consumed, and a diagnosis from the Parser's table, which no handler sees.
  Ended<Result> parse(std::string_view text) const { return tabparse::parse(*this, text); }
  Diagnosis diagnose(std::string_view text, Place from = {}) const {
    return tabparse::diagnose(compact_table(), text, from);
  }

  // The Parser's table, which diagnoses read (engine/diagnose.h); shared by copies.
  const CompactTable& compact_table() const noexcept {
    static const CompactTable no_rows;
    return bound_ ? bound_->parser->table : no_rows;
  }

 private:
  template <class>
  friend class detail::GeneratedPieces;

  // The Parser's built code, which holds its handlers and continuations, and its
  // handlers in the order of Code::kCallees.
  struct Bound {
    std::shared_ptr<const Built> parser;
    std::vector<const CalleeBase*> callees;
  };

  std::shared_ptr<const Bound> bound_;
};

// How a bound generated parser runs in pieces: through the generated loop, entered
// at the row a run stands in. It shares the binding, so it needs the bound parser
// no more: one reference count when the run starts, nothing per piece. A bound
// parser moved from gives a run that stands in no row, so that its first feed or
// finish raises IndexOutOfBounds.
namespace detail {

template <class Code, class OnSuccess, class OnFailure, class... Direct>
class GeneratedPieces<GeneratedParser<Code, OnSuccess, OnFailure, Direct...>> {
  using G = GeneratedParser<Code, OnSuccess, OnFailure, Direct...>;
  using Bound = typename G::Bound;

 public:
  using Result = typename G::Result;
  using Cursor = std::size_t;  // the row the run stands in

  explicit GeneratedPieces(std::shared_ptr<const Bound> bound) noexcept
      : bound_(std::move(bound)), callees_(bound_ ? bound_->callees.data() : nullptr) {}

  Cursor start() const noexcept { return bound_ ? 0 : kNoRow; }
  Fed<Cursor> feed(Cursor cursor, std::string_view piece, [[maybe_unused]] OpenCaptures* open) const {
    if constexpr (kCaptures) {
      const auto* const begin = reinterpret_cast<const unsigned char*>(piece.data());
      open->enter(begin);
      const Fed<Cursor> fed = Code::template feed<Direct...>(callees_, cursor, piece, open);
      if (fed.then == Then::Advance) open->leave(piece.size());
      return fed;
    } else {
      return Code::template feed<Direct...>(callees_, cursor, piece);
    }
  }
  Then finish(Cursor cursor, [[maybe_unused]] OpenCaptures* open) const {
    if constexpr (kCaptures) {
      open->enter_end();
      return Code::template finish<Direct...>(callees_, cursor, open);
    } else {
      return Code::template finish<Direct...>(callees_, cursor);
    }
  }
  std::size_t capture_slots() const noexcept {
    if constexpr (kCaptures)
      return Code::kCaptureSlots;
    else
      return 0;
  }
  // The generated code numbers its rows as the table does.
  std::size_t row(Cursor cursor) const noexcept { return cursor; }
  // Only a run that reached an exit concludes, and a run in no row reaches none.
  Result conclude(Then exit) const {
    return tabparse::conclude(exit, bound_->parser->on_success, bound_->parser->on_failure);
  }

 private:
  // No row of any table: the generated code raises IndexOutOfBounds for it.
  static constexpr Cursor kNoRow = static_cast<Cursor>(-1);
  // Code of a grammar with captures (note [generated captures]).
  static constexpr bool kCaptures = requires { Code::kCaptureSlots; };

  std::shared_ptr<const Bound> bound_;
  const CalleeBase* const* callees_;
};

}  // namespace detail

template <class Code, class OnSuccess, class OnFailure, class... Direct>
GeneratedParser<Code, OnSuccess, OnFailure, Direct...> bind_generated(
    const Parser<OnSuccess, OnFailure, Direct...>& parser) {
  return GeneratedParser<Code, OnSuccess, OnFailure, Direct...>(parser);
}

}  // namespace tabparse
