#include "engine/construct/structure.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "engine/construct/example_text.h"
#include "engine/run/captures.h"


namespace tabparse::detail {

namespace {

// The one transition of a state that holds exactly one, if it is a default.
const Transition* lone_default(const Automaton& a, int state) {
  if (state < 0 || static_cast<std::size_t>(state) >= a.size()) return nullptr;
  const State& s = a[static_cast<std::size_t>(state)];
  if (s.size() != 1 || !is_default(s.front().label)) return nullptr;
  return &s.front();
}

bool forwards(const Transition* t, int to) { return t != nullptr && std::holds_alternative<Epsilon>(t->label) && t->target == to; }
bool calls_then(const Transition* t, int to) { return t != nullptr && std::holds_alternative<Action>(t->label) && t->target == to; }
// Whether `t` is a capture's step of the given kind (engine/run/captures.h) that leads to `to`.
bool captures_then(const Transition* t, CaptureKind kind, int to) {
  if (!calls_then(t, to)) return false;
  const CaptureOp* op = capture_op(std::get<Action>(t->label).handler.callee());
  return op != nullptr && op->kind == kind;
}

// Where an operand begins and how long it is.
struct Span {
  int start;
  int length;
};

// What the head and exits of states [start, start + length) say: the combinator
// that laid them out and its operands (none for a leaf).
struct Layout {
  std::string_view kind;
  std::array<Span, 2> operands{};
  std::size_t count = 0;
  std::vector<int> copied{};  // commit's: the operand state each first-copy state stands for
};

// The primitive whose three states begin at `start`, named as its author calls it.
std::string_view primitive_kind(const Automaton& a, int start, int length) {
  if (length != 3) return "primitive";
  const State& s = a[static_cast<std::size_t>(start)];
  if (s.size() != 2 || s[0].target != start + kAcceptState || s[1].target != start + kRejectState ||
      !std::holds_alternative<Otherwise>(s[1].label))
    return "primitive";
  if (const auto* r = std::get_if<CharRange>(&s[0].label)) return r->lo == r->hi ? "chr" : "range";
  if (const auto* r = std::get_if<CharRangeAction>(&s[0].label)) return r->lo == r->hi ? "chr_with" : "range_with";
  if (std::holds_alternative<AtEnd>(s[0].label)) return "end_of_input";
  return "primitive";
}

// The layout of a head at `start` that leads to the first operand at start + 3,
// whose exits (start + 4 and start + 5) lead where the combinator sends its
// success and failure. Anything else is a leaf.
Layout read_layout(const Automaton& a, int start, int length) {
  const Layout leaf{primitive_kind(a, start, length)};
  const int first = start + kFirstInnerState;
  const Transition* head = lone_default(a, start);
  const Transition* on_success = lone_default(a, first + kAcceptState);
  const Transition* on_failure = lone_default(a, first + kRejectState);
  if (length < 6 || head == nullptr || head->target != first || std::holds_alternative<Otherwise>(head->label) ||
      on_success == nullptr || on_failure == nullptr)
    return leaf;
  const bool head_calls = std::holds_alternative<Action>(head->label);
  const int accept = start + kAcceptState;
  const int reject = start + kRejectState;
  const int end = start + length;
  // capture: a Mark for a head, the operand's exits forwarding to a Capture and an
  // Unmark after it, which lead to the combinator's own.
  if (length >= 8 && captures_then(head, CaptureKind::Mark, first) && forwards(on_success, end - 2) &&
      forwards(on_failure, end - 1) && captures_then(lone_default(a, end - 2), CaptureKind::Capture, accept) &&
      captures_then(lone_default(a, end - 1), CaptureKind::Unmark, reject))
    return Layout{"capture", {Span{first, length - 5}}, 1};
  auto unary = [&](std::string_view kind) { return Layout{kind, {Span{first, length - 3}}, 1}; };
  auto binary = [&](std::string_view kind, int second) {
    if (second < first + 3 || second > end - 3) return leaf;
    return Layout{kind, {Span{first, second - first}, Span{second, end - second}}, 2};
  };
  if (!head_calls && forwards(on_success, accept) && forwards(on_failure, accept)) return unary("optional");
  if (!head_calls && forwards(on_success, accept) && calls_then(on_failure, accept)) return unary("optional_else");
  if (forwards(on_success, first) && forwards(on_failure, accept)) return unary(head_calls ? "many_after" : "many");
  if (!head_calls && calls_then(on_success, accept) && forwards(on_failure, reject)) return unary("then_do");
  // commit: its operand's states before its first byte, then the operand as
  // written, whose failure fails the whole run; its operand is the second copy.
  // The first copy's steps that read nothing stay in it (its consuming ones lead
  // into the second), so walking them finds where the second begins, without a
  // search through a long commit; the first copy must be what before_first_byte
  // finds in the second, one for one and in order.
  if (!head_calls && forwards(on_success, accept) && forwards(on_failure, reject)) {
    const int second = before_first_byte(a, first, length - 3).back() + 1;
    if (second + 3 > end || !forwards(lone_default(a, second + kAcceptState), accept) ||
        !forwards(lone_default(a, second + kRejectState), kFailTarget))
      return leaf;
    std::vector<int> copied = before_first_byte(a, second, end - second);
    if (static_cast<int>(copied.size()) != second - first) return leaf;
    return Layout{"commit", {Span{second, end - second}}, 1, std::move(copied)};
  }
  if (!head_calls && forwards(on_success, accept) && on_failure->target > first + 2 &&
      std::holds_alternative<Epsilon>(on_failure->label))
    return binary("alt", on_failure->target);
  // A seq whose head calls is many1_after's, or no combinator's: the reader tells.
  if (forwards(on_failure, reject) && on_success->target > first + 2 && std::holds_alternative<Epsilon>(on_success->label))
    return binary("seq", on_success->target);
  return leaf;
}

// What a dump writes for a handler: its name, "_" when it has none.
template <class H>
std::string_view handler_name(const H& handler) {
  return handler.name().empty() ? std::string_view("_") : std::string_view(handler.name());
}

// Whether two labels read alike, as a dump writes them.
bool same_label(const Label& l, const Label& m) {
  if (l.index() != m.index()) return false;
  if (const auto* r = std::get_if<CharRange>(&l)) {
    const auto& s = std::get<CharRange>(m);
    return r->lo == s.lo && r->hi == s.hi;
  }
  if (const auto* r = std::get_if<CharRangeAction>(&l)) {
    const auto& s = std::get<CharRangeAction>(m);
    return r->lo == s.lo && r->hi == s.hi && handler_name(r->handler) == handler_name(s.handler);
  }
  if (const auto* act = std::get_if<Action>(&l)) return handler_name(act->handler) == handler_name(std::get<Action>(m).handler);
  return true;
}

// Whether two transitions read alike in parts that begin at x and at y: the same
// label and the same target within the part.
bool alike(const Transition& t, int x, const Transition& u, int y) {
  const bool same_target = t.target == kFailTarget || u.target == kFailTarget ? t.target == u.target
                                                                              : t.target - x == u.target - y;
  return same_target && same_label(t.label, u.label);
}

// Whether part(a, x, length) and part(a, y, length) are the same grammar: what
// tells many1's copy of its operand from an operand of a seq that only looks alike.
bool same_part(const Automaton& a, int x, int y, int length) {
  for (int i = 0; i < length; ++i) {
    if (is_exit(i)) continue;  // emptied by part()
    const State& s = a[static_cast<std::size_t>(x + i)];
    const State& t = a[static_cast<std::size_t>(y + i)];
    if (s.size() != t.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k)
      if (!alike(s[k], x, t[k], y)) return false;
  }
  return true;
}

// many1 is a seq of its operand and many of a copy of it.
bool is_many1(const Automaton& a, const Layout& seq) {
  const Span x = seq.operands[0];
  const Span rest = seq.operands[1];
  if (rest.length != x.length + 3) return false;
  const Layout second = read_layout(a, rest.start, rest.length);
  return second.kind == "many" && same_part(a, x.start, rest.start + kFirstInnerState, x.length);
}

// A step of a path: a combinator and the operand taken (1 or 2), or 0 where it is
// the end of the path or the combinator has one operand.
struct PathStep {
  std::string_view kind;
  std::size_t operand;
  friend bool operator==(const PathStep&, const PathStep&) = default;
};

std::string written(const PathStep& step) {
  std::string text(step.kind);
  if (step.operand > 0) text += operand_mark(step.operand - 1);
  return text;
}

// The steps joined by " > ", with a step or a group of up to four steps that comes
// three times or more in a row written once with its count: "alt[2] × 9,998" and
// "(seq[1] > many) × 500". Two in a row read better as they are.
std::string written(const std::vector<PathStep>& steps) {
  constexpr std::size_t kLongestGroup = 4;
  constexpr std::size_t kFewestRepeats = 3;
  std::string path;
  auto add = [&path](const std::string& text) {
    if (!path.empty()) path += " > ";
    path += text;
  };
  for (std::size_t i = 0; i < steps.size();) {
    std::size_t best_group = 1;
    std::size_t best_repeats = 1;
    for (std::size_t group = 1; group <= kLongestGroup && i + group * kFewestRepeats <= steps.size(); ++group) {
      std::size_t repeats = 1;
      while (i + (repeats + 1) * group <= steps.size() &&
             std::equal(steps.begin() + static_cast<std::ptrdiff_t>(i),
                        steps.begin() + static_cast<std::ptrdiff_t>(i + group),
                        steps.begin() + static_cast<std::ptrdiff_t>(i + repeats * group)))
        ++repeats;
      if (repeats >= kFewestRepeats && group * repeats > best_group * best_repeats) {
        best_group = group;
        best_repeats = repeats;
      }
    }
    if (best_repeats == 1) {
      add(written(steps[i]));
      ++i;
      continue;
    }
    std::string unit = written(steps[i]);
    for (std::size_t k = 1; k < best_group; ++k) unit += " > " + written(steps[i + k]);
    add((best_group > 1 ? "(" + unit + ")" : unit) + " × " + counted(best_repeats));
    i += best_group * best_repeats;
  }
  return path;
}

bool is_many1_kind(std::string_view kind) { return kind == "many1" || kind == "many1_after"; }

}  // namespace

Structure::Structure(const Automaton& a) : innermost_(a.size(), -1) {
  nodes_.push_back(Node{"primitive", kStartState, static_cast<int>(a.size())});
  // Each node is read once, from a list of nodes still to read: the order of the
  // list does not matter, since a node's operands are found from its own layout.
  std::vector<int> unread{0};
  while (!unread.empty()) {
    const int index = unread.back();
    unread.pop_back();
    const Node here = nodes_[static_cast<std::size_t>(index)];
    Layout layout = here.length >= 3 ? read_layout(a, here.start, here.length) : Layout{"primitive"};
    if (layout.kind == "seq" && is_many1(a, layout)) {
      const bool head_calls = std::holds_alternative<Action>(a[static_cast<std::size_t>(here.start)].front().label);
      layout.kind = head_calls ? "many1_after" : "many1";
    } else if (layout.kind == "seq" && std::holds_alternative<Action>(a[static_cast<std::size_t>(here.start)].front().label)) {
      layout = Layout{primitive_kind(a, here.start, here.length)};
    }
    nodes_[static_cast<std::size_t>(index)].kind = layout.kind;
    nodes_[static_cast<std::size_t>(index)].copied = std::move(layout.copied);
    const int owned_end = layout.count == 0 ? here.end() : here.start + kFirstInnerState;
    for (int s = here.start; s < owned_end; ++s) innermost_[static_cast<std::size_t>(s)] = index;
    // A capture's Capture and Unmark follow its operand.
    if (layout.kind == "capture")
      for (int s = here.end() - 2; s < here.end(); ++s) innermost_[static_cast<std::size_t>(s)] = index;
    for (std::size_t i = 0; i < layout.count; ++i) {
      const int operand = size();
      nodes_[static_cast<std::size_t>(index)].operands[i] = operand;
      nodes_.push_back(Node{"primitive", layout.operands[i].start, layout.operands[i].length, index});
      unread.push_back(operand);
    }
  }
  // A state of commit's first copy is held as the state of its operand that it
  // stands for is: inner commits first (a node's operands come after it), so that
  // a first copy inside another's first copy is found through both.
  for (int index = size(); index-- > 0;) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    if (node.kind != "commit") continue;
    const int first = node.start + kFirstInnerState;
    for (std::size_t i = 0; i < node.copied.size(); ++i)
      innermost_[static_cast<std::size_t>(first) + i] = innermost_[static_cast<std::size_t>(node.copied[i])];
  }
}

