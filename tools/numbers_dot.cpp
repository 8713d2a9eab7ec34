// numbers_dot: prints the benchmark grammar's compiled table as a Graphviz graph,
// the source of docs/numbers.dot (scripts/picture.sh draws it as docs/numbers.svg).
// Takes no arguments but --help. Exit status 1 when the graph cannot be written, 2
// on a usage error.

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/compile.h"
#include "engine/dump.h"
#include "numbers/command_line.h"
#include "numbers/number_grammar.h"

namespace {

constexpr int kWriteError = 1;

constexpr numbers_cli::Usage kUsage{
    "numbers_dot", "usage: numbers_dot\n  prints the benchmark grammar's compiled table as a Graphviz graph\n"};

}  // namespace

int main(int argc, char** argv) {
  numbers_cli::report_broken_pipes();
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argument == "--help" || argument == "-h") {
      kUsage.print(stdout);
      return numbers_cli::output_written("numbers_dot") ? 0 : kWriteError;
    }
    return kUsage.error((argument.starts_with("-") ? "unknown option " : "unexpected argument ") + std::string(argument));
  }
  const std::string dot = tabparse::to_dot(tabparse::compile(numbers_bench::numbers()));
  std::fwrite(dot.data(), 1, dot.size(), stdout);
  return numbers_cli::output_written("numbers_dot") ? 0 : kWriteError;
}
