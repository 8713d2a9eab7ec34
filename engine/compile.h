#pragma once
// Parser construction: remove the forwarding states, tabulate, collapse, and wrap
// the table with its two continuations in a Parser.
//
//   make_parser(on_success, on_failure, a)
//     = Parser(on_success, on_failure, collapse(tabulate(eliminate_epsilons(a))))
//
// The passes run over compact tables (engine/compact.h), one column per class of
// symbols, so construction takes time and memory in proportion to the rows times
// the classes, not times 257; the full table is what expand gives.
//
// make_parser also rejects, with MalformedGrammar, every grammar whose parser could
// run for ever: an Epsilon in state 1 or 2, a cycle of forwarding states, or a
// cycle of moves that consume nothing (a repetition whose body can succeed without
// consuming input). Grammars without such faults compile exactly as the passes say.

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/program.h"
#include "engine/resumable.h"
#include "engine/runner.h"
#include "engine/tables.h"

namespace tabparse {

// A forwarding state to remove, and the target of its first Epsilon.
struct Hit {
  int state;
  int target;
  friend bool operator==(const Hit&, const Hit&) = default;
};

// The lowest state from 1 on that holds an Epsilon, with that Epsilon's target.
std::optional<Hit> find_first_epsilon(const Automaton& a);
// a without state hit.state; whatever led into it leads to hit.target, and every
// target renumbered for the removal. Pure arithmetic: no target is checked.
Automaton remove_state(const Automaton& a, Hit hit);
// The result of removing, one pass at a time, the first forwarding state until
// none is left. Computed in one sweep when the forwarding states form no cycle and
// states 1 and 2 hold no Epsilon, and pass by pass otherwise; the result is the same.
Automaton eliminate_epsilons(const Automaton& a);

// Raises MalformedGrammar if an Epsilon sits in state 1 or 2 or forwarding states
// lead round in a cycle. The state named is a's own.
void check_forwarding(const Automaton& a);
// Raises MalformedGrammar if a run over `table` can reach a cycle of steps that
// consume nothing. The state named is the table's row.
void check_progress(const CompactTable& table);
void check_progress(const TransitionTable& table);

// The whole construction, checks included: the table that a Parser for `a` runs,
// in compact form (expand gives it at full width). Raises MalformedGrammar, naming
// a's own state, for the faults above and for a step that calls an empty handler.
CompactTable compile(const Automaton& a);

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

 public:
  using Result = typename detail::ParseResult<OnSuccess, OnFailure>::type;

  Parser(OnSuccess on_success, OnFailure on_failure, CompactTable table)
      : on_success_(std::move(on_success)),
        on_failure_(std::move(on_failure)),
        table_(std::move(table)),
        program_(table_, CallDirectly<Direct...>::types) {}
  // A table made by hand, at full width: kept compactly, with the same steps.
  Parser(OnSuccess on_success, OnFailure on_failure, const TransitionTable& table)
      : Parser(std::move(on_success), std::move(on_failure), compact(table)) {}

  Parser(const Parser&) = default;
  Parser& operator=(const Parser&) = default;
  // The source is left with no rows, its table and its Program alike.
  Parser(Parser&& other) noexcept(std::is_nothrow_move_constructible_v<OnSuccess> &&
                                  std::is_nothrow_move_constructible_v<OnFailure>)
      : on_success_(std::move(other.on_success_)),
        on_failure_(std::move(other.on_failure_)),
        table_(std::exchange(other.table_, CompactTable{})),
        program_(std::move(other.program_)) {}
  Parser& operator=(Parser&& other) noexcept(std::is_nothrow_move_assignable_v<OnSuccess> &&
                                             std::is_nothrow_move_assignable_v<OnFailure>) {
    on_success_ = std::move(other.on_success_);
    on_failure_ = std::move(other.on_failure_);
    table_ = std::exchange(other.table_, CompactTable{});
    program_ = std::move(other.program_);
    return *this;
  }
  ~Parser() = default;

  // Runs the Program built from the table: it behaves exactly as run(on_success,
  // on_failure, table(), text), only faster.
  Result operator()(std::string_view text) const {
    return program_.run(on_success_, on_failure_, text, Directly{});
  }

  // A run that takes its text in pieces (engine/resumable.h): feed it each piece,
  // then finish it. It refers to this parser, which must outlive it.
  ResumableRun<ProgramPieces<Parser>> start() const noexcept {
    return ResumableRun<ProgramPieces<Parser>>(ProgramPieces<Parser>(*this));
  }

  // The collapsed table at full width, for dumps and the reference run: computed
  // anew on each call, since a run needs only the compact one.
  TransitionTable table() const { return expand(table_); }
  const CompactTable& compact_table() const noexcept { return table_; }
  const Program& program() const noexcept { return program_; }
  const OnSuccess& success_continuation() const noexcept { return on_success_; }
  const OnFailure& failure_continuation() const noexcept { return on_failure_; }
  // Bytes that the parser keeps for its table and Program (not its continuations).
  std::size_t bytes() const noexcept { return table_.bytes() + program_.bytes(); }

 private:
  template <class>
  friend class ProgramPieces;
  using Directly = CallDirectly<Direct...>;

  OnSuccess on_success_;
  OnFailure on_failure_;
  CompactTable table_;
  Program program_;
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
