#pragma once
// Tabulation: each state's transitions become one row of steps, by the selection
// rule of engine/automaton.h (ranges beat the default; later ranges beat earlier
// ones; the last default wins). Construction tabulates over classes of symbols
// (engine/compact.h); the full-width forms compute through that.

#include <span>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/tables.h"

namespace tabparse::detail {

// One row per state over the classes that the automaton's ranges cut the codes
// into (so equal columns may remain: merge_columns merges them). Does not fail.
CompactTable tabulate_compact(const Automaton& a);
// One Row per state, in order, at full width. Does not fail.
TransitionTable tabulate(const Automaton& a);
// The Row of one state. Its steps point at the state's handlers without owning
// them, so the state must outlive the row: a temporary state is refused.
Row tabulate_state(const State& state);
Row tabulate_state(const State&& state) = delete;

// The classes that the ranges of `states` cut the codes into: each end of a range
// starts a class. What tabulate_compact's rows are over.
SymbolClasses classes_cut_by(std::span<const State> states);
// The step that `state` takes at one symbol (0..255 or kEndOfInput): what its row
// holds for the symbol's class, but for kFailTarget, which stays (the row holds
// the reject exit there): a run of one part of a grammar tells the whole run's
// failure from a step to the grammar's state 2. A state is tabulated as it
// stands: that a state forwards is elimination's business.
Step tabulate_symbol(const State& state, int symbol);

}  // namespace tabparse::detail
