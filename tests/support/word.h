#pragma once
// A grammar that accepts one fixed word: its letters in sequence.

#include <string_view>
#include <vector>

#include "engine/automaton.h"
#include "engine/combinators.h"

namespace tabparse {

inline Automaton word(std::string_view w) {
  std::vector<Automaton> letters;
  for (char c : w) letters.push_back(chr(c));
  return seq(letters);
}

}  // namespace tabparse