int Structure::innermost(int state) const {
  if (state < 0 || static_cast<std::size_t>(state) >= innermost_.size()) return -1;
  return innermost_[static_cast<std::size_t>(state)];
}

std::string Structure::path_to(int state) const {
  std::vector<PathStep> steps;
  int node = 0;
  while (!(*this)[node].leaf()) {
    const Node& here = (*this)[node];
    int inner = -1;
    if (is_many1_kind(here.kind)) {
      const Node& x = (*this)[here.operands[0]];
      const Node& copy = (*this)[(*this)[here.operands[1]].operands[0]];
      if (state >= copy.start && state < copy.end()) state = state - copy.start + x.start;
      if (state >= x.start && state < x.end()) inner = here.operands[0];
      steps.push_back(PathStep{here.kind, 0});
    } else {
      // A state of commit's first copy stands for a state of its operand.
      if (const int first = here.start + kFirstInnerState;
          here.kind == "commit" && state >= first && state < (*this)[here.operands[0]].start)
        state = here.copied[static_cast<std::size_t>(state - first)];
      const std::size_t count = here.operand_count();
      std::size_t taken = 0;
      for (std::size_t i = 0; i < count && inner < 0; ++i) {
        const Node& operand = (*this)[here.operands[i]];
        if (state < operand.start || state >= operand.end()) continue;
        inner = here.operands[i];
        if (count > 1) taken = i + 1;
      }
      steps.push_back(PathStep{here.kind, taken});
    }
    if (inner < 0) break;  // the combinator's own head or exits
    node = inner;
  }
  if (steps.empty()) return (*this)[node].kind == "primitive" ? "the grammar" : std::string((*this)[node].kind);
  return written(steps);
}

std::string Structure::path_of(int node) const {
  std::vector<PathStep> steps{PathStep{(*this)[node].kind, 0}};
  for (int child = node, parent = (*this)[node].parent; parent >= 0; child = parent, parent = (*this)[parent].parent) {
    const Node& holder = (*this)[parent];
    std::size_t taken = 0;
    if (holder.operand_count() > 1 && !is_many1_kind(holder.kind)) taken = holder.operands[0] == child ? 1 : 2;
    steps.push_back(PathStep{holder.kind, taken});
  }
  std::reverse(steps.begin(), steps.end());
  return written(steps);
}

// Appended piece by piece: g++ 12 at -O3 takes "[" + std::to_string(...) for an
// overlapping copy (-Wrestrict) and refuses to build it.
std::string operand_mark(std::size_t i) {
  std::string mark = "[";
  mark += std::to_string(i + 1);
  mark += ']';
  return mark;
}

Automaton part(const Automaton& a, int start, int length) {
  Automaton result(a.begin() + start, a.begin() + start + length);
  for (State& state : result)
    for (Transition& t : state)
      if (t.target != kFailTarget) t.target -= start;
  result[kAcceptState].clear();
  result[kRejectState].clear();
  return result;
}

}  // namespace tabparse::detail
