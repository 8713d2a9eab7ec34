#pragma once
// Program: the form of a TransitionTable that a Parser runs. A run over a Program
// behaves exactly as `run` over the table it was built from: the same handler calls
// with the same arguments in the same order, the same continuation, and
// IndexOutOfBounds at the same point (after the same calls, with no continuation
// called). It is only faster:
//
//   - A row holds one step per class of symbols that the table does not tell
//     apart (engine/compact.h), found by one small map from byte to class, so a
//     large grammar's rows take a few hundred bytes rather than thousands.
//   - Each step points straight at the row it leads to; construction resolved and
//     checked every target, so the run loop does no bounds check and reaches the
//     next row by one load (note [row layout]), or by none when that row is placed
//     right after its own (note [successor follows]).
//   - A StayCall and the non-consuming steps that follow it in the same column are
//     fused into one step that calls their handlers in order (note [fusion] in
//     engine/run/fusion.h). For a collapsed table every step on the way then
//     consumes, so a run takes one step per character and leaves the fast path only
//     on the way to an exit.
//   - Every step makes its calls the same way, through a list of calls. A run told
//     the types of some handlers (CallDirectly) calls those inline, by the number
//     that construction gave their type, and the rest through their thunks (note
//     [call numbers]).
//   - A row's longest range of codes whose steps make the same calls, consume and
//     stay in the row, such as the digits of a number, runs in an inner loop that
//     needs no table at all (note [staying in a row]).
//   - The position is a pointer that stops at the end of the text: past it every
//     symbol is kEndOfInput, whatever is consumed, and the position is seen by
//     nothing else, so the rest of the run needs no position at all.
//
// A run can also take its text in pieces (note [pieces]): `start` gives where a
// run stands before it has read anything, `feed` takes it over one piece and
// `finish` to its exit at the end of the text. `run` is exactly that, over the
// whole text as one piece, so every form of a run goes through one loop.
//
// A grammar with captures (engine/run/captures.h) runs in a loop of its own,
// instantiated beside the one for grammars without: it knows its position within
// the piece, and makes a capture's calls from the call list as it makes any other
// (note [captures]). A run in pieces of such a grammar hands its OpenCaptures to
// each feed and to finish.
//
// Programs are values: the built code is immutable and copies share it. A Program
// moved from is empty: it has no rows, and a run over it raises IndexOutOfBounds,
// as `run` over a table without rows does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/compact.h"
#include "engine/error.h"
#include "engine/outcome.h"
#include "engine/run/captures.h"
#include "engine/tables.h"

namespace tabparse::detail {

class Program {
  struct Entry;
  struct ByteRow;

 public:
  // Raises MalformedGrammar for a step that carries an empty handler. A target
  // outside the table is no error here: it becomes a step that raises
  // IndexOutOfBounds when a run takes it, as `run` does. `direct` is
  // CallDirectly<F...>::types for the runs that will call F... directly.
  explicit Program(const CompactTable& table, std::span<const void* const> direct = {});
  explicit Program(const TransitionTable& table, std::span<const void* const> direct = {});

  Program(const Program&) = default;
  Program& operator=(const Program&) = default;
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  ~Program() = default;

  // Calls the handlers that hold one of the Direct types directly (CallDirectly),
  // if the program was built for them; otherwise, through their thunks. One piece,
  // the whole text: feed(start(), text), then finish, then the continuation.
  template <class OnSuccess, class OnFailure, class... Direct>
    requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
  std::invoke_result_t<OnSuccess&> run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text,
                                       CallDirectly<Direct...> = {}) const;

  // Where a run stands between two pieces of its text: the row that reads the next
  // symbol, in the layout that the program has (note [rows by class]), and nothing
  // else. A cursor from one Program means nothing to another.
  class Cursor {
   public:
    Cursor() = default;  // a cursor that no Program gave: feeding it raises IndexOutOfBounds

