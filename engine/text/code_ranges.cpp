#include "engine/text/code_ranges.h"

#include <algorithm>

#include "engine/text/symbol.h"

namespace tabparse::detail {

std::vector<std::vector<CodeRange>> class_ranges(const SymbolClasses& classes) {
  std::vector<std::vector<CodeRange>> ranges(classes.end_class());
  for (const auto& run : code_runs(0, 255, [&](int code) { return classes.of_byte[static_cast<std::size_t>(code)]; }))
    ranges[run.key].emplace_back(run.lo, run.hi);
  return ranges;
}

std::vector<CodeRange> joined(std::vector<CodeRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<CodeRange> out;
  for (const CodeRange& r : ranges) {
    if (!out.empty() && out.back().second + 1 == r.first)
      out.back().second = r.second;
    else
      out.push_back(r);
  }
  return out;
}

std::string show_range(int lo, int hi) { return lo == hi ? show_symbol(lo) : show_symbol(lo) + ".." + show_symbol(hi); }

std::string show_ranges(const std::vector<CodeRange>& ranges) {
  std::string out;
  for (const auto& [lo, hi] : ranges) (out += out.empty() ? "" : " ") += show_range(lo, hi);
  return out;
}

std::string comment_ranges(const std::vector<CodeRange>& ranges, std::size_t most) {
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i == most) return out + " and " + std::to_string(ranges.size() - i) + " more";
    if (i > 0) out += " ";
    const auto [lo, hi] = ranges[i];
    out += lo == hi ? comment_symbol(lo) : comment_symbol(lo) + ".." + comment_symbol(hi);
  }
  return out;
}

}  // namespace tabparse::detail
