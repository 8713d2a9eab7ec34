// The request heads read by hand in the way of the fast HTTP head parsers: the
// ends of the target, of a field's name and of its value found 16 bytes at a time
// with SSE2, each stop checked for the byte that must be there, and the bytes of
// a name checked one by one only when it is none of the standard names (which are
// all token bytes). Counts as the grammar's handlers do.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "bench/large/peers/header_names.h"
#include "bench/large/peers/large_peers.h"

namespace large_peers {

namespace {

// The first byte at or after p (before end) that `stops` marks, or end: `wide`
// marks the stops among 16 bytes, `one` tells whether one byte is a stop; the
// last bytes, fewer than 16, are tested one at a time.
template <class Wide, class One>
const char* scan(const char* p, const char* end, Wide wide, One one) {
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(wide(bytes)));
    if (stops != 0) return p + __builtin_ctz(stops);
    p += 16;
  }
  while (p != end && !one(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// A byte that is not visible ASCII ('!'..'~'): as signed bytes, those below '!'
// (which takes in 0x80..0xff) and DEL.
__m128i invisible(__m128i bytes) {
  return _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8('!')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7f)));
}
bool invisible(unsigned char c) { return c < '!' || c >= 0x7f; }

// The end of a target: any byte that is not visible.
const char* target_end(const char* p, const char* end) {
  return scan(p, end, [](__m128i b) { return invisible(b); }, [](unsigned char c) { return invisible(c); });
}

// The end of a name: its colon, or a byte that no name holds and no colon is.
const char* name_end(const char* p, const char* end) {
  return scan(
      p, end, [](__m128i b) { return _mm_or_si128(invisible(b), _mm_cmpeq_epi8(b, _mm_set1_epi8(':'))); },
      [](unsigned char c) { return invisible(c) || c == ':'; });
}

// The end of a value: a control byte other than a tab, or DEL (values take in
// the bytes past ASCII).
const char* value_end(const char* p, const char* end) {
  return scan(
      p, end,
      [](__m128i b) {
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f));
        const __m128i tab = _mm_cmpeq_epi8(b, _mm_set1_epi8('\t'));
        return _mm_or_si128(_mm_andnot_si128(tab, control), _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7f)));
      },
      [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

// A name's bytes as the grammar takes them: letters, digits and !#$%&'*+-.^_`|~.
bool token_bytes(const char* p, const char* end) {
  static constexpr auto kToken = [] {
    struct {
      bool in[256] = {};
    } table;
    for (int c = '0'; c <= '9'; ++c) table.in[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table.in[c] = table.in[c + 'a' - 'A'] = true;
    for (const char c : std::string_view("!#$%&'*+-.^_`|~")) table.in[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  for (; p != end; ++p)
    if (!kToken.in[static_cast<unsigned char>(*p)]) return false;
  return true;
}

bool starts(const char* p, const char* end, std::string_view with) {
  return static_cast<std::size_t>(end - p) >= with.size() && std::memcmp(p, with.data(), with.size()) == 0;
}

// The method and the space after it: its mark, with p moved past the space; 0
// when the line starts with none of the methods.
std::uint64_t method(const char*& p, const char* end) {
  std::size_t first, last;  // the methods that begin with *p
  switch (*p) {
    case 'G': first = last = 0; break;
    case 'H': first = last = 1; break;
    case 'P': first = 2, last = 3; break;
    case 'D': first = last = 4; break;
    case 'C': first = last = 5; break;
    case 'O': first = last = 6; break;
    case 'T': first = last = 7; break;
    default: return 0;
  }
  if (*p == 'P' && p + 1 != end && p[1] == 'A') first = last = 8;
  for (std::size_t i = first; i <= last; ++i) {
    const std::string_view name = kMethods[i];
    if (starts(p, end, name) && p + name.size() != end && p[name.size()] == ' ') {
      p += name.size() + 1;
      return kFirstMethodMark + i;
    }
  }
  return 0;
}

void mark(large::Counts& counts, std::uint64_t mark) {
  ++counts.tokens;
  ++counts.marked;
  counts.hash = counts.hash * 31 + mark;
}

}  // namespace

bool sse2_heads(std::string_view text, large::Counts& counts) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    // The request line.
    const std::uint64_t method_mark = method(p, end);
    if (method_mark == 0) return false;
    mark(counts, method_mark);
    const char* const target = p;
    p = target_end(p, end);
    if (p == target || !starts(p, end, " HTTP/1.") || end - p < 11 || (p[8] != '0' && p[8] != '1') ||
        p[9] != '\r' || p[10] != '\n')
      return false;
    for (const char* t = target; t != p; ++t) counts.hash = counts.hash * 31 + static_cast<unsigned char>(*t);
    p += 11;
    // The fields, up to the empty line.
    for (;;) {
      if (p == end) return false;
      if (*p == '\r') {
        if (end - p < 2 || p[1] != '\n') return false;
        p += 2;
        ++counts.tokens;
        break;
      }
      const char* const name = p;
      p = name_end(p, end);
      if (p == name || p == end || *p != ':') return false;
      if (const std::uint64_t standard = standard_header({name, static_cast<std::size_t>(p - name)}))
        mark(counts, standard);
      else if (token_bytes(name, p))
        ++counts.tokens;
      else
        return false;
      ++p;
      while (p != end && (*p == ' ' || *p == '\t')) ++p;
      p = value_end(p, end);
      if (end - p < 2 || p[0] != '\r' || p[1] != '\n') return false;
      ++counts.tokens;
      p += 2;
    }
  }
  return true;
}

}  // namespace large_peers
