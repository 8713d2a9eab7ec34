#pragma once
// What code from the emitter (engine/emit.h) needs at run time besides call_at
// (engine/callback.h) and conclude (engine/outcome.h): how it calls a thunk, and
// bind_generated, which joins it to the Parser it was generated from.
//
//   const auto parser = make_parser(on_success, on_failure, grammar, CallDirectly<F...>{});
//   const auto fast = bind_generated<GeneratedParser>(parser);  // checks, then:
//   fast(text);  // as parser(text), the same calls, continuation and errors
//
// A bound parser also runs over a text in pieces, exactly as the Parser's start()
// does (engine/resumable.h): the same ResumableRun, with the same calls, exits,
// bytes consumed and errors over any split of the text.
//
//   auto run = fast.start();  // refers to `fast`, which must outlive it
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
// that the code was generated from (engine/fingerprint.h) and raises GeneratedCodeMismatch,
// naming the first step that differs, when it is another table: a stale generated
// file never runs. The bound parser calls the very handlers of the Parser's table,
// and holds them and copies of its continuations, so it may outlive the Parser.
//
// Unless the code was generated with EmitOptions::restrict_text off, no handler
// may write the bytes of the text during a run (note [restrict text] in
// engine/emit.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/callback.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/fingerprint.h"
#include "engine/outcome.h"
#include "engine/parser.h"
#include "engine/resumable.h"

namespace tabparse {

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
  callee->step(callee, static_cast<int>(code));
}

}  // namespace generated

template <class G>
class GeneratedPieces;

// Generated code `Code` bound to the handlers and continuations of a Parser.
template <class Code, class OnSuccess, class OnFailure, class... Direct>
class GeneratedParser {
 public:
  using Result = std::invoke_result_t<const OnSuccess&>;

  // Raises GeneratedCodeMismatch unless `parser` runs the table Code was made from.
  explicit GeneratedParser(const Parser<OnSuccess, OnFailure, Direct...>& parser)
      : on_success_(parser.success_continuation()), on_failure_(parser.failure_continuation()) {
    const CompactTable& table = parser.compact_table();
    if (Code::kDirectTypes != sizeof...(Direct))
      throw GeneratedCodeMismatch(0, GeneratedCodeMismatch::kAnySymbol,
                                  "generated for " + std::to_string(Code::kDirectTypes) +
                                      " directly called types, the parser calls " +
                                      std::to_string(sizeof...(Direct)));
    callees_ = match_fingerprint(table, CallDirectly<Direct...>::types, Code::kRows, Code::kSteps, Code::kCallees);
    owners_ = table.callees();
    table_ = std::make_shared<const CompactTable>(table);
  }

  Result operator()(std::string_view text) const {
    return Code::template run<Direct...>(callees_.data(), on_success_, on_failure_, text);
  }

  // A run that takes its text in pieces (engine/resumable.h), exactly as the
  // Parser's start() does: the same calls, exits, counts and errors over any split.
  // It refers to this parser, which must outlive it.
  ResumableRun<GeneratedPieces<GeneratedParser>> start() const noexcept {
    return ResumableRun<GeneratedPieces<GeneratedParser>>(GeneratedPieces<GeneratedParser>(*this));
  }

  // As the Parser's (engine/diagnose.h): the generated loop's run with the bytes
  // it consumed, and a diagnosis from the Parser's table, which no handler sees.
  Ended<Result> parse(std::string_view text) const { return tabparse::parse(*this, text); }
  Diagnosis diagnose(std::string_view text) const { return tabparse::diagnose(*table_, text); }

  // The Parser's table, which diagnoses read (engine/diagnose.h); shared by copies.
  const CompactTable& compact_table() const noexcept { return *table_; }

 private:
  template <class>
  friend class GeneratedPieces;

  OnSuccess on_success_;
  OnFailure on_failure_;
  std::vector<const CalleeBase*> callees_;                // in the order of Code::kCallees
  std::vector<std::shared_ptr<const CalleeBase>> owners_;  // keeps them alive
  std::shared_ptr<const CompactTable> table_;
};

// How a bound generated parser runs in pieces: through the generated loop, entered
// at the row a run stands in. It refers to the parser, which must outlive every run.
template <class Code, class OnSuccess, class OnFailure, class... Direct>
class GeneratedPieces<GeneratedParser<Code, OnSuccess, OnFailure, Direct...>> {
  using G = GeneratedParser<Code, OnSuccess, OnFailure, Direct...>;

 public:
  using Result = typename G::Result;
  using Cursor = std::size_t;  // the row the run stands in

  explicit GeneratedPieces(const G& parser) noexcept : parser_(&parser) {}

  static Cursor start() noexcept { return 0; }
  Fed<Cursor> feed(Cursor cursor, std::string_view piece) const {
    return Code::template feed<Direct...>(parser_->callees_.data(), cursor, piece);
  }
  Then finish(Cursor cursor) const { return Code::template finish<Direct...>(parser_->callees_.data(), cursor); }
  Result conclude(Then exit) const { return tabparse::conclude(exit, parser_->on_success_, parser_->on_failure_); }

 private:
  const G* parser_;
};

template <class Code, class OnSuccess, class OnFailure, class... Direct>
GeneratedParser<Code, OnSuccess, OnFailure, Direct...> bind_generated(
    const Parser<OnSuccess, OnFailure, Direct...>& parser) {
  return GeneratedParser<Code, OnSuccess, OnFailure, Direct...>(parser);
}

}  // namespace tabparse
