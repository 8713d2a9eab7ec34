/*
 * Builds the trie of the words in memory, then turns its nodes into automaton states. Each state
 * but the start consumes name bytes and, where the name ends, calls the handler of the word that
 * ends at its node, or on_name. One further state, kPlain, loops on itself and serves names that
 * have left the trie.
 */
#include "bench/large/names.h"

#include <cstddef>
#include <map>

namespace large {

using namespace tabparse;

Automaton names(const std::vector<std::string>& words, const std::vector<Handler>& on_word, const Handler& on_name,
                const NameBytes& bytes, const CharHandler& letter) {
  constexpr int kPlain = kFirstInnerState;  // in a name that no word begins
  std::vector<std::map<unsigned char, int>> children(1);
  // Runs parallel to children: the index of the word ending at a node, -1 for none. A word listed
  // twice keeps its later index.
  std::vector<int> word_at(1, -1);
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::size_t node = 0;
    for (const char ch : words[w]) {
      const auto byte = static_cast<unsigned char>(ch);
      auto [it, fresh] = children[node].try_emplace(byte, static_cast<int>(children.size()));
      if (fresh) {
        children.emplace_back();
        word_at.push_back(-1);
      }
      node = static_cast<std::size_t>(it->second);
    }
    word_at[node] = static_cast<int>(w);
  }
  const auto consume = [&](int lo, int hi, int to) {
    return letter ? Transition{CharRangeAction{lo, hi, letter}, to} : Transition{CharRange{lo, hi}, to};
  };
  // Node 0 is the start; node n > 0 is state kPlain + n.
  const auto state_of = [](int node) { return node == 0 ? kStartState : kPlain + node; };
  const auto name_bytes = [&](State& s, const std::vector<std::pair<int, int>>& ranges) {
    for (const auto& [lo, hi] : ranges) s.push_back(consume(lo, hi, kPlain));
  };
  // Node 0 lives at kStartState, which leaves slot kPlain + 0 for plain names. With "if" and "in"
  // the trie has 4 nodes, so the last state is kPlain + 3.
  Automaton a(static_cast<std::size_t>(kPlain) + children.size());
  name_bytes(a[kPlain], bytes.rest);
  a[kPlain].push_back(Transition{Action{on_name}, kAcceptState});
  for (std::size_t node = 0; node < children.size(); ++node) {
    State& s = a[static_cast<std::size_t>(state_of(static_cast<int>(node)))];
    name_bytes(s, node == 0 ? bytes.first : bytes.rest);
    // Later ranges win: a word's next byte over the plain name's.
    for (const auto& [byte, child] : children[node]) s.push_back(consume(byte, byte, state_of(child)));
    // The start never looks at word_at, so an empty name is rejected.
    if (node == 0)
      s.push_back(Transition{Otherwise{}, kRejectState});
    else if (word_at[node] >= 0)
      s.push_back(Transition{Action{on_word[static_cast<std::size_t>(word_at[node])]}, kAcceptState});
    else
      s.push_back(Transition{Action{on_name}, kAcceptState});
  }
  return a;
}

}  // namespace large
