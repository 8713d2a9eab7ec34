#pragma once
// The grammar of generated_pieces_fuzzer, shared by its emit host and the fuzzer:
// words joined by alt (rows of many groups, rows much like each other), numbers
// with a digit handler, and handlers of every kind, some called directly (by
// type) and some through their thunks. Every call is written to one log.

#include <string>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/combinators.h"

namespace generated_pieces {

inline std::string& log() {
  static std::string text;
  return text;
}

struct Mark {
  char tag;
  void operator()() const { log() += tag; }
};
struct Take {
  char tag;
  void operator()(int code) const {
    log() += tag;
    log() += static_cast<char>(code);
  }
};
using Direct = tabparse::CallDirectly<Mark, Take>;

inline tabparse::Automaton grammar() {
  using namespace tabparse;
  std::vector<Automaton> items;
  for (std::string_view word : {"if", "in", "int", "for", "fn", "do", "done", "else", "end", "x"}) {
    std::vector<Automaton> chars;
    for (char c : word) chars.push_back(chr(static_cast<unsigned char>(c)));
    items.push_back(chars.size() == 1 ? chars.front() : seq(chars));
  }
  items.push_back(many1(range_with('0', '9', Take{'d'})));
  items.push_back(chr_with('-', CharHandler(
                                    [](int code) {
                                      log() += 't';  // not "t" + ...: g++ 12 -O3 warns of an overlap there
                                      log() += std::to_string(code);
                                    },
                                    "minus")));
  const Automaton item = then_do(alt(items), Mark{'w'});
  const Automaton gap = alt(many1(chr(' ')), then_do(chr(';'), Handler([] { log() += ';'; }, "semicolon")));
  return many_after(Mark{'s'}, seq(item, gap));
}

}  // namespace generated_pieces
