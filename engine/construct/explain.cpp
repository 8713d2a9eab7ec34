#include "engine/construct/explain.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/compact.h"
#include "engine/construct/example_text.h"
#include "engine/construct/structure.h"
#include "engine/construct/tabulate.h"
#include "engine/run/chain.h"

namespace tabparse::detail {

namespace {

// The numbers, in the automaton as built, of the states that elimination keeps.
std::vector<int> kept_states(const Automaton& a) {
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(a.size()); ++i)
    if (!is_forwarding(a, i)) kept.push_back(i);
  return kept;
}

// The rows that the steps consuming nothing at class c pass from `row`, until one
// consumes or leaves the table, and those of the cycle they come round, if any.
struct StayChain {
  std::vector<std::size_t> rows;
  std::vector<std::size_t> cycle;  // in the order a run goes round it; empty when the chain ends
  bool loops() const noexcept { return !cycle.empty(); }
};

StayChain stay_chain(const CompactTable& table, std::size_t row, std::size_t c) {
  ChainWalk walk(table.rows());
  const ChainWalk::Walked walked = walk.walk(row, [&](std::size_t at) -> std::optional<std::size_t> {
    const Step step = table.at(at, c);
    if (step.consumes() || step.target < 0 || is_exit(step.target) ||
        static_cast<std::size_t>(step.target) >= table.rows())
      return std::nullopt;
    return static_cast<std::size_t>(step.target);
  });
  StayChain chain{walk.path(), {}};
  if (walked.end == ChainWalk::End::Cycles)
    chain.cycle.assign(std::find(chain.rows.begin(), chain.rows.end(), walked.node), chain.rows.end());
  return chain;
}

bool calls_empty_handler(const Step& step) {
  return (step.move == Move::ConsumeCall || step.move == Move::StayCall) && step.callee == nullptr;
}

// The classes at which a step of `row` calls an empty handler.
std::vector<bool> empty_handler_classes(const CompactTable& table, std::size_t row) {
  std::vector<bool> at(table.width(), false);
  for (std::size_t c = 0; c < table.width(); ++c) at[c] = calls_empty_handler(table.at(row, c));
  return at;
}

// The row of a cycle of steps that consume nothing to name. Such a cycle goes
// round through the body of a repetition, which it enters at its lowest state
// (a body's states follow its head); the last primitive it passes before it
// comes back there is the part that let the body succeed without reading, such as
// the alternative that can be empty, not the one that failed before it.
std::size_t culprit(const std::vector<std::size_t>& cycle, const std::vector<int>& kept, const Structure& structure) {
  auto state = [&](std::size_t row) { return kept[row]; };
  const auto entry = static_cast<std::size_t>(
      std::min_element(cycle.begin(), cycle.end(), [&](std::size_t a, std::size_t b) { return state(a) < state(b); }) -
      cycle.begin());
  std::size_t named = cycle[(entry + cycle.size() - 1) % cycle.size()];
  for (std::size_t k = 0; k < cycle.size(); ++k) {
    const std::size_t row = cycle[(entry + k) % cycle.size()];
    if (structure[structure.innermost(state(row))].leaf()) named = row;
  }
  return named;
}

// The handlers that the steps at class c call from `row` round the cycle it is
// on: "f, g" for a run that would call f and g for ever.
std::string handlers_round(const CompactTable& table, std::size_t row, std::size_t c) {
  std::string names;
  for (const std::size_t passed : stay_chain(table, row, c).cycle) {
    const Step step = table.at(passed, c);
    if (step.move != Move::StayCall || step.callee == nullptr) continue;
    if (!names.empty()) names += ", ";
    names += step.callee->name.empty() ? "an unnamed handler" : quoted(step.callee->name);
  }
  return names;
}

// Where a run meets the fault at `row` with a symbol of one of the classes `at`:
// "reading any byte but 'a' after \"x\"". The text is the shortest that gets
// there, and the symbols named those that follow it there; `symbol` stays where
// it is one of them, else becomes the lowest.
std::string where_reading(const CompactTable& table, std::size_t row, const std::vector<bool>& at, int& symbol) {
  const SymbolClasses& classes = table.classes();
  const std::vector<std::optional<std::string>> ways = ways_to(table, row);
  std::optional<std::string> before;
  for (std::size_t c = 0; c < at.size(); ++c)
    if (at[c] && ways[c] && (!before || ways[c]->size() < before->size())) before = ways[c];
  std::vector<bool> symbols(kEndOfInput + 1, false);
  for (int code = 0; code <= kEndOfInput; ++code) {
    const std::size_t c = classes.of(code);
    symbols[static_cast<std::size_t>(code)] = at[c] && (!before || ways[c] == before);
  }
  const auto lowest = std::find(symbols.begin(), symbols.end(), true);
  if (lowest == symbols.end()) return before ? after(*before) : std::string();
  if (symbol < 0 || symbol > kEndOfInput || !symbols[static_cast<std::size_t>(symbol)])
    symbol = static_cast<int>(lowest - symbols.begin());
  // "any byte but 'a', or end of text, after ..." keeps its parts apart.
  const std::string set = describe_symbol_set(symbols);
  const std::string reading = "reading " + set + (set.find(',') != std::string::npos ? "," : "");
  return reading + " " + (before ? after(*before) : "where no text leads");
}

}  // namespace

MalformedGrammar explain(const Automaton& grammar, const Automaton& eliminated, const MalformedGrammar& fault) {
  const std::vector<int> kept = kept_states(grammar);
  const auto row = static_cast<std::size_t>(fault.state());
  if (fault.state() < 0 || row >= kept.size()) return fault;
  const CompactTable table = tabulate_compact(eliminated);
  const Structure structure(grammar);
  std::size_t named = row;
  std::string why = fault.why();
  // The classes the fault is about at the row named: those whose step calls an
  // empty handler, or those at which the run goes round the cycle found.
  std::vector<bool> at = empty_handler_classes(table, row);
  const bool empty_handler = std::find(at.begin(), at.end(), true) != at.end();
  if (!empty_handler && fault.symbol() != MalformedGrammar::kAnySymbol) {
    const std::size_t c = table.classes().of(fault.symbol());
    const StayChain chain = stay_chain(table, row, c);
    if (chain.loops()) {
      named = culprit(chain.cycle, kept, structure);
      for (std::size_t other = 0; other < table.width(); ++other) at[other] = stay_chain(table, named, other).loops();
      if (const std::string names = handlers_round(table, named, c); !names.empty())
        why += "; each time round it calls " + names;
    } else {
      at[c] = true;
    }
  }
  // An empty handler's fault names a symbol only where it is called at one.
  int symbol = fault.symbol();
  const std::string where = where_reading(table, named, at, symbol);
  if (empty_handler) symbol = fault.symbol();
  const int state = kept[named];
  return MalformedGrammar(state, symbol, why, structure.path_to(state), where);
}

MalformedGrammar explain(const Automaton& grammar, const MalformedGrammar& fault) {
  return MalformedGrammar(fault.state(), fault.symbol(), fault.why(), Structure(grammar).path_to(fault.state()));
}

}  // namespace tabparse::detail