   private:
    friend class Program;
    Cursor(const Entry* row, const ByteRow* byte_row) noexcept : row_(row), byte_row_(byte_row) {}
    const Entry* row_ = nullptr;
    const ByteRow* byte_row_ = nullptr;
  };
  // A run that has read nothing yet.
  Cursor start() const noexcept;
  // Takes the run at `cursor` over `piece`, making the calls that a run over the
  // whole text makes while it reads those bytes: where it stands after the piece,
  // or the exit it reached (engine/outcome.h). `stop` is a position rather than a
  // count, so that the loop need not hold the piece's start (note [pieces]).
  // Raises IndexOutOfBounds for a table without rows, and passes on what handlers
  // raise; after either, `cursor` is not to be fed again.
  template <class... Direct>
  Fed<Cursor> feed(Cursor cursor, std::string_view piece, CallDirectly<Direct...> direct = {}) const {
    return feed(cursor, piece, nullptr, direct);
  }
  // The same for a grammar that may have captures: `open` holds the run's open
  // captures between pieces, and keeps the bytes they need from this piece. Raises
  // InvalidArgument when the grammar has captures and `open` is null.
  template <class... Direct>
  Fed<Cursor> feed(Cursor cursor, std::string_view piece, OpenCaptures* open, CallDirectly<Direct...> = {}) const;
  // Takes the run at `cursor` to its exit at the end of the text, through the
  // steps that read kEndOfInput, and returns that exit: Accept, Reject or
  // OutOfBounds.
  template <class... Direct>
  Then finish(Cursor cursor, CallDirectly<Direct...> direct = {}) const {
    return finish(cursor, nullptr, direct);
  }
  template <class... Direct>
  Then finish(Cursor cursor, OpenCaptures* open, CallDirectly<Direct...> = {}) const;
  // The capture slots of the grammar (engine/run/captures.h): 0 for none.
  std::size_t capture_slots() const noexcept { return capture_slots_; }
  // A Program of no rows, as one moved from: a run over it raises IndexOutOfBounds.
  static const Program& no_rows() noexcept;

  std::size_t rows() const noexcept;
  // Steps per row: one per class of symbols, or kRowWidth for a small table, whose
  // rows are indexed by the symbol itself (note [rows by class]).
  std::size_t width() const noexcept { return width_; }
  // Handler calls that the steps' call lists hold, shared where lists are equal.
  std::size_t fused_calls() const noexcept;
  // Bytes that the built code holds (shared between copies).
  std::size_t bytes() const noexcept;

  // The built code as values, for dump(const Program&) (engine/dump.h), whose text
  // shows what construction decided: where each row went, its steps and their
  // flags, the stay ranges, how each call is made. Nothing on a run's path reads it.
  struct Listing {
    struct Call {
      const CalleeBase* callee;
      std::size_t place;  // among the direct types the program was built for; kNotDirect: through its thunk
    };
    struct Step {
      std::size_t next;  // the place of the row it leads to; kNoRow when the run does not go on
      std::vector<Call> calls;
      Then then;
      bool stays;          // in its row's stay range (note [staying in a row])
      bool follows;        // consumes and leads to the row placed next (note [successor follows])
      bool ends_consumed;  // ends the run after consuming its symbol (note [pieces])
    };
    struct Row {
      std::size_t state;        // the table's row placed here
      std::vector<Step> steps;  // one per column: per class, or per symbol when by_byte
      unsigned stay_lo = 0;     // the row's stay range, [stay_lo, stay_lo + stay_span)
      unsigned stay_span = 0;   // 0: none
    };
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    bool by_byte = false;                    // note [rows by class]
    SymbolClasses classes;                   // the column of each byte
    std::vector<Row> rows;                   // in the order placed
    std::size_t start = kNoRow;              // the place of the table's row 0
    std::vector<const CalleeBase*> callees;  // the table's, in its order
    std::size_t direct_places = 0;           // CallDirectly::types it was built for: kDirectKinds places a type
  };
  Listing listing() const;
  // Whether a run told `direct` (CallDirectly::types) calls directly: otherwise
  // `feed` and `finish` fall back to every handler's thunk.
  bool calls_directly(std::span<const void* const> direct) const noexcept {
    return direct.data() == direct_ && !direct.empty();
  }

 private:
  struct Code;

  Program() = default;  // no rows: what no_rows() gives

  // One call of a step: the callee, its thunk, and its number (note [call
  // numbers]). A list of them ends in one whose thunk is null. A capture's step
  // (note [captures]) has its kind and slot besides, in what would be padding.
  struct Call {
    CalleeBase::Thunk thunk;
    const CalleeBase* callee;
    unsigned number;
    // A capture's step (note [captures]): slot << 8 | its handler's number << 2 |
    // CaptureKind; 0 for any other call.
    std::uint32_t capture = 0;
  };
  // note [call numbers]
  static constexpr unsigned kEndOfList = 0;     // the entry that ends a list
  static constexpr unsigned kThroughThunk = 1;  // a callee of none of the direct types
  static constexpr unsigned kFirstDirect = 2;   // then the places of CallDirectly::types, in order
  static constexpr unsigned kLastCall = 32;     // flag: the last call of its list
  static_assert(kFirstDirect + 2 * kMaxDirectTypes <= kLastCall);
  // A Capture's handler is numbered in `capture`, where the places of TextHandler
  // types fit, and make_calls never sees one.
  static constexpr unsigned kCaptureNumberBits = 6;
  static_assert(kFirstDirect + kDirectKinds * kMaxDirectTypes < (1u << kCaptureNumberBits));

