/*
 * Works on row numbers and weights alone: a caller gathers each row's usual successor, then turns
 * the whole list into an order of rows.
 */
#include "engine/run/layout.h"

#include <tuple>

namespace tabparse::detail::layout {

std::size_t usual_successor(std::size_t row, std::span<const Lead> leads, std::vector<std::uint64_t>& votes,
                            std::size_t none) {
  std::size_t usual = none;
  std::uint64_t most = 0;
  for (const Lead& lead : leads) {
    if (lead.next == row) continue;
    // Totals only grow, so comparing at each lead suffices: with leads (3, 2), (1, 1), (1, 1), row
    // 1 reaches 2 last and wins the tie.
    const std::uint64_t votes_for_next = votes[lead.next] += lead.weight;
    if (votes_for_next > most || (votes_for_next == most && votes_for_next > 0 && lead.next < usual)) {
      most = votes_for_next;
      usual = lead.next;
    }
  }
  // Clears just the entries touched, so the cost follows the leads, not the table's rows.
  for (const Lead& lead : leads) votes[lead.next] = 0;
  return usual;
}

std::vector<std::size_t> placement(std::span<const std::size_t> usual, const std::vector<bool>& skip) {
  const std::size_t count = usual.size();
  std::vector<std::size_t> place(count, count);  // count: not placed yet
  std::size_t placed = 0;
  // A successor equal to count, meaning none, fails the first test and ends the run; usual {2, 3,
  // 0} gives places {0, 2, 1}.
  auto open = [&](std::size_t row) { return row < count && place[row] == count && (skip.empty() || !skip[row]); };
  for (std::size_t first = 0; first < count; ++first)
    for (std::size_t row = first; open(row); row = usual[row]) place[row] = placed++;
  return place;
}

std::size_t stay_choice(std::span<const StayWay> ways) {
  // Until a way is held, best must not index ways, so the first is taken whatever its weight.
  std::size_t best = ways.size();
  for (std::size_t i = 0; i < ways.size(); ++i)
    if (best == ways.size() ||
        std::make_tuple(ways[i].weight, ways[i].codes) > std::make_tuple(ways[best].weight, ways[best].codes))
      best = i;
  return best;
}

}  // namespace tabparse::detail::layout
