#include "engine/compile.h"

#include <utility>
#include <vector>

#include "engine/checks.h"
#include "engine/collapse.h"
#include "engine/eliminate.h"
#include "engine/error.h"
#include "engine/merge_columns.h"
#include "engine/tabulate.h"

namespace tabparse {

namespace {

// The numbers, in the automaton as built, of the states that elimination keeps:
// errors after elimination name a state by its number there.
std::vector<int> kept_states(const Automaton& a) {
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(a.size()); ++i)
    if (!is_forwarding(a, i)) kept.push_back(i);
  return kept;
}

}  // namespace

CompactTable compile(const Automaton& a) {
  check_forwarding(a);
  const Automaton eliminated = eliminate_in_one_sweep(a);
  try {
    CompactTable table = tabulate_compact(eliminated);
    check_handlers(table);
    table = merge_columns(collapse(std::move(table)));
    check_progress(table);
    return table;
  } catch (const MalformedGrammar& fault) {
    throw fault.renumbered(kept_states(a)[static_cast<std::size_t>(fault.state())]);
  }
}

}  // namespace tabparse
