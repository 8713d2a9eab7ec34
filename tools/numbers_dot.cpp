// numbers_dot: prints the benchmark grammar's compiled table as a Graphviz graph,
// the source of docs/numbers.dot (scripts/picture.sh draws it as docs/numbers.svg).

#include <cstdio>
#include <string>

#include "engine/compile.h"
#include "engine/dump.h"
#include "numbers/number_grammar.h"

int main() {
  const std::string dot = tabparse::to_dot(tabparse::compile(numbers_bench::numbers()));
  return std::fwrite(dot.data(), 1, dot.size(), stdout) == dot.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
