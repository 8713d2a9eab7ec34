/*
 * Builds text and Graphviz forms by composition: a label's text goes into its state's, a state's
 * into its automaton's, and likewise from step to row to table. Row text and table graphs both
 * start from the same grouping of a row into runs of equal steps. Compact tables are expanded
 * first and then take the full table's path. The functions share no state.
 */
#include "engine/dump.h"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "engine/text/code_ranges.h"
#include "engine/text/step_text.h"
#include "engine/text/symbol.h"

namespace tabparse {

using namespace detail;

namespace {

std::string name_of(const std::string& name) { return name.empty() ? "_" : name; }

using Run = CodeRun<Step>;

// Contiguous runs of equal steps, and the index of the step that covers the most
// symbols (the first such step on a tie).
std::pair<std::vector<Run>, std::size_t> runs_of(const Row& row) {
  std::vector<Run> runs = code_runs(0, kRowWidth - 1, [&](int c) { return row[static_cast<std::size_t>(c)]; });
  std::size_t widest = 0;
  int widest_count = -1;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Counts the step over all its runs, not just this one. With A on 0..9, B on 10..24 and A on
    // 25..34, A totals 20 against B's 15, so the result is 0 although B has the longest single
    // run.
    int count = 0;
    for (const Run& r : runs)
      if (r.key == runs[i].key) count += r.hi - r.lo + 1;
    if (count > widest_count) {
      widest = i;
      widest_count = count;
    }
  }
  return {std::move(runs), widest};
}

// A transition's target: its number, or `fail` for the whole run's failure.
std::string target_name(int target) { return target == kFailTarget ? "fail" : std::to_string(target); }

std::string dot_escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // An unescaped quote would end the DOT label early; characters other than these two pass
    // unchanged.
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

}  // namespace

std::string dump(const Label& label) {
  struct {
    std::string operator()(const Otherwise&) const { return "Otherwise"; }
    std::string operator()(const Epsilon& e) const { return e.name ? "Epsilon(" + quoted(*e.name) + ")" : "Epsilon"; }
    std::string operator()(const CharRange& r) const { return "CharRange(" + show_range(r.lo, r.hi) + ")"; }
    std::string operator()(const CharRangeAction& r) const {
      return "CharRangeAction(" + show_range(r.lo, r.hi) + ", " + name_of(r.handler.name()) + ")";
    }
    std::string operator()(const Action& a) const { return "Action(" + name_of(a.handler.name()) + ")"; }
    std::string operator()(const AtEnd&) const { return "AtEnd"; }
  } visitor;
  // Each alternative of Label must be accepted by an overload of the visitor, or this does not
  // compile.
  return std::visit(visitor, label);
}

std::string dump(const State& state) {
  if (state.empty()) return "[]";
  std::string out;
  for (const Transition& t : state) {
    if (!out.empty()) out += ", ";
    out += dump(t.label) + " -> " + target_name(t.target);
  }
  return out;
}

std::string dump(const Automaton& a) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) out += std::to_string(i) + ": " + dump(a[i]) + "\n";
  return out;
}

std::string dump(const Step& step) {
  std::string out = move_name(step.move);
  // Appended piece by piece: `" " + string` trips a false -Wrestrict in GCC 12 at -O3.
  if (step.callee != nullptr) (out += ' ') += name_of(step.callee->name);
  return (out += " -> ") += std::to_string(step.target);
}

std::string dump(const Row& row) {
  auto [runs, widest] = runs_of(row);
  // Needs at least one run. Every run with this step is left out below, so a row with a single
  // step prints only its `else` part.
  const Step fallback = runs[widest].key;
  std::string out;
  for (const Run& r : runs) {
    if (r.key == fallback) continue;
    out += show_range(r.lo, r.hi) + " " + dump(r.key) + " | ";
  }
  return out + "else " + dump(fallback);
}

std::string dump(const TransitionTable& table) {
  std::string out;
  for (std::size_t i = 0; i < table.rows.size(); ++i) out += std::to_string(i) + ": " + dump(table.rows[i]) + "\n";
  return out;
}

std::string to_dot(const Automaton& a) {
  std::string out = "digraph automaton {\n  rankdir=LR;\n  node [shape=circle];\n";
  // Other nodes exist only through the edges that mention them, but 1 and 2 are drawn even when no
  // edge does.
  out += "  1 [shape=doublecircle];\n  2 [shape=box];\n";
  bool fails = false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (const Transition& t : a[i]) {
      fails = fails || t.target == kFailTarget;
      out += "  " + std::to_string(i) + " -> " + target_name(t.target) + " [label=\"" + dot_escape(dump(t.label)) +
             "\"];\n";
    }
  // Declared only when some edge leads there, since the declaration alone would draw a stray node.
  if (fails) out += "  fail [shape=box];\n";
  return out + "}\n";
}

std::string to_dot(const TransitionTable& table) {
  std::string out = "digraph table {\n  rankdir=LR;\n  node [shape=circle];\n";
  out += "  1 [shape=doublecircle];\n  2 [shape=box];\n";
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    // Exit rows get no outgoing edges, but still appear as targets of other rows.
    if (is_exit(static_cast<int>(i))) continue;
    // One edge per distinct step, labelled with the symbols that take it.
    std::vector<std::pair<Step, std::string>> edges;
    for (const Run& r : runs_of(table.rows[i]).first) {
      auto same = [&](const auto& e) { return e.first == r.key; };
      auto it = std::find_if(edges.begin(), edges.end(), same);
      // Appending keeps edges in order of their lowest symbol. The iterator must be taken from
      // insert, because growth can invalidate the old one.
      if (it == edges.end()) it = edges.insert(edges.end(), {r.key, ""});
      // Empty text marks a new edge. Equal steps on '0'..'9' and 'a'..'f' thus share one edge,
      // with the ranges separated by a space.
      if (!it->second.empty()) it->second += ' ';
      it->second += show_range(r.lo, r.hi);
    }
    for (const auto& [step, symbols] : edges) {
      std::string move = move_name(step.move);
      if (step.callee != nullptr) (move += ' ') += name_of(step.callee->name);
      out += "  " + std::to_string(i) + " -> " + std::to_string(step.target) + " [label=\"" +
             dot_escape(symbols + ": " + move) + "\"];\n";
    }
  }
  return out + "}\n";
}

std::string dump(const CompactTable& table) { return dump(expand(table)); }

std::string to_dot(const CompactTable& table) { return to_dot(expand(table)); }

}  // namespace tabparse
