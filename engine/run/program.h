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
//   - The codes of a row whose steps make the same calls, consume and stay in the
//     row, such as the letters of a name, run in an inner loop that tests each code
//     by its class and makes no dispatch (note [staying in a row]).
//   - Only the rows a run can stand in are laid out: the start and the rows that
//     fused steps lead to from it (note [live rows]). The rest, which only a chain
//     passes through, cost neither memory nor the layout by byte.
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
  // The row of the table the program was built from that `cursor` stands in, for
  // a run in pieces to tell where it stands (engine/diagnose.h); a row past the
  // table's for a cursor that no Program gave. Not on any run's path.
  std::size_t table_row(Cursor cursor) const noexcept;

  // Rows laid out: those a run can stand in (note [live rows]), at most the table's.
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
  // flags, the codes that stay, how each call is made. Nothing on a run's path reads it.
  struct Listing {
    struct Call {
      const CalleeBase* callee;
      std::size_t place;  // among the direct types the program was built for; kNotDirect: through its thunk
    };
    struct Step {
      std::size_t next;  // the place of the row it leads to; kNoRow when the run does not go on
      std::vector<Call> calls;
      Then then;
      bool stays;          // one of its row's stay loop (note [staying in a row])
      bool follows;        // consumes and leads to the row placed next (note [successor follows])
      bool ends_consumed;  // ends the run after consuming its symbol (note [pieces])
    };
    struct Row {
      std::size_t state;        // the table's row placed here
      std::vector<Step> steps;  // one per column: per class, or per symbol when by_byte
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
  // (note [captures]) has its kind and slot besides, in what would be padding, and
  // a Capture's callee is its handler's, the one that the run calls.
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

  // Beside a step's Then: the step is one of its row's stay loop (note [staying
  // in a row]), or it consumes and leads to the row placed right after its own (note
  // [successor follows]); or it ends the run after consuming its symbol, which a
  // run in pieces counts (note [pieces]).
  static constexpr std::uint8_t kStays = 8;
  static constexpr std::uint8_t kFollows = 16;
  static constexpr std::uint8_t kEndsConsumed = 32;
  static constexpr Then then_of(unsigned flags) { return static_cast<Then>(flags & (kStays - 1)); }

  // One step of a row, for one class of symbols: where it leads, what it calls and
  // what then (note [row layout]). A row is `width` of them in a row, in the
  // order of the classes.
  struct Entry {
    const Entry* next;  // the first step of the row it leads to; null when the run does not go on
    const Call* calls;  // null when the step calls nothing
    std::uint8_t then;  // a Then, with kStays and kFollows
  };
  // A row indexed by the symbol (note [rows by class]): for each symbol, where its
  // step leads, what it calls and what then, each part in an array of its own. The
  // flags come first, so that the loop reads them at the row's own address, in the
  // shortest instruction.
  struct ByteRow {
    std::uint8_t then[kRowWidth];    // a Then, with kStays and kFollows
    const Call* calls[kRowWidth];    // null when the step calls nothing
    const ByteRow* next[kRowWidth];  // null when the run does not go on
  };

  // How the run loop reads the two kinds of row: the step that a code takes, its
  // parts, the row after this one, and the step of a column (kEndOfInput's).
  struct ByClass {
    using Row = Entry;
    using Step = const Entry*;
    // `offsets` holds where each code's step lies in a row, in bytes (note [row layout]).
    static Step step(const Row* row, const std::uint16_t* offsets, unsigned code) {
      return reinterpret_cast<const Entry*>(reinterpret_cast<const unsigned char*>(row) + offsets[code]);
    }
    static Step column(const Row* row, std::size_t c) { return row + c; }
    static const Row* next(Step s) { return s->next; }
    static const Call* calls(Step s) { return s->calls; }
    static unsigned then(Step s) { return s->then; }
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
    static const Row* following(const Row* row, std::size_t /*width*/) { return row + 1; }
  };

  // The code that a step's calls pass: the byte the run stands on, read again for
  // each call (note [codes read again]), or kEndOfInput.
  struct ByteAt {
    const unsigned char* at;
    int operator()() const { return *at; }
  };
  struct EndOfInput {
    int operator()() const { return kEndOfInput; }
  };

  // Whether a call numbered kNumber, without its kLastCall flag, is made inline:
  // by call_at at a place among the Direct types that holds a callable.
  template <unsigned kNumber, class... Direct>
  static constexpr bool calls_inline() {
    if constexpr (kNumber >= kFirstDirect)
      return DirectPlace<kNumber - kFirstDirect, Direct...>::kDirect;
    else
      return false;
  }

  // Makes `call`, numbered kNumber without its kLastCall flag: by call_at at its
  // place among the Direct types, through the thunk below them.
  template <unsigned kNumber, class... Direct, class Code>
  [[gnu::always_inline]] static void call_as(const Call& call, Code code) {
    if constexpr (kNumber >= kFirstDirect)
      call_at<kNumber - kFirstDirect, Direct...>(call.callee, static_cast<unsigned>(code()));
    else
      call.thunk(call.callee, code());
  }

  // Makes the calls of `list`, in order. Inlined by force: left to itself, the
  // compiler calls it out of line once its switch has grown, and a run then pays a
  // call and a return per step.
  template <class... Direct, class Code>
  [[gnu::always_inline]] static void make_calls(const Call* list, Code code) {
    make_calls<false, Direct...>(list, code);
  }
  // As make_calls; with kThunksApart, a call that is not made inline is made, with
  // the rest of its list, out of line (note [calls apart]).
  template <bool kThunksApart, class... Direct, class Code>
  [[gnu::always_inline]] static void make_calls(const Call* list, Code code) {
    if constexpr (sizeof...(Direct) == 0) {
      for (const Call* call = list; call->thunk != nullptr; ++call) call->thunk(call->callee, code());
    } else {
      // One case per number, written out: a switch over all of them is what the
      // compilers make into a single indirect jump (note [call numbers]). Each
      // case moves on by itself, so that it jumps straight back to the switch.
#define TABPARSE_CALL_CASES(n)                                 \
  case n:                                                      \
    if constexpr (kThunksApart && !calls_inline<n, Direct...>()) \
      return make_calls_apart<Direct...>(call, code);          \
    call_as<n, Direct...>(*call++, code);                      \
    continue;                                                  \
  case n + kLastCall:                                          \
    if constexpr (kThunksApart && !calls_inline<n, Direct...>()) \
      return make_calls_apart<Direct...>(call, code);          \
    call_as<n, Direct...>(*call, code);                        \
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
  // make_calls out of line (notes [one switch], [calls apart]).
  template <class... Direct, class Code>
  [[gnu::noinline]] static void make_calls_apart(const Call* list, Code code) {
    make_calls<false, Direct...>(list, code);
  }
  template <class... Direct, class Code>
  [[gnu::noinline]] static void make_capture_calls_apart(const Call* list, Code code, const unsigned char* at,
                                                         OpenCaptures* open) {
    make_capture_calls<Direct...>(list, code, at, *open);
  }
  // make_calls_apart, or make_capture_calls_apart for a grammar with captures.
  template <bool kCaptures, class... Direct, class Code>
  [[gnu::always_inline]] static void calls_apart(const Call* list, Code code, [[maybe_unused]] const unsigned char* at,
                                                 [[maybe_unused]] OpenCaptures* open) {
    if constexpr (kCaptures)
      make_capture_calls_apart<Direct...>(list, code, at, open);
    else
      make_calls_apart<Direct...>(list, code);
  }
  // Makes the calls of `list` at `at`: make_calls for a grammar without captures,
  // which ignores `at` and `open`, make_capture_calls for one with.
  template <bool kCaptures, class... Direct, class Code>
  [[gnu::always_inline]] static void calls_of(const Call* list, Code code, [[maybe_unused]] const unsigned char* at,
                                              [[maybe_unused]] OpenCaptures* open) {
    if constexpr (kCaptures)
      make_capture_calls<Direct...>(list, code, at, *open);
    else
      make_calls<Direct...>(list, code);
  }

  // The calls of `list`, a capture's steps among them (note [captures]): each by
  // its kind, the others as make_calls makes them.
  template <class... Direct, class Code>
  [[gnu::always_inline]] static void make_capture_calls(const Call* list, Code code, const unsigned char* at,
                                                        OpenCaptures& open) {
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
          const CalleeBase* const on_text = call->callee;
          if constexpr (sizeof...(Direct) == 0)
            on_text->text_thunk(on_text, text);
          else
            call_text_numbered<Direct...>(call->capture >> 2 & ((1u << kCaptureNumberBits) - 1), on_text, text,
                                          std::make_index_sequence<kDirectKinds * sizeof...(Direct)>{});
          break;
        }
        default:
          if constexpr (sizeof...(Direct) == 0)
            call->thunk(call->callee, code());
          else
            call_numbered<Direct...>(*call, code, std::make_index_sequence<2 * sizeof...(Direct)>{});
      }
    }
  }
  // One call by its number, without kLastCall: at its place among the Direct
  // types, or through its thunk.
  template <class... Direct, class Code, std::size_t... I>
  [[gnu::always_inline]] static void call_numbered(const Call& call, Code code, std::index_sequence<I...> /*places*/) {
    const unsigned number = call.number & ~kLastCall;
    if (!((number == kFirstDirect + I ? (call_as<kFirstDirect + I, Direct...>(call, code), true) : false) || ...))
      call.thunk(call.callee, code());
  }
  template <class... Direct, std::size_t... I>
  [[gnu::always_inline]] static void call_text_numbered(unsigned number, const CalleeBase* on_text,
                                                        std::string_view text, std::index_sequence<I...> /*places*/) {
    if (!((number == kFirstDirect + I ? (call_text_at<I, Direct...>(on_text, text), true) : false) || ...))
      on_text->text_thunk(on_text, text);
  }

  // Whether a code goes on in the stay loop of `row` (note [staying in a row]):
  // whether the row flags its step, found through the class map.
  template <class Layout>
  struct StaysIn {
    const typename Layout::Row* row;
    const std::uint16_t* offsets;
    [[gnu::always_inline]] bool operator()(unsigned code) const {
      return (Layout::then(Layout::step(row, offsets, code)) & kStays) != 0;
    }
  };

  // Makes the lone `call` of a stay loop for `code`, the byte at `at` as the run
  // loop read it (note [one read of a byte]), and for each code after it that
  // `stays_in` the row, up to `end`; returns the position of the first that does not.
  // When the callable's type is one of Direct, the loop calls it inline. The loop
  // is written out in each branch of stay_directly rather than handed as a callable
  // to one dispatch shared with make_calls: so written, the compiler inlines it; the
  // shared form left it out of line, and mixed input ran 12% slower. Inlined by
  // force as well: a run loop instantiated for two row layouts was larger, and the
  // compiler left it out of line again, with the same loss.
  template <class... Direct, class Stays, std::size_t... I>
  [[gnu::always_inline]] static const unsigned char* call_while_in(const Call& call, unsigned code, Stays stays_in,
                                                                   const unsigned char* at,
                                                                   const unsigned char* end,
                                                                   std::index_sequence<I...> /*places*/) {
    [[maybe_unused]] auto next_in_range = [&]() __attribute__((always_inline)) {
      return ++at != end && stays_in(*at);
    };
    constexpr std::size_t kTypes = sizeof...(Direct);
    if (!((stay_at<kTypes + I, Direct...>(call, code, next_in_range, at) ||
           stay_at<I, Direct...>(call, code, next_in_range, at)) ||
          ...)) {
      at = thunk_while_in(call, code, stays_in, at, end);
    }
    return at;
  }
  // call_while_in for a callee called through its thunk, out of line (note [calls
  // apart]).
  template <class Stays>
  [[gnu::noinline]] static const unsigned char* thunk_while_in(const Call& call, unsigned code, Stays stays_in,
                                                               const unsigned char* at, const unsigned char* end) {
    call.thunk(call.callee, static_cast<int>(code));
    while (++at != end && stays_in(*at)) call.thunk(call.callee, *at);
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
  // wait for a store and a load. Its shape is for both compilers (notes [one read of
  // a byte], [one switch], [codes read again], [calls apart], [a step's own
  // advance]): clang had made each step wait for the one before, and ran it at a
  // third of g++'s speed.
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
  static void flag_stay_loop(Code& code, std::size_t row);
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
// where it is a load, is indexed by where the byte's step lies in the row, which
// the byte alone decides: the class map holds that place in bytes rather than the
// class, so that the load is at the row plus the map's value, with no multiply on
// the chain, and the map's own load is not on it either: the processor makes it
// ahead. A null
// list lets a step that calls nothing skip the calls on one test, and the flags
// beside the Then let a step that consumes outside the stay loop know so by one
// test.

// note [live rows]
// After fusion a run stands only in the start row and in the rows that fused
// steps lead to, with Then::Advance or where a cut chain goes on (Then::Hold); a
// row that only chains pass through, or an exit, is never read. Construction finds
// those rows by a worklist from the start, fusing each class's step once, numbers
// them densely in the order found (the start first), and lays out only them. The
// layout by byte is chosen by their count, so a grammar whose table is past the
// limit only by its dead rows still gets it; every place keeps its table row
// (state_at), so table_row() and listing() speak of the table's rows.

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
// Most rows have codes, such as '0'..'9' or the letters of a name, whose steps all
// make the same calls, consume and stay in the row. Construction picks one such
// way per row (layout::stay_choice) and flags the steps of all its classes
// (kStays). A step so flagged that calls nothing or one handler starts an inner
// loop: it makes the call, held in registers, and goes on while the next code's
// step in the row is flagged, found through the class map and read as one byte,
// with no dispatch and no move of the row. A name's letters, upper and lower case,
// digits and '_', are not one range of codes, nor a blank's ' ' and '\t'..'\r': a
// test against one range, which this loop once made, left all but one range to the
// run loop, and the C lexer ran at 0.8 of its speed. A way whose codes make several calls
// each runs as any other steps (note [one switch]). Other steps pay nothing for
// it: the test that sends a step off the common path, on the flags that it loads
// anyway, covers kStays.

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
// chain included, reads one symbol and is taken whole, and a stay loop stops at
// the piece's end as it stops at the text's. So a piece may end anywhere, even
// inside a stay loop, and the next piece goes on from the row. The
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
// advances by one when a step says Advance, and the rare steps that go on without
// consuming take a branch of their own.

// note [one read of a byte]
// A stay loop takes the code that the run loop read for the step, and
// reads only the bytes after it. Had it read the step's byte again, the compiler
// would merge the two reads into one value shared by both loops, and clang kept
// that value in a byte register: the run loop's read then merged into the rest of
// the register, and so waited for what last wrote it, the previous step's jump.
// Every step waited for the one before, and clang's run was three times slower
// than g++'s.

// note [one switch]
// The run loop inlines one make_calls, for the steps that consume; a step of a
// stay loop whose code makes several calls is taken as any other step, which
// stays in its row, and the rare steps that do not consume make their calls out of
// line. Each switch inlined holds a jump table in a register for the whole loop:
// with three of them, clang had no register left for the position and kept it on
// the stack, storing and loading it at every step.

// note [codes read again]
// The calls of a step read its code from the text, at the run's position, for each
// call, rather than keeping it in a register across them: kept, it takes one more
// register that every call through a thunk must preserve, and clang moved the
// handlers' arithmetic on it out of the list's loop, into every step that makes
// calls, with its result kept on the stack. The text does not change during a run
// (the generated form holds it __restrict), so the code read is the step's.

// note [calls apart]
// A call that the run loop makes out of line, through a thunk or to anything the
// compiler does not inline, clobbers every register that calls may: what the loop
// holds across it sits in the six that calls preserve (x86-64), or on the stack.
// The loop holds six of its own: the position, the end, the row, the class map,
// the rows' width and the switch's jump table. A call in the switch's cases or in a
// stay loop kept one more value alive across it, the list or the call, and
// clang then kept the class map on the stack and loaded it at every step (10,000
// keywords ran at 0.86 of g++'s speed). So the run loop's switch hands a call that
// it does not make inline, with the rest of its list, to make_calls_apart, and a
// stay loop through a thunk is thunk_while_in: across those calls only the
// loop's own values are alive.

// note [a step's own advance]
// Under clang, a step that calls nothing advances on its own path rather than on
// the one that the calls' cases share. With one shared path clang put it at the
// far end of the loop, behind the cases, so that such a step took two jumps, and
// kept the class map and the rows' width on the stack; the loop's speed then
// moved by 15% with where the linker happened to place it. With its own path the
// step runs straight through, every value stays in a register, and under clang
// the C lexer's Program ran up to 12% faster, the heads' 13-26%, wherever it was
// placed. g++ ran the form with its own path 7-15% slower, so it keeps the shared
// one.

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
    const LayoutRow* next;
    // Nearly every step consumes outside its row's stay loop: one test on its
    // flags sends every other step off the common path.
    if ((flags & ~unsigned{kFollows}) != 0) [[unlikely]] {
      if ((flags & kStays) != 0) {
        // note [staying in a row]
        const StaysIn<Layout> stays_in{row, offsets};
        if (calls == nullptr) {
          while (++at != end && stays_in(*at)) {}
          continue;
        }
        if ((calls[0].number & kLastCall) != 0 && (!kCaptures || calls[0].capture == 0)) {
          at = call_while_in<Direct...>(calls[0], code, stays_in, at, end, std::index_sequence_for<Direct...>{});
          continue;
        }
        // Several calls a code, or a capture's: the step as any other, which stays in
        // the row (note [one switch]).
        next = row;
      } else {
        // A step that does not consume: it goes on from where it leads, or it ends
        // the run.
        if (calls != nullptr) calls_apart<kCaptures, Direct...>(calls, ByteAt{at}, at, open);
        const Then then = then_of(flags);
        if (then != Then::Hold) {
          const bool consumed = (Layout::then(step) & kEndsConsumed) != 0;  // note [pieces]
          return {then, Cursor(), at + (consumed ? 1 : 0)};
        }
        row = Layout::next(step);
        continue;
      }
    } else {
      // note [successor follows]; out of line, the load leaves a step that follows
      // running straight through.
      next = Layout::following(row, width);
      if ((flags & kFollows) == 0) [[unlikely]]
        next = Layout::next(step);
    }
    // note [advance as a branch]
#if defined(__clang__)
    // note [a step's own advance]
    if (calls == nullptr) {
      ++at;
      row = next;
      continue;
    }
#endif
    if (calls != nullptr) {
      if constexpr (kCaptures)
        make_capture_calls<Direct...>(calls, ByteAt{at}, at, *open);
      else
        make_calls<true, Direct...>(calls, ByteAt{at});
    }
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
    if (calls != nullptr) calls_of<kCaptures, Direct...>(calls, EndOfInput{}, at, open);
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
