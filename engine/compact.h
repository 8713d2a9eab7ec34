#pragma once
// The compact table: a TransitionTable with one column per class of symbols that
// no row tells apart, in place of one per symbol. A grammar over a few kinds of
// character (letters, digits, a comma) has a few dozen classes at most, so a row
// takes a tenth of a full one or less, and every pass of construction over the
// table (engine/compile.h) is that much shorter.
//
//   SymbolClasses     which class each symbol falls in; kEndOfInput is always a
//                     class of its own, the last
//   CompactTable      rows of width() steps, each packed into 8 bytes; at(row, c)
//                     is the Step that a full row holds for every symbol of class c
//   equal_columns     the classes that a table's equal columns make
//   compact, expand   to and from the full TransitionTable
//
// Classes are numbered in the order of their lowest symbol, so a pass that visits
// classes in order meets symbols in the order a full-width pass would, and names
// the same symbol in its errors: a class's lowest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// A part of the grammar that its author named (named() in engine/combinators.h)
// and that can begin in some row, with the bytes the part would read first there:
// what a diagnosis says in place of those bytes (engine/diagnose.h).
struct RowPart {
  std::string name;
  std::vector<std::pair<int, int>> bytes;  // ascending, disjoint ranges of codes
  friend bool operator==(const RowPart&, const RowPart&) = default;
};
using PartNames = std::vector<std::vector<RowPart>>;  // by row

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

  // The named parts that can begin in each row, for diagnoses; null for a grammar
  // without names (and a table made by hand). No run reads them.
  const std::shared_ptr<const PartNames>& part_names() const noexcept { return part_names_; }
  void set_part_names(std::shared_ptr<const PartNames> names) noexcept { part_names_ = std::move(names); }

  // Bytes that the table holds, its own and its vectors', its part names' included.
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
  std::shared_ptr<const PartNames> part_names_;
};

// Classes made of the columns of a table of `rows` rows and `width` columns, whose
// steps `step(row, column)` gives, equal columns sharing one; the last column,
// kEndOfInput's, keeps its own. Classes are numbered in the order of their first
// column. `column_of(code)` is the column of each byte; `from[k]` is a column of
// class k.
struct ColumnClasses {
  SymbolClasses classes;
  std::vector<std::size_t> from;
};
template <class StepOf, class ColumnOf>
ColumnClasses equal_columns(std::size_t rows, std::size_t width, const StepOf& step, const ColumnOf& column_of);

// `table`'s columns as classes: symbols whose columns are equal share one.
CompactTable compact(const TransitionTable& table);
// Every row at full width, with the same steps; the handlers stay shared.
TransitionTable expand(const CompactTable& table);

namespace detail {
// The hash of a step, for finding equal columns.
inline std::uint64_t hash(const Step& step) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(step.target)) * 0x9e3779b97f4a7c15ULL ^
         static_cast<std::uint64_t>(step.move) ^ reinterpret_cast<std::uintptr_t>(step.callee) * 31;
}
}  // namespace detail

template <class StepOf, class ColumnOf>
ColumnClasses equal_columns(std::size_t rows, std::size_t width, const StepOf& step, const ColumnOf& column_of) {
  std::vector<std::uint64_t> sums(width, 0);
  for (std::size_t row = 0; row < rows; ++row)
    for (std::size_t c = 0; c < width; ++c) sums[c] = sums[c] * 0x100000001b3ULL + detail::hash(step(row, c));
  std::vector<std::size_t> class_of(width);
  std::vector<std::size_t> firsts;  // the first column of each class
  for (std::size_t c = 0; c < width; ++c) {
    class_of[c] = firsts.size();
    for (std::size_t k = 0; k < firsts.size() && c + 1 < width; ++k) {
      const std::size_t other = firsts[k];
      if (sums[other] != sums[c]) continue;
      bool equal = true;
      for (std::size_t row = 0; row < rows && equal; ++row) equal = step(row, other) == step(row, c);
      if (equal) {
        class_of[c] = k;
        break;
      }
    }
    if (class_of[c] == firsts.size()) firsts.push_back(c);
  }

  ColumnClasses merged;
  merged.classes.count = class_of.back() + 1;
  for (std::size_t code = 0; code < 256; ++code)
    merged.classes.of_byte[code] = static_cast<std::uint8_t>(class_of[column_of(code)]);
  merged.from.resize(merged.classes.count);
  for (std::size_t c = class_of.size(); c-- > 0;) merged.from[class_of[c]] = c;
  return merged;
}

}  // namespace tabparse
