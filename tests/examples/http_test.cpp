// The HTTP head example: what it reads, where it stops and why, the same whole and
// in pieces, at run time and generated.

#include "examples/http/http.h"

#include <gtest/gtest.h>

#include "generated/head_parser.h"
#include "tests/examples/forms.h"

namespace {

using examples_test::Expected;

auto& forms() {
  static examples_test::Forms<http::Reader, http::HeadParser, std::remove_const_t<decltype(http::kDirect)>> forms(
      &http::head_grammar, http::kDirect);
  return forms;
}

struct Case {
  const char* text;
  Expected expected;
};

constexpr const char* kRequestLine = "method GET\ntarget /a?b=c\nversion 1.1\n";

TEST(HttpHead, ReadsTheHeadUpToTheEmptyLine) {
  // Blanks around a header's value are dropped, and an empty value still leaves the space after
  // the colon.
  const std::string with_headers = std::string(kRequestLine) + "header Host: example.com\nheader X-Empty: \n";
  const Case cases[] = {
      {"GET /a?b=c HTTP/1.1\r\n\r\n", {kRequestLine, {}, 23}},
      {"GET /a?b=c HTTP/1.1\r\nHost:  example.com \t\r\nX-Empty:\r\n\r\nbody", {with_headers.c_str(), {}, 55}},
      {"GET /a?b=c HTTP/1.1\r\n\r\nGET / HTTP/1.1", {kRequestLine, {}, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

// A malformed head is an error at the byte where it goes wrong: a line out of
// order too, and a header line cut short or ended without its CRLF; the text must
// reach the empty line. The run has consumed the bytes before that one.
TEST(HttpHead, RejectsAMalformedHead) {
  const std::string field = "expected '\\t', '\\r', ' '..'~' or 0x80..0xFF";
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost\r\n\r\n",
       {"method GET\ntarget /\nversion 1.1\n", "line 2, column 5: found '\\r', expected ':' or a token character", 20}},
      {"GET / HTTP/1.1\r\nHost: a\r\n",
       {"method GET\ntarget /\nversion 1.1\nheader Host: a\n",
        "line 3, column 1: found end of text, expected '\\r' or a header name", 25}},
      {"GET / HTTP/1.1\r\nHost: a",
       {"method GET\ntarget /\nversion 1.1\n", "line 2, column 8: found end of text, " + field, 23}},
      {"GET / HTTP/1.1\r\nHost: a\n\r\n",
       {"method GET\ntarget /\nversion 1.1\n", "line 2, column 8: found '\\n', " + field, 23}},
      {"GET / HTTP/1.1\r\n\rHost: a\r\n\r\n",
       {"method GET\ntarget /\nversion 1.1\n", "line 2, column 2: found 'H', expected '\\n'", 17}},
      {"GET / HTTP/1.1\nHost: a\r\n\r\n", {"", "line 1, column 15: found '\\n', expected '\\r'", 14}},
      {"GET /  HTTP/1.1\r\n\r\n", {"", "line 1, column 7: found ' ', expected 'H'", 6}},
      {"GET / HTTP/2\r\n\r\n", {"", "line 1, column 13: found '\\r', expected '.'", 12}},
      {"GET / FTP/1.1\r\n\r\n", {"", "line 1, column 7: found 'F', expected 'H'", 6}},
      {"Host: a\r\n\r\n", {"", "line 1, column 5: found ':', expected ' ' or a token character", 4}},
      {"\r\n", {"", "line 1, column 1: found '\\r', expected a method", 0}},
      {"GET / HTTP/1.1\r\nGET / HTTP/1.1\r\n\r\n",
       {"method GET\ntarget /\nversion 1.1\n", "line 2, column 4: found ' ', expected ':' or a token character", 19}},
      {"", {"", "line 1, column 1: found end of text, expected a method", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    examples_test::expect_everywhere(forms(), c.text, c.expected);
  }
}

TEST(HttpHead, HandLoopAgreesWithTheParser) {
  for (const char* text :
       {"GET / HTTP/1.1\r\nA: b\r\n\r\nrest", "GET / HTTP/1.1\r\nA b\r\n\r\n", "X: y\r\n\r\n", "GET / HTTP/1.1\r\n"}) {
    SCOPED_TRACE(text);
    examples_test::expect_hand_loop_agrees(forms(), &http::hand_parse, text);
  }
}

}  // namespace
