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
// Read whole, the text is diagnosed only once the run has rejected it. In pieces,
// the bytes before the piece in which the run fails are gone by then, so a
// diagnosing run goes beside the parser's from the start, at the cost of a table
// step per byte. Either run keeps only where it stands (its row, the bytes it
// consumed, its line and column): a run in pieces holds no more than its piece,
// whatever the length of the text.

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
  explicit PieceRun(const P& parser) : run_(parser.start()), diagnosis_(parser.compact_table()) {}

  // Runs over the next piece of the text: how the run ended, if it ended in this
  // piece. Once it has, the rest of the piece (and of the text) is not read.
  std::optional<Ran> feed(std::string_view piece) {
    const auto ended = run_.feed(piece);
    if (ended && ended->result) return Ran{ended->consumed, std::nullopt};
    // Over the same table the diagnosing run ends where the parser's does.
    const std::optional<tabparse::Diagnosis> diagnosed = diagnosis_.feed(piece);
    if (!ended) return std::nullopt;
    return Ran{ended->consumed, diagnosed.value().message()};
  }

  // Ends the text.
  Ran finish() {
    const std::size_t consumed = run_.consumed();
    if (run_.finish()) return {consumed, std::nullopt};
    return {consumed, diagnosis_.finish().message()};
  }

 private:
  decltype(std::declval<const P&>().start()) run_;
  tabparse::DiagnosisRun diagnosis_;
};

}  // namespace examples
