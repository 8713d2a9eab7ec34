// Bases: in a large plan, the earlier row that a row of data goes on to for the
// classes where their steps are equal (engine/run/similar_rows.h).

#include <cstdint>
#include <map>
#include <vector>

#include "engine/emit/plan_passes.h"
#include "engine/run/similar_rows.h"

namespace tabparse::detail::emit_plan {

namespace {

// In a large plan, a row's data goes on to that of at most this many other rows
// before one that lists every class of its own.
constexpr std::size_t kBaseDepth = 4;

}  // namespace

// Gives the rows of a large plan their bases (RowPlan::base), whose data they go
// on to, each reached through at most kBaseDepth others. Code never goes on to a
// base: a base's tests after a row's own made the hot paths longer by a test and
// a jump per base.
void find_bases(Plan& plan) {
  const std::size_t width = plan.classes.end_class();
  std::vector<std::size_t> rows;
  std::vector<std::uint32_t> ids;
  std::vector<bool> data;
  std::map<const FusedStep*, std::uint32_t> id_of;  // the plan keeps each distinct step once
  for (const auto& [row, p] : plan.text_rows) {
    rows.push_back(row);
    // A row of one group reads no code: there is nothing to go on to; one that
    // lists few classes gains nothing by a base (kFewEntries in emit_plan.h).
    // A row listed in full is read by a loop of its own, which goes to no base.
    data.push_back(p.groups.size() > 1 && !p.dense && !lists_few(p));
    std::vector<std::uint32_t> group_ids;
    for (const Group& g : p.groups) {
      group_ids.push_back(id_of.try_emplace(g.step, static_cast<std::uint32_t>(id_of.size())).first->second);
    }
    for (std::size_t c = 0; c < width; ++c) ids.push_back(group_ids[static_cast<std::size_t>(p.group_of[c])]);
  }
  const std::vector<std::size_t> base = similar_rows(ids, width, kBaseDepth, data);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t base_i = base[i];
    if (base_i == kNoBase) continue;
    RowPlan& p = plan.text_rows.at(rows[i]);
    p.base = rows[base_i];
    p.differs.assign(width, false);
    for (std::size_t c = 0; c < width; ++c) p.differs[c] = ids[i * width + c] != ids[base_i * width + c];
  }
}

}  // namespace tabparse::detail::emit_plan
