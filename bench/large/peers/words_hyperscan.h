#pragma once
// A word list's job (the keywords and trie shapes of large_grammars.h: words, each
// followed by a space, counted) done by Hyperscan in literal mode: each word and
// its space one literal of a block-mode database. Hyperscan reports every literal
// wherever it ends, so a word inside another ("bc " in "abc ") is reported too: a
// match counts only where it begins a word, at the start of the text or after a
// space. That counts the words of any text that the grammar reads whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct hs_database;
struct hs_scratch;

namespace large_peers {

class HyperscanWords {
 public:
  // std::runtime_error with Hyperscan's message when it cannot compile the words.
  explicit HyperscanWords(const std::vector<std::string>& words);
  ~HyperscanWords();
  HyperscanWords(const HyperscanWords&) = delete;
  HyperscanWords& operator=(const HyperscanWords&) = delete;

  // How many of the words, each followed by a space, begin a word of `text`.
  std::uint64_t count(std::string_view text);

 private:
  hs_database* database_ = nullptr;
  hs_scratch* scratch_ = nullptr;
  std::vector<unsigned> lengths_;  // of each literal, by its id
};

}  // namespace large_peers
