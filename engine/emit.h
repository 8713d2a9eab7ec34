#pragma once
// The emitter: writes a parser's table as a C++ header that runs exactly that
// table, compiled into the user's program ahead of time.
//
// The header defines one struct (EmitOptions::name) with the table's fingerprint
// and a static `run`. bind_generated (engine/generated.h) checks a Parser's table
// against that fingerprint and returns a callable that runs the generated code
// with the Parser's own handlers and continuations. It behaves exactly as the
// Parser does: the same handler calls with the same codes in the same order, the
// same continuation, IndexOutOfBounds at the same point, and exceptions from
// handlers passed through.
//
// The code has one label per row that a run can reach (note [generated rows]); its
// steps are the fused steps of engine/run/fusion.h, so chains of handler calls are
// fused and cut as in the Program. Handlers of the types that the Parser calls
// directly (CallDirectly) are called inline, by type; any other through its thunk.
//
// The output depends only on the table, the direct types' places and the options:
// the same grammar gives the same bytes.

#include <span>
#include <string>

#include "engine/compile.h"
#include "engine/parser.h"
#include "engine/tables.h"

namespace tabparse {

struct EmitOptions {
  // The generated struct, and the namespace that holds it ("a::b"; empty for the
  // global one). Each must be made of C++ identifiers.
  std::string name = "GeneratedParser";
  std::string name_space;
  // A text like those the parser will read, or empty. Each row tests the groups
  // of codes that lead the same way in the order of how often a run over this text
  // takes them; without a text, groups of fewer ranges come first.
  std::string profile;
  // Declares the text pointer not to alias anything a handler writes, so that the
  // compiler may keep a handler's state in registers while it reads the text. It
  // makes it a precondition of every run that no handler writes the text's bytes
  // during the run (note [restrict text]).
  bool restrict_text = true;
  // A plan of at most this many rows that a run reaches is written to run as fast
  // as it can: one flattened function, a label of its own per row at the end of
  // the text, comments that say what each test does. Past it, the code is written
  // to stay proportional to the table (note [large plans]).
  std::size_t flatten_rows = 256;
  // In a large plan, at most this many rows are written as code: the ones the
  // profile takes most (without a profile, those nearest the start) save those
  // that run faster as a table; the others are data that the code reads (note
  // [rows as data] and note [code or table] in engine/emit/emit_plan.h).
  std::size_t code_rows = 512;
};

// The header for `table`, whose parser calls the types of `direct`
// (CallDirectly::types) directly. The plan works from the compact table
// (engine/emit/emit_plan.h); a full-width table is compacted first. Raises
// InvalidArgument for a name that is not an identifier, MalformedGrammar for a
// step that calls an empty handler, and MalformedGrammar for a reachable cycle of
// steps that call no handler and never reach the end of the text (note [endless
// runs]).
std::string emit_parser(const CompactTable& table, std::span<const void* const> direct, const EmitOptions& options);
std::string emit_parser(const TransitionTable& table, std::span<const void* const> direct,
                        const EmitOptions& options);

// The emitter's plan of `table` as text (emit_plan::print): rows in the order
// written, each row's groups in the order tested with their calls by number, the
// stay loops, the bases of a large plan, and the steps at the end of the text.
// Raises what emit_parser raises.
std::string print_plan(const CompactTable& table, std::span<const void* const> direct, const EmitOptions& options);

// The header for `parser`'s table and direct types.
template <class OnSuccess, class OnFailure, class... Direct>
std::string emit_parser(const Parser<OnSuccess, OnFailure, Direct...>& parser, const EmitOptions& options) {
  return emit_parser(parser.compact_table(), CallDirectly<Direct...>::types, options);
}

// The header for the parser that make_parser builds from `grammar` with `direct`.
template <class... Direct>
std::string emit_parser(const Automaton& grammar, CallDirectly<Direct...> /*direct*/, const EmitOptions& options) {
  return emit_parser(compile(grammar), CallDirectly<Direct...>::types, options);
}

// note [generated rows]
// A row that a run enters with text ahead is a label that tests the code against
// the row's groups (codes whose fused steps are equal), as ranges, and runs the
// group's calls inline and `goto`s the next row. The group of codes that consume
// and come back to the row, such as digits, is tested first as a tight loop; the
// last group needs no test. The end of the text is a label of its own per row,
// and the exits are labels too. Rows that no run reaches are left out. With a
// profile, a test that most of the steps reaching it pass is [[likely]] and one
// of a group never taken [[unlikely]]: the compilers' own guesses took a hot
// row's usual group for a cold path and left its calls out of line. The run is
// flatten (within EmitOptions::flatten_rows), so that every call a compiler can
// inline is.

// note [large plans]
// Past EmitOptions::flatten_rows, one flattened function inlining every direct
// call at every row made a keyword set of a thousand words take g++ more than ten
// minutes. A large plan is written for the compiler instead:
//   - rows past EmitOptions::code_rows, and with a profile rows that move many
//     ways in an order the profile does not foretell, are data that the code's
//     loops read, and so are the steps at the end of the text (note [rows as data] and note [code or table] in
//     emit_plan.h);
//   - the rows over the text are one function, the steps at the end of the text
//     another: a row whose text ends returns itself, and the whole run goes on
//     from there, so no label is shared by every row (g++ threaded each row's
//     jump through such a label, copying the rows);
//   - each function is compiled once, not once per Mode; nothing is flattened
//     (direct calls are always_inline); rows are written without comments;
//   - g++ is told not to thread jumps in the rows: it spent half its time there,
//     copying the paths from one row into its base's tests.
// In either form rows are placed so that a row's usual successor follows it, and
// a row with many groups switches over the class of the code (kClassOf).

// note [restrict text]
// A handler's accumulators are ordinary memory. Without the promise, a byte read
// from the text might be one of them, so the compiler stores each accumulator
// before every read; with it, a digit loop keeps its number in a register. A run
// whose handlers wrote the text would then read stale or mixed bytes: this is
// undefined behaviour, which is why the option says so and why it can be turned
// off.

// note [endless runs]
// A cycle of steps that call nothing and either consume nothing or are taken at
// the end of the text runs for ever and does nothing that can be seen; a C++
// loop like that is undefined behaviour, which a compiler may turn into anything.
// The emitter refuses such a table rather than write that loop. make_parser never
// builds one; only a hand-made table can hold it. A cycle that calls a handler is
// emitted as it is: each call is an effect, and a handler may end it by throwing.

}  // namespace tabparse
