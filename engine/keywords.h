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
//
// A set of many words takes one handler for them all, which receives the word's
// index in the list, or a value given with each word:
//
//   keywords({"for", "if", "int"}, on_word)                 on_word(0), (1) or (2)
//   keywords({{"for", kFor}, {"if", kIf}}, on_word, "kw")   on_word(kFor) or (kIf)
//
// Each word's step then calls a KeywordCall<F>, F being on_word's type, which
// calls the one on_word that all the words share; so a hundred words are one type
// for CallDirectly (CallDirectly<KeywordCall<Method<&Reader::word>>>), and a run
// told of it calls on_word inline. Every form of a run sees them as the Handlers
// they are. With a name, each word's handler is named name(value) in dumps.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

// A word of a set with one handler, and the value that the handler receives for
// it: its index in the list unless given. A list gives every word a value or none.
struct KeywordValue {
  KeywordValue(std::string w) : word(std::move(w)) {}  // NOLINT: {"if"} reads as a word
  KeywordValue(const char* w) : word(w) {}             // NOLINT
  KeywordValue(std::string w, int v) : word(std::move(w)), value(v) {}
  KeywordValue(const char* w, int v) : word(w), value(v) {}
  std::string word;
  std::optional<int> value;
};

// The handler of each word of keywords(words, on_word): on_word, shared by all the
// words of the set, called with the word's value.
template <class F>
struct KeywordCall {
  std::shared_ptr<F> on_word;
  int value;
  void operator()() const { (*on_word)(value); }
};

namespace detail {
// The value of each of `words`, in their order; raises InvalidArgument when some
// words are given a value and others not.
std::vector<int> keyword_values(const std::vector<KeywordValue>& words);
}  // namespace detail

// The trie of `words` (as keywords above), calling on_word with the value of the
// word found.
template <class F>
  requires std::is_invocable_v<std::decay_t<F>&, int>
Automaton keywords(const std::vector<KeywordValue>& words, F&& on_word, const std::string& name = {}) {
  using Call = KeywordCall<std::decay_t<F>>;
  const std::vector<int> values = detail::keyword_values(words);
  const auto shared = std::make_shared<std::decay_t<F>>(std::forward<F>(on_word));
  std::vector<Keyword> set;
  set.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    set.emplace_back(
        words[i].word,
        Handler(Call{shared, values[i]}, name.empty() ? std::string() : name + "(" + std::to_string(values[i]) + ")"));
  return keywords(set);
}

}  // namespace tabparse
