// Compiled, not run, by the make_parser_* tests: each misuse must fail to compile
// with the message that says what is wrong, and the plain use must compile.

#include "engine/combinators.h"
#include "engine/parser.h"

int main() {
  using namespace tabparse;
#if defined(MISUSE_mutable_continuation)
  int calls = 0;
  auto parser = make_parser([calls]() mutable { return ++calls > 0; }, [] { return false; }, chr('a'));
#elif defined(MISUSE_different_results)
  auto parser = make_parser([] { return 1; }, [] { return false; }, chr('a'));
#else
  auto parser = make_parser([] { return true; }, [] { return false; }, chr('a'));
#endif
  return parser("a") ? 0 : 1;
}
