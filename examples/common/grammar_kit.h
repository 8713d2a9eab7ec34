#pragma once
// Small pieces that the examples' grammars share: a set of bytes as one choice of
// ranges.

#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/combinators.h"

namespace examples {

// The byte class `contains` (a predicate over 0..255) as one choice of its runs of
// bytes, each calling `handler` (if given) with the byte it consumes. Every
// alternative is one byte long, so the choice fails only without consuming.
template <class Contains>
tabparse::Automaton byte_class(Contains contains, const tabparse::CharHandler& handler = {}) {
  std::vector<tabparse::Automaton> runs;
  for (int lo = 0; lo < 256;) {
    if (!contains(lo)) {
      ++lo;
      continue;
    }
    int hi = lo;
    while (hi + 1 < 256 && contains(hi + 1)) ++hi;
    runs.push_back(handler ? tabparse::range_with(lo, hi, handler) : tabparse::range(lo, hi));
    lo = hi + 1;
  }
  return tabparse::alt(runs);
}

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace examples
