#pragma once
// Names with some words told apart, as a lexer generator builds them from
// `"word" | "other" | ... | first rest*`: the trie of the words, left for the
// state of a plain name at the first byte that no word goes on with. keywords(...)
// alone would find "for" at the start of "format"; here the name decides, when it
// ends, which handler is called. The C lexer's names and reserved words and the
// request heads' header names are both built so.

#include <string>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"

namespace large {

// The bytes a name may begin with and go on with, as ranges lo..hi.
struct NameBytes {
  std::vector<std::pair<int, int>> first;
  std::vector<std::pair<int, int>> rest;
};

// Reads a name while its bytes are in `bytes`, calling `letter` on each (when it
// holds a handler), and accepts at the first other byte, without consuming it,
// after calling on_word[i] if the name is words[i], else on_name. Rejects when
// the first byte cannot begin a name. Every word must be a name.
tabparse::Automaton names(const std::vector<std::string>& words, const std::vector<tabparse::Handler>& on_word,
                          const tabparse::Handler& on_name, const NameBytes& bytes,
                          const tabparse::CharHandler& letter);

}  // namespace large
