// Runs the two parsers that one host program generated from grammars_emit.cpp, each
// bound to its own Parser; exits 0 when both give the known counts.

#include <cstdio>

#include "engine/generated.h"
#include "engine/parser.h"
#include "generated/several_integers.h"
#include "generated/several_words.h"
#include "grammar.h"
#include "words.h"

int main() {
  using namespace tabparse;
  Sums sums;
  Words counted;
  const auto integer_parser = make_parser([] { return true; }, [] { return false; }, integers(sums), kDirect);
  const auto word_parser = make_parser([] { return true; }, [] { return false; }, words(counted));
  const bool integers_accepted = bind_generated<several::IntegersParser>(integer_parser)("12 30  4");
  const bool words_accepted = bind_generated<several::WordsParser>(word_parser)("one two  three");
  std::printf("integers: accepted=%d total=%ld, words: accepted=%d count=%ld\n", integers_accepted ? 1 : 0, sums.total,
              words_accepted ? 1 : 0, counted.count);
  return integers_accepted && sums.total == 46 && words_accepted && counted.count == 3 ? 0 : 1;
}
