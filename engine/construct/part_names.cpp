#include "engine/construct/part_names.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/construct/structure.h"
#include "engine/construct/tabulate.h"
#include "engine/text/code_ranges.h"

namespace tabparse::detail {

namespace {

constexpr int kUnknown = -2;  // a state whose chain is not followed yet
constexpr int kOnPath = -3;   // a state on the chain being followed
constexpr int kNone = -1;     // a chain that reads nothing: it ends, fails or goes round

std::size_t at(int state) { return static_cast<std::size_t>(state); }

// Where the steps that read nothing lead from `state` at `symbol`: the next state,
// or kNone where the chain ends without reading (an exit, kFailTarget, nothing
// defined). Sets `reads` when the state's own step reads the symbol.
int next_state(const Automaton& a, int state, int symbol, bool& reads) {
  reads = false;
  const State& here = a[at(state)];
  int target = kNone;
  if (is_forwarding(a, state)) {
    target = *first_epsilon(here);
  } else {
    const Step step = tabulate_symbol(here, symbol);
    if (step.consumes()) {
      reads = true;
      return state;
    }
    target = step.target;
  }
  // The grammar's own exits end the run, and so does kFailTarget; an embedded
  // part's exits forward.
  if (target < 0 || target >= static_cast<int>(a.size()) || is_exit(target)) return kNone;
  return target;
}

// For one symbol, the state whose step reads it at the end of each state's chain
// of steps that read nothing (kNone where none does), each chain followed once.
class ReadingStates {
 public:
  explicit ReadingStates(const Automaton& a) : a_(a), memo_(a.size(), kUnknown) {}

  void reset() { std::fill(memo_.begin(), memo_.end(), kUnknown); }

  int of(int start, int symbol) {
    path_.clear();
    int state = start;
    int found = kNone;
    for (;;) {
      const int known = memo_[at(state)];
      if (known == kOnPath) break;  // round a cycle: nothing is read
      if (known != kUnknown) {
        found = known;
        break;
      }
      memo_[at(state)] = kOnPath;
      path_.push_back(state);
      bool reads = false;
      const int next = next_state(a_, state, symbol, reads);
      if (reads) {
        found = state;
        break;
      }
      if (next == kNone) break;
      state = next;
    }
    for (const int passed : path_) memo_[at(passed)] = found;
    return found;
  }

 private:
  const Automaton& a_;
  std::vector<int> memo_;
  std::vector<int> path_;
};

// The state where the part whose head is `head` begins to read: the end of the
// head's forwarding chain.
int begin_of(const Automaton& a, int head) {
  int state = head;
  for (std::size_t links = 0; is_forwarding(a, state) && links <= a.size(); ++links) {
    const int next = *first_epsilon(a[at(state)]);
    if (next < 0 || next >= static_cast<int>(a.size())) break;
    state = next;
  }
  return state;
}

}  // namespace

bool has_names(const Automaton& grammar) {
  return std::any_of(grammar.begin(), grammar.end(), [](const State& s) { return part_name(s) != nullptr; });
}

PartNames part_names(const Automaton& grammar) {
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(grammar.size()); ++i)
    if (!is_forwarding(grammar, i)) kept.push_back(i);
  PartNames names(kept.size());
  if (!has_names(grammar)) return names;

  const Structure structure(grammar);
  const std::size_t nodes = static_cast<std::size_t>(structure.size());
  // The nearest named node at or above each node (parents come before their
  // operands), and the outermost named part that begins at each state.
  std::vector<int> named_up(nodes, -1);
  std::vector<int> begun_at(grammar.size(), -1);
  for (int node = 0; node < structure.size(); ++node) {
    const Node& here = structure[node];
    named_up[at(node)] = !here.name.empty() ? node : here.parent >= 0 ? named_up[at(here.parent)] : -1;
    if (here.name.empty()) continue;
    const int begins = structure.stands_for(begin_of(grammar, here.start));
    if (begins >= 0 && at(begins) < begun_at.size() && begun_at[at(begins)] < 0) begun_at[at(begins)] = node;
  }
  auto holds = [&](int node, int state) { return state >= structure[node].start && state < structure[node].end(); };

  const SymbolClasses classes = classes_cut_by(std::span<const State>(grammar));
  const std::vector<std::vector<CodeRange>> ranges = class_ranges(classes);
  // By row, the node each class's bytes are named by, or -1.
  std::vector<std::vector<int>> chosen(kept.size(), std::vector<int>(classes.end_class(), -1));
  ReadingStates reading(grammar);
  for (std::size_t c = 0; c < classes.end_class(); ++c) {
    const int symbol = classes.first_symbol(c);
    reading.reset();
    for (std::size_t row = 0; row < kept.size(); ++row) {
      const int k = reading.of(kept[row], symbol);
      if (k < 0) continue;
      const int here = structure.stands_for(kept[row]);
      const int read_at = structure.stands_for(k);
      const int begun = begun_at[at(here)];
      if (begun >= 0 && holds(begun, read_at)) {
        chosen[row][c] = begun;
        continue;
      }
      // The outermost named part around the reading step that does not hold the
      // row's state: the steps entered it.
      for (int node = named_up[at(structure.innermost(k))]; node >= 0 && !holds(node, here);) {
        chosen[row][c] = node;
        const int parent = structure[node].parent;
        node = parent >= 0 ? named_up[at(parent)] : -1;
      }
    }
  }

  for (std::size_t row = 0; row < kept.size(); ++row) {
    std::vector<int> order;  // the nodes named in this row, by their lowest byte
    for (std::size_t c = 0; c < classes.end_class(); ++c)
      if (chosen[row][c] >= 0 && std::find(order.begin(), order.end(), chosen[row][c]) == order.end())
        order.push_back(chosen[row][c]);
    std::vector<std::vector<CodeRange>> bytes(order.size());
    for (std::size_t c = 0; c < classes.end_class(); ++c) {
      if (chosen[row][c] < 0) continue;
      auto& to = bytes[at(static_cast<int>(std::find(order.begin(), order.end(), chosen[row][c]) - order.begin()))];
      to.insert(to.end(), ranges[c].begin(), ranges[c].end());
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string_view name = structure[order[i]].name;
      // Two parts of one name in a row read as one.
      auto same = std::find_if(names[row].begin(), names[row].end(), [&](const RowPart& p) { return p.name == name; });
      if (same == names[row].end()) {
        names[row].push_back(RowPart{std::string(name), joined(std::move(bytes[i]))});
      } else {
        same->bytes.insert(same->bytes.end(), bytes[i].begin(), bytes[i].end());
        same->bytes = joined(std::move(same->bytes));
      }
    }
    std::sort(names[row].begin(), names[row].end(),
              [](const RowPart& x, const RowPart& y) { return x.bytes.front() < y.bytes.front(); });
  }
  return names;
}

}  // namespace tabparse::detail
