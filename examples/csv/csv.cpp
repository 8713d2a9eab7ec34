#include "examples/csv/csv.h"

#include <charconv>

#include "engine/combinators.h"
#include "examples/common/grammar_kit.h"

namespace csv {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;

namespace {

bool is_sign(int c) { return c == '-' || c == '+'; }
bool is_unquoted(int c) { return c != '"'; }

}  // namespace

void Reader::write_number(double number) {
  char shown[32];
  const auto written = std::to_chars(shown, shown + sizeof shown, number);
  row_.append(shown, written.ptr);
}

void Reader::write_row() {
  out_->append(row_).push_back('\n');
  row_.clear();
}

Automaton csv_grammar(Reader& reader) {
  const TextHandler cell_text(Method<&Reader::cell>{&reader}, "cell");
  const CharHandler end_cell(Method<&Reader::end_cell>{&reader}, "end_cell");
  const CharHandler end_row(Method<&Reader::end_row>{&reader}, "end_row");

  // A doubled quote is a quote that another quoted part follows.
  const Automaton part = seq({chr('"'), many(byte_class(is_unquoted)), chr('"')});
  const Automaton digits = many(byte_class(is_digit));
  const Automaton unsigned_number = seq(many1(byte_class(is_digit)), optional(seq(chr('.'), digits)));
  // Named, so that a message says "expected a cell" for the bytes that could begin one.
  const Automaton cell = named("cell",
      capture(alt({seq(part, many(part)), unsigned_number, seq(byte_class(is_sign), unsigned_number)}), cell_text));
  const Automaton row = seq({cell, many(commit(seq(chr_with(',', end_cell), cell))),
                             alt(chr_with('\n', end_row), seq(chr('\r'), chr_with('\n', end_row)))});
  return seq(many(commit(row)), end_of_input());
}

HandResult hand_parse(std::string_view text, Reader& reader) {
  const std::size_t size = text.size();
  auto at = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text[i]) : 256; };
  std::size_t i = 0;
  while (i < size) {
    for (;;) {  // the cells of a row
      const std::size_t first = i;
      if (at(i) == '"') {
        for (++i;; ++i) {  // past a quote that opens the text or doubles one in it
          while (i < size && at(i) != '"') ++i;
          if (i == size) return {false, i};
          ++i;                      // the closing quote, or the first of two
          if (at(i) != '"') break;  // closing
        }
      } else {
        if (is_sign(at(i))) ++i;
        if (!is_digit(at(i))) return {false, i};
        while (is_digit(at(i))) ++i;
        if (at(i) == '.') {
          ++i;
          while (is_digit(at(i))) ++i;
        }
      }
      reader.cell(text.substr(first, i - first));
      if (at(i) == ',') {
        reader.end_cell(at(i++));
        continue;
      }
      if (at(i) == '\n') {
        reader.end_row(at(i++));
        break;
      }
      if (at(i) != '\r') return {false, i};
      if (at(i + 1) != '\n') return {false, i + 1};
      reader.end_row(at(i + 1));
      i += 2;
      break;
    }
  }
  return {true, i};
}

}  // namespace csv
