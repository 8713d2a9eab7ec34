#pragma once
// Similar rows: a table's rows written as another row and the classes where they
// differ. A row of a keyword set joined by alt leads on a different way for
// nearly every letter, and the rows of one position in the words differ from
// each other in a letter or two; written whole, such rows made the emitter's
// header and its fingerprint grow with the rows times the classes. Written as
// differences they grow with the rows.
//
// Rows are given as ids, one per class (equal ids: equal steps); a row's base is
// an earlier row, so a reader that goes row by row has the base already, and
// bases never form a cycle.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabparse::detail {

inline constexpr std::size_t kNoBase = static_cast<std::size_t>(-1);

// base[row] for each of the rows of `ids` (`width` ids a row, row by row): an
// earlier row that differs from it in at most half its classes, found among the
// rows that share a sampled step with it, or kNoBase. A row follows at most
// `depth` bases before one that has none; rows for which `eligible` is false
// neither have nor are a base.
std::vector<std::size_t> similar_rows(const std::vector<std::uint32_t>& ids, std::size_t width, std::size_t depth,
                                      const std::vector<bool>& eligible);

}  // namespace tabparse::detail
