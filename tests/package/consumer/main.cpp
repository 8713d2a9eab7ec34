// Sums the blank-separated integers of a line with a compiled grammar, run by the
// Parser and by the code that the build generated from it; exits 0 when both
// give the known total.

#include <cstdio>

#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/integers_parser.h"
#include "grammar.h"

// The engine's include path offers the engine's headers and nothing else of its tree.
#if __has_include("numbers/number_grammar.h") || __has_include("bench/peers/peers.h") || \
    __has_include("tests/support/reference.h")
#error "the engine's include path offers more than the engine's headers"
#endif

int main() {
  using namespace tabparse;
  Sums sums;
  const auto parser = make_parser([] { return true; }, [] { return false; }, integers(sums), kDirect);
  const bool accepted = parser("12 30  4 x");
  const long by_parser = sums.total;
  const auto generated = bind_generated<consumer::IntegersParser>(parser);
  const bool generated_accepted = generated("12 30  4 x");
  std::printf("accepted=%d total=%ld, generated: accepted=%d total=%ld\n", accepted ? 1 : 0, by_parser,
              generated_accepted ? 1 : 0, sums.total);
  return accepted && by_parser == 46 && generated_accepted && sums.total == 46 ? 0 : 1;
}
