#pragma once
// Decodes fuzzer bytes into a grammar built only from the primitives (keyword sets,
// literals and the end of the text among them) and the combinators, binary and over
// lists (initializer lists and spans), nested to any shape (repetitions of optional
// parts included), with recording handlers. Depth and size are bounded so that
// compiling stays quick.
//
// A first byte below 0xF0 picks a primitive or a binary combinator; one from 0xF0
// up a literal, a list form, commit or (0xFF) capture, so that inputs written
// before those were decoded still decode mostly as they did.
//
// The decoder can keep the parts it built (Part::operands): the combinators as
// check_choices reads them back from the states, a list folded from the right and a
// literal as the seq of its chr()s.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/automaton.h"
#include "engine/combinators.h"
#include "engine/dump.h"
#include "engine/error.h"
#include "engine/keywords.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/logged_handlers.h"

namespace tabparse::fuzz {

inline constexpr int kMaxDepth = 12;
inline constexpr std::size_t kMaxStates = 500;
inline constexpr int kMaxLiteral = 6;
inline constexpr int kMaxListParts = 4;

// Mostly a few letters, so that fuzzed texts match often; sometimes a byte that
// tests the edges (NUL, 255, the number grammar's own characters).
inline int decode_code(ByteReader& in) {
  static constexpr int kSpecial[] = {0, 255, ' ', ',', '-', '0', '9', 127, 128, '\n', '\r', 'z', 'A', 1, 254, '~'};
  const int b = in.byte();
  return b < 0xF0 ? 'a' + b % 6 : kSpecial[b - 0xF0];
}

// A grammar as the decoder built it. `kind` is the combinator at its root as the
// grammar's layout names it ("primitive" for a primitive or a keyword set);
// `operands` are kept only when the decoder was asked to keep parts.
struct Part {
  Automaton grammar;
  std::string kind = "primitive";
  std::vector<Part> operands;
};

class GrammarDecoder {
 public:
  // `max_states` bounds the grammar; a combinator whose result would pass it gives
  // its first operand instead.
  GrammarDecoder(ByteReader& in, const Recorders& recorders, std::size_t max_states = kMaxStates,
                 int max_depth = kMaxDepth, bool keep_parts = false)
      : in_(in), recorders_(recorders), max_states_(max_states), max_depth_(max_depth), keep_parts_(keep_parts) {}

  Automaton grammar() { return part(0).grammar; }

  Part part(int depth = 0) {
    const bool leaves_only = depth >= max_depth_ || in_.empty();
    const int b = in_.byte();
    if (b >= 0xF0) {
      if (leaves_only || b < 0xF6) return literal_part();
      if (b == 0xFF) {
        Part a = part(depth + 1);
        if (a.grammar.size() > max_states_ / 2) return a;
        return unary("capture", std::move(a), [&](const Automaton& g) { return capture(g, text_handler()); });
      }
      if (b >= 0xFD) {
        Part a = part(depth + 1);
        if (a.grammar.size() > max_states_ / 2) return a;
        return unary("commit", std::move(a), [](const Automaton& g) { return commit(g); });
      }
      return list_part(b < 0xFB ? "seq" : "alt", depth);
    }
    const int kind = b % (leaves_only ? 6 : 15);
    switch (kind) {
      case 0: return leaf(chr(decode_code(in_)));
      case 1: {
        const int lo = decode_code(in_);
        return leaf(range(lo, decode_code(in_)));
      }
      case 2: {
        const int c = decode_code(in_);
        return leaf(chr_with(c, char_handler()));
      }
      case 3: {
        const int lo = decode_code(in_);
        const int hi = decode_code(in_);
        return leaf(range_with(lo, hi, char_handler()));
      }
      case 4: return leaf(end_of_input());
      case 5: return leaf(keyword_set());
      default: break;
    }
    Part a = part(depth + 1);
    if (a.grammar.size() > max_states_ / 2) return a;  // keep the whole within bounds
    switch (kind) {
      case 6: {
        Part b2 = part(depth + 1);
        return binary("seq", std::move(a), std::move(b2));
      }
      case 7: {
        Part b2 = part(depth + 1);
        return binary("alt", std::move(a), std::move(b2));
      }
      case 8: return unary("optional", std::move(a), [](const Automaton& g) { return optional(g); });
      case 9: return unary("optional_else", std::move(a), [&](const Automaton& g) { return optional_else(g, handler()); });
      case 10: return unary("many", std::move(a), [](const Automaton& g) { return many(g); });
      case 11: return unary("many_after", std::move(a), [&](const Automaton& g) { return many_after(handler(), g); });
      case 12: return repeated("many1", std::move(a), [](const Automaton& g) { return many1(g); });
      case 13: return repeated("many1_after", std::move(a), [&](const Automaton& g) { return many1_after(handler(), g); });
      default: return unary("then_do", std::move(a), [&](const Automaton& g) { return then_do(g, handler()); });
    }
  }

 private:
  Handler handler() { return recorders_.handlers[static_cast<std::size_t>(in_.below(4))]; }
  CharHandler char_handler() { return recorders_.char_handlers[static_cast<std::size_t>(in_.below(4))]; }
  TextHandler text_handler() { return recorders_.text_handlers[static_cast<std::size_t>(in_.below(4))]; }