  // Beside a step's Then: the step is in its row's stay range (note [staying in a
  // row]), or it consumes and leads to the row placed right after its own (note
  // [successor follows]); or it ends the run after consuming its symbol, which a
  // run in pieces counts (note [pieces]).
  static constexpr std::uint8_t kStays = 8;
  static constexpr std::uint8_t kFollows = 16;
  static constexpr std::uint8_t kEndsConsumed = 32;
  static constexpr Then then_of(unsigned flags) { return static_cast<Then>(flags & (kStays - 1)); }

  // The codes of a row whose steps stay in it (note [staying in a row]).
  struct StayRange {
    unsigned char lo = 0;
    unsigned char span = 0;  // 0: none
  };
  // One step of a row, for one class of symbols: where it leads, what it calls and
  // what then (note [row layout]). A row is `width` of them in a row, in the
  // order of the classes.
  struct Entry {
    const Entry* next;  // the first step of the row it leads to; null when the run does not go on
    const Call* calls;  // null when the step calls nothing
    std::uint8_t then;  // a Then, with kStays and kFollows
    StayRange stay;     // the row's stay range, in the steps flagged kStays
  };
  // A row indexed by the symbol (note [rows by class]): for each symbol, where its
  // step leads, what it calls and what then, each part in an array of its own.
  struct ByteRow {
    const ByteRow* next[kRowWidth];  // null when the run does not go on
    const Call* calls[kRowWidth];    // null when the step calls nothing
    std::uint8_t then[kRowWidth];    // a Then, with kStays and kFollows
    StayRange stay;
  };

  // How the run loop reads the two kinds of row: the step that a code takes, its
  // parts, the row after this one, and the step of kEndOfInput.
  struct ByClass {
    using Row = Entry;
    using Step = const Entry*;
    static Step step(const Row* row, const std::uint16_t* offsets, unsigned code) {
      return reinterpret_cast<const Entry*>(reinterpret_cast<const unsigned char*>(row) + offsets[code]);
    }
    static Step column(const Row* row, std::size_t c) { return row + c; }
    static const Row* next(Step s) { return s->next; }
    static const Call* calls(Step s) { return s->calls; }
    static unsigned then(Step s) { return s->then; }
    static StayRange stay(Step s) { return s->stay; }
    static const Row* following(const Row* row, std::size_t width) { return row + width; }
  };
  struct ByByte {
    using Row = ByteRow;
    struct Step {
      const ByteRow* row;
      std::size_t code;
    };
    static Step step(const Row* row, const std::uint16_t* /*offsets*/, unsigned code) { return {row, code}; }
    static Step column(const Row* row, std::size_t c) { return {row, c}; }
    static const Row* next(Step s) { return s.row->next[s.code]; }
    static const Call* calls(Step s) { return s.row->calls[s.code]; }
    static unsigned then(Step s) { return s.row->then[s.code]; }
    static StayRange stay(Step s) { return s.row->stay; }
    static const Row* following(const Row* row, std::size_t /*width*/) { return row + 1; }
  };

  template <class... Direct>
  [[gnu::noinline]] static void make_calls_apart(const Call* list, int code) { make_calls<Direct...>(list, code); }
  template <class... Direct>
  [[gnu::noinline]] static void make_capture_calls_apart(const Call* list, int code, const unsigned char* at,
                                                         OpenCaptures* open) {
    make_capture_calls<Direct...>(list, code, at, *open);
  }
  // make_calls_apart, or make_capture_calls_apart for a grammar with captures.
  template <bool kCaptures, class... Direct>
  [[gnu::always_inline]] static void calls_apart(const Call* list, int code, [[maybe_unused]] const unsigned char* at,
                                                 [[maybe_unused]] OpenCaptures* open) {
    if constexpr (kCaptures)
      make_capture_calls_apart<Direct...>(list, code, at, open);
    else
      make_calls_apart<Direct...>(list, code);
  }
  // Makes the calls of `list` at `at`: make_calls for a grammar without captures,
  // which ignores `at` and `open`, make_capture_calls for one with.
  template <bool kCaptures, class... Direct>
  [[gnu::always_inline]] static void calls_of(const Call* list, int code, [[maybe_unused]] const unsigned char* at,
                                              [[maybe_unused]] OpenCaptures* open) {
    if constexpr (kCaptures)
      make_capture_calls<Direct...>(list, code, at, *open);
    else
      make_calls<Direct...>(list, code);
  }

