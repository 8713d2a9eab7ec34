// Row order: the rows written as code, placed so that a row's usual successor
// follows it (engine/run/layout.h, shared with the Program).

#include <cstdint>
#include <vector>

#include "engine/emit/plan_passes.h"
#include "engine/run/layout.h"

namespace tabparse::detail::emit_plan {

namespace {

// The weight of a group for the layout decisions: the profile's count first, its
// codes among equals and where there is no profile.
std::uint64_t weight(const RowPlan& p, const Group& g) { return p.taken_of(g) * 512 + g.codes; }

}  // namespace

// The rows written as code in the order written: runs of usual successors
// (layout::placement), weighted by the profile's counts.
std::vector<std::size_t> order_rows(const Plan& plan, std::size_t rows) {
  std::vector<std::size_t> usual(rows, rows);
  std::vector<bool> unreached(rows, true);
  std::vector<std::uint64_t> votes(rows, 0);
  std::vector<layout::Lead> leads;
  std::size_t written = 0;
  for (const auto& [row, p] : plan.text_rows) {
    if (p.data) continue;
    ++written;
    unreached[row] = false;
    leads.clear();
    for (const Group& g : p.groups)
      if (g.step->then == Then::Advance) leads.push_back(layout::Lead{g.step->next, weight(p, g)});
    usual[row] = layout::usual_successor(row, leads, votes, rows);
  }
  const std::vector<std::size_t> place = layout::placement(usual, unreached);
  std::vector<std::size_t> order(written);
  for (const auto& [row, p] : plan.text_rows)
    if (!p.data) order[place[row]] = row;
  return order;
}

}  // namespace tabparse::detail::emit_plan
