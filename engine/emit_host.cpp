// The host program's main (see engine/emit_host.h):
//   emit_host --output FILE [--grammar G] [--name NAME] [--namespace NS] [--profile FILE] [--no-restrict]
// writes the header that the grammar source's emit_grammar makes, or, built with
// TABPARSE_EMIT_GRAMMARS defined (a source of several grammars), the header of the
// grammar named G among those of emit_grammars. A failure prints one line to
// standard error and exits with status 2, which fails the build.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/emit_host.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the profile " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes beside the output and renames, so that an interrupted build never leaves
// half a header behind.
void write_file(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial);
  }
  std::filesystem::rename(partial, path);
}

#ifdef TABPARSE_EMIT_GRAMMARS
std::string quote(const std::string& name) { return '"' + name + '"'; }

// The header of the grammar named `name` among the source's.
std::string emit_named(const std::string& name, const tabparse::EmitOptions& options) {
  const tabparse::NamedGrammars grammars = tabparse::emit_grammars();
  const tabparse::NamedGrammar* found = nullptr;
  std::string names;
  for (const tabparse::NamedGrammar& g : grammars) {
    if (g.name == name && found != nullptr) throw std::runtime_error("two grammars are named " + quote(name));
    if (g.name == name) found = &g;
    names += (names.empty() ? "" : ", ") + quote(g.name);
  }
  if (found == nullptr)
    throw std::runtime_error("no grammar is named " + quote(name) + "; the source names " +
                             (names.empty() ? "none" : names));
  if (!found->emit) throw std::runtime_error("the grammar " + quote(name) + " has nothing to emit it");
  return found->emit(options);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  try {
    tabparse::EmitOptions options;
    std::string output;
    std::string grammar;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error("missing value after " + std::string(arg));
        return argv[++i];
      };
      if (arg == "--output")
        output = value();
      else if (arg == "--grammar")
        grammar = value();
      else if (arg == "--name")
        options.name = value();
      else if (arg == "--namespace")
        options.name_space = value();
      else if (arg == "--profile")
        options.profile = read_file(value());
      else if (arg == "--no-restrict")
        options.restrict_text = false;
      else
        throw std::runtime_error("unknown argument " + std::string(arg));
    }
    if (output.empty()) throw std::runtime_error("no --output given");
#ifdef TABPARSE_EMIT_GRAMMARS
    if (grammar.empty()) throw std::runtime_error("no --grammar given: the source names several");
    write_file(output, emit_named(grammar, options));
#else
    if (!grammar.empty()) throw std::runtime_error("--grammar given, but the source defines one grammar");
    write_file(output, tabparse::emit_grammar(options));
#endif
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tabparse emitter: %s\n", e.what());
    return 2;
  }
}