  // The calls of `list`, a capture's steps among them (note [captures]): each by
  // its kind, the others as make_calls makes them.
  template <class... Direct>
  static void make_capture_calls(const Call* list, int code, const unsigned char* at, OpenCaptures& open) {
    for (const Call* call = list; call->thunk != nullptr; ++call) {
      const std::uint32_t slot = call->capture >> 8;
      switch (static_cast<CaptureKind>(call->capture & 3)) {
        case CaptureKind::Mark:
          open.mark(slot, at);
          break;
        case CaptureKind::Unmark:
          open.unmark(slot);
          break;
        case CaptureKind::Capture: {
          const std::string_view text = open.text(slot, at);
          const CalleeBase* const on_text = capture_op(call->callee)->on_text.callee();
          if constexpr (sizeof...(Direct) == 0)
            on_text->text_thunk(on_text, text);
          else
            call_text_numbered<Direct...>(call->capture >> 2 & ((1u << kCaptureNumberBits) - 1), on_text, text,
                                          std::make_index_sequence<kDirectKinds * sizeof...(Direct)>{});
          break;
        }
        default:
          if constexpr (sizeof...(Direct) == 0)
            call->thunk(call->callee, code);
          else
            call_numbered<Direct...>(*call, code, std::make_index_sequence<2 * sizeof...(Direct)>{});
      }
    }
  }
  // One call by its number, without kLastCall: at its place among the Direct
  // types, or through its thunk.
  template <class... Direct, std::size_t... I>
  [[gnu::always_inline]] static void call_numbered(const Call& call, int code, std::index_sequence<I...> /*places*/) {
    const unsigned number = call.number & ~kLastCall;
    if (!((number == kFirstDirect + I ? (call_as<kFirstDirect + I, Direct...>(call, code), true) : false) || ...))
      call.thunk(call.callee, code);
  }
  template <class... Direct, std::size_t... I>
  [[gnu::always_inline]] static void call_text_numbered(unsigned number, const CalleeBase* on_text,
                                                        std::string_view text, std::index_sequence<I...> /*places*/) {
    if (!((number == kFirstDirect + I ? (call_text_at<I, Direct...>(on_text, text), true) : false) || ...))
      on_text->text_thunk(on_text, text);
  }

  // Makes `call`, numbered kNumber without its kLastCall flag: by call_at at its
  // place among the Direct types, through the thunk below them.
  template <unsigned kNumber, class... Direct>
  [[gnu::always_inline]] static void call_as(const Call& call, int code) {
    if constexpr (kNumber >= kFirstDirect)
      call_at<kNumber - kFirstDirect, Direct...>(call.callee, static_cast<unsigned>(code));
    else
      call.thunk(call.callee, code);
  }

  // Makes the calls of `list`, in order. Inlined by force: left to itself, the
  // compiler calls it out of line once its switch has grown, and a run then pays a
  // call and a return per step.
  template <class... Direct>
  [[gnu::always_inline]] static void make_calls(const Call* list, int code) {
    if constexpr (sizeof...(Direct) == 0) {
      for (const Call* call = list; call->thunk != nullptr; ++call) call->thunk(call->callee, code);
    } else {
      // One case per number, written out: a switch over all of them is what the
      // compilers make into a single indirect jump (note [call numbers]). Each
      // case moves on by itself, so that it jumps straight back to the switch.
#define TABPARSE_CALL_CASES(n)            \
  case n:                                 \
    call_as<n, Direct...>(*call++, code); \
    continue;                             \
  case n + kLastCall:                     \
    call_as<n, Direct...>(*call, code);   \
    return;
      for (const Call* call = list;;) {
        switch (call->number & (2 * kLastCall - 1)) {
          case kEndOfList:
          case kEndOfList + kLastCall:
            return;
          TABPARSE_CALL_CASES(1) TABPARSE_CALL_CASES(2) TABPARSE_CALL_CASES(3) TABPARSE_CALL_CASES(4)
          TABPARSE_CALL_CASES(5) TABPARSE_CALL_CASES(6) TABPARSE_CALL_CASES(7) TABPARSE_CALL_CASES(8)
          TABPARSE_CALL_CASES(9) TABPARSE_CALL_CASES(10) TABPARSE_CALL_CASES(11) TABPARSE_CALL_CASES(12)
          TABPARSE_CALL_CASES(13) TABPARSE_CALL_CASES(14) TABPARSE_CALL_CASES(15) TABPARSE_CALL_CASES(16)
          TABPARSE_CALL_CASES(17) TABPARSE_CALL_CASES(18) TABPARSE_CALL_CASES(19) TABPARSE_CALL_CASES(20)
          TABPARSE_CALL_CASES(21) TABPARSE_CALL_CASES(22) TABPARSE_CALL_CASES(23) TABPARSE_CALL_CASES(24)
          TABPARSE_CALL_CASES(25) TABPARSE_CALL_CASES(26) TABPARSE_CALL_CASES(27) TABPARSE_CALL_CASES(28)
          TABPARSE_CALL_CASES(29) TABPARSE_CALL_CASES(30) TABPARSE_CALL_CASES(31)
        }
      }
#undef TABPARSE_CALL_CASES
    }
  }

