#pragma once
// Construction: the table that a Parser runs, made from a grammar by the passes in
// order (engine/construct/compile.cpp reads as their list). compile is the one
// entry; the passes are the engine's own (engine/construct/, in tabparse::detail,
// not installed):
//
//   check_forwarding        no Epsilon in state 1 or 2, no cycle of forwarding states  checks.h
//   eliminate_in_one_sweep  forwarding states removed                                   eliminate.h
//   tabulate_compact        one row of steps per state, by class                        tabulate.h
//   check_handlers          no step calls an empty handler                              checks.h
//   collapse                chains of plain Stays resolved                              collapse.h
//   merge_columns           equal columns made one class                                merge_columns.h
//   check_progress          no cycle of steps that consume nothing                      checks.h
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
