#pragma once
// One run of a parser (a Parser, or a bound generated parser, whose result says
// whether the text was accepted) over a whole text, read at once or fed in pieces,
// and where and why it rejected the text.
//
//   const Ran ran = run_whole(parser, text);
//   if (ran.error) report(*ran.error);  // "line 3, column 9: found ';', expected '0'..'9'"
//
//   PieceRun run(parser);  // or in pieces, as they arrive
//   std::optional<Ran> ended;
//   while (!ended && read(piece)) ended = run.feed(piece);
//   const Ran ran = ended ? *ended : run.finish();
//
// Either way the text is diagnosed only once the run has rejected it. In pieces,
// the bytes before the piece in which the run failed are gone by then, so the
// diagnosis starts where that piece began: from the row the parser's run stood in
// there and the piece's place, which is kept by counting the LFs of each piece
// the run has gone through. A run in pieces holds no more than its piece, its row
// and that place, whatever the length of the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/diagnose.h"

namespace examples {

// How a run over a text ended.
struct Ran {
  std::size_t consumed = 0;          // the bytes it consumed: up to the byte it failed at, if it failed
  std::optional<std::string> error;  // where and why it rejected the text; nothing if it accepted
};

template <class P>
Ran run_whole(const P& parser, std::string_view text) {
  const auto ended = parser.parse(text);
  if (ended.result) return {ended.consumed, std::nullopt};
  return {ended.consumed, parser.diagnose(text).message()};
}

template <class P>
class PieceRun {
 public:
  // The parser's table must outlive the run, as it must a DiagnosisRun's.
  explicit PieceRun(const P& parser) : run_(parser.start()), table_(&parser.compact_table()) {}

  // Runs over the next piece of the text: how the run ended, if it ended in this
  // piece. Once it has, the rest of the piece (and of the text) is not read.
  std::optional<Ran> feed(std::string_view piece) {
    const auto ended = run_.feed(piece);
    if (!ended) {
      place_ = place_.after(piece);
      return std::nullopt;
    }
    if (ended->result) return Ran{ended->consumed, std::nullopt};
    // Over the same table, from where the piece began, the diagnosing run ends
    // where the parser's did.
    tabparse::DiagnosisRun diagnosis(*table_, run_.row(), place_);
    return Ran{ended->consumed, diagnosis.feed(piece).value().message()};
  }

  // Ends the text.
  Ran finish() {
    const std::size_t consumed = run_.consumed();
    if (run_.finish()) return {consumed, std::nullopt};
    return {consumed, tabparse::DiagnosisRun(*table_, run_.row(), place_).finish().message()};
  }

 private:
  decltype(std::declval<const P&>().start()) run_;
  const tabparse::CompactTable* table_;
  tabparse::Place place_;  // where the next piece begins
};

}  // namespace examples