  // Makes the lone `call` of a stay range for each code from `at` on that falls in
  // [lo, lo + span), up to `end`; returns the position of the first that does not.
  // When the callable's type is one of Direct, the loop calls it inline. The loop
  // is written out in each branch of stay_directly rather than handed as a callable
  // to one dispatch shared with make_calls: so written, the compiler inlines it; the
  // shared form left it out of line, and mixed input ran 12% slower. Inlined by
  // force as well: a run loop instantiated for two row layouts was larger, and the
  // compiler left it out of line again, with the same loss.
  template <class... Direct, std::size_t... I>
  [[gnu::always_inline]] static const unsigned char* call_while_in(const Call& call, unsigned code, unsigned lo,
                                                                   unsigned span, const unsigned char* at,
                                                                   const unsigned char* end,
                                                                   std::index_sequence<I...> /*places*/) {
    auto next_in_range = [&]() __attribute__((always_inline)) {
      return ++at != end && static_cast<unsigned>(*at) - lo < span;
    };
    constexpr std::size_t kTypes = sizeof...(Direct);
    if (!((stay_at<kTypes + I, Direct...>(call, code, next_in_range, at) ||
           stay_at<I, Direct...>(call, code, next_in_range, at)) ||
          ...)) {
      call.thunk(call.callee, static_cast<int>(code));
      while (next_in_range()) call.thunk(call.callee, *at);
    }
    return at;
  }
  // The loop of call_while_in for a callee at `kPlace` among the Direct types
  // (DirectPlace), when `call` is numbered for that place; false otherwise.
  template <std::size_t kPlace, class... Direct, class NextInRange>
  [[gnu::always_inline]] static bool stay_at(const Call& call, unsigned code, const NextInRange& next_in_range,
                                             const unsigned char* const& at) {
    using Place = DirectPlace<kPlace, Direct...>;
    if constexpr (Place::kDirect) {
      if ((call.number & ~kLastCall) == kFirstDirect + kPlace) {
        auto& f = Place::stored(call.callee);
        Place::call(f, static_cast<int>(code));
        while (next_in_range()) Place::call(f, *at);
        return true;
      }
    }
    return false;
  }

  // The largest program whose rows are indexed by the symbol (note [rows by class]).
  static constexpr std::size_t kMaxBytesByByte = std::size_t{256} << 10;

  // The run loop over one piece, over rows of one Layout, ByClass or ByByte, from
  // `row`, which it moves on. Never inlined: its loop needs every register, and
  // inlined into a larger caller it kept the row on the stack, which made each step
  // wait for a store and a load.
  template <class Layout, class... Direct>
  [[gnu::noinline]] Fed<Cursor> feed_rows(const typename Layout::Row* row, std::string_view piece) const {
    return rows_loop<Layout, false, Direct...>(row, piece, nullptr);
  }
  // The same for a grammar with captures (note [captures]): `open` is the run's
  // OpenCaptures, told of the piece already. A function of its own, so that the
  // loop without captures keeps the registers it had.
  template <class Layout, class... Direct>
  [[gnu::noinline]] Fed<Cursor> feed_rows_capturing(const typename Layout::Row* row, std::string_view piece,
                                                    OpenCaptures* open) const {
    return rows_loop<Layout, true, Direct...>(row, piece, open);
  }
  template <class Layout, bool kCaptures, class... Direct>
  [[gnu::always_inline]] Fed<Cursor> rows_loop(const typename Layout::Row* row, std::string_view piece,
                                               OpenCaptures* open) const;
  // The steps that read kEndOfInput, from `row` to the exit; `at` is where a
  // capture's steps there stand (note [captures]).
  template <class Layout, bool kCaptures, class... Direct>
  Then finish_rows(const typename Layout::Row* row, const unsigned char* at, OpenCaptures* open) const;
  // feed and finish without the checks of the direct types, and without keeping
  // the open captures' bytes at the piece's end: what `run` runs.
  template <class... Direct>
  Fed<Cursor> feed_piece(Cursor cursor, std::string_view piece, OpenCaptures* open) const;
  template <class... Direct>
  Then finish_at(Cursor cursor, const unsigned char* at, OpenCaptures* open) const;

