// Wide stays: with a profile, the stay loops that skip their runs 16 bytes at a
// time (note [wide stays] in engine/emit/emit_plan.h).

#include <cstdint>

#include "engine/emit/plan_passes.h"

namespace tabparse::detail::emit_plan {

namespace {

// note [wide stays] in emit_plan.h: the most ranges a wide stay loop tests, and
// the fewest bytes its runs average in the profile.
constexpr std::size_t kWideRanges = 4;
constexpr std::uint64_t kWideRun = 16;

bool stays_wide(const RowPlan& p) {
  if (p.stay < 0) return false;
  const Group& stay = p.groups[static_cast<std::size_t>(p.stay)];
  if (!stay.step->calls.empty() || stay.codes == 256 || stay.range_count > kWideRanges) return false;
  // Each run ends in one of the row's other steps.
  std::uint64_t runs = 0;
  for (const Group& g : p.groups) runs += p.taken_of(g);
  runs -= p.taken_of(stay);
  return p.taken_of(stay) > 0 && p.taken_of(stay) >= kWideRun * runs;
}

}  // namespace

void mark_wide_stays(Plan& plan) {
  for (auto& [row, row_plan] : plan.text_rows) row_plan.wide = stays_wide(row_plan);
}

}  // namespace tabparse::detail::emit_plan
