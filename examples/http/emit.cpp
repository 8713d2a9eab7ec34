// The head grammar that the build emits as C++ (examples/CMakeLists.txt): built as
// the program builds its Parser, over a Reader of its own, which no run uses.

#include "engine/emit_host.h"
#include "examples/http/http.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  http::Reader reader;
  return tabparse::emit_parser(http::head_grammar(reader), http::kDirect, options);
}
