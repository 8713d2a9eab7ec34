#include "engine/compile.h"

#include <cstdint>
#include <variant>

#include "engine/error.h"

namespace tabparse {

namespace {

std::size_t index(int state) { return static_cast<std::size_t>(state); }

// The target of the first Epsilon of a state, if it has one.
std::optional<int> first_epsilon(const State& state) {
  for (const Transition& t : state)
    if (std::holds_alternative<Epsilon>(t.label)) return t.target;
  return std::nullopt;
}

bool holds_epsilon(const Automaton& a, int state) {
  return index(state) < a.size() && first_epsilon(a[index(state)]).has_value();
}

// Whether the one-sweep elimination gives the pass-by-pass result: it does unless a
// pass would remove state 1 or 2, or meet an Epsilon that leads to its own state.
bool forwarding_is_well_formed(const Automaton& a) {
  try {
    check_forwarding(a);
    return true;
  } catch (const MalformedGrammar&) {
    return false;
  }
}

Automaton eliminate_pass_by_pass(Automaton a) {
  while (const std::optional<Hit> hit = find_first_epsilon(a)) a = remove_state(a, *hit);
  return a;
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

// The numbers, in the automaton as built, of the states that elimination keeps.
std::vector<int> kept_states(const Automaton& a) {
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(a.size()); ++i)
    if (!is_forwarding(a, i)) kept.push_back(i);
  return kept;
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
  return forwarding_is_well_formed(a) ? eliminate_in_one_sweep(a) : eliminate_pass_by_pass(a);
}

void check_forwarding(const Automaton& a) {
  for (int exit : {kAcceptState, kRejectState})
    if (holds_epsilon(a, exit))
      throw MalformedGrammar(exit, MalformedGrammar::kAnySymbol,
                             "an exit state holds an Epsilon, so eliminating it would renumber the exits");

  // Follow each forwarding chain once; a chain that meets itself is a cycle.
  enum : std::uint8_t { kOpen, kOnPath, kDone };
  const int n = static_cast<int>(a.size());
  std::vector<std::uint8_t> mark(a.size(), kOpen);
  std::vector<int> path;
  for (int i = 1; i < n; ++i) {
    int x = i;
    while (x > 0 && x < n && is_forwarding(a, x) && mark[index(x)] != kDone) {
      if (mark[index(x)] == kOnPath)
        throw MalformedGrammar(x, MalformedGrammar::kAnySymbol,
                               "its Epsilon leads back to it through forwarding states");
      mark[index(x)] = kOnPath;
      path.push_back(x);
      x = *first_epsilon(a[index(x)]);
    }
    for (int on_path : path) mark[index(on_path)] = kDone;
    path.clear();
  }
}

void check_progress(const CompactTable& table) {
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  auto node = [width](std::size_t state, std::size_t c) { return state * width + c; };
  auto usable = [&](int target) { return target >= 0 && index(target) < n && !is_exit(target); };

  // A run can stand in state s with a symbol of class c ahead when s is entered by
  // a consuming step (any symbol may follow) or by a non-consuming step taken at c.
  std::vector<std::uint8_t> reached(n * width, 0);
  std::vector<std::uint8_t> entered_by_consuming(n, 0);
  std::vector<std::size_t> queue;
  auto enter_any = [&](std::size_t s) {
    if (entered_by_consuming[s]) return;
    entered_by_consuming[s] = 1;
    for (std::size_t c = 0; c < width; ++c)
      if (!reached[node(s, c)]) {
        reached[node(s, c)] = 1;
        queue.push_back(node(s, c));
      }
  };
  if (n > kStartState) enter_any(kStartState);
  while (!queue.empty()) {
    const std::size_t at = queue.back();
    queue.pop_back();
    const std::size_t c = at % width;
    const Step step = table.at(at / width, c);
    if (!usable(step.target)) continue;  // an exit ends the run; a bad target raises
    if (step.consumes()) {
      enter_any(index(step.target));
    } else if (!reached[node(index(step.target), c)]) {
      reached[node(index(step.target), c)] = 1;
      queue.push_back(node(index(step.target), c));
    }
  }

  // Among reachable nodes each has one non-consuming successor at most, so a
  // cycle is found by following each chain once. The marks reuse `reached`.
  enum : std::uint8_t { kUnreached, kOpen, kOnPath, kDone };
  std::vector<std::uint8_t>& mark = reached;
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < n * width; ++start) {
    if (mark[start] == kUnreached) continue;
    std::size_t at = start;
    const std::size_t c = start % width;
    while (mark[at] != kDone) {
      if (mark[at] == kOnPath)
        throw MalformedGrammar(static_cast<int>(at / width), table.classes().first_symbol(c),
                               "handlers are called round a cycle of steps that consume nothing "
                               "(a repetition whose body can succeed without consuming input?)");
      mark[at] = kOnPath;
      path.push_back(at);
      const Step step = table.at(at / width, c);
      if (step.consumes() || !usable(step.target)) break;
      at = node(index(step.target), c);
    }
    for (std::size_t on_path : path) mark[on_path] = kDone;
    path.clear();
  }
}

void check_progress(const TransitionTable& table) { check_progress(compact(table)); }

CompactTable compile(const Automaton& a) {
  check_forwarding(a);
  const Automaton eliminated = eliminate_epsilons(a);
  try {
    CompactTable table = tabulate_compact(eliminated);
    check_handlers(table);
    table = merge_columns(collapse(std::move(table)));
    check_progress(table);
    return table;
  } catch (const MalformedGrammar& fault) {
    throw fault.renumbered(kept_states(a)[index(fault.state())]);
  }
}

}  // namespace tabparse
