#pragma once
// The writer: the generated header of a plan (engine/emit/emit_plan.h), part by
// part, in the order emit_parser (engine/emit/emit.cpp) writes them:
//
//   preamble         what it was made from, its includes, the struct's name   write_struct.cpp
//   check_names      the struct's and namespace's names are C++ identifiers    names.cpp
//   print_members    the fingerprint that bind_generated checks, kClassOf and   write_struct.cpp
//                    a large plan's arrays (engine/emit/emit_data.h)
//   entry_points     run, feed and finish, each one call of run_bytes          write_struct.cpp
//   run_head         run_bytes up to its first row                             write_struct.cpp
//   entries          where a run starts: row 0, or the row a piece stands in   write_struct.cpp
//   text_row         a row's code over the text                                write_rows.cpp
//   end_row          in a small plan, a row's code at the end of the text      write_rows.cpp
//   data_loop        a large plan's loops over its rows of data                write_data.cpp
//   exits            the labels of the exits                                   write_struct.cpp
//   data_calls       a large plan's calls of each chain of data                write_data.cpp
//
// Every part is written with one Writer (engine/emit/writer.h), which notes the
// labels that the parts jump to; a label is written only when something does, so
// the rows and the loops are written before the entries and exits, which read it.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/emit.h"
#include "engine/emit/writer.h"

namespace tabparse::detail::emit_code {

// Raises InvalidArgument for a name of the struct or of its namespace that the
// header cannot hold.
void check_names(const EmitOptions& options);

std::string preamble(const CompactTable& table, const emit_plan::Plan& plan, const EmitOptions& options);
std::string print_members(const TableFingerprint& print, std::span<const void* const> direct, const Writer& w);
// `slots`: the table's capture slots, 0 for none (note [generated captures] in
// engine/generated.h).
std::string entry_points(std::size_t slots, bool large);
std::string run_head(bool large, bool restrict_text, const std::string& self, std::size_t slots);
std::string entries(Writer& w);
std::string exits(const Writer& w);
// The struct's end, and the namespace's.
std::string closing(const EmitOptions& options);

Block text_row(std::size_t row, const emit_plan::RowPlan& plan, Writer& w);
Block end_row(std::size_t row, const FusedStep& step, Writer& w);
// `self` names the generated struct, which the loops' templates read.
std::string data_loop(Writer& w, const std::string& self);
std::string data_calls(const Writer& w);

// The blocks, with the labels that something jumps to.
std::string blocks(std::vector<Block> blocks, const Writer& w);

}  // namespace tabparse::detail::emit_code
