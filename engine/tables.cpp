#include "engine/tables.h"

#include <algorithm>
#include <variant>

#include "engine/error.h"

namespace tabparse {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

void fill(Row& row, int lo, int hi, const Step& step) {
  // Codes outside 0..255 name no byte, and no range covers kEndOfInput.
  for (int c = std::max(lo, 0); c <= std::min(hi, 255); ++c) row[static_cast<std::size_t>(c)] = step;
}

bool in_table(const TransitionTable& table, int target) {
  return target >= 0 && static_cast<std::size_t>(target) < table.rows.size();
}

bool is_plain_stay_inward(const Step& step) { return step.move == Move::Stay && !is_exit(step.target); }

const Step& entry(const TransitionTable& table, int state, int symbol) {
  return table.rows[static_cast<std::size_t>(state)][static_cast<std::size_t>(symbol)];
}

[[noreturn]] void throw_stay_cycle(int state, int symbol) {
  throw MalformedGrammar(state, symbol,
                         "a chain of moves that read no input comes back to this state "
                         "(a repetition whose body can succeed without consuming input?)");
}

}  // namespace

Row tabulate_state(const State& state) {
  Row row;
  row.fill(kUndefinedStep);
  Step fallback = kUndefinedStep;
  for (const Transition& t : state) {
    std::visit(Overloaded{
                   [&](const CharRange& r) { fill(row, r.lo, r.hi, Step{Move::Consume, t.target, nullptr}); },
                   [&](const CharRangeAction& r) {
                     fill(row, r.lo, r.hi, Step{Move::ConsumeCall, t.target, r.handler.callee()});
                   },
                   [&](const Otherwise&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Epsilon&) { fallback = Step{Move::Stay, t.target, nullptr}; },
                   [&](const Action& a) { fallback = Step{Move::StayCall, t.target, a.handler.callee()}; },
               },
               t.label);
  }
  // The default fills what no range wrote; a negative target counts as unwritten.
  for (Step& step : row)
    if (step.target < 0) step = fallback;
  return row;
}

TransitionTable tabulate(const Automaton& a) {
  TransitionTable table;
  table.rows.reserve(a.size());
  for (const State& state : a) {
    table.rows.push_back(tabulate_state(state));
    for (const Transition& t : state) {
      if (const auto* r = std::get_if<CharRangeAction>(&t.label); r && r->handler)
        table.callees.push_back(r->handler.handle());
      if (const auto* act = std::get_if<Action>(&t.label); act && act->handler)
        table.callees.push_back(act->handler.handle());
    }
  }
  std::sort(table.callees.begin(), table.callees.end());
  table.callees.erase(std::unique(table.callees.begin(), table.callees.end()), table.callees.end());
  return table;
}

Step follow_stays(const TransitionTable& table, int symbol, Step step) {
  // A chain without a cycle visits each row at most once.
  std::size_t links = 0;
  while (is_plain_stay_inward(step)) {
    if (!in_table(table, step.target)) throw IndexOutOfBounds();
    if (++links > table.rows.size()) throw_stay_cycle(step.target, symbol);
    step = entry(table, step.target, symbol);
  }
  return step;
}

// Resolves each (row, symbol) once: a chain ends at a step that is not a plain
// inward Stay, or at an entry already resolved, and every entry on the way gets
// the chain's result. So the cost is linear in the table, however long the chains.
// Rows are visited in the same order as a chain-by-chain pass would visit them, so
// an out-of-range target is reported where that pass would report it.
TransitionTable collapse(const TransitionTable& table) {
  enum : std::uint8_t { kOpen, kOnPath, kDone };
  const std::size_t n = table.rows.size();
  TransitionTable result = table;
  std::vector<std::uint8_t> marks(n * kRowWidth, kOpen);
  auto mark = [&](int row, int symbol) -> std::uint8_t& {
    return marks[static_cast<std::size_t>(row) * kRowWidth + static_cast<std::size_t>(symbol)];
  };
  std::vector<int> path;
  for (std::size_t i = 0; i < n; ++i) {
    if (is_exit(static_cast<int>(i))) continue;
    for (int symbol = 0; symbol < kRowWidth; ++symbol) {
      int row = static_cast<int>(i);
      Step resolved;
      for (;;) {
        std::uint8_t& m = mark(row, symbol);
        if (m == kDone) {
          resolved = entry(result, row, symbol);
          break;
        }
        if (m == kOnPath) throw_stay_cycle(row, symbol);
        m = kOnPath;
        path.push_back(row);
        const Step& step = entry(table, row, symbol);
        if (!is_plain_stay_inward(step)) {
          resolved = step;
          break;
        }
        if (!in_table(table, step.target)) throw IndexOutOfBounds();
        row = step.target;
      }
      for (int on_path : path) {
        result.rows[static_cast<std::size_t>(on_path)][static_cast<std::size_t>(symbol)] = resolved;
        mark(on_path, symbol) = kDone;
      }
      path.clear();
    }
  }
  return result;
}

}  // namespace tabparse
