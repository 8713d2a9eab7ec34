#pragma once
// Decodes fuzzer bytes into a grammar built only from the primitives (keyword sets
// and the end of the text among them) and the combinators, nested to any shape (repetitions of optional parts included), with
// recording handlers. Depth and size are bounded so that compiling stays quick.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/combinators.h"
#include "engine/keywords.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/trace.h"

namespace tabparse::fuzz {

inline constexpr int kMaxDepth = 12;
inline constexpr std::size_t kMaxStates = 500;

// Mostly a few letters, so that fuzzed texts match often; sometimes a byte that
// tests the edges (NUL, 255, the number grammar's own characters).
inline int decode_code(ByteReader& in) {
  static constexpr int kSpecial[] = {0, 255, ' ', ',', '-', '0', '9', 127, 128, '\n', '\r', 'z', 'A', 1, 254, '~'};
  const int b = in.byte();
  return b < 0xF0 ? 'a' + b % 6 : kSpecial[b - 0xF0];
}

class GrammarDecoder {
 public:
  GrammarDecoder(ByteReader& in, const Recorders& recorders) : in_(in), recorders_(recorders) {}

  Automaton grammar(int depth = 0) {
    const int kind = in_.below(depth >= kMaxDepth || in_.empty() ? 6 : 15);
    switch (kind) {
      case 0: return chr(decode_code(in_));
      case 1: {
        const int lo = decode_code(in_);
        return range(lo, decode_code(in_));
      }
      case 2: {
        const int c = decode_code(in_);
        return chr_with(c, char_handler());
      }
      case 3: {
        const int lo = decode_code(in_);
        const int hi = decode_code(in_);
        return range_with(lo, hi, char_handler());
      }
      case 4: return end_of_input();
      case 5: return keyword_set();
      default: break;
    }
    Automaton a = grammar(depth + 1);
    if (a.size() > kMaxStates / 2) return a;  // keep the whole within bounds
    switch (kind) {
      case 6: return bounded(seq(a, grammar(depth + 1)), a);
      case 7: return bounded(alt(a, grammar(depth + 1)), a);
      case 8: return optional(a);
      case 9: return optional_else(a, handler());
      case 10: return many(a);
      case 11: return many_after(handler(), a);
      case 12: return bounded(many1(a), a);
      case 13: return bounded(many1_after(handler(), a), a);
      default: return then_do(a, handler());
    }
  }

 private:
  Handler handler() { return recorders_.handlers[static_cast<std::size_t>(in_.below(4))]; }
  CharHandler char_handler() { return recorders_.char_handlers[static_cast<std::size_t>(in_.below(4))]; }

  // Up to four words of up to three letters, some with a handler; a word given
  // twice is left out (keywords refuses it).
  Automaton keyword_set() {
    std::vector<Keyword> words;
    const int count = in_.below(5);
    for (int i = 0; i < count; ++i) {
      std::string word;
      for (int n = in_.below(4); n > 0; --n) word += static_cast<char>(decode_code(in_));
      const bool named = in_.below(2) == 1;
      if (std::none_of(words.begin(), words.end(), [&](const Keyword& k) { return k.word == word; }))
        words.emplace_back(word, named ? handler() : Handler{});
    }
    return keywords(words);
  }

  static Automaton bounded(Automaton built, Automaton& fallback) {
    return built.size() <= kMaxStates ? std::move(built) : std::move(fallback);
  }

  ByteReader& in_;
  const Recorders& recorders_;
};

}  // namespace tabparse::fuzz