  static std::vector<std::size_t> placement(const Code& code);
  static void place_rows(Code& code, const std::vector<std::size_t>& place);
  static void flag_stay_range(Code& code, std::size_t row);
  static void index_by_byte(Code& code);

  std::shared_ptr<const Code> code_;
  // The table's row 0, wherever placed, in the layout that the program has; both
  // null for a table without rows.
  const Entry* start_ = nullptr;
  const ByteRow* byte_start_ = nullptr;
  const std::uint16_t* offsets_ = nullptr;  // where in a row each byte's step lies, in bytes
  std::size_t width_ = 1;                   // steps per row; kEndOfInput's is the last
  const void* const* direct_ = nullptr;    // the `direct` it was built with
  std::size_t capture_slots_ = 0;          // 0: the loop without captures
};

// note [row layout]
// A row holds one step per class of symbols, each step's three parts side by side,
// so that a step is one cache line at most. The chain from one step to the next,
// where it is a load, is indexed by the class, which the byte alone decides: the
// class's own load is not on that chain, and the processor makes it ahead. A null
// list lets a step that calls nothing skip the calls on one test, and the flags
// beside the Then let a step that consumes outside the stay range know so by one
// test. A step in the stay range carries the range itself, in the same line.

// note [rows by class]
// Finding a step's class costs a load from the byte to the class before the step
// itself can be loaded, and on a line of short numbers, where every step calls
// handlers, a run was up to a quarter slower for it. A table small enough that a
// row per symbol costs little (up to kMaxBytesByByte) therefore gets rows of
// kRowWidth steps indexed by the symbol, as many classes as there are symbols, and
// the run loop is instantiated for both layouts. A large grammar's rows stay one
// step per class: a row of 257 steps would take over 6 KB.

// note [call numbers]
// Construction numbers each call for the types that the program was built to
// call directly (CallDirectly): a callee of one of them gets kFirstDirect past its
// place among CallDirectly::types (direct_place), any other callee kThroughThunk,
// and the last call of a list carries kLastCall besides. A run told those types
// makes each call by one switch over the number, whose cases call call_at for the
// place (engine/callback.h), inlining the handler: one indirect jump per call, and
// the last call's case leaves the list, so no step tests for the list's end. A run
// not told of them calls every thunk up to the list's null one.

// note [staying in a row]
// Most rows have one range of codes, such as '0'..'9', whose steps all make the
// same calls, consume and stay in the row. Construction picks each row's longest
// such range and flags the steps of its classes (kStays); a class that reaches
// outside the range stays in the row there too, since its step is one. A step so
// flagged starts an inner loop that needs no table: it makes the range's calls,
// with a lone call held in registers, and tests the next code against the range, as
// a hand-written loop would. Other steps pay nothing for it: the test that sends a
// step off the common path, on the flags that it loads anyway, covers kStays.

// note [successor follows]
// Reaching the next row by loading it puts a load on the path from every step to
// the next, and the processor cannot read a row before the load that finds it is
// done. Construction places each row's usual successor, the row that most of its
// codes lead to, right after it, and flags the steps that lead there (kFollows).
// The run reaches those rows by adding the width to the row, and only the other steps
// load it: the flag is tested by a branch, which the processor predicts, so that
// it goes on to the next step without waiting for the flag's load either. For a
// line of short numbers, three of each number's four steps follow.
// The load is in the other branch alone, which keeps the compiler from turning the
// two into a conditional move: that would wait for both. The branch comes before
// the calls, so that the last call's case jumps straight back to the next step;
// after them, it cost every step a second jump, and the run was slower than with
// no flag at all.

// note [pieces]
// Between two symbols a run is wholly described by its row: a fused step, its
// chain included, reads one symbol and is taken whole, and a stay range's inner
// loop stops at the piece's end as it stops at the text's. So a piece may end
// anywhere, even inside a stay range, and the next piece goes on from the row. The
// loop cannot tell the end of a piece from the end of the text, so it stops at
// either and leaves kEndOfInput to `finish`, which only the end of the text calls.
// A run that ends inside a piece reports how much of it was consumed, which a run
// over the whole text never needs: a step that consumes its symbol and leads to an
// exit is flagged (kEndsConsumed), so that the count includes that symbol.
// The loop is `run`'s, and so must cost what it cost there, to the instruction.
// Whatever the exit needs besides is found from what the loop holds anyway: it
// returns where it stopped, not a count from the piece's start, and reads the flag
// again from the row rather than keeping the step's flags across its calls. Either
// one kept alive cost a register, and the compilers then added a move to each step.

