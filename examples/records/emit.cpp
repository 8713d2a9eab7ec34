// The records grammar that the build emits as C++ (examples/CMakeLists.txt): built
// as the program builds its Parser, over a Reader of its own, which no run uses.

#include "engine/emit_host.h"
#include "examples/records/records.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  records::Reader reader;
  return tabparse::emit_parser(records::records_grammar(reader), records::kDirect, options);
}
