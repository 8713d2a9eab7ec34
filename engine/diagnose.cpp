#include "engine/diagnose.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/error.h"
#include "engine/run/chain.h"
#include "engine/run/endless.h"
#include "engine/text/code_ranges.h"
#include "engine/text/symbol.h"

namespace tabparse {

using namespace detail;

namespace {

// The last step that class `c` takes from `row` before it consumes or reaches an
// exit, following the non-consuming steps on the way; nothing when they go round a
// cycle (a chain longer than the table has rows). `row` is left at that step's row.
std::optional<Step> last_step(const CompactTable& table, std::size_t& row, std::size_t c) {
  Step last;
  const bool ends = follow_chain(table.rows(), row, [&](std::size_t at) -> std::optional<std::size_t> {
    last = table.at(at, c);
    if (last.consumes() || is_exit(last.target) || !is_row(last.target, table.rows())) return std::nullopt;
    return static_cast<std::size_t>(last.target);
  });
  if (!ends) return std::nullopt;
  return last;
}

// A cycle never leads on: a run would go round it for ever. A step that consumes
// into a target that is no row leads on: the run reads the symbol before it
// raises IndexOutOfBounds.
bool leads_on(const std::optional<Step>& step) {
  if (!step) return false;
  if (step->target == kAcceptState) return true;
  return step->consumes() && step->target != kRejectState;
}

}  // namespace

std::vector<std::pair<int, int>> expected_at(const CompactTable& table, std::size_t row) {
  if (row >= table.rows()) throw IndexOutOfBounds();
  const SymbolClasses& classes = table.classes();
  std::vector<bool> on(classes.count, false);
  for (std::size_t c = 0; c < classes.count; ++c) {
    std::size_t at = row;
    on[c] = leads_on(last_step(table, at, c));
  }
  std::vector<std::pair<int, int>> ranges;
  for (const auto& run : code_runs(0, 255, [&](int code) { return static_cast<bool>(on[classes.of(code)]); }))
    if (run.key) ranges.emplace_back(run.lo, run.hi);
  if (on[classes.end_class()]) ranges.emplace_back(kEndOfInput, kEndOfInput);
  return ranges;
}

std::vector<RowPart> parts_at(const CompactTable& table, std::size_t row,
                              const std::vector<std::pair<int, int>>& expected) {
  if (row >= table.rows()) throw IndexOutOfBounds();
  std::vector<RowPart> parts;
  if (!table.part_names() || row >= table.part_names()->size()) return parts;
  for (const RowPart& part : (*table.part_names())[row]) {
    RowPart cut{part.name, {}};
    for (const auto& [lo, hi] : part.bytes)
      for (const auto& [elo, ehi] : expected)
        if (std::max(lo, elo) <= std::min(hi, ehi)) cut.bytes.emplace_back(std::max(lo, elo), std::min(hi, ehi));
    if (!cut.bytes.empty()) parts.push_back(std::move(cut));
  }
  return parts;
}

namespace {

// "a header name", "an entry": the article by the name's first letter.
std::string with_article(const std::string& name) {
  const char first = name.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(name.front())));
  const bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
  return (vowel ? "an " : "a ") + name;
}

// What a message writes for `ranges` (no two kinds joined), each item with its
// lowest symbol, so that named parts can take their places among them.
void add_items(const std::vector<std::pair<int, int>>& ranges, std::vector<std::pair<int, std::string>>& items) {
  for (const auto& range : ranges) {
    if (range == std::pair<int, int>(0, 255)) {
      items.emplace_back(0, "any byte");
      continue;
    }
    for (const auto& [lo, hi] : by_kind({range})) {
      if (lo == hi) items.emplace_back(lo, describe_symbol(lo));
      else if (lo + 1 == hi) items.insert(items.end(), {{lo, describe_symbol(lo)}, {hi, describe_symbol(hi)}});
      else items.emplace_back(lo, describe_symbol(lo) + ".." + describe_symbol(hi));
    }
  }
}

}  // namespace

std::string describe_expected(const std::vector<std::pair<int, int>>& ranges, const std::vector<RowPart>& parts) {
  // The expected symbols that no part says.
  std::vector<bool> rest(kEndOfInput + 1, false);
  auto mark = [&](int lo, int hi, bool on) {
    for (int code = std::max(lo, 0); code <= std::min(hi, kEndOfInput); ++code) rest[static_cast<std::size_t>(code)] = on;
  };
  for (const auto& [lo, hi] : ranges) mark(lo, hi, true);
  for (const RowPart& part : parts)
    for (const auto& [lo, hi] : part.bytes) mark(lo, hi, false);
  std::vector<std::pair<int, int>> unnamed;
  for (const auto& run : code_runs(0, 255, [&](int code) { return static_cast<bool>(rest[static_cast<std::size_t>(code)]); }))
    if (run.key) unnamed.emplace_back(run.lo, run.hi);
  if (rest[kEndOfInput]) unnamed.emplace_back(kEndOfInput, kEndOfInput);
  // The bytes no part says, then the parts, then the end of the text: "':', a
  // token character or end of text".
  std::vector<std::pair<int, std::string>> items;
  add_items(unnamed, items);
  auto end = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.first == kEndOfInput; });
  std::vector<std::pair<int, std::string>> named;
  for (const RowPart& part : parts)
    if (!part.bytes.empty()) named.emplace_back(part.bytes.front().first, with_article(part.name));
  items.insert(end, named.begin(), named.end());
  if (items.empty()) return "nothing";
  std::string text = items.front().second;
  for (std::size_t i = 1; i < items.size(); ++i) text += (i + 1 == items.size() ? " or " : ", ") + items[i].second;
  return text;
}

