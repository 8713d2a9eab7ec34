#include "engine/construct/part_runs.h"

#include <algorithm>
#include <bit>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>

#include "engine/construct/example_text.h"
#include "engine/construct/tabulate.h"

namespace tabparse::detail {

namespace {

std::size_t index(int state) { return static_cast<std::size_t>(state); }

// Whether a label reads a symbol of its own: a range over some byte, or AtEnd.
bool reads_some_symbol(const Label& label) {
  if (const auto* r = std::get_if<CharRange>(&label)) return std::max(r->lo, 0) <= std::min(r->hi, 255);
  if (const auto* r = std::get_if<CharRangeAction>(&label)) return std::max(r->lo, 0) <= std::min(r->hi, 255);
  return std::holds_alternative<AtEnd>(label);
}

bool calls_empty_handler(const Step& step) {
  return (step.move == Move::ConsumeCall || step.move == Move::StayCall) && step.callee == nullptr;
}

// The most entries kept for the steps from the parts' heads: 128 MiB of them.
constexpr std::uint64_t kMostKept = std::uint64_t{1} << 24;
// Targets as kept: 29 bits, below the outcome's 3.
constexpr std::uint32_t kTargetBits = 29;

}  // namespace

PartRuns::PartRuns(const Automaton& grammar, const Structure& structure)
    : grammar_(grammar),
      structure_(structure),
      states_(static_cast<int>(grammar.size())),
      classes_(classes_cut_by(grammar)) {
  const std::size_t n = grammar.size();
  const std::size_t width = classes_.count;
  for (std::size_t c = 0; c < width; ++c) {
    symbol_.push_back(c == classes_.end_class() ? kEndOfInput : classes_.first_symbol(c));
    readable_.push_back(readable_symbol(classes_, c));
  }

  forwards_.resize(n);
  forward_to_.assign(n, -1);
  for (std::size_t s = 0; s < n; ++s) {
    forwards_[s] = is_forwarding(grammar, static_cast<int>(s));
    if (forwards_[s]) forward_to_[s] = *first_epsilon(grammar[s]);
  }

  read_forest();
  find_runnable();
  find_classes();

  // The kept steps: one entry per combinator and class while they fit, a cache of
  // them past that.
  const auto nodes = static_cast<std::size_t>(structure.size());
  combinator_.assign(nodes, -1);
  std::uint64_t combinators = 0;
  for (std::size_t node = 0; node < nodes; ++node)
    if (!structure[static_cast<int>(node)].leaf()) combinator_[node] = static_cast<int>(combinators++);
  const std::uint64_t entries = std::bit_ceil(std::clamp<std::uint64_t>(combinators * width, 1, kMostKept));
  kept_.assign(entries, 0);
  kept_mask_ = entries - 1;
  kept_shift_ = static_cast<unsigned>(std::countr_zero(entries));
}

// The forest: a state whose step is the same at every symbol and reads nothing
// hangs below the state it leads to. A cycle of such steps is cut, every state on
// it a root, so that a run goes round it state by state until its check finds it.
void PartRuns::read_forest() {
  const Automaton& grammar = grammar_;
  const Structure& structure = structure_;
  const std::size_t n = grammar.size();
  up_.assign(n, -1);
  for (std::size_t s = 0; s < n; ++s) {
    const State& state = grammar[s];
    std::optional<int> target;
    if (forwards_[s]) {
      target = first_epsilon(state);
    } else if (std::none_of(state.begin(), state.end(), [](const Transition& t) { return reads_some_symbol(t.label); })) {
      for (const Transition& t : state)
        if (is_default(t.label)) target = t.target;
    }
    if (target && *target >= 0 && *target < states_) up_[s] = *target;
  }
  {
    std::vector<std::uint8_t> mark(n, 0);  // 0 unseen, 1 on the chain followed, 2 done
    std::vector<int> chain;
    for (std::size_t s = 0; s < n; ++s) {
      int x = static_cast<int>(s);
      while (x >= 0 && mark[index(x)] == 0) {
        mark[index(x)] = 1;
        chain.push_back(x);
        x = up_[index(x)];
      }
      if (x >= 0 && mark[index(x)] == 1)
        for (auto at = std::find(chain.begin(), chain.end(), x); at != chain.end(); ++at) up_[index(*at)] = -1;
      for (const int passed : chain) mark[index(passed)] = 2;
      chain.clear();
    }
  }
  std::vector<int> first_child(n + 1, 0);
  for (std::size_t s = 0; s < n; ++s)
    if (up_[s] >= 0) ++first_child[index(up_[s]) + 1];
  for (std::size_t s = 0; s < n; ++s) first_child[s + 1] += first_child[s];
  std::vector<int> children(index(first_child[n]));
  {
    std::vector<int> filled(first_child.begin(), first_child.end() - 1);
    for (std::size_t s = 0; s < n; ++s)
      if (up_[s] >= 0) children[index(filled[index(up_[s])]++)] = static_cast<int>(s);
  }
  enter_.assign(n, 0);
  leave_.assign(n, 0);
  root_.assign(n, -1);
  kept_row_.assign(n, -1);
  head_.assign(n, -1);
  auto is_head = [&](int s) { return structure[structure.innermost(s)].start == s; };
  auto place = [&](int s, int above) {
    const bool forwards = forwards_[index(s)];
    root_[index(s)] = above < 0 ? s : root_[index(above)];
    kept_row_[index(s)] = !forwards ? s : above < 0 ? -1 : kept_row_[index(above)];
    head_[index(s)] = is_head(s) ? s : above < 0 ? -1 : head_[index(above)];
  };
  int clock = 0;
  std::vector<std::pair<int, int>> open;  // a state, and the next of its children to visit
  for (std::size_t r = 0; r < n; ++r) {
    if (up_[r] >= 0) continue;
    place(static_cast<int>(r), -1);
    enter_[r] = clock++;
    open.emplace_back(static_cast<int>(r), first_child[r]);
    while (!open.empty()) {
      auto& [s, next] = open.back();
      if (next == first_child[index(s) + 1]) {
        leave_[index(s)] = clock;
        open.pop_back();
        continue;
      }
      const int child = children[index(next++)];
      place(child, s);
      enter_[index(child)] = clock++;
      open.emplace_back(child, first_child[index(child)]);
    }
  }

}

// What makes a part unfit to run alone, found once for all of them, from the
// leaves up: a node holds what its own states hold and what its operands hold,
// its operands' exits included; its own exits are emptied in a part of its own.
void PartRuns::find_runnable() {
  const Automaton& grammar = grammar_;
  const Structure& structure = structure_;
  const std::size_t n = grammar.size();
  const std::size_t width = classes_.count;
  const auto nodes = static_cast<std::size_t>(structure.size());
  std::vector<int> low(nodes, states_);
  std::vector<int> high(nodes, -1);
  std::vector<bool> empty_call(nodes, false);
  std::vector<bool> loop(nodes, false);
  auto take_state = [&](std::size_t node, int s) {
    const State& state = grammar[index(s)];
    if (is_forwarding(grammar, s)) {
      const int t = *first_epsilon(state);
      if (t >= 0) low[node] = std::min(low[node], t), high[node] = std::max(high[node], t);
      return;
    }
    bool may_call_empty = false;
    for (const Transition& t : state) {
      if (t.target >= 0) low[node] = std::min(low[node], t.target), high[node] = std::max(high[node], t.target);
      if (const auto* r = std::get_if<CharRangeAction>(&t.label); r && !r->handler) may_call_empty = true;
      if (const auto* act = std::get_if<Action>(&t.label); act && !act->handler) may_call_empty = true;
    }
    if (!may_call_empty) return;
    for (std::size_t c = 0; c < width && !empty_call[node]; ++c)
      if (calls_empty_handler(tabulate_symbol(state, symbol_[c]))) empty_call[node] = true;
  };
  // A cycle of steps that read nothing, at one class: the innermost part that
  // holds all of it (but not through its exits) holds a loop. One in commit's
  // first copy is also the same cycle in its operand, which a run of the grammar
  // may never reach there (it enters the operand only once it has read), but a
  // run of the operand alone reaches from its head as the first copy does.
  std::vector<int> placed;
  auto place_cycle = [&](std::span<const int> cycle) {
    placed.assign(cycle.begin(), cycle.end());
    for (;;) {
      const auto [lo, hi] = std::minmax_element(placed.begin(), placed.end());
      int holder = -1;
      for (int node = structure.innermost(*lo); node >= 0 && holder < 0; node = structure[node].parent) {
        const Node& part = structure[node];
        const bool through_exit = std::any_of(placed.begin(), placed.end(), [&](int s) {
          return s == part.start + kAcceptState || s == part.start + kRejectState;
        });
        if (part.start <= *lo && *hi < part.end() && !through_exit) holder = node;
      }
      if (holder < 0) return;
      loop[index(holder)] = true;
      const Node& part = structure[holder];
      if (part.kind != "commit" || *hi >= structure[part.operands[0]].start) return;
      for (int& s : placed) s = part.copied[static_cast<std::size_t>(s - (part.start + kFirstInnerState))];
    }
  };
  {
    // Only cycles that a run of the whole grammar reaches count: a part that holds
    // one reaches it from its own head too, while one that no run reaches is dead
    // code that make_parser accepts (its runs that meet it are not told).
    std::vector<bool> reached(n * width, false);
    std::vector<bool> entered(n, false);  // by a step that consumes: any class may follow
    std::vector<int> unread{kStartState};
    if (n > 0) entered[kStartState] = true;
    while (!unread.empty()) {
      const int s = unread.back();
      unread.pop_back();
      for (std::size_t c = 0; c < width; ++c)
        for (int x = s; x >= 0 && x < states_ && !reached[index(x) * width + c];) {
          reached[index(x) * width + c] = true;
          const Step step = step_at(x, c);
          if (step.consumes()) {
            if (step.target >= 0 && step.target < states_ && !entered[index(step.target)]) {
              entered[index(step.target)] = true;
              unread.push_back(step.target);
            }
            break;
          }
          x = step.target;
        }
    }
    std::vector<std::uint8_t> mark(n);
    std::vector<int> chain;
    for (std::size_t c = 0; c < width; ++c) {
      std::fill(mark.begin(), mark.end(), 0);
      for (std::size_t s = 0; s < n; ++s) {
        if (!reached[s * width + c]) continue;
        int x = static_cast<int>(s);
        while (x >= 0 && mark[index(x)] == 0) {
          mark[index(x)] = 1;
          chain.push_back(x);
          const Step step = step_at(x, c);
          x = step.consumes() || step.target < 0 || step.target >= states_ ? -1 : step.target;
        }
        if (x >= 0 && mark[index(x)] == 1) {
          const auto from = std::find(chain.begin(), chain.end(), x);
          place_cycle(std::span<const int>(&*from, static_cast<std::size_t>(chain.end() - from)));
        }
        for (const int passed : chain) mark[index(passed)] = 2;
        chain.clear();
      }
    }
  }
  runnable_.assign(nodes, false);
  for (std::size_t node = nodes; node-- > 0;) {
    const Node& part = structure[static_cast<int>(node)];
    const int accept = part.start + kAcceptState;
    const int reject = part.start + kRejectState;
    if (part.leaf()) {
      for (int s = part.start; s < part.end(); ++s)
        if (s != accept && s != reject) take_state(node, s);
    } else {
      take_state(node, part.start);
      // commit's first copy is its own: its operand is the second.
      if (part.kind == "commit")
        for (int s = part.start + kFirstInnerState; s < structure[part.operands[0]].start; ++s) take_state(node, s);
    }
    const bool contained = high[node] < 0 || (low[node] >= part.start && high[node] < part.end());
    // A leaf's head that forwards is read as a forwarding state in the grammar but
    // as a start state (where an Epsilon is an Otherwise) in a part of its own.
    const bool start_reads_apart = part.leaf() && part.start != kStartState && is_forwarding(grammar, part.start) &&
                                   grammar[index(part.start)].size() > 1;
    runnable_[node] = contained && !empty_call[node] && !loop[node] && !start_reads_apart && part.length >= 3;
    if (part.parent < 0) continue;
    // What the holder takes of this node: all it holds, and its exits.
    const auto holder = index(part.parent);
    for (const int exit : {accept, reject})
      if (exit < part.end()) take_state(node, exit);
    low[holder] = std::min(low[holder], low[node]);
    high[holder] = std::max(high[holder], high[node]);
    empty_call[holder] = empty_call[holder] || empty_call[node];
    loop[holder] = loop[holder] || loop[node];
  }

}

// The classes each part's own table would have: symbols that every range of the
// part covers alike (what merge_columns leaves of the classes its ranges cut),
// found from the leaves up, each set of classes kept once.
void PartRuns::find_classes() {
  const Automaton& grammar = grammar_;
  const Structure& structure = structure_;
  const auto nodes = static_cast<std::size_t>(structure.size());
  {
    std::unordered_map<std::string, std::uint32_t> interned;
    std::unordered_map<std::uint64_t, std::uint32_t> met;
    auto intern = [&](const Labels& labels) {
      const auto [at, fresh] =
          interned.try_emplace(std::string(labels.begin(), labels.end()), static_cast<std::uint32_t>(labels_.size()));
      if (fresh) labels_.push_back(labels);
      return at->second;
    };
    // Two labellings made one: a class for each pair of classes they give a byte,
    // numbered in the order of their lowest byte.
    std::vector<int> pair_class(256 * 256, -1);
    auto meet = [&pair_class](const Labels& a, const Labels& b) {
      Labels result{};
      int classes = 0;
      for (std::size_t code = 0; code < 256; ++code) {
        int& number = pair_class[std::size_t{a[code]} << 8 | b[code]];
        if (number < 0) number = classes++;
        result[code] = static_cast<std::uint8_t>(number);
      }
      for (std::size_t code = 0; code < 256; ++code) pair_class[std::size_t{a[code]} << 8 | b[code]] = -1;
      return result;
    };
    const std::uint32_t whole = intern(Labels{});
    partition_.assign(nodes, whole);
    for (std::size_t node = nodes; node-- > 0;) {
      const Node& part = structure[static_cast<int>(node)];
      std::uint32_t id = whole;
      if (part.leaf()) {
        Labels labels{};
        for (int s = part.start; s < part.end(); ++s) {
          if (is_exit(s - part.start) || is_forwarding(grammar, s)) continue;
          for (const Transition& t : grammar[index(s)]) {
            int lo = 0;
            int hi = -1;
            if (const auto* r = std::get_if<CharRange>(&t.label)) lo = r->lo, hi = r->hi;
            if (const auto* r = std::get_if<CharRangeAction>(&t.label)) lo = r->lo, hi = r->hi;
            lo = std::max(lo, 0);
            hi = std::min(hi, 255);
            if (lo > hi) continue;
            Labels inside{};
            for (int code = lo; code <= hi; ++code) inside[index(code)] = 1;
            labels = meet(labels, inside);
          }
        }
        id = intern(labels);
      } else {
        for (std::size_t i = 0; i < part.operand_count(); ++i) {
          const std::uint32_t other = partition_[index(part.operands[i])];
          if (other == whole || other == id) continue;
          if (id == whole) {
            id = other;
            continue;
          }
          const std::uint64_t pair = std::uint64_t{std::min(id, other)} << 32 | std::max(id, other);
          if (const auto known = met.find(pair); known != met.end()) {
            id = known->second;
            continue;
          }
          const std::uint32_t both = intern(meet(labels_[id], labels_[other]));
          met.emplace(pair, both);
          id = both;
        }
      }
      partition_[node] = id;
    }
  }

}

Step PartRuns::step_at(int state, std::size_t c) const {
  if (forwards_[index(state)]) return Step{Move::Stay, forward_to_[index(state)], nullptr};
  return tabulate_symbol(grammar_[index(state)], symbol_[c]);
}

bool PartRuns::on_chain(int state, int at) const {
  return enter_[index(state)] <= enter_[index(at)] && enter_[index(at)] < leave_[index(state)];
}

int PartRuns::exit_on_chain(const Node& node, int at, int before, bool or_at) const {
  int found = -1;
  for (const int exit : {node.start + kAcceptState, node.start + kRejectState}) {
    if (exit >= states_ || !on_chain(exit, at)) continue;
    if (before >= 0 && (or_at ? enter_[index(exit)] < enter_[index(before)] : enter_[index(exit)] <= enter_[index(before)]))
      continue;
    if (found < 0 || enter_[index(exit)] > enter_[index(found)]) found = exit;
  }
  return found;
}

std::optional<PartRuns::Result> PartRuns::kept(int node, std::size_t c) const {
  const int number = combinator_[index(node)];
  if (number < 0) return std::nullopt;
  const std::uint64_t key = static_cast<std::uint64_t>(number) * classes_.count + c;
  const std::uint64_t entry = kept_[key & kept_mask_];
  if (entry >> 32 != (key >> kept_shift_) + 1) return std::nullopt;
  const auto value = static_cast<std::uint32_t>(entry);
  return Result{static_cast<Outcome>(value >> kTargetBits), static_cast<int>(value & ((1U << kTargetBits) - 1))};
}

void PartRuns::keep(int node, std::size_t c, Result result) {
  const int number = combinator_[index(node)];
  if (number < 0) return;
  if (result.outcome == Outcome::kConsume && (result.target < 0 || result.target >= (1 << kTargetBits)))
    result = Result{Outcome::kBad};
  const std::uint64_t key = static_cast<std::uint64_t>(number) * classes_.count + c;
  const std::uint32_t value = static_cast<std::uint32_t>(result.outcome) << kTargetBits |
                              static_cast<std::uint32_t>(std::max(result.target, 0));
  kept_[key & kept_mask_] = ((key >> kept_shift_) + 1) << 32 | value;
}

PartRuns::Result PartRuns::advance(Walk& walk, std::size_t c, int& needs) {
  const Node& node = structure_[walk.node];
  const auto longest = static_cast<std::uint32_t>(node.length) + 3;
  for (;;) {
    if (walk.answered) {
      // The steps from the head of an inner part, taken in one move.
      walk.answered = false;
      const Node& inner = structure_[walk.waiting];
      if (walk.answer.outcome == Outcome::kAccept)
        walk.at = inner.start + kAcceptState;
      else if (walk.answer.outcome == Outcome::kReject)
        walk.at = inner.start + kRejectState;
      else
        return walk.answer;
    }
    // The steps are the same each time a run stands in the same place, so one that
    // comes back to a place it passed goes round for ever (the check is Brent's).
    if (walk.at == walk.seen || ++walk.steps > longest) return Result{Outcome::kLoop};
    if (walk.steps == walk.power) {
      walk.seen = walk.at;
      walk.power <<= 1;
    }
    const int at = walk.at;
    if (at < 0 || at >= states_) return Result{Outcome::kBad};
    const int head = head_[index(at)];
    if (const int exit = exit_on_chain(node, at, head, false); exit >= 0)
      return Result{exit == node.start + kAcceptState ? Outcome::kAccept : Outcome::kReject};
    bool at_head = head == node.start;
    if (head >= 0 && !at_head) {
      const int inner = structure_.innermost(head);
      const Node& part = structure_[inner];
      if (part.start <= node.start || part.end() > node.end()) return Result{Outcome::kBad};  // no combinator's layout
      // A leaf's steps are few and nothing keeps them: they are taken here.
      at_head = part.leaf();
      if (!at_head) {
        walk.waiting = inner;
        if (const std::optional<Result> known = kept(inner, c)) {
          walk.answer = *known;
          walk.answered = true;
          continue;
        }
        needs = inner;
        return Result{Outcome::kBad};
      }
    }
    // No part begins on the chain before its end, or one does whose head's step is
    // taken here: a leaf's, or this part's own, where a run that has come round
    // takes it again.
    const Step step = step_at(at_head ? head : root_[index(at)], c);
    if (step.target == kFailTarget) return Result{Outcome::kFail};  // whether it consumes or not
    if (step.target < 0) return Result{Outcome::kBad};
    if (step.consumes()) return Result{Outcome::kConsume, step.target};
    walk.at = step.target;
  }
}

PartRuns::Result PartRuns::step(int node, int from, std::size_t c) {
  const bool from_head = from == structure_[node].start;
  if (from_head)
    if (const std::optional<Result> known = kept(node, c)) return *known;
  walks_.clear();
  walks_.push_back(Walk{node, from});
  // The parts entered on the way, each followed in a walk of its own: a stack of
  // them in place of a call per part, however deep they nest.
  for (;;) {
    int needs = -1;
    const Result result = advance(walks_.back(), c, needs);
    if (needs >= 0) {
      walks_.push_back(Walk{needs, structure_[needs].start});
      continue;
    }
    const Walk done = walks_.back();
    walks_.pop_back();
    if (!walks_.empty() || from_head) keep(done.node, c, result);
    if (walks_.empty()) return result;
    walks_.back().answer = result;
    walks_.back().answered = true;
  }
}

PartRuns::Result PartRuns::landing(int node, int target) const {
  if (target < 0 || target >= states_) return Result{Outcome::kBad};
  const Node& part = structure_[node];
  const int row = kept_row_[index(target)];
  if (const int exit = exit_on_chain(part, target, row, true); exit >= 0)
    return Result{exit == part.start + kAcceptState ? Outcome::kAccept : Outcome::kReject};
  if (row < part.start || row >= part.end() || row == part.start + kAcceptState || row == part.start + kRejectState)
    return Result{Outcome::kBad};
  return Result{Outcome::kConsume, row};
}

std::optional<PartRuns::Ended> PartRuns::run(int node, std::string_view text) {
  int row = structure_[node].start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Result result = step(node, row, classes_.of(static_cast<unsigned char>(text[i])));
    if (result.outcome == Outcome::kAccept) return Ended{true, i};
    if (result.outcome == Outcome::kReject) return Ended{false, i};
    if (result.outcome == Outcome::kFail) return Ended{false, i, true};
    if (result.outcome != Outcome::kConsume) return std::nullopt;
    const Result landed = landing(node, result.target);
    if (landed.outcome == Outcome::kAccept) return Ended{true, i + 1};
    if (landed.outcome == Outcome::kReject) return Ended{false, i};
    if (landed.outcome != Outcome::kConsume) return std::nullopt;
    row = landed.target;
  }
  // At the end of the text a step that consumes reads the end again.
  for (int links = 0; links <= states_; ++links) {
    Result result = step(node, row, classes_.end_class());
    if (result.outcome == Outcome::kConsume) result = landing(node, result.target);
    if (result.outcome == Outcome::kAccept) return Ended{true, text.size()};
    if (result.outcome == Outcome::kReject) return Ended{false, text.size()};
    if (result.outcome == Outcome::kFail) return Ended{false, text.size(), true};
    if (result.outcome != Outcome::kConsume) return std::nullopt;
    row = result.target;
  }
  return std::nullopt;
}

