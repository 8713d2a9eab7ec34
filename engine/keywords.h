#pragma once
// A set of words as one grammar: a deterministic trie, so that words which share a
// beginning are all found.
//
//   Automaton keyword = keywords({{"for", on_for}, {"foo", on_foo}, {"if"}, {"int"}});
//
// A run reads letters as long as some word of the set goes on with them, and then
// stops at the first symbol that no word goes on with (or at the end of the text):
// if the letters read make a word of the set, it calls that word's handler, if it
// has one, and accepts without consuming that symbol; otherwise it rejects there.
// So the longest word that the text begins with is found, the way a tokenizer
// finds it: "forx" is "for", "formatx" is "format" when both are words. Nothing is
// given back: when "format" is a word and "form" is not, "formx" is rejected after
// "form", although "for" is a word (add "form" to the set, or end the shorter word
// with what must follow it).
//
// Unlike alt over the words' sequences, which commits to the first alternative that
// reads the first letter and never tries another (alt of "for" and "foo" rejects
// "foo" after the "fo" the first consumed, and takes "for" from "format"), the trie
// reads each letter once, for every word at the same time. It is built in time
// linear in the letters, and its states are the trie's nodes: one per distinct
// beginning of a word.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/automaton.h"

namespace tabparse {

struct Keyword {
  Keyword(std::string w, Handler h = {}) : word(std::move(w)), handler(std::move(h)) {}  // NOLINT: {"if"} reads as a word
  Keyword(const char* w, Handler h = {}) : word(w), handler(std::move(h)) {}              // NOLINT
  std::string word;  // its bytes; the empty word makes the empty text a match
  Handler handler;   // called when this word is the one found; may be empty
};

// The trie of `words`, in any order. Raises InvalidArgument for a word given twice.
Automaton keywords(const std::vector<Keyword>& words);
Automaton keywords(std::initializer_list<Keyword> words);

}  // namespace tabparse
