#pragma once
// A run of a Parser, or of a generated parser, over a text that arrives in
// pieces: from a socket, a pipe, a file larger than memory. The caller owns every
// piece and may reuse its buffer once feed returns; the run keeps no byte of text,
// only where it stands (a row of its table), the bytes it has consumed and whether
// it has ended, so its memory does not grow with the text.
//
//   auto run = parser.start();
//   while (std::size_t n = read_some(buffer)) {
//     if (auto ended = run.feed({buffer, n})) {  // the grammar ended before the text
//       use(ended->result);                      // what the continuation returned
//       rest_starts_at(ended->consumed);         // bytes consumed over all pieces
//       return;
//     }
//   }
//   use(run.finish());  // the end of the text: the continuation's result
//
// Over any split of a text (empty pieces, one byte at a time, pieces of any size)
// a run makes the same handler calls with the same codes in the same order, calls
// the same continuation with the same result and raises the same errors as the
// parser called once on the whole text. It reads each byte once, as that call
// does, in the same loop (Program::feed, or the generated code's), so it is as
// fast but for a call per piece.
//
// A run that reaches an exit inside a piece calls its continuation there, and feed
// reports the exit with the continuation's result and the bytes consumed in all;
// the rest of that piece is the caller's. A run has ended once feed has reported
// an exit, once finish has been called, or once anything it called raised an
// error: feeding or finishing it again raises RunEnded.
//
// A grammar with captures (capture, engine/combinators.h) needs more than where
// the run stands: the bytes of every capture still open at the end of a piece,
// from the earliest open one's first byte on, which the run keeps until the
// capture ends (engine/run/captures.h). So its memory is bounded by the longest
// capture open at the end of a piece, not by the text; a capture that begins and
// ends in one piece is handed over as a view into it, with no copy. A run that
// would keep more than capture_limit() bytes (1 MiB unless set_capture_limit
// says otherwise) raises CaptureTooLong from the feed whose piece made it so,
// and has then ended. A run over a whole text keeps nothing.
//
// A step belongs to the call that reads its symbol. The steps at the last byte of
// a piece (those that consume nothing there, and the one that consumes it) are
// that piece's feed's: that feed makes their calls and raises what they raise, or
// IndexOutOfBounds for a target that is not a row. The steps at the next byte are
// the next feed's, and those at the end of the text finish's.

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/error.h"
#include "engine/outcome.h"
#include "engine/run/captures.h"

namespace tabparse {

// The bookkeeping of a run in pieces, the same for every form that can run one.
// Pieces is a small value that says how its form reads: a Cursor type (where a
// run stands between pieces), `start()` (a run that has read nothing),
// `feed(cursor, piece, open)` (a Fed<Cursor>, engine/outcome.h), `finish(cursor,
// open)` (the exit at the end of the text), `conclude(exit)` (the continuation's
// result) and `capture_slots()`; `open` is the run's OpenCaptures.
// ProgramPieces (engine/run/program_pieces.h) is the Parser's, GeneratedPieces
// (engine/generated.h) a generated parser's. A run is a value: a copy goes on from
// where the original stood, calling the same handlers.
template <class Pieces>
class ResumableRun {
 public:
  using Result = typename Pieces::Result;

  explicit ResumableRun(Pieces pieces)
      : pieces_(std::move(pieces)), cursor_(pieces_.start()), open_(pieces_.capture_slots()) {}

  // Runs over `piece`, which follows every piece fed before. Empty while the run
  // goes on; the exit, once the run has reached one inside this piece.
  [[nodiscard]] std::optional<Ended<Result>> feed(std::string_view piece) {
    const Fed<typename Pieces::Cursor> fed = pieces_.feed(take("feed"), piece, &open_);
    const std::size_t consumed =
        consumed_ + static_cast<std::size_t>(fed.stop - reinterpret_cast<const unsigned char*>(piece.data()));
    if (fed.then == Then::Advance) {
      cursor_ = fed.cursor;
      consumed_ = consumed;
      running_ = true;
      return std::nullopt;
    }
    // Counted once the exit is concluded: a feed that raises counts none of its
    // piece, wherever the fault was.
    if constexpr (std::is_void_v<Result>) {
      pieces_.conclude(fed.then);
      consumed_ = consumed;
      return Ended<void>{consumed};
    } else {
      Ended<Result> ended{pieces_.conclude(fed.then), consumed};
      consumed_ = consumed;
      return ended;
    }
  }

  // Ends the text: runs the steps that read kEndOfInput and returns the result of
  // the continuation that the run reaches.
  Result finish() { return pieces_.conclude(pieces_.finish(take("finish"), &open_)); }

  // The most bytes the run keeps for captures still open between pieces.
  std::size_t capture_limit() const noexcept { return open_.limit(); }
  void set_capture_limit(std::size_t bytes) noexcept { open_.set_limit(bytes); }
  // The bytes kept now for captures still open.
  std::size_t capture_bytes() const noexcept { return open_.kept(); }

  bool ended() const noexcept { return !running_; }
  // Bytes consumed so far: every byte fed while the run goes on. After a feed that
  // raised (a handler's error, or IndexOutOfBounds), the bytes of the pieces before
  // that one: none of the piece at fault counts, wherever in it the fault was.
  // After a finish that raised, every byte fed.
  std::size_t consumed() const noexcept { return consumed_; }

 private:
  // The cursor to go on from; the run counts as ended until it is put back, so
  // that a run left midway by an error cannot be fed again.
  typename Pieces::Cursor take(const char* operation) {
    if (!running_) throw RunEnded(operation);
    running_ = false;
    return cursor_;
  }

  Pieces pieces_;
  typename Pieces::Cursor cursor_;
  detail::OpenCaptures open_;
  std::size_t consumed_ = 0;
  bool running_ = true;
};

}  // namespace tabparse
