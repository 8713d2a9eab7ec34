#include "engine/construct/eliminate.h"

#include <vector>

#include "engine/construct/checks.h"

namespace tabparse::detail {

namespace {

std::size_t index(int state) { return static_cast<std::size_t>(state); }

Automaton eliminate_pass_by_pass(Automaton a) {
  while (const std::optional<Hit> hit = find_first_epsilon(a)) a = remove_state(a, *hit);
  return a;
}

}  // namespace

std::optional<Hit> find_first_epsilon(const Automaton& a) {
  for (int i = 1; i < static_cast<int>(a.size()); ++i)
    if (const std::optional<int> t = first_epsilon(a[index(i)])) return Hit{i, *t};
  return std::nullopt;
}

Automaton remove_state(const Automaton& a, Hit hit) {
  const int i = hit.state;
  const int replacement = hit.target >= i ? hit.target - 1 : hit.target;
  auto renumber = [&](int x) { return x < i ? x : x == i ? replacement : x - 1; };
  Automaton result;
  result.reserve(a.size());
  for (int j = 0; j < static_cast<int>(a.size()); ++j) {
    if (j == i) continue;
    State& state = result.emplace_back();
    state.reserve(a[index(j)].size());
    for (const Transition& t : a[index(j)]) state.push_back(Transition{t.label, renumber(t.target)});
  }
  return result;
}

Automaton eliminate_epsilons(const Automaton& a) {
  return forwarding_fault(a) ? eliminate_pass_by_pass(a) : eliminate_in_one_sweep(a);
}

// One sweep: every forwarding state is removed at once. A target x becomes
//   the new number of x, when x is a kept state;
//   the new number of the end of x's forwarding chain, when x forwards;
//   x less the number of removed states, when x lies past the end (each pass
//   lowered it by one); x itself when it is negative (no pass touched it).
// This is what the passes give, since their renumbering keeps the order of states.
Automaton eliminate_in_one_sweep(const Automaton& a) {
  const int n = static_cast<int>(a.size());
  std::vector<int> renumbered(a.size());
  int kept = 0;
  for (int i = 0; i < n; ++i) renumbered[index(i)] = is_forwarding(a, i) ? -1 : kept++;
  const int removed = n - kept;

  // Where each forwarding chain ends, found once per state so that long chains
  // cost no more than short ones.
  std::vector<int> chain_end(a.size());
  for (int i = n - 1; i >= 0; --i) chain_end[index(i)] = i;
  std::vector<int> path;
  for (int i = 1; i < n; ++i) {
    int x = i;
    while (x > 0 && x < n && renumbered[index(x)] < 0 && chain_end[index(x)] == x) {
      path.push_back(x);
      x = *first_epsilon(a[index(x)]);
    }
    if (x > 0 && x < n) x = chain_end[index(x)];
    for (int on_path : path) chain_end[index(on_path)] = x;
    path.clear();
  }

  auto resolve = [&](int x) {
    if (x >= 0 && x < n) x = chain_end[index(x)];
    if (x < 0) return x;
    if (x >= n) return x - removed;
    return renumbered[index(x)];
  };

  Automaton result;
  result.reserve(index(kept));
  for (int i = 0; i < n; ++i) {
    if (renumbered[index(i)] < 0) continue;
    State& state = result.emplace_back();
    state.reserve(a[index(i)].size());
    for (const Transition& t : a[index(i)]) state.push_back(Transition{t.label, resolve(t.target)});
  }
  return result;
}

}  // namespace tabparse::detail
