#pragma once
// The host program of tabparse_generate_parser (cmake/tabparseGenerate.cmake): a
// small program built from the engine's emit_host.cpp and the user's grammar
// source, which the build runs to write the generated header.
//
// The grammar source defines emit_grammar, for example:
//
//   #include "engine/emit_host.h"
//   std::string tabparse::emit_grammar(const tabparse::EmitOptions& options) {
//     return tabparse::emit_parser(my_grammar(), CallDirectly<MyHandler>{}, options);
//   }
//
// It must build the grammar exactly as the program that binds the generated code
// builds its Parser: the same automaton and the same CallDirectly types.

#include <string>

#include "engine/emit.h"

namespace tabparse {

// The generated header for the grammar, written with `options`.
std::string emit_grammar(const EmitOptions& options);

}  // namespace tabparse
