#pragma once
// Where a run stopped and why: a second run over a parser's table that calls no
// handler, so that the parser's own runs pay nothing for it.
//
//   if (!parser(text)) std::cerr << diagnose(parser, text).message() << '\n';
//   // line 1, column 9: found 'x', expected '0'..'9' or ';'
//
// The table is deterministic and handlers cannot steer a run, so the second run
// takes exactly the steps the first one took. Where it is rejected, the symbols
// that were expected are those whose steps, from the row the run stood in when it
// first read that position, lead on: through the non-consuming steps that the
// symbol takes there (a handler's, or several fused) to a step that consumes it,
// or to success (on a table made by hand, a step that consumes into a target that
// is no row counts: the run reads the symbol before it raises). They are what a
// run would have made of each symbol in place of the one it found, no more and no
// fewer.
//
// A text that arrives in pieces is diagnosed by a DiagnosisRun fed the same pieces,
// which keeps only its row, its offset and its line and column. It costs a table
// run without calls per byte, so it need not go beside the parser's run: a run in
// pieces tells the row it stood in when its last piece began (ResumableRun::row),
// and a DiagnosisRun started from that row, at that piece's place, diagnoses the
// rest as one fed every piece from the start would. The caller keeps the place
// (Place::after, a count of LFs per piece), and re-reads only the piece in which
// the run failed:
//
//   tabparse::Place place;  // where the next piece begins
//   for (std::string_view piece : pieces) {
//     if (auto ended = run.feed(piece)) {
//       if (!ended->result) {
//         DiagnosisRun diagnosis(parser.compact_table(), run.row(), place);
//         report(diagnosis.feed(piece)->message());
//       }
//       return;
//     }
//     place = place.after(piece);
//   }
//
// A text that is one unit of a longer one is diagnosed from the place where it
// began there (diagnose(parser, unit, place)): offsets, lines and columns count
// on from it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/compact.h"
#include "engine/resumable.h"

namespace tabparse {

// Where a byte stands in a text: its offset, and its line and column, 1-based,
// lines ending at LF and columns counting bytes.
struct Place {
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  // The place just past `text`, which begins here.
  Place after(std::string_view text) const noexcept;
  friend bool operator==(const Place&, const Place&) = default;
};

struct Diagnosis {
  bool accepted = false;
  // Rejected: the position of the symbol at which the run was rejected. Accepted:
  // the position just past the bytes the run consumed (their count, for a text
  // diagnosed from its start).
  std::size_t offset = 0;
  int found = kEndOfInput;  // the symbol at offset: a byte, or kEndOfInput
  // Ascending, disjoint ranges of symbols that would have let the run go on
  // (kEndOfInput, 256, always a range of its own); empty for an accepted run.
  std::vector<std::pair<int, int>> expected;
  // The named parts that could begin at offset (named() in engine/combinators.h),
  // each with the expected bytes it would read first, in the order of their
  // lowest; a byte is in one part at most. Empty for a grammar without names.
  std::vector<RowPart> parts;
  std::size_t line = 1;    // of offset, 1-based; lines end at LF
  std::size_t column = 1;  // of offset, 1-based, in bytes since the line's start

