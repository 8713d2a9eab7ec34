#include "engine/construct/explain.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/compact.h"
#include "engine/construct/example_text.h"
#include "engine/construct/structure.h"
#include "engine/construct/tabulate.h"

namespace tabparse::detail {

namespace {

// The numbers, in the automaton as built, of the states that elimination keeps.
std::vector<int> kept_states(const Automaton& a) {
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(a.size()); ++i)
    if (!is_forwarding(a, i)) kept.push_back(i);
  return kept;
}

// The handlers that the steps at `symbol` call from `row` on, when they come back
// to a row they passed without consuming: `"f", "g"` for a run that would call f and
// g for ever; empty otherwise.
std::string handlers_round(const CompactTable& table, std::size_t row, int symbol) {
  const std::size_t c = table.classes().of(symbol);
  std::vector<bool> passed(table.rows(), false);
  std::string names;
  while (!passed[row]) {
    passed[row] = true;
    const Step step = table.at(row, c);
    if (step.consumes() || is_exit(step.target) || step.target < 0 ||
        static_cast<std::size_t>(step.target) >= table.rows())
      return {};
    if (step.move == Move::StayCall && step.callee != nullptr) {
      if (!names.empty()) names += ", ";
      names += step.callee->name.empty() ? "an unnamed handler" : quoted(step.callee->name);
    }
    row = static_cast<std::size_t>(step.target);
  }
  return names;
}

}  // namespace

MalformedGrammar explain(const Automaton& grammar, const Automaton& eliminated, const MalformedGrammar& fault) {
  const std::vector<int> kept = kept_states(grammar);
  const auto row = static_cast<std::size_t>(fault.state());
  if (fault.state() < 0 || row >= kept.size()) return fault;
  const int state = kept[row];
  const CompactTable table = tabulate_compact(eliminated);
  const bool one_symbol = fault.symbol() != MalformedGrammar::kAnySymbol;
  std::string where;
  if (const std::optional<Place> place =
          shortest_way(table, row, one_symbol ? std::optional<int>(fault.symbol()) : std::nullopt))
    where = describe(*place);
  std::string why = fault.why();
  if (one_symbol)
    if (const std::string names = handlers_round(table, row, fault.symbol()); !names.empty())
      why += "; each time round it calls " + names;
  return MalformedGrammar(state, fault.symbol(), why, combinator_path(read_structure(grammar), state), where);
}

MalformedGrammar explain(const Automaton& grammar, const MalformedGrammar& fault) {
  return MalformedGrammar(fault.state(), fault.symbol(), fault.why(),
                          combinator_path(read_structure(grammar), fault.state()));
}

}  // namespace tabparse::detail
