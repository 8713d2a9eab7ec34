#pragma once
// A run of a Parser over a text that arrives in pieces: from a socket, a pipe, a
// file larger than memory. The caller owns every piece and may reuse its buffer
// once feed returns; the run keeps no byte of text, only where it stands (a row of
// the parser's Program), the bytes it has consumed and whether it has ended, so its
// memory does not grow with the text.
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
// does, in the same loop (Program::feed), so it is as fast but for a call per piece.
//
// A run that reaches an exit inside a piece calls its continuation there, and feed
// reports the exit with the continuation's result and the bytes consumed in all;
// the rest of that piece is the caller's. A run has ended once feed has reported
// an exit, once finish has been called, or once anything it called raised an
// error: feeding or finishing it again raises RunEnded.

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/error.h"
#include "engine/fusion.h"
#include "engine/program.h"

namespace tabparse {

// An exit that a run reached inside a piece.
template <class Result>
struct Ended {
  Result result;         // what the continuation returned
  std::size_t consumed;  // bytes consumed over every piece fed, this one included
};
template <>
struct Ended<void> {
  std::size_t consumed;
};

// P is a Parser (engine/compile.h), which makes these with start(). The run refers
// to its parser, which must outlive it. A run is a value: a copy goes on from
// where the original stood, calling the same handlers.
template <class P>
class ResumableRun {
 public:
  using Result = typename P::Result;

  explicit ResumableRun(const P& parser) noexcept : parser_(&parser), cursor_(parser.program().start()) {}

  // Runs over `piece`, which follows every piece fed before. Empty while the run
  // goes on; the exit, once the run has reached one inside this piece.
  [[nodiscard]] std::optional<Ended<Result>> feed(std::string_view piece) {
    Program::Cursor cursor = take("feed");
    const Program::Fed fed = parser_->program().feed(cursor, piece, typename P::Directly{});
    consumed_ += static_cast<std::size_t>(fed.stop - piece.data());
    if (fed.then == Then::Consume) {
      cursor_ = cursor;
      running_ = true;
      return std::nullopt;
    }
    if constexpr (std::is_void_v<Result>) {
      conclude(fed.then);
      return Ended<void>{consumed_};
    } else {
      return Ended<Result>{conclude(fed.then), consumed_};
    }
  }

  // Ends the text: runs the steps that read kEndOfInput and returns the result of
  // the continuation that the run reaches.
  Result finish() { return conclude(parser_->program().finish(take("finish"), typename P::Directly{})); }

  bool ended() const noexcept { return !running_; }
  // Bytes consumed so far: every byte fed while the run goes on.
  std::size_t consumed() const noexcept { return consumed_; }

 private:
  // The cursor to go on from; the run counts as ended until it is put back, so
  // that a run left midway by an error cannot be fed again.
  Program::Cursor take(const char* operation) {
    if (!running_) throw RunEnded(operation);
    running_ = false;
    return cursor_;
  }
  Result conclude(Then exit) const { return Program::conclude(exit, parser_->on_success_, parser_->on_failure_); }

  const P* parser_;
  Program::Cursor cursor_;
  std::size_t consumed_ = 0;
  bool running_ = true;
};

}  // namespace tabparse
