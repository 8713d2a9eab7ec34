#pragma once
// Merging columns: after collapse, columns that began apart (a range's end cut a
// class) often hold the same steps in every row; they become one class, so that
// every later form of the table is that much narrower.

#include "engine/compact.h"

namespace tabparse::detail {

// `table` with equal columns made one class; kEndOfInput's stays apart.
CompactTable merge_columns(const CompactTable& table);

}  // namespace tabparse::detail
