#pragma once
// Rows written as data (note [rows as data] in engine/emit/emit_plan.h): the arrays
// that the generated code of a large plan reads for the rows past its code
// budget and the groups that rows of code leave to data, and for every row's
// step at the end of the text. engine/run/data_rows.h, which the generated code
// reads them with, lists the arrays and defines their keys and the encoding of a
// step (step_how). Besides what it says of them:
//
//   kDataFirst[row]  one more than the table's rows, so that a row no run
//                    reaches has no entries
//   kDataTo[i]       for kDenseKey, the row's cell (below)
//   kDataGo[step]    for a step to a row of code, the row's place in the loop's
//                    jump to code (a switch over places numbered from 0 is one
//                    jump through a table; over the rows' own numbers it was a
//                    tree of compares), among the rows that steps of data lead
//                    to only: clang copied p once for each case before the
//                    jump; to a row listed in full, its cell
//   kDataDense[j]    the rows listed in full, a cell per class (two bytes each
//                    where every cell fits in them). A cell below
//                    kDenseFrom is the class's step; one at or above it is a
//                    step that consumes the code, calls nothing and leads to the
//                    row listed in full whose cells start at the cell less
//                    kDenseFrom, so that the loop over such rows reads one cell a
//                    code, as the Program reads one entry of its table; one
//                    at or above rows_from (past every cell, and past the one
//                    after the last row, which the loop takes for a move to
//                    the row listed next) is the same for
//                    the row not listed in full cell - rows_from, so that the
//                    loop enters the other loop without reading the step
//   kDenseRow[k]     the rows listed in full, in the order of their cells
//   kDataFollow[row] of a row neither code nor listed in full, the class whose
//                    step consumes the code, calls nothing and leads to row + 1,
//                    another such row; the classes' count where there is none.
//                    The loop tests it before it searches the row's entries: the
//                    next row is then known without a read, and the processor
//                    runs on while the test waits (a trie's words past their
//                    first letters are such chains of rows)
//
// A row not listed in full lists the classes where it differs from its base (or
// from its most common step), so the arrays grow with the rows, not with rows
// times classes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/emit/emit_plan.h"
#include "engine/run/data_rows.h"

namespace tabparse::detail::emit_data {

struct DataRows {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> key;
  std::vector<std::uint32_t> to;
  std::vector<std::uint32_t> go;
  std::vector<std::uint32_t> dense;
  std::vector<std::uint32_t> dense_rows;
  std::vector<std::uint32_t> follow;  // of each row; empty when no row has one
  std::uint32_t dense_from = 0;                  // the steps' count
  std::uint32_t rows_from = 0;                   // dense_from + the cells' count + a row's
  std::map<std::size_t, std::uint32_t> cell_of;  // of each row listed in full
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> how;
  std::vector<std::size_t> code_rows;  // the rows of code that steps lead to, by their place in go
  std::vector<std::uint32_t> end_row;
  std::vector<std::uint32_t> end_to;
  std::vector<std::vector<const CalleeBase*>> chains;  // by number; chains[0] is empty
  bool has_rows = false;                               // some text row has entries
};

// The arrays of a large plan of a table of `rows` rows.
DataRows data_rows(const emit_plan::Plan& plan, std::size_t rows);

// The arrays as static constexpr members of the generated struct, indented for
// it; kDataFirst, kDataKey and kDataTo only when some row is data, kDataDense
// and kDenseRow only when some row is listed in full, kDataFollow only when some
// row has a class that follows, kEndRow only when some row below the last that
// is entered at the end of the text is not.
std::string write_arrays(const DataRows& data);

}  // namespace tabparse::detail::emit_data
