// Test order: the order in which each row tests its groups, and its stay loop
// (note [generated rows] in engine/emit.h).

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/emit/plan_passes.h"
#include "engine/run/layout.h"

namespace tabparse::detail::emit_plan {

// The order of a row's tests (note [generated rows]): the groups most often taken
// first, those of fewer ranges first among equals and among the rarely taken; the
// last group is tested by no test. Of the groups that consume and stay in the
// row, layout::stay_choice picks the row's stay loop.
void order_tests(std::size_t row, RowPlan& plan) {
  // Groups taken less than once in a thousand entries count as never taken, so
  // that the last, untested group is a wide one such as a failure's.
  std::uint64_t entries = 0;
  for (const Group& g : plan.groups) entries += plan.taken_of(g);
  auto taken = [&](const Group& g) { return plan.taken_of(g) * 1000 < entries ? 0 : -static_cast<std::int64_t>(plan.taken_of(g)); };
  auto before = [&](int a, int b) {
    const Group& x = plan.groups[static_cast<std::size_t>(a)];
    const Group& y = plan.groups[static_cast<std::size_t>(b)];
    return std::make_tuple(taken(x), x.range_count, x.first_code) <
           std::make_tuple(taken(y), y.range_count, y.first_code);
  };
  std::vector<layout::StayWay> ways;
  std::vector<int> way_group;
  for (std::size_t g = 0; g < plan.groups.size(); ++g) {
    const Group& x = plan.groups[g];
    if (x.step->then != Then::Advance || x.step->next != row) continue;
    ways.push_back(layout::StayWay{plan.taken_of(x), x.codes});
    way_group.push_back(static_cast<int>(g));
  }
  const std::size_t stay = layout::stay_choice(ways);
  if (stay < ways.size()) plan.stay = way_group[stay];
  plan.order.reserve(plan.groups.size());  // exactly: a large plan keeps an order for every row
  for (std::size_t g = 0; g < plan.groups.size(); ++g) plan.order.push_back(static_cast<int>(g));
  std::sort(plan.order.begin(), plan.order.end(), before);
  plan.coded = plan.order.size();
}

}  // namespace tabparse::detail::emit_plan
