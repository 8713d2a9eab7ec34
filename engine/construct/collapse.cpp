#include "engine/construct/collapse.h"

#include <cstdint>
#include <vector>

#include "engine/error.h"

namespace tabparse::detail {

namespace {

// Why a chain of plain Stays that comes back to a state it passed is refused.
constexpr const char* kStayCycle =
    "a chain of moves that read no input comes back to this state "
    "(a repetition whose body can succeed without consuming input?)";

bool in_table(const TransitionTable& table, int target) {
  return target >= 0 && static_cast<std::size_t>(target) < table.rows.size();
}

bool is_plain_stay_inward(const Step& step) { return step.move == Move::Stay && !is_exit(step.target); }

}  // namespace

Step follow_stays(const TransitionTable& table, int symbol, Step step) {
  if (symbol < 0 || symbol >= kRowWidth) throw IndexOutOfBounds();
  const auto column = static_cast<std::size_t>(symbol);
  // A chain without a cycle visits each row at most once.
  std::size_t links = 0;
  while (is_plain_stay_inward(step)) {
    if (!in_table(table, step.target)) throw IndexOutOfBounds();
    if (++links > table.rows.size()) throw MalformedGrammar(step.target, symbol, kStayCycle);
    step = table.rows[static_cast<std::size_t>(step.target)][column];
  }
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
  enum : std::uint8_t { kOpen, kOnPath, kDone };
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  std::vector<std::uint8_t> marks(n * width, kOpen);
  std::vector<std::size_t> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_exit(static_cast<int>(i))) continue;
    for (std::size_t c = 0; c < width; ++c) {
      std::size_t row = i;
      Step resolved;
      for (;;) {
        std::uint8_t& m = marks[row * width + c];
        if (m == kDone) {
          resolved = table.at(row, c);
          break;
        }
        if (m == kOnPath)
          throw MalformedGrammar(static_cast<int>(row), table.classes().first_symbol(c), kStayCycle);
        m = kOnPath;
        path.push_back(row);
        const Step step = table.at(row, c);
        if (!is_plain_stay_inward(step)) {
          resolved = step;
          break;
        }
        if (step.target < 0 || static_cast<std::size_t>(step.target) >= n) throw IndexOutOfBounds();
        row = static_cast<std::size_t>(step.target);
      }
      for (const std::size_t on_path : path) {
        table.set(on_path, c, resolved);
        marks[on_path * width + c] = kDone;
      }
      path.clear();
    }
  }
  return table;
}

}  // namespace tabparse::detail
