#pragma once
// Transition tables: the compiled form of an automaton. Every state becomes a Row
// of kRowWidth steps, one per input symbol (codes 0..255 and kEndOfInput), so the
// runner finds its next step by direct indexing. Construction (engine/compile.h)
// makes them and keeps them compactly (engine/compact.h); Parser::table() gives
// one at full width.

#include <array>
#include <cstddef>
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

using Row = std::array<Step, kRowWidth>;

// Whether a step's target is a row of a table of `rows` rows, rather than a state
// outside it (a run that steps there raises IndexOutOfBounds).
constexpr bool is_row(int target, std::size_t rows) noexcept {
  return target >= 0 && static_cast<std::size_t>(target) < rows;
}

struct TransitionTable {
  std::vector<Row> rows;  // one per state, same index
  // Keeps alive every callable that a step points to, so a table outlives the
  // automaton it was built from.
  std::vector<std::shared_ptr<const CalleeBase>> callees;
};

}  // namespace tabparse
