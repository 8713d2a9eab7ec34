#pragma once
// Codes as ranges, and ranges as text: how every part of the engine that names a
// set of codes (dumps, the emitter's plan, tests and comments, a diagnosis's
// expected symbols) cuts it into ranges and writes them.
//
//   code_runs      each longest run of consecutive codes whose keys are equal
//   class_ranges   the codes of each class but the end's, as ascending ranges
//   joined         ranges sorted, with those that touch made one
//   show_ranges    "'0'..'9' ' '" as dumps write ranges (show_symbol)
//   comment_ranges the same as a `//` comment can hold it (comment_symbol)
//   by_kind        ranges cut where their codes change kind, for messages
//
// Kinds, so that a message never writes 'A'..'[' for letters and a bracket:
// digits, upper-case letters, lower-case letters, the other printable characters
// (space and punctuation: '#'..'\'' is one run of them), and every other byte
// (controls, DEL, non-ASCII: 0x0B..0x1F, 0x7F..0xFF). A printable run that holds
// every digit and every letter is kept whole (' '..'~', '!'..'~'): it reads as
// "all of these" and cutting it would only make it long.
//
// A range is a pair lo..hi of codes, both in it; kEndOfInput (256) follows 255.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/compact.h"

namespace tabparse::detail {

using CodeRange = std::pair<int, int>;

template <class Key>
struct CodeRun {
  int lo;
  int hi;
  Key key;
};

// The codes first..last cut where `key_of(code)` changes, in order.
template <class KeyOf>
auto code_runs(int first, int last, const KeyOf& key_of) {
  std::vector<CodeRun<decltype(key_of(first))>> runs;
  for (int code = first; code <= last; ++code) {
    auto key = key_of(code);
    if (!runs.empty() && runs.back().key == key)
      runs.back().hi = code;
    else
      runs.push_back({code, code, std::move(key)});
  }
  return runs;
}

std::vector<std::vector<CodeRange>> class_ranges(const SymbolClasses& classes);

std::vector<CodeRange> joined(std::vector<CodeRange> ranges);

std::vector<CodeRange> by_kind(const std::vector<CodeRange>& ranges);

std::string show_range(int lo, int hi);
// Separated by spaces.
std::string show_ranges(const std::vector<CodeRange>& ranges);
// The first `most` of `ranges`, separated by spaces, and a count of the rest.
std::string comment_ranges(const std::vector<CodeRange>& ranges, std::size_t most);

}  // namespace tabparse::detail
