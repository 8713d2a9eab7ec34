#include "examples/csv/csv.h"

#include <charconv>

#include "engine/combinators.h"

namespace csv {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;

namespace {

bool is_sign(int c) { return c == '-' || c == '+'; }
bool is_unquoted(int c) { return c != '"'; }

}  // namespace

void Reader::start_text(int) {
  is_text_ = true;
  value_.clear();
}

void Reader::end_cell(int) {
  ++cells_;
  if (is_text_) {
    text_bytes_ += value_.size();
    if (out_ != nullptr) {
      row_.push_back('"');
      for (char c : value_) row_.append(c == '"' ? 2 : 1, c);
      row_.push_back('"');
    }
  } else {
    // The grammar has checked the form; from_chars rounds correctly, but takes no '+'.
    const char* first = value_.data() + (value_.front() == '+' ? 1 : 0);
    double number = 0.0;
    std::from_chars(first, value_.data() + value_.size(), number);
    number_sum_ += number;
    if (out_ != nullptr) {
      char shown[32];
      const auto written = std::to_chars(shown, shown + sizeof shown, number);
      row_.append(shown, written.ptr);
    }
  }
  if (out_ != nullptr) row_.push_back(',');
  is_text_ = false;
  value_.clear();
}

void Reader::end_row(int code) {
  end_cell(code);
  ++rows_;
  if (out_ != nullptr) {
    row_.back() = '\n';  // in place of the ',' after the last cell
    out_->append(row_);
    row_.clear();
  }
}

Automaton csv_grammar(Reader& reader) {
  const CharHandler start_text(Method<&Reader::start_text>{&reader}, "start_text");
  const CharHandler text_char(Method<&Reader::text_char>{&reader}, "text_char");
  const CharHandler number_char(Method<&Reader::number_char>{&reader}, "number_char");
  const CharHandler end_cell(Method<&Reader::end_cell>{&reader}, "end_cell");
  const CharHandler end_row(Method<&Reader::end_row>{&reader}, "end_row");

  // A doubled quote is a quote that another quoted part follows.
  const Automaton unquoted = many(byte_class(is_unquoted, text_char));
  const Automaton quoted =
      seq({chr_with('"', start_text), unquoted, chr('"'), many(seq({chr_with('"', text_char), unquoted, chr('"')}))});
  const Automaton unsigned_number =
      seq(many1(byte_class(is_digit, number_char)),
          optional(seq(chr_with('.', number_char), many(byte_class(is_digit, number_char)))));
  // Named, so that a message says "expected a cell" for the bytes that could begin one.
  const Automaton cell =
      named("cell", alt({quoted, unsigned_number, seq(byte_class(is_sign, number_char), unsigned_number)}));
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
      if (at(i) == '"') {
        reader.start_text(at(i++));
        for (;;) {
          while (i < size && at(i) != '"') reader.text_char(at(i++));
          if (i == size) return {false, i};
          ++i;                      // the closing quote, or the first of two
          if (at(i) != '"') break;  // closing
          reader.text_char(at(i++));
        }
      } else {
        if (is_sign(at(i))) reader.number_char(at(i++));
        if (!is_digit(at(i))) return {false, i};
        while (is_digit(at(i))) reader.number_char(at(i++));
        if (at(i) == '.') {
          reader.number_char(at(i++));
          while (is_digit(at(i))) reader.number_char(at(i++));
        }
      }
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
