// The records grammar of byte handlers (records_bytes.h) that the build emits as
// C++ for the benchmark.

#include "engine/emit_host.h"
#include "examples/bench/records_bytes.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  records_bytes::Reader reader;
  return tabparse::emit_parser(records_bytes::records_grammar(reader), records_bytes::kDirect, options);
}