// note [advance as a branch]
// The position must not wait for a load: if it advanced by a flag read from the
// step, every character read would wait for the step before it. So the loop
// advances by one when a step says Consume, and the rare steps that go on without
// consuming take a branch of their own.

// note [captures]
// A capture's steps are calls like any other (engine/run/captures.h): construction
// records in each its kind and slot, and for a Capture its handler's number, by
// the place of the handler's type among the direct types. The loop for a grammar with captures is the same
// template instantiated with kCaptures: its calls go through make_capture_calls,
// which hands a Mark and a Capture the position the step reads at. A grammar
// without captures runs the instantiation without, whose code is what it was
// before captures existed: one test of capture_slots_ per piece chooses.

template <class OnSuccess, class OnFailure, class... Direct>
  requires std::is_same_v<std::invoke_result_t<OnSuccess&>, std::invoke_result_t<OnFailure&>>
std::invoke_result_t<OnSuccess&> Program::run(OnSuccess&& on_success, OnFailure&& on_failure, std::string_view text,
                                              CallDirectly<Direct...> /*direct*/) const {
  if constexpr (sizeof...(Direct) > 0) {
    if (!calls_directly(CallDirectly<Direct...>::types)) return run(on_success, on_failure, text);
  }
  if (capture_slots_ == 0) {
    const Fed<Cursor> fed = feed_piece<Direct...>(start(), text, nullptr);
    return conclude(fed.then == Then::Advance ? finish_at<Direct...>(fed.cursor, nullptr, nullptr) : fed.then,
                    on_success, on_failure);
  }
  // The whole text is one piece, so every capture is a view into it.
  OpenCaptures open(capture_slots_);
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  open.enter(begin);
  const Fed<Cursor> fed = feed_piece<Direct...>(start(), text, &open);
  return conclude(fed.then == Then::Advance ? finish_at<Direct...>(fed.cursor, begin + text.size(), &open) : fed.then,
                  on_success, on_failure);
}

inline Program::Cursor Program::start() const noexcept { return Cursor(start_, byte_start_); }

template <class... Direct>
Fed<Program::Cursor> Program::feed(Cursor cursor, std::string_view piece, OpenCaptures* open,
                                   CallDirectly<Direct...> /*direct*/) const {
  if constexpr (sizeof...(Direct) > 0) {
    // Calls are numbered for the types the program was built with, so only those
    // can be called directly.
    if (!calls_directly(CallDirectly<Direct...>::types)) return feed(cursor, piece, open);
  }
  if (capture_slots_ == 0) return feed_piece<Direct...>(cursor, piece, nullptr);
  if (open == nullptr) throw InvalidArgument("a run of a grammar with captures needs its open captures");
  open->enter(reinterpret_cast<const unsigned char*>(piece.data()));
  const Fed<Cursor> fed = feed_piece<Direct...>(cursor, piece, open);
  if (fed.then == Then::Advance) open->leave(piece.size());
  return fed;
}

template <class... Direct>
Fed<Program::Cursor> Program::feed_piece(Cursor cursor, std::string_view piece, OpenCaptures* open) const {
  // note [rows by class]
  if (open != nullptr) {
    if (cursor.byte_row_ != nullptr) return feed_rows_capturing<ByByte, Direct...>(cursor.byte_row_, piece, open);
    if (cursor.row_ == nullptr) throw IndexOutOfBounds();  // state 0 is not a row
    return feed_rows_capturing<ByClass, Direct...>(cursor.row_, piece, open);
  }
  if (cursor.byte_row_ != nullptr) return feed_rows<ByByte, Direct...>(cursor.byte_row_, piece);
  if (cursor.row_ == nullptr) throw IndexOutOfBounds();  // state 0 is not a row
  return feed_rows<ByClass, Direct...>(cursor.row_, piece);
}

