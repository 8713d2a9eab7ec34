/*
 * Builds the grammar whose handlers collect a record byte by byte in the Reader, and writes
 * finished records out. Key bytes fill key_, value bytes fill value_, and the ';' triggers the
 * handler that counts the record. For "a=+1.5;" end_number finds "+1.5" in value_.
 */
#include "examples/bench/records_bytes.h"

#include <charconv>

#include "engine/combinators.h"
#include "examples/records/record_chars.h"

namespace records_bytes {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;
using examples::is_letter;

using records::is_blank;
using records::is_key_char;
using records::is_key_start;
using records::is_sign;
using records::is_text_char;

void Reader::write_number(double number) {
  char shown[32];
  const auto written = std::to_chars(shown, shown + sizeof shown, number);
  // to_chars adds no terminating NUL, so the length comes from the end pointer it returns.
  write(std::string_view(shown, static_cast<std::size_t>(written.ptr - shown)));
}

void Reader::write(std::string_view shown) { out_->append(key_).append(" = ").append(shown).push_back('\n'); }

Automaton records_grammar(Reader& reader) {
  // The handlers keep the reader's address, so it must outlive the parsers that call them.
  const CharHandler key_start(Method<&Reader::key_start>{&reader}, "key_start");
  const CharHandler key_char(Method<&Reader::key_char>{&reader}, "key_char");
  const CharHandler value_char(Method<&Reader::value_char>{&reader}, "value_char");
  const CharHandler end_text(Method<&Reader::end_text>{&reader}, "end_text");
  const CharHandler end_number(Method<&Reader::end_number>{&reader}, "end_number");

  const Automaton key = seq(byte_class(is_key_start, key_start), many(byte_class(is_key_char, key_char)));
  const Automaton text =
      seq({byte_class(is_letter, value_char), many(byte_class(is_text_char, value_char)), chr_with(';', end_text)});
  // At least one digit is required, so value_ is never empty when end_number reads its front.
  const Automaton digits = many1(byte_class(is_digit, value_char));
  const Automaton fraction = commit(seq(chr_with('.', value_char), digits));
  const Automaton number =
      seq({optional(byte_class(is_sign, value_char)), digits, optional(fraction), chr_with(';', end_number)});
  const Automaton record = seq({key, chr('='), alt(text, number), many(byte_class(is_blank, {}))});
  return seq(many(commit(record)), end_of_input());
}

}  // namespace records_bytes
