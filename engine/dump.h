#pragma once
// Text and Graphviz forms of automata, tables and Programs, for tests and
// debugging. They are stable: the same value always gives the same text, which
// golden tests rely on.
//
// Automaton, one line per state, transitions in order, kFailTarget as `fail`:
//   3: CharRange('a'..'a') -> 4, Otherwise -> 5
//   7: Epsilon -> fail
//   9: Epsilon("header name") -> 12    the head of a named part
// Row, as runs of equal steps over contiguous symbols, the step that covers the
// most symbols last as `else`:
//   '0'..'9' ConsumeCall add_int_digit -> 8 | ',' Consume -> 10 | else Stay -> 1
// Program (engine/run/program.h), its rows in the order placed, each step as the
// symbols that take it, what it calls and where it leads, with its flags:
//   row 2: state 8, stays on '0'..'9'
//     '0'..'9': calls c5, then state 8, stays
//     ',': then state 10, follows
// Symbols: printable characters quoted, other bytes as decimal codes, 256 as `end`.
// Handlers appear by name, `_` when unnamed.

#include <span>
#include <string>

#include "engine/automaton.h"
#include "engine/compact.h"
#include "engine/tables.h"

namespace tabparse {

namespace detail {
class Program;
}  // namespace detail
using Program = detail::Program;

std::string dump(const Label& label);
std::string dump(const State& state);
std::string dump(const Automaton& a);
std::string dump(const Step& step);
std::string dump(const Row& row);
std::string dump(const TransitionTable& table);
std::string dump(const CompactTable& table);  // as its full table
// With `run_with`, the CallDirectly::types of a run, the text also says whether
// that run calls the handlers directly or falls back to their thunks.
std::string dump(const Program& program, std::span<const void* const> run_with = {});

std::string to_dot(const Automaton& a);
std::string to_dot(const TransitionTable& table);
std::string to_dot(const CompactTable& table);

}  // namespace tabparse
