// The plan as text (emit_plan::print), for reading and for the golden tests.

#include <algorithm>
#include <map>
#include <string>

#include "engine/emit/emit_plan.h"
#include "engine/emit/plan_passes.h"
#include "engine/text/code_ranges.h"
#include "engine/text/step_text.h"

namespace tabparse::detail::emit_plan {

namespace {

// Where a step leads; a run in pieces that ends at an exit stops past the symbol
// when it consumed it.
std::string where(const FusedStep& step) {
  const std::string then = show_then(step.then, "state " + std::to_string(step.next));
  return goes_on(step.then) || !step.consumes ? then : then + ", consumed";
}

// Numbers appear in call order, as " calls c3 c7,"; a step without calls adds nothing. A callee
// absent from `number` makes at() throw std::out_of_range.
std::string calls(const FusedStep& step, const std::map<const CalleeBase*, std::size_t>& number) {
  std::string out;
  for (const CalleeBase* callee : step.calls) out += " c" + std::to_string(number.at(callee));
  return out.empty() ? "" : " calls" + out + ",";
}

}  // namespace

std::string print(const Plan& plan, const std::map<const CalleeBase*, std::size_t>& number) {
  const auto ranges = class_ranges(plan.classes);
  auto row_text = [&](std::size_t row) {
    // A copy, since the plan is const and rows of data have no `codes` until fill_ranges makes
    // them here.
    RowPlan p = plan.text_rows.at(row);
    fill_ranges(p, ranges);
    std::string out = "state " + std::to_string(row);
    if (p.data && p.base != kNoBase) out += ", else as state " + std::to_string(p.base);
    if (p.dense) out += ", listed in full";
    if (p.wide) out += ", staying 16 bytes at a time";
    out += ":\n";
    for (std::size_t i = 0; i < p.order.size(); ++i) {
      const auto g = static_cast<std::size_t>(p.order[i]);
      // Has to stay a reference into `p.groups`: codes_of and taken_of find the index from the
      // group's address.
      const Group& group = p.groups[g];
      // A group with no class that differs from the base is left out, as the "else as state" in
      // the heading already covers it.
      if (p.data && p.base != kNoBase &&
          std::none_of(p.codes_of(group).classes.begin(), p.codes_of(group).classes.end(), [&](std::size_t c) { return p.differs[c]; }))
        continue;
      // The first match wins, so the stay group is never shown as data or else. With four groups
      // and no stay, `coded` 4 gives test, test, test, else, while `coded` 2 gives test, test,
      // data, data: "else" appears only when the last group is coded too.
      const char* how = p.order[i] == p.stay ? "stay"
                        : i >= p.coded       ? "data"
                        : i + 1 == p.order.size() ? "else"
                                                  : "test";
      out += std::string("  ") + how + " " + comment_ranges(p.codes_of(group).ranges, p.codes_of(group).ranges.size()) + ":" +
             calls(*group.step, number) + " then " + where(*group.step);
      if (plan.profiled) out += " (taken " + std::to_string(p.taken_of(group)) + ")";
      out += "\n";
    }
    return out;
  };
  std::string out = std::to_string(plan.classes.count) + " classes; rows in the order written:\n";
  for (std::size_t row : plan.row_order) out += row_text(row);
  // Gathered first so that the heading is printed only if there are such rows; they come in
  // ascending row number, unlike the rows of code above, which follow `row_order`.
  std::string data;
  for (const auto& [row, p] : plan.text_rows)
    if (p.data) data += row_text(row);
  if (!data.empty()) out += "rows written as data:\n" + data;
  out += "at the end of the text:\n";
  for (const auto& [row, step] : plan.end_rows)
    out += "state " + std::to_string(row) + ":" + calls(step, number) + " then " + where(step) + "\n";
  return out;
}

}  // namespace tabparse::detail::emit_plan
