// Sums the blank-separated integers of a line with a compiled grammar; exits 0
// when the parse gives the known total.

#include <cstdio>

#include "engine/combinators.h"
#include "engine/compile.h"

int main() {
  using namespace tabparse;
  long total = 0;
  long value = 0;
  const Automaton integer = many1_after(Handler([&] { value = 0; }),
                                        range_with('0', '9', CharHandler([&](int c) { value = value * 10 + (c - '0'); })));
  const Automaton line =
      many_after(Handler([&] { total = 0; }), then_do(seq(many(chr(' ')), integer), Handler([&] { total += value; })));
  const auto parser = make_parser([] { return true; }, [] { return false; }, line);
  const bool accepted = parser("12 30  4 x");
  std::printf("accepted=%d total=%ld\n", accepted ? 1 : 0, total);
  return accepted && total == 46 ? 0 : 1;
}
