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

void Reader::start_target(int) {
  method_ = token_;
  token_.clear();
}

void Reader::end_request(int) {
  if (out_ != nullptr)
    out_->append("method ")
        .append(method_)
        .append("\ntarget ")
        .append(target_)
        .append("\nversion ")
        .append(version_)
        .push_back('\n');
}

void Reader::start_value(int) { value_.clear(); }

void Reader::end_header(int) {
  headers_.emplace_back(token_, trimmed(value_));
  token_.clear();
  if (out_ != nullptr)
    out_->append("header ").append(headers_.back().first).append(": ").append(headers_.back().second).push_back('\n');
}

Automaton head_grammar(Reader& reader) {
  const CharHandler token_char(Method<&Reader::token_char>{&reader}, "token_char");
  const CharHandler start_target(Method<&Reader::start_target>{&reader}, "start_target");
  const CharHandler target_char(Method<&Reader::target_char>{&reader}, "target_char");
  const CharHandler version_digit(Method<&Reader::version_digit>{&reader}, "version_digit");
  const CharHandler end_request(Method<&Reader::end_request>{&reader}, "end_request");
  const CharHandler start_value(Method<&Reader::start_value>{&reader}, "start_value");
  const CharHandler value_char(Method<&Reader::value_char>{&reader}, "value_char");
  const CharHandler end_header(Method<&Reader::end_header>{&reader}, "end_header");
  const CharHandler end_head(Method<&Reader::end_head>{&reader}, "end_head");

  // Named, so that a message says "expected a method" or "a token character"
  // where it would list the fifteen punctuation marks and the letters and digits.
  const Automaton token = many1(named("token character", byte_class(is_tchar, token_char)));
  const Automaton request_line =
      seq({named("method", token), chr_with(' ', start_target), many1(byte_class(is_target_char, target_char)), chr(' '),
           literal("HTTP/"), byte_class(is_digit, version_digit), chr_with('.', version_digit),
           byte_class(is_digit, version_digit), chr('\r'), chr_with('\n', end_request)});
  const Automaton header_line = seq({named("header name", token), chr_with(':', start_value), many(byte_class(is_field_byte, value_char)),
                                     chr('\r'), chr_with('\n', end_header)});
  return seq({request_line, many(commit(header_line)), chr('\r'), chr_with('\n', end_head)});
}

HandResult hand_parse(std::string_view text, Reader& reader) {
  const std::size_t size = text.size();
  auto at = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(text[i]) : 256; };
  std::size_t i = 0;
  // The bytes of `bytes`, in order, calling `call` with the last: false, leaving i
  // where one differs, if one does.
  auto expect = [&](std::string_view bytes, void (Reader::*call)(int) = nullptr) {
    for (std::size_t k = 0; k < bytes.size(); ++k, ++i) {
      if (at(i) != static_cast<unsigned char>(bytes[k])) return false;
      if (call != nullptr && k + 1 == bytes.size()) (reader.*call)(at(i));
    }
    return true;
  };
  auto token = [&] {
    if (!is_tchar(at(i))) return false;
    while (is_tchar(at(i))) reader.token_char(at(i++));
    return true;
  };

  if (!token() || !expect(" ", &Reader::start_target) || !is_target_char(at(i))) return {false, i};
  while (is_target_char(at(i))) reader.target_char(at(i++));
  if (!expect(" HTTP/")) return {false, i};
  if (!is_digit(at(i))) return {false, i};
  reader.version_digit(at(i++));
  if (!expect(".", &Reader::version_digit) || !is_digit(at(i))) return {false, i};
  reader.version_digit(at(i++));
  if (!expect("\r\n", &Reader::end_request)) return {false, i};
  while (token()) {
    if (!expect(":", &Reader::start_value)) return {false, i};
    while (is_field_byte(at(i))) reader.value_char(at(i++));
    if (!expect("\r\n", &Reader::end_header)) return {false, i};
  }
  if (!expect("\r\n", &Reader::end_head)) return {false, i};
  return {true, i};
}

}  // namespace http
