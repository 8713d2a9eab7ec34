#pragma once
// Stable text and Graphviz forms of automata and tables, for tests and debugging.
//
// Automaton, one line per state, transitions in order:
//   3: CharRange('a'..'a') -> 4, Otherwise -> 5
// Row, as runs of equal steps over contiguous symbols, the step that covers the
// most symbols last as `else`:
//   '0'..'9' ConsumeCall add_int_digit -> 8 | ',' Consume -> 10 | else Stay -> 1
// Symbols: printable characters quoted, other bytes as decimal codes, 256 as `end`.
// Handlers appear by name, `_` when unnamed.

#include <string>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/tables.h"

namespace tabparse {

std::string dump(const Label& label);
std::string dump(const State& state);
std::string dump(const Automaton& a);
std::string dump(const Step& step);
std::string dump(const Row& row);
std::string dump(const TransitionTable& table);
std::string dump(const CompactTable& table);  // as its full table

std::string to_dot(const Automaton& a);
std::string to_dot(const TransitionTable& table);
std::string to_dot(const CompactTable& table);

}  // namespace tabparse
