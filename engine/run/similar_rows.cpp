/*
 * Picks a base for each eligible row in one pass. A row is hashed into two sketches, compared with
 * the rows filed under the same sketches, and only then filed itself, so a base always comes
 * earlier. At most sixteen comparisons are made per row, however long the table.
 */
#include "engine/run/similar_rows.h"

#include <unordered_map>

namespace tabparse::detail {

namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

}  // namespace

std::vector<std::size_t> similar_rows(const std::vector<std::uint32_t>& ids, std::size_t width, std::size_t depth,
                                      const std::vector<bool>& eligible) {
  const std::size_t rows = width == 0 ? 0 : ids.size() / width;
  std::vector<std::size_t> base(rows, kNoBase);
  std::vector<std::size_t> depth_of(rows, 0);
  // The latest rows whose least hashed (class, step) was this one, a few each: two
  // rows that share most steps likely share their least (a min-hash), and among
  // the rows of one bucket the nearest are tried.
  constexpr std::size_t kSketches = 2;
  constexpr std::size_t kTried = 8;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> buckets[kSketches];
  auto differences = [&](std::size_t a, std::size_t b, std::size_t most) {
    std::size_t count = 0;
    // Stops once the count passes `most`, so a larger result means only "too many".
    for (std::size_t c = 0; c < width && count <= most; ++c) count += ids[a * width + c] != ids[b * width + c];
    return count;
  };
  for (std::size_t row = 0; row < rows; ++row) {
    if (!eligible[row]) continue;
    std::uint64_t sketch[kSketches];
    for (std::size_t k = 0; k < kSketches; ++k) {
      sketch[k] = ~std::uint64_t{0};
      for (std::size_t c = 0; c < width; ++c) {
        // The odd factor and offset give each k its own ordering of the same steps, hence a second
        // chance to match.
        const std::uint64_t h = mix((static_cast<std::uint64_t>(ids[row * width + c]) << 16 | c) * (2 * k + 1) + k);
        if (h < sketch[k]) sketch[k] = h;
      }
    }
    std::size_t best = kNoBase;
    // The test below is strict: at width 10 a candidate with 4 differences qualifies, one with 5
    // does not.
    std::size_t fewest = width / 2;
    for (std::size_t k = 0; k < kSketches; ++k) {
      const auto it = buckets[k].find(sketch[k]);
      if (it == buckets[k].end()) continue;
      for (std::size_t candidate : it->second) {
        // With depth 2, a candidate already two bases deep would put this row at three.
        if (depth_of[candidate] >= depth) continue;
        const std::size_t count = differences(row, candidate, fewest);
        if (count < fewest) {
          fewest = count;
          best = candidate;
        }
      }
    }
    if (best != kNoBase) {
      base[row] = best;
      depth_of[row] = depth_of[best] + 1;
    }
    for (std::size_t k = 0; k < kSketches; ++k) {
      std::vector<std::size_t>& bucket = buckets[k][sketch[k]];
      // Drops the oldest, keeping the nearest eight rows.
      if (bucket.size() == kTried) bucket.erase(bucket.begin());
      bucket.push_back(row);
    }
  }
  return base;
}

}  // namespace tabparse::detail
