#include "engine/construct/part_names.h"

#include <algorithm>
#include <cstddef>
#include <optional>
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

// Where each state forwards (the target of its first Epsilon), or nothing for a
// state that does not: found once, since every chain asks at every state.
using Forwards = std::vector<std::optional<int>>;

Forwards forwarding_targets(const Automaton& a) {
  Forwards targets(a.size());
  for (int state = 1; state < static_cast<int>(a.size()); ++state) targets[at(state)] = first_epsilon(a[at(state)]);
  return targets;
}

// Where the steps that read nothing lead from `state` at `symbol`: the next state,
// or kNone where the chain ends without reading (an exit, kFailTarget, nothing
// defined). Sets `reads` when the state's own step reads the symbol.
int next_state(const Automaton& a, const Forwards& forwards, int state, int symbol, bool& reads) {
  reads = false;
  int target = forwards[at(state)].value_or(kNone);
  if (!forwards[at(state)]) {
    const Step step = tabulate_symbol(a[at(state)], symbol);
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

// What the chain of steps that read nothing from a state, at one symbol, ends
// in: the state whose step reads the symbol (kNone where none does), and the
// outermost named part whose head the chain passes that holds that step (-1 for
// none).
struct Reading {
  int state = kNone;
  int part = -1;
};

// The Reading of every state for one symbol, each chain followed once: a chain
// that joins one already followed ends as it does, with the heads passed before
// the join added.
class ReadingStates {
 public:
  // `head_of` gives the named node whose head each state is (-1 for none).
  ReadingStates(const Automaton& a, const Structure& structure, const std::vector<int>& head_of,
                const Forwards& forwards)
      : a_(a),
        structure_(structure),
        head_of_(head_of),
        forwards_(forwards),
        memo_(a.size()),
        marks_(a.size(), kUnknown) {}

  void reset() { std::fill(marks_.begin(), marks_.end(), kUnknown); }

  Reading of(int start, int symbol) {
    path_.clear();
    Reading found;
    for (int state = start;;) {
      const int mark = marks_[at(state)];
      if (mark == kOnPath) break;  // round a cycle: nothing is read
      if (mark != kUnknown) {
        found = memo_[at(state)];
        break;
      }
      marks_[at(state)] = kOnPath;
      path_.push_back(state);
      bool reads = false;
      const int next = next_state(a_, forwards_, state, symbol, reads);
      if (reads) {
        found.state = state;
        break;
      }
      if (next == kNone) break;
      state = next;
    }
    const int read_at = found.state >= 0 ? structure_.stands_for(found.state) : kNone;
    for (std::size_t i = path_.size(); i-- > 0;) {
      const int passed = path_[i];
      if (found.state >= 0) {
        const int head = head_of_[at(structure_.stands_for(passed))];
        if (head >= 0 && holds(head, read_at) && outer(head, found.part)) found.part = head;
      }
      memo_[at(passed)] = found;
      marks_[at(passed)] = 0;
    }
    return found;
  }

  bool holds(int node, int state) const {
    return state >= structure_[node].start && state < structure_[node].end();
  }
  // Whether `node` is outside `other`, when both hold one state: it starts
  // earlier, or at the same state and ends later.
  bool outer(int node, int other) const {
    if (other < 0) return true;
    const Node& x = structure_[node];
    const Node& y = structure_[other];
    return x.start < y.start || (x.start == y.start && x.end() > y.end());
  }

 private:
  const Automaton& a_;
  const Structure& structure_;
  const std::vector<int>& head_of_;
  const Forwards& forwards_;
  std::vector<Reading> memo_;
  std::vector<int> marks_;
  std::vector<int> path_;
};

// The state where the part whose head is `head` begins to read: the end of the
// head's forwarding chain (which check_forwarding has found to have no cycle).
int begin_of(const Forwards& forwards, int head) {
  int state = head;
  for (std::size_t links = 0; forwards[at(state)] && links <= forwards.size(); ++links) {
    const int next = *forwards[at(state)];
    if (next < 0 || next >= static_cast<int>(forwards.size())) break;
    state = next;
  }
  return state;
}

}  // namespace

bool has_names(const Automaton& grammar) {
  return std::any_of(grammar.begin(), grammar.end(), [](const State& s) { return part_name(s) != nullptr; });
}

PartNames part_names(const Automaton& grammar) {
  const Forwards forwards = forwarding_targets(grammar);
  std::vector<int> kept;
  for (int i = 0; i < static_cast<int>(grammar.size()); ++i)
    if (!forwards[at(i)]) kept.push_back(i);
  PartNames names(kept.size());
  if (!has_names(grammar)) return names;

  const Structure structure(grammar);
  // The named node whose head each state is, and the outermost named part that
  // begins at each state (the end of its head's forwarding chain).
  std::vector<int> head_of(grammar.size(), -1);
  std::vector<int> begun_at(grammar.size(), -1);
  for (int node = 0; node < structure.size(); ++node) {
    const Node& here = structure[node];
    if (here.name.empty()) continue;
    head_of[at(here.start)] = node;
    const int begins = structure.stands_for(begin_of(forwards, here.start));
    // Parents come before their operands: the first to begin somewhere is outermost.
    if (begins >= 0 && at(begins) < begun_at.size() && begun_at[at(begins)] < 0) begun_at[at(begins)] = node;
  }

  const SymbolClasses classes = classes_cut_by(std::span<const State>(grammar));
  const std::vector<std::vector<CodeRange>> ranges = class_ranges(classes);
  // By row, the node each class's bytes are named by, or -1.
  std::vector<std::vector<int>> chosen(kept.size(), std::vector<int>(classes.end_class(), -1));
  ReadingStates reading(grammar, structure, head_of, forwards);
  for (std::size_t c = 0; c < classes.end_class(); ++c) {
    const int symbol = classes.first_symbol(c);
    reading.reset();
    for (std::size_t row = 0; row < kept.size(); ++row) {
      const Reading read = reading.of(kept[row], symbol);
      if (read.state < 0) continue;
      // A part begun where the row stands was entered by the forwarding steps that
      // led here, which elimination removed; those after are the chain's.
      int part = read.part;
      const int begun = begun_at[at(structure.stands_for(kept[row]))];
      if (begun >= 0 && reading.holds(begun, structure.stands_for(read.state)) && reading.outer(begun, part))
        part = begun;
      chosen[row][c] = part;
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