template <class Layout, bool kCaptures, class... Direct>
inline Fed<Program::Cursor> Program::rows_loop(const typename Layout::Row* row, std::string_view piece,
                                               [[maybe_unused]] OpenCaptures* open) const {
  using LayoutRow = typename Layout::Row;
  const std::uint16_t* const offsets = offsets_;
  const std::size_t width = width_;
  const auto* at = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = at + piece.size();
  while (at != end) {
    const unsigned code = *at;
    const auto step = Layout::step(row, offsets, code);
    const unsigned flags = Layout::then(step);
    const Call* const calls = Layout::calls(step);  // null when the step calls nothing
    // Nearly every step consumes outside its row's stay range: one test on its
    // flags sends every other step off the common path.
    if ((flags & ~unsigned{kFollows}) != 0) [[unlikely]] {
      if ((flags & kStays) != 0) {
        // note [staying in a row]
        const StayRange stay = Layout::stay(step);
        const unsigned lo = stay.lo;
        const unsigned span = stay.span;
        if (calls == nullptr) {
          while (++at != end && static_cast<unsigned>(*at) - lo < span) {}
        } else if ((calls[0].number & kLastCall) != 0 && (!kCaptures || calls[0].capture == 0)) {
          at = call_while_in<Direct...>(calls[0], code, lo, span, at, end, std::index_sequence_for<Direct...>{});
        } else {
          calls_apart<kCaptures, Direct...>(calls, static_cast<int>(code), at, open);
          while (++at != end && static_cast<unsigned>(*at) - lo < span)
            calls_apart<kCaptures, Direct...>(calls, *at, at, open);
        }
        continue;
      }
      // A step that does not consume: it goes on from where it leads, or it ends
      // the run.
      if (calls != nullptr) calls_apart<kCaptures, Direct...>(calls, static_cast<int>(code), at, open);
      const Then then = then_of(flags);
      if (then != Then::Hold) {
        const bool consumed = (Layout::then(step) & kEndsConsumed) != 0;  // note [pieces]
        return {then, Cursor(), at + (consumed ? 1 : 0)};
      }
      row = Layout::next(step);
      continue;
    }
    // note [successor follows]; out of line, the load leaves a step that follows
    // running straight through.
    const LayoutRow* next = Layout::following(row, width);
    if ((flags & kFollows) == 0) [[unlikely]]
      next = Layout::next(step);
    if (calls != nullptr) calls_of<kCaptures, Direct...>(calls, static_cast<int>(code), at, open);
    // note [advance as a branch]
    ++at;
    row = next;
  }
  if constexpr (std::is_same_v<Layout, ByByte>)
    return {Then::Advance, Cursor(nullptr, row), end};
  else
    return {Then::Advance, Cursor(row, nullptr), end};
}

template <class... Direct>
Then Program::finish(Cursor cursor, OpenCaptures* open, CallDirectly<Direct...> /*direct*/) const {
  if constexpr (sizeof...(Direct) > 0) {
    if (!calls_directly(CallDirectly<Direct...>::types)) return finish(cursor, open);
  }
  if (capture_slots_ == 0) return finish_at<Direct...>(cursor, nullptr, nullptr);
  if (open == nullptr) throw InvalidArgument("a run of a grammar with captures needs its open captures");
  // Every piece has been left: what the captures still need is kept.
  open->enter_end();
  return finish_at<Direct...>(cursor, nullptr, open);
}

template <class... Direct>
Then Program::finish_at(Cursor cursor, const unsigned char* at, OpenCaptures* open) const {
  if (open != nullptr) {
    if (cursor.byte_row_ != nullptr) return finish_rows<ByByte, true, Direct...>(cursor.byte_row_, at, open);
    if (cursor.row_ == nullptr) throw IndexOutOfBounds();
    return finish_rows<ByClass, true, Direct...>(cursor.row_, at, open);
  }
  if (cursor.byte_row_ != nullptr) return finish_rows<ByByte, false, Direct...>(cursor.byte_row_, at, nullptr);
  if (cursor.row_ == nullptr) throw IndexOutOfBounds();
  return finish_rows<ByClass, false, Direct...>(cursor.row_, at, nullptr);
}

template <class Layout, bool kCaptures, class... Direct>
Then Program::finish_rows(const typename Layout::Row* row, [[maybe_unused]] const unsigned char* at,
                          [[maybe_unused]] OpenCaptures* open) const {
  // From here on the symbol is kEndOfInput, consumed or not, and nothing else sees
  // the position. Its column is the last.
  const std::size_t end_column = width_ - 1;
  for (;;) {
    const auto step = Layout::column(row, end_column);
    const Call* const calls = Layout::calls(step);
    if (calls != nullptr) calls_of<kCaptures, Direct...>(calls, kEndOfInput, at, open);
    const Then then = then_of(Layout::then(step));
    if (then != Then::Advance && then != Then::Hold) return then;
    row = Layout::next(step);
  }
}

}  // namespace tabparse::detail

namespace tabparse {

// What Parser::program() gives and dump(const Program&) shows: the run form's own
// name, for the code and tests that look at it.
using Program = detail::Program;

}  // namespace tabparse
