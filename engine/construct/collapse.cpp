#include "engine/construct/collapse.h"

#include <optional>

#include "engine/error.h"
#include "engine/run/chain.h"

namespace tabparse::detail {

namespace {

// Why a chain of plain Stays that comes back to a state it passed is refused.
constexpr const char* kStayCycle =
    "a chain of moves that read no input comes back to this state "
    "(a repetition whose body can succeed without consuming input?)";

bool is_plain_stay_inward(const Step& step) { return step.move == Move::Stay && !is_exit(step.target); }

}  // namespace

Step follow_stays(const TransitionTable& table, int symbol, Step step) {
  if (symbol < 0 || symbol >= kRowWidth) throw IndexOutOfBounds();
  const auto column = static_cast<std::size_t>(symbol);
  if (!is_plain_stay_inward(step)) return step;
  if (!is_row(step.target, table.rows.size())) throw IndexOutOfBounds();
  // A chain without a cycle enters each row at most once: the first entry is made,
  // so the guard allows one fewer.
  auto row = static_cast<std::size_t>(step.target);
  const bool ends = follow_chain(table.rows.size() - 1, row, [&](std::size_t at) -> std::optional<std::size_t> {
    step = table.rows[at][column];
    if (!is_plain_stay_inward(step)) return std::nullopt;
    if (!is_row(step.target, table.rows.size())) throw IndexOutOfBounds();
    return static_cast<std::size_t>(step.target);
  });
  if (!ends) throw MalformedGrammar(static_cast<int>(row), symbol, kStayCycle);
  return step;
}

TransitionTable collapse(const TransitionTable& table) { return expand(collapse(compact(table))); }

// Resolves each (row, class) once: a chain ends at a step that is not a plain
// inward Stay, or at an entry already resolved, and every entry on the way gets
// the chain's result. So the cost is linear in the table, however long the chains.
// An entry not yet resolved still holds its own step, so the table is rewritten in
// place. Rows are visited in the same order as a chain-by-chain pass would visit
// them, so an out-of-range target is reported where that pass would report it.
CompactTable collapse(CompactTable table) {
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  ChainWalk walk(n * width);  // of (row, class), row by row
  for (std::size_t i = 0; i < n; ++i) {
    if (is_exit(static_cast<int>(i))) continue;
    for (std::size_t c = 0; c < width; ++c) {
      const ChainWalk::Walked walked = walk.walk(i * width + c, [&](std::size_t node) -> std::optional<std::size_t> {
        const Step step = table.at(node / width, c);
        if (!is_plain_stay_inward(step)) return std::nullopt;
        if (step.target < 0 || static_cast<std::size_t>(step.target) >= n) throw IndexOutOfBounds();
        return static_cast<std::size_t>(step.target) * width + c;
      });
      const std::size_t row = walked.node / width;
      if (walked.end == ChainWalk::End::Cycles)
        throw MalformedGrammar(static_cast<int>(row), table.classes().first_symbol(c), kStayCycle);
      // The chain's last step, or what an earlier chain resolved where this one joins it.
      const Step resolved = table.at(row, c);
      for (const std::size_t node : walk.path()) table.set(node / width, c, resolved);
    }
  }
  return table;
}

}  // namespace tabparse::detail
