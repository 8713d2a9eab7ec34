#include "engine/construct/example_text.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/text/symbol.h"

namespace tabparse::detail {

namespace {

bool usable(const CompactTable& table, int target) {
  return target >= 0 && static_cast<std::size_t>(target) < table.rows() && !is_exit(target);
}

// The last step that class c takes from `row`, through the steps that consume
// nothing; nothing when they go round a cycle.
std::optional<Step> last_step(const CompactTable& table, std::size_t row, std::size_t c) {
  for (std::size_t links = 0; links <= table.rows(); ++links) {
    const Step step = table.at(row, c);
    if (step.consumes() || !usable(table, step.target)) return step;
    row = static_cast<std::size_t>(step.target);
  }
  return std::nullopt;
}

}  // namespace

int readable_symbol(const SymbolClasses& classes, std::size_t c) {
  if (c == classes.end_class()) return kEndOfInput;
  auto rank = [](int code) { return std::isalnum(code) != 0 ? 0 : code > 32 && code < 127 ? 1 : code == 32 ? 2 : 3; };
  int best = -1;
  for (int code = 0; code < 256; ++code)
    if (classes.of(code) == c && (best < 0 || rank(code) < rank(best))) best = code;
  return best;
}

std::optional<Place> shortest_way(const CompactTable& table, std::size_t row, std::optional<int> symbol) {
  const std::size_t n = table.rows();
  const std::size_t width = table.width();
  if (row >= n) return std::nullopt;
  // Breadth first over (row, class): where a run stands with a symbol of the class
  // ahead. Each node keeps the node it came from and whether it came by consuming.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t wanted = symbol ? table.classes().of(*symbol) : kNone;
  std::vector<std::size_t> from(n * width, kNone);
  std::vector<bool> seen(n * width, false);
  std::vector<std::size_t> queue;
  auto enter = [&](std::size_t node, std::size_t parent) {
    if (seen[node]) return;
    seen[node] = true;
    from[node] = parent;
    queue.push_back(node);
  };
  for (std::size_t c = 0; c < width; ++c) enter(c, kNone);
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const std::size_t node = queue[next];
    const std::size_t r = node / width;
    const std::size_t c = node % width;
    if (r == row && (wanted == kNone || wanted == c)) {
      // The symbols consumed on the way, read back from the end.
      std::string before;
      for (std::size_t at = node; from[at] != kNone; at = from[at]) {
        const std::size_t parent = from[at];
        if (table.at(parent / width, parent % width).consumes())
          before += static_cast<char>(readable_symbol(table.classes(), parent % width));
      }
      std::reverse(before.begin(), before.end());
      return Place{before, symbol};
    }
    const Step step = table.at(r, c);
    if (!usable(table, step.target)) continue;
    const auto target = static_cast<std::size_t>(step.target);
    if (step.consumes()) {
      if (c == table.classes().end_class()) continue;  // past the end: no text reads on
      for (std::size_t c2 = 0; c2 < width; ++c2) enter(target * width + c2, node);
    } else {
      enter(target * width + c, node);
    }
  }
  return std::nullopt;
}

std::string describe(const Place& place) {
  const std::string when = place.before.empty() ? "at the start" : "after " + quoted(place.before);
  return place.symbol ? "reading " + describe_symbol(*place.symbol) + " " + when : when;
}

std::vector<std::string> accepted_texts(const CompactTable& table, std::size_t limit) {
  constexpr std::size_t kLongest = 12;
  std::vector<std::string> accepted;
  std::vector<std::optional<std::string>> reached(table.rows());
  if (table.rows() == 0) return accepted;
  std::vector<std::size_t> queue{kStartState};
  reached[kStartState] = "";
  const SymbolClasses& classes = table.classes();
  for (std::size_t next = 0; next < queue.size() && accepted.size() < limit; ++next) {
    const std::size_t row = queue[next];
    const std::string text = *reached[row];
    for (std::size_t c = 0; c < classes.count && accepted.size() < limit; ++c) {
      const std::optional<Step> step = last_step(table, row, c);
      if (!step) continue;
      const int symbol = readable_symbol(classes, c);
      const bool consumes = step->consumes() && symbol != kEndOfInput;
      const std::string longer = consumes ? text + static_cast<char>(symbol) : text;
      if (step->target == kAcceptState && (consumes || symbol == kEndOfInput)) {
        if (std::find(accepted.begin(), accepted.end(), longer) == accepted.end()) accepted.push_back(longer);
      } else if (consumes && usable(table, step->target) && !reached[static_cast<std::size_t>(step->target)] &&
                 longer.size() <= kLongest) {
        reached[static_cast<std::size_t>(step->target)] = longer;
        queue.push_back(static_cast<std::size_t>(step->target));
      }
    }
  }
  return accepted;
}

}  // namespace tabparse::detail