// The part's classes, each with a class of the grammar's to run it with and the
// most readable of its symbols, found once for each set of classes.
const std::vector<PartRuns::Class>& PartRuns::part_classes(int node) {
  const std::uint32_t partition = partition_[index(node)];
  if (partition >= classes_of_.size()) classes_of_.resize(partition + 1);
  std::vector<Class>& listed = classes_of_[partition];
  if (listed.empty()) {
    const Labels& labels = labels_[partition];
    for (int code = 0; code < 256; ++code) {
      const std::size_t k = labels[index(code)];
      if (k == listed.size())
        listed.push_back(Class{classes_.of(code), code});
      else if (reads_better(code, listed[k].symbol))
        listed[k].symbol = code;
    }
    listed.push_back(Class{classes_.end_class(), kEndOfInput});
  }
  return listed;
}

namespace {
// The longest text that an example part is made of.
constexpr std::size_t kLongestExample = 12;
}  // namespace

std::vector<std::string> PartRuns::accepted_texts(int node, std::size_t limit) {
  const std::vector<Class>& classes = part_classes(node);
  std::vector<std::string> accepted;
  const int start = structure_[node].start;
  std::unordered_map<int, std::string> reached{{start, ""}};
  std::vector<int> queue{start};
  for (std::size_t next = 0; next < queue.size() && accepted.size() < limit; ++next) {
    const int row = queue[next];
    const std::string text = reached.at(row);
    for (const Class& k : classes) {
      Result to = step(node, row, k.run_as);
      const bool consumes = to.outcome == Outcome::kConsume && k.symbol != kEndOfInput;
      if (to.outcome == Outcome::kConsume) to = landing(node, to.target);
      const std::string longer = consumes ? text + static_cast<char>(k.symbol) : text;
      if (to.outcome == Outcome::kAccept && (consumes || k.symbol == kEndOfInput)) {
        if (std::find(accepted.begin(), accepted.end(), longer) == accepted.end()) accepted.push_back(longer);
      } else if (consumes && to.outcome == Outcome::kConsume && !reached.contains(to.target) &&
                 longer.size() <= kLongestExample) {
        reached.emplace(to.target, longer);
        queue.push_back(to.target);
      }
      if (accepted.size() >= limit) break;
    }
  }
  return accepted;
}

