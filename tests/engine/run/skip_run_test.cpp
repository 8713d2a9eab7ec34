// skip_run against a byte-at-a-time reference: every length around the 16-byte
// blocks, runs ending at each place in a block, bytes at the ranges' edges and
// past 127, and a text that ends where the run does (the sanitizer build catches a
// read past it: each text is a buffer of its own length).

#include "engine/run/skip_run.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace tabparse::generated {
namespace {

// The ranges 9..9, 32..126 and 128..255: what skip_run<9, 9, 32, 126, 128, 255> skips.
bool in_value(unsigned char b) { return b == 9 || (b >= 32 && b <= 126) || b >= 128; }

TEST(SkipRun, StopsAtTheFirstByteOutsideItsRangesOrAtTheEnd) {
  std::mt19937 rng(5);
  const unsigned char edges[] = {0, 8, 9, 10, 31, 32, 126, 127, 128, 200, 255};
  for (std::size_t length = 0; length <= 50; ++length) {
    for (std::size_t stop = 0; stop <= length; ++stop) {
      std::vector<unsigned char> text(length);
      for (unsigned char& b : text) {
        do b = edges[rng() % std::size(edges)];
        while (!in_value(b));
      }
      if (stop < length) text[stop] = edges[rng() % 2 == 0 ? 0 : 7];  // 0 or 127: outside
      const unsigned char* begin = text.data();
      const unsigned char* end = begin + length;
      const std::ptrdiff_t skipped = skip_run<9, 9, 32, 126, 128, 255>(begin, end) - begin;
      EXPECT_EQ(skipped, static_cast<std::ptrdiff_t>(stop)) << "length " << length;
    }
  }
}

// How far skip_run<Bounds...> goes into `text`.
template <int... Bounds>
std::ptrdiff_t skipped(const std::vector<unsigned char>& text) {
  return skip_run<Bounds...>(text.data(), text.data() + text.size()) - text.data();
}

TEST(SkipRun, TakesRangesAtTheEdgesOfTheBytes) {
  std::vector<unsigned char> text(40, 0);
  text[35] = '*';
  EXPECT_EQ((skipped<0, 41, 43, 255>(text)), 35);
  for (unsigned char& b : text) b = 255;
  text[17] = 0;
  EXPECT_EQ((skipped<255, 255>(text)), 17);
  EXPECT_EQ((skipped<0, 255>(text)), 40);
  EXPECT_EQ((skipped<1, 254>(text)), 0);
}

// Past two ranges in_ranges looks the byte up in a set built from the bounds:
// every byte against the ranges, with ranges at both edges and of one byte.
TEST(InRanges, TakesEveryByteInItsRangesAndNoOther) {
  for (unsigned b = 0; b <= 255; ++b) {
    const bool name = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == '_' || (b >= 'a' && b <= 'z');
    EXPECT_EQ((in_ranges<'0', '9', 'A', 'Z', '_', '_', 'a', 'z'>(b)), name) << b;
    EXPECT_EQ((in_ranges<0, 0, 9, 13, 255, 255>(b)), b == 0 || (b >= 9 && b <= 13) || b == 255) << b;
    EXPECT_EQ((in_ranges<0, 9, 11, 11, 13, 255>(b)), b != 10 && b != 12) << b;
  }
  std::vector<unsigned char> text(33, 'q');
  text[32] = '-';
  EXPECT_EQ((skipped<'0', '9', 'A', 'Z', '_', '_', 'a', 'z'>(text)), 32);  // the set in skip_run's tail
}

}  // namespace
}  // namespace tabparse::generated
