#pragma once
// Parser: a compiled grammar (engine/compile.h) with its two continuations, and
// make_parser, which compiles a grammar into one:
//
//   make_parser(on_success, on_failure, a) = Parser(on_success, on_failure, compile(a))
//
// make_parser rejects, with MalformedGrammar, every grammar whose parser could run
// for ever: an Epsilon in state 1 or 2, a cycle of forwarding states, or a cycle of
// moves that consume nothing (a repetition whose body can succeed without
// consuming input).

#include <cstddef>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/compact.h"
#include "engine/compile.h"
#include "engine/diagnose.h"
#include "engine/error.h"
#include "engine/resumable.h"
#include "engine/run/built.h"
#include "engine/run/program.h"
#include "engine/run/program_pieces.h"
#include "engine/tables.h"

namespace tabparse {

// Whether a Parser can take these continuations: each callable with no arguments
// as a const object (a parser's call is const, so a mutable lambda cannot be one),
// both with the same result, which is the parser's.
template <class OnSuccess, class OnFailure>
inline constexpr bool continuations_fit =
    std::is_invocable_v<const OnSuccess&> && std::is_invocable_v<const OnFailure&> &&
    std::is_same_v<std::invoke_result_t<const OnSuccess&>, std::invoke_result_t<const OnFailure&>>;

namespace detail {
// The static_asserts that say what is wrong with a pair of continuations; true when
// nothing is, so that the Parser's own declarations go on only then.
template <class OnSuccess, class OnFailure>
constexpr bool check_continuations() {
  static_assert(std::is_invocable_v<const OnSuccess&>,
                "on_success must be callable with no arguments on a const object: a parser's call is const, "
                "so a mutable lambda cannot be a continuation (keep what it changes outside, captured by reference)");
  static_assert(std::is_invocable_v<const OnFailure&>,
                "on_failure must be callable with no arguments on a const object: a parser's call is const, "
                "so a mutable lambda cannot be a continuation (keep what it changes outside, captured by reference)");
  if constexpr (std::is_invocable_v<const OnSuccess&> && std::is_invocable_v<const OnFailure&>) {
    static_assert(std::is_same_v<std::invoke_result_t<const OnSuccess&>, std::invoke_result_t<const OnFailure&>>,
                  "on_success and on_failure must return the same type: a parse returns what either returns");
    return std::is_same_v<std::invoke_result_t<const OnSuccess&>, std::invoke_result_t<const OnFailure&>>;
  }
  return false;
}
// The parser's result, or void when the continuations do not fit (the
// static_asserts above have said why).
template <class OnSuccess, class OnFailure, bool = continuations_fit<OnSuccess, OnFailure>>
struct ParseResult {
  using type = void;
};
template <class OnSuccess, class OnFailure>
struct ParseResult<OnSuccess, OnFailure, true> {
  using type = std::invoke_result_t<const OnSuccess&>;
};
}  // namespace detail

// A compiled grammar with its two continuations. Each call is one fresh run over
// the same table, returning the result of the continuation that the run called.
// It keeps the compact table and the Program built from it, nothing at full width.
// A Parser moved from runs over no rows: it raises IndexOutOfBounds.
template <class OnSuccess, class OnFailure, class... Direct>
class Parser {
  static_assert(detail::check_continuations<OnSuccess, OnFailure>());
  using Pieces = detail::ProgramPieces<OnSuccess, OnFailure, Direct...>;

 public:
  using Result = typename detail::ParseResult<OnSuccess, OnFailure>::type;
  // What the parser built (engine/run/built.h): its table, its Program and its
  // continuations.
  using Built = detail::Built<OnSuccess, OnFailure>;

  Parser(OnSuccess on_success, OnFailure on_failure, CompactTable table)
      : built_(std::make_shared<const Built>(std::move(on_success), std::move(on_failure), std::move(table),
                                             CallDirectly<Direct...>::types)) {}
  // A table made by hand, at full width: kept compactly, with the same steps.
  Parser(OnSuccess on_success, OnFailure on_failure, const TransitionTable& table)
      : Parser(std::move(on_success), std::move(on_failure), compact(table)) {}

  // Copies share what was built, the continuations included: it never changes.
  // The source of a move is left with nothing, as if it had no rows.
  Parser(const Parser&) = default;
  Parser& operator=(const Parser&) = default;
  Parser(Parser&&) noexcept = default;
  Parser& operator=(Parser&&) noexcept = default;
  ~Parser() = default;

  // Runs the Program built from the table: it behaves exactly as run(on_success,
  // on_failure, table(), text), only faster.
  Result operator()(std::string_view text) const {
    if (!built_) throw IndexOutOfBounds();  // moved from: no rows
    return built_->program.run(built_->on_success, built_->on_failure, text, CallDirectly<Direct...>{});
  }

  // A run that takes its text in pieces (engine/resumable.h): feed it each piece,
  // then finish it. The run shares what the parser built, so moving, assigning or
  // destroying the parser leaves it as it was.
  ResumableRun<Pieces> start() const { return ResumableRun<Pieces>(Pieces(built_)); }

  // A run over the whole text, with the bytes it consumed (engine/diagnose.h).
  Ended<Result> parse(std::string_view text) const { return tabparse::parse(*this, text); }
  // Where a run over `text` stopped and why; calls no handler (engine/diagnose.h).
  Diagnosis diagnose(std::string_view text) const { return tabparse::diagnose(compact_table(), text); }

  // The collapsed table at full width, for dumps and the reference run: computed
  // anew on each call, since a run needs only the compact one.
  TransitionTable table() const { return expand(compact_table()); }
  const CompactTable& compact_table() const noexcept {
    static const CompactTable no_rows;
    return built_ ? built_->table : no_rows;
  }
  const Program& program() const noexcept { return built_ ? built_->program : Program::no_rows(); }
  // The continuations; a parser moved from has none, and raises IndexOutOfBounds.
  const OnSuccess& success_continuation() const { return built_or_raise().on_success; }
  const OnFailure& failure_continuation() const { return built_or_raise().on_failure; }
  // Bytes that the parser keeps for its table and Program (not its continuations).
  std::size_t bytes() const noexcept { return built_ ? built_->table.bytes() + built_->program.bytes() : 0; }

  // What the parser built, for the forms that run it beside the parser: its runs
  // in pieces and generated code bound to it share it, so that they may outlive
  // the parser. Null for a parser moved from.
  const std::shared_ptr<const Built>& built() const noexcept { return built_; }

 private:
  const Built& built_or_raise() const {
    if (!built_) throw IndexOutOfBounds();
    return *built_;
  }

  std::shared_ptr<const Built> built_;
};

// With CallDirectly<F...>, the parser calls the handlers that hold an F directly
// (see CallDirectly); it makes exactly the same calls either way.
template <class OnSuccess, class OnFailure, class... Direct>
Parser<std::decay_t<OnSuccess>, std::decay_t<OnFailure>, Direct...> make_parser(OnSuccess&& on_success,
                                                                                OnFailure&& on_failure,
                                                                                const Automaton& a,
                                                                                CallDirectly<Direct...> = {}) {
  return {std::forward<OnSuccess>(on_success), std::forward<OnFailure>(on_failure), compile(a)};
}

}  // namespace tabparse
