/*
 * Reads the head of an HTTP request through either a grammar for one line or a hand-written loop
 * over the whole head, both making the same calls on a Reader. The bytes of a line fill the
 * Reader's token, value, target and version, and start_value, start_target or empty_line notes
 * which kind of line it is. end_line comes last, on the LF, and only there is the line checked
 * against its place in the head.
 */
#include "examples/http/http.h"

#include "engine/combinators.h"

namespace http {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;
using examples::is_letter;

namespace {

bool is_tchar(int c) {
  return is_letter(c) || is_digit(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_target_char(int c) { return c > ' ' && c < 127; }
// Bytes from 128 up are field bytes, but 256, which hand_parse uses for the end of the text, is
// not, so its loop over a value stops there.
bool is_field_byte(int c) { return c == '\t' || (c >= ' ' && c < 256 && c != 127); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& value) {
  std::size_t first = 0;
  std::size_t last = value.size();
  while (first < last && is_blank(value[first])) ++first;
  while (last > first && is_blank(value[last - 1])) --last;
  return value.substr(first, last - first);
}

}  // namespace

void Reader::start_value(int) {
  line_ = Line::Header;
  value_.clear();
}

void Reader::start_target(int) {
  line_ = Line::Request;
  // The token is known to be a method only once a space follows it; it is copied here because
  // end_line clears token_.
  method_ = token_;
}

void Reader::empty_line(int) { line_ = Line::Empty; }

void Reader::end_line(int) {
  const std::string where = "line " + std::to_string(lines_ + 1) + ", column 1: ";
  if (lines_ == 0 && line_ != Line::Request) {
    error_ = where + "found " + (line_ == Line::Empty ? "an empty line" : "a header") + ", expected the request line";
  } else if (lines_ > 0 && line_ == Line::Request) {
    error_ = where + "found a second request line, expected a header or the empty line";
  } else if (line_ == Line::Request) {
    if (out_ != nullptr)
      out_->append("method ")
          .append(method_)
          .append("\ntarget ")
          .append(target_)
          .append("\nversion ")
          .append(version_)
          .push_back('\n');
  } else if (line_ == Line::Header) {
    headers_.emplace_back(token_, trimmed(value_));
    if (out_ != nullptr)
      out_->append("header ").append(token_).append(": ").append(headers_.back().second).push_back('\n');
  } else {
    head_ended_ = true;
  }
  ++lines_;
  token_.clear();
}

Automaton line_grammar(Reader& reader) {
  const CharHandler token_char(Call<&Reader::token_char>{&reader}, "token_char");
  const CharHandler start_value(Call<&Reader::start_value>{&reader}, "start_value");
  const CharHandler value_char(Call<&Reader::value_char>{&reader}, "value_char");
  const CharHandler start_target(Call<&Reader::start_target>{&reader}, "start_target");
  const CharHandler target_char(Call<&Reader::target_char>{&reader}, "target_char");
  const CharHandler version_digit(Call<&Reader::version_digit>{&reader}, "version_digit");
  const CharHandler empty_line(Call<&Reader::empty_line>{&reader}, "empty_line");
  const CharHandler end_line(Call<&Reader::end_line>{&reader}, "end_line");

  const Automaton header = seq(chr_with(':', start_value), many(byte_class(is_field_byte, value_char)));
  // The dot goes through version_digit as well, so HTTP/1.1 leaves 1.1 in version_.
  const Automaton request =
      seq({chr_with(' ', start_target), many1(byte_class(is_target_char, target_char)), chr(' '), literal("HTTP/"),
           byte_class(is_digit, version_digit), chr_with('.', version_digit), byte_class(is_digit, version_digit)});
  const Automaton token = many1(byte_class(is_tchar, token_char));
  return seq(alt(chr_with('\r', empty_line), seq({token, alt(header, request), chr('\r')})), chr_with('\n', end_line));
}

HandResult hand_parse(std::string_view text, Reader& reader) {
  const std::size_t size = text.size();
  // Past the end this gives 256, which equals no byte, so the tests below fail there without a
  // bounds check of their own.
  auto at = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text[i]) : 256; };
  std::size_t i = 0;
  while (!reader.stopped()) {
    const std::size_t start = i;
    if (at(i) == '\r') {
      reader.empty_line(at(i++));
    } else {
      if (!is_tchar(at(i))) return {false, start};
      while (is_tchar(at(i))) reader.token_char(at(i++));
      if (at(i) == ':') {
        reader.start_value(at(i++));
        while (is_field_byte(at(i))) reader.value_char(at(i++));
      } else if (at(i) == ' ') {
        reader.start_target(at(i++));
        if (!is_target_char(at(i))) return {false, start};
        while (is_target_char(at(i))) reader.target_char(at(i++));
        if (text.substr(i, 6) != " HTTP/") return {false, start};
        i += 6;
        if (!is_digit(at(i)) || at(i + 1) != '.' || !is_digit(at(i + 2))) return {false, start};
        for (int k = 0; k < 3; ++k) reader.version_digit(at(i++));
      } else {
        return {false, start};
      }
      if (at(i++) != '\r') return {false, start};
    }
    if (at(i) != '\n') return {false, start};
    reader.end_line(at(i++));
  }
  // A line out of order also ends the loop: the result is then false with i past that line's LF,
  // while the returns above give the start of the failed line.
  return {reader.head_ended(), i};
}

}  // namespace http
