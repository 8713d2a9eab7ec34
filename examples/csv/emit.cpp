// The CSV grammar that the build emits as C++ (examples/CMakeLists.txt): built as
// the program builds its Parser, over a Reader of its own, which no run uses.

#include "engine/emit_host.h"
#include "examples/csv/csv.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  csv::Reader reader;
  return tabparse::emit_parser(csv::csv_grammar(reader), csv::kDirect, options);
}
