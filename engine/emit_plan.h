#pragma once
// The emitter's plan of a table (engine/emit.h): which rows a run can reach, with
// text ahead or at the end of the text; each reachable row's groups of codes whose
// fused steps are equal (engine/fusion.h), how often a run over a profile text
// takes each, and the order in which the row tests them. The writer in emit.cpp
// turns the plan into code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fusion.h"
#include "engine/outcome.h"
#include "engine/tables.h"

namespace tabparse::emit_plan {

// Codes of one row whose fused steps are equal.
struct Group {
  FusedStep step;
  std::vector<std::pair<int, int>> ranges;  // ascending
  std::size_t codes = 0;
  std::uint64_t taken = 0;  // by the profile's run
};

struct RowPlan {
  std::vector<Group> groups;
  std::array<int, 256> group_of{};
  int stay = -1;            // the group written as the row's stay loop; -1: none
  std::vector<int> order;  // every group, in the order they are tested
};

struct Plan {
  std::map<std::size_t, RowPlan> text_rows;   // rows entered with text ahead
  std::map<std::size_t, FusedStep> end_rows;  // rows entered at the end of the text: their step there
};

// The plan of a table with rows: every row a run reaches, its groups counted on
// `profile` and ordered for testing. Raises MalformedGrammar for a reachable cycle
// of steps that call no handler (note [endless runs] in emit.h) and for a step
// that calls an empty handler.
Plan plan_table(const TransitionTable& table, std::string_view profile);

// The order in which rows are written: each row followed by the row its most
// taken group leads to, while that one is not written yet; row 0 first.
std::vector<std::size_t> row_order(const Plan& plan);

}  // namespace tabparse::emit_plan
