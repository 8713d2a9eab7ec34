/*
 * Reads key=value records in two ways that make the same calls on a Reader: a grammar put together
 * from combinators, and a plain loop over the bytes. Both pass on a record's key, then its value,
 * then its ';', and the output line is formatted at that last call from what the first two stored.
 * A change to the syntax must be made in both.
 */
#include "examples/records/records.h"

#include <charconv>

#include "engine/combinators.h"
#include "examples/common/grammar_kit.h"
#include "examples/records/record_chars.h"

namespace records {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;
using examples::is_letter;

void Reader::write_record() {
  if (is_text_) {
    write('"' + value_ + '"');
    return;
  }
  // Without a precision, to_chars gives the shortest text that reads back as the same double (3.50
  // shows as 3.5), at most 24 characters, so 32 are enough.
  char shown[32];
  const auto written = std::to_chars(shown, shown + sizeof shown, number_);
  write(std::string_view(shown, static_cast<std::size_t>(written.ptr - shown)));
}

void Reader::write(std::string_view shown) { out_->append(key_).append(" = ").append(shown).push_back('\n'); }

Automaton records_grammar(Reader& reader) {
  const TextHandler key(Method<&Reader::key>{&reader}, "key");
  const TextHandler value(Method<&Reader::value>{&reader}, "value");
  const CharHandler end_record(Method<&Reader::end_record>{&reader}, "end_record");

  const Automaton text = seq(byte_class(is_letter), many(byte_class(is_text_char)));
  const Automaton digits = many1(byte_class(is_digit));
  const Automaton number = seq({optional(byte_class(is_sign)), digits, optional(commit(seq(chr('.'), digits)))});
  // Named, so that a message says "expected a value" or "a record" for the
  // bytes that could begin one.
  const Automaton record = named("record",
      seq({capture(seq(byte_class(is_key_start), many(byte_class(is_key_char))), key), chr('='),
           named("value", capture(alt(text, number), value)), chr_with(';', end_record), many(byte_class(is_blank))}));
  return seq(many(commit(record)), end_of_input());
}

HandResult hand_parse(std::string_view text, Reader& reader) {
  const std::size_t size = text.size();
  // Past the end this gives 256, which no byte equals, so the scanning loops stop there without a
  // bounds test of their own.
  auto at = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text[i]) : 256; };
  std::size_t i = 0;
  while (i < size) {
    // Blanks are skipped only after a ';', so a text that begins with one fails at 0.
    if (!is_key_start(at(i))) return {false, i};
    std::size_t first = i++;
    while (is_key_char(at(i))) ++i;
    reader.key(text.substr(first, i - first));
    if (at(i) != '=') return {false, i};
    first = ++i;
    if (is_letter(at(i))) {
      while (is_text_char(at(i))) ++i;
    } else {
      if (is_sign(at(i))) ++i;
      if (!is_digit(at(i))) return {false, i};
      while (is_digit(at(i))) ++i;
      if (at(i) == '.') {
        ++i;
        if (!is_digit(at(i))) return {false, i};
        while (is_digit(at(i))) ++i;
      }
    }
    // Called before the ';' is checked: `id=42` alone sets key and value, then fails at 5 with no
    // record counted.
    reader.value(text.substr(first, i - first));
    if (at(i) != ';') return {false, i};
    reader.end_record(at(i++));
    while (is_blank(at(i))) ++i;
  }
  return {true, i};
}

}  // namespace records
