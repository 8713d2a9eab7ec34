#pragma once
// The head of an HTTP/1.1 request: the request line, the header lines, and the
// empty line that ends the head; what follows it (a body) is not read.
//
//   head         = request-line header-line* CR LF
//   request-line = token SP target SP "HTTP/" digit '.' digit CR LF
//   header-line  = token ':' field-byte* CR LF   the value, blanks around it dropped
//   token        = tchar+                        a method or a header name
//
// The grammar is the whole head, and accepts at its last byte, so a run over a
// longer text stops there. A header line is decided by its first byte (a token's,
// where the empty line has CR) and, once begun, committed: a header cut short, or
// a name followed by CR, is an error where it stops, not the end of the head.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/automaton.h"
#include "engine/callback.h"
#include "engine/method.h"
#include "examples/common/grammar_kit.h"
#include "examples/common/hand_result.h"

namespace http {

// The state of a run: the request read so far, line by line.
class Reader {
 public:
  // With `out`, each part of the head is written there as a line as it is read.
  explicit Reader(std::string* out = nullptr) : out_(out) {}

  void token_char(int c) { token_.push_back(static_cast<char>(c)); }
  void start_target(int);
  void target_char(int c) { target_.push_back(static_cast<char>(c)); }
  void version_digit(int c) { version_.push_back(static_cast<char>(c)); }
  void end_request(int);
  void start_value(int);
  void value_char(int c) { value_.push_back(static_cast<char>(c)); }
  void end_header(int);
  void end_head(int) { head_ended_ = true; }

  bool head_ended() const { return head_ended_; }
  const std::string& method() const { return method_; }
  const std::string& target() const { return target_; }
  const std::string& version() const { return version_; }
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

 private:
  std::string* out_;
  std::string token_;
  std::string value_;
  std::string method_;
  std::string target_;
  std::string version_;
  std::vector<std::pair<std::string, std::string>> headers_;
  bool head_ended_ = false;
};

using tabparse::Method;

inline constexpr tabparse::CallDirectly<
    Method<&Reader::value_char>, Method<&Reader::token_char>, Method<&Reader::target_char>,
    Method<&Reader::start_value>, Method<&Reader::end_header>, Method<&Reader::start_target>,
    Method<&Reader::version_digit>, Method<&Reader::end_request>, Method<&Reader::end_head>>
    kDirect{};

// The head of a request, its handlers calling `reader`.
tabparse::Automaton head_grammar(Reader& reader);

// The same job by hand: the same calls on `reader`, and the same end, just past
// the head or at the byte where it goes wrong.
using examples::HandResult;
HandResult hand_parse(std::string_view text, Reader& reader);

}  // namespace http
