#pragma once
// Fingerprint: every step of a table written down in a form that outlives the
// process that built it, so that code generated from one table can tell, in
// another process, whether a Parser's table is that table.
//
// A step is its move, its target and its callee. Callees are told apart by
// position, not address: the i-th callee is the i-th distinct one met reading the
// table row by row, symbol by symbol; each is recorded with its name and its place
// among the types that the parser calls directly (direct_place), which decides
// how generated code calls it.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/tables.h"

namespace tabparse {

// Symbols lo..hi of one row whose steps are equal.
struct StepRun {
  static constexpr int kNoCallee = -1;

  std::size_t row;
  int lo;
  int hi;
  Move move;
  int target;
  int callee;  // index among the print's callees, or kNoCallee
  friend bool operator==(const StepRun&, const StepRun&) = default;
};

// A callee as a print records it.
struct CalleePrint {
  std::string_view name;
  std::size_t place;  // direct_place among the parser's direct types, or kNotDirect
  friend bool operator==(const CalleePrint&, const CalleePrint&) = default;
};

// The print of a whole table: its rows' steps as runs, row by row, and its callees
// in the order the runs number them. Names point into the table's callees.
struct TablePrint {
  std::size_t rows = 0;
  std::vector<StepRun> steps;
  std::vector<const CalleeBase*> callees;
  std::vector<CalleePrint> callee_prints;
};

// The print of `table` for a parser that calls the types of `direct`
// (CallDirectly::types) directly.
TablePrint fingerprint(const TransitionTable& table, std::span<const void* const> direct);

// Checks that `table`, called with `direct`, prints as `rows`, `steps` and
// `callees` (what generated code was made from) and returns the table's callees
// in the print's order. Raises GeneratedCodeMismatch naming the first step that
// differs, or the first row that one side lacks.
std::vector<const CalleeBase*> match_fingerprint(const TransitionTable& table, std::span<const void* const> direct,
                                                 std::size_t rows, std::span<const StepRun> steps,
                                                 std::span<const CalleePrint> callees);

}  // namespace tabparse
