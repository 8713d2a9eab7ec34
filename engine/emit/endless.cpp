// The emitter's check of endless runs (note [endless runs] in engine/emit.h): a
// step cut short with no calls is a cycle of steps that consume nothing and call
// nothing (engine/run/fusion.h cuts a chain only when it cycles or is full of
// calls); at the end of the text, where every row has one step, a cycle of rows
// whose steps call nothing.

#include <algorithm>

#include "engine/emit/plan_passes.h"
#include "engine/run/chain.h"
#include "engine/run/endless.h"

namespace tabparse::detail::emit_plan {

void check_stays(std::size_t row, const Group& g) {
  if (g.step->then == Then::Hold && g.step->calls.empty()) throw endless_run(row, g.first_code, Endless::Silent);
}

void check_end_cycles(const Plan& plan, std::size_t rows) {
  ChainWalk walk(rows);
  for (const auto& [first, unused] : plan.end_rows) {
    const ChainWalk::Walked walked = walk.walk(first, [&](std::size_t row) -> std::optional<std::size_t> {
      const FusedStep& step = plan.end_rows.at(row);
      if (!goes_on(step.then)) return std::nullopt;
      return step.next;
    });
    if (walked.end != ChainWalk::End::Cycles) continue;
    const auto cycle = std::find(walk.path().begin(), walk.path().end(), walked.node);
    if (std::all_of(cycle, walk.path().end(), [&](std::size_t r) { return plan.end_rows.at(r).calls.empty(); }))
      throw endless_run(walked.node, kEndOfInput, Endless::SilentAtEnd);
  }
}

}  // namespace tabparse::detail::emit_plan
