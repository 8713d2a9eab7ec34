#pragma once
// The compact table: a TransitionTable with one column per class of symbols that
// no row tells apart, in place of one per symbol, and the passes of construction
// over it. A grammar over a few kinds of character (letters, digits, a comma) has a
// few dozen classes at most, so a row takes a tenth of a full one or less, and
// every pass over the table is that much shorter.
//
//   SymbolClasses     which class each symbol falls in; kEndOfInput is always a
//                     class of its own, the last
//   CompactTable      rows of width() steps, each packed into 8 bytes; at(row, c)
//                     is the Step that a full row holds for every symbol of class c
//   tabulate_compact  tabulate (tables.h), over the classes that the automaton's
//                     ranges cut the codes into
//   collapse          collapse (tables.h), column by column, in place
//   check_handlers    no step that a run can take calls an empty handler
//   merge_columns     equal columns made one class
//   compact, expand   to and from the full TransitionTable
//
// Classes are numbered in the order of their lowest symbol, so a pass that visits
// classes in order meets symbols in the order a full-width pass would, and names
// the same symbol in its errors: a class's lowest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/automaton.h"
#include "engine/tables.h"

namespace tabparse {

struct SymbolClasses {
  std::array<std::uint8_t, 256> of_byte{};  // the class of each code 0..255
  std::size_t count = 1;                    // classes, kEndOfInput's included

  std::size_t end_class() const noexcept { return count - 1; }
  // The class of a code 0..255 or kEndOfInput; any other raises IndexOutOfBounds.
  std::size_t of(int symbol) const;
  // The lowest symbol of class c: what errors name for the class.
  int first_symbol(std::size_t c) const;
  // How many symbols fall in class c.
  std::size_t size(std::size_t c) const;
  friend bool operator==(const SymbolClasses&, const SymbolClasses&) = default;
};

class CompactTable {
 public:
  CompactTable() = default;
  // `rows` rows of undefined steps over `classes`, keeping `owners` alive.
  CompactTable(SymbolClasses classes, std::size_t rows, std::vector<std::shared_ptr<const CalleeBase>> owners);

  const SymbolClasses& classes() const noexcept { return classes_; }
  std::size_t width() const noexcept { return classes_.count; }
  std::size_t rows() const noexcept { return steps_.size() / classes_.count; }
  const std::vector<std::shared_ptr<const CalleeBase>>& callees() const noexcept { return owners_; }

  // Checked: a row or class outside the table raises IndexOutOfBounds.
  Step at(std::size_t row, std::size_t c) const;
  // The step for `symbol` (0..255 or kEndOfInput) in `row`; checked.
  Step operator()(std::size_t row, int symbol) const { return at(row, classes_.of(symbol)); }
  // Checked as `at`. The table does not own the step's callee: callees() or the
  // caller keeps it alive.
  void set(std::size_t row, std::size_t c, const Step& step);

  // Bytes that the table holds, its own and its vectors'.
  std::size_t bytes() const noexcept;

  // The same rows over `merged` classes: column c of the result is this table's
  // column from[c].
  CompactTable with_columns(const SymbolClasses& merged, const std::vector<std::size_t>& from) const;

 private:
  // A Step in 8 bytes: its callee as an index into callee_list_ (0: none), with
  // its move in the low bits.
  struct Packed {
    std::int32_t target;
    std::uint32_t callee_and_move;
  };
  static constexpr unsigned kMoveBits = 2;

  std::size_t index(std::size_t row, std::size_t c) const;
  std::uint32_t callee_index(const CalleeBase* callee);

  SymbolClasses classes_;
  std::vector<Packed> steps_;                            // row by row
  std::vector<const CalleeBase*> callee_list_{nullptr};  // in the order first set
  std::unordered_map<const CalleeBase*, std::uint32_t> callee_indices_;
  std::vector<std::shared_ptr<const CalleeBase>> owners_;
};

// One row per state over the classes that the automaton's ranges cut the codes
// into (so equal columns may remain: merge_columns merges them). Does not fail.
CompactTable tabulate_compact(const Automaton& a);
// Every row but 1 and 2 with each entry replaced by the end of its chain of plain
// Stays in the same column, rewritten in place. Raises IndexOutOfBounds on a
// target outside the table and MalformedGrammar on a cycle.
CompactTable collapse(CompactTable table);
// Raises MalformedGrammar for a row other than the exits with a step that calls an
// empty handler, naming the symbol when the step is taken at that symbol alone.
void check_handlers(const CompactTable& table);
// `table` with equal columns made one class; kEndOfInput's stays apart.
CompactTable merge_columns(const CompactTable& table);

// `table`'s columns as classes: symbols whose columns are equal share one.
CompactTable compact(const TransitionTable& table);
// Every row at full width, with the same steps; the handlers stay shared.
TransitionTable expand(const CompactTable& table);

}  // namespace tabparse
