// Emits every case of generated_cases.h that can be built and emitted, as the
// struct generated_cases::Case<index>, into one header (the path given), with
// generated_cases::All listing them. Run by the build; a failure fails the build.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "engine/emit.h"
#include "engine/error.h"
#include "tests/engine/generated_cases.h"

int main(int argc, char** argv) {
  using namespace tabparse;
  using namespace tabparse::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: generated_cases_host OUTPUT\n");
    return 2;
  }
  try {
    std::string out =
        "// The cases of tests/engine/generated_cases.h, emitted by generated_cases_host.\n"
        "#pragma once\n\n#include <tuple>\n\n#include \"tests/engine/generated_cases.h\"\n\n";
    std::string all;
    const std::vector<GeneratedCase>& cases = generated_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const CallLog calls;
      TransitionTable table;
      try {
        table = cases[i].build(calls);
      } catch (const Error&) {
        continue;  // the test checks that it cannot be built
      }
      EmitOptions options;
      options.name = "Case" + std::to_string(i);
      options.name_space = "generated_cases";
      options.profile = cases[i].profile;
      options.restrict_text = cases[i].restrict_text;
      options.flatten_rows = cases[i].flatten_rows;
      options.code_rows = cases[i].code_rows;
      std::string header;
      try {
        header = emit_parser(table, GeneratedDirect::types, options);
      } catch (const MalformedGrammar&) {
        continue;  // the test checks that the emitter refuses it
      }
      // One header of many: one #pragma once is enough.
      header.erase(header.find("#pragma once\n"), 13);
      out += "// " + cases[i].name + "\n" + header;
      all += std::string(all.empty() ? "" : ",\n") + "    tabparse::testing::Emitted<" + std::to_string(i) + ", Case" +
             std::to_string(i) + ">";
    }
    out += "namespace generated_cases {\n\nusing All = std::tuple<\n" + all + ">;\n\n}  // namespace generated_cases\n";
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << out;
    file.close();
    if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generated_cases_host: %s\n", e.what());
    return 2;
  }
}
