/*
 * Builds the plan by running passes over one shared Plan, each relying on what earlier ones stored
 * there. The table itself is only read. Class and code lists come last, just for the rows in
 * `row_order`.
 */
#include "engine/emit/emit_plan.h"

#include "engine/emit/plan_passes.h"
#include "engine/text/code_ranges.h"

namespace tabparse::detail::emit_plan {

std::size_t widest_group(const RowPlan& p) {
  std::size_t best = 0;
  for (std::size_t g = 1; g < p.groups.size(); ++g)
    if (p.groups[g].class_count > p.groups[best].class_count) best = g;
  return best;
}

// With 40 classes, 38 of them in the widest group, 2 lie outside and the row qualifies. The empty
// check comes first, as widest_group returns 0 even without groups.
bool lists_few(const RowPlan& p) {
  return p.groups.empty() || p.group_of.size() - p.groups[widest_group(p)].class_count <= kFewEntries;
}

// The passes in the order of engine/emit/plan_passes.h.
Plan plan_table(const CompactTable& table, std::string_view profile, std::size_t flatten_rows,
                std::size_t code_rows) {
  Plan plan = reach_rows(table);
  check_end_cycles(plan, table.rows());
  plan.profiled = !profile.empty();
  // Must be set before count_profile, which sizes and fills `foreseen` only when it holds.
  plan.large = plan.text_rows.size() > flatten_rows;
  count_profile(plan, profile, table.rows());
  for (auto& [row, row_plan] : plan.text_rows) order_tests(row, row_plan);
  if (plan.large) {
    choose_data_rows(plan, code_rows);
    find_bases(plan);
  }
  if (plan.profiled) mark_wide_stays(plan);
  plan.row_order = order_rows(plan, table.rows());
  const auto ranges = class_ranges(plan.classes);
  for (std::size_t row : plan.row_order) fill_ranges(plan.text_rows.at(row), ranges);
  return plan;
}

}  // namespace tabparse::detail::emit_plan
