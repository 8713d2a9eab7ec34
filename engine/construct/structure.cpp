#include "engine/construct/structure.h"

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "engine/dump.h"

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

// The combinator whose states are [start, start + length) of `a`, read from the
// layout each combinator gives its result: a head at `start` that leads to the
// first operand at start + 3, whose exits (start + 4 and start + 5) lead where
// the combinator sends its success and failure. Anything else is a primitive.
Node read_node(const Automaton& a, int start, int length) {
  Node node{"primitive", start, length, {}};
  const int first = start + kFirstInnerState;
  const Transition* head = lone_default(a, start);
  const Transition* on_success = lone_default(a, first + kAcceptState);
  const Transition* on_failure = lone_default(a, first + kRejectState);
  if (length < 6 || head == nullptr || head->target != first || std::holds_alternative<Otherwise>(head->label) ||
      on_success == nullptr || on_failure == nullptr)
    return node;
  const bool head_calls = std::holds_alternative<Action>(head->label);
  const int accept = start + kAcceptState;
  const int reject = start + kRejectState;
  const int end = start + length;
  auto unary = [&](const char* kind) {
    node.kind = kind;
    node.operands.push_back(read_node(a, first, length - 3));
    return node;
  };
  auto binary = [&](const char* kind, int second) {
    if (second < first + 3 || second > end - 3) return node;
    node.kind = kind;
    node.operands.push_back(read_node(a, first, second - first));
    node.operands.push_back(read_node(a, second, end - second));
    return node;
  };
  if (!head_calls && forwards(on_success, accept) && forwards(on_failure, accept)) return unary("optional");
  if (!head_calls && forwards(on_success, accept) && calls_then(on_failure, accept)) return unary("optional_else");
  if (forwards(on_success, first) && forwards(on_failure, accept)) return unary(head_calls ? "many_after" : "many");
  if (!head_calls && calls_then(on_success, accept) && forwards(on_failure, reject)) return unary("then_do");
  // commit: its operand's states before its first byte, then the operand as
  // written, whose failure fails the whole run. The first copy is what
  // before_first_byte finds in the second, one for one.
  if (!head_calls && forwards(on_success, accept) && forwards(on_failure, reject)) {
    for (int second = first + 3; second + 3 <= end; ++second) {
      if (!forwards(lone_default(a, second + kAcceptState), accept) ||
          !forwards(lone_default(a, second + kRejectState), kFailTarget))
        continue;
      std::vector<int> copied = before_first_byte(a, second, end - second);
      if (static_cast<int>(copied.size()) != second - first) return node;
      node.kind = "commit";
      node.operands.push_back(read_node(a, second, end - second));
      node.copied = std::move(copied);
      return node;
    }
    return node;
  }
  if (!head_calls && forwards(on_success, accept) && on_failure->target > first + 2 &&
      std::holds_alternative<Epsilon>(on_failure->label))
    return binary("alt", on_failure->target);
  if (forwards(on_failure, reject) && on_success->target > first + 2 && std::holds_alternative<Epsilon>(on_success->label)) {
    binary("seq", on_success->target);
    // many1 is a seq of its operand and many of a copy of it.
    if (node.operands.size() == 2 && node.operands[1].kind == "many") {
      const Node& x = node.operands[0];
      const Node& copy = node.operands[1].operands.front();
      if (dump(part(a, x.start, x.length)) == dump(part(a, copy.start, copy.length)))
        node.kind = head_calls ? "many1_after" : "many1";
    }
    if (head_calls && node.kind == "seq") node.kind = "primitive";  // no combinator's layout
    return node;
  }
  return node;
}

}  // namespace

Node read_structure(const Automaton& a) { return read_node(a, kStartState, static_cast<int>(a.size())); }

Automaton part(const Automaton& a, int start, int length) {
  Automaton result(a.begin() + start, a.begin() + start + length);
  for (State& state : result)
    for (Transition& t : state)
      if (t.target != kFailTarget) t.target -= start;
  result[kAcceptState].clear();
  result[kRejectState].clear();
  return result;
}


std::string combinator_path(const Node& root, int state) {
  std::string path;
  const Node* node = &root;
  while (node->kind != "primitive") {
    path += path.empty() ? node->kind : " > " + node->kind;
    // A state of commit's first copy stands for the same state of its operand.
    if (const int first = node->start + kFirstInnerState;
        node->kind == "commit" && state >= first && state < node->operands.front().start)
      state = node->copied[static_cast<std::size_t>(state - first)];
    const Node* inner = nullptr;
    for (std::size_t i = 0; i < node->operands.size() && inner == nullptr; ++i) {
      const Node& operand = node->operands[i];
      if (state < operand.start || state >= operand.start + operand.length) continue;
      inner = &operand;
      if (node->operands.size() > 1) path += operand_mark(i);
    }
    if (inner == nullptr) break;  // the combinator's own head or exits
    node = inner;
  }
  return path;
}

// Appended piece by piece: g++ 12 at -O3 takes "[" + std::to_string(...) for an
// overlapping copy (-Wrestrict) and refuses to build it.
std::string operand_mark(std::size_t i) {
  std::string mark = "[";
  mark += std::to_string(i + 1);
  mark += ']';
  return mark;
}

}  // namespace tabparse::detail
