// The records grammar whose handlers build strings byte by byte, emitted as C++ at
// build time for capture_bench.cpp.

#include "bench/micro/record_grammars.h"
#include "engine/emit_host.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  return tabparse::emit_parser(record_bench::bytes_grammar(), record_bench::kBytesDirect, options);
}
