#pragma once
// Large grammars for measuring generated code against the Program and against a
// lexer generator (scripts/large_grammars.sh):
//
//   keywords N  N random words of 3..10 letters (the words of tools/grammar_probe),
//               joined by one alt over a list, each followed by a space, repeated:
//               many(seq(alt(words), ' ')), a direct handler counting the words
//   lexer       the tokens of a small programming language, repeated: names,
//               numbers with a fraction, strings with escapes, comments to the end
//               of the line, operators of one and two characters, blanks; a direct
//               handler per kind of token, one taking each character of a name
//
// Each comes with a text that the grammar accepts whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"

namespace large {

// What the handlers count, for checking that both forms made the same calls.
struct Counts {
  std::uint64_t tokens = 0;
  std::uint64_t hash = 0;  // of the names' characters, in order
};

struct Count {
  Counts* counts;
  void operator()() const { ++counts->tokens; }
};
struct Hash {
  Counts* counts;
  void operator()(int code) const { counts->hash = counts->hash * 31 + static_cast<std::uint64_t>(code); }
};
using Direct = tabparse::CallDirectly<Count, Hash>;

// The same N words on every machine.
std::vector<std::string> words(std::size_t count);

tabparse::Automaton keywords(const std::vector<std::string>& words, Counts& counts);
tabparse::Automaton lexer(Counts& counts);

// About `bytes` of text: words for keywords (those that a run of the keyword
// grammar accepts, at random), tokens for lexer.
std::string keywords_text(const std::vector<std::string>& accepted, std::size_t bytes);
std::string lexer_text(std::size_t bytes);

}  // namespace large