std::string describe_symbols(const std::vector<std::pair<int, int>>& ranges) { return describe_expected(ranges, {}); }

std::string Diagnosis::message() const {
  std::string text = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
  if (accepted)
    return text + (found == kEndOfInput ? "accepted at end of text" : "accepted, before " + describe_symbol(found));
  return text + "found " + describe_symbol(found) + ", expected " + describe_expected(expected, parts);
}

namespace {

// The LFs of `text`. A run in pieces that keeps its place counts every piece, so
// the count must cost little beside the run: sixteen counters of a byte each,
// which the compilers keep in one vector register, over blocks short enough that
// none overflows. std::count was eight times slower.
std::size_t line_ends(std::string_view text) noexcept {
  constexpr std::size_t kLanes = 16;
  constexpr std::size_t kBlock = kLanes * 255;
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  std::size_t lines = 0;
  while (left >= kLanes) {
    const std::size_t block = std::min(left, kBlock) / kLanes * kLanes;
    std::array<unsigned char, kLanes> counts{};
    for (std::size_t i = 0; i < block; i += kLanes)
      for (std::size_t lane = 0; lane < kLanes; ++lane)
        counts[lane] = static_cast<unsigned char>(counts[lane] + (at[i + lane] == '\n' ? 1 : 0));
    for (const unsigned char count : counts) lines += count;
    at += block;
    left -= block;
  }
  for (; left != 0; --left) lines += *at++ == '\n' ? 1u : 0u;
  return lines;
}

}  // namespace

Place Place::after(std::string_view text) const noexcept {
  Place past = *this;
  past.offset += text.size();
  const std::size_t lines = line_ends(text);
  if (lines == 0) {
    past.column += text.size();
    return past;
  }
  past.line += lines;
  past.column = text.size() - text.rfind('\n');
  return past;
}

DiagnosisRun::DiagnosisRun(const CompactTable& table, std::size_t row, Place from) : table_(&table), row_(row) {
  if (from.line == 0 || from.column == 0) throw InvalidArgument("a place's line and column count from 1");
  here_.offset = from.offset;
  here_.line = from.line;
  here_.column = from.column;
}

bool DiagnosisRun::read(int symbol, Diagnosis& ended) {
  const std::size_t c = table_->classes().of(symbol);
  std::size_t row = row_;
  const std::optional<Step> chain = last_step(*table_, row, c);
  if (!chain) throw endless_run(row, table_->classes().first_symbol(c), Endless::Diagnosing);
  const Step last = *chain;
  if (last.target == kRejectState) {
    ended = at_offset(false, symbol);
    ended.expected = expected_at(*table_, row_);
    ended.parts = parts_at(*table_, row_, ended.expected);
    return false;
  }
  if (last.target == kAcceptState) {
    ended = at_offset(true, symbol);
    if (last.consumes() && symbol != kEndOfInput) {
      // It ends just past its symbol, and what follows is not read yet.
      advance(ended, symbol);
      pending_ = ended;
    }
    return false;
  }
  if (!is_row(last.target, table_->rows())) throw IndexOutOfBounds();
  row_ = static_cast<std::size_t>(last.target);
  return true;
}

void DiagnosisRun::advance(Diagnosis& at, int byte) {
  ++at.offset;
  if (byte == '\n') {
    ++at.line;
    at.column = 1;
  } else {
    ++at.column;
  }
}

Diagnosis DiagnosisRun::at_offset(bool accepted, int found) const {
  Diagnosis d = here_;
  d.accepted = accepted;
  d.found = found;
  return d;
}

std::optional<Diagnosis> DiagnosisRun::feed(std::string_view piece) {
  if (!running_) throw RunEnded("feed");
  running_ = false;  // until the piece is through: an error ends the run
  if (pending_) {
    if (piece.empty()) {
      running_ = true;
      return std::nullopt;
    }
    pending_->found = static_cast<unsigned char>(piece.front());
    return pending_;
  }
  const auto* at = reinterpret_cast<const unsigned char*>(piece.data());
  const auto* const end = at + piece.size();
  Diagnosis ended;
  for (; at != end; ++at) {
    if (!read(*at, ended)) {
      if (!pending_) return ended;
      if (at + 1 == end) break;  // the symbol after it comes with the next piece
      pending_->found = at[1];
      return pending_;
    }
    advance(here_, *at);
  }
  running_ = true;
  return std::nullopt;
}

Diagnosis DiagnosisRun::finish() {
  if (!running_) throw RunEnded("finish");
  running_ = false;
  if (pending_) {
    pending_->found = kEndOfInput;
    return *pending_;
  }
  Diagnosis ended;
  // At the end of the text a consuming step reads kEndOfInput again (a table made
  // by hand may hold one): the offset stays at the end.
  for (std::size_t links = 0;; ++links) {
    if (!read(kEndOfInput, ended)) return ended;
    if (links > table_->rows()) throw endless_run(row_, kEndOfInput, Endless::Diagnosing);
  }
}

Diagnosis diagnose(const CompactTable& table, std::string_view text, Place from) {
  DiagnosisRun run(table, from);
  if (std::optional<Diagnosis> ended = run.feed(text)) return *std::move(ended);
  return run.finish();
}

}  // namespace tabparse
