#pragma once
// Runs a grammar of one unit (a record, a cell, a line) over a text, one run per
// unit, whole or in pieces, and says where and why a unit failed.
//
// Why a unit and not the whole text: a repetition ends when its body fails, and
// nothing is given back, so `many(record)` cannot tell a record cut short at the
// end of the text (or before whatever follows the repetition) from the end after
// a whole record: it accepts both. A grammar of one unit rejects a cut unit where
// it is cut, and the loop over units is the program's, here.
//
//   UnitRuns units(parser);
//   if (auto error = units.whole(text)) report(*error);  // "line 3, column 9: found ..."
//
//   UnitRuns units(parser);                         // or in pieces, as they arrive
//   while (read(piece)) if (auto error = units.feed(piece)) return report(*error);
//   if (auto error = units.finish()) report(*error);
//
// A run in pieces keeps no more than the first bytes of the unit it is in (a few
// KiB), for the message should that unit fail; a longer unit is diagnosed as it
// arrives, by a DiagnosisRun fed the same pieces. Its memory grows neither with
// the text nor with a unit.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/diagnose.h"

namespace examples {

// The bytes of a unit that a run in pieces copies, for a message should the unit
// fail. Copying them costs less than a diagnosing run beside the parser's, and
// units are short; a unit longer than this is diagnosed as it arrives.
inline constexpr std::size_t kHeldUnitBytes = 4096;

// A place in a text: its byte offset, and its line and column (1-based, in bytes).
struct Place {
  std::size_t offset = 0;
  std::size_t line = 1;
  std::size_t column = 1;

  // The place just past `bytes`, which begin here.
  void advance(std::string_view bytes) {
    offset += bytes.size();
    const std::size_t last_line_end = bytes.rfind('\n');
    line += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    column = last_line_end == std::string_view::npos ? column + bytes.size() : bytes.size() - last_line_end;
  }
};

// A diagnosis of a run over a text that began at `start`, placed in the whole text.
inline tabparse::Diagnosis placed(tabparse::Diagnosis diagnosis, const Place& start) {
  diagnosis.offset += start.offset;
  if (diagnosis.line == 1) diagnosis.column += start.column - 1;
  diagnosis.line += start.line - 1;
  return diagnosis;
}

// Runs of `parser` (a Parser or a bound generated parser whose result says whether
// the unit was accepted), one per unit. `done`, asked after each unit, says that no
// unit follows: the rest of the text belongs to someone else (a request's body after
// its head). A text given a `done` must reach it; one without may end after any unit.
template <class P>
class UnitRuns {
 public:
  // `held`: the bytes of a unit copied before it is diagnosed as it arrives.
  explicit UnitRuns(const P& parser, std::function<bool()> done = {}, std::size_t held = kHeldUnitBytes)
      : parser_(&parser), done_(std::move(done)), run_(parser.start()), most_held_(held) {}

  // Runs over the whole text. The error's message, if a unit failed. Lines and
  // columns are counted only for a message: a run per unit costs nothing more.
  std::optional<std::string> whole(std::string_view text) {
    std::optional<tabparse::Diagnosis> failed;
    while (!done() && offset_ < text.size()) {
      const std::string_view rest = text.substr(offset_);
      const auto ended = parser_->parse(rest);
      if (!ended.result || ended.consumed == 0) {
        failed = parser_->diagnose(rest);
        break;
      }
      offset_ += ended.consumed;
    }
    if (!failed && !done() && done_) failed = parser_->diagnose(text.substr(offset_));
    if (!failed) return std::nullopt;
    start_.advance(text.substr(0, offset_));
    return error(*failed);
  }

  // Runs over the next piece of the text. Once done(), the rest of a piece is left
  // alone: offset() says where it begins. The place of each unit is counted as its
  // bytes arrive, since the pieces before are gone when a later unit fails.
  std::optional<std::string> feed(std::string_view piece) {
    while (!done() && !piece.empty()) {
      const auto ended = run_.feed(piece);
      if (!ended) {
        keep(piece);
        return std::nullopt;
      }
      if (!ended->result || ended->consumed == 0) return error(diagnosis_after(piece));
      const std::size_t used = ended->consumed - carried_;
      if (carried_ == 0) {
        start_.advance(piece.substr(0, used));
      } else {
        fed_.advance(piece.substr(0, used));
        end_carried_unit();
      }
      offset_ = start_.offset;
      run_ = parser_->start();
      piece.remove_prefix(used);
    }
    return std::nullopt;
  }

  // Ends the text: a unit it cuts short fails here, as does a text given a `done`
  // that it never reached.
  std::optional<std::string> finish() {
    if (done() || (carried_ == 0 && !done_)) return std::nullopt;
    if (run_.finish() && carried_ != 0) {
      end_carried_unit();
      offset_ = start_.offset;
      if (done() || !done_) return std::nullopt;
    }
    return error(diagnosing().finish());
  }

  bool done() const { return done_ && done_(); }
  // The bytes before the next unit: after done(), where the rest of the text begins.
  std::size_t offset() const { return offset_; }

 private:
  std::string error(const tabparse::Diagnosis& diagnosis) const { return placed(diagnosis, start_).message(); }

  // A piece that the unit goes on past: copied while the unit is short, else fed
  // to the unit's diagnosing run, which goes on as the parser's run does.
  void keep(std::string_view piece) {
    if (carried_ == 0) fed_ = start_;
    fed_.advance(piece);
    carried_ += piece.size();
    if (!diagnosis_ && held_.size() + piece.size() <= most_held_) {
      held_.append(piece);
      return;
    }
    (void)diagnosing().feed(piece);
  }

  // The unit's diagnosing run, over every byte of the unit fed so far.
  tabparse::DiagnosisRun& diagnosing() {
    if (!diagnosis_) {
      diagnosis_.emplace(parser_->compact_table());
      (void)diagnosis_->feed(held_);
      held_.clear();
    }
    return *diagnosis_;
  }

  // The diagnosis of the unit that failed in `piece`.
  tabparse::Diagnosis diagnosis_after(std::string_view piece) {
    tabparse::DiagnosisRun& run = diagnosing();
    if (std::optional<tabparse::Diagnosis> ended = run.feed(piece)) return *std::move(ended);
    return run.finish();
  }

  // The unit that went on from earlier pieces has ended at fed_.
  void end_carried_unit() {
    start_ = fed_;
    carried_ = 0;
    held_.clear();
    diagnosis_.reset();
  }

  const P* parser_;
  std::function<bool()> done_;
  decltype(std::declval<const P&>().start()) run_;
  std::size_t offset_ = 0;
  // In pieces: the place of the unit the run is in; of a unit that goes on from
  // earlier pieces, the bytes it has there and the place past them. A unit that
  // ends in the piece it began in moves start_ alone.
  Place start_;
  std::size_t carried_ = 0;
  Place fed_;
  std::size_t most_held_;
  std::string held_;                                 // the bytes fed of the unit, while they are few
  std::optional<tabparse::DiagnosisRun> diagnosis_;  // over the bytes fed of the unit, once they are many
};

}  // namespace examples
