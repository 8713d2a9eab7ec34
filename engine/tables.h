#pragma once
// Transition tables: the compiled form of an automaton. Every state becomes a Row
// of kRowWidth steps, one per input symbol (codes 0..255 and kEndOfInput), so the
// runner finds its next step by direct indexing.
//
//   tabulate   each state's transitions -> one Row (ranges beat the default;
//              later ranges beat earlier ones; the last default wins)
//   collapse   every plain Stay step -> the step at the end of its chain of plain
//              Stays in the same column, so a run never takes a Stay except into
//              state 1 or 2

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/automaton.h"

namespace tabparse {

inline constexpr int kEndOfInput = 256;  // the symbol at and past the end of the text
inline constexpr int kRowWidth = 257;
inline constexpr int kUndefinedTarget = -1;

enum class Move : std::uint8_t {
  Consume,      // advance by one
  Stay,         // keep the position
  ConsumeCall,  // call the CharHandler with the current code, then advance by one
  StayCall,     // call the Handler, keep the position
};

struct Step {
  Move move = Move::Stay;
  int target = kUndefinedTarget;
  // The Handler (StayCall) or CharHandler (ConsumeCall) that the automaton's label
  // carried; null for Consume and Stay. The owning handles live in the table.
  const CalleeBase* callee = nullptr;

  const Handler::Callee& handler() const { return static_cast<const Handler::Callee&>(*callee); }
  const CharHandler::Callee& char_handler() const { return static_cast<const CharHandler::Callee&>(*callee); }

  bool consumes() const { return move == Move::Consume || move == Move::ConsumeCall; }
  friend bool operator==(const Step&, const Step&) = default;
};

inline constexpr Step kUndefinedStep{Move::Stay, kUndefinedTarget, nullptr};

// Why a chain of plain Stays that comes back to a state it passed is refused.
inline constexpr const char* kStayCycle =
    "a chain of moves that read no input comes back to this state "
    "(a repetition whose body can succeed without consuming input?)";

using Row = std::array<Step, kRowWidth>;

struct TransitionTable {
  std::vector<Row> rows;  // one per state, same index
  // Keeps alive every callable that a step points to, so a table outlives the
  // automaton it was built from.
  std::vector<std::shared_ptr<const CalleeBase>> callees;
};

// The Row of one state. Its steps point at the state's handlers without owning
// them, so the state must outlive the row: a temporary state is refused.
Row tabulate_state(const State& state);
Row tabulate_state(const State&& state) = delete;
// One Row per state, in order. Does not fail.
TransitionTable tabulate(const Automaton& a);
// The step at the end of the chain of plain Stay steps that begins with `step`, in
// column `symbol` of `table`. Raises IndexOutOfBounds on a symbol that is not a
// column or a target outside the table, and MalformedGrammar on a chain that comes
// back to a state it passed.
Step follow_stays(const TransitionTable& table, int symbol, Step step);
// Every row but 1 and 2 with each entry replaced by follow_stays of it; rows 1 and 2
// carried over. Raises what follow_stays raises; chains are resolved once each.
TransitionTable collapse(const TransitionTable& table);

// The same passes over compact tables (engine/compact.h) are what construction
// runs; these full-width forms compute through them.

}  // namespace tabparse
