// The grammar that the build emits as C++ (tabparse_generate_parser in
// CMakeLists.txt): `numbers`, with the handlers called directly, as the program's
// Parser is built.

#include "engine/emit_host.h"
#include "numbers/number_grammar.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  return tabparse::emit_parser(numbers_bench::numbers(), numbers_bench::kDirect, options);
}
