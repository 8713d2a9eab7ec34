#pragma once
// skip_run: where a run of bytes that all fall in a few ranges ends, read 16
// bytes at a time where the processor can (SSE2), one at a time elsewhere. The
// generated code's stay loops that call nothing use it for runs that the profile
// shows long (note [wide stays] in engine/emit/emit_plan.h).
//
//   p = skip_run<'\t', '\t', ' ', '~'>(p, end);  // the first byte from p not a
//                                                // tab or printable, or end

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabparse::generated {

// Whether `code` is in one of the ranges lo..hi that `Bounds` lists in pairs.
template <int... Bounds>
[[gnu::always_inline]] inline bool in_ranges(unsigned code) {
  constexpr int bounds[] = {Bounds...};
  bool in = false;
  for (std::size_t i = 0; i < sizeof...(Bounds); i += 2)
    in |= code - static_cast<unsigned>(bounds[i]) <= static_cast<unsigned>(bounds[i + 1] - bounds[i]);
  return in;
}

// The first position from `p` whose byte is in none of the ranges lo..hi that
// `Bounds` lists in pairs (each within 0..255, lo <= hi), or `end`. Reads no byte
// at or past `end`.
template <int... Bounds>
[[gnu::always_inline]] inline const unsigned char* skip_run(const unsigned char* p, const unsigned char* end) {
  static_assert(sizeof...(Bounds) % 2 == 0, "ranges come in pairs");
#if defined(__SSE2__)
  constexpr int bounds[] = {Bounds...};
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i in = _mm_setzero_si128();
    for (std::size_t i = 0; i < sizeof...(Bounds); i += 2) {
      // A byte is in lo..hi when byte - lo, wrapped to a byte, is at most hi - lo.
      const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8(static_cast<char>(bounds[i])));
      const __m128i span = _mm_set1_epi8(static_cast<char>(bounds[i + 1] - bounds[i]));
      in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(above, span), above));
    }
    const auto out = ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
    if (out != 0) return p + std::countr_zero(out);
    p += 16;
  }
#endif
  while (p != end && in_ranges<Bounds...>(*p)) ++p;
  return p;
}

}  // namespace tabparse::generated
