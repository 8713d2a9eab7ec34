#include "engine/construct/checks.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/run/chain.h"
#include "engine/run/endless.h"

namespace tabparse::detail {

namespace {

std::size_t index(int state) { return static_cast<std::size_t>(state); }

bool holds_epsilon(const Automaton& a, int state) {
  return index(state) < a.size() && first_epsilon(a[index(state)]).has_value();
}

}  // namespace

std::optional<MalformedGrammar> forwarding_fault(const Automaton& a) {
  for (int exit : {kAcceptState, kRejectState})
    if (holds_epsilon(a, exit))
      return MalformedGrammar(exit, MalformedGrammar::kAnySymbol,
                              "an exit state holds an Epsilon, so eliminating it would renumber the exits");

  // Follow each forwarding chain once; a chain that meets itself is a cycle.
  const int n = static_cast<int>(a.size());
  ChainWalk walk(a.size());
  for (int i = 1; i < n; ++i) {
    const ChainWalk::Walked walked = walk.walk(index(i), [&](std::size_t x) -> std::optional<std::size_t> {
      if (!is_forwarding(a, static_cast<int>(x))) return std::nullopt;
      const int to = *first_epsilon(a[x]);
      if (to <= 0 || to >= n) return std::nullopt;
      return index(to);
    });
    if (walked.end == ChainWalk::End::Cycles)
      return MalformedGrammar(static_cast<int>(walked.node), MalformedGrammar::kAnySymbol,
                              "its Epsilon leads back to it through forwarding states");
  }
  return std::nullopt;
}

void check_forwarding(const Automaton& a) {
  if (std::optional<MalformedGrammar> fault = forwarding_fault(a)) throw *fault;
}

void check_handlers(const CompactTable& table) {
  const SymbolClasses& classes = table.classes();
  for (std::size_t row = 0; row < table.rows(); ++row) {
    if (is_exit(static_cast<int>(row))) continue;  // a run never reads an exit's row
    std::size_t symbols = 0;
    int first = MalformedGrammar::kAnySymbol;
    for (std::size_t c = 0; c < table.width(); ++c) {
      const Step step = table.at(row, c);
      if ((step.move == Move::ConsumeCall || step.move == Move::StayCall) && step.callee == nullptr) {
        if (symbols == 0) first = classes.first_symbol(c);
        symbols += classes.size(c);
      }
    }
    if (symbols > 0)
      throw MalformedGrammar(static_cast<int>(row), symbols == 1 ? first : MalformedGrammar::kAnySymbol,
                             "a step calls an empty handler");
  }
}

void check_progress(const CompactTable& table) {
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  auto node = [width](std::size_t state, std::size_t c) { return state * width + c; };
  auto usable = [&](int target) { return target >= 0 && index(target) < n && !is_exit(target); };

  // A run can stand in state s with a symbol of class c ahead when s is entered by
  // a consuming step (any symbol may follow) or by a non-consuming step taken at c.
  std::vector<std::uint8_t> reached(n * width, 0);
  std::vector<std::uint8_t> entered_by_consuming(n, 0);
  std::vector<std::size_t> queue;
  auto enter_any = [&](std::size_t s) {
    if (entered_by_consuming[s]) return;
    entered_by_consuming[s] = 1;
    for (std::size_t c = 0; c < width; ++c)
      if (!reached[node(s, c)]) {
        reached[node(s, c)] = 1;
        queue.push_back(node(s, c));
      }
  };
  if (n > kStartState) enter_any(kStartState);
  while (!queue.empty()) {
    const std::size_t at = queue.back();
    queue.pop_back();
    const std::size_t c = at % width;
    const Step step = table.at(at / width, c);
    if (!usable(step.target)) continue;  // an exit ends the run; a bad target raises
    if (step.consumes()) {
      enter_any(index(step.target));
    } else if (!reached[node(index(step.target), c)]) {
      reached[node(index(step.target), c)] = 1;
      queue.push_back(node(index(step.target), c));
    }
  }

  // Among reachable nodes each has one non-consuming successor at most, so a
  // cycle is found by following each chain once. The walk reads `reached` as
  // its marks.
  ChainWalk walk(std::move(reached));
  for (std::size_t start = 0; start < n * width; ++start) {
    if (walk.mark(start) == 0) continue;  // not reached
    const std::size_t c = start % width;
    const ChainWalk::Walked walked = walk.walk(start, [&](std::size_t at) -> std::optional<std::size_t> {
      const Step step = table.at(at / width, c);
      if (step.consumes() || !usable(step.target)) return std::nullopt;
      return node(index(step.target), c);
    });
    if (walked.end == ChainWalk::End::Cycles)
      throw endless_run(walked.node / width, table.classes().first_symbol(c), Endless::CallsHandlers);
  }
}

}  // namespace tabparse::detail
