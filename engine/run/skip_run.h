#pragma once
// skip_run: where a run of bytes that all fall in a few ranges ends, read 16
// bytes at a time where the processor can (SSE2), one at a time elsewhere. The
// generated code's stay loops that call nothing use it for runs that the profile
// shows long (note [wide stays] in engine/emit/emit_plan.h).
//
//   p = skip_run<'\t', '\t', ' ', '~'>(p, end);  // the first byte from p not a
//                                                // tab or printable, or end
//
// Each range is its own template instance, unfolded at compile time rather than
// walked by a loop over the bounds: that way every bound is a constant the
// compiler keeps in a register across the loop at -O2, with g++ as with clang,
// and a range takes the fewest instructions its shape allows.

#include <bit>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabparse::generated {

namespace skip_detail {

// The bounds as an array, for indexing by a pack of pair numbers (the 0 keeps an
// empty list legal).
template <int... Bounds>
inline constexpr int bounds_of[] = {Bounds..., 0};

template <int... Bounds>
struct Ranges {
  static_assert(sizeof...(Bounds) % 2 == 0, "ranges come in pairs");
  static constexpr const int* bounds = bounds_of<Bounds...>;

  template <int Lo, int Hi>
  [[gnu::always_inline]] static bool in_range(unsigned code) {
    if constexpr (Lo == Hi) return code == static_cast<unsigned>(Lo);
    else return code - static_cast<unsigned>(Lo) <= static_cast<unsigned>(Hi - Lo);
  }

  template <std::size_t... I>
  [[gnu::always_inline]] static bool in_any(unsigned code, std::index_sequence<I...>) {
    return (false || ... || in_range<bounds[2 * I], bounds[2 * I + 1]>(code));
  }

#if defined(__SSE2__)
  static __m128i splat(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }

  // All ones in each lane whose byte is in Lo..Hi.
  template <int Lo, int Hi>
  [[gnu::always_inline]] static __m128i in_range(__m128i bytes) {
    if constexpr (Lo == Hi) {
      return _mm_cmpeq_epi8(bytes, splat(Lo));
    } else if constexpr (Lo == 128 && Hi == 255) {
      return _mm_cmplt_epi8(bytes, _mm_setzero_si128());  // the sign bit
    } else if constexpr (Lo == 0) {
      return _mm_cmpeq_epi8(_mm_min_epu8(bytes, splat(Hi)), bytes);
    } else if constexpr (Hi == 255) {
      return _mm_cmpeq_epi8(_mm_max_epu8(bytes, splat(Lo)), bytes);
    } else {
      // A byte is in lo..hi when byte - lo, wrapped to a byte, is at most hi - lo.
      const __m128i above = _mm_sub_epi8(bytes, splat(Lo));
      return _mm_cmpeq_epi8(_mm_min_epu8(above, splat(Hi - Lo)), above);
    }
  }

  template <std::size_t... I>
  [[gnu::always_inline]] static __m128i in_any(__m128i bytes, std::index_sequence<I...>) {
    __m128i in = _mm_setzero_si128();
    ((in = _mm_or_si128(in, in_range<bounds[2 * I], bounds[2 * I + 1]>(bytes))), ...);
    return in;
  }
#endif
};

// For each byte, whether it is in the ranges.
struct ByteSet {
  bool in[256];
};

template <int... Bounds>
inline constexpr ByteSet byte_set_of = [] {
  ByteSet set{};
  const int bounds[] = {Bounds...};
  for (std::size_t i = 0; i < sizeof...(Bounds); i += 2)
    for (int code = bounds[i]; code <= bounds[i + 1]; ++code) set.in[code] = true;
  return set;
}();

}  // namespace skip_detail

// Whether the byte `code` is in one of the ranges lo..hi that `Bounds` lists in
// pairs. Past two ranges a chain of compares costs more than one load from a
// table of the bytes, whatever the byte; the generated stay loops over many
// ranges test their byte with it.
template <int... Bounds>
[[gnu::always_inline]] inline bool in_ranges(unsigned code) {
  if constexpr (sizeof...(Bounds) > 4) {
    const auto& set = skip_detail::byte_set_of<Bounds...>;
    return set.in[code & 0xFFu];
  } else {
    using R = skip_detail::Ranges<Bounds...>;
    return R::in_any(code, std::make_index_sequence<sizeof...(Bounds) / 2>{});
  }
}

// The first position from `p` whose byte is in none of the ranges lo..hi that
// `Bounds` lists in pairs (each within 0..255, lo <= hi), or `end`. Reads no byte
// at or past `end`.
template <int... Bounds>
[[gnu::always_inline]] inline const unsigned char* skip_run(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  using R = skip_detail::Ranges<Bounds...>;
  constexpr auto pairs = std::make_index_sequence<sizeof...(Bounds) / 2>{};
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto out = ~static_cast<unsigned>(_mm_movemask_epi8(R::in_any(bytes, pairs))) & 0xFFFFu;
    if (out != 0) return p + std::countr_zero(out);
    p += 16;
  }
#endif
  while (p != end && in_ranges<Bounds...>(*p)) ++p;
  return p;
}

}  // namespace tabparse::generated
