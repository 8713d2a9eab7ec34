// Rows as data: in a large plan, which rows are written as code and which as
// data, which rows of data are listed in full, and which groups a row of code
// leaves to its data (note [rows as data] and note [code or table] in
// engine/emit/emit_plan.h).

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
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
// Of those, the most steps within which rows of few classes that branch
// (`branches`) are listed in full too: past about the size of the second-level
// cache, their cells cost more misses than the searches did (a trie of 10,000
// words ran 1-5% slower with every such row in full; one of 1,000 words, whose
// rows in full then take 9,436 steps, 5-9% faster).
constexpr std::size_t kBranchingSteps = std::size_t{1} << 14;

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

// note [entered from code]
// A step from a row of data to a row of code is the data loop's jump through a
// table of the rows of code, which the processor seldom foresees when many rows
// are entered so, and where clang copied p into each row's register before the
// jump. A trie's words past their first letters are foreseen, yet each word
// entered its rows of code from data: with every such row as data, a trie of
// 10,000 words ran about 1.15 times as fast under g++ and 1.3 under clang. So
// with a profile a row stays code only where at least half the profile's steps
// into it from other rows come from rows of code, or it is row 0: of the rows
// chosen as code by their profile, those entered mostly from data are made data
// until none is left. That pays only where it saves such steps: a keyword
// entered from data and leaving for a row of code made data only moved the
// step to its end, and read its letters as data. So unless it halves the
// profile's steps from data to code, the rows stay code.
bool entered_from_code(const Plan& plan, std::size_t row,
                       const std::vector<std::pair<std::size_t, std::uint64_t>>& entries) {
  if (row == 0) return true;
  std::uint64_t all = 0;
  std::uint64_t from_code = 0;
  for (const auto& [from, count] : entries) {
    all += count;
    if (!plan.text_rows.at(from).data) from_code += count;
  }
  return from_code * 2 >= all;
}

// The profile's steps from a row of data to a row of code, over the steps into
// each row of code from others (`into`).
std::uint64_t steps_into_code(const Plan& plan,
                              const std::map<std::size_t, std::vector<std::pair<std::size_t, std::uint64_t>>>& into) {
  std::uint64_t steps = 0;
  for (const auto& [row, entries] : into) {
    if (plan.text_rows.at(row).data) continue;
    for (const auto& [from, count] : entries)
      if (plan.text_rows.at(from).data) steps += count;
  }
  return steps;
}

// Whether the groups that the profile takes outside the row's widest group hold
// two classes or more: a row that lists few classes searches them in turn, and where the text
// goes now one way and now the other, the processor misses the guess of where
// the search ends, while the row's cell listed in full is one read (a trie's
// rows where its words part, and a word's end that begins a longer word).
bool branches(const RowPlan& p) {
  if (p.groups.empty()) return false;
  const std::size_t widest = widest_group(p);
  std::size_t taken = 0;
  for (std::size_t g = 0; g < p.groups.size(); ++g)
    if (g != widest && p.taken_of(p.groups[g]) > 0) taken += p.groups[g].class_count;
  return taken >= 2;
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
    }
  }
  // note [entered from code]: until none is left, the rows of code entered mostly
  // from data become data, where that saves at least half the steps from data
  // to code.
  if (plan.profiled) {
    // Of each row of code, the profile's steps into it from other rows: (row, count).
    std::map<std::size_t, std::vector<std::pair<std::size_t, std::uint64_t>>> into;
    for (const auto& [row, p] : plan.text_rows)
      for (const Group& g : p.groups)
        if (goes_on(g.step->then) && g.step->next != row && p.taken_of(g) > 0 && !plan.text_rows.at(g.step->next).data)
          into[g.step->next].emplace_back(row, p.taken_of(g));
    const std::uint64_t before = steps_into_code(plan, into);
    std::vector<std::size_t> dropped;
    for (bool more = true; more;) {
      more = false;
      for (const Rank& rank : ranks) {
        RowPlan& p = plan.text_rows.at(rank.row);
        if (p.data || entered_from_code(plan, rank.row, into[rank.row])) continue;
        p.data = more = true;
        dropped.push_back(rank.row);
      }
    }
    if (steps_into_code(plan, into) * 2 > before)
      for (std::size_t row : dropped) plan.text_rows.at(row).data = false;
  }
  for (const Rank& rank : ranks) {
    RowPlan& p = plan.text_rows.at(rank.row);
    if (p.data && rank.taken > 0 && (!lists_few(p) || (branches(p) && dense + width <= kBranchingSteps)) &&
        dense + width <= kDenseSteps) {
      // A row of one group has one entry either way, and one of few classes
      // outside it is as fast in its entries (kFewEntries), unless the text
      // takes it more ways than one (kBranchingSteps).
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
