// Reach: every row that a run can enter, with text ahead from row 0 and at the
// end of the text from each of those, each grouped as it is met.

#include <memory>
#include <vector>

#include "engine/emit/plan_passes.h"

namespace tabparse::detail::emit_plan {

Plan reach_rows(const CompactTable& table) {
  Plan plan;
  plan.classes = table.classes();
  auto steps = std::make_shared<Steps>();
  plan.steps = steps;
  RowScratch row_scratch;
  row_scratch.pool = steps.get();
  FusedStep scratch;
  std::vector<std::size_t> text_queue{0};
  std::vector<std::size_t> end_queue;
  auto enter_text = [&](std::size_t row) {
    if (!plan.text_rows.contains(row)) {
      plan.text_rows.emplace(row, RowPlan{});
      text_queue.push_back(row);
    }
  };
  auto enter_end = [&](std::size_t row) {
    if (!plan.end_rows.contains(row)) {
      plan.end_rows.emplace(row, fused_at(table, row, plan.classes.end_class(), scratch));
      end_queue.push_back(row);
    }
  };
  plan.text_rows.emplace(0, RowPlan{});
  while (!text_queue.empty()) {
    const std::size_t row = text_queue.back();
    text_queue.pop_back();
    RowPlan& row_plan = plan.text_rows[row] = group_row(table, row, row_scratch);
    for (const Group& g : row_plan.groups) {
      check_stays(row, g);
      if (goes_on(g.step->then)) enter_text(g.step->next);
    }
    enter_end(row);
  }
  while (!end_queue.empty()) {
    const std::size_t row = end_queue.back();
    end_queue.pop_back();
    const FusedStep& step = plan.end_rows[row];
    if (goes_on(step.then)) enter_end(step.next);
  }
  return plan;
}

}  // namespace tabparse::detail::emit_plan
