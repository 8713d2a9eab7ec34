// Emits every case of generated_cases.h that can be built and emitted, as the
// struct generated_cases::Case<index>, into GROUPS translation units of about the
// same size (OUT/group_<k>.cpp, each with the checks of generated_checks.h for its
// cases), declared in OUT/groups.h; and the cases that tests bind by name once more
// as generated_cases::named::Case<index> in OUT/named_cases.h. One unit of all the
// cases took minutes and gigabytes to compile. Run by the build; a failure fails
// the build.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/emit.h"
#include "engine/error.h"
#include "tests/engine/emit/generated_cases.h"

namespace {

using namespace tabparse;
using namespace tabparse::testing;

struct EmittedCase {
  std::size_t index;
  std::string code;  // generated_cases::Case<index>
};

// The emitted code of case `i` as the struct Case<i> in `name_space`, or nothing if
// its table cannot be built or the emitter refuses it (the tests check both).
bool emit_case(std::size_t i, const std::string& name_space, std::string& code) {
  const GeneratedCase& c = generated_cases()[i];
  const CallLog calls;
  TransitionTable table;
  try {
    table = c.build(calls);
  } catch (const Error&) {
    return false;
  }
  EmitOptions options;
  options.name = "Case" + std::to_string(i);
  options.name_space = name_space;
  options.profile = c.profile;
  options.restrict_text = c.restrict_text;
  options.flatten_rows = c.flatten_rows;
  options.code_rows = c.code_rows;
  try {
    code = emit_parser(table, GeneratedDirect::types, options);
  } catch (const MalformedGrammar&) {
    return false;
  }
  // One file of many: its own #pragma once is enough.
  code.erase(code.find("#pragma once\n"), 13);
  code = "// " + c.name + "\n" + code;
  return true;
}

// std::tuple<Emitted<i, name_space::Case<i>>, ...> of `cases`, indented.
std::string emitted_tuple(const std::vector<EmittedCase>& cases, const std::string& name_space) {
  std::string list;
  for (const EmittedCase& c : cases)
    list += std::string(list.empty() ? "" : ",\n") + "    tabparse::testing::Emitted<" + std::to_string(c.index) +
            ", " + name_space + "::Case" + std::to_string(c.index) + ">";
  return "std::tuple<\n" + list + ">";
}

void write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

// What case `c` adds to the time and memory that its unit takes to compile, about:
// one for the checks of any case, and a fifth for each direct call, which every
// form of a run inlines (measured by compiling each case on its own).
std::size_t compile_cost(const EmittedCase& c) {
  std::size_t calls = 0;
  for (const char* call : {"call_at<", "call_held<"})
    for (std::size_t at = c.code.find(call); at != std::string::npos; at = c.code.find(call, at + 1)) ++calls;
  return 5 + calls;
}

// Consecutive runs of `cases`, `groups` of them, whose costs to compile are about
// even.
std::vector<std::vector<EmittedCase>> split(std::vector<EmittedCase> cases, std::size_t groups) {
  std::size_t total = 0;
  for (const EmittedCase& c : cases) total += compile_cost(c);
  std::vector<std::vector<EmittedCase>> out(groups);
  std::size_t before = 0;
  for (EmittedCase& c : cases) {
    const std::size_t cost = compile_cost(c);
    // The group in which the middle of this case falls.
    const std::size_t group = std::min(groups - 1, (2 * before + cost) * groups / (2 * total));
    before += cost;
    out[group].push_back(std::move(c));
  }
  return out;
}

const char* const kHeading = "// Emitted by generated_cases_host from tests/engine/emit/generated_cases.h.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: generated_cases_host OUT GROUPS\n");
    return 2;
  }
  try {
    const std::string out = argv[1];
    const auto groups = static_cast<std::size_t>(std::atoi(argv[2]));
    std::vector<EmittedCase> cases;
    std::vector<EmittedCase> named;
    for (std::size_t i = 0; i < generated_cases().size(); ++i) {
      std::string code;
      if (!emit_case(i, "generated_cases", code)) continue;
      cases.push_back({i, std::move(code)});
      const std::string& name = generated_cases()[i].name;
      if (std::find(std::begin(kNamedCases), std::end(kNamedCases), name) == std::end(kNamedCases)) continue;
      emit_case(i, "generated_cases::named", code);
      named.push_back({i, std::move(code)});
    }
    if (named.size() != std::size(kNamedCases))
      throw std::runtime_error("a case that tests bind by name was not emitted");

    std::string declarations;
    std::string list;
    const std::vector<std::vector<EmittedCase>> grouped = split(std::move(cases), groups);
    for (std::size_t k = 0; k < groups; ++k) {
      const std::string function = "generated_group_" + std::to_string(k);
      declarations += "const GeneratedGroup& " + function + "();\n";
      list += std::string(list.empty() ? "" : ",\n    ") + "&" + function;
      std::string text = kHeading;
      text += "// Group " + std::to_string(k) + " of " + std::to_string(groups) + ".\n\n#include <tuple>\n\n";
      text += "#include \"groups.h\"\n#include \"tests/engine/emit/generated_checks.h\"\n\n";
      for (const EmittedCase& c : grouped[k]) text += c.code;
      text += "namespace tabparse::testing {\n\nconst GeneratedGroup& " + function + "() {\n";
      text += "  static const GeneratedGroup group = checks_of(" + emitted_tuple(grouped[k], "::generated_cases") +
              "{});\n  return group;\n}\n\n}  // namespace tabparse::testing\n";
      write(out + "/group_" + std::to_string(k) + ".cpp", text);
    }

    std::string text = kHeading;
    text += "#pragma once\n\n#include <array>\n\n#include \"tests/engine/emit/generated_group.h\"\n\n";
    text += "namespace tabparse::testing {\n\n" + declarations + "\n";
    text += "inline constexpr std::array<const GeneratedGroup& (*)(), " + std::to_string(groups) +
            "> kGeneratedGroups{\n    " + list + "};\n\n}  // namespace tabparse::testing\n";
    write(out + "/groups.h", text);

    text = kHeading;
    text += "#pragma once\n\n#include <tuple>\n\n#include \"tests/engine/emit/generated_cases.h\"\n\n";
    for (const EmittedCase& c : named) text += c.code;
    text += "namespace generated_cases::named {\n\nusing All = " + emitted_tuple(named, "generated_cases::named") +
            ";\n\n}  // namespace generated_cases::named\n";
    write(out + "/named_cases.h", text);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generated_cases_host: %s\n", e.what());
    return 2;
  }
}
