#pragma once
// The steps that consume nothing, followed: from a row of a table, at one class
// of symbols, the rows a run passes through until a step consumes or leaves the
// table (an exit, a target outside it), and whether they come round to a row they
// passed, where a run would go on for ever.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/compact.h"

namespace tabparse {

struct StayChain {
  static constexpr std::size_t kNoCycle = static_cast<std::size_t>(-1);

  std::vector<std::size_t> rows;     // in the order passed, each once, the first row first
  std::size_t cycle_at = kNoCycle;   // the index in `rows` of the row the chain comes back to

  bool loops() const noexcept { return cycle_at != kNoCycle; }
  // The rows of the cycle, in the order the run goes round it.
  std::vector<std::size_t> cycle() const {
    if (!loops()) return {};
    return std::vector<std::size_t>(rows.begin() + static_cast<std::ptrdiff_t>(cycle_at), rows.end());
  }
};

inline StayChain stay_chain(const CompactTable& table, std::size_t row, std::size_t c) {
  StayChain chain;
  std::unordered_map<std::size_t, std::size_t> passed;  // row -> its index in chain.rows
  while (row < table.rows()) {
    const auto [at, fresh] = passed.try_emplace(row, chain.rows.size());
    if (!fresh) {
      chain.cycle_at = at->second;
      break;
    }
    chain.rows.push_back(row);
    const Step step = table.at(row, c);
    if (step.consumes() || step.target < 0 || is_exit(step.target)) break;
    row = static_cast<std::size_t>(step.target);
  }
  return chain;
}

}  // namespace tabparse