std::vector<PartRuns::Failure> PartRuns::failures(int node, std::size_t limit) {
  // Readable symbols first, so that the texts read as examples do; the end last.
  std::vector<Class> order = part_classes(node);
  std::stable_sort(order.begin(), order.end(), [](const Class& x, const Class& y) {
    if (x.symbol == kEndOfInput || y.symbol == kEndOfInput) return y.symbol == kEndOfInput && x.symbol != kEndOfInput;
    return reads_better(x.symbol, y.symbol);
  });
  const Labels& labels = labels_[partition_[index(node)]];
  constexpr std::size_t kMostRows = 4096;

  std::vector<Failure> found;
  // A place is a row and whether the part has read a byte yet: the head may be a
  // row the part comes back to.
  const int start = structure_[node].start;
  std::unordered_map<std::int64_t, std::string> reached{{std::int64_t{start} * 2, ""}};
  std::vector<std::int64_t> queue{std::int64_t{start} * 2};
  std::vector<bool> seen(classes_.count);
  for (std::size_t next = 0; next < queue.size() && found.size() < limit && next < kMostRows; ++next) {
    const int row = static_cast<int>(queue[next] / 2);
    const bool has_read = queue[next] % 2 != 0;
    const std::string text = reached.at(queue[next]);
    for (const Class& k : order) {
      Result to = step(node, row, k.run_as);
      if (to.outcome == Outcome::kReject && has_read) {
        Failure failure{text, row, {}};
        if (k.symbol == kEndOfInput) {
          failure.symbols.push_back(kEndOfInput);
        } else {
          std::fill(seen.begin(), seen.end(), false);
          const std::uint8_t label = labels[index(k.symbol)];
          for (int code = 0; code < 256; ++code) {
            const std::size_t c = classes_.of(code);
            if (labels[index(code)] != label || seen[c]) continue;
            seen[c] = true;
            failure.symbols.push_back(readable_[c]);
          }
          std::stable_sort(failure.symbols.begin(), failure.symbols.end(), reads_better);
        }
        found.push_back(std::move(failure));
        if (found.size() >= limit) break;
        continue;
      }
      if (to.outcome != Outcome::kConsume || k.symbol == kEndOfInput || text.size() >= kLongestExample) continue;
      to = landing(node, to.target);
      if (to.outcome != Outcome::kConsume) continue;
      const std::int64_t place = std::int64_t{to.target} * 2 + 1;
      if (reached.contains(place)) continue;
      reached.emplace(place, text + static_cast<char>(k.symbol));
      queue.push_back(place);
    }
  }
  return found;
}

}  // namespace tabparse::detail
