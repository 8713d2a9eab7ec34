#pragma once
// Construction: the table that a Parser runs, made from a grammar by the passes in
// order (engine/construct/compile.cpp reads as their list):
//
//   check_forwarding   no Epsilon in state 1 or 2, no cycle of forwarding states
//   eliminate          forwarding states removed               engine/construct/eliminate.h
//   tabulate           one row of steps per state, by class     engine/construct/tabulate.h
//   check_handlers     no step calls an empty handler           engine/construct/checks.h
//   collapse           chains of plain Stays resolved           engine/construct/collapse.h
//   merge_columns      equal columns made one class             engine/construct/merge_columns.h
//   check_progress     no cycle of steps that consume nothing   engine/construct/checks.h
//
// The passes run over compact tables (engine/compact.h), one column per class of
// symbols, so construction takes time and memory in proportion to the rows times
// the classes, not times 257; the full table is what expand gives. A Parser for
// the table is in engine/parser.h.
//
// The checks reject, with MalformedGrammar, every grammar whose parser could run
// for ever. Grammars without such faults compile exactly as the passes say.

#include "engine/automaton.h"
#include "engine/compact.h"

namespace tabparse {

// The whole construction, checks included: the table that a Parser for `a` runs,
// in compact form (expand gives it at full width). Raises MalformedGrammar, naming
// a's own state, for the faults above.
CompactTable compile(const Automaton& a);

}  // namespace tabparse
