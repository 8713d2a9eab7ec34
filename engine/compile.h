#pragma once
// Parser construction: remove the forwarding states, tabulate, collapse, and wrap
// the table with its two continuations in a Parser.
//
//   make_parser(on_success, on_failure, a)
//     = Parser(on_success, on_failure, collapse(tabulate(eliminate_epsilons(a))))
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
void check_progress(const TransitionTable& table);

// The whole construction, checks included: the table that a Parser for `a` runs.
TransitionTable compile(const Automaton& a);

// A compiled grammar with its two continuations. Each call is one fresh run over
// the same table, returning the result of the continuation that the run called.
// Construction builds the table's Program too; a Parser therefore raises what
// Program raises (MalformedGrammar for a step that calls an empty handler).
template <class OnSuccess, class OnFailure, class... Direct>
class Parser {
 public:
  using Result = std::invoke_result_t<const OnSuccess&>;

  Parser(OnSuccess on_success, OnFailure on_failure, TransitionTable table)
      : on_success_(std::move(on_success)),
        on_failure_(std::move(on_failure)),
        table_(std::move(table)),
        program_(table_, CallDirectly<Direct...>::types) {}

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

  const TransitionTable& table() const noexcept { return table_; }
  const Program& program() const noexcept { return program_; }
  const OnSuccess& success_continuation() const noexcept { return on_success_; }
  const OnFailure& failure_continuation() const noexcept { return on_failure_; }

 private:
  template <class>
  friend class ProgramPieces;
  using Directly = CallDirectly<Direct...>;

  OnSuccess on_success_;
  OnFailure on_failure_;
  TransitionTable table_;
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
