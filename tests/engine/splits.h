#pragma once
// Runs in pieces for tests: the ways a text is cut, and one run of a Parser fed
// those pieces, which must behave as the parser called once on the whole text.

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/error.h"

namespace tabparse::testing {

using Pieces = std::vector<std::string_view>;

// Every way of cutting `text` at any set of its inner positions, each both as is
// and with an empty piece before, between and after the pieces; and the text fed
// as no piece at all. The first is the whole text as one piece.
inline std::vector<Pieces> splits_of(std::string_view text) {
  std::vector<Pieces> splits;
  const std::size_t inner = text.empty() ? 0 : text.size() - 1;
  for (std::size_t cuts = 0; cuts < (std::size_t{1} << inner); ++cuts) {
    Pieces pieces;
    std::size_t from = 0;
    for (std::size_t at = 1; at <= text.size(); ++at)
      if (at == text.size() || (cuts >> (at - 1) & 1) != 0) {
        pieces.push_back(text.substr(from, at - from));
        from = at;
      }
    if (text.empty()) pieces.push_back(text);
    // Empty pieces without a buffer, as a caller's default string_view is.
    Pieces padded{std::string_view{}};
    for (std::string_view piece : pieces) padded.insert(padded.end(), {piece, std::string_view{}});
    splits.push_back(pieces);
    splits.push_back(padded);
  }
  if (text.empty()) splits.push_back({});
  return splits;
}

// How a run in pieces ended, besides its result.
struct PieceEnd {
  bool in_a_piece = false;  // an exit reached inside a piece, which feed reported
  std::size_t consumed = 0;
};

// Feeds `pieces` to a fresh run of `parser` and finishes it, unless it ends inside
// a piece; returns the continuation's result. Errors pass through. Checks that a
// run that has ended, however, refuses to go on.
template <class P>
typename P::Result run_in_pieces(const P& parser, const Pieces& pieces, PieceEnd& end) {
  auto run = parser.start();
  auto refuses_more = [&run] {
    EXPECT_TRUE(run.ended());
    EXPECT_THROW((void)run.feed("a"), RunEnded);
    EXPECT_THROW((void)run.finish(), RunEnded);
  };
  try {
    std::size_t fed = 0;
    for (std::string_view piece : pieces) {
      EXPECT_EQ(run.consumed(), fed);
      fed += piece.size();
      if (auto ended = run.feed(piece)) {
        end = {true, ended->consumed};
        EXPECT_LE(ended->consumed, fed);
        EXPECT_GE(ended->consumed, fed - piece.size());
        EXPECT_EQ(run.consumed(), ended->consumed);
        refuses_more();
        return ended->result;
      }
    }
    EXPECT_FALSE(run.ended());
    end = {false, fed};
    auto result = run.finish();
    EXPECT_EQ(run.consumed(), fed);
    refuses_more();
    return result;
  } catch (...) {
    refuses_more();
    throw;
  }
}

}  // namespace tabparse::testing
