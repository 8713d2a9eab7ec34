/*
 * Reads the head of an HTTP request, up to and including its blank line, in two forms that make
 * the same calls on a Reader: a grammar with handlers bound to it, and a hand-written loop. Both
 * pass on the text of each part once it is complete and signal a line's end at its LF.
 */
#include "examples/http/http.h"

#include "engine/combinators.h"
#include "examples/common/grammar_kit.h"

namespace http {

using namespace tabparse;
using examples::byte_class;
using examples::is_digit;
using examples::is_letter;

namespace {

// The hand loop's end mark, 256, is no match: cast to char it becomes 0, which is not in the list.
bool is_tchar(int c) {
  return is_letter(c) || is_digit(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}
bool is_target_char(int c) { return c > ' ' && c < 127; }
// CR is left out, so a value stops before its line end; the bound at 256 stops the hand loop at
// the end of the text.
bool is_field_byte(int c) { return c == '\t' || (c >= ' ' && c < 256 && c != 127); }

}  // namespace

void Reader::write_request() {
  out_->append("method ")
      .append(method_)
      .append("\ntarget ")
      .append(target_)
      .append("\nversion ")
      .append(version_)
      .push_back('\n');
}

void Reader::write_header() {
  // Needs at least one stored header: with none, the index would wrap round.
  const auto [name, value] = header(headers_.size() - 1);
  out_->append("header ").append(name).append(": ").append(value).push_back('\n');
}

std::pair<std::string_view, std::string_view> Reader::header(std::size_t i) const {
  // Name and value lie side by side in fields_: with at 10, name_size 4 and value_size 3, the name
  // is bytes 10 to 13 and the value 14 to 16.
  const Field& field = headers_[i];
  const std::string_view name = std::string_view(fields_).substr(field.at, field.name_size);
  return {name, std::string_view(fields_).substr(field.at + field.name_size, field.value_size)};
}

Automaton head_grammar(Reader& reader) {
  const TextHandler method(Method<&Reader::request_method>{&reader}, "method");
  const TextHandler target(Method<&Reader::request_target>{&reader}, "target");
  const TextHandler version(Method<&Reader::request_version>{&reader}, "version");
  const CharHandler end_request(Method<&Reader::end_request>{&reader}, "end_request");
  const TextHandler name(Method<&Reader::name>{&reader}, "name");
  const TextHandler value(Method<&Reader::value>{&reader}, "value");
  const CharHandler end_header(Method<&Reader::end_header>{&reader}, "end_header");
  const CharHandler end_head(Method<&Reader::end_head>{&reader}, "end_head");

  // Named, so that a message says "expected a method" or "a token character"
  // where it would list the fifteen punctuation marks and the letters and digits.
  const Automaton token = many1(named("token character", byte_class(is_tchar)));
  const Automaton request_line =
      seq({named("method", capture(token, method)), chr(' '), capture(many1(byte_class(is_target_char)), target), chr(' '),
           literal("HTTP/"), capture(seq({byte_class(is_digit), chr('.'), byte_class(is_digit)}), version), chr('\r'),
           chr_with('\n', end_request)});
  // Blanks count as field bytes, so "Host: a" captures the value " a", with its leading space.
  const Automaton header_line = seq({named("header name", capture(token, name)), chr(':'), capture(many(byte_class(is_field_byte)), value),
                                     chr('\r'), chr_with('\n', end_header)});
  // CR is no token character, so the repetition ends at the blank line. The end of input is not
  // asked for, so a body may follow.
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
      // Called before i moves on, and only once the whole sequence has matched: for CR LF the
      // handler gets the LF.
      if (call != nullptr && k + 1 == bytes.size()) (reader.*call)(at(i));
    }
    return true;
  };
  // The bytes from `first` up to i.
  auto since = [&](std::size_t first) { return text.substr(first, i - first); };
  std::size_t first = 0;
  // On failure i has not moved, so the check after the header loop starts at the same byte.
  auto token = [&] {
    first = i;
    while (is_tchar(at(i))) ++i;
    return i > first;
  };

  if (!token()) return {false, i};
  reader.request_method(since(first));
  if (!expect(" ") || !is_target_char(at(i))) return {false, i};
  first = i;
  while (is_target_char(at(i))) ++i;
  reader.request_target(since(first));
  if (!expect(" HTTP/")) return {false, i};
  first = i;
  if (!is_digit(at(i))) return {false, i};
  ++i;
  if (!expect(".") || !is_digit(at(i))) return {false, i};
  ++i;
  reader.request_version(since(first));
  if (!expect("\r\n", &Reader::end_request)) return {false, i};
  while (token()) {
    reader.name(since(first));
    if (!expect(":")) return {false, i};
    first = i;
    while (is_field_byte(at(i))) ++i;
    reader.value(since(first));
    if (!expect("\r\n", &Reader::end_header)) return {false, i};
  }
  if (!expect("\r\n", &Reader::end_head)) return {false, i};
  return {true, i};
}

}  // namespace http
