// The host program's main (see engine/emit_host.h):
//   emit_host --output FILE [--name NAME] [--namespace NS] [--profile FILE] [--no-restrict]
// writes the header that the grammar source's emit_grammar makes. A failure prints
// one line to standard error and exits with status 2, which fails the build.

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

}  // namespace

int main(int argc, char** argv) {
  try {
    tabparse::EmitOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error("missing value after " + std::string(arg));
        return argv[++i];
      };
      if (arg == "--output")
        output = value();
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
    write_file(output, tabparse::emit_grammar(options));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tabparse emitter: %s\n", e.what());
    return 2;
  }
}
