/*
 * Narrows a compact table by finding its equal columns, then rebuilding it from them.
 */
#include "engine/construct/merge_columns.h"

#include <cstddef>

namespace tabparse::detail {

CompactTable merge_columns(const CompactTable& table) {
  // Columns are compared by whole steps; the second callback gives a byte's present class.
  const auto [merged, from] = equal_columns(
      table.rows(), table.width(), [&](std::size_t row, std::size_t c) { return table.at(row, c); },
      [&](std::size_t code) { return std::size_t{table.classes().of_byte[code]}; });
  return table.with_columns(merged, from);
}

}  // namespace tabparse::detail