  // "line 1, column 9: found 'x', expected '0'..'9' or ';'", or for an accepted
  // run "line 1, column 4: accepted, before 'g'" (or "at end of text"). A named
  // part is said in place of its bytes, with "a" or "an" (by the name's first
  // letter) before its name: "expected a header name or end of text".
  std::string message() const;
  friend bool operator==(const Diagnosis&, const Diagnosis&) = default;
};

// The symbols that let a run go on from `row` (see above), as ascending ranges.
// Raises IndexOutOfBounds for a row outside the table.
std::vector<std::pair<int, int>> expected_at(const CompactTable& table, std::size_t row);

// The named parts that could begin at `row`, with their bytes cut to those in
// `expected` (and parts left with none dropped). Raises IndexOutOfBounds for a
// row outside the table.
std::vector<RowPart> parts_at(const CompactTable& table, std::size_t row,
                              const std::vector<std::pair<int, int>>& expected);

// "'0'..'9', ';' or end of text": ranges as a message writes them, never joining
// codes of different kinds ('A'..'Z' and '[' apart: by_kind in
// engine/text/code_ranges.h).
std::string describe_symbols(const std::vector<std::pair<int, int>>& ranges);
// The same with `parts` said by name in place of their bytes: "a header name, ':'
// or end of text".
std::string describe_expected(const std::vector<std::pair<int, int>>& ranges, const std::vector<RowPart>& parts);

// A diagnosing run over a text in pieces. It refers to the table, which must
// outlive it. Where a parser's run raises IndexOutOfBounds, so does this one; on a
// table whose steps could go round a cycle without consuming (which make_parser
// refuses) it raises MalformedGrammar rather than run for ever.
class DiagnosisRun {
 public:
  // A run that has read nothing, over a text that begins at `from` (an offset,
  // line and column in a longer text; by default its start). Raises
  // InvalidArgument for a line or column of 0.
  explicit DiagnosisRun(const CompactTable& table, Place from = {}) : DiagnosisRun(table, kStartState, from) {}
  // A run that goes on from `row` (a run in pieces over the table stood there, as
  // ResumableRun::row tells) at `from`, the place of the next symbol: it diagnoses
  // what follows as a run fed the text before `from` would. A row outside the
  // table raises IndexOutOfBounds at the first feed or finish; a line or column
  // of 0, InvalidArgument here.
  DiagnosisRun(const CompactTable& table, std::size_t row, Place from);

  // Runs over `piece`, which follows every piece fed before. Empty while the run
  // goes on; the diagnosis, once the run has ended inside this piece. A run that
  // accepts by consuming a piece's last byte reports it at the next non-empty
  // piece (or at finish), once it has seen the symbol that follows. Raises
  // RunEnded once the run has ended.
  std::optional<Diagnosis> feed(std::string_view piece);
  // Ends the text: the diagnosis at its end. Raises RunEnded once the run has ended.
  Diagnosis finish();

 private:
  // The steps that `symbol` takes from the current row: true when the run goes on
  // past it (row_ then reads the next symbol), false when it has ended (the
  // diagnosis is in `ended`).
  bool read(int symbol, Diagnosis& ended);
  Diagnosis at_offset(bool accepted, int found) const;
  static void advance(Diagnosis& at, int byte);

  const CompactTable* table_;
  std::size_t row_ = kStartState;  // the row that reads the next symbol
  Diagnosis here_;                 // the next symbol's offset, line and column
  // A run accepted by a step that consumed a piece's last byte, waiting for the
  // symbol that follows it.
  std::optional<Diagnosis> pending_;
  bool running_ = true;
};

// The diagnosis of a whole text, which begins at `from` (by default at the start
// of a text of its own): its offset, line and column count on from there.
Diagnosis diagnose(const CompactTable& table, std::string_view text, Place from = {});

// The same for anything that keeps a compact table (a Parser, a bound generated
// parser).
template <class P>
  requires requires(const P& p) { p.compact_table(); }
Diagnosis diagnose(const P& parser, std::string_view text, Place from = {}) {
  return diagnose(parser.compact_table(), text, from);
}

// A parser's run over a whole text, through its own fast loop, with the bytes it
// consumed: what a run in pieces reports, for a text that is all there.
template <class P>
  requires requires(const P& p) { p.start(); }
Ended<typename P::Result> parse(const P& parser, std::string_view text) {
  auto run = parser.start();
  if (auto ended = run.feed(text)) return std::move(*ended);
  if constexpr (std::is_void_v<typename P::Result>) {
    run.finish();
    return Ended<void>{text.size()};
  } else {
    return Ended<typename P::Result>{run.finish(), text.size()};
  }
}

}  // namespace tabparse
