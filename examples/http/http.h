#pragma once
// The head of an HTTP/1.1 request: the request line, the header lines, and the
// empty line that ends the head; what follows it (a body) is not read.
//
//   line         = (CR | token (header | request-rest) CR) LF
//   header       = ':' field-byte*              the value, blanks around it dropped
//   request-rest = SP target SP "HTTP/" digit '.' digit
//   token        = tchar+                       a method or a header name
//
// The grammar is one line; the program runs it once per line (examples/common/
// units.h) until the empty line. The first line must be the request line and no
// other may be: the Reader checks the order, which no line's grammar can see.
//
// Nothing is given back, so the grammar is written for that: the choice between an
// empty line and the others is made on one byte (CR, or a token's first), and the
// choice after the token on one byte too (':' or SP), with the CR that ends either
// after the choice. A header name followed by CR is an error where it stands,
// which it would not be with the empty line as an alternative to the header's
// remainder (CR LF would then read as the end of the head).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "examples/common/grammar_kit.h"
#include "examples/common/hand_result.h"

namespace http {

// The state of a run: the request read so far, line by line.
class Reader {
 public:
  // With `out`, each part of the head is written there as a line as it is read.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void token_char(int c) { token_.push_back(static_cast<char>(c)); }
  void start_value(int);
  void value_char(int c) { value_.push_back(static_cast<char>(c)); }
  void start_target(int);
  void target_char(int c) { target_.push_back(static_cast<char>(c)); }
  void version_digit(int c) { version_.push_back(static_cast<char>(c)); }
  void empty_line(int);
  void end_line(int);

  bool head_ended() const { return head_ended_; }
  // The line out of order, once one is: its message, else empty.
  const std::string& error() const { return error_; }
  bool stopped() const { return head_ended_ || !error_.empty(); }

  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  const std::string& version() const { return version_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

 private:
  enum class Line { Empty, Header, Request };

  std::string* out_;
  Line line_ = Line::Header;
  std::size_t lines_ = 0;  // lines ended so far
  std::string token_;
  std::string value_;
  std::string method_;
  std::string target_;
  std::string version_;
  std::vector<std::pair<std::string, std::string>> headers_;
  bool head_ended_ = false;
  std::string error_;
};

template <auto kMethod>
using Call = examples::Method<kMethod>;

inline constexpr tabparse::CallDirectly<
    Call<&Reader::value_char>, Call<&Reader::token_char>, Call<&Reader::target_char>, Call<&Reader::start_value>,
    Call<&Reader::end_line>, Call<&Reader::start_target>, Call<&Reader::version_digit>, Call<&Reader::empty_line>>
    kDirect{};

// One line of the head, its handlers calling `reader`.
tabparse::Automaton line_grammar(Reader& reader);

// The same job by hand: the same calls on `reader`, up to the end of the head. The
// bytes consumed by the lines read whole, and whether the head was read to its end.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace http
