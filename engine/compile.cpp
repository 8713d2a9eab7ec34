/*
 * Turns a grammar's automaton into the table its parser runs, each pass working on the result of
 * the one before, with faults from the checks reworded by explain on their way out.
 */
#include "engine/compile.h"

#include <utility>
#include <vector>

#include "engine/checks.h"
#include "engine/collapse.h"
#include "engine/eliminate.h"
#include "engine/error.h"
#include "engine/explain.h"
#include "engine/merge_columns.h"
#include "engine/tabulate.h"

namespace tabparse {

CompactTable compile(const Automaton& a) {
  try {
    check_forwarding(a);
  } catch (const MalformedGrammar& fault) {
    throw explain(a, fault);
  }
  const Automaton eliminated = eliminate_in_one_sweep(a);
  try {
    CompactTable table = tabulate_compact(eliminated);
    check_handlers(table);
    table = merge_columns(collapse(std::move(table)));
    check_progress(table);
    return table;
  } catch (const MalformedGrammar& fault) {
    // Faults raised here name a table row, numbered as in eliminated, so explain gets that
    // automaton beside a.
    throw explain(a, eliminated, fault);
  }
}

}  // namespace tabparse
