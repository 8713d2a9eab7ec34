/*
 * Builds a trie of the words, one node per distinct prefix, then turns each node into one state of
 * an Automaton. Nodes are first numbered in insertion order and then renumbered by a sorted walk,
 * so the table depends on the set of words alone. The value helper runs before this, when one
 * handler serves the whole set.
 */
#include "engine/keywords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/text/symbol.h"
#include "engine/error.h"

namespace tabparse {

using detail::quoted;

Automaton keywords(const std::vector<Keyword>& words) {
  // The trie's edges, found by (node, byte) so that each letter costs one lookup.
  std::unordered_map<std::uint64_t, std::size_t> child;
  // Indexed by node, as is word_at; node 0 is the root, and both grow together.
  std::vector<std::vector<std::pair<unsigned char, std::size_t>>> children(1);
  std::vector<const Keyword*> word_at(1, nullptr);  // the word that ends at each node
  for (const Keyword& k : words) {
    std::size_t node = 0;
    for (const char ch : k.word) {
      const auto byte = static_cast<unsigned char>(ch);
      // The new node's number is the current size, so it must be taken before children grows. The
      // low eight bits hold the byte: node 3 with 'a' (97) gives key 865.
      const auto [it, fresh] = child.try_emplace(static_cast<std::uint64_t>(node) << 8 | byte, children.size());
      if (fresh) {
        children[node].emplace_back(byte, children.size());
        children.emplace_back();
        word_at.push_back(nullptr);
      }
      node = it->second;
    }
    if (word_at[node] != nullptr) throw InvalidArgument("keywords: the word " + quoted(k.word) + " is given twice");
    word_at[node] = &k;
  }

  // States in the order of a walk of the trie with each node's letters sorted, so
  // that the order of the words makes no difference.
  std::vector<int> state(children.size());
  std::vector<std::size_t> stack{0};
  for (std::size_t next = 0; !stack.empty(); ++next) {
    const std::size_t node = stack.back();
    stack.pop_back();
    state[node] = next == 0 ? kStartState : static_cast<int>(next) + kFirstInnerState - 1;
    std::sort(children[node].begin(), children[node].end());
    // Pushed in reverse so that the smallest byte is popped first. For "for", "foo" the nodes 0 to
    // 4 are visited 0, 1, 2, 4, 3, so "foo" gets kFirstInnerState + 2.
    for (auto it = children[node].rbegin(); it != children[node].rend(); ++it) stack.push_back(it->second);
  }

  Automaton a(children.size() + 2);
  for (std::size_t node = 0; node < children.size(); ++node) {
    State& s = a[static_cast<std::size_t>(state[node])];
    s.reserve(children[node].size() + 1);
    for (const auto& [byte, next] : children[node]) s.push_back(Transition{CharRange{byte, byte}, state[next]});
    const Keyword* word = word_at[node];
    if (word == nullptr)
      s.push_back(Transition{Otherwise{}, kRejectState});
    else if (word->handler)
      s.push_back(Transition{Action{word->handler}, kAcceptState});
    else
      s.push_back(Transition{Otherwise{}, kAcceptState});
  }
  return a;
}

Automaton keywords(std::initializer_list<Keyword> words) { return keywords(std::vector<Keyword>(words)); }

std::vector<int> detail::keyword_values(const std::vector<KeywordValue>& words) {
  std::vector<int> values;
  values.reserve(words.size());
  for (const KeywordValue& w : words) {
    // Reached only inside the loop, so an empty list never calls front().
    const KeywordValue& first = words.front();
    if (w.value.has_value() != first.value.has_value()) {
      const KeywordValue& with = w.value ? w : first;
      const KeywordValue& without = w.value ? first : w;
      throw InvalidArgument("keywords: the word " + quoted(with.word) + " has a value and " + quoted(without.word) +
                            " none; give every word a value, or none to have their indexes");
    }
    // One value is pushed per word, so the size before the push is this word's index.
    values.push_back(w.value.value_or(static_cast<int>(values.size())));
  }
  return values;
}

}  // namespace tabparse
