#pragma once
// The host program of tabparse_generate_parser (cmake/tabparseGenerate.cmake): a
// small program built from the engine's emit_host.cpp and the user's grammar
// source, which the build runs to write the generated header.
//
// A grammar source of one grammar defines emit_grammar, for example:
//
//   #include "engine/emit_host.h"
//   std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
//     return tabparse::emit_parser(my_grammar(), CallDirectly<MyHandler>{}, options);
//   }
//
// A grammar source of several defines emit_grammars instead, which names each, and
// each call of tabparse_generate_parser with EMIT <name> writes the header of one;
// the calls share one host program:
//
//   tabparse::NamedGrammars tabparse::emit_grammars() {
//     return {{"records", [](const EmitOptions& o) { return emit_parser(records(), kRecords, o); }},
//             {"lines", [](const EmitOptions& o) { return emit_parser(lines(), CallDirectly<>{}, o); }}};
//   }
//
// Either must build each grammar exactly as the program that binds the generated
// code builds its Parser: the same automaton and the same CallDirectly types.

#include <functional>
#include <string>
#include <vector>

#include "engine/emit.h"

namespace tabparse {

// The generated header for the grammar, written with `options`.
std::string emit_grammar(const EmitOptions& options);

// One grammar of a source of several: its name, and what writes its header.
struct NamedGrammar {
  std::string name;
  std::function<std::string(const EmitOptions&)> emit;
};
using NamedGrammars = std::vector<NamedGrammar>;

// The grammars of a source of several, each with a name of its own.
NamedGrammars emit_grammars();

}  // namespace tabparse
