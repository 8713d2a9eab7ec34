#pragma once
// Diagnoses that start where a run in pieces stood: at each piece's start the run
// tells its row, the caller keeps the place, and a DiagnosisRun from there over
// the rest of the text must give the diagnosis of the whole text, in every form
// that runs in pieces.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnose.h"
#include "engine/error.h"
#include "tests/engine/splits.h"

namespace tabparse::testing {

// Where a run stood as a piece began.
struct PieceStart {
  std::size_t row = 0;
  Place place;
  friend bool operator==(const PieceStart&, const PieceStart&) = default;
  friend std::ostream& operator<<(std::ostream& os, const PieceStart& s) {
    return os << "row " << s.row << " at " << s.place.offset;
  }
};

// The starts of the pieces that a fresh run of `parser` is fed, up to the piece
// (or finish) that ends it: one per piece fed, and one for finish if it gets there.
// What the run raises (a handler's error, IndexOutOfBounds) ends it like an exit.
template <class P>
std::vector<PieceStart> piece_starts(const P& parser, const Pieces& pieces) {
  std::vector<PieceStart> starts;
  auto run = parser.start();
  Place place;
  try {
    for (std::string_view piece : pieces) {
      starts.push_back({run.row(), place});
      if (run.feed(piece)) {
        EXPECT_EQ(run.row(), starts.back().row) << "the row of the piece that ended the run";
        return starts;
      }
      place = place.after(piece);
    }
    starts.push_back({run.row(), place});
    (void)run.finish();
  } catch (...) {
    EXPECT_EQ(run.row(), starts.back().row) << "the row of the piece that raised";
  }
  return starts;
}

// A diagnosis as text, its offset included, or the error it raised.
template <class Diagnose>
std::string diagnosis_text(const Diagnose& diagnose) {
  try {
    const Diagnosis d = diagnose();
    return d.message() + " at " + std::to_string(d.offset);
  } catch (const Error& e) {
    return e.what();
  }
}

// From each of the starts of `pieces` (piece_starts of them), a DiagnosisRun over
// `table` fed the rest gives what a diagnosis of the whole text gives.
inline void expect_diagnoses_from_starts(const CompactTable& table, const Pieces& pieces,
                                         const std::vector<PieceStart>& starts) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  const std::string whole = diagnosis_text([&] { return diagnose(table, text); });
  for (std::size_t first = 0; first < starts.size(); ++first) {
    const std::string from_start = diagnosis_text([&] {
      DiagnosisRun run(table, starts[first].row, starts[first].place);
      for (std::size_t i = first; i < pieces.size(); ++i)
        if (std::optional<Diagnosis> ended = run.feed(pieces[i])) return *ended;
      return run.finish();
    });
    ASSERT_EQ(from_start, whole) << "'" << text << "' in " << pieces.size() << " pieces, from the start of piece "
                                 << first << " (row " << starts[first].row << ")";
  }
}

}  // namespace tabparse::testing
