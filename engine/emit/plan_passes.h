#pragma once
// The passes of the emitter's plan (engine/emit/emit_plan.h), in the order
// plan_table (engine/emit/emit_plan.cpp) runs them:
//
//   reach_rows        every row a run enters, grouped as it is met     reach.cpp, grouping.cpp
//   check_stays       no cycle of steps that call nothing (as met)     endless.cpp
//   check_end_cycles  nor one at the end of the text                   endless.cpp
//   count_profile     the groups a run over the profile takes, and in  profile.cpp
//                     a large plan the steps the bytes before foretold
//   order_tests       each row's order of tests and its stay loop      test_order.cpp
//   choose_data_rows  a large plan's rows of code and of data          rows_as_data.cpp
//   find_bases        the bases of a large plan's rows of data         bases.cpp
//   mark_wide_stays   with a profile, the stay loops read 16 at a time wide_stays.cpp
//   order_rows        the rows of code in the order written            row_order.cpp
//   fill_ranges       the classes and ranges of the rows of code       grouping.cpp
//
// Each pass takes the plan as the passes before it left it. print (print.cpp)
// writes the plan as text.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/compact.h"
#include "engine/emit/emit_plan.h"
#include "engine/text/code_ranges.h"

namespace tabparse::detail::emit_plan {

// What group_row reuses from row to row, so that a plan of hundreds of thousands
// of rows allocates little more than the groups it keeps.
struct RowScratch {
  Steps* pool = nullptr;             // where the groups' steps are kept
  std::vector<FusedStep> steps;      // of each class
  std::vector<std::size_t> leaders;  // of each group, its first class
};

// The fused step at (row, class c), with `next` cleared where it means nothing,
// so that equal steps compare equal.
FusedStep fused_at(const CompactTable& table, std::size_t row, std::size_t c, FusedStep& scratch);
// The row's groups, each with its class and range counts and first code.
RowPlan group_row(const CompactTable& table, std::size_t row, RowScratch& scratch);
// Fills each group's classes and ranges, from the ranges of each class.
void fill_ranges(RowPlan& plan, const std::vector<std::vector<CodeRange>>& of_class);

// The plan's classes, text rows (grouped) and end rows: every row that a run can
// enter from row 0, with text ahead or at the end of the text.
Plan reach_rows(const CompactTable& table);
// Raise MalformedGrammar (note [endless runs] in engine/emit.h) for a group of
// `row` cut short without calls, and for a cycle of the end rows (of a table of
// `rows` rows) that calls nothing.
void check_stays(std::size_t row, const Group& g);
void check_end_cycles(const Plan& plan, std::size_t rows);

// Counts Group::taken over `profile` and, in a large plan, Plan::foreseen.
void count_profile(Plan& plan, std::string_view profile, std::size_t rows);
void order_tests(std::size_t row, RowPlan& plan);
// In a large plan: RowPlan::data, dense and coded, within `budget` rows of code.
void choose_data_rows(Plan& plan, std::size_t budget);
// In a large plan: RowPlan::base and differs.
void find_bases(Plan& plan);
void mark_wide_stays(Plan& plan);
std::vector<std::size_t> order_rows(const Plan& plan, std::size_t rows);

}  // namespace tabparse::detail::emit_plan
