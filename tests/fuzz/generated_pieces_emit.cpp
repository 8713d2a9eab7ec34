// The grammar of generated_pieces_fuzzer emitted twice by one host: as written for a small
// plan, and as written for a large one (every row past the flatten budget, all
// but four of them as data, those that the profile takes listed in full).

#include "engine/emit_host.h"
#include "tests/fuzz/generated_pieces_grammar.h"

tabparse::NamedGrammars tabparse::emit_grammars() {
  auto small = [](const EmitOptions& options) {
    return emit_parser(generated_pieces::grammar(), generated_pieces::Direct{}, options);
  };
  auto large = [](const EmitOptions& given) {
    EmitOptions options = given;
    options.flatten_rows = 0;
    options.code_rows = 4;  // the rest as data
    options.profile = "if in int 42 for fn;do done  else end x -7;";
    return emit_parser(generated_pieces::grammar(), generated_pieces::Direct{}, options);
  };
  return {{"small", small}, {"large", large}};
}
