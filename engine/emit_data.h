#pragma once
// Rows written as data (note [rows as data] in engine/emit_plan.h): the arrays
// that the generated code of a large plan reads for the rows past its code
// budget and the groups that rows of code leave to data, and for every row's
// step at the end of the text.
//
//   kDataFirst[row]  where the row's entries start; one more than the table's
//                    rows, so that a row no run reaches has none
//   kDataKey[i]      the class of the entry, or kAnyClass for the row's last
//   kDataTo[i]       the entry's step; for a last entry, either the step of every
//                    class not listed or kBaseLink + the row (the base) whose
//                    entries go on
//   kDataNext[step]  where a step leads
//   kDataHow[step]   what it does: then | advance << 3 | to_code << 4 | chain << 5,
//                    where advance says that p moves past the symbol, to_code
//                    that the row it leads to is written as code, and chain
//                    numbers its list of calls (0: none)
//   kEndRow[i]       the rows a run enters at the end of the text, ascending,
//   kEndTo[i]        and the step each takes there
//
// A data row lists the classes where it differs from its base (or from its most
// common step), so the arrays grow with the rows, not with rows times classes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/emit_plan.h"

namespace tabparse::emit_data {

inline constexpr std::uint32_t kAnyClass = 0xFFFF;
inline constexpr std::uint32_t kBaseLink = 0x80000000;

struct DataRows {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> key;
  std::vector<std::uint32_t> to;
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> how;
  std::vector<std::uint32_t> end_row;
  std::vector<std::uint32_t> end_to;
  std::vector<std::vector<const CalleeBase*>> chains;  // by number; chains[0] is empty
  bool has_rows = false;                               // some text row has entries
};

// The arrays of a large plan of a table of `rows` rows.
DataRows data_rows(const emit_plan::Plan& plan, std::size_t rows);

// The arrays as static constexpr members of the generated struct, indented for
// it; kDataFirst, kDataKey and kDataTo only when some row is data.
std::string write_arrays(const DataRows& data);

}  // namespace tabparse::emit_data
