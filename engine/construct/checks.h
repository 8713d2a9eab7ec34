#pragma once
// The checks of construction: each refuses, with MalformedGrammar, a grammar whose
// parser could run for ever or call an empty handler. Each runs once, at its place
// in compile (engine/construct/compile.cpp), on what the pass before it made.

#include <optional>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/error.h"
#include "engine/tables.h"

namespace tabparse::detail {

// What check_forwarding raises for `a`, if anything, without raising it.
std::optional<MalformedGrammar> forwarding_fault(const Automaton& a);
// Raises MalformedGrammar if an Epsilon sits in state 1 or 2 or forwarding states
// lead round in a cycle. The state named is a's own.
void check_forwarding(const Automaton& a);
// Raises MalformedGrammar for a row other than the exits with a step that calls an
// empty handler, naming the symbol when the step is taken at that symbol alone.
void check_handlers(const CompactTable& table);
// Raises MalformedGrammar if a run over `table` can reach a cycle of steps that
// consume nothing. The state named is the table's row.
void check_progress(const CompactTable& table);

}  // namespace tabparse::detail
