#pragma once
// Records of `key=value;`, read two ways for the benchmark of captures
// (capture_bench.cpp): by per-byte handlers that build the key and the value in
// strings, as a grammar must without captures, and by captures that hand over
// each as a view. Both add the same checksum of every key and value, so the two
// are checked against each other and against a loop by hand before they are timed.
//
//   records = (key '=' value ';' '\n'?)*
//   key     = letter (letter | digit | '_')*
//   value   = (letter | digit | '.' | '-')+
//
// The handlers are free functions on inline state, wrapped in types of their own
// so that the parsers call them directly, as an author's would be.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/combinators.h"
#include "numbers/number_grammar.h"

namespace record_bench {

inline std::uint64_t checksum = 0;
inline std::string key;
inline std::string value;

// FNV-1a over the bytes, then mixed into the checksum: order and content count.
inline void add(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  checksum = checksum * 31 + h;
}

inline void reset() { checksum = 0; }
inline void key_char(int c) { key.push_back(static_cast<char>(c)); }
inline void value_char(int c) { value.push_back(static_cast<char>(c)); }
inline void end_record() {
  add(key);
  add(value);
  key.clear();
  value.clear();
}
inline void key_text(std::string_view text) { add(text); }
inline void value_text(std::string_view text) { add(text); }

// Each function a type of its own, as the benchmark's grammar wraps its handlers.
using numbers_bench::HandlerOf;

using KeyChar = HandlerOf<&key_char>;
using ValueChar = HandlerOf<&value_char>;
using EndRecord = HandlerOf<&end_record>;
using KeyText = HandlerOf<&key_text>;
using ValueText = HandlerOf<&value_text>;
using Reset = HandlerOf<&reset>;

inline constexpr tabparse::CallDirectly<Reset, KeyChar, ValueChar, EndRecord> kBytesDirect{};
inline constexpr tabparse::CallDirectly<Reset, KeyText, ValueText> kCapturesDirect{};

inline tabparse::Automaton letter(tabparse::CharHandler f) {
  using namespace tabparse;
  return alt({range_with('a', 'z', f), range_with('A', 'Z', f)});
}
inline tabparse::Automaton key_rest(tabparse::CharHandler f) {
  using namespace tabparse;
  return alt({range_with('a', 'z', f), range_with('A', 'Z', f), range_with('0', '9', f), chr_with('_', f)});
}
inline tabparse::Automaton value_byte(tabparse::CharHandler f) {
  using namespace tabparse;
  return alt(
      {range_with('a', 'z', f), range_with('A', 'Z', f), range_with('0', '9', f), chr_with('.', f), chr_with('-', f)});
}

// The records, one record's key and value built byte by byte.
inline tabparse::Automaton bytes_grammar() {
  using namespace tabparse;
  const CharHandler k(KeyChar{}, "key_char");
  const CharHandler v(ValueChar{}, "value_char");
  const Automaton record = then_do(seq({seq(letter(k), many(key_rest(k))), chr('='), many1(value_byte(v)), chr(';')}),
                                   Handler(EndRecord{}, "end_record"));
  return many_after(Handler(Reset{}, "reset"), seq(record, optional(chr('\n'))));
}

// The same records, the key and the value captured.
inline tabparse::Automaton captures_grammar() {
  using namespace tabparse;
  const Automaton letter_ = alt({range('a', 'z'), range('A', 'Z')});
  const Automaton key_rest_ = alt({range('a', 'z'), range('A', 'Z'), range('0', '9'), chr('_')});
  const Automaton value_byte_ = alt({range('a', 'z'), range('A', 'Z'), range('0', '9'), chr('.'), chr('-')});
  const Automaton record = seq({capture(seq(letter_, many(key_rest_)), TextHandler(KeyText{}, "key_text")), chr('='),
                                capture(many1(value_byte_), TextHandler(ValueText{}, "value_text")), chr(';')});
  return many_after(Handler(Reset{}, "reset"), seq(record, optional(chr('\n'))));
}

// The same job by hand, with views, as a loop over the bytes would do it: the
// checksum of a text that the grammars accept.
inline std::uint64_t hand_checksum(std::string_view text) {
  reset();
  std::size_t at = 0;
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (at < text.size()) {
    const std::size_t key_from = at;
    while (at < text.size() && text[at] != '=') ++at;
    add(text.substr(key_from, at - key_from));
    const std::size_t value_from = ++at;
    while (at < text.size() && (is_letter(text[at]) || is_digit(text[at]) || text[at] == '.' || text[at] == '-')) ++at;
    add(text.substr(value_from, at - value_from));
    ++at;  // ';'
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return checksum;
}

}  // namespace record_bench
