// What tabparse_generate_parser emits with EMIT: the integers and the words, two
// grammars of one source, each by its name, from one host program.

#include "engine/emit_host.h"
#include "grammar.h"
#include "words.h"

tabparse::NamedGrammars tabparse::emit_grammars() {
  static Sums sums;
  static Words counted;
  return {{"integers", [](const EmitOptions& options) { return emit_parser(integers(sums), kDirect, options); }},
          {"words", [](const EmitOptions& options) { return emit_parser(words(counted), CallDirectly<>{}, options); }}};
}