  static Part leaf(Automaton a) { return Part{std::move(a), "primitive", {}}; }

  // `build` makes the combinator from the operand's grammar: called once the
  // operand is in place, so that no argument is read after it was moved.
  template <class Build>
  Part unary(const char* kind, Part operand, Build build) {
    Automaton built = build(operand.grammar);
    if (built.size() > max_states_) return operand;
    Part p{std::move(built), kind, {}};
    if (keep_parts_) p.operands.push_back(std::move(operand));
    return p;
  }

  // many1 and many1_after: a seq of the operand and many of a copy of it.
  template <class Build>
  Part repeated(const char* kind, Part operand, Build build) {
    Automaton built = build(operand.grammar);
    if (built.size() > max_states_) return operand;
    Part p{std::move(built), kind, {}};
    if (keep_parts_) {
      Part copy = operand;
      Part rest{many(copy.grammar), "many", {}};
      rest.operands.push_back(std::move(copy));
      p.operands.push_back(std::move(operand));
      p.operands.push_back(std::move(rest));
    }
    return p;
  }

  Part binary(const char* kind, Part a, Part b) {
    const bool is_seq = std::string_view(kind) == "seq";
    Automaton built = is_seq ? seq(a.grammar, b.grammar) : alt(a.grammar, b.grammar);
    if (built.size() > max_states_) return a;
    Part p{std::move(built), kind, {}};
    // A seq of a grammar and many of an equal one is laid out as many1 is.
    if (is_seq && b.kind == "many" && keep_parts_ && dump(a.grammar) == dump(b.operands.front().grammar))
      p.kind = "many1";
    if (keep_parts_) {
      p.operands.push_back(std::move(a));
      p.operands.push_back(std::move(b));
    }
    return p;
  }

  // A word of 1..kMaxLiteral bytes. The empty word is refused, as documented; a
  // decoded empty one checks that and reads as one byte.
  Part literal_part() {
    const int length = in_.below(kMaxLiteral + 1);
    std::string word;
    for (int i = 0; i < length; ++i) word += static_cast<char>(decode_code(in_));
    if (word.empty()) {
      try {
        (void)literal(word);
        fail("literal of an empty word was not refused");
      } catch (const InvalidArgument&) {
      }
      word = "a";
    }
    return literal_of(word);
  }

  Part literal_of(std::string_view word) {
    Part p{literal(word), word.size() == 1 ? "primitive" : "seq", {}};
    if (keep_parts_ && word.size() > 1) {
      p.operands.push_back(leaf(chr(word.front())));
      p.operands.push_back(literal_of(word.substr(1)));
    }
    return p;
  }

  // seq or alt over 1..kMaxListParts parts, through an initializer list or a span,
  // which must give the binary forms folded from the right, state for state.
  Part list_part(const char* kind, int depth) {
    const bool is_seq = std::string_view(kind) == "seq";
    const int count = 1 + in_.below(kMaxListParts);
    const bool braced = in_.below(2) == 1;
    std::vector<Part> parts;
    std::size_t states = 0;
    for (int i = 0; i < count; ++i) {
      parts.push_back(part(depth + 1));
      states += parts.back().grammar.size() + 3;
      if (states > max_states_) {
        parts.pop_back();
        break;
      }
    }
    if (parts.empty()) return part(depth + 1);
    std::vector<Automaton> grammars;
    for (const Part& p : parts) grammars.push_back(p.grammar);
    Automaton built = braced && grammars.size() > 1 ? from_braces(is_seq, grammars)
                      : is_seq                         ? seq(grammars)
                                                       : alt(grammars);
    // The binary fold, which the list forms must equal.
    Part folded = std::move(parts.back());
    for (std::size_t i = parts.size() - 1; i-- > 0;) folded = binary_unbounded(kind, std::move(parts[i]), std::move(folded));
    if (dump(built) != dump(folded.grammar))
      fail(std::string(kind) + " over a list differs from the binary forms folded from the right");
    return folded;
  }

  // The list as an initializer list of the same grammars.
  static Automaton from_braces(bool is_seq, const std::vector<Automaton>& g) {
    switch (g.size()) {
      case 2: return is_seq ? seq({g[0], g[1]}) : alt({g[0], g[1]});
      case 3: return is_seq ? seq({g[0], g[1], g[2]}) : alt({g[0], g[1], g[2]});
      default: return is_seq ? seq({g[0], g[1], g[2], g[3]}) : alt({g[0], g[1], g[2], g[3]});
    }
  }

  // As binary, without the bound: the list was bounded as a whole.
  Part binary_unbounded(const char* kind, Part a, Part b) {
    const std::size_t saved = max_states_;
    max_states_ = static_cast<std::size_t>(-1);
    Part p = binary(kind, std::move(a), std::move(b));
    max_states_ = saved;
    return p;
  }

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

  ByteReader& in_;
  const Recorders& recorders_;
  std::size_t max_states_;
  int max_depth_;
  bool keep_parts_;
};

}  // namespace tabparse::fuzz
