// Grouping: a row's classes whose fused steps are equal, as the plan's groups,
// with what ordering their tests needs; and, for the rows written as code, their
// classes and codes.

#include <cstdint>
#include <vector>

#include "engine/emit/plan_passes.h"
#include "engine/text/code_ranges.h"

namespace tabparse::detail::emit_plan {

namespace {

// Steps that reach an exit with and without consuming their symbol differ: a run
// in pieces reports where it stopped.
bool same(const FusedStep& a, const FusedStep& b) {
  return a.then == b.then && a.next == b.next && a.calls == b.calls && a.consumes == b.consumes;
}

}  // namespace

// A fused step with `next` cleared where it means nothing, so equal steps compare equal.
FusedStep fused_at(const CompactTable& table, std::size_t row, std::size_t c, FusedStep& scratch) {
  fuse_step(table, row, c, scratch);
  FusedStep step = scratch;
  if (!goes_on(step.then)) step.next = 0;
  return step;
}

RowPlan group_row(const CompactTable& table, std::size_t row, RowScratch& scratch) {
  RowPlan plan;
  const SymbolClasses& classes = table.classes();
  const std::size_t width = classes.end_class();
  scratch.steps.resize(width);
  scratch.leaders.clear();
  plan.group_of.assign(width, -1);
  for (std::size_t c = 0; c < width; ++c) {
    FusedStep& step = scratch.steps[c];
    fuse_step(table, row, c, step);
    if (!goes_on(step.then)) step.next = 0;  // as fused_at() leaves it, so equal steps compare equal
    std::size_t g = 0;
    while (g < scratch.leaders.size() && !same(scratch.steps[scratch.leaders[g]], step)) ++g;
    if (g == scratch.leaders.size()) scratch.leaders.push_back(c);
    plan.group_of[c] = static_cast<std::int16_t>(g);
  }
  plan.groups.resize(scratch.leaders.size());
  for (std::size_t g = 0; g < plan.groups.size(); ++g)
    plan.groups[g].step = &*scratch.pool->insert(scratch.steps[scratch.leaders[g]]).first;
  // What ordering the tests needs of the groups' classes and ranges, counted
  // without them: a range is a longest run of codes of one group.
  for (std::size_t c = 0; c < width; ++c) ++plan.groups[static_cast<std::size_t>(plan.group_of[c])].class_count;
  int before = -1;
  for (int code = 0; code < 256; ++code) {
    const int g = plan.group_of[classes.of_byte[static_cast<std::size_t>(code)]];
    Group& group = plan.groups[static_cast<std::size_t>(g)];
    if (group.codes == 0) group.first_code = static_cast<std::int16_t>(code);
    ++group.codes;
    if (g != before) ++group.range_count;
    before = g;
  }
  return plan;
}

void fill_ranges(RowPlan& plan, const std::vector<std::vector<CodeRange>>& of_class) {
  plan.codes.assign(plan.groups.size(), GroupCodes{});
  for (std::size_t c = 0; c < plan.group_of.size(); ++c)
    plan.codes[static_cast<std::size_t>(plan.group_of[c])].classes.push_back(c);
  for (GroupCodes& g : plan.codes) {
    std::vector<CodeRange> ranges;
    for (std::size_t c : g.classes) ranges.insert(ranges.end(), of_class[c].begin(), of_class[c].end());
    g.ranges = joined(std::move(ranges));
  }
}

}  // namespace tabparse::detail::emit_plan
