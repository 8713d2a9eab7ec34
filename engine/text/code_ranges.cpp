/*
 * Cuts sets of codes into inclusive lo..hi ranges and writes those ranges as text. The cutting
 * functions return ranges that the text functions take as they are, in the order given. Nothing is
 * shared between calls. The two writers differ in the symbol spelling they use, and only the
 * comment form limits how many ranges it shows.
 */
#include "engine/text/code_ranges.h"

#include <algorithm>

#include "engine/text/symbol.h"

namespace tabparse::detail {

std::vector<std::vector<CodeRange>> class_ranges(const SymbolClasses& classes) {
  // One list per class below the end's, so a byte's class must be less than end_class() to index
  // it.
  std::vector<std::vector<CodeRange>> ranges(classes.end_class());
  for (const auto& run : code_runs(0, 255, [&](int code) { return classes.of_byte[static_cast<std::size_t>(code)]; }))
    ranges[run.key].emplace_back(run.lo, run.hi);
  return ranges;
}

std::vector<CodeRange> joined(std::vector<CodeRange> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<CodeRange> out;
  for (const CodeRange& r : ranges) {
    // Only an exact touch merges, so the ranges must not overlap: 1..3 and 4..6 give 1..6.
    if (!out.empty() && out.back().second + 1 == r.first)
      out.back().second = r.second;
    else
      out.push_back(r);
  }
  return out;
}

namespace {

enum class Kind { Digit, Upper, Lower, Printable, Other };

Kind kind_of(int code) {
  if (code >= '0' && code <= '9') return Kind::Digit;
  if (code >= 'A' && code <= 'Z') return Kind::Upper;
  if (code >= 'a' && code <= 'z') return Kind::Lower;
  // Digits and letters lie in this span too, so their tests must come first.
  if (code >= ' ' && code <= '~') return Kind::Printable;
  return Kind::Other;
}

}  // namespace

std::vector<CodeRange> by_kind(const std::vector<CodeRange>& ranges) {
  std::vector<CodeRange> out;
  for (const auto& [lo, hi] : ranges) {
    // The printable part of a range that holds every digit and letter stays one.
    const int printable_lo = std::max(lo, int{' '});
    const int printable_hi = std::min(hi, int{'~'});
    const bool whole = printable_lo <= '0' && printable_hi >= 'z';
    auto same_run = [&](int code) {
      const Kind kind = kind_of(code);
      return whole && kind != Kind::Other ? Kind::Printable : kind;
    };
    int start = lo;
    // Going one past hi closes the last run: '0'..'Z' gives '0'..'9', ':'..'@' and 'A'..'Z'.
    for (int code = lo + 1; code <= hi + 1; ++code)
      if (code > hi || same_run(code) != same_run(start)) {
        out.emplace_back(start, code - 1);
        start = code;
      }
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
    // Here i ranges are already written: five ranges with most 3 end in "and 2 more".
    if (i == most) return out + " and " + std::to_string(ranges.size() - i) + " more";
    if (i > 0) out += " ";
    const auto [lo, hi] = ranges[i];
    out += lo == hi ? comment_symbol(lo) : comment_symbol(lo) + ".." + comment_symbol(hi);
  }
  return out;
}

}  // namespace tabparse::detail
