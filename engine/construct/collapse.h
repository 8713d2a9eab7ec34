#pragma once
// Collapse: every plain Stay step becomes the step at the end of its chain of
// plain Stays in the same column, so that a run never takes a Stay except into
// state 1 or 2. Construction collapses the compact table; the full-width forms
// compute through it.

#include "engine/compact.h"
#include "engine/tables.h"

namespace tabparse::detail {

// The step at the end of the chain of plain Stay steps that begins with `step`, in
// column `symbol` of `table`. Raises IndexOutOfBounds on a symbol that is not a
// column or a target outside the table, and MalformedGrammar on a chain that comes
// back to a state it passed.
Step follow_stays(const TransitionTable& table, int symbol, Step step);
// Every row but 1 and 2 with each entry replaced by follow_stays of it; rows 1 and 2
// carried over. Raises what follow_stays raises; chains are resolved once each.
TransitionTable collapse(const TransitionTable& table);
// The same over classes, column by column, rewritten in place. Raises
// IndexOutOfBounds on a target outside the table and MalformedGrammar on a cycle.
CompactTable collapse(CompactTable table);

}  // namespace tabparse::detail
