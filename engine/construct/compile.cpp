/*
 * Turns an automaton into a compact table through passes that each rely on the one before, and
 * restates a MalformedGrammar from them in the given automaton's state numbers.
 */
#include "engine/compile.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/construct/checks.h"
#include "engine/construct/collapse.h"
#include "engine/construct/eliminate.h"
#include "engine/error.h"
#include "engine/construct/explain.h"
#include "engine/construct/merge_columns.h"
#include "engine/construct/part_names.h"
#include "engine/construct/tabulate.h"

namespace tabparse {

CompactTable compile(const Automaton& a) {
  using namespace detail;
  try {
    check_forwarding(a);
  } catch (const MalformedGrammar& fault) {
    throw explain(a, fault);
  }
  // Meaningful only once check_forwarding has accepted a.
  const Automaton eliminated = eliminate_in_one_sweep(a);
  try {
    CompactTable table = tabulate_compact(eliminated);
    // Runs before collapse copies steps into the rows leading to them, so the fault names the row
    // that makes the call.
    check_handlers(table);
    table = merge_columns(collapse(std::move(table)));
    check_progress(table);
    if (has_names(a)) table.set_part_names(std::make_shared<const PartNames>(part_names(a)));
    return table;
  } catch (const MalformedGrammar& fault) {
    // The fault's state is a table row here, numbered after elimination.
    throw explain(a, eliminated, fault);
  }
}

}  // namespace tabparse
