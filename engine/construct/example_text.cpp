#include "engine/construct/example_text.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <utility>

#include "engine/diagnose.h"
#include "engine/text/symbol.h"

namespace tabparse::detail {

namespace {

bool usable(const CompactTable& table, int target) {
  return target >= 0 && static_cast<std::size_t>(target) < table.rows() && !is_exit(target);
}

}  // namespace

int readable_symbol(const SymbolClasses& classes, std::size_t c) {
  if (c == classes.end_class()) return kEndOfInput;
  int best = -1;
  for (int code = 0; code < 256; ++code)
    if (classes.of(code) == c && (best < 0 || reads_better(code, best))) best = code;
  return best;
}

bool reads_better(int code, int other) {
  auto rank = [](int x) { return std::isalnum(x) != 0 ? 0 : x > 32 && x < 127 ? 1 : x == 32 ? 2 : 3; };
  return rank(code) < rank(other) || (rank(code) == rank(other) && code < other);
}

std::string counted(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::vector<std::optional<std::string>> ways_to(const CompactTable& table, std::size_t row) {
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  std::vector<std::optional<std::string>> ways(width);
  if (row >= n) return ways;
  // Over (row, class): where a run stands with a symbol of the class ahead, each
  // node reached with the fewest symbols consumed (a step that consumes costs one,
  // any other none: nodes are taken from the front of a queue, those reached for
  // nothing put back at the front). Each node keeps the node it came from.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> from(n * width, kNone);
  std::vector<std::size_t> cost(n * width, kNone);
  std::deque<std::size_t> queue;
  auto enter = [&](std::size_t node, std::size_t parent, std::size_t c, bool at_front) {
    if (cost[node] <= c) return;
    cost[node] = c;
    from[node] = parent;
    if (at_front)
      queue.push_front(node);
    else
      queue.push_back(node);
  };
  for (std::size_t c = 0; c < width; ++c) enter(c, kNone, 0, false);
  std::vector<bool> done(n * width, false);
  while (!queue.empty()) {
    const std::size_t node = queue.front();
    queue.pop_front();
    if (done[node]) continue;
    done[node] = true;
    const std::size_t c = node % width;
    const Step step = table.at(node / width, c);
    if (!usable(table, step.target)) continue;
    const auto target = static_cast<std::size_t>(step.target);
    if (step.consumes()) {
      if (c == table.classes().end_class()) continue;  // past the end: no text reads on
      for (std::size_t c2 = 0; c2 < width; ++c2) enter(target * width + c2, node, cost[node] + 1, false);
    } else {
      enter(target * width + c, node, cost[node], true);
    }
  }
  std::vector<char> symbol_of(width);
  for (std::size_t c = 0; c < width; ++c) symbol_of[c] = static_cast<char>(readable_symbol(table.classes(), c));
  for (std::size_t c = 0; c < width; ++c) {
    const std::size_t node = row * width + c;
    if (cost[node] == kNone) continue;
    // The symbols consumed on the way, read back from the end.
    std::string before;
    for (std::size_t at = node; from[at] != kNone; at = from[at]) {
      const std::size_t parent = from[at];
      if (table.at(parent / width, parent % width).consumes()) before += symbol_of[parent % width];
    }
    std::reverse(before.begin(), before.end());
    ways[c] = std::move(before);
  }
  return ways;
}

std::string after(std::string_view before) {
  if (before.empty()) return "at the start";
  return "after " + abbreviated(before);
}

std::string abbreviated(std::string_view text) {
  constexpr std::size_t kLongest = 48;
  constexpr std::size_t kEnds = 16;
  if (text.size() <= kLongest) return quoted(text);
  return "the " + counted(text.size()) + " bytes " + quoted(text.substr(0, kEnds)) + " ... " +
         quoted(text.substr(text.size() - kEnds));
}

std::string describe_symbol_set(const std::vector<bool>& symbols) {
  std::vector<std::pair<int, int>> on;
  std::vector<std::pair<int, int>> off;
  auto add = [](std::vector<std::pair<int, int>>& ranges, int code) {
    if (!ranges.empty() && ranges.back().second == code - 1)
      ranges.back().second = code;
    else
      ranges.emplace_back(code, code);
  };
  std::size_t bytes = 0;
  for (int code = 0; code < 256; ++code) {
    const bool is_on = symbols[static_cast<std::size_t>(code)];
    add(is_on ? on : off, code);
    bytes += is_on ? 1 : 0;
  }
  const bool end = symbols[kEndOfInput];
  if (bytes == 256) return end ? "any byte or end of text" : "any byte";
  // Most bytes are told by the few that are not.
  if (bytes > 128) return "any byte but " + describe_symbols(off) + (end ? ", or end of text" : "");
  if (end) on.emplace_back(kEndOfInput, kEndOfInput);
  return describe_symbols(on);
}

namespace {
constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
}  // namespace

// A shortest-path search from the accepting steps backwards, by the symbols read:
// a step that stays costs nothing, one that consumes costs one and may be followed
// by any class in its target row, so a row's cheapest entry is what it leads back
// to. Nodes are taken from the front of a queue, those reached for nothing put at
// the front; the predecessors of each node, and of each row for the steps that
// consume into it, are listed once, packed.
Completions::Completions(const CompactTable& table) : table_(table) {
  const std::size_t rows = table.rows();
  const std::size_t width = table.width();
  const std::size_t end = table.classes().end_class();
  const std::size_t nodes = rows * width;
  cost_.assign(nodes, kNone);
  best_.assign(rows, kNone);
  for (std::size_t c = 0; c < width; ++c) symbol_of_.push_back(readable_symbol(table.classes(), c));

  // The step at a node: its target row, whether it consumes a symbol (at the end a
  // consuming step reads the end again), and -1 for a target that is no row.
  struct Edge {
    long target;
    bool consumes;
  };
  auto edge = [&](std::size_t row, std::size_t c) {
    const Step step = table.at(row, c);
    const bool consumes = step.consumes() && c != end;
    if (step.target < 0 || static_cast<std::size_t>(step.target) >= rows || is_exit(step.target))
      return Edge{-1, consumes};
    return Edge{static_cast<long>(step.target), consumes};
  };
  std::vector<std::uint32_t> stay_from(nodes + 1, 0);
  std::vector<std::uint32_t> consume_from(rows + 1, 0);
  for (std::size_t row = 0; row < rows; ++row) {
    if (is_exit(static_cast<int>(row))) continue;
    for (std::size_t c = 0; c < width; ++c) {
      const Edge e = edge(row, c);
      if (e.target < 0) continue;
      const auto t = static_cast<std::size_t>(e.target);
      if (e.consumes)
        ++consume_from[t + 1];
      else
        ++stay_from[t * width + c + 1];
    }
  }
  for (std::size_t i = 0; i < nodes; ++i) stay_from[i + 1] += stay_from[i];
  for (std::size_t i = 0; i < rows; ++i) consume_from[i + 1] += consume_from[i];
  std::vector<std::uint32_t> stays(stay_from[nodes]);
  std::vector<std::uint32_t> consumes(consume_from[rows]);
  std::deque<std::uint32_t> queue;
  {
    std::vector<std::uint32_t> stay_fill(stay_from.begin(), stay_from.end() - 1);
    std::vector<std::uint32_t> consume_fill(consume_from.begin(), consume_from.end() - 1);
    for (std::size_t row = 0; row < rows; ++row) {
      if (is_exit(static_cast<int>(row))) continue;
      for (std::size_t c = 0; c < width; ++c) {
        const auto node = static_cast<std::uint32_t>(row * width + c);
        const Step step = table.at(row, c);
        if (step.target == kAcceptState) {
          // Accepted whole: at the end, or just past a symbol before the end.
          const std::uint32_t cost = c == end ? 0 : step.consumes() ? 1 : kNone;
          if (cost == kNone) continue;
          cost_[node] = cost;
          if (cost == 0)
            queue.push_front(node);
          else
            queue.push_back(node);
          continue;
        }
        const Edge e = edge(row, c);
        if (e.target < 0) continue;
        const auto t = static_cast<std::size_t>(e.target);
        if (e.consumes)
          consumes[consume_fill[t]++] = node;
        else
          stays[stay_fill[t * width + c]++] = node;
      }
    }
  }
  std::vector<bool> done(nodes, false);
  while (!queue.empty()) {
    const std::uint32_t node = queue.front();
    queue.pop_front();
    if (done[node]) continue;
    done[node] = true;
    const std::uint32_t cost = cost_[node];
    for (std::uint32_t i = stay_from[node]; i < stay_from[node + 1]; ++i)
      if (cost < cost_[stays[i]]) {
        cost_[stays[i]] = cost;
        queue.push_front(stays[i]);
      }
    const std::size_t row = node / width;
    if (best_[row] != kNone) continue;
    best_[row] = static_cast<std::uint32_t>(node % width);
    for (std::uint32_t i = consume_from[row]; i < consume_from[row + 1]; ++i)
      if (cost + 1 < cost_[consumes[i]]) {
        cost_[consumes[i]] = cost + 1;
        queue.push_back(consumes[i]);
      }
  }
}

std::optional<std::string> Completions::from_row(std::size_t row) const {
  if (row >= table_.rows() || best_[row] == kNone) return std::nullopt;
  const std::size_t c = best_[row];
  return from(row, c == table_.classes().end_class() ? kEndOfInput : symbol_of_[c]);
}

std::optional<std::string> Completions::from(std::size_t row, int symbol) const {
  const std::size_t width = table_.width();
  const std::size_t end = table_.classes().end_class();
  std::size_t c = table_.classes().of(symbol);
  if (row >= table_.rows() || cost_[row * width + c] == kNone) return std::nullopt;
  std::string text;
  bool first = true;
  // Each step leads to a node no dearer; a stay to one as dear, but stays cannot
  // come round (a cycle of them never accepts), so the rows bound the walk.
  for (std::size_t links = 0; links <= table_.rows() * width; ++links) {
    const Step step = table_.at(row, c);
    const int read = first ? symbol : symbol_of_[c];
    const bool consumes = step.consumes() && c != end;
    if (step.target == kAcceptState) {
      if (consumes) text += static_cast<char>(read);
      return text;
    }
    row = static_cast<std::size_t>(step.target);
    if (!consumes) continue;
    text += static_cast<char>(read);
    first = false;
    c = best_[row];
  }
  return std::nullopt;
}

}  // namespace tabparse::detail
