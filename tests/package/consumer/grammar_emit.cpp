// What tabparse_generate_parser emits: the consumer's grammar, with AddDigit
// called directly.

#include "engine/emit_host.h"
#include "grammar.h"

std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
  static Sums sums;
  return tabparse::emit_parser(integers(sums), kDirect, options);
}
