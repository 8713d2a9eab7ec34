// Rows as data: in a large plan, which rows are written as code and which as
// data, which rows of data are listed in full, and which groups a row of code
// leaves to its data (note [rows as data] and note [code or table] in
// engine/emit/emit_plan.h).

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/emit/plan_passes.h"

namespace tabparse::detail::emit_plan {

namespace {

// Without a profile, a large plan's row of code tests this many of its groups and
// leaves the others to its data.
constexpr std::size_t kFewestTests = 4;

// In a large plan, the most steps that the rows of data listed in full hold
// together (note [rows as data] in emit_plan.h).
constexpr std::size_t kDenseSteps = std::size_t{1} << 18;

// Whether a row that a profile takes `taken` times runs faster as code than as
// a row of data listed in full (note [code or table] in emit_plan.h): its usual
// group, or Foresight's guess, is right at least three steps in four, or its
// steps call handlers in at least one in four.
bool pays_as_code(const RowPlan& p, std::uint64_t taken, std::uint64_t foreseen) {
  std::uint64_t usual = foreseen;
  std::uint64_t calling = 0;
  for (const Group& g : p.groups) {
    usual = std::max(usual, p.taken_of(g));
    if (!g.step->calls.empty()) calling += p.taken_of(g);
  }
  return usual * 4 >= taken * 3 || calling * 4 >= taken;
}

}  // namespace

// note [rows as data] in emit_plan.h: marks every text row past the `budget`
// hottest as data, and lists the hottest rows of data in full. With a profile,
// the rows it never takes are data whatever the budget, and so are those that
// run faster as data (pays_as_code); without one, rows are ranked by the fewest
// steps from row 0.
void choose_data_rows(Plan& plan, std::size_t budget) {
  std::map<std::size_t, std::size_t> distance{{0, 0}};
  std::vector<std::size_t> queue{0};
  for (std::size_t at = 0; at < queue.size(); ++at) {
    for (const Group& g : plan.text_rows.at(queue[at]).groups)
      if (goes_on(g.step->then) && distance.try_emplace(g.step->next, distance[queue[at]] + 1).second)
        queue.push_back(g.step->next);
  }
  struct Rank {
    std::uint64_t taken;
    std::size_t distance;
    std::size_t row;
  };
  std::vector<Rank> ranks;
  for (auto& [row, p] : plan.text_rows) {
    std::uint64_t taken = 0;
    for (const Group& g : p.groups) taken += p.taken_of(g);
    p.data = true;
    if (!plan.profiled || taken > 0) ranks.push_back(Rank{taken, distance.at(row), row});
  }
  std::sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) {
    return std::tie(b.taken, a.distance, a.row) < std::tie(a.taken, b.distance, b.row);
  });
  const std::size_t width = plan.classes.end_class();
  std::size_t code = 0;
  std::size_t dense = 0;
  for (const Rank& rank : ranks) {
    RowPlan& p = plan.text_rows.at(rank.row);
    if (code < budget && (!plan.profiled || pays_as_code(p, rank.taken, plan.foreseen[rank.row]))) {
      p.data = false;
      ++code;
    } else if (rank.taken > 0 && !lists_few(p) && dense + width <= kDenseSteps) {
      // A row of one group has one entry either way, and one of few classes
      // outside it is as fast in its entries (kFewEntries).
      p.dense = true;
      dense += width;
    }
  }
  // note [rows as data]: the groups a row of code tests.
  for (auto& [row, p] : plan.text_rows) {
    if (p.data) {
      p.coded = 0;
      p.stay = -1;
      continue;
    }
    std::size_t coded = 0;
    if (plan.profiled) {
      while (coded < p.order.size() && p.taken_of(p.groups[static_cast<std::size_t>(p.order[coded])]) > 0) ++coded;
    } else {
      coded = std::min(p.order.size(), kFewestTests);
    }
    // A stay loop is code or nothing; a row that ends in the one group left over
    // tests it as its else.
    if (coded + 1 == p.order.size()) ++coded;
    p.coded = coded;
    if (p.stay >= 0 && std::find(p.order.begin(), p.order.begin() + static_cast<std::ptrdiff_t>(coded), p.stay) ==
                           p.order.begin() + static_cast<std::ptrdiff_t>(coded))
      p.stay = -1;
  }
}

}  // namespace tabparse::detail::emit_plan
