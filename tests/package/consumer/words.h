#pragma once
// A second grammar of the consumer's: words of lowercase letters between blanks,
// counted. grammars_emit.cpp emits it beside the integers, from one host program.

#include "engine/combinators.h"

struct Words {
  long count = 0;
};

inline tabparse::Automaton words(Words& w) {
  using namespace tabparse;
  const Automaton word = then_do(many1(range('a', 'z')), Handler([&w] { ++w.count; }, "word"));
  return many_after(Handler([&w] { w.count = 0; }, "reset"), seq(many(chr(' ')), word));
}
