/*
 * Stores a transition table as one flat vector of packed steps, a column per symbol class, and
 * converts it to and from full width. Reads and writes of single steps go through index, which
 * raises for a row or class out of range. Callees are kept as small numbers: set assigns them
 * through callee_index, and at looks them up in callee_list_. The list and its map must therefore
 * travel with the packed steps, as with_columns makes them do.
 */
#include "engine/compact.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/error.h"

namespace tabparse {

std::size_t SymbolClasses::of(int symbol) const {
  if (symbol == kEndOfInput) return end_class();
  if (symbol < 0 || symbol > 255) throw IndexOutOfBounds();
  return of_byte[static_cast<std::size_t>(symbol)];
}

// The upward scan makes the first match the lowest code. A class that no byte falls in also yields
// kEndOfInput.
int SymbolClasses::first_symbol(std::size_t c) const {
  if (c != end_class())
    for (std::size_t code = 0; code < of_byte.size(); ++code)
      if (of_byte[code] == c) return static_cast<int>(code);
  return kEndOfInput;
}

std::size_t SymbolClasses::size(std::size_t c) const {
  if (c == end_class()) return 1;
  return static_cast<std::size_t>(std::count(of_byte.begin(), of_byte.end(), c));
}

CompactTable::CompactTable(SymbolClasses classes, std::size_t rows,
                           std::vector<std::shared_ptr<const CalleeBase>> owners)
    : classes_(classes),
      steps_(rows * classes.count, Packed{kUndefinedTarget, static_cast<std::uint32_t>(Move::Stay)}),
      owners_(std::move(owners)) {}

std::size_t CompactTable::index(std::size_t row, std::size_t c) const {
  if (c >= classes_.count || row >= rows()) throw IndexOutOfBounds();
  return row * classes_.count + c;
}

// Undoes the packing of set: with two move bits, callee 5 and move 2 are stored as 5 * 4 + 2 = 22,
// and 22 & 3 gives 2, 22 >> 2 gives 5.
Step CompactTable::at(std::size_t row, std::size_t c) const {
  const Packed packed = steps_[index(row, c)];
  return Step{static_cast<Move>(packed.callee_and_move & ((1U << kMoveBits) - 1)), packed.target,
              callee_list_[packed.callee_and_move >> kMoveBits]};
}

// Number 0 is the null entry that callee_list_ starts with, so the first real callee gets 1 and a
// repeated one gets its earlier number back.
std::uint32_t CompactTable::callee_index(const CalleeBase* callee) {
  if (callee == nullptr) return 0;
  const auto [it, fresh] = callee_indices_.try_emplace(callee, static_cast<std::uint32_t>(callee_list_.size()));
  if (fresh) {
    // The size is the number about to be given; a larger one would lose its top bits when set
    // shifts it. The entry is erased before the throw so that the map names no callee the list
    // lacks.
    if (callee_list_.size() > (std::numeric_limits<std::uint32_t>::max() >> kMoveBits)) {
      callee_indices_.erase(it);
      throw std::length_error("a table calls more handlers than it can number");
    }
    callee_list_.push_back(callee);
  }
  return it->second;
}

void CompactTable::set(std::size_t row, std::size_t c, const Step& step) {
  // Checked before callee_index runs, so a bad position registers no callee.
  const std::size_t at = index(row, c);
  steps_[at] = Packed{step.target, callee_index(step.callee) << kMoveBits | static_cast<std::uint32_t>(step.move)};
}

std::size_t CompactTable::bytes() const noexcept {
  // A node of the map holds its pair and a link; its buckets are a pointer each.
  constexpr std::size_t kNode = sizeof(std::pair<const CalleeBase* const, std::uint32_t>) + sizeof(void*);
  // Part names are shared between tables, yet each table counts them in full.
  std::size_t names = 0;
  if (part_names_) {
    names = sizeof(PartNames) + part_names_->capacity() * sizeof(std::vector<RowPart>);
    for (const std::vector<RowPart>& row : *part_names_) {
      names += row.capacity() * sizeof(RowPart);
      for (const RowPart& part : row) names += part.name.capacity() + part.bytes.capacity() * sizeof(part.bytes[0]);
    }
  }
  return sizeof(*this) + steps_.capacity() * sizeof(Packed) + callee_list_.capacity() * sizeof(const CalleeBase*) +
         callee_indices_.size() * kNode + callee_indices_.bucket_count() * sizeof(void*) +
         owners_.capacity() * sizeof(std::shared_ptr<const CalleeBase>) + names;
}

CompactTable CompactTable::with_columns(const SymbolClasses& merged, const std::vector<std::size_t>& from) const {
  CompactTable result;
  result.classes_ = merged;
  result.callee_list_ = callee_list_;
  result.callee_indices_ = callee_indices_;
  result.owners_ = owners_;
  result.part_names_ = part_names_;
  const std::size_t n = rows();
  result.steps_.reserve(n * merged.count);
  // Packed steps are copied as they are, since the result has the same callee numbering. `from`
  // needs an entry for each merged class; index checks only the column it names.
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t c = 0; c < merged.count; ++c) result.steps_.push_back(steps_[index(row, from[c])]);
  return result;
}

CompactTable compact(const TransitionTable& table) {
  const std::size_t n = table.rows.size();
  // In a full row a byte's column is its code, hence the identity as column_of.
  const auto [classes, from] = equal_columns(
      n, kRowWidth, [&](std::size_t row, std::size_t c) { return table.rows[row][c]; },
      [](std::size_t code) { return code; });
  CompactTable result(classes, n, table.callees);
  for (std::size_t row = 0; row < n; ++row)
    for (std::size_t c = 0; c < classes.count; ++c) result.set(row, c, table.rows[row][from[c]]);
  return result;
}

TransitionTable expand(const CompactTable& table) {
  TransitionTable result;
  // Expanded steps hold bare callee pointers, so the result shares the owners to keep them alive.
  // Part names are not carried over.
  result.callees = table.callees();
  const std::size_t n = table.rows();
  result.rows.resize(n);
  for (std::size_t row = 0; row < n; ++row)
    for (int symbol = 0; symbol < kRowWidth; ++symbol)
      result.rows[row][static_cast<std::size_t>(symbol)] = table(row, symbol);
  return result;
}

}  // namespace tabparse
